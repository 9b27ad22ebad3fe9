// The authalic latitude of the equal-area projections: q(phi), its value qp
// at the pole, beta(phi) = asin(q / qp), and the series from beta back to
// the geodetic latitude. On a sphere (e = 0) q = 2 sin phi and qp = 2.
#pragma once

#include <cmath>

#include "geodesy/projection_block.h"
#include "geodesy/projections/conformal.h"

namespace llne::authalic {

// v clamped to [-1, 1]; a value that is not a number stays one.
inline double ClampUnit(double v) { return v > 1 ? 1 : (v < -1 ? -1 : v); }

// q(phi) = (1 - e^2) (s - l), s = sin phi / (1 - e^2 sin^2 phi) (0 when the
// denominator is 0), l = (1 / 2e) ln((1 - e sin phi) / (1 + e sin phi)) (0
// when 1 + e sin phi is 0).
inline double Q(double sin_phi, double e, double e2) {
  if (e == 0) return 2 * sin_phi;
  const double den = 1 - e2 * sin_phi * sin_phi;
  const double s = den != 0 ? sin_phi / den : 0;
  const double es = e * sin_phi;
  const double l = 1 + es != 0 ? std::log((1 - es) / (1 + es)) / (2 * e) : 0;
  return (1 - e2) * (s - l);
}

// (1 / 2e) ln((1 - e sin phi) / (1 + e sin phi)) = -sin phi atanh(x) / x
// with x = e sin phi: by its series where that is exact (|x| < 0.083), else
// as Q takes it.
inline double LogTerm(double sin_phi, double e) {
  const double x = e * sin_phi;
  if (std::fabs(x) < 0.083) return -sin_phi * conformal::AtanhOverX(x);
  const double ratio = 1 + x != 0 ? (1 - x) / (1 + x) : 0;
  return ratio > 0 ? std::log(ratio) / (2 * e) : 0;
}

// q(phi) as Q gives it, without a logarithm on the ellipsoids of the table.
inline double QFast(double sin_phi, double e, double e2) {
  if (e == 0) return 2 * sin_phi;
  const double den = 1 - e2 * sin_phi * sin_phi;
  return (1 - e2) * ((den != 0 ? sin_phi / den : 0) - LogTerm(sin_phi, e));
}

// (1 / 2e) ln((1 - e) / (1 + e)), the logarithm term of qp; -1 on a sphere.
inline double PoleLog(double e) { return e != 0 ? std::log((1 - e) / (1 + e)) / (2 * e) : -1; }

// qp = q(pi/2) = (1 - e^2) (1 / (1 - e^2) - (1 / 2e) ln((1 - e) / (1 + e))).
inline double Qp(double e, double e2) { return (1 - e2) * (1 / (1 - e2) - PoleLog(e)); }

// qp - q(phi) from s = sin phi and c2 = cos^2 phi, without the
// cancellation of the difference near the pole and without a logarithm:
// with d = 1 - s (as c2 / (1 + s) for s >= 0),
// qp - q = d (1 + e^2 s) / (1 - e^2 s^2) + ((1 - e^2) / e) atanh(e d / (1 - e^2 s)),
// the argument of atanh below 0.09 for s >= 0 and every eccentricity of
// the ellipse table (below 0.17, where its series still holds 1e-14, for
// s < 0). qp + q(phi) is QpMinusQ(-s, c2).
// The three quotients share one division: with d = u / v (v = 1 + s for
// s >= 0, else 1), w2 = 1 - e^2 s and w3 = 1 - e^2 s^2,
// 1 / (v w2 w3) gives d, e d / w2 and d (1 + e^2 s) / w3.
inline double QpMinusQ(double s, double c2, double e, double e2) {
  const double u = s >= 0 ? c2 : 1 - s, v = s >= 0 ? 1 + s : 1;
  if (e == 0) return 2 * (u / v);
  const double w2 = 1 - e2 * s, w3 = 1 - e2 * s * s;
  const double r = 1 / (v * w2 * w3);
  const double z = e * u * w3 * r;
  return u * (1 + e2 * s) * w2 * r + (1 - e2) / e * conformal::AtanhSmall(z);
}

// q(phi) as a polynomial in s = sin phi, with no division or logarithm:
// s / (1 - e^2 s^2) and atanh(e s) / e both expand in powers of e^2 s^2, so
// q = s sum_k c_k (s^2)^k with c_k = (1 - e^2) e^2k (2k + 2) / (2k + 1).
// Nine terms hold q to double precision while e^2 s^2 <= kQSeriesLimit;
// near the poles qp - q cancels in it, which QpMinusQ avoids, so it serves
// for |s| <= kQSeriesSin (within 64 degrees of the equator).
inline constexpr int kQSeriesTerms = 9;
inline constexpr double kQSeriesLimit = 0.013;
inline constexpr double kQSeriesSin = 0.9;

// Writes c_0 to c_8 into nine slots from `slot`.
inline void StoreQSeries(LLNE_PARAMS* p, int slot, double e2) {
  double power = 1 - e2;
  for (int k = 0; k < kQSeriesTerms; ++k) {
    p->slot[slot + k] = power * (2.0 * k + 2) / (2.0 * k + 1);
    power *= e2;
  }
}

// Whether QSeries holds q at sin phi = s.
inline bool QSeriesHolds(double s, double e2) { return std::fabs(s) <= kQSeriesSin && e2 * s * s <= kQSeriesLimit; }

// q(phi) from the nine coefficients from slot `slot`.
inline double QSeries(double s, const LLNE_PARAMS* p, int slot) {
  const double* c = p->slot + slot;
  const double z = s * s, z2 = z * z, z4 = z2 * z2;
  return s * (((c[0] + z * c[1]) + z2 * (c[2] + z * c[3])) + z4 * ((c[4] + z * c[5]) + z2 * (c[6] + z * c[7])) +
              z4 * z4 * c[8]);
}

// beta(phi) = asin(q(phi) / qp), the argument clamped; 0 when qp is 0.
inline double Beta(double phi, double e, double e2, double qp) {
  return qp != 0 ? std::asin(ClampUnit(Q(std::sin(phi), e, e2) / qp)) : 0;
}

// phi = beta + c2 sin 2beta + c4 sin 4beta + c6 sin 6beta (terms to e^6).
struct Series {
  double c2, c4, c6;
};
inline Series SeriesCoefficients(double e2, double e4, double e6) {
  return {e2 / 3 + 31 * e4 / 180 + 517 * e6 / 5040, 23 * e4 / 360 + 251 * e6 / 3780, 761 * e6 / 45360};
}
inline Series SeriesCoefficients(const LLNE_PARAMS* p) {
  return SeriesCoefficients(p->slot[kEcc2], p->slot[kEcc4], p->slot[kEcc6]);
}
inline double Latitude(double beta, const Series& k) {
  return beta + k.c2 * std::sin(2 * beta) + k.c4 * std::sin(4 * beta) + k.c6 * std::sin(6 * beta);
}

// The series coefficients in three consecutive slots of a block.
inline void Store(LLNE_PARAMS* p, int slot, const Series& k) {
  p->slot[slot] = k.c2;
  p->slot[slot + 1] = k.c4;
  p->slot[slot + 2] = k.c6;
}
inline Series Load(const LLNE_PARAMS* p, int slot) { return {p->slot[slot], p->slot[slot + 1], p->slot[slot + 2]}; }

}  // namespace llne::authalic
