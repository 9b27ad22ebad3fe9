/*
 * Checks that capture has one holder at a time, with the previous holder told through
 * WM_CAPTURECHANGED, and that nested wait cursors report each change of depth to a hook. A
 * Recorder logs what the windows receive, and CaptureChanges picks out one window's notices.
 */
#include "platform/messages/capture.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/messages/window.h"
#include "testing/recording_window.h"

using msgtest::CreateRecordingWindow;
using msgtest::Recorder;

namespace {

std::vector<LPARAM> CaptureChanges(const Recorder& rec, HWND hwnd) {
  std::vector<LPARAM> out;
  for (const msgtest::Received& r : rec.log())
    if (r.hwnd == hwnd && r.message == WM_CAPTURECHANGED) out.push_back(r.lParam);
  return out;
}

}  // namespace

TEST(CaptureTest, OneHolderAtATimeAndTheLoserIsTold) {
  Recorder rec;
  HWND a = CreateRecordingWindow(rec, "a");
  HWND b = CreateRecordingWindow(rec, "b");
  ASSERT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(GetCapture(), a);
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_EQ(GetCapture(), b);
  // The notice carries the new holder in lParam; after the release below, with no new holder, it
  // is 0.
  EXPECT_EQ(CaptureChanges(rec, a), std::vector<LPARAM>{reinterpret_cast<LPARAM>(b)});
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(CaptureChanges(rec, b), std::vector<LPARAM>{0});
  // A destroyed holder no longer holds it.
  SetCapture(a);
  DestroyWindow(a);
  EXPECT_EQ(GetCapture(), nullptr);
  DestroyWindow(b);
}

TEST(CaptureTest, WaitCursorNestsAndReportsEachChange) {
  // Static so that the hook can reach it without capturing.
  static std::vector<int> seen;
  seen.clear();
  plat::SetWaitCursorHook([](int depth) { seen.push_back(depth); });
  {
    CWaitCursor outer;
    CWaitCursor inner;
    EXPECT_EQ(plat::WaitCursorDepth(), 2);
  }
  plat::EndWaitCursor();  // an unmatched end leaves the count at 0
  plat::SetWaitCursorHook(nullptr);
  EXPECT_EQ(plat::WaitCursorDepth(), 0);
  // The two destructors give the second 1 and the 0; the unmatched end reports nothing.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 0}));
}
