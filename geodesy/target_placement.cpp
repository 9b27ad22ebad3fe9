// Target placement from azimuth, tilt and slant range, and point shifts.
#include "geodesy/target_placement.h"

#include <cmath>

#include "geodesy/datum_internal.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

}  // namespace

extern "C" {

LLNE_API int ATS_2_LL(double azimuth, double tilt, double slant_range, const double origin[3], double out[3],
                      const GEO_REC* rec, LLNE_PARAMS* fwd, LLNE_PARAMS* inv) {
  const bool projected = rec->geo_proj_type != 1;
  double lonlat[2] = {origin[0], origin[1]};
  if (projected) {
    const double en[2] = {origin[0], origin[1]};
    NE_2_LL(lonlat, en, inv);
  }
  double h = origin[2];

  // The ellipsoid of the record's datum; no datum shift is made.
  int code = rec->datum_code;
  if (code == 101) code = 3;
  if (code == 102 || code == 147) code = 47;
  // Only the rows of codes 1 to 60 serve here: any other code, 61 to 64
  // among them, places the target on the WGS 84 ellipsoid.
  const int row = code >= 1 && code <= 60 ? code : 47;
  double a = Datum_Params.a[row];
  double b = Datum_Params.b[row];
  if (code == 20) {
    a = rec->major_axis;
    b = rec->minor_axis;
  }
  const double e2 = (a * a - b * b) / (a * a);

  // Written so that NaN counts as out of range.
  if (!(lonlat[0] >= -180 && lonlat[0] <= 180 && lonlat[1] > -90 && lonlat[1] < 90)) return -6;

  if (slant_range != 0) {
    const double lat = lonlat[1] * kDegToRad;
    const double lon = lonlat[0] * kDegToRad;
    const double az = azimuth * kDegToRad;
    const double elev = (90 - tilt) * kDegToRad;
    // Offsets up, east and north of the origin.
    const double u = slant_range * std::sin(elev);
    const double e = slant_range * std::cos(elev) * std::sin(az);
    const double n = slant_range * std::cos(elev) * std::cos(az);

    const double sl = std::sin(lat), cl = std::cos(lat);
    const double so = std::sin(lon), co = std::cos(lon);
    const double nu = a / std::sqrt(1 - e2 * sl * sl);
    const double p = (nu + h) * cl;
    const double x = p * co + u * cl * co - e * so - n * sl * co;
    const double y = p * so + u * cl * so + e * co - n * sl * so;
    const double z = ((1 - e2) * nu + h) * sl + n * cl + u * sl;

    double lat_t, lon_t;
    llne::GeodeticFromEcef(x, y, z, a, b, 1.5707963267948966, &lat_t, &lon_t, &h);
    lonlat[0] = lon_t * kRadToDeg;
    lonlat[1] = lat_t * kRadToDeg;
  }

  if (projected) {
    double en[2];
    LL_2_NE(en, lonlat, fwd);
    out[0] = en[0];
    out[1] = en[1];
  } else {
    out[0] = lonlat[0];
    out[1] = lonlat[1];
  }
  out[2] = h;
  return 0;
}

LLNE_API int VTX_SHIFT(const double in[2], const double shift[2], LLNE_PARAMS* fwd, LLNE_PARAMS* inv,
                       double out[2]) {
  double en[2];
  LL_2_NE(en, in, fwd);
  en[0] += shift[0];
  en[1] += shift[1];
  NE_2_LL(out, en, inv);
  return 0;
}

}  // extern "C"
