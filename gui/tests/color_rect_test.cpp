// Colour samples on real statics: the dotted frame and its fill, the cells
// of the colour-table strip and the labels above it.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/color_rect.h"
#include "gui/tests/gui_test_support.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/gui_app.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"

namespace {

using guitest::Pixels;
using guitest::PumpAll;
using guitest::ScreenPixel;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kFill = RGB(20, 140, 60);

class SwatchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(parentWnd_.Attach(parent_.hwnd())); }
  void TearDown() override { parentWnd_.Detach(); }

  guitest::RecordingWindow parent_{600, 200};
  CWnd parentWnd_;
};

// Red, green and blue planes whose entry k is (k, 255 - k, k / 2); entry 0
// is pure red, which a strip never shows.
void RampPalette(unsigned char palette[3][256]) {
  for (int k = 0; k < 256; ++k) {
    palette[0][k] = static_cast<unsigned char>(k);
    palette[1][k] = static_cast<unsigned char>(255 - k);
    palette[2][k] = static_cast<unsigned char>(k / 2);
  }
  palette[0][0] = 255;
  palette[1][0] = 0;
  palette[2][0] = 0;
}

COLORREF RampColour(int entry) { return RGB(entry, 255 - entry, entry / 2); }

TEST_F(SwatchTest, ColourRectangleFillsInsideADottedFrame) {
  CColorRect swatch;
  ASSERT_TRUE(swatch.Create(RECT{10, 10, 70, 40}, &parentWnd_, 501));
  PumpAll();
  // No colour set yet: black.
  EXPECT_EQ(ScreenPixel(swatch.m_hWnd, 30, 15), kBlack);

  swatch.SetColor(kFill);  // paints at once, without pumping
  EXPECT_EQ(swatch.GetColor(), kFill);
  for (int y = 1; y < 29; ++y)
    for (int x = 1; x < 59; ++x) ASSERT_EQ(ScreenPixel(swatch.m_hWnd, x, y), kFill) << x << "," << y;
  // The frame: 3 pixels of the highlight colour, 3 of the context's
  // background (white), along the top from the corner on.
  const COLORREF dots = GetSysColor(COLOR_BTNHIGHLIGHT);
  for (int x = 0; x < 12; ++x)
    EXPECT_EQ(ScreenPixel(swatch.m_hWnd, x, 0), (x / 3) % 2 == 0 ? dots : RGB(255, 255, 255)) << x;
  for (int y = 0; y < 30; ++y) {
    EXPECT_NE(ScreenPixel(swatch.m_hWnd, 0, y), kFill) << y;
    EXPECT_NE(ScreenPixel(swatch.m_hWnd, 59, y), kFill) << y;
  }
}

// Every column of a strip of the given width against the cell formula:
// cell i spans [2 + trunc(i w + 0.5), 2 + trunc((i + 1) w + 0.5)) with
// w = (width - 4) / 255, and shows entry i + 1.
class PaletteWidthTest : public SwatchTest, public ::testing::WithParamInterface<int> {};

