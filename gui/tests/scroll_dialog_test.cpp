// Scrolling and resizing dialogs on real dialog windows: scroll ranges and
// positions, where the child controls are after each step, the size grip
// and the controls a resizing dialog moves and stretches.
#include <cstdint>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "gui/scroll_dialog.h"
#include "gui/tests/gui_test_support.h"
#include "platform/base/module.h"
#include "platform/messages/window.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/metrics.h"
#include "platform/ui/scroll.h"
#include "platform/ui/window_look.h"
#include "platform/ui/window_pos.h"

namespace {

using guitest::PumpAll;

constexpr int kTemplate = 7301;
constexpr int kTopLeft = 100;   // a button at the layout's top left
constexpr int kBottomRight = 101;  // a list at the layout's bottom right
constexpr int kWide = 102;
constexpr int kMoving = 103;
constexpr int kFixed = 104;
// No template item has this id; it is there to show that registering an absent control adds
// nothing.
constexpr int kMissing = 199;

// 200 x 160 dialog units: 350 x 260 pixels in the 8-point dialog font,
// whose base units are 7 x 13.
void RegisterTemplate() {
  plat::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_THICKFRAME;
  // Dialog units are quarters of the base width and eighths of the base height: 200 * 7 / 4 = 350
  // and 160 * 13 / 8 = 260. The fixture's width_ and height_ repeat these results and must change
  // with them.
  t.cx = 200;
  t.cy = 160;
  t.caption = "Survey lines";
  t.items = {
      {"Button", "Start", kTopLeft, WS_VISIBLE | WS_TABSTOP, 8, 8, 50, 14},
      {"ListBox", "", kBottomRight, WS_VISIBLE, 120, 100, 72, 52},
      {"Edit", "", kWide, WS_VISIBLE | WS_TABSTOP, 8, 30, 100, 12},
      {"Button", "Apply", kMoving, WS_VISIBLE, 140, 8, 50, 14},
      {"Static", "Depth", kFixed, WS_VISIBLE, 8, 50, 40, 10},
  };
  plat::RegisterDialogTemplate(GetModuleHandle(nullptr), kTemplate, t);
}

// Opens the protected part to the tests.
class TestScrollDialog : public CScrollDialog {
 public:
  TestScrollDialog() : CScrollDialog(kTemplate) {}
  using CScrollDialog::EnableGripper;
  using CScrollDialog::EnableScrolling;
  using CScrollDialog::m_bGripper;
  using CScrollDialog::m_bScrolling;
  using CScrollDialog::m_Grip;
  using CScrollDialog::m_nHscrollPos;
  using CScrollDialog::m_nVscrollPos;
  using CScrollDialog::m_rcOriginal;
  std::vector<std::pair<int, int>> sizes;  // of each WM_SIZE

