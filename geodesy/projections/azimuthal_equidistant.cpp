// Azimuthal equidistant (family 2).
// Sphere (ellipse code 0), by geo_flag: 2 oblique and 3 equatorial about
// (geo_lat0, central meridian), any other flag polar (north when geo_lat0
// is 90, else south). The antipode of the oblique and equatorial centres
// gives -2.
// Ellipsoid, by geo_flag: 1 polar through the meridian distance; 2 the Guam
// projection; 3 the Micronesian zone geo_zone (1 to 7). Guam and the zones
// carry their own origins and false origins and project within their boxes
// of latitude and longitude only. Other flags are refused at set-up.
#include <cmath>

#include "geodesy/projections/azimuthal.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/footpoint.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

// Both blocks.
constexpr int kE0 = 36;            // flags 1 and 2: e0 to e3 in 36 to 39
constexpr int kMeridianConst = 45; // flag 1: Mp, the meridian distance to the pole; flag 2: M1 of the origin
constexpr int kFalseE = 33, kFalseN = 34;  // flag 3
// Forward block.
constexpr int kLatMin = 69, kLatMax = 70, kLonMin = 71, kLonMax = 72;  // the box, degrees
constexpr int kFwdN1 = 6, kFwdG = 15, kFwdHc = 16;                      // flag 3
constexpr int kFwdSin1 = 17, kFwdCos1 = 18;  // flag 3: the origin's latitude
constexpr int kSphereSin1 = 5, kSphereCos1 = 6;  // sphere: the centre's latitude
// Inverse block.
constexpr int kInvOneMinusE2 = 5, kInvE1Prime = 6, kInvAE0 = 7, kInvF1 = 8;  // flags 1 and 2
constexpr int kInvN1 = 7, kInvA = 8, kInvB = 9, kInvOneMinusEe = 16;        // flag 3

constexpr double kGuamFalse = 50000;
constexpr int kMaxRounds = 100;
// The Guam latitude settles when a round moves it by less than this: the
// rounds shrink the change some hundredfold each, so the latitude is then
// exact to double precision.
constexpr double kSettled = 1e-11;

struct Origin {
  double lam0, phi1, fe, fn;
};
constexpr Origin kGuam = {2.5263422879681667, 0.23513889622400264, kGuamFalse, kGuamFalse};
// The Micronesian zones 1 to 7: Yap, Palau, Ponape, Truk, Saipan, Rota,
// Majuro.
constexpr Origin kZones[7] = {
    {2.4114975932643, 0.16662511954864243, 39987.92, 60022.98},
    {2.3466029460215476, 0.12830302988235806, 50000.0, 150000.0},
    {2.761273178312831, 0.12156350351092907, 80122.82, 80747.24},
    {2.650078134731212, 0.1301354336107344, 60000.0, 70000.0},
    {2.5436718051234974, 0.2650267099783996, 28657.52, 67199.99},
    {2.53307017084673, 0.24666767797046926, 5000.0, 5000.0},
    {2.9910798222209323, 0.12369536259440851, 85000.0, 40000.0},
};

int Flag(const LLNE_PARAMS* p) { return GetInt(p, kFlag); }
bool Sphere(const LLNE_PARAMS* p) { return EllipseCode(p) == 0; }

// N = a / sqrt(1 - e^2 sin^2 phi); 0 when the radicand is not positive.
double PrimeVertical(double a, double e2, double sin_phi) {
  const double w = 1 - e2 * sin_phi * sin_phi;
  return w > 0 ? a / std::sqrt(w) : 0;
}

// The steps both set-ups share: the origin of Guam or the zone, the
// meridian series. 0 or a set-up result.
int CommonSetUp(LLNE_PARAMS* p) {
  const int flag = Flag(p);
  if (flag < 1 || flag > 3) return kBadAspect;
  Origin o{};
  if (flag == 3) {
    const int zone = Zone(p);
    if (zone < 1 || zone > 7) return kBadZone;
    o = kZones[zone - 1];
    p->slot[kFalseE] = o.fe;
    p->slot[kFalseN] = o.fn;
  } else if (flag == 2) {
    o = kGuam;
  }
  if (flag != 1) {
    p->slot[kMeridian] = o.lam0;
    p->slot[kLat0] = o.phi1;
  }
  if (flag != 3) {
    const footpoint::MeridianSeries s = footpoint::StoreSeries(p, kE0);
    p->slot[kMeridianConst] = footpoint::MeridianDistance(p->slot[kSemiMajor], s, flag == 1 ? kHalfPi : o.phi1);
  }
  return 0;
}

