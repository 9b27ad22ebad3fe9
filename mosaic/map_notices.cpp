// Notices to the map program and the vessel's track line.
#include "mosaic/map_notices.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "gis/vector/vec_file.h"
#include "gis/vector/vo_writer.h"
#include "platform/base/file.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"

namespace mosaic {
namespace {

// Sends one notice synchronously: SendMessage returns only after the receiver has handled it, so
// the notice and the copy struct can both live on the stack. The const_cast is needed because
// lpData is not const.
void SendNotice(HWND map_window, HWND sender, const MAP_NOTICE& notice) {
  COPYDATASTRUCT copy{1, sizeof notice, const_cast<MAP_NOTICE*>(&notice)};
  SendMessage(map_window, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&copy));
}

bool FileExists(const char* path) { return plat::PathExists(path); }

// Joins the last kept track point to (x, y); AdvanceTrackLine moves that point on afterwards.
// Without open handles, for example after a failed start, it does nothing.
void AddTrackSegment(MosaicRun* run, double x, double y) {
  if (run->track_objects <= 0 || run->track_vertices <= 0) return;
  const double points[2][2] = {{run->track_last_x, run->track_last_y}, {x, y}};
  // The vertices go in first because both object calls below are given the value this returns.
  const int v = VV_ADD_2(run->track_vertices, 2, points);
  const int attribute = run->track_attribute;
  VO_ADD_2(run->track_objects, 1, 0, 2, attribute, v, 2);
  VO_ADD_2(run->track_objects, 4, 0, 2, attribute, v, 2);
  VEC_HEAD header{};
  VOB_Update(run->track_objects, 2, points, &header);
}

// Opens the three files of a set for writing; false (nothing left open)
// when one cannot be opened.
bool OpenTrackFiles(MosaicRun* run, const VEC_NAME& names) {
  run->track_vertices = VTX_OPEN(names.vertexPath, 1);
  run->track_objects = VOB_OPEN(names.objectPath, 1);
  run->track_labels = VLB_OPEN(names.labelPath, 1);
  if (run->track_vertices >= 0 && run->track_objects >= 0 && run->track_labels >= 0) return true;
  VTX_CLOSE(run->track_vertices);
  VOB_CLOSE(run->track_objects);
  VLB_CLOSE(run->track_labels);
  run->track_objects = run->track_vertices = run->track_labels = -1;
  return false;
}

void StartTrackSet(MosaicRun* run, double x, double y, bool append) {
  VEC_NAME names{};
  TrackSetNames(run->output_path, names.objectPath, names.vertexPath, names.labelPath);
  // A run that adds to an existing mosaic keeps the track already drawn.
  if (append && FileExists(names.objectPath) && OpenTrackFiles(run, names)) return;
  // Reached by a replacing run, and also when there is no object file to continue or its set did
  // not open.
  std::remove(names.objectPath);
  std::remove(names.vertexPath);
  std::remove(names.labelPath);
  // The new set starts with a 50 by 50 square around the first ping: x = 1000 gives 975 to 1025.
  if (NEW_VEC(&names, &run->setup.mosaic_georec, x - 25, x + 25, y - 25, y + 25) < 0 ||
      !OpenTrackFiles(run, names)) {
    // -1 differs from 0 on purpose: AdvanceTrackLine starts a set only at 0, so a failed start is
    // not tried again at every ping.
    run->track_objects = run->track_vertices = run->track_labels = -1;
  }
}

}  // namespace

BOOL FindMapWindowProc(HWND window, LPARAM lParam) {
  auto* run = reinterpret_cast<MosaicRun*>(lParam);
  char title[201] = {};
  GetWindowText(window, title, sizeof title);
  std::string upper(title);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (upper.find(kMapProgramWord) == std::string::npos) return 1;
  run->found_map_window = window;
  return 0;
}

int FindMapWindow(MosaicRun* run) {
  // A window found once is kept for the run; Start clears both fields, so the next run searches
  // anew.
  if (run->map_window == nullptr) EnumWindows(&FindMapWindowProc, reinterpret_cast<LPARAM>(run));
  if (run->found_map_window == nullptr) return 0;
  run->map_window = run->found_map_window;
  return 1;
}

void SendMapNotices(MosaicRun* run, HWND sender, int* file_notice_sent, double x_min, double x_max, double y_min,
                    double y_max) {
  const bool notify = run->map_window != nullptr && run->notify_map != 0;
  // The flag is set even while notices are off, so switching them on after the first painted batch
  // brings area notices only.
  if (*file_notice_sent == 0) {
    *file_notice_sent = 1;
    if (notify) {
      MAP_NOTICE n{};
      n.size = sizeof n;
      n.type = kFileNotice;
      n.sender = static_cast<std::int32_t>(IdFromHwnd(sender));
      std::memcpy(n.path, run->output_path, sizeof n.path);
      n.file_flag = 1;
      SendNotice(run->map_window, sender, n);
    }
  }
  if (notify) {
    MAP_NOTICE n{};
    n.size = sizeof n;
    n.type = kAreaNotice;
    n.x_min = x_min;
    n.x_max = x_max;
    n.y_min = y_min;
    n.y_max = y_max;
    SendNotice(run->map_window, sender, n);
  }
}

// Keeps every position as the latest but draws only at every tenth step. Ping 1 sets the counter
// to 1, pings 2 to 10 raise it to 10, and ping 11 draws the segment from ping 1 and sets it back
// to 1.
void AdvanceTrackLine(MosaicRun* run, double x, double y, bool append) {
  run->track_latest_x = x;
  run->track_latest_y = y;
  if (run->track_counter == 0) {
    // InputHeader also resets the counter, while the set is still open. The track then restarts at
    // the new position, with no segment across the gap between two input files.
    if (run->track_objects == 0) StartTrackSet(run, x, y, append);
    run->track_last_x = x;
    run->track_last_y = y;
    run->track_counter = 1;
  } else if (run->track_counter == 10) {
    AddTrackSegment(run, x, y);
    run->track_last_x = x;
    run->track_last_y = y;
    run->track_counter = 1;
  } else {
    run->track_counter += 1;
  }
}

void EndTrackLine(MosaicRun* run) {
  // A counter above 1 means pings have come in since the last kept point. After 14 pings it is 4,
  // and this draws the piece from ping 11 to ping 14.
  if (run->track_counter > 1) AddTrackSegment(run, run->track_latest_x, run->track_latest_y);
  if (run->track_objects > 0) VOB_CLOSE(run->track_objects);
  if (run->track_vertices > 0) VTX_CLOSE(run->track_vertices);
  if (run->track_labels > 0) VLB_CLOSE(run->track_labels);
  run->track_objects = run->track_vertices = run->track_labels = 0;
}

}  // namespace mosaic
