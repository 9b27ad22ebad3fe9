/*
 * Drives device contexts, GDI objects, DIB sections and surfaces through their public calls, then
 * reads attributes or pixels back to check the result. Most tests draw through a TestImage or a
 * context made over a GdiSurface. DibImage instead keeps a pointer to its section's raw words,
 * which shows the top byte that a COLORREF leaves out. Tests that change the span loops put the
 * former setting back after drawing. The thread tests share a surface or a context handle and
 * order their steps with joins and promises.
 */
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/gdi/colour.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/tests/test_image.h"
#include "platform/gdi/text.h"

TEST(Colours, WordsAreBlueGreenRedAndConvertOnceToQt) {
  // A COLORREF holds red in its low byte, while a pixel word holds blue there and has a top byte
  // of 0xFF. So 0x00563412 and 0xFF123456 are the same colour with red and blue swapped, and both
  // directions of the conversion must agree.
  EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x00563412u);
  EXPECT_EQ(plat::ColorToPixel(RGB(0x12, 0x34, 0x56)), 0xFF123456u);
  EXPECT_EQ(plat::PixelToColor(0xFF123456u), RGB(0x12, 0x34, 0x56));
  // A pixel set through the context is red in Qt's image.
  auto surface = plat::GdiSurface::Create(2, 1);
  HDC dc = plat::CreateSurfaceDC(surface);
  SetPixel(dc, 1, 0, RGB(255, 0, 0));
  EXPECT_EQ(surface->image().pixel(1, 0), 0xFFFF0000u);
  DeleteDC(dc);
}

