// Assets: the asset table, the per-window settings and the glyphs drawn
// onto the window and erased from the off-screen bitmap.
#include <sys/stat.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "gis/display/assets.h"
#include "gis/display/gis_layers.h"
#include "gis/display/stroke_symbols.h"
#include "gis/display/tests/display_window.h"
#include "gis/display/tests/symbol_library.h"

namespace {

// Three colours that tell where a screen pixel came from: copied from the bitmap, left as it was,
// or drawn as part of a glyph.
constexpr COLORREF kMap = 0x000080;     // the off-screen bitmap
constexpr COLORREF kScreen = 0x008000;  // what the window showed before
constexpr COLORREF kAsset = 0xFF0000;

class Assets : public kiftest::TempDir {
 protected:
  void SetUp() override {
    kiftest::TempDir::SetUp();
    // Asset_Table belongs to the process, not to a window, so it is reset before and after each
    // test; the tests expect their first key in slot 0.
    GIS_Destroy(nullptr);
    krv::display::SetSymbolFoldersForTesting(dir_.c_str(), dir_.c_str());
    kiftest::WriteFile(Path("Assets.ZRB"), layertest::SymbolLibrary({
                                               {{{0, 0}, {10, 0}}},                          // east
                                               {{{-6, -6}, {6, 6}}, {{-6, 6}, {6, -6}}, {{3, 3}}},  // cross
                                               {{{0, 0}, {0, 10}}},                          // down
                                           }));
    ASSERT_EQ(Image_Win(w_.hwnd(), -20, 20, -20, 20), 0);  // one map unit per pixel, (0, 0) at (20, 20)
    w_.FillCache(kMap);
    w_.FillScreen(kScreen);
  }
  void TearDown() override {
    GIS_Destroy(nullptr);
    krv::display::SetSymbolFoldersForTesting(nullptr, nullptr);
    kiftest::TempDir::TearDown();
  }
  // The screen pixels of one colour.
  std::set<std::pair<int, int>> Pixels(COLORREF c) const {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < 41; ++y)
      for (int x = 0; x < 41; ++x)
        if (w_.Screen(x, y) == c) out.insert({x, y});
    return out;
  }
  // Both ends are included: Row(20, 20, 30) has 11 pixels, a 10-unit stroke with its two end
  // points.
  static std::set<std::pair<int, int>> Row(int y, int x0, int x1) {
    std::set<std::pair<int, int>> out;
    for (int x = x0; x <= x1; ++x) out.insert({x, y});
    return out;
  }
  static std::set<std::pair<int, int>> Column(int x, int y0, int y1) {
    std::set<std::pair<int, int>> out;
    for (int y = y0; y <= y1; ++y) out.insert({x, y});
    return out;
  }
  ImageWindow w_{41, 41};
};

TEST_F(Assets, TableHoldsSixtyFourKeys) {
  EXPECT_EQ(GIS_Asset_Add(0, 1, 1), -6);
  for (int key = 1; key <= 64; ++key) ASSERT_EQ(GIS_Asset_Add(key, key, 0), 0) << key;
  EXPECT_EQ(GIS_Asset_Add(65, 0, 0), -6);
  EXPECT_EQ(Asset_Table.count, 64);
  EXPECT_EQ(GIS_Asset_Del(65), -6);
  EXPECT_EQ(GIS_Asset_Del(0), -6);
  EXPECT_EQ(GIS_Asset_Mov(0, 1, 1), -6);
  // Deleting frees the key's slot without moving the others: key 10 sat in slot 9, which key 99
  // then takes.
  ASSERT_EQ(GIS_Asset_Del(10), 0);
  EXPECT_EQ(Asset_Table.count, 63);
  EXPECT_EQ(GIS_Asset_Add(3, 7, 7), -6);  // duplicate: nothing changes
  EXPECT_EQ(Asset_Table.x[2], 3.0);
  EXPECT_EQ(Asset_Table.count, 63);
  ASSERT_EQ(GIS_Asset_Add(99, 5, 6), 0);
  EXPECT_EQ(Asset_Table.key[9], 99);
  EXPECT_EQ(Asset_Table.heading[9], 0.0);
}

