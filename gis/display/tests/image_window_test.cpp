/*
 * Tests how a window is registered for image display and how its view, a map rectangle with a
 * pixel size per axis, is set, moved, resized and used to convert coordinates. The view's edges
 * sit on the first and last pixels, so an extent is the pixel size times one less than the pixel
 * count. Image_Create has to come first; panning and the conversions also need a view, and a zero
 * view_px marks that none is set. Tests clear redraw or escape by hand to see which call sets it.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "gis/display/image_window.h"
#include "gis/display/tests/display_window.h"
#include "platform/messages/message_queue.h"

namespace {

// Initialisers list the x edges and x pixel size before those of y. The numbers depend on each
// other: with 11 pixels, xmin 0 and px 1, xmax is 10.
struct View {
  double xmin, xmax, px, ymin, ymax, py;
};

void ExpectView(const IMAGE_CONTEXT* ctx, const View& v) {
  EXPECT_DOUBLE_EQ(ctx->view_xmin, v.xmin);
  EXPECT_DOUBLE_EQ(ctx->view_xmax, v.xmax);
  EXPECT_DOUBLE_EQ(ctx->view_px, v.px);
  EXPECT_DOUBLE_EQ(ctx->view_ymin, v.ymin);
  EXPECT_DOUBLE_EQ(ctx->view_ymax, v.ymax);
  EXPECT_DOUBLE_EQ(ctx->view_py, v.py);
}

View ViewOf(const IMAGE_CONTEXT* ctx) {
  return View{ctx->view_xmin, ctx->view_xmax, ctx->view_px, ctx->view_ymin, ctx->view_ymax, ctx->view_py};
}

// Paint requests waiting for the window (removed).
int TakePaints(HWND hwnd) {
  // Each request has to be taken off the queue, or the loop would not end.
  int n = 0;
  MSG msg;
  while (PeekMessage(&msg, hwnd, WM_PAINT, WM_PAINT, PM_REMOVE)) ++n;
  return n;
}

// GIS cell sizes for the tests that use them; restored afterwards.
struct GisCells {
  // The header is a global shared by the tests. The destructor puts the sizes back even when an
  // ASSERT leaves the test early, and a nested instance gives the outer one's sizes back at the
  // end of its block.
  GisCells(double cx, double cy) : saved_x(GIS_Header.cell_x), saved_y(GIS_Header.cell_y) {
    GIS_Header.cell_x = cx;
    GIS_Header.cell_y = cy;
  }
  ~GisCells() {
    GIS_Header.cell_x = saved_x;
    GIS_Header.cell_y = saved_y;
  }
  double saved_x, saved_y;
};

}  // namespace

TEST(ImageCreate, SetsUpTheContextForEachDisplayKind) {
  struct Case {
    int bits;
    int mode, dib_bits, planes;
  };
  // Depths 4, 8 and 16 share the one-plane 8-bit buffer, while 24 gets three planes.
  for (const Case& c : {Case{4, 2, 8, 1}, Case{8, 2, 8, 1}, Case{16, 2, 8, 1}, Case{24, 3, 24, 3}}) {
    SCOPED_TRACE(c.bits);
    ImageWindow win(30, 20, c.bits);
    ASSERT_EQ(win.result(), 0);
    const IMAGE_CONTEXT* ctx = win.ctx();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->hwnd, win.hwnd());
    EXPECT_EQ(ctx->mode, c.mode);
    EXPECT_EQ(ctx->bits, c.dib_bits);
    EXPECT_EQ(ctx->planes, c.planes);
    EXPECT_EQ(ctx->width, 30);
    EXPECT_EQ(ctx->height, 20);
    EXPECT_EQ(ctx->win_x0, 0);
    // The window and clip limits are inclusive: 30 pixels end at 29.
    EXPECT_EQ(ctx->win_x1, 29);
    EXPECT_EQ(ctx->win_y0, 0);
    EXPECT_EQ(ctx->win_y1, 19);
    EXPECT_EQ(ctx->clip_x0, 0);
    EXPECT_EQ(ctx->clip_x1, 29);
    EXPECT_EQ(ctx->clip_y0, 0);
    EXPECT_EQ(ctx->clip_y1, 19);
    EXPECT_EQ(ctx->palette, nullptr);  // the display is not palette-based
    EXPECT_NE(ctx->pixels, nullptr);
    EXPECT_NE(ctx->mem_dc, nullptr);
    EXPECT_NE(ctx->line_dc, nullptr);
    EXPECT_NE(ctx->mask_dc, nullptr);
    const BITMAPINFOHEADER& hd = ctx->bmi->bmiHeader;
    EXPECT_EQ(hd.biSize, 40u);
    EXPECT_EQ(hd.biWidth, 30);
    EXPECT_EQ(hd.biHeight, 20);
    EXPECT_EQ(hd.biPlanes, 1);
    EXPECT_EQ(hd.biBitCount, c.dib_bits);
    EXPECT_EQ(hd.biCompression, 0u);
    EXPECT_EQ(hd.biClrUsed, 256u);
    for (int i = 0; i < 256; ++i) {
      const RGBQUAD q = ctx->bmi->bmiColors[i];
      EXPECT_TRUE(q.rgbRed == i && q.rgbGreen == i && q.rgbBlue == i && q.rgbReserved == 0) << i;
    }
    // The off-screen bitmap starts in the background colour (black).
    EXPECT_EQ(win.Cache(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(win.Cache(29, 19), RGB(0, 0, 0));
    EXPECT_EQ(ctx->view_px, 0.0);  // no view yet
  }
}

TEST(ImageCreate, RefusesBadWindowsBadDepthsAndAFullTable) {
  EXPECT_EQ(Image_Create(nullptr, 8), -4);
  EXPECT_EQ(Image_Create(HwndFromId(0x7FFFFFF0), 8), -4);  // not a window
  {
    // The block releases this window's record before the table is filled below, where a slot still
    // in use would make the last creation fail.
    ImageWindow win(10, 10);
    ASSERT_EQ(win.result(), 0);
    EXPECT_EQ(Image_Create(win.hwnd(), 8), -4);  // already registered
  }
  HWND spare = MakeHostWindow(10, 10);
  for (int bits : {0, 1, 7, 15, 32}) EXPECT_EQ(Image_Create(spare, bits), -6) << bits;
  EXPECT_EQ(Image_Get_Context(spare), nullptr);

  std::vector<std::unique_ptr<ImageWindow>> wins;
  for (int i = 0; i < IMAGE_MAX_WINDOWS; ++i) {
    wins.push_back(std::make_unique<ImageWindow>(5, 5));
    EXPECT_EQ(wins.back()->result(), 0);
  }
  // The spare window and the depth are both valid, so -5 reports the full table; once the others
  // are cleared the same call succeeds.
  EXPECT_EQ(Image_Create(spare, 8), -5);
  wins.clear();
  EXPECT_EQ(Image_Create(spare, 8), 0);
  EXPECT_EQ(Image_Destroy(spare), 0);
  DestroyWindow(spare);
}

TEST(ImageCreate, AWindowWithNoClientAreaCountsAsOnePixel) {
  ImageWindow win(0, 7);
  ASSERT_EQ(win.result(), 0);
  EXPECT_EQ(win.ctx()->width, 1);
  EXPECT_EQ(win.ctx()->height, 7);
  EXPECT_EQ(win.ctx()->win_x1, 0);
}

TEST(ImageDestroy, FreesTheRecordAndLeavesTheEscapeByteSet) {
  HWND hwnd = MakeHostWindow(12, 9);
  ASSERT_EQ(Image_Create(hwnd, 8), 0);
  // The record is read through this pointer after Image_Destroy, so the test depends on its
  // storage staying readable.
  IMAGE_CONTEXT* ctx = Image_Get_Context(hwnd);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(Image_Destroy(hwnd), 0);
  EXPECT_EQ(ctx->hwnd, nullptr);
  EXPECT_EQ(ctx->pixels, nullptr);
  EXPECT_EQ(ctx->mem_dc, nullptr);
  EXPECT_EQ(ctx->escape, 255);
  EXPECT_EQ(Image_Get_Context(hwnd), nullptr);
  EXPECT_EQ(Image_Destroy(hwnd), -4);
  Image_Escape(hwnd, 7);  // not registered: nothing happens
  // The next registration starts from a clean record.
  ASSERT_EQ(Image_Create(hwnd, 8), 0);
  // Neither the 255 left by the destruction nor the 7 sent meanwhile carries over.
  EXPECT_EQ(Image_Get_Context(hwnd)->escape, 0);
  Image_Destroy(hwnd);
  DestroyWindow(hwnd);
}

TEST(ImageView, WindowShowsTheRectangleCentredWithOnePixelSize) {
  struct Case {
    int w, h;
    double xmin, xmax, ymin, ymax;
    View view;
  };
  // The pixel size is the larger of the two extents, each divided by its pixel count less one. For
  // 201 x 51 that is max(100/200, 50/50) = 1, and the centre 50 plus and minus 100 gives -50 to
  // 150. A point has no extent, so the size stops at 1e-6.
  const Case cases[] = {
      {101, 51, 0, 100, 0, 50, {0, 100, 1, 0, 50, 1}},
      {201, 51, 0, 100, 0, 50, {-50, 150, 1, 0, 50, 1}},       // height-bound
      {11, 41, 0, 10, 0, 10, {0, 10, 1, -15, 25, 1}},          // width-bound
      {11, 11, 5, 5, 7, 7, {5 - 5e-6, 5 + 5e-6, 1e-6, 7 - 5e-6, 7 + 5e-6, 1e-6}},  // a point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    ImageWindow win(c.w, c.h);
    ASSERT_EQ(Image_Win(win.hwnd(), c.xmin, c.xmax, c.ymin, c.ymax), 0);
    ExpectView(win.ctx(), c.view);
    EXPECT_EQ(win.ctx()->redraw, 1);
  }
  ImageWindow win(11, 11);
  EXPECT_EQ(Image_Win(win.hwnd(), 1, 0, 0, 1), -6);
  EXPECT_EQ(Image_Win(win.hwnd(), 0, 1, 1, 0), -6);
  EXPECT_EQ(win.ctx()->redraw, 0);
  EXPECT_EQ(Image_Win(HwndFromId(0x7FFFFFF0), 0, 1, 0, 1), -4);
}

TEST(ImageView, EachOperationSetsTheViewItsWay) {
  GisCells cells(1, 1);
  {
    ImageWindow win(11, 21);
    ASSERT_EQ(Image_Draw(win.hwnd(), 100, 200, 10), 0);
    // p = max(20/10, 20/20) = 2 on both axes, centred.
    ExpectView(win.ctx(), {90, 110, 2, 180, 220, 2});
    EXPECT_EQ(Image_Draw(win.hwnd(), 0, 0, 0), -6);
    EXPECT_EQ(Image_Draw(win.hwnd(), 0, 0, -1), -6);
  }
  {
    ImageWindow win(11, 11);
    // The point becomes the view's upper left corner and the 10s are half extents: 20/10 = 2 per
    // pixel, reaching right to 20 and down to -20.
    ASSERT_EQ(Image_Draw2(win.hwnd(), 0, 0, 10, 10), 0);
    ExpectView(win.ctx(), {0, 20, 2, -20, 0, 2});
    // Pixel sizes do not go below a quarter of the smallest cell.
    ASSERT_EQ(Image_Draw2(win.hwnd(), 3, 4, 0.5, 0.5), 0);
    // Here 2 * 0.5 / 10 = 0.1 is raised to 0.25, so the view spans 2.5 map units, from 3 to 5.5.
    ExpectView(win.ctx(), {3, 5.5, 0.25, 1.5, 4, 0.25});
    EXPECT_EQ(Image_Draw2(win.hwnd(), 0, 0, 0, 1), -6);
  }
  {
    ImageWindow win(11, 11);
    ASSERT_EQ(Image_Win2(win.hwnd(), 0, 10, 0, 5), 0);
    // Left and top edges stay; px = 10/10, py = 5/10.
    ExpectView(win.ctx(), {0, 10, 1, 0, 5, 0.5});
    EXPECT_EQ(Image_Win2(win.hwnd(), 0, 10, 5, 0), -6);
  }
  {
    ImageWindow win(11, 11);
    ASSERT_EQ(Image_Zoom(win.hwnd(), 50, 60, 3), 0);
    ExpectView(win.ctx(), {35, 65, 3, 45, 75, 3});
    // Zoom goes below a quarter cell and stops at the fixed limit 1e-6, unlike Zoom2 below.
    ASSERT_EQ(Image_Zoom(win.hwnd(), 50, 60, 1e-9), 0);
    EXPECT_DOUBLE_EQ(win.ctx()->view_px, 1e-6);
    EXPECT_DOUBLE_EQ(win.ctx()->view_py, 1e-6);
    EXPECT_EQ(Image_Zoom(win.hwnd(), 50, 60, 0), -6);
  }
  {
    GisCells big(4, 8);
    ImageWindow win(11, 11);
    ASSERT_EQ(Image_Zoom2(win.hwnd(), 0, 0, 0.5, 1), 0);
    // px raised to 4/4, py to 8/4.
    ExpectView(win.ctx(), {-5, 5, 1, -10, 10, 2});
    EXPECT_EQ(Image_Zoom2(win.hwnd(), 0, 0, 1, -1), -6);
  }
}

TEST(ImageView, ZoomAndPanStayWithinTheMapBounds) {
  ImageWindow win(11, 11);
  ASSERT_EQ(Image_Zoom(win.hwnd(), 0, 0, 1), 0);
  ASSERT_EQ(Image_Pan(win.hwnd(), 10, -20), 0);
  ExpectView(win.ctx(), {5, 15, 1, -25, -15, 1});
  const View before = ViewOf(win.ctx());
  win.ctx()->redraw = 0;
  // Crossing the bounds is no error: the call returns 0 and leaves view and redraw as they were.
  EXPECT_EQ(Image_Pan(win.hwnd(), 2.1e7, 0), 0);  // view_xmax would pass 2.1e7
  EXPECT_EQ(Image_Pan(win.hwnd(), 0, -2.1e7), 0);
  // With 5 pixels on either side of the centre, the right edge would reach 2.1e7 + 1.
  EXPECT_EQ(Image_Zoom(win.hwnd(), 2.1e7 - 4, 0, 1), 0);
  EXPECT_EQ(Image_Zoom2(win.hwnd(), 0, -2.1e7 + 4, 1, 1), 0);
  ExpectView(win.ctx(), before);
  EXPECT_EQ(win.ctx()->redraw, 0);
  EXPECT_EQ(Image_Pan(win.hwnd(), 0, 0), 0);
  EXPECT_EQ(win.ctx()->redraw, 0);
  // Draw and Win know no bounds.
  EXPECT_EQ(Image_Win(win.hwnd(), 3e7, 3e7 + 10, 0, 10), 0);
  EXPECT_DOUBLE_EQ(win.ctx()->view_xmin, 3e7);
}

TEST(ImageView, ViewsThatNeedTwoPixelsOrASetViewRefuseWithoutDividingByZero) {
  GisCells cells(1, 1);
  // One pixel along an axis makes the divisor, pixels less one, zero.
  for (auto [w, h] : {std::pair{1, 10}, std::pair{10, 1}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    ImageWindow win(w, h);
    ASSERT_EQ(win.result(), 0);
    EXPECT_EQ(Image_Draw(win.hwnd(), 0, 0, 5), -6);
    EXPECT_EQ(Image_Draw2(win.hwnd(), 0, 0, 5, 5), -6);
    EXPECT_EQ(Image_Win(win.hwnd(), 0, 5, 0, 5), -6);
    EXPECT_EQ(Image_Win2(win.hwnd(), 0, 5, 0, 5), -6);
    EXPECT_EQ(win.ctx()->view_px, 0.0);
    // Zoom needs no division by the window's extent.
    EXPECT_EQ(Image_Zoom(win.hwnd(), 0, 0, 2), 0);
  }
  ImageWindow win(10, 10);
  const int pt[2] = {1, 1};
  double map[2];
  int px[2];
  const double at[2] = {0, 0};
  EXPECT_EQ(Client_2_Map(win.hwnd(), map, pt), -6);  // no view set
  EXPECT_EQ(Map_2_Client(win.hwnd(), px, at), -6);
  EXPECT_EQ(Image_Pan(win.hwnd(), 1, 1), -6);
  EXPECT_EQ(Client_2_Map(HwndFromId(0x7FFFFFF0), map, pt), -4);
}

TEST(ImageView, ViewChangesAskForOnePaint) {
  ImageWindow win(11, 11);
  // Drops paints left over from creating the window, which would upset the count.
  TakePaints(win.hwnd());
  ASSERT_EQ(Image_Zoom(win.hwnd(), 0, 0, 1), 0);
  ASSERT_EQ(Image_Pan(win.hwnd(), 1, 1), 0);
  EXPECT_EQ(TakePaints(win.hwnd()), 1);
  EXPECT_EQ(Image_Pan(win.hwnd(), 2.1e7, 0), 0);  // refused by the bounds: no paint
  EXPECT_EQ(TakePaints(win.hwnd()), 0);
}

TEST(ImageSize, KeepsTheCentreAndTheSmallerHalfExtent) {
  GisCells cells(1, 1);
  ImageWindow win(11, 11);
  ASSERT_EQ(Image_Win(win.hwnd(), 0, 10, 0, 10), 0);
  win.ctx()->redraw = 0;
  EXPECT_EQ(Image_Size(win.hwnd()), 0);  // same size: untouched
  EXPECT_EQ(win.ctx()->escape, 0);
  EXPECT_EQ(win.ctx()->redraw, 0);

  SetClientSize(win.hwnd(), 21, 11);
  EXPECT_EQ(Image_Size(win.hwnd()), 0);
  EXPECT_EQ(win.ctx()->escape, 255);
  EXPECT_EQ(win.ctx()->redraw, 1);
  // Half extent 5: px = 10/20, py = 10/10; the larger (1) for both.
  ExpectView(win.ctx(), {-5, 15, 1, 0, 10, 1});
  EXPECT_EQ(win.ctx()->width, 11);  // buffers follow at the next paint

  // Size2 keeps each axis' extent: px = 20/20 ... on the stored view.
  win.ctx()->escape = 0;
  // The 20 map units across now spread over 40 steps, giving 0.5, while y keeps 10/10 = 1. Size2
  // leaves escape alone, unlike Size.
  SetClientSize(win.hwnd(), 41, 11);
  EXPECT_EQ(Image_Size2(win.hwnd()), 0);
  ExpectView(win.ctx(), {-5, 15, 0.5, 0, 10, 1});
  EXPECT_EQ(win.ctx()->escape, 0);

  SetClientSize(win.hwnd(), 1, 11);
  EXPECT_EQ(Image_Size2(win.hwnd()), -6);
  // Size returns 0 for a one-pixel width where Size2 refuses, and neither touches the view.
  EXPECT_EQ(Image_Size(win.hwnd()), 0);  // stops before the division
  ExpectView(win.ctx(), {-5, 15, 0.5, 0, 10, 1});

  // Minimised windows are left alone.
  SetClientSize(win.hwnd(), 31, 31);
  // The client size did change, so the minimised style is what must hold Image_Size back.
  SetWindowLong(win.hwnd(), GWL_STYLE, GetWindowLong(win.hwnd(), GWL_STYLE) | WS_MINIMIZE);
  win.ctx()->escape = 0;
  EXPECT_EQ(Image_Size(win.hwnd()), 0);
  EXPECT_EQ(win.ctx()->escape, 0);
}

TEST(ImageView, ClientAndMapConvertBothWays) {
  ImageWindow win(101, 51);
  ASSERT_EQ(Image_Win(win.hwnd(), 0, 100, 0, 50), 0);
  struct Case {
    int px, py;
    double mx, my;
  };
  // Map y grows upward, so client row 20 is 50 - 20 = 30. The last case lies outside the client
  // area and is still converted.
  for (const Case& c : {Case{0, 0, 0, 50}, Case{100, 50, 100, 0}, Case{30, 20, 30, 30}, Case{-10, 60, -10, -10}}) {
    const int pt[2] = {c.px, c.py};
    double map[2];
    ASSERT_EQ(Client_2_Map(win.hwnd(), map, pt), 0);
    EXPECT_DOUBLE_EQ(map[0], c.mx);
    EXPECT_DOUBLE_EQ(map[1], c.my);
    int back[2];
    ASSERT_EQ(Map_2_Client(win.hwnd(), back, map), 0);
    EXPECT_EQ(back[0], c.px);
    EXPECT_EQ(back[1], c.py);
  }
  // Truncation toward zero on both sides of the view's origin.
  const double inside[2] = {30.7, 29.2};
  // Half a unit outside the view truncates to pixel 0; rounding down would give -1.
  const double left[2] = {-0.5, 50.5};
  int out[2];
  ASSERT_EQ(Map_2_Client(win.hwnd(), out, inside), 0);
  EXPECT_EQ(out[0], 30);
  EXPECT_EQ(out[1], 20);
  ASSERT_EQ(Map_2_Client(win.hwnd(), out, left), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);

  // A client area wider than the view centres the view in it.
  SetClientSize(win.hwnd(), 111, 61);
  // The buffers are still 101 x 51, so the 10 spare pixels split into 5 on each side and client
  // (5, 5) is the view's upper left corner.
  const int corner[2] = {5, 5};
  double map[2];
  ASSERT_EQ(Client_2_Map(win.hwnd(), map, corner), 0);
  EXPECT_DOUBLE_EQ(map[0], 0);
  EXPECT_DOUBLE_EQ(map[1], 50);

  // Far-off map points saturate instead of overflowing.
  const double far[2] = {1e300, -1e300};
  // Client rows grow downward, so the large negative y also ends as a large positive row.
  ASSERT_EQ(Map_2_Client(win.hwnd(), out, far), 0);
  EXPECT_GE(out[0], 1 << 29);
  EXPECT_GE(out[1], 1 << 29);
  const double nan[2] = {std::nan(""), -1e300};
  ASSERT_EQ(Map_2_Client(win.hwnd(), out, nan), 0);
  // A NaN coordinate counts as pixel 0 of the view, which leaves the centring offset of 5.
  EXPECT_EQ(out[0], 5);
}

TEST(ImagePalette, MessagesAnswerZero) {
  ImageWindow win(5, 5);
  EXPECT_EQ(Image_PaletteChanged(win.hwnd()), 0);
  EXPECT_EQ(Image_QueryNewPalette(win.hwnd()), 0);
  // A null window gets 0 here too, where Image_Create answers -4.
  EXPECT_EQ(Image_PaletteChanged(nullptr), 0);
}
