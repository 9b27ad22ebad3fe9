// The paint pipeline: render or copy from the cache, draw callbacks before
// and after the copy, buffers following the client size, transparent
// paints, the cross-hair and nested paints.
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gis/display/gis_layers.h"
#include "gis/display/image_io.h"
#include "gis/display/paint.h"
#include "gis/display/primitives.h"
#include "gis/display/tests/display_window.h"

namespace {

constexpr COLORREF kBackground = RGB(0, 0, 96);
constexpr COLORREF kBefore = RGB(200, 40, 40);   // drawn into the cache by a callback
constexpr COLORREF kAfter = RGB(40, 200, 40);    // drawn on the screen after the copy
constexpr COLORREF kHost = RGB(90, 90, 90);      // what the host left on the screen

// Calls of the callbacks: their number and the value their data held.
std::vector<std::pair<int, int>> g_calls;

template <int N>
int Callback(IMAGE_CONTEXT*, void* data) {
  g_calls.emplace_back(N, data != nullptr ? *static_cast<int*>(data) : -1);
  return 0;
}

template <std::size_t... I>
constexpr std::array<IMAGE_DRAW_FN, sizeof...(I)> MakeCallbacks(std::index_sequence<I...>) {
  return {&Callback<static_cast<int>(I)>...};
}
constexpr auto kCallbacks = MakeCallbacks(std::make_index_sequence<65>());

// A horizontal line across the window at row y.
int Row(IMAGE_CONTEXT* ctx, int colour, int y) {
  const POINT pts[2] = {{0, y}, {ctx->width, y}};
  return IMAGE_POLY(ctx, colour, 1, 0, 2, pts);
}
// Draws row 3 into the cache and onto the screen.
int DrawBefore(IMAGE_CONTEXT* ctx, void*) {
  g_calls.emplace_back(100, 0);
  return Row(ctx, static_cast<int>(kBefore), 3);
}
// Draws row 5 onto the screen only.
int DrawAfter(IMAGE_CONTEXT* ctx, void*) {
  g_calls.emplace_back(200, 0);
  return Row(ctx, static_cast<int>(kAfter) | 0x1000000, 5);
}
int Fail(IMAGE_CONTEXT*, void*) { return -2; }
int Unregister(IMAGE_CONTEXT* ctx, void*) { return Image_Destroy(ctx->hwnd); }
int g_nested = 99;
int PaintAgain(IMAGE_CONTEXT* ctx, void*) {
  HDC dc = GetDC(ctx->hwnd);
  g_nested = Image_Paint_Dc(ctx->hwnd, dc, 0);
  ReleaseDC(ctx->hwnd, dc);
  return 0;
}

class Paint : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    GIS_Destroy(nullptr);
    ASSERT_EQ(GIS_Create(nullptr), 0);
    ASSERT_EQ(Set_Image_BackgroundColor(kBackground), 0);
    ASSERT_EQ(w_.result(), 0);
    ASSERT_EQ(Image_Win(w_.hwnd(), 0, 39, 0, 29), 0);
  }
  void TearDown() override {
    Set_Image_BackgroundColor(RGB(0, 0, 0));
    GIS_Destroy(nullptr);
  }
  int PaintDc(int transparent) {
    HDC dc = GetDC(w_.hwnd());
    const int rc = Image_Paint_Dc(w_.hwnd(), dc, transparent);
    ReleaseDC(w_.hwnd(), dc);
    return rc;
  }
  // True when the screen shows the cache at every pixel.
  bool ScreenIsCache() const {
    for (int y = 0; y < w_.ctx()->height; ++y)
      for (int x = 0; x < w_.ctx()->width; ++x)
        if (w_.Screen(x, y) != w_.Cache(x, y)) return false;
    return true;
  }

  ImageWindow w_{40, 30};
};

