// The projection frame: common set-up of the blocks, dispatch by family,
// and the conventions of the point routines.
#include <cmath>
#include <cstring>
#include <limits>

#include "geodesy/projection.h"
#include "geodesy/projection_block.h"
#include "geodesy/projections/registry.h"
#include "geodesy/trig.h"
#include "platform/base/msgbox.h"
#include "platform/base/strtable.h"

namespace llne {
namespace {

// Semi-major and semi-minor axes in metres by ellipse code; row 0 (the
// sphere of geo_radius) is never read.
struct EllipseAxes {
  double a;
  double b;
};
constexpr EllipseAxes Ellipse_Table[21] = {
    {0.0, 0.0},
    {6378206.4, 6356583.8},        // Clarke 1866
    {6378388.0, 6356911.9},        // International 1924 (b to 0.1 m)
    {6378137.0, 6356752.31414},    // GRS 1980
    {6378135.0, 6356750.519915},   // WGS 72
    {6378160.0, 6356774.719},      // Australian National
    {6378245.0, 6356863.0188},     // Krassovsky
    {6378388.0, 6356911.94613},    // International 1924
    {6378249.145, 6356514.86955},  // Clarke 1880
    {6377563.396, 6356256.91},     // Airy 1830
    {6377397.155, 6356078.96284},  // Bessel 1841
    {6377276.3452, 6356075.4133},  // Everest 1830
    {6378157.5, 6356772.2},        // International 1967
    {6378145.0, 6356759.769356},   // WGS 66
    {6377304.063, 6356103.039},    // Modified Everest
    {6377341.89, 6356036.143},
    {6376896.0, 6355834.8467},     // Walbeck
    {6378155.0, 6356773.3205},     // Southeast Asia
    {6378270.0, 6356794.343479},   // Hough
    {6378166.0, 6356784.283666},   // Mercury 1960
    {6378150.0, 6356768.337303},   // Modified Mercury 1968
};

// The family whose routines serve a block, or nullptr.
const ProjectionFamily* FamilyOf(std::int32_t family) { return FindProjectingFamily(family); }

// The steps both set-ups run before the family branch: 0 or kBadEllipse.
int CommonSetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  std::memset(p, 0, sizeof *p);
  SetInt(p, kEllipseAndZone, rec->geo_zone, 1);
  SetInt(p, kDatum, rec->geo_datum);
  SetInt(p, kFlag, rec->geo_flag);
  p->slot[kRadius] = rec->geo_radius;

  p->slot[kMeridian] = rec->geo_meridian * kDegToRad;
  p->slot[kLat0] = rec->geo_lat0 * kDegToRad;
  p->slot[kY0] = rec->geo_y0 * kDegToRad;
  // The oblique Mercator codes 2601 to 2699 keep their parallels as given.
  const bool keep_parallels = rec->geo_proj_code >= 2601 && rec->geo_proj_code <= 2699;
  p->slot[kParallel1] = keep_parallels ? rec->geo_parallel1 : rec->geo_parallel1 * kDegToRad;
  p->slot[kParallel2] = keep_parallels ? rec->geo_parallel2 : rec->geo_parallel2 * kDegToRad;

  p->slot[kLatLine1] = rec->geo_lat_line1;
  p->slot[kLatLine2] = rec->geo_lat_line2;
  p->slot[kLonLine1] = rec->geo_lon_line1;
  p->slot[kLonLine2] = rec->geo_lon_line2;
  p->slot[kPerspective] = rec->geo_perspective;
  p->slot[kCenterHeight] = rec->geo_center_height;
  p->slot[kTilt] = rec->geo_tilt;
  p->slot[kAzimuth] = rec->geo_azimuth;
  p->slot[kHeight] = rec->geo_height;

  const std::int32_t ellipse = rec->geo_proj_code % 100;
  if (ellipse < 0 || ellipse > 20) return kBadEllipse;
  SetInt(p, kEllipseAndZone, ellipse, 0);

