// Toolbar layouts: rows and bar sizes for floating widths, one row or
// column when docked, the most recently used width, and the sizing toolbar
// that keeps its floating rows when a frame docks it.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/control_bar.h"
#include "gui/sizing_toolbar.h"
#include "gui/tests/gui_test_support.h"
#include "platform/gdi/colour.h"
#include "platform/messages/window.h"
#include "platform/ui/window_look.h"
#include "platform/ui/window_pos.h"

namespace {

using guitest::PumpAll;

// Button size from which the expected sizes are worked out. It is not read from a bar, so a bar
// that changes its default button size fails these tests.
constexpr SIZE kButton{23, 22};
constexpr int kBorders = 4;  // two pixels on each side

// The ids run from 100 upwards, so button i sends command 100 + i, which the click test depends
// on.
std::vector<UINT> Ids(int count) {
  std::vector<UINT> ids(static_cast<std::size_t>(count));
  std::iota(ids.begin(), ids.end(), 100u);
  return ids;
}

void Fill(CToolBar& bar, int count) {
  const std::vector<UINT> ids = Ids(count);
  bar.SetButtons(ids.data(), count);
}

bool SameSize(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }

TEST(ToolBarLayout, FloatingWidthsWrapIntoRows) {
  struct Case {
    int buttons;
    int width;
  };
  // Width 96 holds exactly four buttons, (96 - 4) / 23, giving three rows; at 95 only three fit,
  // giving four rows. Width 118 leaves 22 spare pixels, one too few for a fifth button. Widths 10
  // and -1 have no room for even one button and still get one per row, and zero buttons give zero
  // rows.
  const std::vector<Case> cases = {{12, 96}, {12, 95}, {12, 4 * 23 + 4 + 22}, {5, 1000}, {5, 10},
                                   {1, 27},  {0, 100}, {7, 3 * 23 + 4},       {12, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.buttons) + " buttons, width " + std::to_string(c.width));
    CToolBar bar;
    Fill(bar, c.buttons);
    const int perRow = std::max(1, (c.width - kBorders) / kButton.cx);
    const int rows = (c.buttons + perRow - 1) / perRow;
    // The bar shrinks to what its rows need: five buttons at width 1000 give 5 * 23 + 4 = 119, not
    // 1000.
    const SIZE expected{std::min(c.buttons, perRow) * kButton.cx + kBorders, rows * kButton.cy + kBorders};
    const SIZE got = bar.CalcDynamicLayout(c.width, LM_HORZ);
    EXPECT_EQ(got.cx, expected.cx);
    EXPECT_EQ(got.cy, expected.cy);
    EXPECT_EQ(bar.GetRowCount(), rows);
    for (int i = 0; i < c.buttons; ++i) {
      RECT r{};
      bar.GetItemRect(i, &r);
      EXPECT_EQ(r.left, 2 + (i % perRow) * kButton.cx);
      EXPECT_EQ(r.top, 2 + (i / perRow) * kButton.cy);
      // The flag sits on the last button of a row, except on the last button of the bar: twelve in
      // rows of four wrap after 3 and 7, not after 11.
      EXPECT_EQ(bar.IsWrapped(i), i % perRow == perRow - 1 && i != c.buttons - 1);
    }
  }
}

TEST(ToolBarLayout, SeparatorTakesItsOwnWidth) {
  CToolBar bar;
  const UINT ids[] = {1, ID_SEPARATOR, 2};
  bar.SetButtons(ids, 3);
  const SIZE size = bar.CalcDynamicLayout(1000, LM_HORZ);
  EXPECT_EQ(size.cx, 2 * kButton.cx + CToolBar::kSeparator + kBorders);
  RECT second{};
  bar.GetItemRect(2, &second);
  EXPECT_EQ(second.left, 2 + kButton.cx + CToolBar::kSeparator);
}

TEST(ToolBarLayout, DockedBarIsOneRowOrOneColumn) {
  CToolBar bar;
  Fill(bar, 12);
  bar.CalcDynamicLayout(96, LM_HORZ | LM_COMMIT);
  const SIZE row = bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
  EXPECT_TRUE(SameSize(row, SIZE{12 * kButton.cx + kBorders, kButton.cy + kBorders}));
  EXPECT_EQ(bar.GetRowCount(), 1);
  const SIZE column = bar.CalcDynamicLayout(-1, LM_VERTDOCK);
  EXPECT_TRUE(SameSize(column, SIZE{kButton.cx + kBorders, 12 * kButton.cy + kBorders}));
  RECT last{};
  bar.GetItemRect(11, &last);
  EXPECT_EQ(last.top, 2 + 11 * kButton.cy);
}

