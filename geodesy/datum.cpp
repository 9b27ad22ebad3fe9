// Datum shifts through WGS 84 ECEF coordinates and the geoid grid.
#include "geodesy/datum.h"

#include <cmath>

#include "geodesy/datum_internal.h"

namespace llne {

int DatumRow(int code) { return code >= 1 && code <= 64 ? code : 47; }

void GeodeticFromEcef(double x, double y, double z, double a, double b, double polar_lat, double* lat,
                      double* lon, double* h) {
  const double e2 = (a * a - b * b) / (a * a);
  *lon = std::atan2(y, x);
  const double p = std::sqrt(x * x + y * y);
  if (p < 0.01) {
    *lat = z >= 0 ? polar_lat : -polar_lat;
    *h = std::fabs(z) - b;
    return;
  }
  double hh = 0, n = a, tan_lat = 0;
  for (int step = 1; step <= 6; ++step) {
    tan_lat = (n + hh) * (z / p) / (n * (1 - e2) + hh);
    const double phi = std::atan(tan_lat);
    const double s = std::sin(phi);
    n = a / std::sqrt(1 - e2 * s * s);
    const double h_new = p / std::cos(phi) - n;
    const bool converged = std::fabs(h_new - hh) <= 0.01;
    hh = h_new;
    if (converged && step <= 5) {
      *lat = std::atan(tan_lat);
      *h = hh;
      return;
    }
  }
  // No convergence within five steps: the geocentric latitude.
  *lat = std::atan2(z, p);
  *h = std::sqrt(z * z + p * p) - a;
}

}  // namespace llne

namespace {

constexpr double kPolarLat = 1.5707963267949;

// The longitude offsets (radians) that three datums add on top of their
// translations, and the height offset of WGS 72.
double LongitudeOffset(int code) {
  switch (code) {
    case 46: return 2.685867793e-06;
    case 51: return 3.946383364e-06;
    case 56: return -7.757018898e-07;
    default: return 0;
  }
}
double HeightOffset(int code) { return code == 46 ? 1.4 : 0; }

struct Params {
  double a, b, e2, n;
  double dx, dy, dz;
};

Params Datum_Get_Params(int code, double lat) {
  const int row = llne::DatumRow(code);
  Params p;
  p.a = Datum_Params.a[row];
  p.b = Datum_Params.b[row];
  p.e2 = (p.a * p.a - p.b * p.b) / (p.a * p.a);
  p.n = 0;
  if (lat <= 1.5707963267949) {
    const double s = std::sin(lat);
    p.n = p.a / std::sqrt(1 - p.e2 * s * s);
  }
  p.dx = Datum_Params.dx[row];
  p.dy = Datum_Params.dy[row];
  p.dz = Datum_Params.dz[row];
  return p;
}

struct Point3 {
  double v[3];
};

// Geodetic (lat, lon, h) on a datum to WGS 84 ECEF.
Point3 LL_2_ECEF(double lat, double lon, double h, int code) {
  lon += LongitudeOffset(code);
  h += HeightOffset(code);
  const Params p = Datum_Get_Params(code, lat);
  const double cl = std::cos(lat);
  return {{(p.n + h) * cl * std::cos(lon) + p.dx, (p.n + h) * cl * std::sin(lon) + p.dy,
           ((1 - p.e2) * p.n + h) * std::sin(lat) + p.dz}};
}

// WGS 84 ECEF to geodetic (lat, lon, h) on a datum.
Point3 ECEF_2_LL(const Point3& xyz, int code) {
  const Params p = Datum_Get_Params(code, 100);
  Point3 out;
  llne::GeodeticFromEcef(xyz.v[0] - p.dx, xyz.v[1] - p.dy, xyz.v[2] - p.dz, p.a, p.b, kPolarLat, &out.v[0],
                         &out.v[1], &out.v[2]);
  const double offset = LongitudeOffset(code);
  if (offset != 0) {
    out.v[1] -= offset;
    out.v[2] -= HeightOffset(code);
    if (out.v[1] < -3.1415926535898) out.v[1] += 6.2831853071796;
  }
  return out;
}

float Geoid_Weight(float x, float y) {
  const float xy = x * y;
  return xy * xy * (9.0f - 6.0f * (x + y) + 4.0f * xy);
}

constexpr double kGeoidNotFound = 5000000.0;

// Geoid height at (lat, lon) in radians, bicubically blended from the four
// surrounding grid values; 5,000,000 outside the grid.
double Geoid_Height(double lat_rad, double lon_rad) {
  const float lat = static_cast<float>(lat_rad);
  const float lon = static_cast<float>(lon_rad);
  const float r = lat * 5.729578018188477f + 9.0f;
  const float c = lon * 5.729578018188477f + 18.0f;
  // Row 0 to 18 and column 0 to 36 after truncation toward zero; tested on
  // the values themselves so that nothing out of range (or NaN) is converted.
  if (!(r > -1.0f && r < 19.0f && c > -1.0f && c < 37.0f)) return kGeoidNotFound;
  const int i = static_cast<int>(r);
  int j = static_cast<int>(c);
  float fr = r <= 0 ? 0.0f : r - static_cast<float>(i);
  float fc = c - static_cast<float>(j);
  int upper = i + 1;
  if (i == 18) {
    upper = 18;
    fr = 0;
  }
  if (j == 36) j = 0;
  int right;
  if (c < 0) {
    j = 35;
    fc = c + 1.0f;
    right = 0;
  } else {
    right = j == 35 ? 0 : j + 1;
  }
  const float h = Geoid_Weight(fc, fr) * static_cast<float>(Geoid_Grid[upper][right]) +
                  Geoid_Weight(1.0f - fc, fr) * static_cast<float>(Geoid_Grid[upper][j]) +
                  Geoid_Weight(1.0f - fc, 1.0f - fr) * static_cast<float>(Geoid_Grid[i][j]) +
                  Geoid_Weight(fc, 1.0f - fr) * static_cast<float>(Geoid_Grid[i][right]);
  return h;
}

// Moves a point to WGS 84 ECEF (to_ecef) or back, on datum `code`.
void Datum_Convert_Point(double pt[3], bool to_ecef, int code, int height_mode) {
  if (to_ecef) {
    double lat = pt[0], lon = pt[1], h = pt[2];
    if (height_mode == 1) {
      const Point3 x = LL_2_ECEF(lat, lon, h, code);
      pt[0] = x.v[0], pt[1] = x.v[1], pt[2] = x.v[2];
      return;
    }
    if (code != 47) {
      const Point3 w = ECEF_2_LL(LL_2_ECEF(lat, lon, 0, code), 47);
      lat = w.v[0];
      lon = w.v[1];
    }
    h += Geoid_Height(lat, lon);
    const Point3 x = LL_2_ECEF(lat, lon, h, 47);
    pt[0] = x.v[0], pt[1] = x.v[1], pt[2] = x.v[2];
    return;
  }
  const Point3 xyz{{pt[0], pt[1], pt[2]}};
  Point3 g = ECEF_2_LL(xyz, 47);
  if (height_mode == 0) g.v[2] -= Geoid_Height(g.v[0], g.v[1]);
  if (code != 47) {
    const Point3 d = ECEF_2_LL(xyz, code);
    g.v[0] = d.v[0];
    g.v[1] = d.v[1];
    if (height_mode == 1) g.v[2] = d.v[2];
  }
  pt[0] = g.v[0], pt[1] = g.v[1], pt[2] = g.v[2];
}

// The datum code the conversions use, or -1 for an unknown code.
int MapDatumCode(int code) {
  if (code == 101) return 3;
  if (code == 102 || code == 147) return 47;
  return code >= 0 && code <= 64 ? code : -1;
}

int Convert(const double in[3], int datum_code, int height_mode, double out[3], bool to_ecef) {
  const int code = MapDatumCode(datum_code);
  if (code < 0) return -6;
  double work[3] = {in[0], in[1], in[2]};
  Datum_Convert_Point(work, to_ecef, code, height_mode);
  out[0] = work[0], out[1] = work[1], out[2] = work[2];
  return 0;
}

// Row 20 takes the user datum of a record.
void SetUserDatum(const GEO_REC* r) {
  Datum_Params.a[20] = r->major_axis;
  Datum_Params.b[20] = r->minor_axis;
  Datum_Params.dx[20] = static_cast<float>(r->translation_tx);
  Datum_Params.dy[20] = static_cast<float>(r->translation_ty);
  Datum_Params.dz[20] = static_cast<float>(r->translation_tz);
  Datum_Params.rx[20] = static_cast<float>(r->rotation_rx);
  Datum_Params.ry[20] = static_cast<float>(r->rotation_ry);
  Datum_Params.rz[20] = static_cast<float>(r->rotation_rz);
  Datum_Params.scale[20] = static_cast<float>(r->scale_factor_ppm);
}

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

}  // namespace

