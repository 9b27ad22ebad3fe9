// The inline arcsine, arctangent and sine-cosine kernels of the point
// routines against the library functions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "geodesy/projections/authalic.h"
#include "geodesy/projections/kernels.h"
#include "geodesy/projections/local_polynomial.h"
#include "geodesy/trig.h"

namespace {

using llne::kernel::Asin;
using llne::kernel::Atan;
using llne::kernel::Atan2;

// |got - want| in units in the last place of want.
double Ulps(double got, double want) {
  if (got == want) return 0;
  const double ulp = std::nextafter(std::fabs(want), INFINITY) - std::fabs(want);
  return std::fabs(got - want) / ulp;
}

// A range of arguments, drawn at random and through its ends.
struct Range {
  const char* name;
  double lo, hi;
};

class AsinRange : public testing::TestWithParam<Range> {};

TEST_P(AsinRange, WithinTwoUnitsOfTheLibrary) {
  const Range r = GetParam();
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> d(r.lo, r.hi);
  for (int i = 0; i < 200000; ++i) {
    const double x = i == 0 ? r.lo : (i == 1 ? r.hi : d(rng));
    ASSERT_LE(Ulps(Asin(x), std::asin(x)), 2) << x;
  }
}

// Below 1/2 the series alone gives what Asin gives, bit for bit.
TEST(Kernels, AsinSmallIsAsinBelowOneHalf) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> d(-0.5, 0.5);
  for (int i = 0; i < 200000; ++i) {
    const double x = i < 4 ? std::array<double, 4>{0.0, -0.0, std::nextafter(0.5, 0.0), 1e-300}[i] : d(rng);
    if (!(std::fabs(x) < 0.5)) continue;
    ASSERT_EQ(llne::kernel::AsinSmall(x), Asin(x)) << x;
    ASSERT_EQ(std::signbit(llne::kernel::AsinSmall(x)), std::signbit(x)) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, AsinRange,
                         testing::Values(Range{"Small", -1e-3, 1e-3}, Range{"Series", -0.5, 0.5},
                                         Range{"AcrossTheSwitch", 0.49999, 0.50001},
                                         Range{"AcrossTheSwitchNegative", -0.50001, -0.49999},
                                         Range{"Root", 0.5, 0.975}, Range{"NearOne", 0.975, 1},
                                         Range{"NearMinusOne", -1, -0.999999}, Range{"Whole", -1, 1}),
                         [](const testing::TestParamInfo<Range>& i) { return i.param.name; });

// atan2 over a box of (x, y), both signs, with one coordinate scaled to
// bring the quotient into every octant and past tan(pi/8).
struct Box {
  const char* name;
  double scale_x, scale_y;
};

class Atan2Box : public testing::TestWithParam<Box> {};

TEST_P(Atan2Box, WithinTwoUnitsOfTheLibrary) {
  const Box b = GetParam();
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> d(-1, 1);
  for (int i = 0; i < 200000; ++i) {
    const double x = d(rng) * b.scale_x, y = d(rng) * b.scale_y;
    ASSERT_LE(Ulps(Atan2(y, x), std::atan2(y, x)), 2) << y << " " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Atan2Box,
                         testing::Values(Box{"Square", 1, 1}, Box{"Flat", 1, 0.4142}, Box{"Steep", 0.4142, 1},
                                         Box{"NearlyFlat", 1, 1e-9}, Box{"Metres", 6e6, 3e6},
                                         Box{"Tiny", 1e-300, 1e-300}, Box{"Huge", 1e300, 1e299}),
                         [](const testing::TestParamInfo<Box>& i) { return i.param.name; });

TEST(Kernels, EdgesAsTheLibraryGivesThem) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Asin(1), std::asin(1.0));
  EXPECT_EQ(Asin(-1), std::asin(-1.0));
  EXPECT_EQ(Asin(0.0), 0.0);
  EXPECT_TRUE(std::signbit(Asin(-0.0)));
  EXPECT_TRUE(std::isnan(Asin(1.0000000001)));
  EXPECT_TRUE(std::isnan(Asin(kNan)));
  // The octant of the sign of each zero, and of infinities.
  for (double y : {0.0, -0.0, 1.0, -1.0, kInf, -kInf})
    for (double x : {0.0, -0.0, 1.0, -1.0, kInf, -kInf}) {
      EXPECT_EQ(Atan2(y, x), std::atan2(y, x)) << y << " " << x;
      EXPECT_EQ(std::signbit(Atan2(y, x)), std::signbit(std::atan2(y, x))) << y << " " << x;
    }
  EXPECT_TRUE(std::isnan(Atan2(kNan, 1)));
  EXPECT_TRUE(std::isnan(Atan2(1, kNan)));
  EXPECT_LE(Ulps(Atan(1e300), std::atan(1e300)), 2);
  EXPECT_EQ(llne::kernel::NonNegative(kNan), 0);
  EXPECT_EQ(llne::kernel::NonNegative(-2), 0);
  EXPECT_EQ(llne::kernel::NonNegative(3), 3);
}

