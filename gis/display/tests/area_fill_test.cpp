// Area fills on a view of one map unit per pixel (islands, hatches, the
// pattern table with its phase, fill styles from style words, clipping to
// the view) and the legend swatches.
#include "gis/display/area_fill.h"

#include <unistd.h>

#include "gis/display/tests/vector_fixture.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

using namespace vrtest;

constexpr COLORREF kFill = RGB(200, 30, 60);

// Rows of the map patterns, most significant bit leftmost.
const std::map<int, std::vector<unsigned>> kRows = {
    {11, {0x00, 0x08, 0x1C, 0x36, 0x63, 0x41, 0x00, 0x00}}, {16, {0x00, 0x00, 0x08, 0x1C, 0x3E, 0x7F, 0x00, 0x00}},
    {20, {0x88, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}}, {29, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
    {37, {0xFF, 0xFD, 0xFF, 0x77, 0xFF, 0xDF, 0xFF, 0x77}}, {40, {0x08, 0x80, 0x10, 0x01, 0x40, 0x04, 0x20, 0x02}},
    {47, {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44}}, {48, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},
    {49, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}}};

// Rows and columns repeat every 8 pixels; x and y must not be negative, as % would then give a
// negative index. Code 11 has 0x08 in row 1, so there only x % 8 == 4 is set.
bool PatternBit(int code, int x, int y) { return (kRows.at(code)[static_cast<std::size_t>(y % 8)] >> (7 - x % 8)) & 1; }

const std::vector<P> kSquare = {{20, 20}, {80, 20}, {80, 80}, {20, 80}, {20, 20}};
const std::vector<P> kHole = {{40, 40}, {60, 40}, {60, 60}, {40, 60}, {40, 40}};

class AreaFill : public VectorSetTest {
 protected:
  // An area over the square with the hole as an island (an area object of
  // its own); the area's offset.
  std::int32_t SquareWithIsland(std::int32_t style = 0, std::int32_t parent_type = 3) {
    // The island goes in first because its parent stores its offset; the set then holds the island
    // as object 1 and the square as object 2.
    const std::int32_t island = Add(3, kHole, kFill);
    const std::int32_t v = vectest::AppendVertex(set_.vtx, kSquare);
    Obj o{parent_type};
    o.strings = {{v, 5}};
    o.islands = {island};
    o.attribute = kFill;
    o.style = style;
    Extent(o, kSquare);
    return vectest::AppendObject(set_.vob, o);
  }
  // Pixels of the fill colour inside the square's pixel box.
  int FilledAt(int x, int y) const { return win_.Cache(x, 99 - y) == kFill; }
};

// The island is itself an area object in the same colour, so a pass that filled it like any other
// area would paint the hole shut.
TEST_F(AreaFill, IslandsStayOpenAndAreNotFilledAgain) {
  SquareWithIsland();
  VEC_NAME names = Write();
  ASSERT_EQ(VOB_Fill(ctx(), &names, 1, -1, buf_, sizeof buf_), 0);
  // Pixel ring (20, 79) .. (80, 19): the pixel centres inside it, less
  // those inside the island's ring (40, 59) .. (60, 39).
  Pixels expected;
  // Half-open on both axes: map y 20 and 80 become pixel edges 79 and 19, which leaves rows 19 to
  // 78. The island likewise takes rows 39 to 58.
  for (int y = 19; y < 79; ++y)
    for (int x = 20; x < 80; ++x)
      if (!(x >= 40 && x < 60 && y >= 39 && y < 59)) expected.insert({x, y});
  EXPECT_EQ(CacheWith(win_, kFill), expected);
  EXPECT_FALSE(FilledAt(50, 50));
  EXPECT_TRUE(FilledAt(30, 50));
}

