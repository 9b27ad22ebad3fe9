// Kalman filters: following a track, life cycle by identifier, replacement
// table.
#include "standins/kalman/kalman.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Every test starts with its own filter of unit variances and speed weight 0. Filters live in the
// library rather than in the fixture, so the teardown ends them all, those a test made itself
// included, and none is left for the next test.
class KalmanTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(KalmanInitialise(1, 1, 1, 1, 0, &id_), 0); }
  void TearDown() override { KalmanTerminateAll(); }

  // Filters one fix with the mosaic's step values; out starts as zeros with
  // the fix's time, as the mosaic passes it.
  std::vector<double> Feed(double t, double x, double y, double heading = 0, double speed = 0) {
    const double in[5] = {t, x, y, heading, speed};
    std::vector<double> out = {t, 0, 0, 0, 0};
    // Corrects with each fix and never restarts. The result is kept aside instead of asserted,
    // because some tests expect a refusal and then look for the zeros still in out.
    last_result_ = KalmanFilter(id_, in, out.data(), 0.01, 1, 0);
    return out;
  }

  int id_ = -1;
  int last_result_ = 0;
};

TEST_F(KalmanTest, FirstFixIsTakenAsItIsAndAStillPointStaysPut) {
  auto out = Feed(10, 500, 800);
  EXPECT_EQ(last_result_, 0);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 500);
  EXPECT_EQ(out[2], 800);
  // Each of these fixes equals the prediction, so the correction has nothing to move; the
  // tolerance only leaves room for rounding.
  for (int i = 1; i <= 20; ++i) out = Feed(10 + i, 500, 800);
  EXPECT_NEAR(out[1], 500, 1e-9);
  EXPECT_NEAR(out[2], 800, 1e-9);
  EXPECT_NEAR(out[4], 0, 1e-9);
}

TEST_F(KalmanTest, FollowsAVesselAtConstantVelocityAndGivesItsCourseAndSpeed) {
  // 2 units/s towards 30 degrees (east of north).
  const double vx = 2 * std::sin(30 * 0.017453292519944444), vy = 2 * std::cos(30 * 0.017453292519944444);
  // The filter starts at rest and Feed passes heading and speed as 0, so the velocity of about (1,
  // 1.732) has to be learnt from the positions alone. Sixty seconds are enough for the start to
  // fade within the tolerances.
  std::vector<double> out;
  for (int i = 0; i <= 60; ++i) out = Feed(i, 1000 + vx * i, 2000 + vy * i);
  EXPECT_NEAR(out[1], 1000 + vx * 60, 0.05);
  EXPECT_NEAR(out[2], 2000 + vy * 60, 0.05);
  EXPECT_NEAR(out[3], 30, 0.5);
  EXPECT_NEAR(out[4], 2, 0.02);
}

TEST_F(KalmanTest, SmoothsNoisyFixesTheMoreTheSmallerTheProcessNoise) {
  // Takes the place of the fixture's filter in id_, so that Feed uses a process noise of 0.001
  // instead of 1. The first filter stays alive until the teardown.
  ASSERT_EQ(KalmanInitialise(1, 1, 0.001, 1, 0, &id_), 0);
  // The fixed seed gives the same random sequence on every run.
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0, 1.0);
  double raw_error = 0, filtered_error = 0;
  for (int i = 0; i <= 200; ++i) {
    const double tx = 1.5 * i, ty = -0.5 * i;
    const double mx = tx + noise(rng), my = ty + noise(rng);
    auto out = Feed(i, mx, my);
    // The first twenty fixes are left out of both sums: the filter starts at rest while the track
    // moves at about 1.58 units/s, and it must first pick up that velocity.
    if (i >= 20) {
      raw_error += std::hypot(mx - tx, my - ty);
      filtered_error += std::hypot(out[1] - tx, out[2] - ty);
    }
  }
  EXPECT_LT(filtered_error, 0.5 * raw_error);
}

