// Pictures registered as module resources, loaded at their own and at
// other sizes, and drawn: icons blended by their alpha, the embossed look,
// texts in a state, button frames.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/module.h"
#include "platform/gdi/bitmap_file.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/draw_state.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace {

// The ids must differ from each other and from 999, which the tests use as an id with nothing
// registered.
constexpr int kIcon = 501, kCursor = 502, kBitmap = 503, kDotIcon = 504;
// No picture registered here contains this blue, so a pixel that still reads kBack was either left
// alone or covered by a transparent part.
constexpr COLORREF kBack = RGB(0, 0, 200);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Packs a number into a pointer, the way Win32 passes resource ids where a name is expected. The
// result must not be read as a string.
const char* Id(int id) { return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id)); }

// 40 x 20, opaque red but for a transparent left half.
QImage HalfIcon() {
  // Neither square nor 32 x 32, so the picture's own size, the system size and a stretch in one
  // direction all give different results.
  QImage image(40, 20, QImage::Format_ARGB32);
  image.fill(qRgba(255, 0, 0, 255));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) image.setPixel(x, y, qRgba(0, 0, 0, 0));
  return image;
}

// 4 x 4, transparent but for a black pixel at (1, 1) and a white one at (2, 2).
QImage DotIcon() {
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(qRgba(0, 0, 0, 0));
  image.setPixel(1, 1, qRgba(0, 0, 0, 255));
  image.setPixel(2, 2, qRgba(255, 255, 255, 255));
  return image;
}

class Resources : public ::testing::Test {
 protected:
  // GoogleTest runs this once for each suite built on the fixture, so the parameterised suites
  // below register the same ids again when they start.
  static void SetUpTestSuite() {
    plat::RegisterIconResource(nullptr, kIcon, HalfIcon());
    plat::RegisterIconResource(nullptr, kDotIcon, DotIcon());
    QImage cursor(16, 16, QImage::Format_ARGB32);
    cursor.fill(qRgba(0, 255, 0, 255));
    plat::RegisterCursorResource(nullptr, kCursor, cursor, POINT{3, 4});
    QImage bitmap(6, 3, QImage::Format_RGB32);
    bitmap.fill(qRgb(10, 20, 30));
    // One pixel differs from the fill, so the colour mapping test can show that a colour outside
    // the map is kept.
    bitmap.setPixel(0, 0, qRgb(1, 2, 3));
    plat::RegisterBitmapResource(nullptr, kBitmap, bitmap);
  }

  // Each test gets its own 64 x 64 bitmap filled with kBack, so drawing from one test cannot
  // satisfy the checks of another.
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateBitmap(64, 64, 1, 32, nullptr);
    old_ = SelectObject(dc_, bitmap_);
    const RECT all{0, 0, 64, 64};
    HBRUSH back = CreateSolidBrush(kBack);
    FillRect(dc_, &all, back);
    DeleteObject(back);
  }
  void TearDown() override {
    // The bitmap has to leave the context first, because GDI does not delete a bitmap that is
    // still selected.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  // Since info starts zeroed, a call that fills in nothing yields a size of 0 x 0, which matches
  // no expected size.
  GetObject(bitmap, sizeof info, &info);
  return SIZE{info.bmWidth, info.bmHeight};
}

// cx, cy and flags are passed to LoadImage; size and hotSpot are what the loaded picture must then
// report.
struct LoadCase {
  const char* name;
  UINT type;
  int id;
  int cx, cy;
  UINT flags;
  SIZE size;
  POINT hotSpot;
};

// A zero cx or cy keeps the picture's own measure in that direction, unless LR_DEFAULTSIZE asks
// for 32 x 32. An icon's hot spot is its centre, so 80 x 20 gives (40, 10). A cursor's registered
// hot spot scales with it: from 16 to 32 pixels, (3, 4) becomes (6, 8).
const LoadCase kLoads[] = {
    {"IconAtItsOwnSize", IMAGE_ICON, kIcon, 0, 0, 0, {40, 20}, {20, 10}},
    {"IconAtTheSystemSize", IMAGE_ICON, kIcon, 0, 0, LR_DEFAULTSIZE, {32, 32}, {16, 16}},
    {"IconScaled", IMAGE_ICON, kIcon, 80, 0, 0, {80, 20}, {40, 10}},
    {"CursorKeepsItsHotSpot", IMAGE_CURSOR, kCursor, 0, 0, 0, {16, 16}, {3, 4}},
    {"CursorScaledMovesItsHotSpot", IMAGE_CURSOR, kCursor, 32, 32, 0, {32, 32}, {6, 8}},
};

