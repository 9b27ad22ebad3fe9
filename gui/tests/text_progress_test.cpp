// The text progress bar on a real progress bar: the pixels of its filled
// and empty parts, its text in two colours, its gradient, and when it
// repaints.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "gui/tests/gui_test_support.h"
#include "gui/text_progress.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gui_app.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_pos.h"

namespace {

using guitest::CountPixels;
using guitest::PumpAll;
using guitest::ScreenPixel;

// Five colours that all differ, so each pixel can be credited to one part by exact comparison. The
// control is never given kMarker, so where that shows, nothing was painted.
constexpr COLORREF kBar = RGB(0, 0, 160);
constexpr COLORREF kEmpty = RGB(230, 230, 230);
constexpr COLORREF kTextOverEmpty = RGB(200, 0, 0);
constexpr COLORREF kTextOverBar = RGB(255, 255, 0);
constexpr COLORREF kMarker = RGB(12, 34, 56);

// Counts its paints.
class CountingProgress : public CTextProgressCtrl {
 public:
  int paints = 0;

 protected:
  void OnPaint() override {
    ++paints;
    CTextProgressCtrl::OnPaint();
  }
};

class TextProgressTest : public ::testing::Test {
 protected:
  // At 200 pixels wide, one percent of the range 0 to 100 is two pixels, on which the numbers
  // below rest.
  void SetUp() override { Make(200, 24); }
  void Make(int width, int height) {
    hwnd_ = CreateWindowEx(0, PROGRESS_CLASS, "", WS_CHILD | WS_VISIBLE, 10, 10, width, height, parent_.hwnd(),
                           reinterpret_cast<HMENU>(std::intptr_t{300}), nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    ASSERT_TRUE(bar_.SubclassWindow(hwnd_));
    LOGFONT lf{};
    lf.lfHeight = -16;
    lf.lfWeight = 700;
    // Without smoothing a pixel is either text or background, so the counts of both add up to the
    // whole area.
    lf.lfQuality = NONANTIALIASED_QUALITY;
    std::strcpy(lf.lfFaceName, "Arial");
    font_.CreateFontIndirect(&lf);
    bar_.SetFontExt(&font_);
    bar_.SetFgColor(kBar);
    bar_.SetBkColor(kEmpty);
    bar_.SetTxtFgColor(kTextOverEmpty);
    bar_.SetTxtBkColor(kTextOverBar);
    // Runs the paint still pending from creation, after the font and colours are set; the colour
    // setters ask for none themselves.
    PumpAll();
  }
  // Paints over the control from outside, so that marker pixels survive only where the control
  // paints nothing afterwards.
  void Mark() {
    HDC dc = GetDC(hwnd_);
    RECT client{};
    GetClientRect(hwnd_, &client);
    HBRUSH brush = CreateSolidBrush(kMarker);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd_, dc);
  }
  // How many pixels of the colour lie in columns [from, to).
  int CountIn(COLORREF colour, int from, int to) {
    int n = 0;
    RECT client{};
    GetClientRect(hwnd_, &client);
    for (int y = 0; y < client.bottom; ++y)
      for (int x = from; x < to; ++x) n += ScreenPixel(hwnd_, x, y) == colour;
    return n;
  }