TEST(Colours, SystemColoursAreFixed) {
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
  EXPECT_EQ(GetSysColor(COLOR_BTNHILIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
  // An index outside the known set gives 0, the same value as black, so a caller can't tell the
  // two apart.
  EXPECT_EQ(GetSysColor(99), 0u);
}

TEST(Contexts, CapabilitiesDescribeATrueColourDisplayWithoutPalette) {
  TestImage img(120, 80);
  EXPECT_EQ(GetDeviceCaps(img.dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(img.dc, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(img.dc, HORZRES), 120);
  EXPECT_EQ(GetDeviceCaps(img.dc, VERTRES), 80);
  EXPECT_EQ(GetDeviceCaps(img.dc, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(img.dc, SIZEPALETTE), 0);
  // Palettes are accepted and change nothing.
  LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
  HPALETTE pal = CreatePalette(&lp);
  // SelectPalette returns the palette selected before, so a non-null result means a new context
  // already holds one.
  EXPECT_NE(SelectPalette(img.dc, pal, FALSE), nullptr);
  EXPECT_EQ(RealizePalette(img.dc), 0u);
  // This colour differs from the palette's only entry, (1, 2, 3), by one step of blue. If drawing
  // matched colours to the palette, it would read back as that entry.
  SetPixel(img.dc, 0, 0, RGB(1, 2, 4));
  EXPECT_EQ(GetPixel(img.dc, 0, 0), RGB(1, 2, 4));
  DeleteObject(pal);
}

TEST(Contexts, SaveAndRestoreBringBackTheWholeState) {
  TestImage img(10, 10);
  HPEN red = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
  HGDIOBJ stockPen = SelectObject(img.dc, red);
  SetTextColor(img.dc, RGB(1, 1, 1));
  int level = SaveDC(img.dc);
  EXPECT_EQ(level, 1);
  SelectObject(img.dc, GetStockObject(WHITE_PEN));
  SetTextColor(img.dc, RGB(2, 2, 2));
  SetROP2(img.dc, R2_XORPEN);
  SetBkMode(img.dc, TRANSPARENT);
  // With the window origin at (5, 5), the clip rectangle set next covers only device pixel (0, 0).
  // The clip box check at the end therefore notices if this clip outlives the restore.
  SetWindowOrgEx(img.dc, 5, 5, nullptr);
  IntersectClipRect(img.dc, 5, 5, 6, 6);
  EXPECT_EQ(SaveDC(img.dc), 2);
  SetTextColor(img.dc, RGB(3, 3, 3));
  // A negative argument counts back from the newest save: -1 pops level 2, so the text colour goes
  // from 3, 3, 3 to 2, 2, 2.
  EXPECT_TRUE(RestoreDC(img.dc, -1));
  EXPECT_EQ(GetTextColor(img.dc), RGB(2, 2, 2));
  // A positive argument names a level outright. Restoring level 1 also removes it from the stack,
  // which is why the last RestoreDC fails.
  EXPECT_TRUE(RestoreDC(img.dc, level));
  EXPECT_EQ(GetCurrentObject(img.dc, OBJ_PEN), static_cast<HGDIOBJ>(red));
  EXPECT_EQ(GetTextColor(img.dc), RGB(1, 1, 1));
  EXPECT_EQ(GetROP2(img.dc), R2_COPYPEN);
  EXPECT_EQ(GetBkMode(img.dc), OPAQUE);
  POINT org;
  GetWindowOrgEx(img.dc, &org);
  EXPECT_EQ(org.x, 0);
  RECT box;
  EXPECT_EQ(GetClipBox(img.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 10);
  EXPECT_FALSE(RestoreDC(img.dc, -1));  // nothing saved any more
  // The first pen goes back in so that the red one is no longer selected when it is deleted.
  SelectObject(img.dc, stockPen);
  DeleteObject(red);
}

TEST(Contexts, OriginsMoveLogicalCoordinates) {
  TestImage img(10, 10);
  SetWindowOrgEx(img.dc, 10, 20, nullptr);
  SetViewportOrgEx(img.dc, 2, 3, nullptr);
  // Device position is logical minus window origin plus viewport origin: x is 11 - 10 + 2 = 3 and
  // y is 22 - 20 + 3 = 5.
  SetPixel(img.dc, 11, 22, 0);
  EXPECT_EQ(GetPixel(img.dc, 11, 22), 0u);
  POINT p{11, 22};
  LPtoDP(img.dc, &p, 1);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 5);
  DPtoLP(img.dc, &p, 1);
  EXPECT_EQ(p.x, 11);
  OffsetViewportOrgEx(img.dc, 1, 0, nullptr);
  // The viewport now starts at x 3, so logical x 10 reaches the same device pixel: 10 - 10 + 3 =
  // 3.
  EXPECT_EQ(GetPixel(img.dc, 10, 22), 0u);
  SetWindowOrgEx(img.dc, 0, 0, nullptr);
  SetViewportOrgEx(img.dc, 0, 0, nullptr);
  // With both origins back at zero, logical and device coordinates agree, and the one black pixel
  // must be at its device position.
  EXPECT_EQ(img.Where(0), (PixelSet{{3, 5}}));
}

TEST(Objects, SelectReturnsThePreviousAndDeletedObjectsStayUsableWhileSelected) {
  TestImage img(6, 1);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(img.dc, pen);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);  // the handle is gone ...
  MoveToEx(img.dc, 0, 0, nullptr);
  // LineTo leaves out its end point, so this paints x 0 to 2 and the check below reads the last
  // painted pixel.
  LineTo(img.dc, 3, 0);
  EXPECT_EQ(img.At(2, 0), RGB(0, 0, 255));  // ... the pen lives on in the context
  EXPECT_FALSE(DeleteObject(pen));
  // A deleted handle can't be selected again, even though the context still draws with the pen
  // behind it.
  EXPECT_EQ(SelectObject(img.dc, pen), nullptr);
  // Stock objects survive deletion.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), OBJ_BRUSH);
  // A window-like context cannot take a bitmap.
  auto surface = plat::GdiSurface::Create(2, 2);
  HDC wdc = plat::CreateSurfaceDC(surface);
  HBITMAP bm = CreateBitmap(2, 2, 1, 32, nullptr);
  EXPECT_EQ(SelectObject(wdc, bm), nullptr);
  EXPECT_EQ(GetObjectType(wdc), OBJ_DC);
  EXPECT_EQ(GetObjectType(img.dc), OBJ_MEMDC);
  DeleteObject(bm);
  DeleteDC(wdc);
}

TEST(Objects, DescriptionsComeBackThroughGetObject) {
  HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  LOGPEN lp;
  // GetObject returns the number of bytes it wrote, so comparing with the structure's size proves
  // that lp was filled before its fields are read.
  ASSERT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  HPEN wide = CreatePen(PS_DOT, 4, 0);  // wide pens are solid
  GetObject(wide, sizeof lp, &lp);
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_SOLID));
  EXPECT_EQ(lp.lopnWidth.x, 4);
  LOGFONT lf{};
  lf.lfHeight = -13;
  lf.lfWeight = FW_BOLD;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirect(&lf);
  LOGFONT back{};
  ASSERT_EQ(GetObject(font, sizeof back, &back), static_cast<int>(sizeof back));
  EXPECT_EQ(back.lfHeight, -13);
  EXPECT_STREQ(back.lfFaceName, "Arial");
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, nullptr);
  BITMAP bm;
  GetObject(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // Eight one-bit pixels need one byte, but BITMAP rows are padded to 16 bits, which gives 2.
  EXPECT_EQ(bm.bmWidthBytes, 2);
  // A fresh memory context makes monochrome compatible bitmaps.
  HDC mem = CreateCompatibleDC(nullptr);
  // A new memory context starts with a one-pixel monochrome bitmap selected, and the compatible
  // bitmap takes its depth from that.
  HBITMAP compat = CreateCompatibleBitmap(mem, 4, 4);
  GetObject(compat, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{pen, wide, font, mono, compat}) EXPECT_TRUE(DeleteObject(o));
  DeleteDC(mem);
}

TEST(Objects, DibSectionPixelsAreSharedWithTheBitmap) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = 3;
  // A negative height makes the rows top-down, so the word for (x, y) is at y * 3 + x. Index 4 is
  // then (1, 1) and index 2 is (2, 0).
  info.bmiHeader.biHeight = -2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bm, nullptr);
  auto* px = static_cast<std::uint32_t*>(bits);
  px[4] = 0x00112233;  // x 1, y 1
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, bm);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0x11, 0x22, 0x33));
  SetPixel(dc, 2, 0, RGB(0xAA, 0xBB, 0xCC));
  EXPECT_EQ(px[2] & 0xFFFFFF, 0xAABBCCu);
  // Turning the height positive asks for a bottom-up section, which CreateDIBSection refuses here
  // with a null handle.
  info.bmiHeader.biHeight = 2;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  DeleteDC(dc);
  DeleteObject(bm);
}

