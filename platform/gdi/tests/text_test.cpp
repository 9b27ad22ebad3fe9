/*
 * Checks text output in three ways: through the log of text calls kept for a context, through
 * measured extents and metrics, and through the pixels drawn. The log gives the position and
 * settings of each output, so layout can be tested without looking at glyphs. Expected positions
 * are computed from Extent with the same font selected, so they do not depend on the exact widths
 * of the installed fonts. Logging has to be switched on for a context before the output that is to
 * be examined.
 */
#include <cstring>

#include <QFontInfo>
#include <gtest/gtest.h>

#include "platform/gdi/tests/test_image.h"
#include "platform/gdi/text.h"

namespace {
const COLORREF kWhite = RGB(255, 255, 255);

// Escapement counts tenths of a degree counter-clockwise, so 900 runs upwards. A positive height
// is that of the cell, a negative one that of the characters. The zeroed struct and the
// LF_FACESIZE - 1 limit keep the face name terminated however long it is. The caller deletes the
// font.
HFONT Font(const char* face, int height, int weight = FW_NORMAL, int escapement = 0) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

SIZE Extent(HDC dc, const char* s) {
  SIZE sz{};
  // An ASSERT macro returns without a value, so it cannot be used in a function that returns one.
  EXPECT_TRUE(GetTextExtentPoint32(dc, s, static_cast<int>(std::strlen(s)), &sz));
  return sz;
}

// Bounds of the pixels that are not the background; empty when none.
struct Ink {
  // Start values that no image pixel reaches: the first pixel replaces them, and maxx stays -1
  // when there is none.
  int minx = 1 << 30, miny = 1 << 30, maxx = -1, maxy = -1;
  bool any() const { return maxx >= 0; }
};
Ink InkOf(const TestImage& img, COLORREF background) {
  Ink k;
  for (const Pixel& p : img.Not(background)) {
    k.minx = std::min(k.minx, p.first);
    k.maxx = std::max(k.maxx, p.first);
    k.miny = std::min(k.miny, p.second);
    k.maxy = std::max(k.maxy, p.second);
  }
  return k;
}
}  // namespace

TEST(Text, TheLogRecordsWhatWasWrittenWhereAndHow) {
  TestImage img(200, 60);
  Selected font(img.dc, Font("Arial", -16, FW_BOLD, 450));
  plat::EnableTextLog(img.dc, true);
  SetTextAlign(img.dc, TA_CENTER | TA_BASELINE);
  SetTextCharacterExtra(img.dc, 2);
  SetTextColor(img.dc, RGB(0, 0, 200));
  SetBkMode(img.dc, TRANSPARENT);
  TextOut(img.dc, 50, 40, "Depth 12.5m", 11);
  RECT r{0, 0, 100, 20};
  ExtTextOut(img.dc, 5, 6, ETO_OPAQUE | ETO_CLIPPED, &r, "ab", 2, nullptr);
  auto log = plat::TextLog(img.dc);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].call, "TextOut");
  EXPECT_EQ(log[0].text, "Depth 12.5m");
  // The logged position is the reference point passed in, not the left end that centring leads to.
  EXPECT_EQ(log[0].x, 50);
  EXPECT_EQ(log[0].y, 40);
  EXPECT_EQ(log[0].align, TA_CENTER | TA_BASELINE);
  EXPECT_EQ(log[0].font.lfHeight, -16);
  EXPECT_EQ(log[0].font.lfEscapement, 450);
  EXPECT_STREQ(log[0].font.lfFaceName, "Arial");
  EXPECT_EQ(log[0].charExtra, 2);
  EXPECT_EQ(log[0].textColour, RGB(0, 0, 200));
  EXPECT_EQ(log[0].bkMode, TRANSPARENT);
  EXPECT_EQ(log[1].call, "ExtTextOut");
  EXPECT_EQ(log[1].options, ETO_OPAQUE | ETO_CLIPPED);
  EXPECT_EQ(log[1].rect.right, 100);
  plat::ClearTextLog(img.dc);
  EXPECT_TRUE(plat::TextLog(img.dc).empty());
}

