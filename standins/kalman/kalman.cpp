// Constant-velocity Kalman filters kept by identifier.
#include "standins/kalman/kalman.h"

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

namespace {

constexpr double kDegToRad = 0.017453292519944444;
constexpr double kRadToDeg = 57.29577951307855;

// Position and velocity along one axis with their covariance.
struct Axis {
  double pos = 0;
  double vel = 0;
  // Position variance, covariance and velocity variance; the matrix is symmetric, so its fourth
  // element is not stored.
  double p00 = 0, p01 = 0, p11 = 0;

  // Moves the state on by dt and widens the covariance, with q as white acceleration noise. From
  // p00 = 4, p01 = 0, p11 = 1 with dt = 2 and q = 3 come 16, 8 and 7.
  void predict(double dt, double q) {
    pos += vel * dt;
    const double n00 = p00 + dt * (2 * p01 + dt * p11) + q * dt * dt * dt / 3;
    const double n01 = p01 + dt * p11 + q * dt * dt / 2;
    const double n11 = p11 + q * dt;
    p00 = n00;
    p01 = n01;
    p11 = n11;
  }

  void correct(double z, double r) {
    const double s = p00 + r;
    // With both variances zero there is nothing to weigh and the division would fail, so the state
    // stays as it is. The negated test also catches NaN.
    if (!(s > 0)) return;
    // The gains split the innovation between position and velocity. With p00 = 4, p01 = 2 and r =
    // 4 they are 0.5 and 0.25, so a measurement 10 ahead moves the position by 5 and the velocity
    // by 2.5.
    const double k0 = p00 / s;
    const double k1 = p01 / s;
    const double innovation = z - pos;
    pos += k0 * innovation;
    vel += k1 * innovation;
    const double n00 = (1 - k0) * p00;
    const double n01 = (1 - k0) * p01;
    // This needs the old p01, which is why the new values are held back until all three are known.
    const double n11 = p11 - k1 * p01;
    p00 = n00;
    p01 = n01;
    p11 = n11;
  }
};

struct Filter {
  double position_variance = 0;
  double velocity_variance = 0;
  double process_noise = 0;
  double measure_variance = 0;
  double speed_weight = 0;
  bool enabled = true;
  bool started = false;
  double time = 0;
  Axis x, y;