namespace {

// A 32-bit top-down DIB section selected into a memory context, its words
// set to a pattern of 0x00RRGGBB colours.
struct DibImage {
  DibImage(int w, int h) : w(w), h(h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bm = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    words = static_cast<std::uint32_t*>(bits);
    // The multiplier is odd, so no two words repeat within 24 bits, and the mask starts each top
    // byte at zero. Word 0 is 0 and word 1 is 0x9E3779.
    for (int i = 0; i < w * h; ++i) words[i] = (static_cast<std::uint32_t>(i) * 0x9E3779u) & 0xFFFFFFu;
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bm);
  }
  // The order matters: the old bitmap is selected back while the context still exists, which frees
  // bm from the context before it is deleted.
  ~DibImage() {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  // A copy would hold the same handles, and both destructors would then delete them.
  DibImage(const DibImage&) = delete;
  DibImage& operator=(const DibImage&) = delete;
  // Returns a snapshot, not a view, so that a later drawing can be compared with it. Rows of
  // 32-bit pixels have no padding, so w * h words cover the image.
  std::vector<std::uint32_t> Words() const { return {words, words + w * h}; }

  int w, h;
  // Points into memory that belongs to the section, so it is valid only while bm exists.
  std::uint32_t* words = nullptr;
  HBITMAP bm = nullptr;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
};

// Pixels of a 24-bit bottom-up DIB of 8 x 8, for the DIB transfers.
struct Dib24 {
  BITMAPINFO info{};
  // A row of 8 pixels takes 24 bytes, already a multiple of four, so no padding is needed.
  std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(8 * 8 * 3, 0x5A);
  Dib24() {
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = 8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
  }
};

}  // namespace