// With type -3 the square is not painted and no longer claims its island, which is then filled by
// itself: 20 x 20 = 400 pixels.
TEST_F(AreaFill, AnIslandWhoseParentIsDeletedIsAnAreaOfItsOwn) {
  SquareWithIsland(0, -3);
  VEC_NAME names = Write();
  ASSERT_EQ(VOB_Fill(ctx(), &names, 1, -1, buf_, sizeof buf_), 0);
  EXPECT_TRUE(FilledAt(50, 50));
  EXPECT_FALSE(FilledAt(30, 50));
  EXPECT_EQ(CacheWith(win_, kFill).size(), 400u);
}

TEST_F(AreaFill, FillStylesFromArgumentsAndStyleWords) {
  const std::int32_t plain = SquareWithIsland();
  VEC_NAME names = Write();
  const int ofd = ::open(names.objectPath, O_RDONLY), vfd = ::open(names.vertexPath, O_RDONLY);
  // Codes with nothing to paint return 0, not an error, so the bitmap has to be looked at as well.
  for (int style : {0, 8, 17, 38, 50, -1}) {
    EXPECT_EQ(VO_Fill(ctx(), kFill, style, ofd, vfd, plain, buf_, sizeof buf_), 0) << style;
    EXPECT_TRUE(CacheWith(win_, kFill).empty()) << style;
  }
  ::close(ofd);
  ::close(vfd);
  struct Case {
    std::int32_t word;
    bool filled;
  };
  // The style word holds the code from bit 4 upward, and it counts only with 0x10000000 set: (1 <<
  // 4) alone leaves the area empty, the same code with that bit fills it. Code 10 paints nothing
  // either way.
  for (const Case& c : {Case{0x10000000 | (10 << 4), false}, Case{0x10000000 | (20 << 4) | 1, true},
                        Case{(1 << 4), false}, Case{0x10000000 | (1 << 4), true}}) {
    // SquareWithIsland appends, so without a fresh set object 2 would still be the plain square
    // from above.
    set_ = vectest::TestSet{};
    SquareWithIsland(c.word);
    names = Write();
    win_.FillCache(RGB(0, 0, 0));
    ASSERT_EQ(VO_Fill2(ctx(), &names, -1, -1, 2, buf_, sizeof buf_), 0);
    EXPECT_EQ(!CacheWith(win_, kFill).empty(), c.filled) << std::hex << c.word;
  }
  EXPECT_EQ(VO_Fill2(ctx(), &names, -1, 1, 77, buf_, sizeof buf_), -6);
}

// The pattern is anchored at the region's box. As 23 % 8 = 7 and 37 % 8 = 5, one laid from pixel
// (0, 0) would come out shifted; codes 48 and 49 differ only by such a shift.
TEST_F(AreaFill, PatternsOrTheColourIntoTheirZeroBitsFromTheRegionsCorner) {
  const std::int32_t area = Add(3, {{23, 21}, {71, 21}, {71, 62}, {23, 62}, {23, 21}}, kFill);
  VEC_NAME names = Write();
  const int ofd = ::open(names.objectPath, O_RDONLY), vfd = ::open(names.vertexPath, O_RDONLY);
  // The region's box starts at pixel (23, 99 - 62).
  const int left = 23, top = 99 - 62;
  for (const auto& [code, rows] : kRows) {
    // The grounds tell an OR from a plain write: black turns into kFill, white stays white, and
    // blue 0xF0 with kFill's blue 0x3C gives 0xFC.
    for (COLORREF ground : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0xF0)}) {
      win_.FillCache(ground);
      ASSERT_EQ(VO_Fill(ctx(), kFill, code, ofd, vfd, area, buf_, sizeof buf_), 0);
      int wrong = 0;
      for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
          const bool inside = x >= 23 && x < 71 && y >= top && y < 99 - 21;
          const COLORREF expected =
              inside && !PatternBit(code, x - left, y - top) ? (ground | kFill) : ground;
          wrong += win_.Cache(x, y) != expected;
        }
      EXPECT_EQ(wrong, 0) << code << " " << ground;
    }
  }
  ::close(ofd);
  ::close(vfd);
}

