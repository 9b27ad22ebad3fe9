// The range slider on a plain child window: layout and band pixels from
// the slider's geometry, selection rules, steps, drags and what the parent
// is told.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/range_slider.h"
#include "gui/tests/gui_test_support.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/gui_app.h"
#include "platform/messages/message_queue.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursor_clip.h"
#include "platform/ui/window_pos.h"

namespace {

using guitest::CountPixels;
using guitest::PumpAll;
using guitest::ScreenPixel;

constexpr COLORREF kSelection = RGB(0, 200, 0);
constexpr COLORREF kChannel = RGB(255, 255, 255);
constexpr COLORREF kThumb = RGB(130, 130, 130);
constexpr COLORREF kBackground = RGB(200, 200, 255);

class TestSlider : public CCustomSliderCtrl {
 public:
  using CCustomSliderCtrl::m_nHoverPart;
  int paints = 0;

 protected:
  void OnPaint() override {
    ++paints;
    CCustomSliderCtrl::OnPaint();
  }
};

LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Hovers at `from`, presses a button there, moves to `to` and lets go.
void DragBy(CWnd& slider, POINT from, POINT to, bool right = false) {
  slider.SendMessage(WM_MOUSEMOVE, 0, At(from.x, from.y));
  slider.SendMessage(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0, At(from.x, from.y));
  slider.SendMessage(WM_MOUSEMOVE, right ? MK_RBUTTON : MK_LBUTTON, At(to.x, to.y));
  slider.SendMessage(right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, At(to.x, to.y));
}

class RangeSliderTest : public ::testing::Test {
 protected:
  void Make(TestSlider& slider, int width, int height, DWORD style = 0) {
    const HWND hwnd = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE | style, 10, 10, width, height,
                                     parent_.hwnd(), reinterpret_cast<HMENU>(std::intptr_t{400}), nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(slider.SubclassWindow(hwnd));
    slider.SetSelectionColor(kSelection);
    slider.SetChannelColor(kChannel);
    slider.SetThumbColor(kThumb);
    slider.SetBackgroundColor(kBackground);
    slider.SetRange(0, 10);
    slider.SetSel(2, 8);
    PumpAll();
  }
  // The band's pixels: all of them, and none beside them.
  void ExpectBand(HWND hwnd, RECT band) {
    int inside = 0;
    for (int y = band.top; y < band.bottom; ++y)
      for (int x = band.left; x < band.right; ++x) inside += ScreenPixel(hwnd, x, y) == kSelection;
    EXPECT_EQ(inside, (band.right - band.left) * (band.bottom - band.top));
    EXPECT_EQ(CountPixels(hwnd, kSelection), inside);
  }
  std::vector<guitest::Received> Posted(UINT message) {
    PumpAll();
    return parent_.received(message);
  }