using plat::gdi::SpanLoops;

TEST(Objects, DibSectionWordsKeepATopByteOfZeroWhateverDraws) {
  // Every kind of writer into the section's memory: pixels, spans, patterns,
  // raster operations, masks (wide pens, smoothed text) and transfers.
  TestImage colour(16, 16), mono(16, 16, RGB(255, 255, 255), true);
  colour.Noise();
  // One black pixel among the white ones makes the monochrome transfer deliver both the text and
  // the background colour.
  SetPixel(mono.dc, 3, 3, 0);
  struct Writer {
    const char* name;
    std::function<void(HDC)> draw;
  } writers[] = {
      {"SetPixel", [](HDC dc) { SetPixel(dc, 3, 4, RGB(9, 8, 7)); }},
      {"FillRect", [](HDC dc) {
         RECT r{1, 1, 9, 7};
         HBRUSH b = CreateSolidBrush(RGB(200, 100, 50));
         FillRect(dc, &r, b);
         DeleteObject(b);
       }},
      {"hatch", [](HDC dc) {
         Selected b(dc, CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 255)));
         SetBkMode(dc, TRANSPARENT);
         PatBlt(dc, 0, 0, 16, 16, PATCOPY);
       }},
      {"xor line", [](HDC dc) {
         Selected p(dc, CreatePen(PS_DOT, 0, RGB(255, 255, 255)));
         // Xor is the risky case for the top byte: a pen word of 0xFFFFFFFF applied whole would
         // turn 0x00 into 0xFF.
         SetROP2(dc, R2_XORPEN);
         MoveToEx(dc, 0, 2, nullptr);
         LineTo(dc, 15, 13);
       }},
      {"wide pen", [](HDC dc) {
         Selected p(dc, CreatePen(PS_SOLID, 5, RGB(1, 1, 1)));
         MoveToEx(dc, 2, 2, nullptr);
         LineTo(dc, 12, 9);
       }},
      {"Ellipse", [](HDC dc) { Ellipse(dc, 1, 1, 14, 12); }},
      {"InvertRect", [](HDC dc) {
         RECT r{0, 0, 16, 16};
         InvertRect(dc, &r);
       }},
      {"DrawFocusRect", [](HDC dc) {
         RECT r{2, 2, 12, 12};
         DrawFocusRect(dc, &r);
       }},
      {"FloodFill", [](HDC dc) { ExtFloodFill(dc, 5, 5, GetPixel(dc, 5, 5), FLOODFILLSURFACE); }},
      {"TextOut", [](HDC dc) {
         Selected f(dc, CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
         SetTextColor(dc, RGB(250, 240, 10));
         SetBkMode(dc, TRANSPARENT);
         TextOut(dc, 0, 0, "Wg", 2);
       }},
      {"DSTINVERT", [](HDC dc) { PatBlt(dc, 0, 0, 16, 16, DSTINVERT); }},
      {"BitBlt", [&](HDC dc) { BitBlt(dc, 0, 0, 16, 16, colour.dc, 0, 0, SRCCOPY); }},
      {"SRCINVERT", [&](HDC dc) { BitBlt(dc, 0, 0, 16, 16, colour.dc, 0, 0, SRCINVERT); }},
      {"StretchBlt", [&](HDC dc) { StretchBlt(dc, 0, 0, 16, 16, colour.dc, 15, 0, -8, 8, SRCCOPY); }},
      {"itself", [](HDC dc) { BitBlt(dc, 1, 1, 15, 15, dc, 0, 0, SRCCOPY); }},
      {"monochrome", [&](HDC dc) { BitBlt(dc, 0, 0, 16, 16, mono.dc, 0, 0, SRCCOPY); }},
      {"StretchDIBits", [](HDC dc) {
         Dib24 dib;
         StretchDIBits(dc, 0, 0, 16, 16, 0, 0, 8, 8, dib.bits.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY);
       }},
  };
  for (const Writer& w : writers)
    for (SpanLoops loops : {SpanLoops::Widest, SpanLoops::None}) {
      // Each run gets a fresh section, so a stray top byte is blamed on the writer that left it.
      DibImage dib(16, 16);
      const std::vector<std::uint32_t> before = dib.Words();
      const SpanLoops was = plat::gdi::SetSpanLoops(loops);
      w.draw(dib.dc);
      plat::gdi::SetSpanLoops(was);
      const std::vector<std::uint32_t> after = dib.Words();
      // A writer that drew nothing would pass the top byte check without testing anything, so some
      // word has to change.
      EXPECT_NE(after, before) << w.name;
      int opaque = 0;
      // Counting the bad words gives one failure per writer and loop setting instead of up to 256.
      for (std::uint32_t word : after) opaque += (word >> 24) != 0;
      EXPECT_EQ(opaque, 0) << w.name;
    }
}

