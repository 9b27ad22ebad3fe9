// Test-facing input and watching of host widgets: a posted click reaches the
// control as the user's click, paints and a progress bar's value are seen.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_input.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;
using uitest::Pump;
using uitest::WaitFor;
using Commands = std::vector<std::pair<int, int>>;

// Checks the helpers that let a test act as the user of a host widget and watch what it shows. The
// fixture's logging parent records the WM_COMMAND messages its buttons send, which tells whether a
// posted click got through. The dialog test asks the same helpers about a progress bar, a button
// and null, then compares paint counts before and after the bar moves. Clicks are queued, so their
// effect can be checked only after the queue has run.
INT_PTR DialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

class HostInput : public ::testing::Test {
 protected:
  HWND make(const char* cls, DWORD style, int id) {
    return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 120, 24, parent.hwnd(),
                          reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  }
  // Creating the parent logs messages of its own; they are run and cleared so that a test sees
  // only what it causes.
  void SetUp() override {
    Pump();
    parent.clear();
  }
  LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 300, 200};
};

TEST_F(HostInput, PostedClickArrivesAtThePumpAsAClickOfTheButton) {
  const HWND button = make(WC_BUTTON, BS_PUSHBUTTON, 7);
  ASSERT_TRUE(plat::HostShowsPushButton(button));
  ASSERT_TRUE(plat::PostHostClick(button));
  EXPECT_TRUE(parent.commands().empty()) << "posted, not sent";
  EXPECT_TRUE(WaitFor([&] { return !parent.commands().empty(); }));
  EXPECT_EQ(parent.commands(), (Commands{{7, BN_CLICKED}}));

  // A disabled button takes no click.
  parent.clear();
  EnableWindow(button, FALSE);
  Pump();
  // Posting succeeds even for a disabled button. The click is refused on delivery, so the pump
  // must run before the empty log proves anything.
  ASSERT_TRUE(plat::PostHostClick(button));
  Pump();
  EXPECT_TRUE(parent.commands().empty());
}

TEST(HostInputDialog, ProgressValueAndPaintsOfTheShownBar) {
  plat::DialogTemplate t;
  t.style |= WS_VISIBLE;
  t.cx = 200;
  t.cy = 60;
  t.items = {{PROGRESS_CLASS, "", 8, WS_VISIBLE, 5, 5, 190, 12},
             {WC_BUTTON, "Go", 9, WS_VISIBLE | BS_PUSHBUTTON, 5, 30, 50, 14}};
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &DialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  const HWND progress = GetDlgItem(dialog, 8);
  const HWND button = GetDlgItem(dialog, 9);
  EXPECT_FALSE(plat::HostShowsPushButton(progress));
  // An empty optional means the window is no progress bar, which keeps that apart from a bar at 0.
  EXPECT_EQ(plat::HostProgressValue(button), std::nullopt);
  EXPECT_EQ(plat::HostProgressValue(nullptr), std::nullopt);
  EXPECT_FALSE(plat::PostHostClick(nullptr));

  plat::HostPaintCounter paints(progress);
  plat::HostPaintCounter none(nullptr);
  EXPECT_TRUE(WaitFor([&] { return paints.count() > 0; })) << "the shown bar paints";
  // Taken after the first paint, so that paint cannot satisfy the later wait for a higher count.
  const int shown = paints.count();
  SendMessage(progress, PBM_SETPOS, 40, 0);
  EXPECT_EQ(plat::HostProgressValue(progress), 40);
  EXPECT_TRUE(WaitFor([&] { return paints.count() > shown; })) << "the moved bar repaints";
  EXPECT_EQ(none.count(), 0);
  DestroyWindow(dialog);
}

}  // namespace
