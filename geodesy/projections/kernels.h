// Inline arcsine and arctangents for the point routines of the projections.
//
// The library functions choose among several ranges of their argument by
// branches; over a map's random points those branches are mispredicted
// about every other call, which costs more than the arithmetic. These
// kernels take both ranges' reductions in the two lanes of one vector,
// evaluate one rational or polynomial approximation on both and select the
// lane without a branch. They agree with the library functions within two
// units in the last place, and are the same on every machine (plain
// multiplications and additions, no fused operations). Arguments outside
// their domain (and NaN) go to the library functions.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace llne::kernel {

inline constexpr double kPio2Hi = 1.57079632679489655800e+00;
inline constexpr double kPio2Lo = 6.12323399573676603587e-17;
inline constexpr double kPio4Hi = 7.85398163397448278999e-01;
inline constexpr double kPio4Lo = 3.06161699786838301793e-17;
inline constexpr double kPiHi = 3.14159265358979311600e+00;
inline constexpr double kPiLo = 1.22464679914735317720e-16;

namespace detail {

typedef double Pair __attribute__((vector_size(16)));

// a where `take_a`, else b, without a branch.
inline double Select(bool take_a, double a, double b) {
  const std::uint64_t m = -static_cast<std::uint64_t>(take_a);
  return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & m) | (std::bit_cast<std::uint64_t>(b) & ~m));
}

// R(t) = p(t) / q(t) with asin x = x + x R(x^2) for |x| <= 1/2, on both lanes.
inline Pair AsinRational(Pair t) {
  // Powers of t in parallel (Estrin's scheme): few operations wait on
  // each other.
  const Pair t2 = t * t, t4 = t2 * t2;
  const Pair p = t * ((1.66666666666666657415e-01 + t * -3.25565818622400915405e-01) +
                      t2 * (2.01212532134862925881e-01 + t * -4.00555345006794114027e-02) +
                      t4 * (7.91534994289814532176e-04 + t * 3.47933107596021167570e-05));
  const Pair q = (1.0 + t * -2.40339491173441421878e+00) + t2 * (2.02094576023350569471e+00 + t * -6.88283971605453293030e-01) +
                 t4 * 7.70381505559019352791e-02;
  return p / q;
}

// atan x - x = -x (s1 + s2) for |x| <= 7/16 (to double precision), odd and
// even powers of z = x^2 in two chains, on both lanes.
inline Pair AtanTail(Pair x) {
  const Pair z = x * x, w = z * z, w2 = w * w, w4 = w2 * w2;
  const Pair s1 = z * ((3.33333333333329318027e-01 + w * 1.42857142725034663711e-01) +
                       w2 * (9.09088713343650656196e-02 + w * 6.66107313738753120669e-02) +
                       w4 * (4.97687799461593236017e-02 + w * 1.62858201153657823623e-02));
  const Pair s2 = w * ((-1.99999999998764832476e-01 + w * -1.11111104054623557880e-01) +
                       w2 * (-7.69187620504482999495e-02 + w * -5.83357013379057348645e-02) +
                       w4 * -3.65315727442169155270e-02);
  return x * (s1 + s2);
}

inline constexpr double kTanPi8 = 0.41421356237309503;  // tan(pi/8), below 7/16

// atan(n / d) for 0 <= n <= d, d > 0: directly below tan(pi/8), above it
// as pi/4 + atan((n - d) / (n + d)), whose quotient lies in (-0.18, 0].
inline double AtanUnit(double n, double d) {
  const Pair q = Pair{n, n - d} / Pair{d, n + d};
  const Pair tail = AtanTail(q);
  const double low = q[0] - tail[0];
  const double high = kPio4Hi - ((tail[1] - kPio4Lo) - q[1]);
  return Select(n <= kTanPi8 * d, low, high);
}

}  // namespace detail

// max(v, 0) as std::fmax gives it (0 for NaN), without its library call.
inline double NonNegative(double v) { return v > 0 ? v : 0; }

// asin x for |x| <= 1; NaN beyond.
inline double Asin(double x) {
  const double ax = std::fabs(x);
  if (!(ax <= 1)) return std::asin(x);
  // Below 1/2 the series of x^2; above, asin x = pi/2 - 2 asin(sqrt(t)) with
  // t = (1 - |x|) / 2 <= 1/4.
  const double t = (1 - ax) * 0.5;
  const detail::Pair r = detail::AsinRational(detail::Pair{ax * ax, t});
  const double s = std::sqrt(t);
  const double low = ax + ax * r[0];
  const double high = kPio2Hi - (2.0 * (s + s * r[1]) - kPio2Lo);
  return std::copysign(detail::Select(ax < 0.5, low, high), x);
}

// asin x for |x| < 1/2 (the part of Asin below 1/2, to the same bits):
// the series of x^2 alone, without the root that Asin takes for the
// arguments above.
inline double AsinSmall(double x) {
  const double ax = std::fabs(x);
  const double r = detail::AsinRational(detail::Pair{ax * ax, 0.25})[0];
  return std::copysign(ax + ax * r, x);
}

// atan2(y, x), the angle of (x, y) in [-pi, pi]; 0 at (0, 0) with the
// signs the library gives. Infinite arguments, NaN and arguments beyond
// 2^1000 or both below 2^-1000 go to the library function.
inline double Atan2(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  const double big = ax > ay ? ax : ay, small = ax > ay ? ay : ax;
  if (!(ax + ay < 0x1p1000 && big > 0x1p-1000)) return std::atan2(y, x);  // NaN fails too
  double z = detail::AtanUnit(small, big);
  z = detail::Select(ay > ax, kPio2Hi - (z - kPio2Lo), z);
  z = detail::Select(x < 0, kPiHi - (z - kPiLo), z);
  return std::copysign(z, y);
}

// atan x for every finite x.
inline double Atan(double x) { return Atan2(x, 1.0); }

}  // namespace llne::kernel
