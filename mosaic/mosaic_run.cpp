// The acquisition host's entry: run start and close, pings, input files,
// parameters, and the two worker threads with their hidden windows.
#include "mosaic/mosaic_run.h"

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <system_error>

#include "mosaic/batch_paint.h"
#include "mosaic/map_notices.h"
#include "mosaic/navigation.h"
#include "mosaic/ping_batch.h"
#include "platform/base/file.h"
#include "platform/base/fixed_text.h"
#include "platform/base/le.h"
#include "platform/base/module.h"
#include "platform/base/msgbox.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/sync_event.h"
#include "platform/messages/window.h"

namespace mosaic {
namespace {

std::atomic<const MosaicDialogs*> g_dialogs{nullptr};

// The painter window's own state, touched on its thread only.
MosaicRun* g_attached = nullptr;
int g_file_notice_sent = 0;

const MosaicDialogs* Dialogs() { return g_dialogs.load(); }

// Runs a worker window's thread: registers its class (a second
// registration leaves the first in place), creates the hidden window,
// reports it (null when it could not be made) and pumps its messages.
void WorkerThread(MosaicRun* run, const char* class_name, const char* window_name, WNDPROC proc,
                  std::promise<HWND> ready) {
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = run->module;
  wc.lpszClassName = class_name;
  RegisterClass(&wc);
  HWND window = CreateWindow(class_name, window_name, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             nullptr, nullptr, run->module, nullptr);
  ready.set_value(window);
  if (window == nullptr) return;
  SendMessage(window, kMsgMosaicAttach, 0, reinterpret_cast<LPARAM>(run));
  MSG msg;
  while (true) {
    const BOOL got = GetMessage(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    DispatchMessage(&msg);
  }
}

// Ends both worker threads and forgets their windows.
void StopWorkers(MosaicRun* run) {
  for (HWND w : {run->geo_window, run->gis_window}) {
    if (w != nullptr) SendMessage(w, kMsgMosaicQuit, 0, 0);
  }
  for (std::thread* t : {&run->geo_thread, &run->gis_thread}) {
    if (t->joinable()) t->join();
  }
  run->geo_window = run->gis_window = nullptr;
}

// Starts both worker threads and waits for their windows. 0, or 4 when a
// thread could not be started or its window did not come up (both threads
// are then stopped again).
int StartWorkers(MosaicRun* run) {
  std::promise<HWND> geo_ready, gis_ready;
  std::future<HWND> geo = geo_ready.get_future(), gis = gis_ready.get_future();
  try {
    run->geo_thread = std::thread(WorkerThread, run, "GEOCLASS", kGeoWindowName, &GeoWindowProc, std::move(geo_ready));
    run->gis_thread = std::thread(WorkerThread, run, "GISCLASS", kGisWindowName, &GisWindowProc, std::move(gis_ready));
  } catch (const std::system_error&) {
    if (geo.valid() && run->geo_thread.joinable()) run->geo_window = geo.get();
    StopWorkers(run);
    return kNoWorker;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWorkerWindowWaitMs);
  const bool in_time = geo.wait_until(deadline) == std::future_status::ready &&
                       gis.wait_until(deadline) == std::future_status::ready;
  // A window that comes up late is still stopped: wait for both reports.
  run->geo_window = geo.get();
  run->gis_window = gis.get();
  if (in_time && run->geo_window != nullptr && run->gis_window != nullptr) return 0;
  StopWorkers(run);
  return kNoWorker;
}

// Hands the pending batch to the painter: in wait mode once the painter has
// set the event, in no-wait mode only when it is idle (else 14).
int FlushPending(MosaicRun* run, const std::uint8_t* port, const std::uint8_t* starboard) {
  MosaicContext& c = run->context;
  if (run->wait_mode != 0) {
    WaitForSingleObject(c.event, INFINITE);
    ResetEvent(c.event);
  } else {
    std::int32_t idle = 1;
    if (!c.painter_idle.compare_exchange_strong(idle, 0)) return kBusy;
  }
  FlushBatch(run->geo_window, &c, &run->bathy, &run->setup, port, starboard);
  return 0;
}

// Undoes a start that failed after its event was made: the buffers are
// released, the workers stopped and the event closed, so that no later
// wait finds it reset.
int FailStart(MosaicRun* run, int result) {
  StopWorkers(run);
  FreePingBuffers(&run->context);
  if (run->context.event != nullptr) CloseHandle(run->context.event);
  run->context.event = nullptr;
  OpenMosaicOutputHandle(1, nullptr, &run->painter.paint_file);
  return result;
}

int Start(MosaicRun* run, HWND owner, int command, int subtype, char* data) {
  if (run->settings_given == 0) return kNoSettings;
  // One run at a time: a start while a run is running would orphan its workers.
  if (run->running != 0) return kWrongState;
  run->setup.extent_mode = kGrowingExtent;
  run->track_counter = 0;
  run->track_last_x = run->track_last_y = 0;
  run->track_objects = run->track_vertices = run->track_labels = 0;
  run->merging = 0;
  run->wait_mode = command == kCmdStartWait ? 1 : 0;
  run->found_map_window = run->map_window = nullptr;
  run->painter = MosaicPainter{};
  run->bathy.file = -1;

  if (ResetMosaicContext(run) != 0) return kNoEvent;
  // The name may have been held open elsewhere in a reset state: an idle
  // painter's event is signalled.
  SetEvent(run->context.event);
  run->module = Orvo_Mosaic_hinstance();
  run->dialog.overwrite = 1;
  std::memset(run->requested_name, 0, sizeof run->requested_name);

  if (subtype == kStartExactPath) {
    plat::CopyToField(run->output_path, 260, data);
  } else if (data != nullptr && data[0] != '\0') {
    plat::CopyToField(run->requested_name, 260, data);
    ForceMosaicExtension(run->requested_name, run->output_path);
  } else {
    const MosaicDialogs* d = Dialogs();
    const int rc = d != nullptr && d->choose_output != nullptr ? d->choose_output(run, owner) : kDialogCancelled;
    if (rc != 0) {
      FailStart(run, rc);
      run->settings_given = 0;
      run->header_given = 0;
      return rc;
    }
  }
  run->dialog.product_flags = kMosaicProduct;
  run->setup.kind = kSideScan;

  run->merging = run->dialog.overwrite == 0 && plat::PathExists(run->output_path) ? 1 : 0;
  if (OpenOrCreateMosaic(run->output_path, &run->setup, &run->dialog, &run->painter.header_image) != 0) {
    return FailStart(run, kNoMosaicFile);
  }
  if (int rc = StartWorkers(run); rc != 0) return FailStart(run, rc);
  if (OpenMosaicOutputHandle(0, run->output_path, &run->painter.paint_file) != 0 || run->painter.paint_file < 0) {
    return FailStart(run, kNoPaintFile);
  }

  int result = 0;
  if (subtype == kStartWithBathy) {
    const MosaicDialogs* d = Dialogs();
    result = d != nullptr && d->choose_bathy != nullptr ? d->choose_bathy(run, owner) : kBathyCancelled;
    if (result == 0) {
      plat::CopyToField(run->bathy.path, 260, run->bathy_path);
      // A tiled model has no rows to read: the run goes on uncorrected.
      result = DLLInitBathyData(&run->bathy) == 0 ? 0 : kNoBathyFile;
      run->context.bathy_on = result == 0 ? 1 : 0;
    }
  }
  if (FindMapWindow(run) == 0) MessageBeep(0xFFFFFFFF);
  run->running = 1;
  if (data != nullptr) std::memcpy(data, run->output_path, 260);
  run->owner_window = owner;
  return result;
}

int AddPing(MosaicRun* run, int subtype, const std::uint8_t* ping) {
  if (run->running == 0 || run->header_given == 0) return kWrongState;
  MosaicContext& c = run->context;
  const std::uint8_t* port = nullptr;
  const std::uint8_t* starboard = nullptr;
  if (subtype == 0) {
    int nav;
    if (le::u16(ping, 176) == 1) {
      if (c.nav.filter_active != 0) ResetNavigation(&c, 0);
      nav = NavigatePingDirect(&run->input_header, ping, &c, &run->bathy, &run->setup, &port, &starboard);
    } else {
      if (c.nav.filter_active == 0) ResetNavigation(&c, 1);
      nav = FilterNavigation(&run->input_header, ping, &c, &run->setup);
      if (nav == 0) nav = NavigatePingFiltered(&run->input_header, &c, &run->bathy, &run->setup, &port, &starboard);
    }
    if (nav != 0) return 0;
    AdvanceTrackLine(run, c.entry.x, c.entry.y, run->merging != 0);
  }
  if (AllocPingBuffers(&c, &run->setup) != 0) {
    FreePingBuffers(&c);
    SetEvent(c.event);  // the painter is idle
    return kNoMemory;
  }
  // A full batch left pending by a busy painter is painted first; the
  // ping then starts the next batch instead of being dropped.
  if (c.batch_state == kBatchFull) {
    c.batch_state = kBatchFlush;
    if (int rc = FlushPending(run, port, starboard); rc != 0) {
      c.batch_state = kBatchFull;
      return rc;
    }
  }
  AddPingToBatch(&c, &run->bathy, &run->setup, port, starboard);
  if (c.batch_state != kBatchFilling) return FlushPending(run, port, starboard);
  return 0;
}

int InputHeader(MosaicRun* run, int subtype, const void* data) {
  if (run->settings_given == 0) return kWrongState;
  MosaicContext& c = run->context;
  if (run->header_given != 0 && run->running != 0 && c.buffers_allocated != 0) {
    c.batch_state = kBatchFlush;
    if (FlushPending(run, nullptr, nullptr) == kBusy) return kBusy;
  }
  run->header_given = 0;
  if (subtype != 0) return kBadInputHeader;
  std::memcpy(&run->input_header, data, sizeof run->input_header);
  const int rc = ParseXvfFileHeader(&run->input_header, &c, &run->setup);
  ResetNavigation(&c, 1);
  if (rc == 0) {
    run->track_counter = 0;
    run->track_last_x = run->track_last_y = 0;
    run->header_given = 1;
  }
  return rc;
}

int SetParameter(MosaicRun* run, int subtype, const void* data) {
  MosaicContext& c = run->context;
  if (subtype == kParamSetup) {
    if (run->running != 0) return kNoSettings;
    std::memcpy(&run->setup, data, sizeof run->setup);
    run->settings_given = 1;
    return 0;
  }
  if (subtype < kParamGapFill || subtype > kParamNotifyMap) return kBadInputHeader;
  std::int32_t v;
  std::memcpy(&v, data, sizeof v);
  switch (subtype) {
    case kParamGapFill:
      run->gap_fill = v;
      c.gap_fill = v;
      break;
    case kParamSides:
      run->sides_setting = v;
      c.sides_setting = static_cast<std::int16_t>(v);
      break;
    case kParamPitch:
      run->pitch_enabled = v;
      c.pitch_enabled = v;
      if (v != 0) {
        const MosaicDialogs* d = Dialogs();
        if (d != nullptr && d->pitch_offset != nullptr) d->pitch_offset(run, run->owner_window);
      }
      break;
    case kParamMergeMode:
      run->merge_mode = v;
      c.merge_mode = v;
      break;
    case kParamPingHeading:
      run->use_ping_heading = v;
      c.use_ping_heading = v;
      break;
    default:
      run->notify_map = v;
      break;
  }
  return 0;
}

int Close(MosaicRun* run) {
  if (run->running == 0) return kWrongState;
  MosaicContext& c = run->context;
  EndTrackLine(run);
  if (c.buffers_allocated != 0) {
    c.batch_state = kBatchFlush;
    if (run->wait_mode != 0) {
      FlushPending(run, nullptr, nullptr);
    } else {
      // The batch the painter is busy with is waited for, then the last one
      // is painted: closing loses nothing.
      std::int32_t idle = 1;
      while (!c.painter_idle.compare_exchange_strong(idle, 0)) {
        c.painter_idle.wait(0);
        idle = 1;
      }
      FlushBatch(run->geo_window, &c, &run->bathy, &run->setup, nullptr, nullptr);
    }
  }
  const int result = c.paint_result;
  c.painter_idle = 1;
  StopWorkers(run);
  FreePingBuffers(&c);
  DLLCloseBathyData(&run->bathy);
  OpenMosaicOutputHandle(1, nullptr, &run->painter.paint_file);
  run->painter.tile_buffer.reset();
  run->running = 0;
  run->header_given = 0;
  ResetNavigation(&c, 0);
  return result;
}

}  // namespace

const MosaicDialogs* SetMosaicDialogs(const MosaicDialogs* dialogs) { return g_dialogs.exchange(dialogs); }

MosaicRun& TheMosaicRun() {
  static MosaicRun* run = new MosaicRun();  // lives as long as the process
  return *run;
}

void ForceMosaicExtension(const char* name, char out[260]) {
  std::string path = PathStem(name) + '.';
  path += kMosaicExtension;
  plat::CopyToField(out, 260, path.c_str());
}

LRESULT GeoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return 0;
    case kMsgMosaicAttach:
      g_attached = reinterpret_cast<MosaicRun*>(lParam);
      return 0;
    case kMsgMosaicPaint: {
      MosaicRun* run = g_attached;
      if (run == nullptr) return 0;
      double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
      PaintBatch(&run->context, &run->setup, &run->painter, &x_min, &x_max, &y_min, &y_max);
      if (x_min != 0 || x_max != 0 || y_min != 0 || y_max != 0) {
        SendMapNotices(run, window, &g_file_notice_sent, x_min, x_max, y_min, y_max);
      }
      if (run->wait_mode != 0) {
        SetEvent(run->context.event);
      } else {
        run->context.painter_idle = 1;
        run->context.painter_idle.notify_all();
      }
      return 0;
    }
    case kMsgMosaicQuit: {
      MosaicRun* run = g_attached;
      if (run == nullptr) return 0;
      g_attached = nullptr;
      g_file_notice_sent = 0;
      if (run->context.event != nullptr) CloseHandle(run->context.event);
      run->context.event = nullptr;
      PostQuitMessage(0);
      return 0;
    }
    case WM_COPYDATA: {
      if (g_attached == nullptr || g_attached->map_window == nullptr) break;
      const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (copy != nullptr && copy->cbData == 20 && copy->lpData != nullptr &&
          le::i32(copy->lpData, 0) == 20) {
        return 1;
      }
      return 0;
    }
    default:
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

LRESULT GisWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kMsgMosaicQuit:
      PostQuitMessage(0);
      return 0;
    case WM_CREATE:
    case kMsgMosaicAttach:
    case kMsgMosaicPaint:
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace mosaic

using mosaic::TheMosaicRun;

extern "C" MOSAIC_API int DLLOrvoMosaic(HWND owner, int command, int subtype, void* data) {
  mosaic::MosaicRun* run = &TheMosaicRun();
  switch (command) {
    case mosaic::kCmdStartWait:
    case mosaic::kCmdStartNoWait:
      return mosaic::Start(run, owner, command, subtype, static_cast<char*>(data));
    case mosaic::kCmdAddPing:
      return mosaic::AddPing(run, subtype, static_cast<const std::uint8_t*>(data));
    case mosaic::kCmdInputHeader:
      return mosaic::InputHeader(run, subtype, data);
    case mosaic::kCmdSetParameter:
      return mosaic::SetParameter(run, subtype, data);
    case mosaic::kCmdClose:
      return mosaic::Close(run);
    default:
      return 0;
  }
}

extern "C" MOSAIC_API HINSTANCE Orvo_Mosaic_hinstance() { return plat::ThisModule(); }
