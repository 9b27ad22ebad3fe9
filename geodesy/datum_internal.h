// Datum parameters, the geoid grid and the earth-centred conversions inside
// krv_llne.
#pragma once

#include <cstdint>

inline constexpr int kDatumParamRows = 65;  // datum codes 0 to 64

// Per datum code: axes in metres, translations to WGS 84 ECEF in metres,
// rotations in arc-seconds and scale in parts per million. Only the axes and
// the translations take part in the conversions. Row 20 is the user datum
// (a copy of WGS 84 until a record brings one).
struct DatumParamsTable {
  double a[kDatumParamRows];
  double b[kDatumParamRows];
  float dx[kDatumParamRows];
  float dy[kDatumParamRows];
  float dz[kDatumParamRows];
  float rx[kDatumParamRows];
  float ry[kDatumParamRows];
  float rz[kDatumParamRows];
  float scale[kDatumParamRows];
};
extern DatumParamsTable Datum_Params;

// WGS 84 geoid heights, metres: rows latitude -90 to +90, columns longitude
// -180 to +170, 10 degrees apart.
extern const double Geoid_Grid[19][36];

namespace llne {

// The Datum_Params row a datum code uses: its own for 1 to 64, else WGS 84.
int DatumRow(int code);

// Geodetic (latitude, longitude, height) from ECEF on one ellipsoid: the
// fixed-point iteration on the height, at most six steps, with the polar
// case below 0.01 m from the axis. polar_lat is the latitude given there.
void GeodeticFromEcef(double x, double y, double z, double a, double b, double polar_lat, double* lat,
                      double* lon, double* h);

}  // namespace llne
