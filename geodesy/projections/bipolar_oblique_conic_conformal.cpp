// Bipolar oblique conic conformal (family 3): the two-cone conformal map of
// the Americas, on the sphere of geo_radius only. Its geometry is fixed:
// pole A at 20 S 110 W, pole B at 45 N, 104 degrees apart, each cone
// touching the circles 31 and 73 degrees from its pole. No false origin.
//
// The forward map takes the points of a table of latitude bands, each
// between its west and east longitude limits (inclusive). The inverse
// solves the radius near the line between the cones by fixed-point rounds,
// at most 100; easting and northing where they do not settle are refused.
#include <cmath>

#include "geodesy/projections/authalic.h"
#include "geodesy/projections/conformal.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

using authalic::ClampUnit;
using conformal::Pow;

// Both blocks.
constexpr int kLamB = 5, kN = 6, kT = 7, kRF0 = 8, kK0 = 9, kRF = 10, kAzAB = 11, kAzBA = 12, kRhoC = 13, kZC = 14;
constexpr int kPhiADeg = 36, kHalf52Deg = 37, kNearDeg = 38, kPhiBDeg = 39, kFarDeg = 40, kABDeg = 42,
              kLamADeg = 43;
// Forward block: centre latitude and rotation; work values from 17.
constexpr int kFPhiC = 15, kFAzC = 16, kFZ = 17, kFAz = 18, kFRho = 19, kFAlpha = 20, kFU = 21, kFRhoP = 22;
// Inverse block: rotation; work values 16 to 19.
constexpr int kIAzC = 15, kIRho = 16, kIZ = 17, kIAlpha = 18, kIRounds = 19;

constexpr double kPhiA = -20 * kDegToRad, kLamA = -110 * kDegToRad, kPhiB = 45 * kDegToRad, kAB = 104 * kDegToRad;
constexpr double kF0 = 1.83376, kF = 1.89725, kRhoCFactor = 1.20709;
constexpr int kMaxRounds = 100;

// Latitude bands (south edge excluded, north edge included) and their
// longitude limits, degrees.
struct Band {
  double south, north, west, east;
};
constexpr Band kBands[] = {
    {80, 90, -170, -90}, {40, 80, -170, -110}, {30, 40, -140, -30},
    {20, 30, -130, -30}, {0, 20, -120, -30},   {-90, 0, -110, -30},
};

bool InDomain(double lon, double lat) {
  for (const Band& b : kBands)
    if (lat > b.south && lat <= b.north) return lon >= b.west && lon <= b.east;
  return false;
}

void SetUp(LLNE_PARAMS* p, bool inverse) {
  double* s = p->slot;
  const double r = s[kRadius];
  s[kPhiADeg] = 20, s[kHalf52Deg] = 26, s[kNearDeg] = 31, s[kPhiBDeg] = 45, s[kFarDeg] = 73, s[kABDeg] = 104;
  s[kLamADeg] = 110;
  const double lam_b =
      std::acos(ClampUnit((std::cos(kAB) - std::sin(kPhiB) * std::sin(kPhiA)) / (std::cos(kPhiB) * std::cos(kPhiA)))) +
      kLamA;
  const double n = (std::log(std::sin(31 * kDegToRad)) - std::log(std::sin(73 * kDegToRad))) /
                   (std::log(std::tan(15.5 * kDegToRad)) - std::log(std::tan(36.5 * kDegToRad)));
  const double t = Pow(std::tan(15.5 * kDegToRad), n) + Pow(std::tan(36.5 * kDegToRad), n);
  s[kLamB] = lam_b, s[kN] = n, s[kT] = t;
  s[kRF0] = r * kF0;
  s[kK0] = 2 / (1 + n * r * kF0 * Pow(std::tan(26 * kDegToRad), n) / (r * std::sin(52 * kDegToRad)));
  s[kRF] = r * kF;
  const double dl = lam_b - kLamA;
  s[kAzAB] = std::acos(ClampUnit((std::cos(kPhiA) * std::sin(kPhiB) - std::sin(kPhiA) * std::cos(kPhiB) * std::cos(dl)) /
                                 std::sin(kAB)));
  s[kAzBA] = std::acos(ClampUnit((std::cos(kPhiB) * std::sin(kPhiA) - std::sin(kPhiB) * std::cos(kPhiA) * std::cos(dl)) /
                                 std::sin(kAB)));
  s[kRhoC] = r * kRhoCFactor;
  const double zc = 2 * std::atan(Pow(t / 2, 1 / n));
  s[kZC] = zc;
  const double phi_c = std::asin(ClampUnit(std::sin(kPhiA) * std::cos(zc) + std::cos(kPhiA) * std::sin(zc) * std::cos(s[kAzAB])));
  const double az_c = std::asin(ClampUnit(std::sin(s[kAzAB]) * std::cos(kPhiA) / std::cos(phi_c)));
  if (inverse) {
    s[kIAzC] = az_c;
    return;
  }
  s[kFPhiC] = phi_c;
  s[kFAzC] = az_c;
  s[kOriginLatDeg] = phi_c * kRadToDeg;
  s[kMeridianDeg] = (std::asin(ClampUnit(std::sin(s[kAzAB]) * std::sin(zc) / std::cos(phi_c))) + kLamA) * kRadToDeg;
}

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  SetUp(p, false);
  return 0;
}
int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  SetUp(p, true);
  return 0;
}

