// Kalman filter library: smooths a stream of navigation fixes with a
// constant-velocity model, one filter per identifier.
//
// Each filter keeps, for x and for y separately, a position and a velocity
// with their 2 x 2 covariance. A fix predicts the state forward to its time
// and then corrects it with the measured position.
//
// Set-up values of KalmanInitialise:
//   position_variance  variance of the position at the first fix (units²)
//   velocity_variance  variance of the velocity at the first fix ((units/s)²)
//   process_noise      acceleration noise density of the model
//   measure_variance   variance of a measured position
//   speed_weight       share (0 to 1) of the measured heading and speed taken
//                      as the velocity at the first fix; 0 starts at rest
// Step values of KalmanFilter:
//   min_step  shortest time step in seconds: a shorter (or backward) step
//             between two fixes is taken as this one
//   correct   non-zero: the fix corrects the prediction; 0: predict only
//   restart   non-zero: the filter starts afresh at this fix
// A fix is {time in seconds, x, y, heading in degrees, speed}; the result
// {time, x, y, course in degrees, speed} of the filtered state. A call that
// gives no result leaves `out` as it was.
//
// Results: 0 success, -1 unknown or disabled filter, -6 bad argument.
#pragma once

#define KRV_KALMAN_API __attribute__((visibility("default")))

extern "C" {

// Makes a new filter, enabled, and stores its identifier (>= 1) in *id.
KRV_KALMAN_API int KalmanInitialise(double position_variance, double velocity_variance, double process_noise,
                                    double measure_variance, double speed_weight, int* id);
// A disabled filter keeps its state and gives no results until enabled.
KRV_KALMAN_API int KalmanEnable(int id);
KRV_KALMAN_API int KalmanDisable(int id);
// Feeds one fix into the filter and writes the filtered state into `out`.
KRV_KALMAN_API int KalmanFilter(int id, const double in[5], double out[5], double min_step, int correct,
                                int restart);
// Ends every filter.
KRV_KALMAN_API int KalmanTerminateAll(void);

// The five functions as one table. Tests put their own table in place of
// the library's (an identity filter, a recorder); the exported functions
// then call it.
struct KalmanFunctions {
  int (*initialise)(double, double, double, double, double, int*);
  int (*enable)(int);
  int (*disable)(int);
  int (*filter)(int, const double*, double*, double, int, int);
  int (*terminate_all)(void);
};

// The library's own functions, for a replacement that forwards to them.
KRV_KALMAN_API const KalmanFunctions* KalmanBuiltInFunctions(void);
// Installs a table (null restores the library's own); returns the previous
// replacement, or null.
KRV_KALMAN_API const KalmanFunctions* KalmanSetFunctionsForTesting(const KalmanFunctions* functions);

}  // extern "C"