TEST(Text, DrawTextPlacesEachLineInItsRectangle) {
  TestImage img(300, 100);
  Selected font(img.dc, Font("MS Sans Serif", -11));
  plat::EnableTextLog(img.dc, true);
  SIZE file = Extent(img.dc, "File"), two = Extent(img.dc, "second line");
  RECT r{10, 20, 210, 60};
  struct Case {
    UINT format;
    int x, y;
  } cases[] = {
      {DT_LEFT | DT_TOP | DT_SINGLELINE, 10, 20},
      {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 10 + (200 - file.cx) / 2, 20 + (40 - file.cy) / 2},
      {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 210 - file.cx, 60 - file.cy},
  };
  for (const Case& c : cases) {
    plat::ClearTextLog(img.dc);
    // The length -1 means that the string ends at its terminator. The value returned is the height
    // of the one line, wherever in the rectangle it is placed.
    EXPECT_EQ(DrawText(img.dc, "&File", -1, &r, c.format), file.cy);
    auto log = plat::TextLog(img.dc);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "File");  // the prefix is taken out
    EXPECT_EQ(log[0].x, c.x) << c.format;
    EXPECT_EQ(log[0].y, c.y) << c.format;
  }
  plat::ClearTextLog(img.dc);
  EXPECT_EQ(DrawText(img.dc, "File\nsecond line", -1, &r, DT_CENTER | DT_NOPREFIX), 2 * file.cy);
  auto log = plat::TextLog(img.dc);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].text, "second line");
  EXPECT_EQ(log[1].x, 10 + (200 - two.cx) / 2);
  EXPECT_EQ(log[1].y, 20 + file.cy);
  // Measuring only: the rectangle grows to the text, nothing is drawn.
  plat::ClearTextLog(img.dc);
  // Left and top stay at 5; right and bottom, just 1 pixel away, are pushed out to the wider line
  // and to two line heights.
  RECT calc{5, 5, 6, 6};
  EXPECT_EQ(DrawText(img.dc, "File\nsecond line", -1, &calc, DT_CALCRECT), 2 * file.cy);
  EXPECT_EQ(calc.right, 5 + two.cx);
  EXPECT_EQ(calc.bottom, 5 + 2 * file.cy);
  EXPECT_TRUE(plat::TextLog(img.dc).empty());
  EXPECT_TRUE(img.Not(kWhite).size() > 0);
  // Word breaks keep each line within the width.
  plat::ClearTextLog(img.dc);
  // Room for the first two words plus 2 pixels, so the third word must go to the next line. The
  // space at the break does not appear in the logged text.
  RECT narrow{0, 0, two.cx + 2, 100};
  DrawText(img.dc, "second line second line", -1, &narrow, DT_WORDBREAK);
  log = plat::TextLog(img.dc);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].text, "second line");
}

