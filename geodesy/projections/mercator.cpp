// Mercator (family 18), on the ellipsoid or the sphere (ellipse code 0).
// Record: central meridian, latitude of true scale in geo_parallel1 (0: the
// equator), false easting and northing. Latitudes beyond 85 degrees are
// refused.
#include <cmath>

#include "geodesy/projections/conformal.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/trig.h"

namespace llne {
namespace {

constexpr int kFalseEasting = 33, kFalseNorthing = 34;
constexpr int kTrueScale = 73;  // m1 of the latitude of true scale; 0 when it is the equator
constexpr int kInvC2 = 5;       // c2, c4, c6, c8 in 5 to 8 (ellipsoid)
constexpr int kFwdLatDeg = 70;  // work: the latitude in degrees
constexpr double kLimitDeg = 85;

// The scale of the latitude of true scale and the false origin, both blocks.
void SetUpCommon(const GEO_REC* rec, LLNE_PARAMS* p) {
  p->slot[kFalseEasting] = rec->false_easting;
  p->slot[kFalseNorthing] = rec->false_northing;
  const double phi1 = p->slot[kParallel1];
  if (phi1 != 0) {
    const double s = std::sin(phi1);
    p->slot[kTrueScale] = std::cos(phi1) / std::sqrt(1 - p->slot[kEcc2] * s * s);
  }
}

int ForwardSetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  p->slot[kOriginLatDeg] = p->slot[kY0] * kRadToDeg;
  p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
  SetUpCommon(rec, p);
  return 0;
}

// The series from the conformal latitude to the latitude, terms to e^8.
int InverseSetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  SetUpCommon(rec, p);
  if (EllipseCode(p) != 0) {
    const double e2 = p->slot[kEcc2], e4 = p->slot[kEcc4], e6 = p->slot[kEcc6], e8 = e2 * e6;
    p->slot[kInvC2] = e2 / 2 + 5 * e4 / 24 + e6 / 12 + 13 * e8 / 360;
    p->slot[kInvC2 + 1] = 7 * e4 / 48 + 29 * e6 / 240 + 811 * e8 / 11520;
    p->slot[kInvC2 + 2] = 7 * e6 / 120 + 81 * e8 / 1120;
    p->slot[kInvC2 + 3] = 4279 * e8 / 161280;
  }
  return 0;
}

// The radius of the cylinder: a, or R on the sphere.
double Radius(const LLNE_PARAMS* p) { return EllipseCode(p) != 0 ? p->slot[kSemiMajor] : p->slot[kRadius]; }

// y = a ln(tan(pi/4 + phi/2) ((1 - e sin phi) / (1 + e sin phi))^(e/2)),
// which is -a ln t(phi) of the conformal projections, formed from sin phi
// alone (e = 0 on the sphere).
int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  p->slot[kFwdLatDeg] = pt.lat_deg;
  if (pt.lat_deg < -kLimitDeg || pt.lat_deg > kLimitDeg) return -1;
  const double r = Radius(p);
  double sin_phi, cos_phi;
  SinCos(pt.phi, &sin_phi, &cos_phi);
  double x = r * pt.dlam_w;
  double y = -r * conformal::LnT(sin_phi, p->slot[kEcc]);
  if (const double m1 = p->slot[kTrueScale]; m1 != 0) {
    x *= m1;
    y *= m1;
  }
  out_en[0] = x + p->slot[kFalseEasting];
  out_en[1] = y + p->slot[kFalseNorthing];
  return 0;
}

// chi = pi/2 - 2 atan(exp(-y/a)), then the e^8 series to the latitude. On
// a sphere without radius the latitude is not a number, which the frame
// reports.
void Inverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  double x = easting - p->slot[kFalseEasting];
  double y = northing - p->slot[kFalseNorthing];
  if (const double m1 = p->slot[kTrueScale]; m1 != 0) {
    x /= m1;
    y /= m1;
  }
  const double r = Radius(p);
  const double chi = r != 0 ? kHalfPi - 2 * std::atan(std::exp(-y / r)) : NAN;
  double phi = chi;
  if (EllipseCode(p) != 0) {
    const double* c = p->slot;
    double s, co;
    SinCos(chi, &s, &co);
    const double s2 = 2 * s * co, c2 = (co - s) * (co + s);
    const double s4 = 2 * s2 * c2, c4 = 1 - 2 * s2 * s2;
    const double s6 = s4 * c2 + c4 * s2, s8 = 2 * s4 * c4;
    phi += c[kInvC2] * s2 + c[kInvC2 + 1] * s4 + c[kInvC2 + 2] * s6 + c[kInvC2 + 3] * s8;
  }
  *lon_deg = (x / r + p->slot[kMeridian]) * kRadToDeg;
  *lat_deg = phi * kRadToDeg;
}

}  // namespace

const ProjectionFamily kMercator = {check::CheckMeridianParallel, ForwardSetUp, InverseSetUp, Forward, Inverse};

}  // namespace llne
