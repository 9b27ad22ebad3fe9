// Mollweide (family 25), on the sphere of geo_radius whatever the ellipse
// code. Record: the central meridian; no false origin.
//
// The auxiliary angle t = 2 theta solves t + sin t = pi sin(phi);
// x = (2 sqrt 2 / pi) R dlam cos theta, y = sqrt 2 R sin theta, with the
// roots of 8 and 2 to ten digits. The longitude difference is the wrapped
// one, as in the other world maps: every point lands inside the outline.
#include <algorithm>
#include <cmath>

#include "geodesy/projections/auxiliary_angle.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/kernels.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/projections/world_setup.h"

namespace llne {
namespace {

constexpr double kRoot8 = 2.828427125;
constexpr double kRoot2 = 1.414213562;

int CheckMollweide(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestE0(ellipse), TestM(r), TailS(r)});
}

// With t = pi - u the left side falls by g(u) = u - sin u,
// g'(u) = 1 - cos u = 2 sin^2(u/2). At the poles t is pi.
//
// The Newton steps start close enough to the root that the first step is
// the last: below 75 degrees from a table of u over |phi| (cubic Hermite
// between 512 intervals, within 2e-11 radians of the root); nearer the
// poles, where u falls like (pi/2 - |phi|)^(2/3), from the series
// u = w (1 + w^2/60 + w^4/1400) of the inverse of u - sin u = w^3/6.
constexpr double kTableEnd = 75 * kDegToRad;
constexpr int kIntervals = 512;
constexpr double kSpacing = kTableEnd / kIntervals;

aux::GAndSlope GOf(double v) {
  double sh, ch;
  SinCos(v / 2, &sh, &ch);
  return aux::GAndSlope{v < 0.5 ? aux::UMinusSin(v) : v - 2 * sh * ch, 2 * sh * sh};
}

// u at |phi| = i h, and its derivative du/d|phi| = -pi cos|phi| / (1 - cos u)
// times h, for the Hermite pieces.
struct StartTable {
  double u[kIntervals + 1], du[kIntervals + 1];
  StartTable() {
    for (int i = 0; i <= kIntervals; ++i) {
      const double a = i * kSpacing, r = kPi * (1 - std::sin(a));
      double v = kPi - kHalfPi * std::sin(a);
      for (int k = 0; k < 60; ++k) {
        const aux::GAndSlope g = GOf(v);
        const double step = (g.g - r) / g.slope;
        v -= step;
        if (std::fabs(step) < 1e-17) break;
      }
      u[i] = v;
      du[i] = -kPi * std::cos(a) / GOf(v).slope * kSpacing;
    }
  }
};

double StartValue(double a, double sin_a, double cos_a) {
  if (a < kTableEnd) {
    static const StartTable table;
    const double x = a * (1 / kSpacing);
    const int i = std::min(static_cast<int>(x), kIntervals - 1);
    const double t = x - i, t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * table.u[i] + (t3 - 2 * t2 + t) * table.du[i] + (3 * t2 - 2 * t3) * table.u[i + 1] +
           (t3 - t2) * table.du[i + 1];
  }
  const double w = std::cbrt(6 * kPi * aux::OneMinusSin(sin_a, cos_a)), w2 = w * w;
  return w * (1 + w2 * (1.0 / 60 + w2 * (1.0 / 1400)));
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const double a = std::fabs(pt.phi);
  double u = 0;
  if (pt.lat_deg != 90 && pt.lat_deg != -90) {
    double sin_a, cos_a;
    SinCos(a, &sin_a, &cos_a);
    if (!aux::Solve(kPi * aux::OneMinusSin(sin_a, cos_a), StartValue(a, sin_a, cos_a), GOf, &u, p)) return -1;
  }
  // theta = +-(pi/2 - u/2).
  double cos_theta, sin_theta;
  SinCos(u / 2, &cos_theta, &sin_theta);
  sin_theta = std::copysign(sin_theta, pt.phi);
  const double r = p->slot[kRadius];
  out_en[0] = kRoot8 / kPi * r * pt.dlam_w * cos_theta;
  out_en[1] = kRoot2 * r * sin_theta;
  return 0;
}

// Inverse block: 1 / (root 2 R) and pi / (root 8 R) (infinite when R is 0,
// as the quotients they replace).
constexpr int kInvOverY = 5, kInvOverX = 6;

