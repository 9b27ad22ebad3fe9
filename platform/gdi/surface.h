// Images that device contexts draw into.
//
// A surface is a 32-bit image (QImage::Format_RGB32, one 0xFFRRGGBB word per
// pixel; 0x00RRGGBB in the memory of a DIB section, which callers read
// directly) with its own mutex. Off-screen bitmaps, DIB sections and a window's
// screen image are all surfaces; any number of device contexts may draw into
// one surface, from any threads: every drawing call holds the surface's mutex
// while it reads or writes pixels, so calls on one surface never interleave
// inside a pixel operation. A device context itself belongs to one thread at
// a time.
//
// A monochrome surface holds only black (0xFF000000, bit 0) and white
// (0xFFFFFFFF, bit 1); colours drawn into it go to the nearer of the two, and
// blits between monochrome and colour surfaces follow the text and
// background colour rules of BitBlt.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include <QImage>

#include "platform/gdi/gdi_types.h"

namespace plat {

class GdiSurface {
 public:
  // A new surface of w x h pixels (at least 1 x 1), cleared to black
  // (monochrome: to black as well).
  static std::shared_ptr<GdiSurface> Create(int w, int h, bool monochrome = false);
  // Takes over an image (converted to RGB32 when it has another format). An
  // image built on caller memory keeps using that memory.
  static std::shared_ptr<GdiSurface> Adopt(QImage image);

  int width() const { return image_.width(); }
  int height() const { return image_.height(); }
  bool monochrome() const { return monochrome_; }
  // The top byte of every pixel word: 0xFF000000, or 0 in DIB section memory.
  std::uint32_t top() const { return top_; }

  // Pixels are read and written only while the mutex is held. Readers copy
  // the pixels they need rather than keep a shallow QImage copy: a shared
  // image would make the next drawing call detach into a private buffer.
  std::mutex& mutex() { return mutex_; }
  QImage& image() { return image_; }

  // Resizes under the lock; the kept area keeps its pixels, new ones are black.
  void Resize(int w, int h);

  explicit GdiSurface(QImage image, bool monochrome, std::uint32_t top = 0xFF000000u);

 private:
  std::mutex mutex_;
  QImage image_;
  bool monochrome_;
  std::uint32_t top_;
};

// A device context on any surface (a window's screen image, typically). It
// behaves like a window DC: its surface cannot be replaced by SelectObject.
HDC CreateSurfaceDC(std::shared_ptr<GdiSurface> surface);

// A bitmap handle on an existing surface, and the surfaces behind handles.
HBITMAP CreateBitmapOnSurface(std::shared_ptr<GdiSurface> surface);
std::shared_ptr<GdiSurface> SurfaceOfBitmap(HBITMAP bitmap);
std::shared_ptr<GdiSurface> SurfaceOfDC(HDC dc);

}  // namespace plat
