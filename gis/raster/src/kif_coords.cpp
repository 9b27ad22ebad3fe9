// Map, file and sonar-waterfall coordinates.
#include "gis/raster/kif_coords.h"

#include <cstdint>

namespace {

// Converts between map positions and grid cells using the header's origin and cell sizes, and
// reads the same grid as sonar data, where a ping is a column counted from first_col and travel
// time grows as map y falls. No state is kept between calls.
constexpr double kTimeZeroY = 5000000.0;  // map y of travel time 0
constexpr double kMetresPerMs = 0.75;     // 1500 m/s, two-way
constexpr double kSoundSpeed = 1500.0;

}  // namespace

extern "C" {

double FileX_2_MapX(const KIF_HEAD* head, LONG col) { return col * head->cell_x + head->origin_x; }

double FileY_2_MapY(const KIF_HEAD* head, LONG row) { return head->origin_y - row * head->cell_y; }

LONG MapX_2_FileX(const KIF_HEAD* head, double x) {
  // Adding 0.5 before truncating picks the nearest column: 2.6 cells from the origin becomes 3.1,
  // so column 3.
  return kif::TruncToInt32((x - head->origin_x) / head->cell_x + 0.5);
}

LONG MapY_2_FileY(const KIF_HEAD* head, double y) {
  return kif::TruncToInt32((head->origin_y - y) / head->cell_y + 0.5);
}

int GetNumSamples(const KIF_HEAD* head) {
  return static_cast<int>(std::int64_t{head->last_row} - head->first_row + 1);
}

double GetPingFreq(const KIF_HEAD* head) { return 1.0 / head->cell_x; }

double GetSamplingFreq(const KIF_HEAD* head) { return kSoundSpeed / (2.0 * head->cell_y); }

double GetTimeOffsetMs(const KIF_HEAD* head) {
  // The row of travel time 0. With origin_y 5000000 and cell_y 0.75 it is row 0, so first_row 1
  // gives 1 ms.
  const std::int32_t zero_row = kif::TruncToInt32((head->origin_y - kTimeZeroY) / head->cell_y + 0.5);
  return static_cast<double>(std::int64_t{head->first_row} - zero_row) * head->cell_y / kMetresPerMs;
}

double Ping_2_MapX(const KIF_HEAD* head, int ping) {
  return static_cast<double>(std::int64_t{head->first_col} + ping) * head->cell_x + head->origin_x;
}

int MapX_2_Ping(const KIF_HEAD* head, double x) {
  return static_cast<int>(std::int64_t{MapX_2_FileX(head, x)} - head->first_col);
}

double Time_2_MapY(const KIF_HEAD*, double t) { return kTimeZeroY - kMetresPerMs * t; }

double MapY_2_Time(const KIF_HEAD*, double y) { return (kTimeZeroY - y) / kMetresPerMs; }

int CheckPingRange(const KIF_HEAD* head, int ping, int* out) {
  const std::int64_t last = std::int64_t{head->last_col} - head->first_col;
  // Columns 11 to 20 hold pings 0 to 9, so ping 12 is clamped to 9 and the result is 0.
  const std::int64_t clamped = ping < 0 ? 0 : ping > last ? last : ping;
  if (out != nullptr) *out = static_cast<int>(clamped);
  return clamped == ping ? 1 : 0;
}

}  // extern "C"
