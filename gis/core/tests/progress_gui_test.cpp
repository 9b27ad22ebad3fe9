// A long operation on the GUI thread with a progress dialog: while it spins
// messages through STOPIT, the dialog repaints and a click on its Cancel
// button stops the operation.
#include <gtest/gtest.h>

#include <atomic>

#include "gis/core/escape.h"
#include "gis/core/progress.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_input.h"
#include "platform/ui/qt_app.h"
#include "platform/messages/window.h"
#include "platform/ui/window_paint.h"

namespace {

// Runs a loop that stands for a long operation while a real dialog is open on the same thread. The
// loop moves the bar with PCT_LONG and then calls STOPIT, which dispatches waiting messages, so
// painting and button clicks are handled between steps. A Cancel click reaches ProgressProc, which
// sets the escape flag, and STOPIT then reports -2 and ends the loop. Spinning must be switched on
// first, since STOPIT dispatches nothing without it.
constexpr int kBar = 10, kPicture = 11;
constexpr const char* kPictureClass = "ProgressPicture";

int g_paints = 0;

LRESULT PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) ++g_paints;
  // WM_PAINT must still reach the default procedure, which validates the window as in Win32;
  // otherwise the paint request would stay pending.
  return DefWindowProc(hwnd, message, wParam, lParam);
}

INT_PTR ProgressProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED) {
    GIS_Escape(1);
    return TRUE;
  }
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST(ProgressDialog, RepaintsAndACancelClickStopsTheOperationOnTheGuiThread) {
  // Qt application objects refer to argc and argv for as long as they live, so these are static.
  static int argc = 1;
  static char name[] = "gis_core_gui_tests";
  static char* argv[] = {name, nullptr};
  plat::QtPlatformApp app(argc, argv);
  WNDCLASS wc{};
  wc.lpfnWndProc = &PictureProc;
  wc.lpszClassName = kPictureClass;
  ASSERT_NE(RegisterClass(&wc), 0);

  plat::DialogTemplate t;
  t.style |= WS_VISIBLE;
  t.cx = 200;
  t.cy = 90;
  t.items = {{PROGRESS_CLASS, "", kBar, WS_VISIBLE, 5, 5, 190, 12},
             {kPictureClass, "", kPicture, WS_VISIBLE, 5, 20, 60, 40},
             {WC_BUTTON, "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 140, 70, 50, 14}};
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &ProgressProc, 0);
  ASSERT_NE(dialog, nullptr);
  const HWND bar = GetDlgItem(dialog, kBar);
  const HWND cancel = GetDlgItem(dialog, IDCANCEL);
  ASSERT_NE(plat::HostProgressValue(bar), std::nullopt) << "the bar is shown by a progress bar";
  ASSERT_TRUE(plat::HostShowsPushButton(cancel));
  plat::HostPaintCounter counter(bar);
  SetPrcntHandles(1, nullptr, bar, -1);
  GIS_Escape(0);
  const int previous = SPIN_MSG_ON(1);

  // The operation: each step moves the bar, invalidates the picture and asks
  // whether to stop. The user clicks Cancel after step 5.
  const HWND picture = GetDlgItem(dialog, kPicture);
  int steps = 0, stopped = 0;
  // The limit of 1000 ends the test even if the click is never seen.
  for (; steps < 1000 && stopped == 0; ++steps) {
    PCT_LONG(1, steps / 10, "");
    InvalidateRect(picture, nullptr, FALSE);
    if (steps == 5) {
      EXPECT_GT(g_paints, 0) << "the picture was painted through the spun queue";
      EXPECT_GT(counter.count(), 0) << "the bar repainted";
      // steps / 10 is still 0 at step 5, so the bar has repainted without its value having moved.
      EXPECT_EQ(plat::HostProgressValue(bar), 0);
      EXPECT_TRUE(plat::PostHostClick(cancel));
    }
    stopped = STOPIT(nullptr);
  }
  EXPECT_EQ(stopped, -2);
  // The click is posted in the pass with steps equal to 5, and the loop increments once more
  // before testing stopped.
  EXPECT_EQ(steps, 6) << "the click is seen by the STOPIT right after it was made";
  SPIN_MSG_ON(previous);
  GIS_Escape(0);
  DestroyWindow(dialog);
}

}  // namespace