TEST_F(Assets, MovesRedrawTheGlyphTurnedToTheHeading) {
  ASSERT_EQ(GIS_Asset_Add(5, 0, 0), 0);
  ASSERT_EQ(Image_Asset_Add(w_.hwnd(), 1.0, 5, static_cast<int>(kAsset), 1), 0);
  EXPECT_EQ(Pixels(kAsset), Row(20, 20, 30));
  EXPECT_EQ(w_.Cache(25, 20), kMap);  // never into the bitmap

  // The glyph's reference point moves from pixel (20, 20) to (30, 20). Pixel 30 belongs to both
  // the old and the new stroke, so the erase must come before the draw; only 20 to 29 are left
  // showing the bitmap.
  ASSERT_EQ(GIS_Asset_Mov(5, 10, 0), 0);  // east
  EXPECT_EQ(Asset_Table.heading[0], 0.0);
  EXPECT_EQ(Pixels(kAsset), Row(20, 30, 40));
  EXPECT_EQ(Pixels(kMap), Row(20, 20, 29));  // erased from the bitmap

  // The heading is the angle of the step, atan2(dy, dx), here atan2(10, 0): the eastward stroke
  // turns to point up the window, from row 10 to row 0.
  ASSERT_EQ(GIS_Asset_Mov(5, 10, 10), 0);  // north
  EXPECT_EQ(Asset_Table.heading[0], std::atan2(10.0, 0.0));
  EXPECT_EQ(Pixels(kAsset), Column(30, 0, 10));
  ASSERT_EQ(GIS_Asset_Mov(5, 10, 10), 0);  // no motion: east again
  EXPECT_EQ(Asset_Table.heading[0], 0.0);
  EXPECT_EQ(Pixels(kAsset), Row(10, 30, 40));

  // Outside the view nothing is drawn; back inside it is.
  ASSERT_EQ(GIS_Asset_Mov(5, 100, 10), 0);
  EXPECT_TRUE(Pixels(kAsset).empty());
  EXPECT_EQ(Asset_Draw(w_.ctx(), 100, 10, 1, 0, static_cast<int>(kAsset), 1), 0);
  ASSERT_EQ(GIS_Asset_Mov(5, -10, -10), 0);
  EXPECT_FALSE(Pixels(kAsset).empty());

  ASSERT_EQ(Image_Asset_Del(w_.hwnd(), 5), 0);
  EXPECT_TRUE(Pixels(kAsset).empty());
  EXPECT_EQ(w_.ctx()->asset_symbol[0], 0);
  EXPECT_EQ(w_.ctx()->asset_size[0], 0.0);
}

TEST_F(Assets, EraseRestoresExactlyThePixelsThatDrawSet) {
  // Each bitmap pixel gets a colour of its own, at most 40 x 5 = 200 in red and green, so an erase
  // that copied from a neighbouring pixel would show.
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x) SetPixel(w_.ctx()->mem_dc, x, y, RGB(x * 5, y * 5, 7));
  for (double heading : {0.0, 0.7, 2.5, -1.2}) {
    w_.FillScreen(kScreen);
    ASSERT_EQ(Asset_Draw(w_.ctx(), 1.5, -2.5, 1.7, heading, static_cast<int>(kAsset), 2), 0);
    const auto drawn = Pixels(kAsset);
    EXPECT_GT(drawn.size(), 20u) << heading;
    // Erase takes the same place, size, heading and symbol as the draw, so that it retraces the
    // same pixels. All others must still hold kScreen, which no bitmap pixel has, as their blue is
    // 7.
    ASSERT_EQ(Asset_Erase(w_.ctx(), 1.5, -2.5, 1.7, heading, 2), 0);
    for (int y = 0; y < 41; ++y)
      for (int x = 0; x < 41; ++x) {
        const COLORREF want = drawn.count({x, y}) != 0 ? w_.Cache(x, y) : kScreen;
        ASSERT_EQ(w_.Screen(x, y), want) << heading << " at " << x << "," << y;
      }
  }
}

TEST_F(Assets, GlyphUnitsFollowTheMapScaleOnEachAxis) {
  // Two map units per pixel across, one down: the glyph's downward arm
  // turned north points east and spans 10 / 2 pixels.
  ASSERT_EQ(Image_Win2(w_.hwnd(), -40, 40, -20, 20), 0);
  ASSERT_EQ(Asset_Draw(w_.ctx(), 0, 0, 1, 0, static_cast<int>(kAsset), 3), 0);
  EXPECT_EQ(Pixels(kAsset), Column(20, 20, 30));
  w_.FillScreen(kScreen);
  ASSERT_EQ(Asset_Draw(w_.ctx(), 0, 0, 1, std::atan2(1.0, 0.0), static_cast<int>(kAsset), 3), 0);
  EXPECT_EQ(Pixels(kAsset), Row(20, 20, 25));

  // A glyph reaching far beyond the window is drawn up to its edge.
  w_.FillScreen(kScreen);
  // The stroke's far end is 10 x 1e9 map units away, at 2 units per pixel 5e9 pixels, more than a
  // 32-bit int can hold, so it cannot be used as a pixel coordinate unclipped.
  ASSERT_EQ(Asset_Draw(w_.ctx(), 0, 0, 1e9, 0, static_cast<int>(kAsset), 1), 0);
  EXPECT_EQ(Pixels(kAsset), Row(20, 20, 40));
}

