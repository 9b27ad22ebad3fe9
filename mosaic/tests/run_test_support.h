// Helpers of the run tests: XVF file headers and ping records written at
// literal offsets, batch entries written the same way, and replacements of
// the coordinate conversion and of the Kalman filter that record their calls.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "mosaic/mosaic_run_state.h"
#include "mosaic/tests/mosaic_test_support.h"
#include "platform/base/le.h"
#include "standins/kalman/kalman.h"
#include "standins/mapconvert/mapconvert.h"

namespace mosaictest {

// Bytes of the given values.
inline Bytes OneBytes(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
  return b;
}

struct ChanInfo {
  int type = 1;  // 1 port, 2 starboard
  int bytes = 1;
  std::uint32_t samples = 100;
  float beam = 1.0f;
};

// A 1024-byte XVF file header.
inline Bytes XvfFileHeader(int nav_units, const std::vector<ChanInfo>& chans) {
  Bytes b(1024, 0);
  le::put<std::uint16_t>(b.data(), 164, static_cast<std::uint16_t>(nav_units));
  le::put<std::uint16_t>(b.data(), 166, static_cast<std::uint16_t>(chans.size()));
  for (std::size_t i = 0; i < chans.size() && i < 6; ++i) {
    const std::size_t at = 256 + 128 * i;
    b[at] = static_cast<std::uint8_t>(chans[i].type);
    le::put<std::uint16_t>(b.data(), at + 6, static_cast<std::uint16_t>(chans[i].bytes));
    le::put<std::uint32_t>(b.data(), at + 8, chans[i].samples);
    le::put<float>(b.data(), at + 36, chans[i].beam);
  }
  return b;
}

inline XVF_FILE_HEADER AsFileHeader(const Bytes& b) {
  XVF_FILE_HEADER h;
  std::memcpy(&h, b.data(), sizeof h);
  return h;
}

struct PingChan {
  int number = 0;
  float slant = 0;
  float ground = 50;
  float duration = 0.1f;
  std::uint32_t num_samples = 0;  // 0: the file header's count
  Bytes samples;                  // raw sample bytes
};

// The fields of a ping record that the library reads.
struct Ping {
  double sensor_x = 500000, sensor_y = 6000000;
  double ship_x = 0, ship_y = 0;
  float heading = 90, gyro = 0;
  int status = 1;
  float altitude = 10, pitch = 0, yaw = 0, layback = 0, aux = 0, speed = 0;
  std::uint32_t time_tag = 1000, nav_fix_ms = 1000;
  std::int16_t fish_dx = 0, fish_dy = 0;
  std::vector<PingChan> chans;
  std::int64_t record_bytes = -1;  // -1: the true length