void StoreBox(LLNE_PARAMS* p, double lat_max, double lon_max) {
  p->slot[kLatMin] = 0;
  p->slot[kLatMax] = lat_max;
  p->slot[kLonMin] = 135;
  p->slot[kLonMax] = lon_max;
}

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  if (Sphere(p)) {
    azimuthal::StoreCentreSinCos(p, kSphereSin1);
    return 0;
  }
  if (int r = CommonSetUp(p)) return r;
  const int flag = Flag(p);
  if (flag == 2) StoreBox(p, 15, 150);
  if (flag == 3) {
    StoreBox(p, 30, 180);
    const double phi1 = p->slot[kLat0], e = p->slot[kEcc], e2 = p->slot[kEcc2];
    const double root = std::sqrt(1 - e2);
    p->slot[kFwdN1] = PrimeVertical(p->slot[kSemiMajor], e2, std::sin(phi1));
    p->slot[kFwdG] = e * std::sin(phi1) / root;
    p->slot[kFwdHc] = e * std::cos(phi1) / root;
    azimuthal::StoreCentreSinCos(p, kFwdSin1);
  }
  return 0;
}

int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  if (Sphere(p)) return 0;
  if (int r = CommonSetUp(p)) return r;
  const double e2 = p->slot[kEcc2], phi1 = p->slot[kLat0];
  if (Flag(p) == 3) {
    const double sin1 = std::sin(phi1), cos1 = std::cos(phi1);
    p->slot[kInvN1] = PrimeVertical(p->slot[kSemiMajor], e2, sin1);
    p->slot[kInvA] = -e2 * cos1 * cos1 / (1 - e2);
    p->slot[kInvB] = 3 * e2 * sin1 * cos1 / (1 - e2);
    p->slot[kInvOneMinusEe] = 1 - p->slot[kEcc] * p->slot[kEcc];
    return 0;
  }
  const footpoint::FootpointSeries f = footpoint::FootpointCoefficients(p);
  p->slot[kInvOneMinusE2] = 1 - e2;
  p->slot[kInvE1Prime] = f.e1;
  p->slot[kInvAE0] = p->slot[kSemiMajor] * p->slot[kE0];
  p->slot[kInvF1] = f.j1;
  p->slot[kInvF1 + 1] = f.j2;
  p->slot[kInvF1 + 2] = f.j3;
  return 0;
}

// The polar aspects of both forms: rho from the pole along the meridian.
void PolarPoint(double out_en[2], double rho, double dlam, bool north) {
  out_en[0] = rho * std::sin(dlam);
  out_en[1] = (north ? -rho : rho) * std::cos(dlam);
}

int SphereForward(double out_en[2], const ForwardPoint& pt, const LLNE_PARAMS* p) {
  const double r = p->slot[kRadius], phi1 = p->slot[kLat0], phi = pt.phi, dlam = pt.dlam_w;
  const int flag = Flag(p);
  if (flag != 2 && flag != 3) {
    const bool north = phi1 == kHalfPi;
    PolarPoint(out_en, r * (north ? kHalfPi - phi : kHalfPi + phi), dlam, north);
    return 0;
  }
  const double sin1 = p->slot[kSphereSin1], cos1 = p->slot[kSphereCos1];
  const double sin_phi = std::sin(phi), cos_phi = std::cos(phi);
  const double sin_d = std::sin(dlam), cos_d = std::cos(dlam);
  const double cos_c = azimuthal::ClampUnit(flag == 3 ? cos_phi * cos_d : sin1 * sin_phi + cos1 * cos_phi * cos_d);
  if (cos_c == 1) {
    out_en[0] = out_en[1] = 0;
    return 0;
  }
  if (cos_c == -1) return -2;
  // The northing term of the aspect; with the easting term it gives sin c,
  // and c from both stays exact near the centre, where cos c is flat.
  const double east = cos_phi * sin_d;
  const double north = phi1 == 0 ? sin_phi : cos1 * sin_phi - sin1 * cos_phi * cos_d;
  const double sin_c = std::hypot(east, flag == 3 ? sin_phi : cos1 * sin_phi - sin1 * cos_phi * cos_d);
  const double c = std::atan2(sin_c, cos_c);
  const double k = sin_c != 0 ? c / sin_c : 0;
  out_en[0] = r * k * east;
  out_en[1] = r * k * north;
  return 0;
}