  guitest::RecordingWindow parent_{400, 300};
};

// Horizontal 200 x 30, both ends resizable: channel {6, 2, 190, 28}, 184
// pixels for 10 units.
TEST_F(RangeSliderTest, HorizontalBandAndThumbsFollowTheSelection) {
  TestSlider slider;
  Make(slider, 200, 30);
  // pMin = trunc(184 * 2 / 10) = 36, pMax = 147: band 42..153, inset.
  ExpectBand(slider, RECT{44, 4, 151, 27});
  EXPECT_EQ(ScreenPixel(slider, 1, 1), kBackground);
  EXPECT_EQ(ScreenPixel(slider, 199, 29), kBackground);
  // Thumbs beside the band, filled with the thumb colour.
  EXPECT_EQ(ScreenPixel(slider, 40, 12), kThumb);
  EXPECT_EQ(ScreenPixel(slider, 155, 12), kThumb);
  // The empty channel between thumb and channel end.
  EXPECT_EQ(ScreenPixel(slider, 20, 12), kChannel);

  slider.SetSel(0, 10);
  ExpectBand(slider, RECT{8, 4, 188, 27});

  // Without a movable minimum the channel starts at the left and no
  // minimum thumb is drawn.
  TestSlider fixedMin;
  fixedMin.Disable_Resize_Min();
  Make(fixedMin, 200, 30);
  // Channel {-2, 2, 190, 28}: 192 pixels, pMin 38, pMax 153: band 36..151.
  ExpectBand(fixedMin, RECT{38, 4, 149, 27});
  EXPECT_EQ(CountPixels(fixedMin, kThumb) > 0, true);
  EXPECT_NE(ScreenPixel(fixedMin, 33, 12), kThumb);
}

TEST_F(RangeSliderTest, VerticalBandRunsFromTheMinimumEnd) {
  struct Row {
    bool reverse;
    RECT band;
  } rows[] = {
      // Channel {2, 10, 28, 190}, 180 pixels; selection 1..4: 18 and 72.
      {true, {3, 30, 27, 80}},
      {false, {3, 120, 27, 170}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reverse);
    TestSlider slider;
    slider.ReverseVert_Set(row.reverse);
    Make(slider, 30, 200);
    slider.SetSel(1, 4);
    ExpectBand(slider, row.band);
    EXPECT_EQ(ScreenPixel(slider, 15, row.band.top - 4), kThumb);
    EXPECT_EQ(ScreenPixel(slider, 15, row.band.bottom + 4), kThumb);
    DestroyWindow(slider);
  }
}

TEST_F(RangeSliderTest, SetSelKeepsTheEndsInOrderAndInRange) {
  TestSlider slider;
  Make(slider, 200, 30);
  struct Row {
    int fromMin, fromMax, min, max, wantMin, wantMax;
  } rows[] = {
      {2, 8, 5, 3, 2, 10},    // the lower end stays, the upper one goes to the range's end
      {2, 8, 0, 20, 0, 8},    // an upper end past the range is left alone
      {0, 3, 5, 20, 0, 3},    // 5..3 would cross: nothing changes
      {2, 8, -5, 4, 0, 4},    // below the range: the range's end
      {2, 8, 3, 7, 3, 7},
  };
  for (const Row& row : rows) {
    slider.SetSel(row.fromMin, row.fromMax);
    ASSERT_EQ(slider.GetSelMin(), row.fromMin);
    ASSERT_EQ(slider.GetSelMax(), row.fromMax);
    slider.SetSel(row.min, row.max);
    EXPECT_EQ(slider.GetSelMin(), row.wantMin) << row.min << ".." << row.max;
    EXPECT_EQ(slider.GetSelMax(), row.wantMax) << row.min << ".." << row.max;
  }
  slider.SetSel(3, 7);
  slider.SetRange(4, 6);  // both ends fall outside: they take the range's ends
  EXPECT_EQ(slider.GetSelMin(), 4);
  EXPECT_EQ(slider.GetSelMax(), 6);
  EXPECT_TRUE(Posted(slider.GetMsg_Changing()).empty());
}

TEST_F(RangeSliderTest, MessagesCarryTheHandleInTheirNames) {
  TestSlider first, second;
  Make(first, 200, 30);
  Make(second, 200, 30);
  for (TestSlider* slider : {&first, &second}) {
    const long handle = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(slider->m_hWnd));
    const std::string guid = " - {92610D9C-BCEC-47e7-8D9E-FA52A5FFDFB0}";
    EXPECT_EQ(slider->GetMsg_Changed(),
              RegisterWindowMessage(("CCustomSlider Selection Changed  - " + std::to_string(handle) + guid).c_str()));
    EXPECT_EQ(slider->GetMsg_Changing(),
              RegisterWindowMessage(("CCustomSlider Selection Changing - " + std::to_string(handle) + guid).c_str()));
  }
  EXPECT_NE(first.GetMsg_Changed(), second.GetMsg_Changed());
  EXPECT_NE(first.GetMsg_Changing(), first.GetMsg_Changed());
}