class ResourceLoads : public Resources, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ResourceLoads, SizeAndHotSpot) {
  const LoadCase& c = GetParam();
  auto icon = static_cast<HICON>(LoadImage(nullptr, Id(c.id), c.type, c.cx, c.cy, c.flags));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_EQ(info.fIcon, c.type == IMAGE_ICON ? TRUE : FALSE);
  EXPECT_EQ(info.xHotspot, static_cast<DWORD>(c.hotSpot.x));
  EXPECT_EQ(info.yHotspot, static_cast<DWORD>(c.hotSpot.y));
  EXPECT_EQ(BitmapSize(info.hbmColor).cx, c.size.cx);
  EXPECT_EQ(BitmapSize(info.hbmColor).cy, c.size.cy);
  EXPECT_EQ(BitmapSize(info.hbmMask).cx, c.size.cx);
  // The two bitmaps belong to the caller and are deleted separately from the icon.
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(GetIconInfo(icon, &info));  // gone
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, ResourceLoads, ::testing::ValuesIn(kLoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Resources, MissingPicturesAndOtherModulesGiveNothing) {
  EXPECT_EQ(LoadImage(nullptr, Id(999), IMAGE_ICON, 0, 0, 0), nullptr);
  EXPECT_EQ(LoadImage(nullptr, Id(kIcon), IMAGE_CURSOR, 0, 0, 0), nullptr);  // an icon is no cursor
  EXPECT_EQ(LoadImage(nullptr, Id(kBitmap), IMAGE_ICON, 0, 0, 0), nullptr);
  int elsewhere = 0;
  // The address of a local variable serves as a module handle that differs from the program's.
  const auto otherModule = reinterpret_cast<HINSTANCE>(&elsewhere);
  EXPECT_EQ(LoadIcon(otherModule, Id(kIcon)), nullptr);
  EXPECT_EQ(LoadBitmap(otherModule, Id(kBitmap)), nullptr);
  // The program is found by its handle as well as by null.
  HICON icon = LoadIcon(plat::ProgramModule(), Id(kIcon));
  EXPECT_NE(icon, nullptr);
  EXPECT_EQ(AfxFindResourceHandle(Id(kIcon), RT_GROUP_ICON), plat::ProgramModule());
  EXPECT_FALSE(plat::HasImageResource(otherModule, Id(kIcon), RT_GROUP_ICON));
}

// LoadIcon gives the same handle for the same id, and DestroyIcon reports success yet leaves the
// picture usable. An icon from LoadImage without a sharing flag is really gone after that call, as
// SizeAndHotSpot checks.
TEST_F(Resources, SharedIconsOutliveDestroy) {
  HICON first = LoadIcon(nullptr, Id(kIcon));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LoadIcon(nullptr, Id(kIcon)), first);
  EXPECT_TRUE(DestroyIcon(first));
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(first, &info));
  // The width is 32 and not 40 because LoadIcon loads at the system size.
  EXPECT_EQ(BitmapSize(info.hbmColor).cx, 32);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
}