TEST(Text, FontsFollowTheHeightRuleAndFaceMapping) {
  TestImage img(10, 10);
  TEXTMETRIC tm;
  {
    Selected f(img.dc, Font("Arial", 20));  // cell height
    ASSERT_TRUE(GetTextMetrics(img.dc, &tm));
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  }
  {
    Selected f(img.dc, Font("Arial", -20));  // character height: the cell is taller
    ASSERT_TRUE(GetTextMetrics(img.dc, &tm));
    EXPECT_GT(tm.tmHeight, 20);
    // Internal leading is the part of the cell beyond the character height, so taking it off gives
    // back the 20 asked for.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    EXPECT_EQ(Extent(img.dc, "x").cy, tm.tmHeight);
  }
  // Equal widths of the same string stand in for the same family being used; the inequalities
  // further down show that family and weight do change the width.
  auto width = [&](const char* face, int weight = FW_NORMAL) {
    Selected f(img.dc, Font(face, -14, weight));
    return Extent(img.dc, "Sonar survey 1234").cx;
  };
  EXPECT_EQ(width("Arial"), width("DejaVu Sans"));
  EXPECT_EQ(width("MS Sans Serif"), width("DejaVu Sans"));
  EXPECT_EQ(width("Microsoft Sans Serif"), width("DejaVu Sans"));
  EXPECT_EQ(width("Tahoma"), width("DejaVu Sans"));
  EXPECT_EQ(width("Times New Roman"), width("DejaVu Serif"));
  EXPECT_EQ(width("Courier New"), width("DejaVu Sans Mono"));
  EXPECT_NE(width("Times New Roman"), width("Arial"));
  EXPECT_GT(width("Arial", FW_BOLD), width("Arial"));
  // Character extra widens the extent by that much per character.
  Selected f(img.dc, Font("Arial", -14));
  SIZE plain = Extent(img.dc, "abcde");
  SetTextCharacterExtra(img.dc, 3);
  // Five characters at 3 extra pixels each make 15, the last character included.
  EXPECT_EQ(Extent(img.dc, "abcde").cx, plain.cx + 15);
  char face[32];
  // The count is the five letters without the terminator, and the name is the one asked for, not
  // that of the family it is drawn in.
  EXPECT_EQ(GetTextFace(img.dc, sizeof face, face), 5);
  EXPECT_STREQ(face, "Arial");
}