// Pixels per unit 18.4: a move of 48 pixels is 2.6 units.
TEST_F(RangeSliderTest, DraggingTheBandMovesBothEndsByRoundedUnits) {
  TestSlider slider;
  Make(slider, 200, 30);
  slider.SetSel(2, 6);  // band 42..122
  PumpAll();
  slider.SendMessage(WM_MOUSEMOVE, 0, At(80, 15));
  EXPECT_EQ(slider.m_nHoverPart, 3);
  slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(80, 15));
  RECT clip{};
  GetClipCursor(&clip);
  POINT origin{0, 0};
  ClientToScreen(slider, &origin);
  EXPECT_EQ(clip.left, origin.x);
  EXPECT_EQ(clip.right, origin.x + 200);

  slider.paints = 0;
  slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(128, 15));  // +2.6 units
  EXPECT_EQ(slider.GetSelMin(), 5);
  EXPECT_EQ(slider.GetSelMax(), 9);
  EXPECT_EQ(slider.paints, 1);
  slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(129, 15));  // still 3 units: nothing changes
  EXPECT_EQ(slider.paints, 1);
  slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(32, 15));  // -2.6 units
  EXPECT_EQ(slider.GetSelMin(), 0);
  EXPECT_EQ(slider.GetSelMax(), 4);
  EXPECT_EQ(slider.paints, 2);
  slider.SendMessage(WM_LBUTTONUP, 0, At(32, 15));
  GetClipCursor(&clip);
  EXPECT_LT(clip.left, -1000);

  const auto changing = Posted(slider.GetMsg_Changing());
  ASSERT_EQ(changing.size(), 2u);
  EXPECT_EQ(changing[0].wParam, reinterpret_cast<WPARAM>(slider.m_hWnd));
  const auto changed = Posted(slider.GetMsg_Changed());
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].wParam, reinterpret_cast<WPARAM>(slider.m_hWnd));
  EXPECT_EQ(changed[0].lParam, 0);
}

TEST_F(RangeSliderTest, EndDragsAndSymmetricDrags) {
  TestSlider slider;
  Make(slider, 200, 30);
  struct Row {
    int hoverX;      // where the press starts
    bool right;      // right button: symmetric
    int dx;          // pixels moved
    int min, max;    // selection afterwards, from 3..6
  } rows[] = {
      {59, false, 37, 5, 6},    // minimum end +2 units (36.8 px)
      {59, false, 80, 3, 6},    // +4.3 units would pass the maximum: unchanged
      {118, false, 37, 3, 8},   // maximum end +2
      {59, true, 19, 4, 5},     // symmetric minimum end +1: narrows on both sides
      {118, true, 19, 2, 7},    // symmetric maximum end +1: widens on both sides
      {90, true, 19, 4, 7},     // symmetric band: moves
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.hoverX);
    slider.SetSel(3, 6);  // band 61..116, inset 63..114; thumb zones 55..63 and 114..122
    PumpAll();
    DragBy(slider, POINT{row.hoverX, 15}, POINT{row.hoverX + row.dx, 15}, row.right);
    EXPECT_EQ(slider.GetSelMin(), row.min);
    EXPECT_EQ(slider.GetSelMax(), row.max);
  }
}