  // The input holds time, x, y, heading in degrees and speed. Heading runs clockwise from the y
  // axis, so 90 puts all the speed on x. A speed weight of 0 starts the filter at rest.
  void start(const double in[5]) {
    const double heading = in[3] * kDegToRad;
    const double speed = speed_weight * in[4];
    x = Axis{in[1], speed * std::sin(heading), position_variance, 0, velocity_variance};
    y = Axis{in[2], speed * std::cos(heading), position_variance, 0, velocity_variance};
    time = in[0];
    started = true;
  }
};

// Guards both the map and the identifier counter.
std::mutex g_mutex;
std::map<int, Filter> g_filters;
// Clearing the filters does not reset this, so an old identifier does not reach a filter made
// later.
int g_next_id = 1;

// Only the pointer is kept, so a replacement table must stay alive while it is set.
std::atomic<const KalmanFunctions*> g_replacement{nullptr};

bool Finite(const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

int BuiltInInitialise(double position_variance, double velocity_variance, double process_noise,
                      double measure_variance, double speed_weight, int* id) {
  if (id == nullptr) return -6;
  const double values[5] = {position_variance, velocity_variance, process_noise, measure_variance, speed_weight};
  // The finite test comes first because NaN would pass the comparisons with zero. The speed weight
  // may be negative.
  if (!Finite(values, 5) || position_variance < 0 || velocity_variance < 0 || process_noise < 0 ||
      measure_variance < 0)
    return -6;
  std::lock_guard lock(g_mutex);
  Filter f;
  f.position_variance = position_variance;
  f.velocity_variance = velocity_variance;
  f.process_noise = process_noise;
  f.measure_variance = measure_variance;
  f.speed_weight = speed_weight;
  *id = g_next_id++;
  g_filters.emplace(*id, f);
  return 0;
}

int SetEnabled(int id, bool enabled) {
  std::lock_guard lock(g_mutex);
  auto it = g_filters.find(id);
  if (it == g_filters.end()) return -1;
  // The filter's state is kept while it is disabled; the next step after enabling spans the whole
  // gap since its last time.
  it->second.enabled = enabled;
  return 0;
}

int BuiltInEnable(int id) { return SetEnabled(id, true); }
int BuiltInDisable(int id) { return SetEnabled(id, false); }

// Returns -6 for bad arguments and -1 for an unknown or disabled filter. The first call or a
// restart takes the input as the state; later calls predict and, if asked, correct with the
// measured position, ignoring heading and speed.
int BuiltInFilter(int id, const double* in, double* out, double min_step, int correct, int restart) {
  if (in == nullptr || out == nullptr || !Finite(in, 5) || !std::isfinite(min_step)) return -6;
  std::lock_guard lock(g_mutex);
  auto it = g_filters.find(id);
  if (it == g_filters.end() || !it->second.enabled) return -1;
  Filter& f = it->second;
  if (!f.started || restart != 0) {
    f.start(in);
  } else {
    double dt = in[0] - f.time;
    // With the last time at 10, an input at 10.2 and a minimum step of 0.5, the prediction covers
    // 0.5. The next test keeps the step from going negative when min_step itself is negative.
    if (dt < min_step) dt = min_step;
    if (dt < 0) dt = 0;
    f.x.predict(dt, f.process_noise);
    f.y.predict(dt, f.process_noise);
    if (correct != 0) {
      f.x.correct(in[1], f.measure_variance);
      f.y.correct(in[2], f.measure_variance);
    }
    f.time = in[0];
  }
  // Taking x before y measures the angle clockwise from the y axis, as start does. A velocity of
  // -1 along x alone gives -90, reported as 270.
  double course = std::atan2(f.x.vel, f.y.vel) * kRadToDeg;
  if (course < 0) course += 360;
  // The input is no longer read from here on, so in and out may be the same array.
  out[0] = f.time;
  out[1] = f.x.pos;
  out[2] = f.y.pos;
  out[3] = course;
  out[4] = std::hypot(f.x.vel, f.y.vel);
  return 0;
}

int BuiltInTerminateAll() {
  std::lock_guard lock(g_mutex);
  g_filters.clear();
  return 0;
}

constexpr KalmanFunctions kBuiltIn = {BuiltInInitialise, BuiltInEnable, BuiltInDisable, BuiltInFilter,
                                      BuiltInTerminateAll};

const KalmanFunctions& Current() {
  // The pointer is loaded once, so a swap by another thread cannot come between the test and its
  // use.
  const KalmanFunctions* f = g_replacement.load();
  return f != nullptr ? *f : kBuiltIn;
}

}  // namespace

extern "C" {

KRV_KALMAN_API int KalmanInitialise(double position_variance, double velocity_variance, double process_noise,
                                    double measure_variance, double speed_weight, int* id) {
  return Current().initialise(position_variance, velocity_variance, process_noise, measure_variance, speed_weight,
                              id);
}

KRV_KALMAN_API int KalmanEnable(int id) { return Current().enable(id); }

KRV_KALMAN_API int KalmanDisable(int id) { return Current().disable(id); }

KRV_KALMAN_API int KalmanFilter(int id, const double in[5], double out[5], double min_step, int correct,
                                int restart) {
  return Current().filter(id, in, out, min_step, correct, restart);
}

KRV_KALMAN_API int KalmanTerminateAll(void) { return Current().terminate_all(); }

KRV_KALMAN_API const KalmanFunctions* KalmanBuiltInFunctions(void) { return &kBuiltIn; }

// Returns the table that was set before, or null for the built-in one, so that a test can put it
// back.
KRV_KALMAN_API const KalmanFunctions* KalmanSetFunctionsForTesting(const KalmanFunctions* functions) {
  return g_replacement.exchange(functions);
}

}  // extern "C"
