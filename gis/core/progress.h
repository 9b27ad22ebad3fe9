// Progress reports, message spinning and the cancel test of long operations.
//
// Long operations run on the host's user-interface thread. They report
// progress into ten slots (a status window and a progress bar each, numbered
// 1 to 10), may let the host's waiting messages through while they run
// (message spinning, switched with SPIN_MSG_ON or a CSpin_Msg scope), and poll
// STOPIT once per record, line or piece, returning its -1 (the application is
// quitting) or -2 (the user cancelled) unchanged after closing their files.
#pragma once

#include "gis/krv_export.h"
#include "platform/base/win_types.h"

// The image-window record of the display engine; STOPIT reads and clears
// its escape byte.
struct IMAGE_CONTEXT;

extern "C" {

// Registers slot 1..10 (others are ignored): its status window, its progress
// bar and the status-bar part (< 0: the status window is a plain window).
KRV_API void SetPrcntHandles(int slot, HWND status, HWND progress, int status_part);

// slot <= 0 starts slot |slot| (0 means 1): shows text, resets the bar and
// divides it into one step per `step` items of first..last. slot > 0
// advances that slot by one step. Nothing happens for a slot without a bar.
KRV_API int PRCENT(int slot, int first, int last, int step, const char* text);

// percent < 0 starts slot |slot| (shows text, bar at 0); otherwise sets the
// bar to percent (limited to 0..100) when it differs from the last shown.
KRV_API int PCT_LONG(int slot, int percent, const char* text);

// While spinning is on: dispatches all waiting messages (SPIN_ALL) or at most
// one (SPIN_MSG). -1 when the quit message came (it is posted again so that
// the host's loop still ends), else 0.
KRV_API int SPIN_ALL();
KRV_API int SPIN_MSG();

// Switches spinning to the low byte of on; returns the previous value.
KRV_API int SPIN_MSG_ON(int on);

// The cancel test: -1 when spinning is on and the quit message came, -2
// while the escape flag is set (it stays set) or when ctx's escape byte is
// set (the byte is cleared), else 0. ctx may be NULL.
KRV_API int STOPIT(IMAGE_CONTEXT* ctx);

}  // extern "C"

// Switches spinning on (or off) for its scope; on leaving it clears the
// escape flag and restores the former spinning state.
class KRV_API CSpin_Msg {
 public:
  explicit CSpin_Msg(int on = 1);
  ~CSpin_Msg();
  CSpin_Msg(const CSpin_Msg&) = delete;
  CSpin_Msg& operator=(const CSpin_Msg&) = delete;

 private:
  int m_previous;
};

namespace krv {

// How STOPIT reaches an image window's escape byte: the image-window code
// installs this when it starts. Without it, contexts carry no requests.
using ImageEscapeByteFn = unsigned char* (*)(IMAGE_CONTEXT* ctx);
KRV_API void SetImageEscapeByteFn(ImageEscapeByteFn fn);

}  // namespace krv