TEST(Objects, TransfersOutOfADibSectionGiveOrdinaryPixels) {
  DibImage dib(8, 8);
  // Word 9 is row 1, column 1 of an 8-wide image. Its value is 9 * 0x9E3779 cut to 24 bits,
  // 0x8FF341, so the colour is RGB(0x8F, 0xF3, 0x41).
  const COLORREF first = plat::PixelToColor(dib.words[9]);  // (1, 1)
  for (SpanLoops loops : {SpanLoops::Widest, SpanLoops::None}) {
    const SpanLoops was = plat::gdi::SetSpanLoops(loops);
    TestImage copy(8, 8), stretched(16, 16);
    BitBlt(copy.dc, 0, 0, 8, 8, dib.dc, 0, 0, SRCCOPY);
    StretchBlt(stretched.dc, 0, 0, 16, 16, dib.dc, 0, 0, 8, 8, SRCCOPY);
    plat::gdi::SetSpanLoops(was);
    EXPECT_EQ(copy.At(1, 1), first);
    // At double size, the centre of destination pixel 2 maps to 2.5 * 8 / 16 = 1.25, which is
    // source pixel 1 on both axes.
    EXPECT_EQ(stretched.At(2, 2), first);
    for (HDC dc : {copy.dc, stretched.dc}) {
      auto surface = plat::SurfaceOfDC(dc);
      // The surface's mutex is held for as long as its image is read directly, without going
      // through a GDI call.
      std::lock_guard lock(surface->mutex());
      const QImage& img = surface->image();
      // The words themselves: Qt's pixel() would add the byte when reading.
      for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) ASSERT_EQ(row[x] >> 24, 0xFFu) << x << "," << y;
      }
    }
  }
}

TEST(Threads, ContextsOnOneSurfaceFromTwoThreadsDoNotLoseUpdates) {
  // Each thread xors a full-width line an even number of times, so with
  // whole operations the picture comes back; interleaved pixel updates
  // would leave traces.
  auto surface = plat::GdiSurface::Create(512, 4);
  HDC setup = plat::CreateSurfaceDC(surface);
  HBRUSH grey = CreateSolidBrush(RGB(90, 90, 90));
  RECT all{0, 0, 512, 4};
  FillRect(setup, &all, grey);
  // Each worker makes its own context and pen, so the surface is the only drawing state they
  // share. The two colours use different channels of the same 32-bit word, so a write based on a
  // stale read would undo the other thread's xor.
  auto worker = [&](COLORREF colour) {
    HDC dc = plat::CreateSurfaceDC(surface);
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    SelectObject(dc, pen);
    SetROP2(dc, R2_XORPEN);
    for (int i = 0; i < 400; ++i) {
      MoveToEx(dc, 0, 1, nullptr);
      // The end point is left out, so ending at 512 covers x 0 to 511, the full width.
      LineTo(dc, 512, 1);
    }
    DeleteDC(dc);
    DeleteObject(pen);
  };
  std::thread a(worker, RGB(255, 0, 0)), b(worker, RGB(0, 255, 255));
  // Both threads must finish before the pixels are read, since the line is only back to grey after
  // an even number of xors from each.
  a.join();
  b.join();
  for (int x = 0; x < 512; ++x) ASSERT_EQ(GetPixel(setup, x, 1), RGB(90, 90, 90)) << x;
  DeleteDC(setup);
  DeleteObject(grey);
}