int GuamForward(double out_en[2], const ForwardPoint& pt, const LLNE_PARAMS* p) {
  const double a = p->slot[kSemiMajor], e2 = p->slot[kEcc2];
  double sin_phi, cos_phi;
  SinCos(pt.phi, &sin_phi, &cos_phi);
  const footpoint::MeridianSeries s{p->slot[kE0], p->slot[kE0 + 1], p->slot[kE0 + 2], p->slot[kE0 + 3]};
  const double m = footpoint::MeridianDistance(a, s, pt.phi, sin_phi, cos_phi);
  double w = 1 - e2 * sin_phi * sin_phi;
  if (w < 0) w = 0;
  const double root = std::sqrt(w);
  const double x = w != 0 ? a * pt.dlam_w * cos_phi / root : 0;
  const double y = m - p->slot[kMeridianConst] + x * x * std::tan(pt.phi) * root / (2 * a);
  out_en[0] = x + kGuamFalse;
  out_en[1] = y + kGuamFalse;
  return 0;
}

// The Micronesian zones: the geodesic distance and azimuth from the zone
// origin by the series of the oblique ellipsoidal aspect, with the terms
// as the zones' published coordinates were computed (s^2 in the third and
// fourth terms, 4 - 7H in the fourth).
int MicronesiaForward(double out_en[2], const ForwardPoint& pt, const LLNE_PARAMS* p) {
  const double a = p->slot[kSemiMajor], e2 = p->slot[kEcc2];
  const double n1 = p->slot[kFwdN1], g = p->slot[kFwdG];
  const double sin1 = p->slot[kFwdSin1], cos1 = p->slot[kFwdCos1];
  const double sin_phi = std::sin(pt.phi), cos_phi = std::cos(pt.phi);
  const double sin_d = std::sin(pt.dlam_w), cos_d = std::cos(pt.dlam_w);
  const double n = PrimeVertical(a, e2, sin_phi);
  const double n_cos = n * cos_phi;
  const double psi = std::atan((1 - e2) * std::tan(pt.phi) + (n_cos != 0 ? e2 * n1 * sin1 / n_cos : 0));
  const double sin_psi = std::sin(psi), cos_psi = std::cos(psi);
  const double u = sin_d, v = cos1 * std::tan(psi) - sin1 * cos_d;
  // The azimuth Az = atan2(u, v) by its sine and cosine, taken from u and v
  // directly: the sine of an azimuth near pi would carry the rounding of pi.
  const double uv = std::hypot(u, v);
  const double sin_az = uv != 0 ? u / uv : 0, cos_az = uv != 0 ? v / uv : 1;
  double s;
  if (sin_az == 0) {
    s = std::asin(azimuthal::ClampUnit(cos1 * sin_psi - sin1 * cos_psi));
    if (cos_az < 0) s = -s;
  } else {
    s = std::asin(azimuthal::ClampUnit(sin_d * cos_psi / sin_az));
  }
  const double h = p->slot[kFwdHc] * cos_az;
  const double s2 = s * s, h2 = h * h;
  const double c = n1 * s *
                   (1 - s2 * h2 * (1 - h2) / 6 + (s2 / 8) * g * h * (1 - 2 * h2) +
                    (s2 / 120) * (h2 * (4 - 7 * h) - 3 * g * g * (1 - 7 * h2)) - (s2 * s2 * s / 48) * g * h);
  out_en[0] = c * sin_az + p->slot[kFalseE];
  out_en[1] = c * cos_az + p->slot[kFalseN];
  return 0;
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  if (Sphere(p)) return SphereForward(out_en, pt, p);
  const int flag = Flag(p);
  if (flag == 1) {
    const bool north = p->slot[kLat0] == kHalfPi;
    const double m = footpoint::Meridian(p, kE0, pt.phi), mp = p->slot[kMeridianConst];
    PolarPoint(out_en, north ? mp - m : mp + m, pt.dlam_w, north);
    return 0;
  }
  if (pt.lat_deg < p->slot[kLatMin] || pt.lat_deg > p->slot[kLatMax] || pt.lon_deg < p->slot[kLonMin] ||
      pt.lon_deg > p->slot[kLonMax])
    return -1;
  return flag == 2 ? GuamForward(out_en, pt, p) : MicronesiaForward(out_en, pt, p);
}

// Longitude of the polar aspects; the central meridian at the pole itself.
double PolarLongitude(double x, double y, double lam0, bool north) {
  if (x == 0 && y == 0) return lam0;
  return lam0 + std::atan2(x, north ? -y : y);
}