 protected:
  void OnSize(UINT type, int cx, int cy) override {
    // Recorded before the base class reacts, so a size change that its handler sets off would be
    // listed after the one that caused it.
    sizes.emplace_back(cx, cy);
    CScrollDialog::OnSize(type, cx, cy);
  }
};

class TestResizingDialog : public CResizingDialog {
 public:
  TestResizingDialog() : CResizingDialog(kTemplate) {}
  using CResizingDialog::m_arControls;
  // Registers the controls once the base class has done its own set-up. An axis with both edges
  // fixed stays put, one with only the near edge fixed stretches, and one with neither edge fixed
  // moves as a whole.
  BOOL OnInitDialog() override {
    CResizingDialog::OnInitDialog();
    // top, bottom, left, right fixed?
    AddDlgControl(kWide, true, true, true, false);
    AddDlgControl(kMoving, true, true, false, false);
    AddDlgControl(kFixed, true, true, true, true);
    AddDlgControl(kBottomRight, false, false, true, true);
    AddDlgControl(kMissing, true, true, true, true);
    return TRUE;
  }
};

// Gives a child's rectangle in the dialog's client coordinates, so expectations do not depend on
// where the dialog is on the screen. Scrolling moves the children themselves, and that shows up
// here as a changed position.
RECT ChildRect(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  POINT a{r.left, r.top};
  POINT b{r.right, r.bottom};
  ScreenToClient(dialog, &a);
  ScreenToClient(dialog, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

POINT ChildAt(HWND dialog, int id) {
  const RECT r = ChildRect(dialog, id);
  return POINT{r.left, r.top};
}

// Keeps the top left corner and changes only the outer size. The tests count on the client area
// being that size less any shown scroll bars; a window of width_ - 3 without bars has its grip end
// at width_ - 3.
void Resize(HWND dialog, int width, int height) {
  RECT r{};
  GetWindowRect(dialog, &r);
  MoveWindow(dialog, r.left, r.top, width, height, TRUE);
}

// The room a shown scroll bar takes from the client area.
int Bar() { return GetSystemMetrics(SM_CXVSCROLL); }

int ClientWidth(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r.right;
}

// Both ends start at -1, so a call that fills in nothing cannot pass for the empty range {0, 0}.
std::pair<int, int> Range(HWND hwnd, int bar) {
  int min = -1;
  int max = -1;
  GetScrollRange(hwnd, bar, &min, &max);
  return {min, max};
}

// Sends the scroll message straight to the dialog, with the code in the low word and the position
// in the high word. The position matters only for the two thumb codes.
void Scroll(HWND dialog, UINT message, WORD code, WORD pos = 0) {
  SendMessage(dialog, message, MAKEWPARAM(code, pos), 0);
}

class ScrollDialogTest : public ::testing::Test {
 protected:
  // The template has to be registered before Create can find it. origin_ is taken while nothing is
  // scrolled yet, and the tests measure scroll offsets from it.
  void SetUp() override {
    RegisterTemplate();
    ASSERT_TRUE(dialog_.Create(kTemplate));
    hwnd_ = dialog_.GetSafeHwnd();
    ShowWindow(hwnd_, SW_SHOW);
    origin_ = ChildAt(hwnd_, kTopLeft);
  }
  HWND Grip() const { return GetDlgItem(hwnd_, static_cast<int>(AFX_IDW_SIZE_BOX)); }

  TestScrollDialog dialog_;
  HWND hwnd_ = nullptr;
  POINT origin_{};
  const int width_ = 350;
  const int height_ = 260;
};

TEST_F(ScrollDialogTest, KeepsItsLayoutSizeAndPutsTheGripInTheCorner) {
  EXPECT_EQ(dialog_.m_rcOriginal.right, width_);
  EXPECT_EQ(dialog_.m_rcOriginal.bottom, height_);
  ASSERT_NE(Grip(), nullptr);
  EXPECT_EQ(GetWindowLong(Grip(), GWL_STYLE) & 0x1C, 0x1C);
  const RECT grip = ChildRect(hwnd_, static_cast<int>(AFX_IDW_SIZE_BOX));
  EXPECT_EQ(grip.right, width_);
  EXPECT_EQ(grip.bottom, height_);
  EXPECT_EQ(grip.right - grip.left, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(grip.bottom - grip.top, GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_TRUE(IsWindowVisible(Grip()));
  // With this answer the system treats the grip as the window's bottom right sizing corner.
  EXPECT_EQ(SendMessage(Grip(), WM_NCHITTEST, 0, 0), HTBOTTOMRIGHT);
}

TEST_F(ScrollDialogTest, NarrowerDialogScrollsEightPixelsALineAndSixtyFourAPage) {
  // The horizontal bar takes its room from the client area.
  Resize(hwnd_, width_ - 40, height_ + Bar());
  EXPECT_EQ(Range(hwnd_, SB_HORZ), std::make_pair(0, 5));
  EXPECT_EQ(Range(hwnd_, SB_VERT), std::make_pair(0, 0));
  EXPECT_FALSE(IsWindowVisible(Grip()));

  struct Step {
    WORD code;
    int pos;  // units after the step
  };
  // The steps build on one another. A page is 8 units, more than the range of 5, so a page right
  // from 1 stops at 5 and a page left from there stops at 0. Line steps at either end stay where
  // they are.
  const std::vector<Step> steps = {
      {SB_LINERIGHT, 1}, {SB_LINERIGHT, 2}, {SB_LINELEFT, 1}, {SB_PAGERIGHT, 5}, {SB_LINERIGHT, 5},
      {SB_PAGELEFT, 0},  {SB_LINELEFT, 0},  {SB_RIGHT, 5},    {SB_LEFT, 0},      {SB_ENDSCROLL, 0},
  };
  for (const Step& step : steps) {
    Scroll(hwnd_, WM_HSCROLL, step.code);
    SCOPED_TRACE(step.code);
    EXPECT_EQ(dialog_.m_nHscrollPos, step.pos);
    EXPECT_EQ(GetScrollPos(hwnd_, SB_HORZ), step.pos);
    // The children move against the scroll direction, 8 pixels a unit: at position 5 the button is
    // 40 pixels left of its origin.
    EXPECT_EQ(ChildAt(hwnd_, kTopLeft).x, origin_.x - 8 * step.pos);
    EXPECT_EQ(ChildAt(hwnd_, kTopLeft).y, origin_.y);
  }
}

TEST_F(ScrollDialogTest, PageStepOfALowerDialogIsTheWholeShortfall) {
  // A vertical unit is 4 pixels, so 40 missing pixels make a range of 10. The added width offsets
  // the vertical bar and keeps the horizontal range empty.
  Resize(hwnd_, width_ + Bar(), height_ - 40);
  EXPECT_EQ(Range(hwnd_, SB_VERT), std::make_pair(0, 10));
  EXPECT_EQ(Range(hwnd_, SB_HORZ), std::make_pair(0, 0));
  Scroll(hwnd_, WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(ChildAt(hwnd_, kTopLeft).y, origin_.y - 4);
  // From unit 1 the page reaches the end at 10, and the page back from there reaches 0, so one
  // page covers the whole range.
  Scroll(hwnd_, WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(dialog_.m_nVscrollPos, 10);
  EXPECT_EQ(ChildAt(hwnd_, kTopLeft).y, origin_.y - 40);
  Scroll(hwnd_, WM_VSCROLL, SB_PAGEUP);
  EXPECT_EQ(dialog_.m_nVscrollPos, 0);
  Scroll(hwnd_, WM_VSCROLL, SB_BOTTOM);
  EXPECT_EQ(dialog_.m_nVscrollPos, 10);
  Scroll(hwnd_, WM_VSCROLL, SB_TOP);
  EXPECT_EQ(ChildAt(hwnd_, kTopLeft).y, origin_.y);
}

TEST_F(ScrollDialogTest, ShortfallBelowOneUnitShowsTheGripInTheNewCorner) {
  // Both shortfalls round down to nothing, 3 / 8 = 0 and 2 / 4 = 0. No bar appears, the grip stays
  // visible, and a line step has no room to move.
  Resize(hwnd_, width_ - 3, height_ - 2);
  EXPECT_EQ(Range(hwnd_, SB_HORZ), std::make_pair(0, 0));
  EXPECT_EQ(Range(hwnd_, SB_VERT), std::make_pair(0, 0));
  EXPECT_TRUE(IsWindowVisible(Grip()));
  const RECT grip = ChildRect(hwnd_, static_cast<int>(AFX_IDW_SIZE_BOX));
  EXPECT_EQ(grip.right, width_ - 3);
  EXPECT_EQ(grip.bottom, height_ - 2);
  Scroll(hwnd_, WM_HSCROLL, SB_LINERIGHT);
  EXPECT_EQ(ChildAt(hwnd_, kTopLeft).x, origin_.x);
}

TEST_F(ScrollDialogTest, ThumbScrollsWhileDraggedAndNotOnRelease) {
  Resize(hwnd_, width_ - 40, height_ - 40);
  // With both sides too small, each bar also shortens the other direction, so the range comes from
  // the real client width. With a 16-pixel bar it would be (40 + 16) / 8 = 7.
  const int max = (width_ - ClientWidth(hwnd_)) / 8;
  Scroll(hwnd_, WM_HSCROLL, SB_THUMBTRACK, 3);
  EXPECT_EQ(ChildAt(hwnd_, kTopLeft).x, origin_.x - 24);
  Scroll(hwnd_, WM_HSCROLL, SB_THUMBTRACK, 40);  // beyond the range
  EXPECT_EQ(dialog_.m_nHscrollPos, max);
  // The release reports position 1 while the view is at max. If the dialog acted on it, the view
  // would jump back to 1, so the unchanged position shows that only tracking scrolls.
  Scroll(hwnd_, WM_HSCROLL, SB_THUMBPOSITION, 1);
  Scroll(hwnd_, WM_HSCROLL, SB_ENDSCROLL);
  EXPECT_EQ(dialog_.m_nHscrollPos, max);
  EXPECT_EQ(ChildAt(hwnd_, kTopLeft).x, origin_.x - 8 * max);
  Scroll(hwnd_, WM_VSCROLL, SB_THUMBTRACK, 7);
  EXPECT_EQ(ChildAt(hwnd_, kTopLeft).y, origin_.y - 28);
}

// The view is first scrolled by two units across and one down. A new size has to put the children
// back before the new range applies; otherwise their offset would no longer match the position of
// 0.
TEST_F(ScrollDialogTest, ResizingStartsTheViewAgainAtTheOrigin) {
  Resize(hwnd_, width_ - 40, height_ - 40);
  Scroll(hwnd_, WM_HSCROLL, SB_LINERIGHT);
  Scroll(hwnd_, WM_HSCROLL, SB_LINERIGHT);
  Scroll(hwnd_, WM_VSCROLL, SB_LINEDOWN);
  Resize(hwnd_, width_ - 20, height_ - 40);
  EXPECT_EQ(dialog_.m_nHscrollPos, 0);
  EXPECT_EQ(dialog_.m_nVscrollPos, 0);
  EXPECT_EQ(GetScrollPos(hwnd_, SB_HORZ), 0);
  EXPECT_EQ(ChildAt(hwnd_, kTopLeft).x, origin_.x);
  EXPECT_EQ(ChildAt(hwnd_, kTopLeft).y, origin_.y);
  EXPECT_EQ(Range(hwnd_, SB_HORZ), std::make_pair(0, (width_ - ClientWidth(hwnd_)) / 8));
}

TEST_F(ScrollDialogTest, MaximisedDialogHidesTheGripAndLeavesItWhereItIs) {
  // The grip is put in a place it would not get by itself, so any repositioning while maximised
  // would show as a changed left edge. Restoring then moves it back into the corner.
  MoveWindow(Grip(), 5, 5, 16, 16, TRUE);
  ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(hwnd_));
  EXPECT_FALSE(IsWindowVisible(Grip()));
  EXPECT_EQ(ChildAt(hwnd_, static_cast<int>(AFX_IDW_SIZE_BOX)).x, 5);
  ShowWindow(hwnd_, SW_RESTORE);
  EXPECT_TRUE(IsWindowVisible(Grip()));
  EXPECT_EQ(ChildRect(hwnd_, static_cast<int>(AFX_IDW_SIZE_BOX)).right, width_);
}

TEST_F(ScrollDialogTest, DisabledScrollingGoesBackToTheOriginAndStopsRecomputing) {
  Resize(hwnd_, width_ - 40, height_ + Bar());
  Scroll(hwnd_, WM_HSCROLL, SB_PAGERIGHT);
  // Switching scrolling off first returns the view from unit 5 to the origin, so the controls are
  // not left displaced.
  dialog_.EnableScrolling(false);
  EXPECT_EQ(ChildAt(hwnd_, kTopLeft).x, origin_.x);
  EXPECT_EQ(GetScrollPos(hwnd_, SB_HORZ), 0);
  // This size would need at least 80 / 8 = 10 horizontal units and a vertical range as well. The
  // old ranges of 5 and 0 stay because sizing no longer recomputes them, and the grip stays hidden
  // too.
  Resize(hwnd_, width_ - 80, height_ - 40);
  EXPECT_EQ(Range(hwnd_, SB_HORZ), std::make_pair(0, 5));
  EXPECT_EQ(Range(hwnd_, SB_VERT), std::make_pair(0, 0));
  EXPECT_FALSE(IsWindowVisible(Grip()));
}

// Delivers a left-button event synchronously, with matching local and global positions. The
// buttons argument is the state after the event: the left button for a press, none for a release.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

TEST_F(ScrollDialogTest, DraggingTheGripResizesTheDialog) {
  PumpAll();
  plat::HostWidget* host = plat::ExistingHostOf(Grip());
  ASSERT_NE(host, nullptr);
  QWidget* grip = host->content();
  ASSERT_NE(grip, nullptr);
  const QPoint press(4, 4);
  // The anchor is kept in screen coordinates because the grip moves with the corner during the
  // drag. Each local position is therefore worked out anew from the anchor plus the offset.
  const QPoint global = grip->mapToGlobal(press);
  // Drops the sizes recorded while the dialog was created and shown, so that only those of the
  // drag are compared.
  dialog_.sizes.clear();
  Mouse(grip, QEvent::MouseButtonPress, press, Qt::LeftButton);
  // Each move is measured from where the drag started.
  for (const QPoint delta : {QPoint(10, 6), QPoint(30, 20)}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(grip->mapFromGlobal(global + delta)), QPointF(global + delta),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grip, &move);
  }
  Mouse(grip, QEvent::MouseButtonRelease, grip->mapFromGlobal(global + QPoint(30, 20)), Qt::NoButton);
  // The second move ends at +30, +20 and not at +40, +26, since offsets are not added up.
  // Comparing the whole list also demands exactly one size message for each move and none for the
  // release.
  const std::vector<std::pair<int, int>> sizes = {{width_ + 10, height_ + 6}, {width_ + 30, height_ + 20}};
  EXPECT_EQ(dialog_.sizes, sizes);
  // The grip followed the corner and the layout did not scroll.
  EXPECT_EQ(ChildRect(hwnd_, static_cast<int>(AFX_IDW_SIZE_BOX)).right, width_ + 30);
  EXPECT_EQ(Range(hwnd_, SB_HORZ), std::make_pair(0, 0));
}

TEST_F(ScrollDialogTest, GripperCanBeSwitchedOff) {
  dialog_.EnableGripper(false);
  EXPECT_FALSE(IsWindowVisible(Grip()));
  dialog_.EnableGripper(true);
  EXPECT_TRUE(IsWindowVisible(Grip()));
}

// Without a window there is no grip or scroll bar to update, so the calls must work on the flags
// alone and must not create a window.
TEST(ScrollDialogBeforeWindow, EnablingOnlyStoresTheFlags) {
  TestScrollDialog dialog;
  dialog.EnableGripper(false);
  dialog.EnableScrolling(false);
  EXPECT_FALSE(dialog.m_bGripper);
  EXPECT_FALSE(dialog.m_bScrolling);
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

TEST(ScrollDialogPicture, ScrolledDialog) {
  RegisterTemplate();
  TestScrollDialog dialog;
  ASSERT_TRUE(dialog.Create(kTemplate));
  ShowWindow(dialog.GetSafeHwnd(), SW_SHOW);
  // Smaller than the layout in both directions, so the picture shows both bars in use. The test
  // itself checks only that the picture could be saved.
  Resize(dialog.GetSafeHwnd(), 220, 200);
  Scroll(dialog.GetSafeHwnd(), WM_HSCROLL, SB_PAGERIGHT);
  Scroll(dialog.GetSafeHwnd(), WM_VSCROLL, SB_LINEDOWN);
  PumpAll();
  EXPECT_TRUE(plat::SaveWindowPicture(dialog.GetSafeHwnd(), KRV_BINARY_DIR "/gui_scroll_dialog.png"));
}

// ---- resizing dialog -------------------------------------------------------

class ResizingDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTemplate();
    ASSERT_TRUE(dialog_.Create(kTemplate));
    hwnd_ = dialog_.GetSafeHwnd();
    ShowWindow(hwnd_, SW_SHOW);
    // The order of these ids has to match ids and the columns of change in the test below, which
    // pair up by index.
    for (int id : {kWide, kMoving, kFixed, kBottomRight}) initial_.push_back(ChildRect(hwnd_, id));
  }

  TestResizingDialog dialog_;
  HWND hwnd_ = nullptr;
  std::vector<RECT> initial_;
};

TEST_F(ResizingDialogTest, RegistersOnlyExistingControlsAndShowsNoGrip) {
  // OnInitDialog asks for five controls, but kMissing has no window and is left out, so four
  // remain.
  EXPECT_EQ(dialog_.m_arControls.GetSize(), 4);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd_, static_cast<int>(AFX_IDW_SIZE_BOX))));
}

// The cases run one after another on the same dialog, yet each is compared with the initial
// rectangles. Growth therefore has to be measured from the layout size, and going back to a
// smaller size has to undo it.
TEST_F(ResizingDialogTest, FixFlagsDecideWhichEdgesFollowTheGrowth) {
  struct Case {
    int width, height;  // new window size
    std::vector<RECT> change;  // added to left, top, right, bottom of each control
  };
  // kWide keeps its left edge, kMoving moves, kFixed stays, kBottomRight
  // keeps left and right and moves top and bottom.
  const std::vector<Case> cases = {
      {450, 260, {{0, 0, 100, 0}, {100, 0, 100, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
      {350, 320, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 60, 0, 60}}},
      {400, 290, {{0, 0, 50, 0}, {50, 0, 50, 0}, {0, 0, 0, 0}, {0, 30, 0, 30}}},
      {300, 320 + Bar(), {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 60, 0, 60}}},  // narrower, lower
      {250, 200, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},     // smaller
  };
  const int ids[] = {kWide, kMoving, kFixed, kBottomRight};
  for (const Case& c : cases) {
    Resize(hwnd_, c.width, c.height);
    for (std::size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " control " + std::to_string(ids[i]));
      const RECT got = ChildRect(hwnd_, ids[i]);
      EXPECT_EQ(got.left, initial_[i].left + c.change[i].left);
      EXPECT_EQ(got.top, initial_[i].top + c.change[i].top);
      EXPECT_EQ(got.right, initial_[i].right + c.change[i].right);
      EXPECT_EQ(got.bottom, initial_[i].bottom + c.change[i].bottom);
    }
  }
  // The smaller dialog scrolls instead.
  RECT client{};
  // The last case leaves the dialog at 250 x 200 with both bars shown, so the ranges follow from
  // the client area that remains. With 16-pixel bars that would be 234 x 184, giving 116 / 8 = 14
  // and 76 / 4 = 19.
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(Range(hwnd_, SB_HORZ), std::make_pair(0, (350 - client.right) / 8));
  EXPECT_EQ(Range(hwnd_, SB_VERT), std::make_pair(0, (260 - client.bottom) / 4));
}

TEST(ResizingDialogPicture, GrownDialog) {
  RegisterTemplate();
  TestResizingDialog dialog;
  ASSERT_TRUE(dialog.Create(kTemplate));
  ShowWindow(dialog.GetSafeHwnd(), SW_SHOW);
  // Grows the layout by 70 pixels each way, so that stretched, moved and fixed controls can be
  // told apart in the picture.
  Resize(dialog.GetSafeHwnd(), 420, 330);
  PumpAll();
  EXPECT_TRUE(plat::SaveWindowPicture(dialog.GetSafeHwnd(), KRV_BINARY_DIR "/gui_resizing_dialog.png"));
}

}  // namespace
