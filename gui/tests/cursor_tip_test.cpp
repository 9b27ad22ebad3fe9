// The cursor tip over a real window: where it lands on the screen, what it
// draws, and what hiding and colour changes do.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "gui/cursor_tip.h"
#include "gui/tests/gui_test_support.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gui_app.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/window.h"
#include "platform/ui/window_pos.h"

namespace {

using guitest::Pixels;
using guitest::PumpAll;

constexpr COLORREF kBack = RGB(255, 255, 200);
constexpr COLORREF kText = RGB(0, 0, 120);

// What the tip should show: a black frame filled with the back colour and
// the text at (3, 1) in the tip font. Returns the image; `size` its size.
std::shared_ptr<plat::GdiSurface> Expected(const char* text, COLORREF back, COLORREF fore, SIZE* size) {
  // The images are compared pixel for pixel, so the face, height and weight here have to give the
  // same glyphs as the tip's own font.
  LOGFONT lf{};
  lf.lfHeight = 15;
  lf.lfWeight = 400;
  std::strcpy(lf.lfFaceName, "MS Sans Serif");
  HFONT font = CreateFontIndirect(&lf);
  HDC measure = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(measure, font);
  SIZE extent{};
  GetTextExtentPoint32(measure, text, static_cast<int>(std::strlen(text)), &extent);
  // The font leaves the measuring DC before that DC is deleted, because the drawing DC below
  // selects it again.
  SelectObject(measure, old);
  DeleteDC(measure);
  *size = SIZE{extent.cx + 7, extent.cy + 2};
  // The text sits 3 pixels from the left and 1 from the top, so the added 7 and 2 leave 4 pixels
  // on its right and 1 below. A text of 100 by 13 gives an image of 107 by 15.
  auto surface = plat::GdiSurface::Create(size->cx, size->cy);
  HDC dc = plat::CreateSurfaceDC(surface);
  SelectObject(dc, font);
  HBRUSH brush = CreateSolidBrush(back);
  SelectObject(dc, brush);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  // Without this, TextOut would fill the cells behind the glyphs with the DC's own background
  // colour instead of leaving the brush colour.
  SetBkMode(dc, TRANSPARENT);
  Rectangle(dc, 0, 0, size->cx, size->cy);
  SetTextColor(dc, fore);
  TextOut(dc, 3, 1, text, static_cast<int>(std::strlen(text)));
  // The DC goes first, since a brush or font should not be deleted while it is still selected.
  DeleteDC(dc);
  DeleteObject(brush);
  DeleteObject(font);
  return surface;
}

// parentWnd_ only borrows the handle of parent_, which destroys the window itself, so TearDown
// detaches it before the members are destroyed.
class CursorTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parentWnd_.Attach(parent_.hwnd()));
    PumpAll();  // the parent settles on the screen first
    ASSERT_TRUE(tip_.Create(&parentWnd_));
    tip_.SetBackColor(kBack);
    tip_.SetTextColor(kText);
  }
  void TearDown() override { parentWnd_.Detach(); }
  POINT Screen(POINT client) {
    ClientToScreen(parent_.hwnd(), &client);
    return client;
  }

  guitest::RecordingWindow parent_{400, 300};
  CWnd parentWnd_;
  CCursorTip tip_;
};

TEST_F(CursorTipTest, ShowsBesideThePointInScreenCoordinates) {
  EXPECT_FALSE(IsWindowVisible(tip_.m_hWnd));
  // The spaces, line break and tab at the end must be dropped before measuring, while the double
  // space inside stays. The expected image is built from the trimmed text.
  tip_.SetText("N 54 12.5  E 10 3.2 \r\n\t ");
  const POINT at = Screen(POINT{40, 60});
  ASSERT_TRUE(tip_.Show(POINT{40, 60}));
  PumpAll();
  EXPECT_TRUE(IsWindowVisible(tip_.m_hWnd));
  // Owned by the parent, not its child: placed on the screen.
  EXPECT_EQ(GetWindow(tip_.m_hWnd, GW_OWNER), parent_.hwnd());
  EXPECT_EQ(GetWindowLong(tip_.m_hWnd, GWL_STYLE) & WS_CHILD, 0);
  SIZE size{};
  const auto expected = Expected("N 54 12.5  E 10 3.2", kBack, kText, &size);
  SIZE reported{};
  ASSERT_TRUE(tip_.GetTipSize(reported));
  EXPECT_EQ(reported.cx, size.cx);
  EXPECT_EQ(reported.cy, size.cy);
  RECT window{};
  ASSERT_TRUE(GetWindowRect(tip_.m_hWnd, &window));
  // The tip's corner lies one pixel right of and below the point.
  EXPECT_EQ(window.left, at.x + 1);
  EXPECT_EQ(window.top, at.y + 1);
  EXPECT_EQ(window.right - window.left, size.cx);
  EXPECT_EQ(window.bottom - window.top, size.cy);
  EXPECT_EQ(Pixels(plat::WindowScreenImage(tip_.m_hWnd, false)), Pixels(expected));
  EXPECT_TRUE(plat::SaveScreenImage(tip_.m_hWnd, KRV_BINARY_DIR "/cursor_tip.png"));
}

TEST_F(CursorTipTest, EmptyTextShowsNothing) {
  // Text made only of white space is trimmed to nothing, so Show refuses it just as it refuses an
  // empty string.
  tip_.SetText(" \r\n");
  EXPECT_FALSE(tip_.Show(POINT{10, 10}));
  PumpAll();
  EXPECT_FALSE(IsWindowVisible(tip_.m_hWnd));
  tip_.SetText("");
  EXPECT_FALSE(tip_.Show(POINT{10, 10}));
  EXPECT_FALSE(IsWindowVisible(tip_.m_hWnd));
}

TEST_F(CursorTipTest, IsNotMovedBackOntoTheScreen) {
  tip_.SetText("far right");
  const POINT at = Screen(POINT{5000, 10});
  ASSERT_TRUE(tip_.Show(POINT{5000, 10}));
  PumpAll();
  RECT window{};
  ASSERT_TRUE(GetWindowRect(tip_.m_hWnd, &window));
  // A tip pushed back to fit the screen would have a smaller left edge than this.
  EXPECT_EQ(window.left, at.x + 1);
}

TEST_F(CursorTipTest, ColoursChangedWhileHiddenShowAtTheNextShow) {
  tip_.SetText("depth 12.4 m");
  ASSERT_TRUE(tip_.Show(POINT{20, 20}));
  PumpAll();
  tip_.Close();
  PumpAll();
  ASSERT_FALSE(IsWindowVisible(tip_.m_hWnd));
  // The image can still be read after Close. It serves as the reference that the colour changes
  // must leave alone while the tip is hidden.
  const std::vector<QRgb> before = Pixels(plat::WindowScreenImage(tip_.m_hWnd, false));
  tip_.SetBackColor(RGB(200, 255, 200));
  tip_.SetTextColor(RGB(120, 0, 0));
  PumpAll();
  EXPECT_FALSE(IsWindowVisible(tip_.m_hWnd));
  EXPECT_EQ(Pixels(plat::WindowScreenImage(tip_.m_hWnd, false)), before);
  ASSERT_TRUE(tip_.Show(POINT{20, 20}));
  PumpAll();
  SIZE size{};
  EXPECT_EQ(Pixels(plat::WindowScreenImage(tip_.m_hWnd, false)),
            Pixels(Expected("depth 12.4 m", RGB(200, 255, 200), RGB(120, 0, 0), &size)));
}

}  // namespace
