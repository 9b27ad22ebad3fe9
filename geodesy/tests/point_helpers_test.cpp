// The helpers of the conic point routines: the sine and cosine of angles
// within a radian, the turn of a sine and cosine through a small angle, and
// the least-squares start polynomial.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geodesy/projections/fitted_start.h"
#include "geodesy/projections/narrow_sincos.h"
#include "geodesy/projections/turn.h"

namespace {

// |got - want| in units in the last place of want.
double Ulps(double got, double want) {
  if (got == want) return 0;
  const double ulp = std::nextafter(std::fabs(want), INFINITY) - std::fabs(want);
  return std::fabs(got - want) / ulp;
}

// Both kernels against the library over their range, through its ends and
// beyond it, where they hand over to the wide series (within 4.5e-16) and
// the library.
void ExpectSinCos(double x, double s, double c) {
  if (std::fabs(x) <= llne::narrow::kMaxAngle) {
    ASSERT_LE(Ulps(s, std::sin(x)), 2) << x;
    ASSERT_LE(Ulps(c, std::cos(x)), 2) << x;
  } else {
    ASSERT_NEAR(s, std::sin(x), 4.5e-16) << x;
    ASSERT_NEAR(c, std::cos(x), 4.5e-16) << x;
  }
}

TEST(PointHelpers, NarrowSinCosFollowsTheLibrary) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> inside(-1, 1), beyond(-3, 3);
  for (int i = 0; i < 200000; ++i) {
    const double x = i == 0 ? 1 : (i == 1 ? -1 : (i == 2 ? 1e-300 : (i % 2 ? inside(rng) : beyond(rng))));
    const double y = i % 3 ? inside(rng) : beyond(rng);
    double s, c, s0, c0, s1, c1;
    llne::narrow::SinCos(x, &s, &c);
    ExpectSinCos(x, s, c);
    llne::narrow::SinCos2(x, y, &s0, &c0, &s1, &c1);
    ExpectSinCos(x, s0, c0);
    ExpectSinCos(y, s1, c1);
  }
}

// sin and cos of phi - h from those of phi, for steps up to the largest
// each turn takes, against the library at phi - h.
TEST(PointHelpers, TurnMovesSineAndCosineThroughSmallSteps) {
  struct Case {
    const char* name;
    void (*turn)(double, double*, double*);
    double max_step;
  };
  for (const Case& t : {Case{"turn", llne::turn::Turn, llne::turn::kMaxTurn},
                        Case{"small turn", llne::turn::SmallTurn, llne::turn::kMaxSmallTurn}}) {
    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> angle(-1.5, 1.5), step(-t.max_step, t.max_step);
    for (int i = 0; i < 100000; ++i) {
      const double phi = angle(rng), h = i == 0 ? t.max_step : step(rng);
      double s = std::sin(phi), c = std::cos(phi);
      t.turn(h, &s, &c);
      ASSERT_NEAR(s, std::sin(phi - h), 4e-16) << t.name << " " << phi << " " << h;
      ASSERT_NEAR(c, std::cos(phi - h), 4e-16) << t.name << " " << phi << " " << h;
    }
  }
}

constexpr llne::fitted::Layout kLayout = {{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}, 30, 31, 32, 33};

// A polynomial of the fitted form, in the box's own a and u.
double Cubic(double a, double u) { return 0.3 - 0.2 * a + a * a * a * a * a * 0.01 + u * (1 - a) - 0.5 * u * u * u; }

struct Samples {
  std::vector<double> a, u, f;
};
Samples Grid(const llne::fitted::Box& box, int n) {
  Samples s;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      s.a.push_back(box.a_min + (box.a_max - box.a_min) * i / (n - 1));
      s.u.push_back(box.u_max * j / (n - 1));
      s.f.push_back(Cubic(s.a.back(), s.u.back()));
    }
  return s;
}

TEST(PointHelpers, FitReproducesItsOwnPolynomialInsideTheBox) {
  const llne::fitted::Box box{-1.2, 0.8, 0.3};
  const Samples s = Grid(box, 9);
  LLNE_PARAMS p{};
  llne::fitted::Fit(&p, kLayout, box, s.a.data(), s.u.data(), s.f.data(), s.a.size());
  for (double a : {-1.2, -0.5, 0.0, 0.8}) {
    for (double u : {0.0, 0.1, 0.3}) {
      double t, v;
      ASSERT_TRUE(llne::fitted::Holds(&p, kLayout, a, u, &t, &v)) << a << " " << u;
      EXPECT_NEAR(llne::fitted::Evaluate(&p, kLayout, t, v), Cubic(a, u), 1e-12) << a << " " << u;
    }
  }
  double t, v;
  EXPECT_FALSE(llne::fitted::Holds(&p, kLayout, 0.81, 0.1, &t, &v));
  EXPECT_FALSE(llne::fitted::Holds(&p, kLayout, -1.21, 0.1, &t, &v));
  EXPECT_FALSE(llne::fitted::Holds(&p, kLayout, 0.0, 0.31, &t, &v));
  EXPECT_FALSE(llne::fitted::Holds(&p, kLayout, NAN, 0.1, &t, &v));
}

// What cannot be fitted leaves no fit: every point then takes the caller's
// own start.
TEST(PointHelpers, FitRefusesWhatItCannotFit) {
  struct Case {
    const char* name;
    llne::fitted::Box box;
    int grid;
    bool poison;
  };
  const Case cases[] = {
      {"flat box", {0.5, 0.5, 0.3}, 9, false},
      {"no u range", {-1, 1, 0}, 9, false},
      {"too few samples", {-1, 1, 0.3}, 4, false},
      {"a sample not a number", {-1, 1, 0.3}, 9, true},
  };
  for (const Case& c : cases) {
    Samples s = Grid(c.box, c.grid);
    if (c.poison) s.f[7] = NAN;
    LLNE_PARAMS p{};
    p.slot[kLayout.fitted] = 1;  // a stale flag from before
    llne::fitted::Fit(&p, kLayout, c.box, s.a.data(), s.u.data(), s.f.data(), s.a.size());
    double t, v;
    EXPECT_FALSE(llne::fitted::Holds(&p, kLayout, c.box.a_min, 0, &t, &v)) << c.name;
  }
}

}  // namespace