TEST_F(Resources, IconInfoMaskIsSetWhereThePictureIsTransparent) {
  auto icon = static_cast<HICON>(LoadImage(nullptr, Id(kIcon), IMAGE_ICON, 0, 0, 0));
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  HDC reader = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(reader, info.hbmMask);
  // x = 5 lies in the transparent left half and x = 30 in the red right half. The mask is white
  // where the picture is transparent, and the colour bitmap is black there.
  EXPECT_EQ(GetPixel(reader, 5, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(reader, 30, 5), RGB(0, 0, 0));
  // The return value is ignored because old already holds the context's first bitmap, the one to
  // put back before the context is deleted.
  SelectObject(reader, info.hbmColor);
  EXPECT_EQ(GetPixel(reader, 5, 5), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(reader, 30, 5), kRed);
  SelectObject(reader, old);
  DeleteDC(reader);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  DestroyIcon(icon);
}

TEST_F(Resources, BitmapsLoadAsTheyWereRegisteredOrColourMapped) {
  HBITMAP bitmap = LoadBitmap(nullptr, Id(kBitmap));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(BitmapSize(bitmap).cx, 6);
  EXPECT_EQ(BitmapSize(bitmap).cy, 3);
  // Each entry is a pair, the colour to replace and then its replacement.
  const COLORMAP map[] = {{RGB(10, 20, 30), RGB(200, 100, 50)}};
  HBITMAP mapped = CreateMappedBitmap(nullptr, kBitmap, 0, map, 1);
  ASSERT_NE(mapped, nullptr);
  HDC reader = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(reader, bitmap);
  EXPECT_EQ(GetPixel(reader, 3, 1), RGB(10, 20, 30));
  SelectObject(reader, mapped);
  EXPECT_EQ(GetPixel(reader, 3, 1), RGB(200, 100, 50));
  EXPECT_EQ(GetPixel(reader, 0, 0), RGB(1, 2, 3));  // not in the map
  SelectObject(reader, old);
  DeleteDC(reader);
  DeleteObject(bitmap);
  DeleteObject(mapped);
  EXPECT_EQ(CreateMappedBitmap(nullptr, 999, 0, map, 1), nullptr);
}

TEST_F(Resources, DrawIconScalesToTheSystemSizeAndKeepsTransparentPixels) {
  auto icon = static_cast<HICON>(LoadImage(nullptr, Id(kIcon), IMAGE_ICON, 0, 0, 0));  // 40 x 20
  // The 40 x 20 icon becomes 32 x 32 and covers 5 to 36 both ways. Its transparent half shrinks to
  // 16 columns, 5 to 20, so red starts at 21.
  ASSERT_TRUE(DrawIcon(dc_, 5, 5, icon));
  EXPECT_EQ(GetPixel(dc_, 5, 5), kBack);     // transparent left half
  EXPECT_EQ(GetPixel(dc_, 20, 36), kBack);
  EXPECT_EQ(GetPixel(dc_, 21, 5), kRed);     // right half, 32 x 32 in all
  EXPECT_EQ(GetPixel(dc_, 36, 36), kRed);
  EXPECT_EQ(GetPixel(dc_, 37, 36), kBack);
  EXPECT_EQ(GetPixel(dc_, 36, 37), kBack);
  DestroyIcon(icon);
}

// Icon (1, 1) is black, (2, 2) white, the rest transparent; drawn at (10, 10).
TEST_F(Resources, DrawStateDrawsIconsAsTheyAreOrEmbossed) {
  auto icon = static_cast<HICON>(LoadImage(nullptr, Id(kDotIcon), IMAGE_ICON, 0, 0, 0));
  ASSERT_TRUE(DrawState(dc_, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 10, 10, 0, 0, DST_ICON));
  EXPECT_EQ(GetPixel(dc_, 11, 11), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 12, 12), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc_, 10, 10), kBack);

  // Only the black pixel counts as ink. Icon pixel (1, 1) gives the shadow at (31, 11) and its
  // highlight at (32, 12). Were white ink too, its own highlight would land on (33, 13).
  ASSERT_TRUE(DrawState(dc_, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 30, 10, 0, 0,
                        DST_ICON | DSS_DISABLED));
  EXPECT_EQ(GetPixel(dc_, 31, 11), GetSysColor(COLOR_3DSHADOW));     // ink in place
  EXPECT_EQ(GetPixel(dc_, 32, 12), GetSysColor(COLOR_3DHILIGHT));    // ink one down and right
  EXPECT_EQ(GetPixel(dc_, 33, 13), kBack);                           // white is no ink
  EXPECT_EQ(GetPixel(dc_, 30, 10), kBack);

  // A size smaller than the icon cuts it; it does not scale it.
  ASSERT_TRUE(DrawState(dc_, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 10, 30, 2, 2, DST_ICON));
  EXPECT_EQ(GetPixel(dc_, 11, 31), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 12, 32), kBack);
  DestroyIcon(icon);
}