// The dialog faces are drawn in a family that is installed, at the pixel
// size their height asks for; a face the table does not name has no
// substitute of its own.
TEST(Text, DialogFacesAreDrawnInTheirInstalledSubstitute) {
  for (const char* face : {"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "tahoma"}) {
    SCOPED_TRACE(face);
    const plat::FontSubstitute* substitute = plat::KnownSubstitute(face);
    // The pointer is read below, so a failed lookup has to end the test here.
    ASSERT_NE(substitute, nullptr);
    const HFONT font = Font(face, -11);
    const QFont drawn = plat::QtFontOf(font);
    // QFontInfo names the font that Qt really matched, whereas QFont would repeat the requested
    // family, so a missing package shows up here.
    EXPECT_EQ(QFontInfo(drawn).family().toStdString(), substitute->family)
        << "install the Debian package " << substitute->package;
    EXPECT_EQ(drawn.pixelSize(), 11);
    DeleteObject(font);
  }
  EXPECT_EQ(plat::KnownSubstitute("Brush Script MT"), nullptr);
}

TEST(Text, GlyphsLieWhereTheAlignmentPutsThem) {
  struct Case {
    UINT align;
    int escapement;
  } cases[] = {{TA_LEFT | TA_TOP, 0},       {TA_RIGHT | TA_BOTTOM, 0}, {TA_CENTER | TA_BASELINE, 0},
               {TA_LEFT | TA_TOP, 900},     {TA_RIGHT | TA_TOP, 1800}};
  for (const Case& c : cases) {
    TestImage img(160, 160);
    Selected f(img.dc, Font("Arial", -20, FW_NORMAL, c.escapement));
    SetBkMode(img.dc, TRANSPARENT);
    SetTextAlign(img.dc, c.align);
    TEXTMETRIC tm;
    GetTextMetrics(img.dc, &tm);
    SIZE sz = Extent(img.dc, "HHHH");
    ASSERT_TRUE(TextOut(img.dc, 80, 80, "HHHH", 4));
    Ink k = InkOf(img, kWhite);
    // With no ink the bounds would still hold their start values and the comparisons below would
    // mean nothing.
    ASSERT_TRUE(k.any());
    // The box the text may occupy, one pixel of slack around it.
    int l, t, r, b;
    if (c.escapement == 900) {  // running upwards, tops to the left
      // Turned by 90 degrees, the extent's width runs up from the reference point and its height
      // runs to the right.
      l = 80, r = 80 + sz.cy, t = 80 - sz.cx, b = 80;
    } else if (c.escapement == 1800) {  // upside down
      // TA_RIGHT puts the end of the text at the point. Upside down, the text then lies to the
      // right of it, and its top edge is the lower one.
      l = 80, r = 80 + sz.cx, t = 80 - sz.cy, b = 80;
    } else if (c.align == (TA_LEFT | TA_TOP)) {
      l = 80, r = 80 + sz.cx, t = 80, b = 80 + sz.cy;
    } else if (c.align == (TA_RIGHT | TA_BOTTOM)) {
      l = 80 - sz.cx, r = 80, t = 80 - sz.cy, b = 80;
    } else {
      l = 80 - sz.cx / 2, r = 80 + sz.cx / 2, t = 80 - tm.tmAscent, b = 80 + tm.tmDescent;
    }
    EXPECT_GE(k.minx, l - 1) << c.align << "/" << c.escapement;
    EXPECT_LE(k.maxx, r + 1) << c.align << "/" << c.escapement;
    EXPECT_GE(k.miny, t - 1) << c.align << "/" << c.escapement;
    EXPECT_LE(k.maxy, b + 1) << c.align << "/" << c.escapement;
    // And the glyphs fill most of that box along the baseline.
    int along = c.escapement == 900 ? k.maxy - k.miny : k.maxx - k.minx;
    // Blank space beside the letters keeps the ink narrower than the extent, so three quarters of
    // it is enough.
    EXPECT_GT(along, sz.cx * 3 / 4) << c.align << "/" << c.escapement;
  }
}

TEST(Text, OpaqueBackgroundCoversTheTextCellOnly) {
  TestImage img(120, 40);
  Selected f(img.dc, Font("Arial", 18));
  SetBkColor(img.dc, RGB(255, 0, 0));
  SetTextColor(img.dc, 0);
  TextOut(img.dc, 10, 8, "Lat 5", 5);
  SIZE sz = Extent(img.dc, "Lat 5");
  // A new context is in OPAQUE mode, so the cell is filled although the test sets no mode. The
  // cell starts at the reference point and ends one pixel short of the extent.
  EXPECT_EQ(img.At(10, 8), RGB(255, 0, 0));
  EXPECT_EQ(img.At(10 + sz.cx - 1, 8 + sz.cy - 1), RGB(255, 0, 0));
  Ink k = InkOf(img, kWhite);
  EXPECT_EQ(k.minx, 10);
  EXPECT_EQ(k.miny, 8);
  EXPECT_EQ(k.maxx, 10 + sz.cx - 1);
  EXPECT_EQ(k.maxy, 8 + sz.cy - 1);
  EXPECT_FALSE(img.Where(0).empty());
}

TEST(Text, StyleFieldsShowAndCurrentPosition) {
  TestImage plain(100, 30);
  Selected f1(plain.dc, Font("Arial", -14));
  SetBkMode(plain.dc, TRANSPARENT);
  TextOut(plain.dc, 5, 5, "ace", 3);
  // Sets one style byte through a member pointer and returns the ink. Face, height and position
  // match those of plain, so a difference comes from that field.
  auto styled = [&](BYTE LOGFONT::*field) {
    TestImage img(100, 30);
    LOGFONT lf{};
    lf.lfHeight = -14;
    std::strcpy(lf.lfFaceName, "Arial");
    lf.*field = 1;
    Selected f(img.dc, CreateFontIndirect(&lf));
    SetBkMode(img.dc, TRANSPARENT);
    TextOut(img.dc, 5, 5, "ace", 3);
    return img.Not(kWhite);
  };
  // Underline and strike-out add a stroke; italic slants the same letters.
  EXPECT_GT(styled(&LOGFONT::lfUnderline).size(), plain.Not(kWhite).size());
  EXPECT_GT(styled(&LOGFONT::lfStrikeOut).size(), plain.Not(kWhite).size());
  EXPECT_NE(styled(&LOGFONT::lfItalic), plain.Not(kWhite));
  // With TA_UPDATECP the text starts at the current position and moves it.
  SetTextAlign(plain.dc, TA_UPDATECP);
  MoveToEx(plain.dc, 20, 2, nullptr);
  SIZE sz = Extent(plain.dc, "ab");
  // The coordinates 0, 0 are ignored in this mode; the position moves right by the extent and y
  // stays.
  TextOut(plain.dc, 0, 0, "ab", 2);
  POINT cur;
  GetCurrentPositionEx(plain.dc, &cur);
  EXPECT_EQ(cur.x, 20 + sz.cx);
  EXPECT_EQ(cur.y, 2);
}

TEST(Text, ExtTextOutFillsClipsAndSpacesAsAsked) {
  TestImage img(120, 40);
  Selected f(img.dc, Font("Arial", 20));
  SetBkColor(img.dc, RGB(0, 200, 0));
  SetBkMode(img.dc, TRANSPARENT);
  RECT r{10, 5, 40, 30};
  // ETO_OPAQUE fills the rectangle even in TRANSPARENT mode, and ETO_CLIPPED cuts the six wide
  // letters off after column 39, so the ink is exactly the rectangle.
  ExtTextOut(img.dc, 12, 8, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWWW", 6, nullptr);
  Ink k = InkOf(img, kWhite);
  EXPECT_EQ(k.minx, 10);
  EXPECT_EQ(k.maxx, 39);
  EXPECT_EQ(k.miny, 5);
  EXPECT_EQ(k.maxy, 29);
  EXPECT_FALSE(img.Where(0).empty());
  // Advances of 30 pixels put three narrow letters far apart.
  img.Fill(kWhite);
  const int dx[3] = {30, 30, 30};
  ExtTextOut(img.dc, 5, 5, 0, nullptr, "iii", 3, dx);
  std::set<int> columns;
  // The letters start at 5, 35 and 65, so dividing by 30 puts them in bins 0, 1 and 2.
  for (const Pixel& p : img.Not(kWhite)) columns.insert(p.first / 30);
  EXPECT_EQ(columns, (std::set<int>{0, 1, 2}));
  k = InkOf(img, kWhite);
  EXPECT_GE(k.maxx, 65);
}

TEST(Text, CentredTextStartsOnAWholePixel) {
  // Centred text goes where left-aligned text at x - width / 2 (rounded
  // down) goes, pixel for pixel, whether its width is odd or even.
  int odd = 0;
  for (const char* s : {"Sonar", "Depth 12.5m", "W", "ii", "Lat 5", "Reef 3"}) {
    const int n = static_cast<int>(std::strlen(s));
    TestImage centred(120, 30), left(120, 30);
    for (TestImage* img : {&centred, &left}) {
      SelectObject(img->dc, Font("Arial", -15));
      SetBkMode(img->dc, TRANSPARENT);
    }
    plat::EnableTextLog(centred.dc, true);
    SetTextAlign(centred.dc, TA_CENTER | TA_TOP);
    ASSERT_TRUE(TextOut(centred.dc, 60, 5, s, n));
    const auto log = plat::TextLog(centred.dc);
    ASSERT_EQ(log.size(), 1u);
    ASSERT_EQ(log[0].align, TA_CENTER | TA_TOP);
    const int width = Extent(centred.dc, log[0].text.c_str()).cx;
    odd += width % 2;
    SetTextAlign(left.dc, TA_LEFT | TA_TOP);
    // Integer division drops the half pixel: widths 34 and 35 both give 60 - 17 = 43.
    TextOut(left.dc, log[0].x - width / 2, log[0].y, s, n);
    // Two blank images would be equal as well, so ink is required first.
    EXPECT_FALSE(centred.Not(kWhite).empty()) << s;
    EXPECT_EQ(centred.Pixels(), left.Pixels()) << s << " width " << width;
    // SelectObject returns the font it replaces, which can be deleted once the stock font has
    // taken its place.
    for (TestImage* img : {&centred, &left}) DeleteObject(SelectObject(img->dc, GetStockObject(SYSTEM_FONT)));
  }
  // At least one width must have been odd, or the rounding was never tried.
  EXPECT_GT(odd, 0);
}