TEST(ToolBarLayout, CommittedFloatingWidthIsUsedAgain) {
  CToolBar bar;
  Fill(bar, 12);
  // Without a committed width the bar is one row.
  EXPECT_TRUE(SameSize(bar.CalcDynamicLayout(0, LM_MRUWIDTH), SIZE{12 * kButton.cx + kBorders, 26}));
  bar.CalcDynamicLayout(100, LM_HORZ);  // not committed
  // 32767 is what the width holds until a layout commits one, and it is wide enough for these
  // twelve buttons in one row.
  EXPECT_EQ(bar.m_nMRUWidth, 32767);
  // The width kept is the resulting one, not the one asked for: 100 has room for four buttons a
  // row, so 96 is stored.
  const SIZE committed = bar.CalcDynamicLayout(100, LM_HORZ | LM_COMMIT);
  EXPECT_EQ(bar.m_nMRUWidth, committed.cx);
  // LM_MRUWIDTH outranks the width argument; 500 would otherwise fit all twelve buttons in one
  // row.
  EXPECT_TRUE(SameSize(bar.CalcDynamicLayout(500, LM_HORZ | LM_MRUWIDTH), committed));
  EXPECT_EQ(bar.GetRowCount(), 3);
}

TEST(SizingToolBar, DockedBarKeepsItsFloatingRows) {
  CSizingToolBar sizing;
  CToolBar plain;
  // The cast gives both list elements one type, without which the braced list would not compile.
  for (CToolBar* bar : {static_cast<CToolBar*>(&sizing), &plain}) {
    Fill(*bar, 12);
    bar->CalcDynamicLayout(96, LM_HORZ | LM_COMMIT);
  }
  const SIZE floating{96, 3 * kButton.cy + kBorders};
  EXPECT_TRUE(SameSize(sizing.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK), floating));
  EXPECT_EQ(sizing.GetRowCount(), 3);
  EXPECT_TRUE(SameSize(sizing.CalcDynamicLayout(-1, LM_VERTDOCK), floating));
  EXPECT_EQ(sizing.m_nMRUWidth, 96);
  // The plain bar with the same history falls back to one row, so the three rows above come from
  // the sizing bar.
  EXPECT_EQ(plain.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK).cy, kButton.cy + kBorders);
}

TEST(SizingToolBar, FloatingItLaysOutLikeAToolBarAtEveryWidth) {
  CSizingToolBar sizing;
  CToolBar plain;
  Fill(sizing, 9);
  Fill(plain, 9);
  // Both bars keep their state across all the widths, so a difference in what they store would
  // show in a later step. The range ends past 211, the width of nine buttons in one row.
  for (int width = -1; width <= 240; ++width) {
    // The order matters: the third mode reuses the width that the second has just committed.
    for (DWORD mode : {LM_HORZ, LM_HORZ | LM_COMMIT, LM_HORZ | LM_MRUWIDTH}) {
      const SIZE a = sizing.CalcDynamicLayout(width, mode);
      const SIZE b = plain.CalcDynamicLayout(width, mode);
      ASSERT_TRUE(SameSize(a, b)) << width << " " << mode;
      ASSERT_EQ(sizing.GetRowCount(), plain.GetRowCount());
    }
  }
}

// ---- in a frame ------------------------------------------------------------

class RecordingFrame : public CFrameWnd {
 public:
  std::vector<UINT> commands;

 protected:
  // Notes the command id, the low word of wParam, before the base class handles the message.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(LOWORD(static_cast<DWORD>(wParam)));
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

RECT WindowRectOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame_.Create("Survey", 600, 400));
    ASSERT_TRUE(sizing_.Create(&frame_));
    ASSERT_TRUE(plain_.Create(&frame_));
    Fill(sizing_, 12);
    Fill(plain_, 12);
  }
  RecordingFrame frame_;
  CSizingToolBar sizing_;
  CToolBar plain_;
};