int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  const double r = p->slot[kRadius];
  p->slot[kInvOverY] = 1 / (kRoot2 * r);
  p->slot[kInvOverX] = kPi / (kRoot8 * r);
  return 0;
}

// The latitude as a function of s = sin theta:
// phi(s) = asin((2 asin s + 2 s sqrt(1 - s^2)) / pi), odd in s.
double LatitudeOfSine(double s) {
  const double theta = kernel::Asin(s);
  const double cos_theta = std::sqrt((1 - s) * (1 + s));
  return kernel::Asin(std::clamp((2 * theta + 2 * s * cos_theta) * (1 / kPi), -1.0, 1.0));
}

// For |s| up to 0.96 (latitudes below 82 degrees) phi(|s|) comes from one
// polynomial of degree 8 on each of 64 intervals, fitted at the Chebyshev
// nodes of the interval: within 2.2e-13 radians of the two arcsines, in
// a fraction of their time (their chain of a root and two divisions waits
// on itself). Beyond, where phi falls like (1 - s)^(3/4) and no short
// polynomial follows it, the arcsines themselves.
constexpr double kFitEnd = 0.96;
constexpr int kFitPieces = 64, kFitDegree = 8;

struct LatitudeFit {
  double c[kFitPieces][kFitDegree + 1];  // monomials of t in [-1, 1] across each piece
  LatitudeFit() {
    constexpr int n = kFitDegree + 1;
    for (int i = 0; i < kFitPieces; ++i) {
      const double lo = i * (kFitEnd / kFitPieces), half = 0.5 * (kFitEnd / kFitPieces);
      double f[n], cheb[n], t_prev[n] = {}, t_cur[n] = {}, mono[n] = {};
      for (int k = 0; k < n; ++k) f[k] = LatitudeOfSine(lo + half * (1 + std::cos(kPi * (k + 0.5) / n)));
      for (int j = 0; j < n; ++j) {
        double sum = 0;
        for (int k = 0; k < n; ++k) sum += f[k] * std::cos(kPi * j * (k + 0.5) / n);
        cheb[j] = sum * (j == 0 ? 1.0 : 2.0) / n;
      }
      // Chebyshev polynomials T_j in monomials by T_j = 2t T_(j-1) - T_(j-2).
      t_prev[0] = 1;
      t_cur[1] = 1;
      mono[0] = cheb[0];
      for (int m = 0; m < n; ++m) mono[m] += cheb[1] * t_cur[m];
      for (int j = 2; j < n; ++j) {
        double next[n];
        for (int m = 0; m < n; ++m) next[m] = (m > 0 ? 2 * t_cur[m - 1] : 0) - t_prev[m];
        for (int m = 0; m < n; ++m) {
          t_prev[m] = t_cur[m];
          t_cur[m] = next[m];
          mono[m] += cheb[j] * next[m];
        }
      }
      for (int m = 0; m < n; ++m) c[i][m] = mono[m];
    }
  }
};

double Latitude(double s) {
  const double a = std::fabs(s);
  if (!(a <= kFitEnd)) return LatitudeOfSine(s);
  static const LatitudeFit fit;
  const double x = a * (kFitPieces / kFitEnd);
  const int i = std::min(static_cast<int>(x), kFitPieces - 1);
  const double t = 2 * (x - i) - 1, t2 = t * t, t4 = t2 * t2;
  const double* c = fit.c[i];
  const double v = ((c[0] + t * c[1]) + t2 * (c[2] + t * c[3])) + t4 * ((c[4] + t * c[5]) + t2 * (c[6] + t * c[7])) +
                   t4 * t4 * c[8];
  return std::copysign(v, s);
}

// cos theta from sin theta for the longitude.
void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double s = std::clamp(y * p->slot[kInvOverY], -1.0, 1.0);
  const double cos_theta = std::sqrt((1 - s) * (1 + s));
  *lat_deg = Latitude(s) * kRadToDeg;
  const double lam0 = p->slot[kMeridian];
  if (std::fabs(std::fabs(*lat_deg) - 90) <= 1e-6)
    *lon_deg = lam0 * kRadToDeg;
  else
    *lon_deg = (lam0 + x * p->slot[kInvOverX] / cos_theta) * kRadToDeg;
}

}  // namespace

const ProjectionFamily kMollweide = {CheckMollweide, world::ForwardSetUp, InverseSetUp, Forward, Inverse};

}  // namespace llne