TEST_F(AreaFill, HatchesLeaveTheirGapsAndStayInside) {
  const std::int32_t area = Add(3, kSquare, kFill);
  VEC_NAME names = Write();
  const int ofd = ::open(names.objectPath, O_RDONLY), vfd = ::open(names.vertexPath, O_RDONLY);
  for (int code = 2; code <= 7; ++code) {
    win_.FillCache(RGB(0, 0, 0));
    ASSERT_EQ(VO_Fill(ctx(), kFill, code, ofd, vfd, area, buf_, sizeof buf_), 0);
    const Pixels hatch = CacheWith(win_, kFill);
    EXPECT_GT(hatch.size(), 200u) << code;
    EXPECT_LT(hatch.size(), 3600u / 2) << code;
    // Hatch and ground together make up all 200 x 100 pixels, so no pixel holds a third, blended
    // colour.
    EXPECT_EQ(hatch.size() + CacheWith(win_, RGB(0, 0, 0)).size(), 20000u) << code;
    for (Pixel p : hatch) EXPECT_TRUE(p.first >= 20 && p.first < 80 && p.second >= 19 && p.second < 79) << code;
    // Horizontal lines fill whole rows, vertical lines whole columns.
    if (code == 6 || code == 7) {
      for (Pixel p : hatch) {
        EXPECT_TRUE(code == 6 ? hatch.count({50, p.second}) : hatch.count({p.first, 50})) << code;
      }
    }
  }
  ::close(ofd);
  ::close(vfd);
}

TEST_F(AreaFill, RingsAreClippedToTheViewAndReversedStringsJoin) {
  // The long edge of this triangle passes outside the view's corner: the
  // part in the view is empty, although its vertices clamped to the view
  // would enclose the corner.
  Add(3, {{-100, 30}, {30, -100}, {-100, -100}, {-100, 30}}, kFill);
  // A rectangle reaching far beyond the view on three sides.
  Add(3, {{150, -1e9}, {1e9, -1e9}, {1e9, 1e9}, {150, 1e9}, {150, -1e9}}, kFill);
  // Two strings, the second used reversed: together one rectangle.
  const std::int32_t a = vectest::AppendVertex(set_.vtx, {{100, 10}, {120, 10}, {120, 30}});
  const std::int32_t b = vectest::AppendVertex(set_.vtx, {{100, 10}, {100, 30}, {120, 30}});
  Obj o{3};
  // String a ends at (120, 30). The negative offset makes b run backward from there, over (100,
  // 30) to (100, 10), which closes the ring; read forward, b would start at a's first vertex.
  o.strings = {{a, 3}, {-b, 3}};
  o.attribute = kFill;
  o.xmin = 100, o.xmax = 120, o.ymin = 10, o.ymax = 30;
  vectest::AppendObject(set_.vob, o);
  VEC_NAME names = Write();
  ASSERT_EQ(VOB_Fill(ctx(), &names, 1, -1, buf_, 48), 0);
  Pixels expected;
  // The view ends at map x 199 and y 0, pixel edges 199 and 99, so by the half-open rule column
  // 199 and row 99 stay empty. The triangle contributes no pixels.
  for (int y = 0; y < 99; ++y)
    for (int x = 150; x < 199; ++x) expected.insert({x, y});
  for (int y = 99 - 30; y < 99 - 10; ++y)
    for (int x = 100; x < 120; ++x) expected.insert({x, y});
  EXPECT_EQ(CacheWith(win_, kFill), expected);
}