extern "C" {

LLNE_API int LL_2_WGS84_ECEF(const double pt[3], int datum_code, int height_mode, double xyz[3]) {
  return Convert(pt, datum_code, height_mode, xyz, true);
}

LLNE_API int WGS84_ECEF_2_LL(const double xyz[3], int datum_code, int height_mode, double out[3]) {
  return Convert(xyz, datum_code, height_mode, out, false);
}

LLNE_API int LL_Datum_Shift(int to_datum, int from_datum, double lonlat[2]) {
  // Written so that NaN counts as out of range.
  if (!(lonlat[0] >= -180 && lonlat[0] <= 180 && lonlat[1] >= -90 && lonlat[1] <= 90)) return -6;
  if (to_datum == from_datum) return 0;
  const double pt[3] = {lonlat[1] * kDegToRad, lonlat[0] * kDegToRad, 0};
  double xyz[3], out[3];
  if (int r = LL_2_WGS84_ECEF(pt, from_datum, 1, xyz)) return r;
  if (int r = WGS84_ECEF_2_LL(xyz, to_datum, 1, out)) return r;
  lonlat[0] = out[1] * kRadToDeg;
  lonlat[1] = out[0] * kRadToDeg;
  return 0;
}

LLNE_API int LL_Datum_Shift2(const GEO_REC* to, const GEO_REC* from, double lonlat[2]) {
  if (to->datum_code == 20)
    SetUserDatum(to);
  else if (from->datum_code == 20)
    SetUserDatum(from);
  return LL_Datum_Shift(to->datum_code, from->datum_code, lonlat);
}

}  // extern "C"
