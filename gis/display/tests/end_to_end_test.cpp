// A host's whole way to a map on the screen: a project file listing a KIF
// image and a vector set, a platform window registered as an image window,
// the layers shown in it, an asset, and the paints. The rendered window is
// written to paint_end_to_end.png in the build folder for people to look at.
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "gis/display/assets.h"
#include "gis/display/gis_layers.h"
#include "gis/display/image_io.h"
#include "gis/display/layer_render.h"
#include "gis/display/paint.h"
#include "gis/display/stroke_symbols.h"
#include "gis/display/tests/display_window.h"
#include "gis/display/tests/map_scene.h"
#include "gis/display/tests/symbol_library.h"
#include "platform/gdi/gui_app.h"

namespace {

constexpr COLORREF kBackground = RGB(20, 20, 28);
constexpr COLORREF kOutline = RGB(230, 40, 40);
constexpr COLORREF kFill = RGB(40, 160, 60);
constexpr COLORREF kRoad = RGB(250, 220, 0);
constexpr COLORREF kLabel = RGB(255, 255, 255);
constexpr COLORREF kAsset = RGB(255, 0, 255);

class EndToEnd : public layertest::GisTest {
 protected:
  void SetUp() override {
    layertest::GisTest::SetUp();
    krv::display::SetSymbolFoldersForTesting(dir_.c_str(), dir_.c_str());
    Set_Image_BackgroundColor(kBackground);
  }
  void TearDown() override {
    Set_Image_BackgroundColor(RGB(0, 0, 0));
    krv::display::SetSymbolFoldersForTesting(nullptr, nullptr);
    layertest::GisTest::TearDown();
  }
  // The window pixel of a map point.
  POINT At(double x, double y) const {
    const double pt[2] = {x, y};
    int out[2] = {-1, -1};
    EXPECT_EQ(Map_2_Client(win_.hwnd(), out, pt), 0);
    return POINT{out[0], out[1]};
  }
  COLORREF Screen(double x, double y) const {
    const POINT p = At(x, y);
    return win_.Screen(p.x, p.y);
  }
  COLORREF Cache(double x, double y) const {
    const POINT p = At(x, y);
    return win_.Cache(p.x, p.y);
  }
  PIXEL_ID Identify(double x, double y) const {
    const POINT p = At(x, y);
    PIXEL_ID id{};
    EXPECT_EQ(IMAGE_IO(win_.ctx(), IMAGE_IO_READ_IDS, 0, p.y, p.x, 1, &id), 1);
    return id;
  }
  int CountOnScreen(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < win_.ctx()->height; ++y)
      for (int x = 0; x < win_.ctx()->width; ++x) n += win_.Screen(x, y) == c;
    return n;
  }
  int CountInCache(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < win_.ctx()->height; ++y)
      for (int x = 0; x < win_.ctx()->width; ++x) n += win_.Cache(x, y) == c;
    return n;
  }

  ImageWindow win_{200, 150};
};

