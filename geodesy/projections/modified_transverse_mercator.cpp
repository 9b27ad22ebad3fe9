// Modified transverse Mercator (family 24): a fixed conic-like grid about
// 150 W and 58 N on NAD 1927, in grid units (geo_flag 2) or in the second
// unit, 1.5782828282828283 times larger (geo_flag 1).
#include <cmath>

#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/trig.h"

namespace llne {
namespace {

constexpr double kConeConstant = 0.8625111;
constexpr double kOneOverConeConstant = 1.1594053688120651;
constexpr double kRho0 = 4.1320402;
constexpr double kRhoPerDegree = 0.04441727;
constexpr double kRhoSine = 0.0064816;
constexpr double kYOrigin = 1.561664;
constexpr double kSecondUnit = 1.5782828282828283;
constexpr double kCentralMeridianDeg = -150;
constexpr int kMaxSteps = 100;  // latitude iteration; converges in a handful

int MtmCheck(const GEO_REC* r, int, int) {
  using namespace check;
  return First({(r->geo_flag == 1 || r->geo_flag == 2) ? 0 : 25, TailN(r)});
}

int MtmForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  p->slot[kOriginLatDeg] = 58;
  p->slot[kMeridianDeg] = kCentralMeridianDeg;
  p->slot[kMeridian] = -2.6179938779914944;
  return 0;
}

int MtmForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const double theta = kConeConstant * pt.dlam_w;
  const double rho = kRho0 - kRhoPerDegree * pt.lat_deg + kRhoSine * std::sin(2 * pt.phi);
  double sin_t, cos_t;
  SinCos(theta, &sin_t, &cos_t);
  double x = rho * sin_t;
  double y = kYOrigin - rho * cos_t;
  if (GetInt(p, kFlag) == 1) {
    x *= kSecondUnit;
    y *= kSecondUnit;
  }
  out_en[0] = x;
  out_en[1] = y;
  return 0;
}

// The forward scales both coordinates in the second unit, so both come back.
void MtmInverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  if (GetInt(p, kFlag) == 1) {
    x /= kSecondUnit;
    y /= kSecondUnit;
  }
  const double d = kYOrigin - y;
  double theta = d != 0 ? std::atan(x / d) : 0;
  if (d < 0) {
    if (x > 0) theta += kPi;
    if (x < 0) theta -= kPi;
  }
  *lon_deg = theta * kOneOverConeConstant * kRadToDeg + kCentralMeridianDeg;
  const double rho = std::sqrt(x * x + d * d);
  double phi = 60 * kDegToRad;
  for (int i = 0; i < kMaxSteps; ++i) {
    const double next = ((kRhoSine * std::sin(2 * phi) + kRho0 - rho) / kRhoPerDegree) * kDegToRad;
    const bool done = std::fabs(next - phi) <= 1e-7;
    phi = next;
    if (done) break;
  }
  *lat_deg = phi * kRadToDeg;
}

}  // namespace

const ProjectionFamily kModifiedTransverseMercator = {MtmCheck, MtmForwardSetUp, NoFamilySetUp, MtmForward,
                                                      MtmInverse};

}  // namespace llne