TEST(Threads, ADeletedContextStopsWorkingInEveryThreadThatUsedIt) {
  // Both threads use the context, so both have looked it up before.
  HDC dc = CreateCompatibleDC(nullptr);
  SetBkColor(dc, RGB(1, 2, 3));
  // The promises fix the order: the other thread reads once, this thread deletes the context, then
  // the other thread reads again. Without them the second read could come before the deletion.
  std::promise<void> used, deleted;
  COLORREF seenBefore = 0, seenAfter = 0;
  std::thread other([&] {
    seenBefore = GetBkColor(dc);
    used.set_value();
    deleted.get_future().wait();
    seenAfter = GetBkColor(dc);
  });
  used.get_future().wait();
  EXPECT_TRUE(DeleteDC(dc));
  deleted.set_value();
  // Joining first makes it sound to read the two plain variables the other thread wrote.
  other.join();
  EXPECT_EQ(seenBefore, RGB(1, 2, 3));
  EXPECT_EQ(seenAfter, CLR_INVALID);
  EXPECT_EQ(GetBkColor(dc), CLR_INVALID);
  EXPECT_FALSE(DeleteDC(dc));
  // Contexts made one after another, often at a freed one's address, each
  // start from the defaults; a handle of another kind is no context.
  for (int i = 0; i < 50; ++i) {
    HDC fresh = i % 2 ? CreateCompatibleDC(nullptr) : plat::CreateSurfaceDC(plat::GdiSurface::Create(2, 2));
    // SetBkColor returns the former colour, so white proves a fresh start. State left over from
    // the previous round would show up as RGB(i - 1, 0, 0).
    ASSERT_EQ(SetBkColor(fresh, RGB(i, 0, 0)), RGB(255, 255, 255)) << i;
    ASSERT_EQ(GetBkColor(fresh), RGB(i, 0, 0));
    DeleteDC(fresh);
    HBRUSH brush = CreateSolidBrush(RGB(0, i, 0));
    EXPECT_EQ(GetBkColor(reinterpret_cast<HDC>(brush)), CLR_INVALID);
    DeleteObject(brush);
  }
}

TEST(Surfaces, AdoptedImagesTakeTheirFormatAndResizeKeepsThePixels) {
  QImage argb(4, 3, QImage::Format_ARGB32);
  argb.fill(0xFF102030u);
  auto surface = plat::GdiSurface::Adopt(argb);
  EXPECT_EQ(surface->image().format(), QImage::Format_RGB32);
  HDC dc = plat::CreateSurfaceDC(surface);
  EXPECT_EQ(GetPixel(dc, 3, 2), RGB(0x10, 0x20, 0x30));
  SetPixel(dc, 1, 1, RGB(1, 2, 3));
  // Going from 4 x 3 to 6 x 2 keeps the shared 4 x 2 corner, adds columns 4 and 5 and drops row 2.
  // That is why (1, 2) then reads as CLR_INVALID.
  surface->Resize(6, 2);
  // The context was made before the resize, so it has to report the surface's current width, not
  // the one it started with.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 6);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc, 5, 0), 0u);  // new area is black
  EXPECT_EQ(GetPixel(dc, 1, 2), CLR_INVALID);
  EXPECT_EQ(plat::SurfaceOfDC(dc), surface);
  HBITMAP bm = plat::CreateBitmapOnSurface(surface);
  // The bitmap refers to the very same surface object and not to a copy of its pixels.
  EXPECT_EQ(plat::SurfaceOfBitmap(bm), surface);
  DeleteObject(bm);
  DeleteDC(dc);
}