TEST_F(Paint, CallbackTableArgumentsAndLimits) {
  const HWND h = w_.hwnd();
  const int value = 7;
  struct Case {
    const char* what;
    IMAGE_DRAW_FN fn;
    const void* data;
    int size;
    int code;
  };
  const Case cases[] = {
      {"negative size", kCallbacks[0], nullptr, -1, -6},
      {"data with size 0", kCallbacks[0], &value, 0, -6},
      {"no function", nullptr, nullptr, 0, -6},
      {"no data", kCallbacks[0], nullptr, 0, 0},
      {"twice", kCallbacks[0], nullptr, 0, -6},
  };
  for (const Case& c : cases) EXPECT_EQ(Image_Function_Add(h, c.fn, 1, c.data, c.size), c.code) << c.what;
  EXPECT_EQ(w_.ctx()->draw_data[0], nullptr);
  for (int i = 1; i < 64; ++i) ASSERT_EQ(Image_Function_Add(h, kCallbacks[i], 1, &i, sizeof i), 0) << i;
  EXPECT_EQ(Image_Function_Add(h, kCallbacks[64], 1, nullptr, 0), -8);

  const HWND stranger = MakeHostWindow(4, 4);
  EXPECT_EQ(Image_Function_Add(stranger, kCallbacks[64], 1, nullptr, 0), -4);
  EXPECT_EQ(Image_Function_Mod(stranger, kCallbacks[1], nullptr, 0), -4);
  EXPECT_EQ(Image_Function_Del(stranger, kCallbacks[1]), -4);
  EXPECT_EQ(Image_Save(stranger), -4);
  EXPECT_EQ(Image_Cursor(stranger, 1, 1, 1), -4);
  EXPECT_EQ(Image_Paint(stranger), -4);
  DestroyWindow(stranger);

  EXPECT_EQ(Image_Function_Mod(h, kCallbacks[64], nullptr, 0), -6);
  EXPECT_EQ(Image_Function_Mod(h, kCallbacks[1], &value, 0), -6);
  EXPECT_EQ(Image_Function_Del(h, kCallbacks[64]), -6);
  // Freed slots are taken again.
  ASSERT_EQ(Image_Function_Del(h, kCallbacks[10]), 0);
  EXPECT_EQ(Image_Function_Add(h, kCallbacks[64], 1, nullptr, 0), 0);
  EXPECT_EQ(w_.ctx()->draw_fn[63], kCallbacks[64]);
}

TEST_F(Paint, CallbacksGetCopiesOfTheirDataAndKeepTheirOrder) {
  const HWND h = w_.hwnd();
  for (int i = 0; i < 5; ++i) {
    int data = 10 + i;
    ASSERT_EQ(Image_Function_Add(h, kCallbacks[i], i % 2, &data, sizeof data), 0);
    data = -5;  // the window keeps its own copy
  }
  const int fresh = 77;
  ASSERT_EQ(Image_Function_Mod(h, kCallbacks[3], &fresh, sizeof fresh), 0);
  ASSERT_EQ(Image_Function_Del(h, kCallbacks[2]), 0);
  EXPECT_EQ(w_.ctx()->draw_fn[3], kCallbacks[4]);
  EXPECT_EQ(w_.ctx()->draw_fn[4], nullptr);
  EXPECT_EQ(w_.ctx()->draw_when[4], 0);
  EXPECT_EQ(w_.ctx()->draw_data[4], nullptr);

  // A render: the callbacks before the copy, then those after it.
  ASSERT_EQ(Image_Paint(h), 1);
  const std::vector<std::pair<int, int>> render = {{0, 10}, {4, 14}, {1, 11}, {3, 77}};
  EXPECT_EQ(g_calls, render);
  // A copy: only those after it.
  g_calls.clear();
  ASSERT_EQ(Image_Paint(h), 0);
  const std::vector<std::pair<int, int>> copy = {{1, 11}, {3, 77}};
  EXPECT_EQ(g_calls, copy);
  // Data may also be taken away.
  ASSERT_EQ(Image_Function_Mod(h, kCallbacks[3], nullptr, 0), 0);
  g_calls.clear();
  ASSERT_EQ(Image_Paint(h), 0);
  EXPECT_EQ(g_calls.back(), std::make_pair(3, -1));
}

