// Rectangular grids: the spacing ladder, the lines, values and tick crosses
// of GRID_DRW, its clipping and its refusals, and the plain grid of
// FarmGridDraw.
#include "gis/display/map_grids.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gis/display/primitives.h"
#include "gis/display/tests/furniture_fixture.h"

namespace {

using furntest::Pixel;
using furntest::Pixels;
using vrtest::Segment;

constexpr COLORREF kGrid = RGB(255, 200, 0);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A window of 201 x 151 pixels showing map units 0..200 x 0..150.
class Grids : public furntest::FurnitureTest {
 protected:
  void SetUp() override {
    FurnitureTest::SetUp();
    View(0, 200, 0, 150);
  }
  GRID_SPEC Spec(double step, double minor, bool lines, bool labels, bool marks, bool minor_labels) const {
    GRID_SPEC g{};
    g.colour = static_cast<std::int32_t>(kGrid);
    g.major_lines = lines, g.major_labels = labels, g.minor_marks = marks, g.minor_labels = minor_labels;
    g.x_step = g.y_step = step;
    g.x_minor = g.y_minor = minor;
    return g;
  }
  void ExpectWindowClip() const {
    EXPECT_EQ(ctx()->clip_x0, 0);
    EXPECT_EQ(ctx()->clip_y0, 0);
    EXPECT_EQ(ctx()->clip_x1, 200);
    EXPECT_EQ(ctx()->clip_y1, 150);
  }
  Pixels Frame() const {
    Pixels f = Segment({0, 0}, {200, 0});
    f.merge(Segment({200, 0}, {200, 150}));
    f.merge(Segment({200, 150}, {0, 150}));
    f.merge(Segment({0, 150}, {0, 0}));
    return f;
  }
};

// Rows of the ladder at their lower boundaries and just below them, taken
// separately for the width and the height.
TEST_F(Grids, SpacingLadder) {
  struct Case {
    double extent, step, minor;
  };
  const Case cases[] = {
      {2e8, 5e7, 2.5e7},     {1e8, 5e7, 2.5e7},  {99999999, 2.5e7, 1.25e7}, {2.5e4, 1e4, 5e3},
      {24999.5, 5e3, 2.5e3}, {3000, 1000, 500},  {2500, 1000, 500},         {2499, 500, 250},
      {1000, 500, 250},      {500, 250, 125},    {250, 100, 50},            {249, 24.9, 24.9},
      {200, 20, 20},         {0, 0, 0},
  };
  for (const Case& c : cases) {
    View(100, 100 + c.extent, -50, -50 + 3000);
    GRID_SPEC g{};
    g.colour = 77;
    g.major_labels = 5, g.minor_labels = 6;
    ASSERT_EQ(GRIDINIT(ctx(), &g), 0);
    EXPECT_DOUBLE_EQ(g.x_step, c.step) << c.extent;
    EXPECT_DOUBLE_EQ(g.x_minor, c.minor) << c.extent;
    EXPECT_EQ(g.y_step, 1000) << c.extent;
    EXPECT_EQ(g.y_minor, 500) << c.extent;
    EXPECT_EQ(g.xmin, 100);
    EXPECT_EQ(g.xmax, 100 + c.extent);
    EXPECT_EQ(g.ymax, 2950);
    EXPECT_EQ(g.view_px, ctx()->view_px);
    EXPECT_EQ(g.colour, 77);
    EXPECT_EQ(g.major_labels, 5);
    EXPECT_EQ(g.minor_labels, 6);
    EXPECT_EQ(g.major_lines, 1);
    EXPECT_EQ(g.minor_marks, 1);
    EXPECT_EQ(g.init_flag, 1);
  }
  EXPECT_EQ(GRIDINIT(ctx(), nullptr), -6);
}

TEST_F(Grids, LinesAndFrame) {
  GRID_SPEC g = Spec(50, 25, true, false, false, false);
  ASSERT_EQ(GRID_DRW(ctx(), &g), 0);
  Pixels want = Frame();
  for (int x = 0; x <= 200; x += 50) want.merge(Segment({x, 150}, {x, 0}));
  for (int y : {50, 100}) want.merge(Segment({0, 150 - y}, {200, 150 - y}));
  EXPECT_EQ(Drawn(kGrid), want);
  EXPECT_TRUE(Labels().empty());
  ExpectWindowClip();
}

// Each x value reads down at the top and up at the bottom, 12 pixels right
// of its line; each y value stands at both ends of its line.
TEST_F(Grids, Values) {
  View(0, 200, 1000, 1150);
  GRID_SPEC g = Spec(100, 25, true, true, false, false);
  ASSERT_EQ(GRID_DRW(ctx(), &g), 0);
  struct Want {
    std::string text;
    int x, y, escapement;
  };
  // The right-hand value of a row steps back 12 x (n / 2 + n / 4) pixels
  // for n characters.
  const std::vector<Want> want = {
      {"0", 12, 13, -900},    {"0", 12, 137, 900},    {"100", 112, 13, -900}, {"100", 112, 137, 900},
      {"200", 212, 13, -900}, {"200", 212, 137, 900}, {"1100", 12, 38, 0},    {"1100", 164, 38, 0},
  };
  const auto log = Labels();
  ASSERT_EQ(log.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(log[i].text, want[i].text) << i;
    EXPECT_EQ(log[i].x, want[i].x) << i;
    EXPECT_EQ(log[i].y, want[i].y) << i;
    EXPECT_EQ(log[i].font.lfEscapement, want[i].escapement) << i;
    EXPECT_EQ(log[i].font.lfHeight, 12) << i;
    EXPECT_EQ(log[i].font.lfWeight, 400) << i;
    EXPECT_STREQ(log[i].font.lfFaceName, "Arial") << i;
    EXPECT_EQ(log[i].align, TA_LEFT | TA_BASELINE) << i;
    EXPECT_EQ(log[i].textColour, kGrid) << i;
  }
}

// Crosses of two short strokes at the minor positions inside the view,
// labelled with minor_labels; none on the view's edges.
TEST_F(Grids, MinorCrosses) {
  GRID_SPEC g = Spec(100, 40, false, false, true, true);
  ASSERT_EQ(GRID_DRW(ctx(), &g), 0);
  Pixels want = Frame();
  for (int x = 40; x < 200; x += 40)
    for (int y = 40; y < 150; y += 40) {
      want.merge(Segment({x, 150 - y + 1}, {x, 150 - y - 1}));
      want.merge(Segment({x - 1, 150 - y}, {x + 1, 150 - y}));
    }
  const Pixels drawn = Drawn(kGrid);
  for (const Pixel& p : want) EXPECT_TRUE(drawn.count(p)) << p.first << "," << p.second;
  const auto log = Labels();
  ASSERT_EQ(log.size(), 2u * 4 + 2u * 3);
  EXPECT_EQ(log[0].text, "40");
  EXPECT_EQ(log[0].x, 52);
  EXPECT_EQ(log.back().text, "120");
  EXPECT_EQ(log.back().y, 150 - 120 - 12);
}

// Everything, labels too, stays inside the view's pixels when the view
// covers part of the window.
TEST_F(Grids, ClippedToTheView) {
  View(1000, 1100, 500, 580, 40, 30, 101, 81);
  GRID_SPEC g = Spec(20, 5, true, true, true, true);
  ASSERT_EQ(GRID_DRW(ctx(), &g), 0);
  const Pixels drawn = Drawn(kGrid);
  EXPECT_GT(drawn.size(), 500u);
  for (int y = 0; y < 151; ++y)
    for (int x = 0; x < 201; ++x)
      if (x < 40 || x > 140 || y < 30 || y > 110) {
        ASSERT_EQ(win_.Cache(x, y), RGB(0, 0, 0)) << x << "," << y;
      }
  ExpectWindowClip();
}

// Spacings that cannot lay out a grid draw nothing.
TEST_F(Grids, UnusableSpacing) {
  struct Case {
    const char* what;
    double step, minor;
    bool marks;
    int expected;
  };
  const Case cases[] = {
      {"zero step", 0, 10, false, -6},
      {"negative step", -50, 10, false, -6},
      {"step not a number", kNaN, 10, false, -6},
      {"infinite step", kInf, 10, false, -6},
      {"zero minor step with marks", 50, 0, true, -6},
      {"zero minor step without marks", 50, 0, false, 0},
      {"more lines than pixels", 0.5, 10, false, -6},
      {"more marks than pixels", 50, 0.25, true, -6},
      {"step below the coordinates' resolution", 1e-300, 10, false, -6},
      {"one line a pixel", 1, 10, false, 0},
  };
  for (const Case& c : cases) {
    win_.FillCache(RGB(0, 0, 0));
    GRID_SPEC g = Spec(c.step, c.minor, true, false, c.marks, false);
    EXPECT_EQ(GRID_DRW(ctx(), &g), c.expected) << c.what;
    if (c.expected < 0) {
      EXPECT_TRUE(Drawn(kGrid).empty()) << c.what;
    }
  }
  GRID_SPEC g = Spec(50, 10, true, false, false, false);
  g.y_step = kNaN;
  EXPECT_EQ(GRID_DRW(ctx(), &g), -6);
  EXPECT_EQ(GRID_DRW(nullptr, &g), -6);
  EXPECT_EQ(GRID_DRW(ctx(), nullptr), -6);
  // GRIDINIT's ladder on a one-pixel-wide window: a view without width.
  View(0, 0, 0, 150, 0, 0, 1, 151);
  ctx()->view_px = 1;
  ASSERT_EQ(GRIDINIT(ctx(), &g), 0);
  EXPECT_EQ(GRID_DRW(ctx(), &g), -6);
}

TEST_F(Grids, CancelRestoresTheClip) {
  IMAGE_CLIP(ctx(), 10, 10, 20, 20);
  Image_Escape(win_.hwnd(), 1);
  GRID_SPEC g = Spec(50, 25, true, true, true, true);
  EXPECT_EQ(GRID_DRW(ctx(), &g), -2);
  ExpectWindowClip();
  EXPECT_TRUE(Labels().empty());
}

// The plain grid: lines at every whole multiple of the step from the
// origin that falls inside the view, wherever the origin lies.
TEST_F(Grids, FarmGrid) {
  FARM_GRID_SPEC f{static_cast<std::int32_t>(kGrid), 30, 40, -999.4, 1000};  // columns truncate 20.6, 50.6, ...
  IMAGE_CLIP(ctx(), 10, 10, 20, 20);
  ASSERT_EQ(FarmGridDraw(ctx(), &f), 0);
  Pixels want;
  for (int x = 20; x <= 170; x += 30) want.merge(Segment({x, 0}, {x, 150}));
  for (int y = 0; y <= 150; y += 40) want.merge(Segment({0, 150 - y}, {200, 150 - y}));
  EXPECT_EQ(Drawn(kGrid), want);
  ExpectWindowClip();

  // The origin's line is drawn once: an inverting colour shows it.
  FARM_GRID_SPEC inv{-1, 50, 50, 100, 75};
  win_.FillScreen(RGB(0, 0, 0));
  ASSERT_EQ(FarmGridDraw(ctx(), &inv), 0);
  EXPECT_EQ(win_.Screen(100, 10), RGB(255, 255, 255));
  EXPECT_EQ(win_.Screen(10, 75), RGB(255, 255, 255));
  EXPECT_EQ(win_.Screen(100, 75), RGB(0, 0, 0)) << "two lines cross";

  for (double step : {0.0, -30.0, kNaN, kInf, 0.01}) {
    FARM_GRID_SPEC bad{static_cast<std::int32_t>(kGrid), step, 40, 0, 0};
    EXPECT_EQ(FarmGridDraw(ctx(), &bad), -6) << step;
    std::swap(bad.x_step, bad.y_step);
    EXPECT_EQ(FarmGridDraw(ctx(), &bad), -6) << step;
  }
  EXPECT_EQ(FarmGridDraw(ctx(), nullptr), -6);
}

}  // namespace
