// A memory context on a 32-bit bitmap, with pixel helpers for the tests.
#pragma once

#include <set>
#include <utility>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

using Pixel = std::pair<int, int>;  // x, y
using PixelSet = std::set<Pixel>;

struct TestImage {
  TestImage(int w, int h, COLORREF background = RGB(255, 255, 255), bool mono = false)
      : w(w), h(h) {
    dc = CreateCompatibleDC(nullptr);
    bm = CreateBitmap(w, h, 1, mono ? 1 : 32, nullptr);
    // A new memory context holds a 1 x 1 monochrome bitmap, so bm must be selected before anything
    // useful can be drawn.
    old = SelectObject(dc, bm);
    Fill(background);
  }
  ~TestImage() {
    // A bitmap cannot be deleted while a context holds it, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  // A copy would own the same handles and release them a second time.
  TestImage(const TestImage&) = delete;
  TestImage& operator=(const TestImage&) = delete;

  void Fill(COLORREF c) {
    // SetPixel obeys the window origin and the clip region, so both decide which pixels get the
    // colour.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixel(dc, x, y, c);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  PixelSet Where(COLORREF c) const {
    PixelSet out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (GetPixel(dc, x, y) == c) out.insert({x, y});
    return out;
  }
  // Pixels outside a clip region read as CLR_INVALID and are therefore counted here.
  PixelSet Not(COLORREF c) const {
    PixelSet out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (GetPixel(dc, x, y) != c) out.insert({x, y});
    return out;
  }
  // Every pixel, row by row.
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
  }
  // A repeatable pattern of distinct colours.
  void Noise(unsigned seed = 1) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Unsigned overflow wraps, so the same seed gives the same picture on each run.
        seed = seed * 1103515245u + 12345u;
        SetPixel(dc, x, y, (seed >> 8) & 0xFFFFFF);
      }
  }

  int w, h;
  HDC dc;
  HBITMAP bm;
  HGDIOBJ old;
};

// Selects an object for the lifetime of the guard, then deletes it.
struct Selected {
  // Declare the guard after the TestImage, so that it is undone while the context still exists.
  Selected(HDC dc, HGDIOBJ obj) : dc(dc), obj(obj), old(SelectObject(dc, obj)) {}
  ~Selected() {
    SelectObject(dc, old);
    DeleteObject(obj);
  }
  HDC dc;
  HGDIOBJ obj;
  HGDIOBJ old;
};

// Half-open: r and b are excluded, and an empty or reversed rectangle gives an empty set.
inline PixelSet RectPixels(int l, int t, int r, int b) {
  PixelSet s;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) s.insert({x, y});
  return s;
}
