// Modified polyconic of map sheets (family 21), always on the International
// 1924 ellipsoid. Record: the sheet's central latitude (geo_lat0), central
// meridian, edge parallels (geo_parallel1, geo_parallel2, in the record's
// order) and the meridian of true length (geo_lon_line1, degrees). Only
// datum 8 is accepted.
//
// Both edge parallels are circles of the ordinary polyconic; meridians are
// straight lines joining their crossings with the two edges; a point lies
// where its meridian line crosses the circle of its own parallel. The sheet
// is scaled so that the distance of the edges along meridian lambda1 is the
// true meridian arc between them. Northing 0 is parallel 2 on the central
// meridian. The equator is the straight line y = yB(0), the meridian-lambda1
// line's height at meridian distance 0.
//
// The inverse corrects latitude and longitude in turn until the constructed
// point moves less than a millimetre in both coordinates, at most 100
// rounds; easting and northing that do not settle are refused.
#include <cmath>

#include "geodesy/projections/families.h"
#include "geodesy/projections/footpoint.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

constexpr double kA = 6378388.0, kB = 6356911.9;
constexpr int kNcot2 = 5, kNcot1 = 6, kE2 = 7, kE1 = 8, kY2 = 9, kY1 = 10, kX2 = 11, kX1 = 12, kYT = 13, kP1North = 14;
constexpr int kYB0 = 15, kYBSlope = 16, kXB0 = 17, kXBSlope = 18, kA0 = 36, kM2 = 40, kM1 = 41;
constexpr int kNorth = 69, kSouth = 70, kEast = 71, kWest = 72;
constexpr int kMaxRounds = 100;
constexpr double kSettled = 1e-3;  // metres

// N(phi) cot phi on the block's ellipsoid; 0 when the radicand is <= 0.
double NCot(const LLNE_PARAMS* p, double phi) {
  const double s = std::sin(phi);
  const double w = 1 - p->slot[kEcc2] * s * s;
  return w > 0 ? p->slot[kSemiMajor] * std::cos(phi) / s / std::sqrt(w) : 0;
}

void Limits(LLNE_PARAMS* p) {
  double* s = p->slot;
  const double l0 = s[kOriginLatDeg], north = l0 + 2, south = l0 - 2;
  double half = 0;
  if (north <= 60 && south >= -60)
    half = 3;
  else if (std::fabs(north) <= 76 && std::fabs(south) >= 60)
    half = 6;
  else if (std::fabs(north) <= 84 && std::fabs(south) >= 76)
    half = 12;
  if (half == 0) {
    s[kNorth] = 84, s[kSouth] = -84, s[kEast] = s[kWest] = 0;
    return;
  }
  s[kNorth] = north, s[kSouth] = south;
  s[kEast] = s[kMeridianDeg] + half, s[kWest] = s[kMeridianDeg] - half;
}

int SetUp(const GEO_REC* rec, LLNE_PARAMS* p, bool forward) {
  double* s = p->slot;
  const double e2 = (kA * kA - kB * kB) / (kA * kA);
  s[kSemiMajor] = kA, s[kEcc] = std::sqrt(e2), s[kEcc2] = e2, s[kEcc4] = e2 * e2, s[kEcc6] = e2 * e2 * e2;
  if (forward) {
    // The record's degrees as given, so that the limits fall on whole
    // degrees without a round trip through radians.
    s[kOriginLatDeg] = rec->geo_lat0;
    s[kMeridianDeg] = rec->geo_meridian;
    Limits(p);
  }
  const double dl1 = s[kLonLine1] * kDegToRad - s[kMeridian];
  const double phi[2] = {s[kParallel1], s[kParallel2]};
  const int ncot[2] = {kNcot1, kNcot2}, e[2] = {kE1, kE2}, x[2] = {kX1, kX2}, y[2] = {kY1, kY2};
  for (int i = 0; i < 2; ++i) {
    if (phi[i] == 0) {
      s[ncot[i]] = 0, s[e[i]] = 0, s[x[i]] = kA * dl1, s[y[i]] = 0;
      continue;
    }
    s[ncot[i]] = NCot(p, phi[i]);
    s[e[i]] = dl1 * std::sin(phi[i]);
    s[y[i]] = (1 - std::cos(s[e[i]])) * s[ncot[i]];
    s[x[i]] = std::sin(s[e[i]]) * s[ncot[i]];
  }
  const footpoint::MeridianSeries ser = footpoint::StoreSeries(p, kA0);
  const double m1 = footpoint::MeridianDistance(kA, ser, phi[0]), m2 = footpoint::MeridianDistance(kA, ser, phi[1]);
  s[kM1] = m1, s[kM2] = m2;
  const double dx = s[kX1] - s[kX2];
  s[kYT] = std::sqrt(std::fmax((m2 - m1) * (m2 - m1) - dx * dx, 0)) + s[kY2];
  s[kP1North] = s[kYT] - s[kY1];
  const double d = m1 - m2;
  if (d != 0) {
    s[kYB0] = (m1 * s[kY2] - m2 * s[kYT]) / d;
    s[kYBSlope] = (s[kYT] - s[kY2]) / d;
    s[kXB0] = (m1 * s[kX2] - m2 * s[kX1]) / d;
    s[kXBSlope] = dx / d;
  }
  return 0;
}