// The two-lane sine and cosine give the scalar series bit for bit.
TEST(Kernels, SineCosineLanesAreTheScalarSeries) {
  for (int i = -20000; i <= 20000; ++i) {
    const double x = 1.5707963267948966 * i / 20000;
    double s, c, ls, lc;
    llne::SinCosSeries(x, &s, &c);
    llne::SinCosLanes(x, &ls, &lc);
    ASSERT_EQ(s, ls) << x;
    ASSERT_EQ(c, lc) << x;
  }
}

TEST(Kernels, QPolynomialMatchesItsLogarithmForm) {
  // q(phi) of the polynomial against the form with the logarithm, wherever
  // the polynomial claims to hold, for a sphere-like, the common and the
  // flattest eccentricities of the ellipse table; for the flattest it
  // stops short of 64 degrees.
  for (const double e2 : {1e-6, 0.0066943799901413165, 0.006768657997291094, 0.0289}) {
    LLNE_PARAMS p{};
    llne::authalic::StoreQSeries(&p, 10, e2);
    const double e = std::sqrt(e2);
    int held = 0;
    for (int i = -1000; i <= 1000; ++i) {
      const double s = i / 1000.0;
      if (!llne::authalic::QSeriesHolds(s, e2)) continue;
      ++held;
      const double want = llne::authalic::QFast(s, e, e2);
      EXPECT_NEAR(llne::authalic::QSeries(s, &p, 10), want, 1e-15 * (1 + std::fabs(want))) << e2 << " " << s;
    }
    EXPECT_GE(held, e2 < 0.01 ? 1801 : 1300) << e2;
  }
}

// Functions of the latitude for the local polynomial: one it must hold
// over its window (within 2 units in the last place), and ones it must
// refuse, whose window it has to close.
struct LocalCase {
  const char* name;
  long double (*f)(long double);
  double centre, h;
  bool holds;
};

class LocalPolynomial : public testing::TestWithParam<LocalCase> {};

