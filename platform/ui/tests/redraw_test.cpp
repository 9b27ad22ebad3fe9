// Redrawing at once: how many WM_PAINT messages a window gets, and when.
#include <chrono>

#include <gtest/gtest.h>

#include "platform/ui/redraw.h"
#include "platform/ui/window_paint.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;

// Checks how invalidation and forced updates turn into WM_PAINT messages, by counting those a
// LoggingWindow has recorded. Both tests let a new window settle and clear its log first, so that
// the paint of its first showing is not counted. Counts taken before and after Pump tell a paint
// made inside the call from one left to the message loop.
int Paints(const LoggingWindow& window) { return static_cast<int>(window.messages({WM_PAINT}).size()); }

// Lets the window be shown and painted for the first time.
void Settle() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  uitest::WaitFor([&] { return std::chrono::steady_clock::now() >= until; });
}

TEST(RedrawWindow, UpdateNowPaintsOnceBeforeReturning) {
  LoggingWindow window;
  Settle();
  window.clear();

  struct Row {
    UINT flags;
    int paintsAtOnce;
    int paintsAfterPump;
  } rows[] = {
      {RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW, 1, 1},
      {RDW_INVALIDATE, 0, 1},
      {RDW_UPDATENOW, 0, 0},  // nothing asked for: nothing to paint
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    window.clear();
    ASSERT_TRUE(RedrawWindow(window.hwnd(), nullptr, nullptr, row.flags));
    EXPECT_EQ(Paints(window), row.paintsAtOnce);
    uitest::Pump();
    EXPECT_EQ(Paints(window), row.paintsAfterPump);
  }
}

TEST(RedrawWindow, UpdateNowTakesAPendingRepaintAlong) {
  LoggingWindow window;
  Settle();
  window.clear();
  // The pending repaint and the forced one must merge: two invalidations, one WM_PAINT, and
  // nothing left over for Pump.
  InvalidateRect(window.hwnd(), nullptr, TRUE);
  RedrawWindow(window.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  uitest::Pump();
  EXPECT_EQ(Paints(window), 1);

  window.clear();
  InvalidateRect(window.hwnd(), nullptr, TRUE);
  // RDW_VALIDATE takes back the pending invalidation, so the pump finds nothing to paint.
  RedrawWindow(window.hwnd(), nullptr, nullptr, RDW_VALIDATE);
  uitest::Pump();
  EXPECT_EQ(Paints(window), 0);
  EXPECT_FALSE(RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE));
}

}  // namespace