TEST_F(Paint, RenderFillsTheCacheAndCopyRestoresTheScreen) {
  const HWND h = w_.hwnd();
  ASSERT_EQ(Image_Function_Add(h, DrawBefore, 0, nullptr, 0), 0);
  ASSERT_EQ(Image_Function_Add(h, DrawAfter, 1, nullptr, 0), 0);
  w_.FillScreen(kHost);
  ASSERT_EQ(Image_Paint(h), 1);
  EXPECT_EQ(w_.ctx()->redraw, 0);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {20, 3}, {39, 5}, {12, 29}}) {
    const COLORREF cache = y == 3 ? kBefore : kBackground;
    EXPECT_EQ(w_.Cache(x, y), cache) << x << "," << y;
    EXPECT_EQ(w_.Screen(x, y), y == 5 ? kAfter : cache) << x << "," << y;
  }
  // The host draws on the screen; a paint without changes copies the cache
  // back and draws the after-copy callback on top again.
  w_.FillScreen(kHost);
  g_calls.clear();
  ASSERT_EQ(Image_Paint(h), 0);
  EXPECT_EQ(g_calls, (std::vector<std::pair<int, int>>{{200, 0}}));
  ASSERT_EQ(Image_Function_Del(h, DrawAfter), 0);
  ASSERT_EQ(Image_Paint(h), 0);
  EXPECT_TRUE(ScreenIsCache());
  EXPECT_EQ(w_.Screen(7, 3), kBefore);

  // What the host drew becomes part of the cache with Image_Save.
  ASSERT_EQ(Row(w_.ctx(), static_cast<int>(kHost) | 0x1000000, 10), 0);
  EXPECT_EQ(w_.Cache(25, 10), kBackground);
  ASSERT_EQ(Image_Save(h), 0);
  EXPECT_EQ(w_.Cache(25, 10), kHost);
  EXPECT_EQ(w_.Cache(25, 11), kBackground);
}

TEST_F(Paint, EnlargedWindowGetsNewBuffersAndARender) {
  const HWND h = w_.hwnd();
  ASSERT_EQ(Image_Function_Add(h, DrawBefore, 0, nullptr, 0), 0);
  ASSERT_EQ(Image_Paint(h), 1);
  ASSERT_EQ(Image_Paint(h), 0);
  ASSERT_TRUE(SetClientSize(h, 64, 48));
  w_.ctx()->escape = 9;
  g_calls.clear();
  ASSERT_EQ(Image_Paint(h), 1);
  EXPECT_EQ(g_calls.size(), 1u);
  IMAGE_CONTEXT* c = w_.ctx();
  EXPECT_EQ(c->escape, 0);
  EXPECT_EQ(c->width, 64);
  EXPECT_EQ(c->height, 48);
  EXPECT_EQ(c->win_x1, 63);
  EXPECT_EQ(c->win_y1, 47);
  EXPECT_EQ(c->bmi->bmiHeader.biWidth, 64);
  EXPECT_EQ(c->bmi->bmiHeader.biHeight, 48);
  // The draw callback reaches the new width in the cache; the new pixel
  // buffer takes writes on its last row.
  EXPECT_EQ(w_.Cache(63, 3), kBefore);
  EXPECT_EQ(w_.Cache(63, 47), kBackground);
  EXPECT_TRUE(ScreenIsCache());
  std::vector<unsigned char> line(64, 9);
  EXPECT_EQ(IMAGE_IO(c, IMAGE_IO_WRITE_RAW, 1, 47, 0, 64, line.data()), 64);

  // A client area shrunk to nothing keeps a window of one pixel, as at
  // registration, and the window stays registered.
  ASSERT_TRUE(SetClientSize(h, 0, 0));
  ASSERT_EQ(Image_Paint(h), 1);
  EXPECT_EQ(Image_Get_Context(h), c);
  EXPECT_EQ(c->width, 1);
  EXPECT_EQ(c->height, 1);
}

TEST_F(Paint, CallbackMayUnregisterTheWindow) {
  const HWND h = w_.hwnd();
  ASSERT_EQ(Image_Function_Add(h, Unregister, 0, nullptr, 0), 0);
  ASSERT_EQ(Image_Function_Add(h, kCallbacks[0], 1, nullptr, 0), 0);
  ASSERT_EQ(Image_Cursor(h, 3, 3, 1), 0);
  EXPECT_EQ(Image_Paint(h), 1);
  EXPECT_EQ(Image_Get_Context(h), nullptr);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(Image_Paint(h), -4);
}

