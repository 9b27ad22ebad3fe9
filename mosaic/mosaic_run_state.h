// The state of a mosaic run: the run context that positions, resamples and
// batches pings on the host thread, and the painter's file state on the
// painting thread.
//
// One run per process. The host thread fills the fill batch and swaps the
// two batch buffers only while the painter is idle; the painter reads the
// processed batch and owns the grid buffers and the painter file state.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "formats/xvf_records.h"
#include "gis/raster/kif_file.h"
#include "mosaic/bathy.h"
#include "mosaic/mosaic_file.h"
#include "mosaic/mosaic_setup.h"
#include "platform/base/win_types.h"

using xvf::XVF_CHAN_INFO;
using xvf::XVF_FILE_HEADER;
using xvf::XVF_PING_CHAN_HEADER;
using xvf::XVF_PING_HEADER;

namespace mosaic {

// Results of the run's operations.
inline constexpr int kNoMosaicFile = 2;       // the mosaic file could not be opened or created
inline constexpr int kNoMemory = 3;           // batch buffers could not be allocated
inline constexpr int kNoWorker = 4;           // a worker thread or its window could not be created
inline constexpr int kDialogCancelled = 5;    // the output-file dialog was cancelled
inline constexpr int kDialogFailed = 6;       // the output-file dialog failed
inline constexpr int kNoPaintFile = 7;        // the mosaic could not be opened for painting
inline constexpr int kNoEvent = 8;            // the named event could not be created
inline constexpr int kPaintWriteFailed = 9;   // the header or a tile could not be written (or would pass 2 GiB)
inline constexpr int kBadInputHeader = 11;    // no channels, or samples not 1 or 2 bytes
inline constexpr int kNoPosition = 12;        // no position or heading, or a rejected fix
inline constexpr int kBadChannels = 13;       // channel geometry unusable, or a malformed ping record
inline constexpr int kBusy = 14;              // no-wait mode: the painter has not finished its batch
inline constexpr int kWrongState = 15;        // no run, no input header or no settings yet
inline constexpr int kNavUnitsMismatch = 16;  // navigation units do not fit the source projection
inline constexpr int kNoSettings = 18;        // no settings, or settings while running
inline constexpr int kNoBathyFile = -1;       // the terrain file could not be opened
inline constexpr int kBathyCancelled = -2;    // the terrain-file dialog was cancelled

// Private messages of the painter's window.
inline constexpr UINT kMsgMosaicAttach = 0x0400 + 1;  // 1025
inline constexpr UINT kMsgMosaicPaint = 0x0400 + 2;   // 1026
inline constexpr UINT kMsgMosaicQuit = 0x0400 + 3;    // 1027

// Name of the run's manual-reset event.
inline constexpr char kMosaicEventName[] = "OVT_EVENT";

// Batch states.
inline constexpr std::int32_t kBatchFilling = 0;
inline constexpr std::int32_t kBatchFull = 1;
inline constexpr std::int32_t kBatchFlush = 3;

inline constexpr int kMaxBatchPings = 25;
inline constexpr int kSortRows = 10000;
inline constexpr int kPingStoreSlots = 100;
inline constexpr int kNavFixes = 5;
inline constexpr std::int32_t kMinBufferSize = 0x400000;

#pragma pack(push, 1)

// Header of one resampled ping in a batch buffer; its samples follow it.
// Entries lie end to end, `length` bytes apart.
struct PING_BATCH_ENTRY {
  std::int32_t length;   // 54 + samples
  double x;              // sonar position in mosaic map units
  double y;
  double dtm_x;          // the same in the terrain model's projection, or 0
  double dtm_y;
  float pixel_spacing;   // across-track distance of output samples: cell_x / 2
  float heading;         // degrees clockwise from grid north
  float altitude;
  std::int32_t samples;  // output samples that follow
  std::int16_t sides;    // 0 port, 1 starboard, 2 both (port half first)
};

#pragma pack(pop)

static_assert(sizeof(PING_BATCH_ENTRY) == 54);
static_assert(offsetof(PING_BATCH_ENTRY, x) == 4 && offsetof(PING_BATCH_ENTRY, y) == 12 &&
              offsetof(PING_BATCH_ENTRY, dtm_x) == 20 && offsetof(PING_BATCH_ENTRY, dtm_y) == 28 &&
              offsetof(PING_BATCH_ENTRY, pixel_spacing) == 36 && offsetof(PING_BATCH_ENTRY, heading) == 40 &&
              offsetof(PING_BATCH_ENTRY, altitude) == 44 && offsetof(PING_BATCH_ENTRY, samples) == 48 &&
              offsetof(PING_BATCH_ENTRY, sides) == 52);
inline constexpr std::int32_t kEntryHeadBytes = 54;

// Cells covered by a batch (absolute mosaic cells) with its map extent.
struct BatchBox {
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  std::int32_t first_col = 0;
  std::int32_t last_col = 0;
  std::int32_t first_row = 0;
  std::int32_t last_row = 0;
  double y_min = 0;
  double y_max = 0;
  double x_min = 0;
  double x_max = 0;
};

struct SortRow {
  double key;
  std::int32_t offset;  // byte offset of the entry in the processed batch
};

// One smoothed navigation fix.
struct NavFix {
  double x = 0;
  double y = 0;
  std::uint32_t time = 0;  // milliseconds
  double course = 0;       // degrees 0 to 360
  double speed = 0;
  double heading = 0;      // degrees
};

// Navigation of the filtered path: the last accepted fixes, the store of
// recent pings waiting for a fix newer than themselves, and the filter.
struct NavState {
  std::array<NavFix, kNavFixes> fixes{};
  std::int32_t fix_count = 0;
  std::int32_t newest = -1;
  double raw_last_x = 0, raw_last_y = 0;  // the last two raw positions accepted
  double raw_prev_x = 0, raw_prev_y = 0;
  std::int32_t synthetic_time = 0;        // the recording has no time stamps
  std::uint32_t synthetic_clock = 0;      // ms
  double layback = 0;                     // smoothed
  std::array<double, kNavFixes> smooth_x{};
  std::array<double, kNavFixes> smooth_y{};
  std::int32_t smooth_index = -1;
  std::array<std::vector<std::uint8_t>, kPingStoreSlots> store{};  // whole ping records
  std::int32_t store_write = -1;
  std::int32_t store_oldest = -1;
  std::int32_t filter_active = 0;
  std::int32_t filter_id = -1;
  double setup_values[5] = {};
  double step_values[3] = {};
};

// The run context (one per run).
struct MosaicContext {
  std::vector<std::uint8_t> grid;           // painter's cell values, buffer_size bytes
  std::vector<std::uint8_t> hits;           // painter's hit counts, buffer_size bytes
  std::vector<std::uint8_t> fill_batch;     // batch being filled, buffer_size / 2 bytes
  std::vector<std::uint8_t> process_batch;  // batch being painted
  std::int32_t buffer_size = 0;
  HANDLE event = nullptr;
  std::int32_t fill_bytes = 0;
  std::int32_t process_bytes = 0;
  std::int32_t batch_state = kBatchFilling;
  BatchBox processed_box;
  double processed_swath = 0;  // full swath width of the processed batch's pings, for the painter
  BatchBox fill_box;
  BatchBox saved_box;
  PING_BATCH_ENTRY entry{};  // the ping being built
  std::int16_t first_footprint = 1;
  std::int16_t sides_setting = 2;
  std::int16_t sides_present = 2;
  std::int16_t samples_per_channel = 0;
  float sample_spacing = 0;
  std::atomic<std::int32_t> gap_fill{0};  // the host may change it while the painter works
  std::int32_t pitch_enabled = 0;
  std::int32_t bathy_on = 0;
  std::int32_t geographic = 0;
  std::int32_t sixteen_bit = 0;
  std::atomic<std::int32_t> paint_result{0};  // 0, or the first painting failure of the run
  std::atomic<std::int32_t> painter_idle{1};
  std::int32_t buffers_allocated = 0;
  float beam_angle = 1.0f;
  std::array<SortRow, kSortRows> sort_table{};
  std::int32_t sorted_count = 0;
  std::vector<std::uint8_t> scratch_samples;  // slant-range correction only
  std::vector<float> scratch_profile;
  std::int32_t merge_mode = 0;
  double pitch_offset = 0;  // degrees
  std::int32_t batch_count = 0;
  NavState nav;
  std::int32_t use_ping_heading = 0;
};

// The painter's file state: the mosaic's main header as it grows and the
// tile that the next batch extends.
struct MosaicPainter {
  int paint_file = -1;              // the painter's own read/write descriptor
  KIF_HEAD header_image{};
  std::int32_t last_tile_offset = 0;
  KIF_TILE_HEAD tile_header_image{};  // size 0: no tile is current
  std::unique_ptr<std::uint8_t[]> tile_buffer;  // the current tile record, header and cells
  std::int64_t chain_end = -1;      // where the next new tile goes; -1 until the file's chain was walked
};

// Everything a run keeps (one per process).
struct MosaicRun {
  std::int32_t sides_setting = 2;
  std::int32_t track_attribute = 255;
  XVF_FILE_HEADER input_header{};
  std::int32_t running = 0;
  std::int32_t settings_given = 0;
  std::int32_t header_given = 0;
  std::int32_t merge_mode = 0;
  std::int32_t pitch_enabled = 0;
  std::int32_t gap_fill = 0;
  std::int32_t use_ping_heading = 0;
  std::atomic<std::int32_t> notify_map{0};  // read by the painter
  HWND found_map_window = nullptr;
  HWND owner_window = nullptr;
  // Track line (host thread only). Descriptors: 0 not created in this run,
  // -1 creation failed.
  std::int32_t track_counter = 0;
  double track_last_x = 0, track_last_y = 0;
  double track_latest_x = 0, track_latest_y = 0;  // the latest positioned ping
  std::int32_t track_objects = 0;
  std::int32_t track_vertices = 0;
  std::int32_t track_labels = 0;
  std::int32_t merging = 0;  // the run adds to a mosaic that existed
  char bathy_path[260] = {};
  char requested_name[260] = {};
  MOSAIC_SETUP setup{};
  MosaicFileDialog dialog{};
  char output_path[260] = {};
  MosaicContext context;
  BATHY_DATA bathy{};
  HWND geo_window = nullptr;
  HWND gis_window = nullptr;
  std::thread geo_thread;
  std::thread gis_thread;
  HINSTANCE module = nullptr;
  std::int32_t wait_mode = 0;
  HWND map_window = nullptr;
  MosaicPainter painter;
};

}  // namespace mosaic
