/*
 * Exercises the screen image behind a window through the device-context calls. What one context
 * draws must be readable through a later one, the image must follow a change of the client size,
 * and destroying the window must end access to both. The second test has two threads draw into one
 * window at once, each on its own row, and reads the pixels back only after the join.
 */
#include <thread>

#include <gtest/gtest.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"

namespace {

HWND MakeWindow(int w, int h) {
  // The static initialiser registers the class once per process, so each test can call this.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "WindowDcTest";
    return RegisterClass(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindow("WindowDcTest", "", 0, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(WindowDc, DrawingGoesIntoTheWindowsScreenImageWhichFollowsTheClientSize) {
  HWND hwnd = MakeWindow(40, 30);
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(plat::WindowScreenImage(hwnd, false), nullptr);  // nothing drawn yet

  HDC dc = GetDC(hwnd);
  ASSERT_TRUE(dc);
  // Column 39, row 29 is the last pixel of a 40 x 30 area, so this reaches the image's far corner.
  SetPixel(dc, 39, 29, RGB(1, 2, 3));
  EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
  auto image = plat::WindowScreenImage(hwnd, false);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 40);
  EXPECT_EQ(image->height(), 30);

  // Growing keeps the shared area's pixels; the new area is reachable.
  SetClientSize(hwnd, 50, 35);
  dc = GetDC(hwnd);
  EXPECT_EQ(GetPixel(dc, 39, 29), RGB(1, 2, 3));
  SetPixel(dc, 49, 34, RGB(4, 5, 6));
  EXPECT_EQ(GetPixel(dc, 49, 34), RGB(4, 5, 6));
  ReleaseDC(hwnd, dc);
  EXPECT_EQ(plat::WindowScreenImage(hwnd, false)->width(), 50);

  PAINTSTRUCT ps;
  ASSERT_TRUE(BeginPaint(hwnd, &ps));
  EXPECT_EQ(ps.rcPaint.right, 50);
  EXPECT_EQ(ps.rcPaint.bottom, 35);
  EXPECT_TRUE(EndPaint(hwnd, &ps));

  DestroyWindow(hwnd);
  EXPECT_EQ(GetDC(hwnd), nullptr);
  EXPECT_EQ(plat::WindowScreenImage(hwnd), nullptr);
}

TEST(WindowDc, AnotherThreadDrawsIntoTheImageWhileItsOwnerDrawsToo) {
  HWND hwnd = MakeWindow(64, 2);
  ASSERT_TRUE(hwnd);
  std::thread worker([hwnd] {
    HDC dc = GetDC(hwnd);
    // 200 steps over i % 64 visit each column at least three times, so the row is filled
    // completely.
    for (int i = 0; i < 200; ++i) SetPixel(dc, i % 64, 1, RGB(0, 0, 255));
    ReleaseDC(hwnd, dc);
  });
  HDC dc = GetDC(hwnd);
  for (int i = 0; i < 200; ++i) SetPixel(dc, i % 64, 0, RGB(255, 0, 0));
  worker.join();
  for (int x = 0; x < 64; ++x) {
    EXPECT_EQ(GetPixel(dc, x, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, x, 1), RGB(0, 0, 255));
  }
  ReleaseDC(hwnd, dc);
  DestroyWindow(hwnd);
}
