// Headless platform windows registered as image windows, and pixel access
// to their two surfaces (the screen image and the off-screen bitmap).
#pragma once

#include <gtest/gtest.h>

#include "gis/display/image_window.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/window.h"

inline HWND MakeHostWindow(int w, int h) {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "DisplayTestHost";
    return RegisterClass(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindow("DisplayTestHost", "", 0, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
}

// A host window of w x h pixels registered with Image_Create for the life
// of the object.
class ImageWindow {
 public:
  ImageWindow(int w, int h, int bits = 8) : hwnd_(MakeHostWindow(w, h)) {
    result_ = Image_Create(hwnd_, bits);
    ctx_ = Image_Get_Context(hwnd_);
  }
  ~ImageWindow() {
    Image_Destroy(hwnd_);
    DestroyWindow(hwnd_);
  }
  ImageWindow(const ImageWindow&) = delete;
  ImageWindow& operator=(const ImageWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  IMAGE_CONTEXT* ctx() const { return ctx_; }
  int result() const { return result_; }

  // Pixel of the window's screen image (the client area as shown).
  COLORREF Screen(int x, int y) const {
    auto image = plat::WindowScreenImage(hwnd_, true);
    std::lock_guard lock(image->mutex());
    return plat::PixelToColor(image->image().pixel(x, y));
  }
  // Pixel of the off-screen bitmap.
  COLORREF Cache(int x, int y) const { return GetPixel(ctx_->mem_dc, x, y); }
  // Paints the whole screen image with one colour.
  void FillScreen(COLORREF c) const {
    auto image = plat::WindowScreenImage(hwnd_, true);
    std::lock_guard lock(image->mutex());
    image->image().fill(plat::ColorToPixel(c));
  }
  void FillCache(COLORREF c) const {
    for (int y = 0; y < ctx_->height; ++y)
      for (int x = 0; x < ctx_->width; ++x) SetPixel(ctx_->mem_dc, x, y, c);
  }

 private:
  HWND hwnd_;
  int result_ = 0;
  IMAGE_CONTEXT* ctx_ = nullptr;
};