  Bytes Write() const {
    Bytes b(256, 0);
    le::put<std::uint16_t>(b.data(), 0, 0xFACE);
    le::put<std::uint16_t>(b.data(), 4, static_cast<std::uint16_t>(chans.size()));
    le::put<float>(b.data(), 88, aux);
    le::put<float>(b.data(), 124, gyro);
    le::put<double>(b.data(), 128, ship_y);
    le::put<double>(b.data(), 136, ship_x);
    le::put<float>(b.data(), 152, speed);
    le::put<double>(b.data(), 160, sensor_y);
    le::put<double>(b.data(), 168, sensor_x);
    le::put<std::uint16_t>(b.data(), 176, static_cast<std::uint16_t>(status));
    le::put<float>(b.data(), 184, layback);
    le::put<float>(b.data(), 196, altitude);
    le::put<float>(b.data(), 204, pitch);
    le::put<float>(b.data(), 212, heading);
    le::put<float>(b.data(), 220, yaw);
    le::put<std::uint32_t>(b.data(), 224, time_tag);
    le::put<std::uint32_t>(b.data(), 232, nav_fix_ms);
    le::put<std::int16_t>(b.data(), 240, fish_dx);
    le::put<std::int16_t>(b.data(), 242, fish_dy);
    for (const PingChan& c : chans) {
      Bytes h(64, 0);
      le::put<std::uint16_t>(h.data(), 0, static_cast<std::uint16_t>(c.number));
      le::put<float>(h.data(), 4, c.slant);
      le::put<float>(h.data(), 8, c.ground);
      le::put<float>(h.data(), 16, c.duration);
      le::put<std::uint32_t>(h.data(), 42, c.num_samples);
      b.insert(b.end(), h.begin(), h.end());
      b.insert(b.end(), c.samples.begin(), c.samples.end());
    }
    le::put<std::uint32_t>(b.data(), 10,
                           static_cast<std::uint32_t>(record_bytes < 0 ? static_cast<std::int64_t>(b.size())
                                                                       : record_bytes));
    return b;
  }
};

// Two one-byte channels of n samples each, all of value v.
inline std::vector<PingChan> TwoChannels(int n, std::uint8_t v, float ground = 50) {
  PingChan port{0, 0, ground, 0.1f, 0, Bytes(static_cast<std::size_t>(n), v)};
  PingChan stbd{1, 0, ground, 0.1f, 0, Bytes(static_cast<std::size_t>(n), v)};
  return {port, stbd};
}

// Batch entries written at literal offsets.
struct EntryFields {
  double x = 0, y = 0;
  float pixel = 0.5f, heading = 0, altitude = 10;
  int sides = 2;
  Bytes samples;
};

inline Bytes BatchEntry(const EntryFields& e) {
  Bytes b(54, 0);
  le::put<std::int32_t>(b.data(), 0, static_cast<std::int32_t>(54 + e.samples.size()));
  le::put<double>(b.data(), 4, e.x);
  le::put<double>(b.data(), 12, e.y);
  le::put<float>(b.data(), 36, e.pixel);
  le::put<float>(b.data(), 40, e.heading);
  le::put<float>(b.data(), 44, e.altitude);
  le::put<std::int32_t>(b.data(), 48, static_cast<std::int32_t>(e.samples.size()));
  le::put<std::int16_t>(b.data(), 52, static_cast<std::int16_t>(e.sides));
  b.insert(b.end(), e.samples.begin(), e.samples.end());
  return b;
}

// The conversion replaced by an identity that counts its calls.
class IdentityConversion {
 public:
  IdentityConversion() {
    calls() = 0;
    GeoConvertSetFunctionForTesting(&Convert);
  }
  ~IdentityConversion() { GeoConvertSetFunctionForTesting(nullptr); }
  static int& calls() {
    static int n = 0;
    return n;
  }
  // Added to every converted point, so that a test sees the conversion.
  static double& shift() {
    static double s = 0;
    return s;
  }

 private:
  static int Convert(double x, double y, const GEO_REC*, const LLNE_PARAMS*, const LLNE_PARAMS*, double* X, double* Y,
                     const GEO_REC*, const LLNE_PARAMS*, const LLNE_PARAMS*) {
    ++calls();
    *X = x + shift();
    *Y = y + shift();
    return 0;
  }
};

// The Kalman filter replaced by one that passes each fix through (or gives
// no result) and records what it was given.
class RecordingKalman {
 public:
  struct Call {
    double in[5];
    double min_step;
    int correct, restart;
  };
  RecordingKalman() {
    state() = State{};
    static const KalmanFunctions table = {&Init, &Enable, &Disable, &Filter, &Terminate};
    KalmanSetFunctionsForTesting(&table);
  }
  ~RecordingKalman() { KalmanSetFunctionsForTesting(nullptr); }

  struct State {
    std::vector<Call> calls;
    std::vector<double> setup;
    int inits = 0, enables = 0, disables = 0, terminations = 0;
    bool no_result = false;
    double offset = 0;  // added to the filtered position
  };
  static State& state() {
    static State s;
    return s;
  }

 private:
  static int Init(double a, double b, double c, double d, double e, int* id) {
    state().setup = {a, b, c, d, e};
    ++state().inits;
    *id = 7;
    return 0;
  }
  static int Enable(int) { return ++state().enables, 0; }
  static int Disable(int) { return ++state().disables, 0; }
  static int Terminate() { return ++state().terminations, 0; }
  static int Filter(int, const double* in, double* out, double min_step, int correct, int restart) {
    Call c{{in[0], in[1], in[2], in[3], in[4]}, min_step, correct, restart};
    state().calls.push_back(c);
    if (!state().no_result) {
      out[1] = in[1] + state().offset;
      out[2] = in[2] + state().offset;
    }
    return 0;
  }
};

}  // namespace mosaictest