TEST_F(FrameTest, FloatedThreeRowsStayThreeRowsWhenDockedAtTheTop) {
  frame_.FloatControlBar(&sizing_, POINT{300, 200}, 96);
  frame_.FloatControlBar(&plain_, POINT{300, 50}, 96);
  ASSERT_NE(frame_.FloatingWindowOf(&sizing_), nullptr);
  EXPECT_TRUE(sizing_.IsFloating());
  EXPECT_EQ(sizing_.GetRowCount(), 3);
  EXPECT_EQ(GetParent(sizing_.GetSafeHwnd()), frame_.FloatingWindowOf(&sizing_));

  // The order decides the places: the bar docked first lies at the top edge, the second beneath
  // it.
  frame_.DockControlBar(&sizing_, AFX_IDW_DOCKBAR_TOP);
  frame_.DockControlBar(&plain_, AFX_IDW_DOCKBAR_TOP);
  EXPECT_EQ(frame_.FloatingWindowOf(&sizing_), nullptr);
  EXPECT_FALSE(sizing_.IsFloating());
  EXPECT_EQ(GetParent(sizing_.GetSafeHwnd()), frame_.GetSafeHwnd());
  EXPECT_EQ(sizing_.GetRowCount(), 3);
  EXPECT_EQ(plain_.GetRowCount(), 1);
  const RECT frame = WindowRectOf(frame_.GetSafeHwnd());
  const RECT sizing = WindowRectOf(sizing_.GetSafeHwnd());
  const RECT plain = WindowRectOf(plain_.GetSafeHwnd());
  EXPECT_EQ(sizing.top, frame.top);
  EXPECT_EQ(sizing.bottom - sizing.top, 3 * kButton.cy + kBorders);
  EXPECT_EQ(sizing.right - sizing.left, 96);
  EXPECT_EQ(plain.top, sizing.bottom);  // the next bar docks under it
  EXPECT_EQ(plain.right - plain.left, 12 * kButton.cx + kBorders);
}

TEST_F(FrameTest, ButtonClickSendsItsCommandToTheFrame) {
  frame_.DockControlBar(&plain_, AFX_IDW_DOCKBAR_LEFT);
  RECT r{};
  plain_.GetItemRect(4, &r);
  // Docked left, the bar is one column, so button 4 starts at y = 2 + 4 * 22 = 90 and the click
  // lands at (5, 93). SendMessage returns only once the click is handled, so the commands can be
  // checked without pumping.
  SendMessage(plain_.GetSafeHwnd(), WM_LBUTTONUP, 0,
              MAKELPARAM(static_cast<WORD>(r.left + 3), static_cast<WORD>(r.top + 3)));
  SendMessage(plain_.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(500, 500));  // no button there
  ASSERT_EQ(frame_.commands.size(), 1u);
  EXPECT_EQ(frame_.commands[0], 104u);
}

TEST_F(FrameTest, EmptyToolBarLaysOutToItsBorders) {
  CToolBar empty;
  ASSERT_TRUE(empty.Create(&frame_));
  EXPECT_TRUE(SameSize(empty.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK), SIZE{kBorders, kBorders}));
  EXPECT_TRUE(SameSize(empty.CalcDynamicLayout(50, LM_HORZ | LM_COMMIT), SIZE{kBorders, kBorders}));
  EXPECT_EQ(empty.GetRowCount(), 0);
}

TEST_F(FrameTest, Picture) {
  frame_.FloatControlBar(&sizing_, POINT{150, 150}, 96);
  frame_.DockControlBar(&sizing_, AFX_IDW_DOCKBAR_TOP);
  frame_.FloatControlBar(&plain_, POINT{200, 120}, 120);
  PumpAll();
  // The docked bar painted its raised buttons.
  EXPECT_EQ(guitest::ScreenPixel(sizing_.GetSafeHwnd(), 2, 2), GetSysColor(COLOR_BTNHIGHLIGHT));
  // The pictures are for people to look at; only a failed save fails the test.
  EXPECT_TRUE(plat::SaveWindowPicture(frame_.GetSafeHwnd(), KRV_BINARY_DIR "/gui_toolbar_frame.png"));
  EXPECT_TRUE(plat::SaveWindowPicture(frame_.FloatingWindowOf(&plain_), KRV_BINARY_DIR "/gui_toolbar_floating.png"));
}

}  // namespace