// The angle alpha of the line between the cones at polar distance z.
double Alpha(double z, const LLNE_PARAMS* p) {
  const double n = p->slot[kN];
  return std::acos(ClampUnit((Pow(std::tan(z / 2), n) + Pow(std::tan((kAB - z) / 2), n)) / p->slot[kT]));
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  if (!InDomain(pt.lon_deg, pt.lat_deg) || !(p->slot[kRadius] > 0)) return -1;
  double* s = p->slot;
  const double phi = pt.phi, lam = pt.lam, n = s[kN];
  const double dlb = s[kLamB] - lam;
  const double zb = std::acos(ClampUnit(std::sin(kPhiB) * std::sin(phi) + std::cos(kPhiB) * std::cos(phi) * std::cos(dlb)));
  const double yb = std::sin(dlb), xb = std::cos(kPhiB) * std::tan(phi) - std::sin(kPhiB) * std::cos(dlb);
  const double az_b = (yb == 0 && xb == 0) ? 0 : std::atan2(yb, xb);
  const bool side_a = az_b > s[kAzBA];
  double z = zb, u = n * (s[kAzBA] - az_b);
  if (side_a) {
    const double dla = lam - kLamA;
    z = std::acos(ClampUnit(std::sin(kPhiA) * std::sin(phi) + std::cos(kPhiA) * std::cos(phi) * std::cos(dla)));
    const double ya = std::sin(dla), xa = std::cos(kPhiA) * std::tan(phi) - std::sin(kPhiA) * std::cos(dla);
    const double az_a = (ya == 0 && xa == 0) ? 0 : std::atan2(ya, xa);
    u = n * (s[kAzAB] - az_a);
    s[kFAz] = az_a;
  } else {
    s[kFAz] = az_b;
  }
  const double rho = s[kRF] * Pow(std::tan(z / 2), n);
  const double alpha = Alpha(z, p);
  double rho_p = rho;
  if (std::fabs(u) < alpha) {
    const double c = std::cos(side_a ? alpha + u : alpha - u);
    rho_p = c != 0 ? rho / c : 0;
  }
  s[kFZ] = z, s[kFRho] = rho, s[kFAlpha] = alpha, s[kFU] = u, s[kFRhoP] = rho_p;
  const double xp = rho_p * std::sin(u);
  const double yp = side_a ? s[kRhoC] - rho_p * std::cos(u) : rho_p * std::cos(u) - s[kRhoC];
  const double az_c = s[kFAzC];
  out_en[0] = -xp * std::cos(az_c) - yp * std::sin(az_c);
  out_en[1] = xp * std::sin(az_c) - yp * std::cos(az_c);
  return 0;
}

// The polar distance of radius rho from either pole.
double PolarDistance(double rho, const LLNE_PARAMS* p) {
  return 2 * std::atan(Pow(rho / p->slot[kRF], 1 / p->slot[kN]));
}

void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  double* s = p->slot;
  if (!(s[kRadius] > 0)) {
    *lon_deg = *lat_deg = NAN;
    return;
  }
  const double az_c = s[kIAzC], n = s[kN], rho_c = s[kRhoC];
  const double xp = -x * std::cos(az_c) + y * std::sin(az_c);
  const double yp = -x * std::sin(az_c) - y * std::cos(az_c);
  const bool side_b = xp >= 0;
  const double t = side_b ? rho_c + yp : rho_c - yp;
  const double rho_p = std::sqrt(xp * xp + t * t);
  const double az_p = (xp == 0 && t == 0) ? 0 : std::atan2(xp, t);
  const double sign = side_b ? -1 : 1;  // alpha - Az' on B's side, alpha + Az' on A's
  double z = PolarDistance(rho_p, p);
  double alpha = Alpha(z, p);
  int rounds = 0;
  if (std::fabs(az_p) < alpha) {
    for (;; ++rounds) {
      if (rounds == kMaxRounds) {
        *lon_deg = *lat_deg = NAN;
        return;
      }
      const double rho = rho_p * std::cos(alpha + sign * az_p);
      z = PolarDistance(rho, p);
      alpha = Alpha(z, p);
      s[kIRho] = rho;
      if (std::fabs(rho - rho_p * std::cos(alpha + sign * az_p)) < 1e-8) break;
    }
  }
  s[kIZ] = z, s[kIAlpha] = alpha, s[kIRounds] = rounds;
  const double pole_lat = side_b ? kPhiB : kPhiA;
  const double az = (side_b ? s[kAzBA] : s[kAzAB]) - az_p / n;
  const double phi = std::asin(ClampUnit(std::sin(pole_lat) * std::cos(z) + std::cos(pole_lat) * std::sin(z) * std::cos(az)));
  const double turn = std::atan2(std::sin(az), std::cos(pole_lat) / std::tan(z) - std::sin(pole_lat) * std::cos(az));
  *lat_deg = phi * kRadToDeg;
  *lon_deg = (side_b ? s[kLamB] - turn : kLamA + turn) * kRadToDeg;
}

}  // namespace

const ProjectionFamily kBipolarObliqueConicConformal = {check::CheckSphere, ForwardSetUp, InverseSetUp, Forward,
                                                         Inverse};

}  // namespace llne