TEST_F(Paint, TransparentPaintKeepsWhatLiesUnderBlack) {
  const HWND h = w_.hwnd();
  // Render transparently: the cache is reset to black and the screen is
  // not touched.
  ASSERT_EQ(Image_Function_Add(h, DrawBefore, 0, nullptr, 0), 0);
  w_.FillScreen(kHost);
  ASSERT_EQ(PaintDc(1), 1);
  EXPECT_EQ(w_.Cache(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(w_.Cache(9, 3), kBefore);
  EXPECT_EQ(w_.Screen(0, 0), kHost);
  EXPECT_EQ(w_.Screen(9, 3), kBefore);
  // Copy transparently over another picture.
  w_.FillScreen(kAfter);
  ASSERT_EQ(PaintDc(1), 0);
  for (int x = 0; x < 40; ++x) {
    for (int y = 2; y <= 4; ++y) EXPECT_EQ(w_.Screen(x, y), y == 3 ? kBefore : kAfter) << x << "," << y;
  }
  // An opaque copy shows the black cache as it is.
  ASSERT_EQ(PaintDc(0), 0);
  EXPECT_EQ(w_.Screen(0, 0), RGB(0, 0, 0));
}

TEST_F(Paint, CursorIsRedrawnAfterEveryPaintAndNeverCached) {
  const HWND h = w_.hwnd();
  ASSERT_EQ(Image_Paint(h), 1);
  // Off: only the position is kept.
  ASSERT_EQ(Image_Cursor(h, 10, 12, 0), 0);
  EXPECT_EQ(w_.ctx()->cursor_x, 10);
  EXPECT_EQ(w_.ctx()->cursor_shown, 0);
  EXPECT_TRUE(ScreenIsCache());
  const COLORREF inverted = RGB(255, 255, 255) ^ kBackground;
  // The row and the column are inverted, their last pixels excluded; where
  // they cross the pixel is inverted twice.
  auto cross_at = [&](int cx, int cy) {
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 30; ++y) {
        const bool inverted_here = (y == cy && x < 39) != (x == cx && y < 29);
        if (w_.Screen(x, y) != (inverted_here ? inverted : kBackground)) return false;
      }
    return true;
  };
  ASSERT_EQ(Image_Cursor(h, 10, 12, 1), 0);
  EXPECT_TRUE(cross_at(10, 12));
  // The same position again leaves one cross-hair; a move takes it along.
  ASSERT_EQ(CUR_DRAW(w_.ctx(), 0), 0);
  EXPECT_TRUE(cross_at(10, 12));
  ASSERT_EQ(Image_Cursor(h, 25, 4, 0), 0);
  EXPECT_TRUE(cross_at(25, 4));
  // Copy and render both restore it; the cache never holds it.
  ASSERT_EQ(Image_Paint(h), 0);
  EXPECT_TRUE(cross_at(25, 4));
  EXPECT_EQ(w_.Cache(25, 10), kBackground);
  ASSERT_EQ(Image_Pan(h, 1, 0), 0);
  ASSERT_EQ(Image_Paint(h), 1);
  EXPECT_TRUE(cross_at(25, 4));
  EXPECT_EQ(w_.ctx()->cursor_on, 1);
  // Mode -1 erases it and turns it off.
  ASSERT_EQ(Image_Cursor(h, 0, 0, -1), 0);
  EXPECT_EQ(w_.ctx()->cursor_on, 0);
  EXPECT_TRUE(ScreenIsCache());
}

TEST_F(Paint, FailingCallbackEndsThePaintAndNestedPaintsAreRefused) {
  const HWND h = w_.hwnd();
  ASSERT_EQ(Image_Function_Add(h, PaintAgain, 0, nullptr, 0), 0);
  ASSERT_EQ(Image_Function_Add(h, Fail, 0, nullptr, 0), 0);
  ASSERT_EQ(Image_Function_Add(h, kCallbacks[0], 1, nullptr, 0), 0);
  ASSERT_EQ(Image_Cursor(h, 3, 3, 1), 0);
  ASSERT_EQ(Image_Paint(h), -2);
  EXPECT_EQ(g_nested, 0);        // the paint inside the paint did nothing
  EXPECT_TRUE(g_calls.empty());  // the failure ended the paint before the copy
  IMAGE_CONTEXT* c = w_.ctx();
  EXPECT_EQ(c->painting, 0);
  EXPECT_EQ(c->redraw, 0);
  EXPECT_EQ(c->cursor_on, 1);
  EXPECT_EQ(c->cursor_shown, 1);  // not drawn again: the render left the old one's state
  // The next paint copies and runs the after-copy callback.
  ASSERT_EQ(Image_Function_Del(h, Fail), 0);
  g_nested = 99;
  ASSERT_EQ(Image_Paint(h), 0);
  EXPECT_EQ(g_nested, 99);
  EXPECT_EQ(g_calls.size(), 1u);
}

}  // namespace