TEST_P(LocalPolynomial, HoldsItsFunctionOrClosesItsWindow) {
  const LocalCase c = GetParam();
  double slots[llne::local::kSlots];
  llne::local::Store(slots, c.f, c.centre, c.h, 3e-16, 1e-17);
  double v = 0;
  ASSERT_EQ(llne::local::At(slots, c.centre, &v), c.holds);
  // Beyond the window, and everywhere once it is closed, the caller's own
  // path takes the point.
  EXPECT_FALSE(llne::local::At(slots, c.centre + 1.001 * c.h, &v));
  EXPECT_FALSE(llne::local::At(slots, c.centre - 1.001 * c.h, &v));
  EXPECT_FALSE(llne::local::At(slots, std::numeric_limits<double>::quiet_NaN(), &v));
  if (!c.holds) return;
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> d(-1, 1);
  for (int i = 0; i < 20000; ++i) {
    const double phi = c.centre + c.h * (i == 0 ? 1 : (i == 1 ? -1 : d(rng)));
    ASSERT_TRUE(llne::local::At(slots, phi, &v)) << phi;
    const double want = static_cast<double>(c.f(phi));
    ASSERT_LE(Ulps(v, want), 2) << phi;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, LocalPolynomial,
    testing::Values(LocalCase{"Sine", [](long double x) { return sinl(x); }, 0.9, 0.25, true},
                    LocalCase{"Exponential", [](long double x) { return 7e6L * expl(-0.6L * x); }, -0.3, 0.0625, true},
                    LocalCase{"Cosine", [](long double x) { return cosl(x); }, 0.0, 0.25, true},
                    // A pole just beyond the window's edge.
                    LocalCase{"PoleNearTheEdge", [](long double x) { return 1 / (1.3L - x); }, 1.0, 0.25, false},
                    // The square root's branch point inside the window.
                    LocalCase{"BranchPoint", [](long double x) { return sqrtl(fabsl(x)); }, 0.1, 0.25, false}),
    [](const testing::TestParamInfo<LocalCase>& i) { return i.param.name; });

// Two functions in the two lanes of one window, their values split between
// two runs of slots: each lane gives, bit for bit, what the function's own
// one-lane polynomial gives, and the window opens only when both hold.
TEST(Kernels, TwoLanePolynomialKeepsEachLaneAndClosesOnEither) {
  using llne::local::Fitted;
  const auto sine = [](long double x) { return sinl(x); };
  const auto exponential = [](long double x) { return 7e6L * expl(-0.6L * x); };
  const auto pole = [](long double x) { return 1 / (1.3L - x); };
  constexpr int kTerms = 14, kSplit = 9;
  // The first run, a slot that belongs to neither, then the rest.
  double first[2 * kSplit + 1], rest[2 * (kTerms + 1 - kSplit)], window[2];
  first[2 * kSplit] = 12345;
  const llne::local::Values<2, double> values{first, rest, kSplit};
  llne::local::Store2<kTerms>(window, values, Fitted<decltype(sine)>{sine, 3e-16, 1e-17},
                              Fitted<decltype(exponential)>{exponential, 3e-16, 1e-17}, 0.9, 0.25);
  EXPECT_EQ(first[2 * kSplit], 12345);
  double one_sine[llne::local::kSlots], one_exponential[llne::local::kSlots];
  llne::local::Store(one_sine, sine, 0.9, 0.25, 3e-16, 1e-17);
  llne::local::Store(one_exponential, exponential, 0.9, 0.25, 3e-16, 1e-17);
  const llne::local::Values<2> read{first, rest, kSplit};
  for (int i = -100; i <= 100; ++i) {
    const double phi = 0.9 + 0.25 * i / 100;
    llne::narrow::Pair v;
    ASSERT_TRUE(llne::local::At<kTerms>(window, read, phi, &v)) << phi;
    double want_sine, want_exponential;
    ASSERT_TRUE(llne::local::At(one_sine, phi, &want_sine));
    ASSERT_TRUE(llne::local::At(one_exponential, phi, &want_exponential));
    EXPECT_EQ(v[0], want_sine) << phi;
    EXPECT_EQ(v[1], want_exponential) << phi;
  }
  llne::narrow::Pair v;
  EXPECT_FALSE(llne::local::At<kTerms>(window, read, 0.9 + 0.2501, &v));
  // A lane that does not hold closes the window for both.
  llne::local::Store2<kTerms>(window, values, Fitted<decltype(sine)>{sine, 3e-16, 1e-17},
                              Fitted<decltype(pole)>{pole, 3e-16, 1e-17}, 1.0, 0.25);
  EXPECT_FALSE(llne::local::At<kTerms>(window, read, 1.0, &v));
  llne::local::Store2<kTerms>(window, values, Fitted<decltype(pole)>{pole, 3e-16, 1e-17},
                              Fitted<decltype(sine)>{sine, 3e-16, 1e-17}, 1.0, 0.25);
  EXPECT_FALSE(llne::local::At<kTerms>(window, read, 1.0, &v));
}

}  // namespace