TEST_F(AreaFill, DegenerateRingsAndWindowOnlyColours) {
  // The corners lie within 0.2 pixel of one row, so the ring encloses no pixel centre: the call
  // succeeds and paints nothing.
  const std::int32_t flat = Add(3, {{10, 10}, {10.5, 9.8}, {60, 10}, {10, 10}}, kFill);
  const std::int32_t area = Add(3, kSquare, kFill);
  VEC_NAME names = Write();
  const int ofd = ::open(names.objectPath, O_RDONLY), vfd = ::open(names.vertexPath, O_RDONLY);
  EXPECT_EQ(VO_Fill(ctx(), kFill, 1, ofd, vfd, flat, buf_, sizeof buf_), 0);
  EXPECT_TRUE(CacheWith(win_, kFill).empty());
  // The call does not pass kFill, so the colour seen on the screen comes from the object; -2 also
  // keeps the fill out of the off-screen bitmap.
  ASSERT_EQ(VO_Fill(ctx(), -2, 1, ofd, vfd, area, buf_, sizeof buf_), 0);
  EXPECT_TRUE(CacheWith(win_, kFill).empty());
  EXPECT_EQ(ScreenWith(win_, kFill).size(), 3600u);
  // The bit 0x2000000 beside a colour keeps the bitmap untouched too. The screen proves nothing
  // here, as it already shows kFill.
  EXPECT_EQ(VO_Fill(ctx(), 0x2000000 | kFill, 1, ofd, vfd, area, buf_, sizeof buf_), 0);
  EXPECT_TRUE(CacheWith(win_, kFill).empty());
  ASSERT_EQ(VO_Fill(ctx(), 48, 1, ofd, vfd, area, buf_, sizeof buf_), 0);  // a colour word of its own
  EXPECT_EQ(CacheWith(win_, 48).size(), 3600u);
  IMAGE_CONTEXT no_window = *ctx();
  no_window.hwnd = nullptr;
  EXPECT_EQ(VO_Fill(&no_window, kFill, 1, ofd, vfd, area, buf_, sizeof buf_), -4);
  EXPECT_EQ(VO_Fill(ctx(), kFill, 1, ofd, vfd, 1 << 30, buf_, sizeof buf_), -32);
  ::close(ofd);
  ::close(vfd);
}

// A memory DC on a 32-bit bitmap of w x h, white.
struct Canvas {
  Canvas(int w, int h) : dc(CreateCompatibleDC(nullptr)), bm(CreateBitmap(w, h, 1, 32, nullptr)) {
    old = SelectObject(dc, bm);
    RECT all{0, 0, w, h};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
  }
  ~Canvas() {
    // A bitmap must not be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bm;
  HGDIOBJ old;
};

TEST(LegendSwatch, FillStylesByLegendIndex) {
  struct Case {
    unsigned index;
    int code;
  };
  // Index and code do not differ by a constant: 13 stands for code 16 but 14 for 20, and 31 for 37
  // but 32 for 40.
  for (const Case& c : {Case{14, 20}, Case{43, 49}, Case{8, 11}, Case{13, 16}, Case{32, 40}, Case{39, 47},
                        Case{42, 48}, Case{31, 37}}) {
    Canvas cv(40, 30);
    // Set pattern bits show the DC's text colour and clear bits its background colour, which
    // leaves kFill for the frame alone.
    SetTextColor(cv.dc, RGB(0, 0, 128));
    SetBkColor(cv.dc, RGB(255, 255, 200));
    const RECT r{4, 3, 36, 27};
    ASSERT_EQ(Win_Fill(cv.dc, &r, c.index, kFill), 0) << c.index;
    int wrong = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        COLORREF expected = RGB(255, 255, 255);
        if (x >= 4 && x < 36 && y >= 3 && y < 27) {
          const bool frame = x == 4 || x == 35 || y == 3 || y == 26;
          // Unlike on the map, the pattern starts at the DC's origin, not at the rectangle's
          // corner. With code 11, pixel (12, 9) falls on row 1, column 4, a set bit, and shows the
          // text colour.
          expected = frame ? kFill : (PatternBit(c.code, x, y) ? RGB(0, 0, 128) : RGB(255, 255, 200));
        }
        wrong += GetPixel(cv.dc, x, y) != expected;
      }
    EXPECT_EQ(wrong, 0) << c.index;
  }
  Canvas cv(40, 30);
  const RECT r{4, 3, 36, 27};
  EXPECT_EQ(Win_Fill(cv.dc, &r, 44, kFill), 50);
  EXPECT_EQ(GetPixel(cv.dc, 4, 3), RGB(255, 255, 255));
  ASSERT_EQ(Win_Fill(cv.dc, &r, 0, kFill), 0);  // frame only
  EXPECT_EQ(GetPixel(cv.dc, 4, 3), kFill);
  EXPECT_EQ(GetPixel(cv.dc, 10, 10), RGB(255, 255, 255));
  ASSERT_EQ(Win_Fill(cv.dc, &r, 1, kFill), 0);  // solid
  EXPECT_EQ(GetPixel(cv.dc, 10, 10), kFill);
}

