// The big-icon button: the icon centred or stretched over the button's own
// picture, its frames, nothing at all without an icon, and its size.
#include <cstdint>

#include <gtest/gtest.h>

#include "gui/big_icon.h"
#include "gui/tests/gui_test_support.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gui_app.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/controls.h"

namespace {

using guitest::CountPixels;
using guitest::PumpAll;
using guitest::ScreenPixel;

// Larger than the 32 x 32 icon both ways, so centred and stretched drawing give different pixels.
constexpr int kW = 80, kH = 60;
constexpr int kSolid = 7201, kHalf = 7202;
// A pixel that still has the marker colour was not touched by the button's drawing.
constexpr COLORREF kGreen = RGB(0, 200, 0), kMarker = RGB(12, 34, 56);

// Runs during static initialisation, so the icons are registered before a test loads them.
const bool g_resources = [] {
  QImage solid(32, 32, QImage::Format_ARGB32);
  solid.fill(qRgb(0, 200, 0));
  plat::RegisterIconResource(nullptr, kSolid, solid);
  QImage half = solid;  // left half transparent
  // Writing to the copy leaves the solid image as it was, since QImage separates shared pixels on
  // the first change.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) half.setPixel(x, y, qRgba(0, 0, 0, 0));
  plat::RegisterIconResource(nullptr, kHalf, half);
  return true;
}();

// Carries a resource number in a pointer, as LoadIcon expects. The result must never be read as a
// string.
const char* Id(int id) { return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id)); }

class BigIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd_ = CreateWindowEx(0, WC_BUTTON, "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, kW, kH, parent_.hwnd(),
                           reinterpret_cast<HMENU>(std::intptr_t{400}), nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    ASSERT_TRUE(icon_.SubclassWindow(hwnd_));
    // Lets the button's first paint pass before marking. A paint still waiting would later cover
    // the marker.
    PumpAll();
    Mark();
  }
  // Covers the button's picture with the marker colour.
  void Mark() {
    // Draws directly on the window without invalidating it, so marking does not itself cause a
    // paint.
    HDC dc = GetDC(hwnd_);
    const RECT all{0, 0, kW, kH};
    HBRUSH brush = CreateSolidBrush(kMarker);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd_, dc);
  }

  guitest::RecordingWindow parent_{300, 200};
  CBigIcon icon_;
  HWND hwnd_ = nullptr;
};

TEST_F(BigIconTest, CentredAtTheSystemIconSizeWithItsFrame) {
  struct Row {
    int frame;
    COLORREF corner;  // pixel (0, 0)
    COLORREF inside;  // pixel (2, 2), away from the icon
  } rows[] = {
      {0, kMarker, kMarker},
      {1, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_WINDOW)},
      {2, RGB(0, 0, 0), kMarker},
      {3, kMarker, kMarker},
  };
  // Marks again on each pass, because the frame and fill of the previous row would otherwise
  // remain. SetIcon draws at once: the pixels are read without pumping.
  for (const Row& row : rows) {
    Mark();
    icon_.SetIcon(LoadIcon(nullptr, Id(kSolid)), 0, row.frame);
    EXPECT_EQ(ScreenPixel(hwnd_, 0, 0), row.corner) << row.frame;
    EXPECT_EQ(ScreenPixel(hwnd_, 2, 2), row.inside) << row.frame;
    EXPECT_EQ(ScreenPixel(hwnd_, 24, 14), kGreen);  // ((80 - 32) / 2, (60 - 32) / 2)
    EXPECT_EQ(ScreenPixel(hwnd_, 55, 45), kGreen);
    EXPECT_NE(ScreenPixel(hwnd_, 23, 14), kGreen);
    EXPECT_NE(ScreenPixel(hwnd_, 56, 45), kGreen);
    // The icon's last pixel is at 24 + 31 = 55 and 14 + 31 = 45. The exact count of 1024 shows
    // that it is neither scaled nor drawn twice.
    EXPECT_EQ(CountPixels(hwnd_, kGreen), 32 * 32);
  }
  EXPECT_EQ(icon_.GetIcon(), LoadIcon(nullptr, Id(kSolid)));
}

TEST_F(BigIconTest, StretchedCoversTheButtonOverItsOwnPicture) {
  icon_.SetIcon(LoadIcon(nullptr, Id(kSolid)), 1, 0);
  EXPECT_EQ(CountPixels(hwnd_, kGreen), kW * kH);
  Mark();
  icon_.SetIcon(LoadIcon(nullptr, Id(kHalf)), 1, 0);  // the left half shows the picture behind
  EXPECT_EQ(ScreenPixel(hwnd_, 10, 30), kMarker);
  EXPECT_EQ(ScreenPixel(hwnd_, 70, 30), kGreen);
  // The 16 clear columns of 32 stretch to 40 of 80, which leaves 40 x 60 = 2400 green pixels.
  EXPECT_EQ(CountPixels(hwnd_, kGreen), kW * kH / 2);
  EXPECT_TRUE(plat::SaveScreenImage(hwnd_, KRV_BINARY_DIR "/big_icon.png"));
}

TEST_F(BigIconTest, WithoutAnIconNothingIsDrawnNotEvenTheFrame) {
  // Frame 2 would turn the corner black if it were drawn, so a full count of marker pixels rules
  // it out.
  icon_.SetIcon(nullptr, 0, 2);
  EXPECT_EQ(CountPixels(hwnd_, kMarker), kW * kH);
}

TEST_F(BigIconTest, SizeToContentIsTwiceTheIconSizeInPlace) {
  icon_.SizeToContent();
  RECT client{};
  GetClientRect(hwnd_, &client);
  // Twice 32 each way. A client rectangle starts at 0, so right and bottom are the width and
  // height.
  EXPECT_EQ(client.right, 64);
  EXPECT_EQ(client.bottom, 64);
}

}  // namespace
