// Notices to the map program and the vessel's track line.
//
// The map program is found by the title of its top-level window. After the
// first batch that paints something it is told which mosaic file is being
// written (a file notice), and after every such batch which map rectangle
// changed (an area notice), each as a WM_COPYDATA message from the painter's
// window. The track line is a vector set beside the mosaic, "<name>_track",
// that gets one two-point line object every tenth ping; it is written on the
// host thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kifutil/world_grid.h"
#include "mosaic/mosaic_run_state.h"

namespace mosaic {

#pragma pack(push, 1)
// The payload of a notice (WM_COPYDATA, dwData 1, 308 bytes).
struct MAP_NOTICE {
  std::int32_t size;       // 308
  std::int32_t type;       // 1 file notice, 2 area notice
  std::int32_t sender;     // file notice: the painter's window; area notice: 0
  char path[260];          // file notice: the mosaic's path, zero-padded
  std::int32_t file_flag;  // file notice: 1
  double x_min;            // area notice: the painted window in mosaic map units
  double x_max;
  double y_min;
  double y_max;
};
#pragma pack(pop)
static_assert(sizeof(MAP_NOTICE) == 308);
static_assert(offsetof(MAP_NOTICE, type) == 4 && offsetof(MAP_NOTICE, sender) == 8 &&
              offsetof(MAP_NOTICE, path) == 12 && offsetof(MAP_NOTICE, file_flag) == 272 &&
              offsetof(MAP_NOTICE, x_min) == 276 && offsetof(MAP_NOTICE, x_max) == 284 &&
              offsetof(MAP_NOTICE, y_min) == 292 && offsetof(MAP_NOTICE, y_max) == 300);

inline constexpr std::int32_t kFileNotice = 1;
inline constexpr std::int32_t kAreaNotice = 2;
inline constexpr char kMapProgramWord[] = "VELTRAMAP";

// Looks for the map program's window unless one is known; 1 when a map
// window is known (then in run->map_window), else 0.
int FindMapWindow(MosaicRun* run);
// EnumWindows callback: lParam is the MosaicRun. 0 stops at a window whose
// title holds the map program's word in any case.
BOOL FindMapWindowProc(HWND window, LPARAM lParam);

// Sends the notices of a painted batch (on the painter's thread):
// the file notice once per run (*file_notice_sent), then the area notice.
void SendMapNotices(MosaicRun* run, HWND sender, int* file_notice_sent, double x_min, double x_max, double y_min,
                    double y_max);

// Track line, on the host thread. AdvanceTrackLine takes the position of the
// ping just positioned; EndTrackLine draws the last segment and closes the
// files. `append` makes a run that merges into an existing mosaic continue
// that mosaic's track set instead of replacing it.
void AdvanceTrackLine(MosaicRun* run, double x, double y, bool append);
void EndTrackLine(MosaicRun* run);
// Path stems and track-set names are those of merged files.
using kifutil::PathStem;
using kifutil::TrackSetNames;

}  // namespace mosaic