TEST(LegendSwatch, LineStyles) {
  for (int style : {1, 3, 6}) {
    Canvas cv(40, 20);
    const RECT r{0, 0, 40, 20};
    ASSERT_EQ(Win_Line(cv.dc, &r, style, kFill), 0);
    int on_line = 0;
    for (int x = 1; x < 39; ++x) on_line += GetPixel(cv.dc, x, 10) == kFill;
    EXPECT_EQ(GetPixel(cv.dc, 0, 0), kFill);  // the frame
    EXPECT_EQ(GetPixel(cv.dc, 39, 19), kFill);
    // Style 1 covers all 38 pixels between the frame's sides, style 3 is broken by gaps, and style
    // 6 puts nothing on the middle row.
    const int expected_min = style == 1 ? 38 : (style == 3 ? 11 : 0);
    const int expected_max = style == 1 ? 38 : (style == 3 ? 29 : 0);
    EXPECT_GE(on_line, expected_min) << style;
    EXPECT_LE(on_line, expected_max) << style;
  }
}

class PointSwatch : public kiftest::TempDir {
 protected:
  void SetUp() override {
    kiftest::TempDir::SetUp();
    krv::display::SetSymbolFoldersForTesting(dir_.c_str(), dir_.c_str());
  }
  void TearDown() override {
    // Drops the libraries read from the folder before the folder goes, so a later test cannot meet
    // this one's symbols.
    krv::display::SetSymbolFoldersForTesting(nullptr, nullptr);
    kiftest::TempDir::TearDown();
  }
};

TEST_F(PointSwatch, SymbolsScaledIntoTheSquare) {
  EXPECT_EQ(Win_Point(nullptr, nullptr, 0, kFill), -80);  // no library
  // The failure above must not be remembered: the file appears only now, and the folders are not
  // set again before the next call.
  kiftest::WriteFile(Path("PointSym.ZRB"), layertest::SymbolLibrary({{{{-2, 0}, {2, 0}}}, {{{0, -3}, {0, 3}}}}));
  // Symbol 2: a vertical stroke; M = 0, N = 3, t = 7, u = 3; the inset
  // square of a 16 x 16 swatch is 12 pixels high, scale 13 / 7.
  for (int width : {16, 60}) {
    Canvas cv(64, 16);
    const RECT r{0, 0, width, 16};
    // The index counts from 0 while symbols count from 1, so 1 picks symbol 2, and index 2 further
    // down is past the end.
    ASSERT_EQ(Win_Point(cv.dc, &r, 1, kFill), 0);
    // The stroke's column is 2 + int(5.57) = 7, and its rows run from 2 to 12, since int(11.14) =
    // 11.
    const int x = 2 + static_cast<int>(3 * 13.0 / 7);
    for (int y = 2; y < 2 + static_cast<int>(6 * 13.0 / 7); ++y) EXPECT_EQ(GetPixel(cv.dc, x, y), kFill) << y;
    // A swatch wider than it is high gets a frame around the 16 x 16 square at its left end; the
    // square swatch gets none.
    EXPECT_EQ(GetPixel(cv.dc, 0, 0) == kFill, width == 60);
    EXPECT_EQ(GetPixel(cv.dc, 15, 8) == kFill, width == 60);
    EXPECT_EQ(GetPixel(cv.dc, 16, 8), RGB(255, 255, 255));
  }
  Canvas cv(16, 16);
  const RECT r{0, 0, 16, 16};
  EXPECT_EQ(Win_Point(cv.dc, &r, 2, kFill), -80);
}

}  // namespace