int ForwardSetUp(const GEO_REC* rec, LLNE_PARAMS* p) { return SetUp(rec, p, true); }
int InverseSetUp(const GEO_REC* rec, LLNE_PARAMS* p) { return SetUp(rec, p, false); }

struct Xy {
  double x, y;
};

// The crossing of the meridian d (radians from the central meridian) with
// edge parallel i: (N cot phi sin(d sin phi), N cot phi (1 - cos(d sin phi)))
// above that edge's northing on the central meridian, or (a d, ...) on the
// equator.
Xy EdgePoint(double phi, double ncot, double north, double d) {
  if (phi == 0) return {kA * d, north};
  double se, ce;
  SinCos(d * std::sin(phi), &se, &ce);
  return {ncot * se, ncot * (1 - ce) + north};
}

// The point (phi, d) by the sheet's construction; *p2 gets its meridian's
// crossing with parallel 2.
Xy Construct(const LLNE_PARAMS* p, double phi, double d, Xy* p2_out) {
  const double* s = p->slot;
  const Xy p1 = EdgePoint(s[kParallel1], s[kNcot1], s[kP1North], d);
  const Xy p2 = EdgePoint(s[kParallel2], s[kNcot2], 0, d);
  *p2_out = p2;
  const double dy = p1.y - p2.y;
  const double m = dy != 0 ? (p1.x - p2.x) / dy : 0;
  if (std::fabs(phi) <= 1e-8) return {(s[kYB0] - p2.y) * m + p2.x, s[kYB0]};
  double sin_phi, cos_phi;
  SinCos(phi, &sin_phi, &cos_phi);
  const double w = 1 - s[kEcc2] * sin_phi * sin_phi;
  const double nc = w > 0 ? kA * cos_phi / sin_phi / std::sqrt(w) : 0;
  const double mer = footpoint::MeridianDistance(kA, {s[kA0], s[kA0 + 1], s[kA0 + 2], s[kA0 + 3]}, phi, sin_phi,
                                                 cos_phi);
  const double xb = s[kXBSlope] * mer + s[kXB0], yb = s[kYBSlope] * mer + s[kYB0];
  const double root = std::sqrt(std::fmax(nc * nc - xb * xb, 0));
  const double yc = phi > 0 ? yb - nc + root : yb - nc - root;
  const double c = yc + nc;  // the circle's centre on the central meridian
  const double x0 = (c - p2.y) * m + p2.x;
  const double sq = std::sqrt(std::fmax((1 + m * m) * nc * nc - x0 * x0, 0));
  const double sign = phi > 0 ? 1 : -1;
  const double x = (x0 - sign * m * sq) / (1 + m * m);
  return {x, c - sign * std::sqrt(std::fmax(nc * nc - x * x, 0))};
}

// Inside the sheet: the latitude within its limits, the longitude within
// the half-width of the sheet's middle meridian (wrapped, so that a sheet
// across 180 degrees keeps its far side).
bool InSheet(const ForwardPoint& pt, const LLNE_PARAMS* p) {
  const double* s = p->slot;
  if (pt.lat_deg > s[kNorth] || pt.lat_deg < s[kSouth]) return false;
  const double half = (s[kEast] - s[kWest]) / 2, mid = (s[kEast] + s[kWest]) / 2;
  double d = std::fmod(pt.lon_deg - mid, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return std::fabs(d) <= half;
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  if (!InSheet(pt, p)) return -1;
  Xy p2;
  const Xy xy = Construct(p, pt.phi, pt.dlam_w, &p2);
  out_en[0] = xy.x;
  out_en[1] = xy.y;
  return 0;
}

void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double* s = p->slot;
  const double lam0 = s[kMeridian], phi1 = s[kParallel1], phi2 = s[kParallel2];
  const double c1 = std::cos(phi1);
  double phi = phi1, lam = c1 != 0 ? lam0 + x / (kA * c1) : lam0;
  Xy prev{NAN, NAN};
  for (int round = 0; round < kMaxRounds; ++round) {
    const double d = WrapPi(lam - lam0);
    Xy p2;
    const Xy c = Construct(p, phi, d, &p2);
    if (c.y != p2.y) phi = phi2 + (y - p2.y) * (phi - phi2) / (c.y - p2.y);
    lam = c.x != 0 ? lam0 + d * x / c.x : lam0 + d;
    if (std::fabs(c.x - prev.x) < kSettled && std::fabs(c.y - prev.y) < kSettled) {
      *lon_deg = lam * kRadToDeg;
      *lat_deg = phi * kRadToDeg;
      return;
    }
    prev = c;
  }
  *lon_deg = *lat_deg = NAN;
}

int CheckModifiedPolyconic(const GEO_REC* r, int, int) {
  using namespace check;
  return First({TestM(r), TestL0(r), TestP1(r), TestP2(r), r->datum_code == 8 ? 0 : 29, TailS0(r)});
}

}  // namespace

const ProjectionFamily kModifiedPolyconic = {CheckModifiedPolyconic, ForwardSetUp, InverseSetUp, Forward, Inverse};

}  // namespace llne