TEST_F(Assets, WindowSettingsAreCheckedBeforeTheyAreStored) {
  ASSERT_EQ(GIS_Asset_Add(5, 0, 0), 0);
  const HWND h = w_.hwnd();
  struct Case {
    const char* what;
    double size;
    int key, colour, symbol, code;
  } cases[] = {
      {"size 0", 0, 5, 0xFF, 1, -6},          {"size NaN", std::nan(""), 5, 0xFF, 1, -6},
      {"colour 0x1000000", 1, 5, 0x1000000, 1, -6}, {"colour -1", 1, 5, -1, 1, -6},
      {"unknown key", 1, 6, 0xFF, 1, -6},     {"key 0", 1, 0, 0xFF, 1, -6},
      {"symbol 0", 1, 5, 0xFF, 0, -6},        {"symbol past the library", 1, 5, 0xFF, 4, -6},
  };
  // Each case spoils one argument only. Two sit right at the limit: 0x1000000 is one above the
  // largest 24-bit colour, and symbol 4 is one past the library's three.
  for (const Case& c : cases) {
    EXPECT_EQ(Image_Asset_Add(h, c.size, c.key, c.colour, c.symbol), c.code) << c.what;
    EXPECT_EQ(Image_Asset_Mod(h, c.size, c.key, c.colour, c.symbol), c.code) << c.what;
    EXPECT_EQ(w_.ctx()->asset_symbol[0], 0) << c.what;
  }
  EXPECT_EQ(Image_Asset_Add(reinterpret_cast<HWND>(0x7777), 1, 5, 0xFF, 1), -4);
  EXPECT_EQ(Image_Asset_Del(reinterpret_cast<HWND>(0x7777), 5), -4);
  EXPECT_EQ(Image_Asset_Del(h, 6), -6);

  // While the window is painted the settings are only recorded.
  w_.ctx()->painting = 1;
  ASSERT_EQ(Image_Asset_Add(h, 1, 5, static_cast<int>(kAsset), 1), 0);
  EXPECT_TRUE(Pixels(kAsset).empty());
  EXPECT_EQ(w_.ctx()->asset_colour[0], static_cast<int>(kAsset));
  w_.ctx()->painting = 0;

  ASSERT_EQ(Image_Asset_Mod(h, 2, 5, static_cast<int>(kAsset), 3), 0);
  // Symbol 3 at size 2 reaches 10 x 2 = 20 pixels down from (20, 20).
  EXPECT_EQ(Pixels(kAsset), Column(20, 20, 40));
  EXPECT_EQ(w_.ctx()->asset_size[0], 2.0);
}

TEST_F(Assets, DeletingAnAssetForgetsItInEveryWindow) {
  // A second window with settings of its own for the same key shows that the deletion is not
  // limited to one window.
  ImageWindow other(30, 30);
  ASSERT_EQ(GIS_Asset_Add(5, 0, 0), 0);
  ASSERT_EQ(Image_Asset_Add(w_.hwnd(), 1, 5, static_cast<int>(kAsset), 1), 0);
  ASSERT_EQ(Image_Asset_Add(other.hwnd(), 3, 5, 0x00FF00, 2), 0);
  ASSERT_EQ(GIS_Asset_Del(5), 0);
  for (const ImageWindow* w : {&w_, &other}) {
    EXPECT_EQ(w->ctx()->asset_colour[0], 0);
    EXPECT_EQ(w->ctx()->asset_symbol[0], 0);
    EXPECT_EQ(w->ctx()->asset_size[0], 0.0);
  }
  EXPECT_EQ(Asset_Table.count, 0);
  EXPECT_EQ(Asset_Table.key[0], 0);
}

TEST_F(Assets, MissingOrMalformedLibraryAndMissingWindow) {
  // A point count reaching past the end of the file.
  kiftest::Bytes lib = layertest::SymbolLibrary({{{{0, 0}, {10, 0}}}});
  // The file ends with the stroke's point count and two pairs, 1 + 4 bytes, so size - 5 is the
  // count; 100 points would need 200 bytes where 4 are left.
  lib.i8(lib.size() - 5, 100);
  kiftest::WriteFile(Path("Assets.ZRB"), lib);
  // Drops a library that may already be loaded, so that the next draw reads the changed file.
  krv::display::SetSymbolFoldersForTesting(dir_.c_str(), dir_.c_str());
  EXPECT_EQ(Asset_Draw(w_.ctx(), 0, 0, 1, 0, 0xFF, 1), -81);
  ::unlink(Path("Assets.ZRB").c_str());
  EXPECT_EQ(Asset_Draw(w_.ctx(), 0, 0, 1, 0, 0xFF, 1), -81);
  EXPECT_EQ(Asset_Erase(w_.ctx(), 0, 0, 1, 0, 1), -81);
  // The library is still missing here, yet the answer is -4 and not -81: the window is checked
  // before the library.
  EXPECT_EQ(Asset_Draw(nullptr, 0, 0, 1, 0, 0xFF, 1), -4);
  IMAGE_CONTEXT unregistered = *w_.ctx();
  unregistered.hwnd = nullptr;
  EXPECT_EQ(Asset_Draw(&unregistered, 0, 0, 1, 0, 0xFF, 1), -4);
}

}  // namespace