TEST_F(Resources, DrawStateTextFollowsPrefixesAndEmbossesWhenDisabled) {
  // The text is checked through the log of what was drawn, not through pixels, so the result does
  // not depend on the shapes of a font.
  plat::EnableTextLog(dc_, true);
  SetTextColor(dc_, kRed);
  // Set to OPAQUE so that the TRANSPARENT in the log must come from DrawState itself, and the
  // final check can show that the mode was put back.
  SetBkMode(dc_, OPAQUE);
  const char* text = "&File";
  DrawState(dc_, nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 4, 6, 50, 20, DST_PREFIXTEXT);
  DrawState(dc_, nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 4, 30, 50, 20, DST_TEXT);
  DrawState(dc_, nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 4, 40, 50, 20, DST_PREFIXTEXT | DSS_DISABLED);
  const std::vector<plat::TextLogEntry> log = plat::TextLog(dc_);
  // The two plain calls log one entry each and the disabled one logs two.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].text, "File");
  EXPECT_EQ(log[0].textColour, kRed);
  EXPECT_EQ(log[0].bkMode, TRANSPARENT);
  EXPECT_EQ(log[0].x, 4);
  EXPECT_EQ(log[0].y, 6);
  EXPECT_EQ(log[1].text, "&File");
  // The highlight is drawn first, one pixel down and right, and the shadow second, in place. In
  // the other order the highlight would cover parts of the shadow text.
  EXPECT_EQ(log[2].textColour, GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(log[2].x, 5);
  EXPECT_EQ(log[2].y, 41);
  EXPECT_EQ(log[3].textColour, GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(log[3].x, 4);
  EXPECT_EQ(log[3].y, 40);
  EXPECT_EQ(GetTextColor(dc_), kRed);  // the context is left as it was
  EXPECT_EQ(GetBkMode(dc_), OPAQUE);
}

struct FrameCase {
  const char* name;
  UINT state;
  COLORREF topLeft, bottomRight, inside;
};

class FrameControls : public Resources, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameControls, EdgesAndInside) {
  const FrameCase& c = GetParam();
  // Right and bottom are exclusive: the last pixel inside is (21, 13), and (22, 14) must keep the
  // background. (12, 8) is the middle.
  RECT r{2, 2, 22, 14};
  ASSERT_TRUE(DrawFrameControl(dc_, &r, DFC_BUTTON, c.state));
  EXPECT_EQ(GetPixel(dc_, 2, 2), c.topLeft);
  EXPECT_EQ(GetPixel(dc_, 21, 13), c.bottomRight);
  EXPECT_EQ(GetPixel(dc_, 12, 8), c.inside);
  EXPECT_EQ(GetPixel(dc_, 22, 14), kBack);  // nothing outside
  EXPECT_EQ(GetPixel(dc_, 1, 1), kBack);
}

// These colours are read during static initialisation, before the tests run, so a colour source
// left installed by a test could make the drawn colours differ from them. The corner pairs tell
// the looks apart: a push button is light at the top left and dark at the bottom right, while the
// pushed one and the plain check box are dark at the top left and light at the bottom right.
const FrameCase kFrames[] = {
    {"FlatCheckBox", DFCS_BUTTONCHECK | DFCS_FLAT, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW),
     GetSysColor(COLOR_WINDOW)},
    {"CheckBox", DFCS_BUTTONCHECK, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHILIGHT),
     GetSysColor(COLOR_WINDOW)},
    {"PushButton", DFCS_BUTTONPUSH, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW),
     GetSysColor(COLOR_BTNFACE)},
    {"PushedButton", DFCS_BUTTONPUSH | DFCS_PUSHED, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHILIGHT),
     GetSysColor(COLOR_BTNFACE)},
};

INSTANTIATE_TEST_SUITE_P(Buttons, FrameControls, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

// A kind other than DFC_BUTTON and an unsupported button state both return false, and the
// background at the rectangle's corner stays as it was.
TEST_F(Resources, FrameControlsOfOtherKindsAreRefused) {
  RECT r{0, 0, 10, 10};
  EXPECT_FALSE(DrawFrameControl(dc_, &r, 1 /* DFC_CAPTION */, 0));
  EXPECT_FALSE(DrawFrameControl(dc_, &r, DFC_BUTTON, 0x0004 /* radio */));
  EXPECT_EQ(GetPixel(dc_, 0, 0), kBack);
}

}  // namespace
