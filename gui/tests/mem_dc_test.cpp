// The double-buffering context: what reaches the target, and when.
#include <gtest/gtest.h>

#include "gui/mem_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"

namespace {

// Draws the same picture once straight onto a context and once through CMemDC, then compares the
// two targets pixel by pixel. Target gives each case its own grey surface, so a pixel nobody wrote
// is easy to tell. The CMemDC sits in an inner block because its destructor does the copying:
// checks inside the block see the target before the copy, checks after it see the result. Clip
// regions are removed before the full comparison, since GetPixel returns CLR_INVALID outside the
// clip.
constexpr int kWidth = 80, kHeight = 50;
constexpr COLORREF kGrey = RGB(90, 90, 90);

// A 32-bit memory context filled with grey.
struct Target {
  Target() {
    dc.CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    old = SelectObject(dc.m_hDC, bitmap);
    const RECT all{0, 0, kWidth, kHeight};
    dc.FillSolidRect(&all, kGrey);
  }
  ~Target() {
    // The old bitmap goes back first, because DeleteObject fails on a bitmap still selected into a
    // context.
    SelectObject(dc.m_hDC, old);
    dc.DeleteDC();
    DeleteObject(bitmap);
  }
  CDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// A picture that shows misplaced coordinates: a background, a frame, a
// diagonal and a filled block, in target coordinates.
void Draw(CDC* dc) {
  const RECT all{0, 0, kWidth, kHeight};
  dc->FillSolidRect(&all, RGB(250, 240, 200));
  const RECT block{12, 8, 40, 30};
  dc->FillSolidRect(&block, RGB(200, 30, 30));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 220));
  const RECT frame{5, 4, 70, 44};
  FrameRect(dc->m_hDC, &frame, blue);
  DeleteObject(blue);
  HPEN green = CreatePen(PS_SOLID, 1, RGB(0, 180, 0));
  HGDIOBJ oldPen = SelectObject(dc->m_hDC, green);
  MoveToEx(dc->m_hDC, 0, 0, nullptr);
  LineTo(dc->m_hDC, kWidth, kHeight);
  SelectObject(dc->m_hDC, oldPen);
  DeleteObject(green);
}

TEST(MemDC, CopiesTheBufferedPictureIntoTheClipBoxWhenDestroyed) {
  struct Row {
    // The last clip is one pixel wide: right edges are exclusive, so only column 33 may change.
    RECT clip;
  } rows[] = {{{0, 0, kWidth, kHeight}}, {{10, 6, 60, 35}}, {{33, 0, 34, kHeight}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.clip.left);
    Target direct, buffered;
    IntersectClipRect(direct.dc.m_hDC, row.clip.left, row.clip.top, row.clip.right, row.clip.bottom);
    IntersectClipRect(buffered.dc.m_hDC, row.clip.left, row.clip.top, row.clip.right, row.clip.bottom);
    Draw(&direct.dc);
    {
      CMemDC mem(&buffered.dc);
      Draw(mem);
      // Nothing shows before the copy.
      EXPECT_EQ(GetPixel(buffered.dc.m_hDC, row.clip.left, 20), kGrey);
    }
    SelectClipRgn(direct.dc.m_hDC, nullptr);
    SelectClipRgn(buffered.dc.m_hDC, nullptr);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (GetPixel(direct.dc.m_hDC, x, y) != GetPixel(buffered.dc.m_hDC, x, y)) ++differing;
    EXPECT_EQ(differing, 0);
  }
}

TEST(MemDC, DrawsStraightOnAPrintingContextAndCopiesNothing) {
  Target printer;
  // Set before CMemDC is constructed, so that its constructor sees a printing context.
  printer.dc.m_bPrinting = TRUE;
  {
    CMemDC mem(&printer.dc);
    EXPECT_EQ(mem.m_hDC, printer.dc.m_hDC);
    EXPECT_TRUE(mem.IsPrinting());
    Draw(mem);
    // (20, 20) lies in the block 12..40 by 8..30, so it is red at once, with mem still alive.
    EXPECT_EQ(GetPixel(printer.dc.m_hDC, 20, 20), RGB(200, 30, 30));
  }
  // The borrowed context is still the printer's.
  EXPECT_EQ(GetPixel(printer.dc.m_hDC, 20, 20), RGB(200, 30, 30));
  EXPECT_TRUE(SetPixelV(printer.dc.m_hDC, 1, 1, RGB(1, 2, 3)));
}

TEST(MemDC, EmptyClipBoxCopiesNothing) {
  Target target;
  // Left equals right, so the clip holds no pixel. White anywhere afterwards would mean the copy
  // had ignored the empty box.
  IntersectClipRect(target.dc.m_hDC, 30, 30, 30, 40);
  {
    CMemDC mem(&target.dc);
    const RECT all{0, 0, kWidth, kHeight};
    mem.FillSolidRect(&all, RGB(255, 255, 255));
  }
  SelectClipRgn(target.dc.m_hDC, nullptr);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(GetPixel(target.dc.m_hDC, x, y), kGrey) << x << "," << y;
}

}  // namespace