  guitest::RecordingWindow parent_{400, 200};
  HWND hwnd_ = nullptr;
  CFont font_;
  CountingProgress bar_;
};

TEST_F(TextProgressTest, HalfwayShowsFiftyPercentInTwoColours) {
  // SetPos returns the previous position and has painted by then, so the pixels can be counted at
  // once.
  EXPECT_EQ(bar_.SetPos(50), 0);
  const int overBar = CountIn(kTextOverBar, 0, 100);
  const int overEmpty = CountIn(kTextOverEmpty, 100, 200);
  EXPECT_GT(overBar, 10);
  EXPECT_GT(overEmpty, 10);
  // Each colour only on its own side, everything else bar or background.
  EXPECT_EQ(CountIn(kTextOverEmpty, 0, 100), 0);
  EXPECT_EQ(CountIn(kTextOverBar, 100, 200), 0);
  EXPECT_EQ(CountIn(kBar, 0, 100) + overBar, 100 * 24);
  EXPECT_EQ(CountIn(kEmpty, 100, 200) + overEmpty, 100 * 24);

  // Left and right alignment keep the text at its end of the control.
  bar_.SetTextAlign(DT_LEFT);
  bar_.SetPos(99);  // filled width 198: nearly all of the text over the bar
  PumpAll();
  EXPECT_GT(CountIn(kTextOverBar, 0, 60), 10);
  EXPECT_EQ(CountIn(kTextOverBar, 60, 200), 0);
  bar_.SetTextAlign(DT_RIGHT);
  PumpAll();
  EXPECT_EQ(CountIn(kTextOverBar, 0, 140), 0);
  EXPECT_GT(CountIn(kTextOverBar, 140, 200), 10);

  bar_.SetTextAlign(DT_CENTER);
  bar_.SetPos(50);
  PumpAll();
  // For people to look at.
  EXPECT_TRUE(plat::SaveScreenImage(hwnd_, KRV_BINARY_DIR "/text_progress.png"));

  bar_.SetShowText(false);
  bar_.SetPos(99);
  PumpAll();
  EXPECT_EQ(CountIn(kBar, 0, 198), 198 * 24);
}

TEST_F(TextProgressTest, OwnTextReplacesThePercentage) {
  bar_.SetPos(30);
  SetWindowText(hwnd_, "Busy");
  PumpAll();
  const int busy = CountPixels(hwnd_, kTextOverEmpty) + CountPixels(hwnd_, kTextOverBar);
  SetWindowText(hwnd_, "");
  PumpAll();
  const int percent = CountPixels(hwnd_, kTextOverEmpty) + CountPixels(hwnd_, kTextOverBar);
  EXPECT_GT(busy, 10);
  EXPECT_GT(percent, 10);
  EXPECT_NE(busy, percent);
}

TEST_F(TextProgressTest, GetTextCopiesWhatFitsAndNeverOverruns) {
  SetWindowText(hwnd_, "abcdef");
  // The size counts the terminating zero: 4 has room for "abc", and 7 is just enough for six
  // characters. With size 0 not even the terminator is written, so the buffer keeps its fill.
  struct Row {
    WPARAM size;
    LRESULT copied;
    const char* text;
  } rows[] = {{0, 0, "########"}, {1, 0, ""}, {4, 3, "abc"}, {7, 6, "abcdef"}, {8, 6, "abcdef"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    char buffer[9] = "########";
    EXPECT_EQ(SendMessage(hwnd_, WM_GETTEXT, row.size, reinterpret_cast<LPARAM>(buffer)), row.copied);
    EXPECT_STREQ(buffer, row.text);
  }
  EXPECT_EQ(SendMessage(hwnd_, WM_GETTEXT, 8, 0), 0);
}

TEST_F(TextProgressTest, GradientHasOneStripPerColourStep) {
  bar_.SetShowText(false);
  // The first row has 255 steps on 255 columns, one each; the second has strips wider than a
  // pixel; the third mixes a rising, a falling and an unchanged channel; the last has no steps and
  // is solid.
  struct Row {
    COLORREF first;
    COLORREF second;
    int width;
  } rows[] = {{RGB(0, 0, 0), RGB(255, 0, 0), 255},
              {RGB(0, 0, 0), RGB(255, 0, 0), 300},
              {RGB(10, 100, 200), RGB(17, 96, 200), 20},
              {RGB(40, 40, 40), RGB(40, 40, 40), 30}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    MoveWindow(hwnd_, 10, 10, row.width, 24, TRUE);
    bar_.SetFgColor(row.first, row.second);
    // The position is already 100 from the second row on, but the resize discarded the remembered
    // width, so SetPos paints again with the new colours.
    bar_.SetPos(100);
    PumpAll();
    const int d[3] = {GetRValue(row.second) - GetRValue(row.first), GetGValue(row.second) - GetGValue(row.first),
                      GetBValue(row.second) - GetBValue(row.first)};
    const int steps = std::max({std::abs(d[0]), std::abs(d[1]), std::abs(d[2])});
    for (int x = 0; x < row.width; ++x) {
      COLORREF expected = row.first;
      if (steps > 0) {
        const float strip = static_cast<float>(row.width) / static_cast<float>(steps);
        // Finds the last strip that starts at or before column x. For 20 columns and seven steps a
        // strip is about 2.86 wide, so strips 1, 2 and 3 start at 2, 5 and 8. Column 5 lies in
        // strip 2, whose colour is (12, 99, 200).
        int i = 0;
        while (i + 1 < steps && static_cast<int>(static_cast<float>(i + 1) * strip) <= x) ++i;
        const auto at = [&](int base, int delta) {
          return static_cast<BYTE>(base + static_cast<int>(std::lround(static_cast<double>(i) * delta / steps)));
        };
        expected = RGB(at(GetRValue(row.first), d[0]), at(GetGValue(row.first), d[1]), at(GetBValue(row.first), d[2]));
      }
      ASSERT_EQ(ScreenPixel(hwnd_, x, 12), expected) << "column " << x;
      ASSERT_EQ(ScreenPixel(hwnd_, x, 0), expected) << "column " << x;
    }
  }
}

TEST_F(TextProgressTest, RepaintsOnlyWhenTheFilledWidthChanges) {
  bar_.SetPos(10);  // 20 pixels
  PumpAll();
  bar_.paints = 0;
  EXPECT_EQ(bar_.SetPos(10), 10);
  EXPECT_EQ(bar_.SetPos(10), 10);  // 20.0 pixels, still 20
  EXPECT_EQ(bar_.paints, 0);
  bar_.SetPos(11);  // 22 pixels: painted before SetPos returns
  EXPECT_EQ(bar_.paints, 1);
  EXPECT_EQ(CountIn(kBar, 20, 22), 2 * 24);
  PumpAll();
  EXPECT_EQ(bar_.paints, 1);

  // A new size forces the next repaint.
  MoveWindow(hwnd_, 10, 10, 200, 30, TRUE);
  PumpAll();
  bar_.paints = 0;
  bar_.SetPos(11);
  EXPECT_EQ(bar_.paints, 1);

  // These calls return the position or step before the change: the position goes from 11 to 0,
  // then with step 5 from 0 to 5.
  EXPECT_EQ(bar_.OffsetPos(-11), 11);
  EXPECT_EQ(bar_.SetStep(5), 1);
  EXPECT_EQ(bar_.StepIt(), 0);
  EXPECT_EQ(bar_.GetPos(), 5);
  // The message form reports the underlying bar's position, never told.
  EXPECT_EQ(SendMessage(hwnd_, PBM_SETPOS, 40, 0), 0);
  EXPECT_EQ(bar_.GetPos(), 40);

  CTextProgressCtrl unattached;
  // Without a window the position is refused, not stored, and stays at 0.
  EXPECT_EQ(unattached.SetPos(30), -1);
  EXPECT_EQ(unattached.GetPos(), 0);
}

TEST_F(TextProgressTest, EmptyRangeStoresThePositionAndPaintsNothing) {
  // One range has no length and one is inverted; in both the position is stored, but the marker
  // must survive a forced paint.
  for (const auto& [low, high] : {std::pair{10, 10}, std::pair{20, 5}}) {
    SCOPED_TRACE(low);
    bar_.SetRange(low, high);
    Mark();
    EXPECT_EQ(bar_.SetPos(12), bar_.GetPos());
    EXPECT_EQ(bar_.GetPos(), 12);
    bar_.Invalidate();
    PumpAll();
    EXPECT_EQ(CountPixels(hwnd_, kMarker), 200 * 24);
  }
  // A usable range brings painting back: 12 of 24 fills 100 pixels, so SetPos repaints although
  // the position was 12 already.
  bar_.SetRange32(0, 24);
  bar_.SetPos(12);
  PumpAll();
  EXPECT_EQ(CountIn(kMarker, 0, 200), 0);
  EXPECT_EQ(ScreenPixel(hwnd_, 2, 2), kBar);
  EXPECT_EQ(ScreenPixel(hwnd_, 197, 2), kEmpty);
}

// A position beyond the range fills the whole control and leaves no empty
// part; one below it leaves the whole control empty.
TEST_F(TextProgressTest, PositionOutsideTheRangeIsKeptAsGiven) {
  bar_.SetShowText(false);
  // The position is not clamped: 150 measures 300 pixels, of which the 200 inside the control
  // show.
  bar_.SetPos(150);
  EXPECT_EQ(bar_.GetPos(), 150);
  EXPECT_EQ(CountPixels(hwnd_, kBar), 200 * 24);
  bar_.SetPos(-20);
  EXPECT_EQ(CountPixels(hwnd_, kEmpty), 200 * 24);
}

}  // namespace