TEST_F(EndToEnd, ProjectLayersAndAssetReachTheScreen) {
  // The map files and the project that lists them.
  const scene::KifImage seabed;  // x 0..160, y 29..149; left half low, right half high
  scene::WriteKifImage(Path("seabed.ZRB_QIF"), seabed);
  scene::VectorSet survey;
  survey.Add(3, {{100, 60}, {140, 60}, {140, 100}, {100, 100}, {100, 60}}, static_cast<std::int32_t>(kOutline));
  survey.Add(2, {{20, 15}, {180, 15}}, static_cast<std::int32_t>(kRoad));
  survey.Label("Wreck", 30, 110, 12, static_cast<std::int32_t>(kLabel));
  const std::string vectors = survey.Write(dir_, "survey", 20, 180, 15, 110);
  kiftest::WriteFile(Path("Assets.ZRB"), layertest::SymbolLibrary({{{{-4, -4}, {6, 0}, {-4, 4}, {-4, -4}}, {{-4, 0}, {6, 0}}}}));

  const std::string project = Path("survey.prj");
  ASSERT_GE(GIS_Create(project.c_str()), 0);
  ASSERT_EQ(GIS_Insert("seabed", Path("seabed.ZRB_QIF").c_str(), 1), 1);
  ASSERT_EQ(GIS_Insert("survey", vectors.c_str(), 0), 2);
  ASSERT_EQ(GIS_Save(project.c_str()), 2);
  ASSERT_EQ(GIS_Destroy(nullptr), 0);
  ASSERT_EQ(GIS_Create(project.c_str()), 2);

  // The host binds its window, shows both layers and paints.
  const HWND h = win_.hwnd();
  ASSERT_EQ(win_.result(), 0);
  ASSERT_EQ(Image_Win(h, 0, 199, 0, 149), 0);
  ASSERT_EQ(Image_Entry_Add(h, "seabed", 1, 0, 0, 0, 0, 0, 0, 0, 1), 0);
  ASSERT_EQ(Image_Entry_Add(h, "survey", 0, 1, 0, 0, 1, 0, 1, static_cast<int>(kFill), 1), 0);
  ASSERT_EQ(Image_Paint(h), 1);

  struct Point {
    const char* what;
    double x, y;
    COLORREF colour;
    int value;  // display value of the image under the point, 0 = none
  };
  const Point points[] = {
      {"seabed, left half", 40, 80, seabed.low_colour, seabed.low + 1},
      {"seabed, right half", 120, 40, seabed.high_colour, seabed.high + 1},
      {"area fill over the seabed", 120, 80, kFill, seabed.high + 1},
      {"area outline", 100, 80, kOutline, seabed.high + 1},
      {"road below the seabed", 60, 15, kRoad, 0},
      {"beside everything", 185, 80, kBackground, 0},
  };
  for (const Point& p : points) {
    EXPECT_EQ(Screen(p.x, p.y), p.colour) << p.what;
    EXPECT_EQ(Cache(p.x, p.y), p.colour) << p.what;
    const PIXEL_ID id = Identify(p.x, p.y);
    EXPECT_EQ(id.value, p.value) << p.what;
    if (p.value != 0) {
      EXPECT_EQ(id.entry, 0) << p.what;  // the seabed's slot
      EXPECT_EQ(id.kind, 1) << p.what;
    }
  }
  // The label's glyphs (smoothed at their edges) lie right of and above
  // its anchor, in the cache as well.
  int label_pixels = 0;
  const POINT anchor = At(30, 110);
  for (int y = anchor.y - 14; y <= anchor.y; ++y)
    for (int x = anchor.x; x < anchor.x + 60; ++x) {
      const COLORREF c = win_.Cache(x, y);
      label_pixels += (c & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) > 200;
    }
  EXPECT_GT(label_pixels, 20);
  EXPECT_EQ(Cache(30, 125), seabed.low_colour);

  // Nothing changed: the next paint copies the cache, and the screen is
  // exactly the cache.
  win_.FillScreen(RGB(0, 0, 0));
  ASSERT_EQ(Image_Paint(h), 0);
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(win_.Screen(x, y), win_.Cache(x, y)) << x << "," << y;

  // An asset shows on the screen at every paint, never in the cache.
  ASSERT_EQ(GIS_Asset_Add(1, 170, 120), 0);
  ASSERT_EQ(Image_Asset_Add(h, 2.0, 1, static_cast<int>(kAsset), 1), 0);
  ASSERT_EQ(Image_Paint(h), 0);
  EXPECT_GT(CountOnScreen(kAsset), 10);
  EXPECT_EQ(CountInCache(kAsset), 0);
  EXPECT_EQ(Screen(170, 120), kAsset);

  // The picture for people.
  ASSERT_NE(plat::WindowScreenImage(h, false), nullptr);
  EXPECT_TRUE(plat::SaveScreenImage(h, KRV_BINARY_DIR "/paint_end_to_end.png"));
}

}  // namespace