TEST_P(PaletteWidthTest, EveryColumnShowsItsCell) {
  const int width = GetParam();
  CPaletteRect strip;
  ASSERT_TRUE(strip.Create(RECT{0, 0, width, 20}, &parentWnd_, 502));
  // The margin keeps what was there: mark it.
  unsigned char palette[3][256];
  RampPalette(palette);
  strip.setpalette(palette);
  PumpAll();
  std::vector<COLORREF> expected(static_cast<size_t>(width), CLR_INVALID);
  const double w = (width - 4) / 255.0;
  for (int i = 0; i < 255; ++i)
    for (int x = 2 + static_cast<int>(i * w + 0.5); x < 2 + static_cast<int>((i + 1) * w + 0.5); ++x)
      expected[static_cast<size_t>(x)] = RampColour(i + 1);
  int cellColumns = 0;
  for (int x = 2; x < width - 2; ++x) {
    ASSERT_EQ(ScreenPixel(strip.m_hWnd, x, 2), expected[static_cast<size_t>(x)]) << x;
    ASSERT_EQ(ScreenPixel(strip.m_hWnd, x, 17), expected[static_cast<size_t>(x)]) << x;
    ASSERT_NE(ScreenPixel(strip.m_hWnd, x, 10), RGB(255, 0, 0)) << x;
    ++cellColumns;
  }
  EXPECT_EQ(cellColumns, width - 4);
  if (width == 259) {  // one pixel per cell
    for (int i = 0; i < 255; ++i) EXPECT_EQ(ScreenPixel(strip.m_hWnd, 2 + i, 5), RampColour(i + 1)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, PaletteWidthTest, ::testing::Values(259, 300, 514, 100));

TEST_F(SwatchTest, StripCellsAreBlackBeforeAPaletteIsSet) {
  CPaletteRect strip;
  ASSERT_TRUE(strip.Create(RECT{0, 0, 259, 12}, &parentWnd_, 503));
  PumpAll();
  for (int x = 2; x < 257; ++x) ASSERT_EQ(ScreenPixel(strip.m_hWnd, x, 5), kBlack) << x;
}

// The strip with labels equals the strip without them with the expected
// texts drawn over it in the default font at (i * width / count, -2).
struct LabelCase {
  double min, max;
  unsigned char count;
  std::vector<std::string> labels;
};

class PaletteLabelTest : public SwatchTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(PaletteLabelTest, LabelsTheValuesBelowTheMaximum) {
  const LabelCase& c = GetParam();
  constexpr int kWidth = 400, kHeight = 30;
  CPaletteRectGrd strip;
  ASSERT_TRUE(strip.Create(RECT{0, 0, kWidth, kHeight}, &parentWnd_, 504));
  unsigned char palette[3][256];
  RampPalette(palette);
  strip.setpalette(palette);
  PumpAll();
  const std::vector<QRgb> bare = Pixels(strip.m_hWnd);

  // Setting the labels alone repaints nothing.
  strip.SetGrd(c.min, c.max, c.count, true);
  PumpAll();
  EXPECT_EQ(Pixels(strip.m_hWnd), bare);

  // The reference: the bare strip with the labels written over it.
  auto reference = plat::GdiSurface::Create(kWidth, kHeight);
  {
    std::lock_guard lock(reference->mutex());
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) reference->image().setPixel(x, y, bare[static_cast<size_t>(y * kWidth + x)]);
  }
  HDC dc = plat::CreateSurfaceDC(reference);
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < c.labels.size(); ++i)
    TextOut(dc, static_cast<int>(i) * kWidth / c.count, -2, c.labels[i].c_str(), static_cast<int>(c.labels[i].size()));
  DeleteDC(dc);

  strip.Invalidate();
  PumpAll();
  const std::vector<QRgb> labelled = Pixels(strip.m_hWnd);
  std::vector<QRgb> expected;
  {
    std::lock_guard lock(reference->mutex());
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) expected.push_back(reference->image().pixel(x, y));
  }
  EXPECT_EQ(labelled, expected);
  if (!c.labels.empty()) {
    EXPECT_NE(labelled, bare);
  }
  if (c.count == 5) {
    EXPECT_TRUE(plat::SaveScreenImage(strip.m_hWnd, KRV_BINARY_DIR "/palette_strip.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, PaletteLabelTest,
                         ::testing::Values(LabelCase{0, 10, 5, {"|0.0", "|2.0", "|4.0", "|6.0", "|8.0"}},
                                           LabelCase{0, 100, 4, {"|0", "|25", "|50", "|75"}},
                                           LabelCase{-1, 1, 2, {"|-1.0", "|0.0"}},
                                           LabelCase{0, 100, 0, {}}));

TEST_F(SwatchTest, HiddenLabelsAreNotDrawn) {
  CPaletteRectGrd strip;
  ASSERT_TRUE(strip.Create(RECT{0, 0, 300, 30}, &parentWnd_, 505));
  unsigned char palette[3][256];
  RampPalette(palette);
  strip.setpalette(palette);
  PumpAll();
  const std::vector<QRgb> bare = Pixels(strip.m_hWnd);
  strip.SetGrd(0, 100, 4, false);
  strip.Invalidate();
  PumpAll();
  EXPECT_EQ(Pixels(strip.m_hWnd), bare);
}

}  // namespace