  if (ellipse != 0) {
    double a = Ellipse_Table[ellipse].a;
    double b = Ellipse_Table[ellipse].b;
    if (rec->datum_code == 20) {  // user-defined datum: the record's own axes
      a = rec->major_axis;
      b = rec->minor_axis;
    }
    p->slot[kSemiMajor] = a;
    p->slot[kEcc] = std::sqrt((a * a - b * b) / (a * a));
  }
  const double e = p->slot[kEcc];
  if (e > 0) {
    const double e2 = e * e;
    p->slot[kEcc2] = e2;
    p->slot[kEcc4] = e2 * e2;
    p->slot[kEcc6] = e2 * e2 * e2;
    p->slot[kEccP2] = e2 / (1 - e2);
  }
  SetInt(p, kFamily, rec->geo_proj_code / 100);
  return 0;
}

// Longitude normalisation and latitude clamp of every inverse result.
int FinishInverse(double out[2], double lon, double lat) {
  if (lon > 180 && lon < 181)
    lon = 180;
  else if (lon < -180 && lon > -181)
    lon = -180;
  else if (lon > 181)
    lon -= 360;
  else if (lon < -181)
    lon += 360;
  if (lat > 90) lat = 90;
  if (lat < -90) lat = -90;
  out[0] = lon;
  out[1] = lat;
  // A longitude that is not a number is as much a failure as one out of range.
  return (lon >= -180 && lon <= 180 && !std::isnan(lat)) ? 0 : -1;
}

}  // namespace

int LL_NE_Init_Forward(const GEO_REC* rec, LLNE_PARAMS* block) {
  if (int r = CommonSetUp(rec, block)) return r;
  const ProjectionFamily* f = FamilyOf(Family(block));
  return f ? f->init_forward(rec, block) : kBadProjection;
}

int LL_NE_Init_Inverse(const GEO_REC* rec, LLNE_PARAMS* block) {
  if (int r = CommonSetUp(rec, block)) return r;
  const ProjectionFamily* f = FamilyOf(Family(block));
  return f ? f->init_inverse(rec, block) : kBadProjection;
}

}  // namespace llne

extern "C" {

LLNE_API int LL_NE_DATA(const GEO_REC* rec, LLNE_PARAMS* fwd, LLNE_PARAMS* inv) {
  char caption[32];
  LoadString(plat::ThisModule(), 8014, caption, sizeof caption);
  std::memset(inv, 0, sizeof *inv);
  std::memset(fwd, 0, sizeof *fwd);
  if (rec->geo_proj_type != 2) return 0;

  int r = llne::LL_NE_Init_Forward(rec, fwd);
  if (r == 0) r = llne::LL_NE_Init_Inverse(rec, inv);  // not run after a failed forward set-up
  if (r <= -1 && r >= -5) {
    char text[64];
    LoadString(plat::ThisModule(), static_cast<UINT>(8014 - r), text, sizeof text);
    // The active window owns the box. It is asked for only when a box is
    // shown: from another thread than the GUI thread the question is a trip
    // to that thread, which the set-up alone never needs.
    MessageBox(GetActiveWindow(), text, caption, MB_OK | MB_ICONSTOP);
    return 1;
  }
  return 0;
}

LLNE_API int LL_2_NE(double out_en[2], const double in_lonlat[2], LLNE_PARAMS* fwd) {
  const double lon = in_lonlat[0];
  const double lat = in_lonlat[1];
  if (!std::isfinite(lon) || !std::isfinite(lat)) {
    out_en[0] = out_en[1] = std::numeric_limits<double>::quiet_NaN();
    return -1;
  }
  const llne::ProjectionFamily* f = llne::FamilyOf(llne::Family(fwd));
  if (f == nullptr) {  // a block without a projection: the point as given
    out_en[0] = lon;
    out_en[1] = lat;
    return 0;
  }
  llne::ForwardPoint pt;
  pt.lon_deg = lon;
  pt.lat_deg = lat;
  pt.lam = lon * llne::kDegToRad;
  pt.phi = lat * llne::kDegToRad;
  pt.dlam = pt.lam - fwd->slot[llne::kMeridian];
  pt.dlam_w = llne::WrapPi(pt.dlam);
  const int result = f->forward(out_en, pt, fwd);
  // A point that no family formula carries to a finite place is refused.
  if (result == 0 && !(std::isfinite(out_en[0]) && std::isfinite(out_en[1]))) return -1;
  return result;
}

LLNE_API int NE_2_LL(double out_lonlat[2], const double in_en[2], LLNE_PARAMS* inv) {
  const double x = in_en[0];
  const double y = in_en[1];
  if (!std::isfinite(x) || !std::isfinite(y)) {
    out_lonlat[0] = out_lonlat[1] = std::numeric_limits<double>::quiet_NaN();
    return -1;
  }
  double lon = x;  // a block without a projection: the point as given
  double lat = y;
  if (const llne::ProjectionFamily* f = llne::FamilyOf(llne::Family(inv))) f->inverse(&lon, &lat, x, y, inv);
  return llne::FinishInverse(out_lonlat, lon, lat);
}

}  // extern "C"
