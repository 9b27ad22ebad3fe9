// System colours from an installed source, and a window's screen image
// saved as a picture.
#include <cstdio>
#include <string>

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include "platform/gdi/colour.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gui_app.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/window.h"

namespace {

// Returning false hands the index back to the fixed colours. The out parameter is written only
// when the answer is true.
bool AnswerWindowOnly(int index, COLORREF* colour) {
  if (index != COLOR_WINDOW) return false;
  *colour = RGB(1, 2, 3);
  return true;
}

TEST(SysColorSource, AnswersItsIndexesAndLeavesTheOthersFixed) {
  // Setting a source returns the one it replaces, so null here shows that none was installed. The
  // later call with null gets this function back and also restores the fixed colours, without
  // which COLOR_WINDOW would stay changed for tests that run afterwards.
  EXPECT_EQ(plat::SetSysColorSource(&AnswerWindowOnly), nullptr);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(1, 2, 3));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(99), 0u);
  EXPECT_EQ(plat::SetSysColorSource(nullptr), &AnswerWindowOnly);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
}

TEST(SaveScreenImage, WritesThePixelsOfTheWindowsScreenImage) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "SaveScreenImageTest";
  RegisterClass(&wc);
  HWND hwnd = CreateWindow("SaveScreenImageTest", "", 0, 0, 0, 20, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  const std::string path = testing::TempDir() + "gdi_screen_image.png";
  std::remove(path.c_str());
  EXPECT_FALSE(plat::SaveScreenImage(hwnd, path.c_str()));  // nothing drawn: no screen image

  HDC dc = GetDC(hwnd);
  // (19, 9) is the last pixel of the 20 x 10 window, so an image one row or column short would
  // miss it.
  SetPixel(dc, 19, 9, RGB(10, 20, 30));
  ReleaseDC(hwnd, dc);
  ASSERT_TRUE(plat::SaveScreenImage(hwnd, path.c_str()));
  const QImage saved(QString::fromStdString(path));
  ASSERT_EQ(saved.size(), QSize(20, 10));
  EXPECT_EQ(plat::PixelToColor(saved.pixel(19, 9)), RGB(10, 20, 30));
  // A pixel that was not drawn reads black in the saved picture.
  EXPECT_EQ(plat::PixelToColor(saved.pixel(0, 0)), RGB(0, 0, 0));

  EXPECT_FALSE(plat::SaveScreenImage(hwnd, (testing::TempDir() + "no such folder/x.png").c_str()));
  DestroyWindow(hwnd);
  // The path was writable a moment ago, so this refusal comes from the destroyed window.
  EXPECT_FALSE(plat::SaveScreenImage(hwnd, path.c_str()));
  std::remove(path.c_str());
}

}  // namespace