TEST_F(RangeSliderTest, ClicksBesideTheBandStepAnEnd) {
  TestSlider slider;
  Make(slider, 200, 30);  // band 44..151, thumb zones to 36 and 159
  struct Row {
    UINT message;
    int x;
    int min, max;
  } rows[] = {
      {WM_LBUTTONDOWN, 20, 1, 8}, {WM_RBUTTONDOWN, 20, 3, 8},
      {WM_LBUTTONDOWN, 170, 2, 9}, {WM_RBUTTONDOWN, 170, 2, 7},
      {WM_LBUTTONDOWN, 40, 2, 8},  // on the thumb: no step
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    slider.SetSel(2, 8);
    PumpAll();
    const std::size_t before = Posted(slider.GetMsg_Changing()).size();
    slider.SendMessage(row.message, 0, At(row.x, 15));
    slider.SendMessage(row.message + 1, 0, At(row.x, 15));
    EXPECT_EQ(slider.GetSelMin(), row.min);
    EXPECT_EQ(slider.GetSelMax(), row.max);
    const bool stepped = row.min != 2 || row.max != 8;
    EXPECT_EQ(Posted(slider.GetMsg_Changing()).size(), before + (stepped ? 1 : 0));
  }
  EXPECT_TRUE(Posted(slider.GetMsg_Changed()).empty());

  // A fixed minimum end neither steps nor offers its thumb.
  TestSlider fixedMin;
  fixedMin.Disable_Resize_Min();
  Make(fixedMin, 200, 30);  // band 38..151
  fixedMin.SendMessage(WM_LBUTTONDOWN, 0, At(10, 15));
  EXPECT_EQ(fixedMin.GetSelMin(), 2);
  fixedMin.SendMessage(WM_MOUSEMOVE, 0, At(34, 15));
  EXPECT_EQ(fixedMin.m_nHoverPart, 0);
  fixedMin.SendMessage(WM_MOUSEMOVE, 0, At(155, 15));
  EXPECT_EQ(fixedMin.m_nHoverPart, 2);

  // A double click takes the whole range and tells nobody.
  slider.SendMessage(WM_LBUTTONDBLCLK, 0, At(100, 15));
  EXPECT_EQ(slider.GetSelMin(), 0);
  EXPECT_EQ(slider.GetSelMax(), 10);
}

TEST_F(RangeSliderTest, EmptyRangeOrChannelDividesNothing) {
  TestSlider slider;
  Make(slider, 200, 30);
  slider.SetRange(5, 5);
  PumpAll();
  EXPECT_EQ(CountPixels(slider, kSelection), 0);
  DragBy(slider, POINT{20, 15}, POINT{120, 15});
  EXPECT_EQ(slider.GetSelMin(), 5);
  EXPECT_EQ(slider.GetSelMax(), 5);
  slider.SetRange(8, 2);
  PumpAll();
  EXPECT_EQ(CountPixels(slider, kSelection), 0);

  TestSlider narrow;  // 16 pixels: the channel has no length left
  Make(narrow, 16, 14);
  DragBy(narrow, POINT{8, 7}, POINT{15, 7});
  EXPECT_EQ(narrow.GetSelMin(), 2);
  EXPECT_EQ(narrow.GetSelMax(), 8);
}

TEST_F(RangeSliderTest, CaptionAndRangeLabels) {
  TestSlider slider;
  Make(slider, 240, 40);
  EXPECT_EQ(CountPixels(slider, RGB(0, 0, 0)) > 0, true);  // channel shading only
  const int plain = CountPixels(slider, kSelection);
  slider.SetControlType(csc_time_window);
  slider.Invalidate();
  PumpAll();
  // The caption takes rows 2..12 in the selection colour; the band moves down.
  int captionPixels = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 240; ++x) captionPixels += ScreenPixel(slider, x, y) == kSelection;
  EXPECT_GT(captionPixels, 20);
  EXPECT_NE(CountPixels(slider, kSelection), plain);

  TestSlider labelled;
  labelled.SetControlType(csc_range_labels);
  Make(labelled, 240, 40);
  labelled.SetSel(3, 5);  // the band leaves both ends of the channel free
  PumpAll();
  // Channel {6, 2, 230, 38}: "0" from x 9, "10" ending at x 227.
  const auto dark = [&](int x, int y) {
    const COLORREF c = ScreenPixel(labelled, x, y);
    return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90;
  };
  const auto count = [&](int from, int to) {
    int n = 0;
    for (int y = 6; y < 34; ++y)
      for (int x = from; x < to; ++x) n += dark(x, y);
    return n;
  };
  const int left = count(8, 20), right = count(210, 228);
  labelled.SetControlType(csc_none);
  labelled.Invalidate();
  PumpAll();
  EXPECT_GT(left, count(8, 20) + 5);
  EXPECT_GT(right, count(210, 228) + 5);
  labelled.SetControlType(csc_range_labels);
  labelled.Invalidate();
  PumpAll();
  // For people to look at.
  EXPECT_TRUE(plat::SaveScreenImage(labelled, KRV_BINARY_DIR "/range_slider.png"));
}

}  // namespace