void PolarInverse(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p) {
  const bool north = p->slot[kLat0] == kHalfPi;
  const double rho = std::hypot(x, y), mp = p->slot[kMeridianConst];
  const double m = north ? mp - rho : rho - mp;
  const double ae0 = p->slot[kInvAE0];
  *lat_deg = footpoint::LatitudeToJ3(p, kInvF1, ae0 != 0 ? m / ae0 : 0) * kRadToDeg;
  *lon_deg = PolarLongitude(x, y, p->slot[kMeridian], north) * kRadToDeg;
}

// The Guam inverse: the footpoint of the meridian distance less the
// curvature term, which depends on the latitude sought; settled within a
// few rounds, or not a number.
void GuamInverse(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p) {
  const double a = p->slot[kSemiMajor], e2 = p->slot[kEcc2], ae0 = p->slot[kInvAE0];
  const double xp = x - kGuamFalse, yp = y - kGuamFalse + p->slot[kMeridianConst];
  double phi = p->slot[kLat0], next = NAN;
  for (int i = 0; i < kMaxRounds; ++i) {
    const double s = std::sin(phi);
    const double w = std::sqrt(1 - e2 * s * s);
    const double m = yp - xp * xp * std::tan(phi) * w / (2 * a);
    next = footpoint::LatitudeToJ3(p, kInvF1, ae0 != 0 ? m / ae0 : 0);
    if (!(std::fabs(phi - next) >= kSettled)) break;
    phi = next;
    next = NAN;
  }
  const double s = std::sin(next);
  *lat_deg = next * kRadToDeg;
  *lon_deg = (p->slot[kMeridian] + xp * std::sqrt(1 - e2 * s * s) / (a * std::cos(next))) * kRadToDeg;
}

void MicronesiaInverse(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p) {
  const double xp = x - p->slot[kFalseE], yp = y - p->slot[kFalseN];
  const double phi1 = p->slot[kLat0], sin1 = std::sin(phi1), cos1 = std::cos(phi1);
  const double e2 = p->slot[kEcc2], n1 = p->slot[kInvN1];
  const double c = std::hypot(xp, yp);
  const double sin_az = c != 0 ? xp / c : 0, cos_az = c != 0 ? yp / c : 1;  // of Az = atan2(x', y')
  const double big_a = p->slot[kInvA] * cos_az * cos_az;
  const double big_b = p->slot[kInvB] * (1 - big_a) * cos_az;
  const double d = c / n1, d3 = d * d * d;
  const double e = d - big_a * (1 + big_a) * d3 / 6 - big_b * (1 + 3 * big_a) * d3 * d / 24;
  const double f = 1 - big_a * e * e / 2 - big_b * e * e * e / 6;
  const double psi = std::asin(azimuthal::ClampUnit(sin1 * std::cos(e) + cos1 * std::sin(e) * cos_az));
  const double one_minus_ee = p->slot[kInvOneMinusEe];
  const double phi =
      psi == 0 || one_minus_ee == 0 ? 0 : std::atan(std::tan(psi) * (1 - e2 * f * sin1 / std::sin(psi)) / (1 - e2));
  *lat_deg = phi * kRadToDeg;
  *lon_deg =
      (p->slot[kMeridian] + std::asin(azimuthal::ClampUnit(sin_az * std::sin(e) / std::cos(psi)))) * kRadToDeg;
}

void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double lam0 = p->slot[kMeridian], phi1 = p->slot[kLat0];
  if (Sphere(p)) {
    const double rho = std::hypot(x, y), r = p->slot[kRadius];
    azimuthal::SphereInverse(lon_deg, lat_deg, x, y, rho, rho / r, lam0, phi1);
    return;
  }
  switch (Flag(p)) {
    case 1: PolarInverse(lon_deg, lat_deg, x, y, p); return;
    case 2: GuamInverse(lon_deg, lat_deg, x, y, p); return;
    default: MicronesiaInverse(lon_deg, lat_deg, x, y, p); return;
  }
}

int CheckAzimuthalEquidistant(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  switch (r->geo_flag) {
    case 1: return First({TestA1(r), TailT(r, ellipse)});
    case 2:
      // Oblique on a datum: the zone and the origin latitude are zero.
      if (r->datum_code != 0)
        return First({r->geo_zone == 0 ? 0 : 6, r->geo_lat0 == 0 ? 0 : 13, TailT(r, ellipse)});
      return First({TestA2(r), TestE0(ellipse), TestRadius(r)});
    case 3: return First({r->datum_code == 0 ? 0 : 6, TestA3(r), TestE0(ellipse), TestRadius(r)});
    default: return 25;
  }
}

}  // namespace

const ProjectionFamily kAzimuthalEquidistant = {CheckAzimuthalEquidistant, ForwardSetUp, InverseSetUp, Forward,
                                                Inverse};

}  // namespace llne