TEST_F(KalmanTest, RepeatedOrBackwardTimesStayFinite) {
  Feed(5, 0, 0);
  Feed(6, 1, 0);
  // A step of 0 s here and of -2 s in the next call; both are taken as the minimum step of 0.01 s.
  auto same = Feed(6, 1.1, 0);
  auto back = Feed(4, 1.2, 0);
  for (double v : same) EXPECT_TRUE(std::isfinite(v));
  for (double v : back) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(KalmanTest, HeadingAndSpeedSetTheStartingVelocityWhenWeighted) {
  int weighted = -1;
  ASSERT_EQ(KalmanInitialise(1, 1, 1, 1, 1, &weighted), 0);
  const double in[5] = {0, 0, 0, 90, 3};
  double out[5] = {};
  ASSERT_EQ(KalmanFilter(weighted, in, out, 0.01, 1, 0), 0);
  EXPECT_NEAR(out[3], 90, 1e-9);
  EXPECT_NEAR(out[4], 3, 1e-9);
  // With correct at 0 the measured position (0, 0) has no effect. The starting velocity of 3
  // towards 90 degrees is (3, 0), so one second carries x from 0 to 3 and leaves y at 0.
  const double next[5] = {1, 0, 0, 0, 0};
  ASSERT_EQ(KalmanFilter(weighted, next, out, 0.01, 0, 0), 0);  // predict only
  EXPECT_NEAR(out[1], 3, 1e-9);
  EXPECT_NEAR(out[2], 0, 1e-9);
}

TEST_F(KalmanTest, DisabledUnknownAndEndedFiltersGiveNoResult) {
  Feed(0, 10, 10);
  ASSERT_EQ(KalmanDisable(id_), 0);
  auto out = Feed(1, 11, 10);
  EXPECT_EQ(last_result_, -1);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 0);
  ASSERT_EQ(KalmanEnable(id_), 0);
  out = Feed(2, 12, 10);
  EXPECT_EQ(last_result_, 0);
  // The state kept from time 0 predicts x = 10 at rest, so a value above 10 shows that the enabled
  // filter corrects again.
  EXPECT_GT(out[1], 10);

  int second = -1;
  ASSERT_EQ(KalmanInitialise(1, 1, 1, 1, 0, &second), 0);
  EXPECT_NE(second, id_);
  EXPECT_EQ(KalmanEnable(12345), -1);
  EXPECT_EQ(KalmanInitialise(1, 1, 1, 1, 0, nullptr), -6);

  KalmanTerminateAll();
  out = Feed(3, 13, 10);
  EXPECT_EQ(last_result_, -1);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(KalmanEnable(second), -1);
}

// A replacement that records the calls and passes fixes through unchanged.
std::vector<int> g_calls;
// Each call leaves one number: 1, 3 or 5 for the calls whose identifier is not recorded, and 100
// or 200 plus the identifier for enable and disable. One list thus shows both the order and the
// identifiers passed.
int RecInit(double, double, double, double, double, int* id) { g_calls.push_back(1); *id = 77; return 0; }
int RecEnable(int id) { g_calls.push_back(100 + id); return 0; }
int RecDisable(int id) { g_calls.push_back(200 + id); return 0; }
int RecFilter(int, const double* in, double* out, double, int, int) {
  g_calls.push_back(3);
  for (int i = 0; i < 5; ++i) out[i] = in[i];
  return 0;
}
int RecTerminate() { g_calls.push_back(5); return 0; }
const KalmanFunctions kRecorder = {RecInit, RecEnable, RecDisable, RecFilter, RecTerminate};

TEST(KalmanReplacement, TheExportedFunctionsCallTheInstalledTableUntilItIsRemoved) {
  g_calls.clear();
  EXPECT_EQ(KalmanSetFunctionsForTesting(&kRecorder), nullptr);
  int id = -1;
  KalmanInitialise(1, 1, 1, 1, 0, &id);
  EXPECT_EQ(id, 77);
  KalmanEnable(id);
  const double in[5] = {1, 2, 3, 4, 5};
  double out[5] = {};
  KalmanFilter(id, in, out, 0.01, 1, 0);
  EXPECT_EQ(out[2], 3);
  KalmanDisable(id);
  KalmanTerminateAll();
  // With identifier 77, enable gives 177 and disable 277.
  EXPECT_EQ(g_calls, (std::vector<int>{1, 177, 3, 277, 5}));

  EXPECT_EQ(KalmanSetFunctionsForTesting(nullptr), &kRecorder);
  EXPECT_EQ(KalmanEnable(77), -1);  // the library's own: no such filter
  // Still five entries, so the last KalmanEnable did not reach the recorder.
  EXPECT_EQ(g_calls.size(), 5u);
}

}  // namespace
