// View tools driven by a host window: zooming about a click, the dragged
// rectangle, panning by a drag, and what leaves the view alone.
#include "gis/display/view_tools.h"

#include <cmath>
#include <vector>

#include "gis/display/tests/tool_host.h"

namespace {

using tooltest::Down;
using tooltest::Gesture;
using tooltest::Move;
using tooltest::ToolHost;
using tooltest::Up;

// The view: its centre and pixel size.
struct View {
  double cx, cy, px;
};
View ViewOf(const IMAGE_CONTEXT* c) {
  return {(c->view_xmin + c->view_xmax) / 2, (c->view_ymin + c->view_ymax) / 2, c->view_px};
}

using Tool = int (*)(HWND, int, CDWordArray*, void*);
tooltest::ToolCall Call(Tool tool) {
  return [tool](HWND hwnd, CDWordArray* clicks, int) { return tool(hwnd, 0, clicks, nullptr); };
}

struct ZoomCase {
  const char* name;
  Tool tool;
  double px_before;
  int clicks;  // how many times the host clicks at (40, 30)
  double px_after;
};

class ZoomTools : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomTools, CentreTheViewOnTheClickWithTheNewPixelSize) {
  const ZoomCase& c = GetParam();
  ToolHost host(201, 101, Gesture::Click, Call(c.tool));
  host.View(1000.0, 5000.0, c.px_before);
  const double x = 1000.0 + 40 * c.px_before, y = 5000.0 - 30 * c.px_before;
  host.Play({Down(40, 30), Up(40, 30)});
  for (int i = 1; i < c.clicks; ++i) host.Play({Down(100, 50), Up(100, 50)});  // the centre stays put
  const View v = ViewOf(host.ctx());
  EXPECT_DOUBLE_EQ(v.px, c.px_after);
  EXPECT_NEAR(v.cx, x, 1e-9 * std::fabs(x));
  EXPECT_NEAR(v.cy, y, 1e-9 * std::fabs(y));
  EXPECT_EQ(host.results(), std::vector<int>(static_cast<std::size_t>(c.clicks), 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomTools,
    ::testing::Values(ZoomCase{"InHalves", &ZoomIn, 4.0, 1, 2.0}, ZoomCase{"OutDoubles", &ZoomOut, 4.0, 1, 8.0},
                      ZoomCase{"InReachesTheSmallestPixel", &ZoomIn, 2e-6, 1, 1e-6},
                      ZoomCase{"InStopsAtTheSmallestPixel", &ZoomIn, 2e-6, 2, 1e-6}),
    [](const auto& info) { return std::string(info.param.name); });

// Window: every order of the corners gives the view of the rectangle.
TEST(WindowTool, AnyCornerOrderShowsTheSameRectangle) {
  const int corners[4][4] = {{20, 10, 120, 60}, {120, 60, 20, 10}, {20, 60, 120, 10}, {120, 10, 20, 60}};
  for (const auto& k : corners) {
    ToolHost host(201, 101, Gesture::Drag, Call(&Window));
    host.View(0.0, 100.0, 1.0);
    host.Play({Down(k[0], k[1]), Move(70, 30), Up(k[2], k[3])});
    const View v = ViewOf(host.ctx());
    // Map x 20..120 and y 40..90: 100 units over 200 pixels.
    EXPECT_DOUBLE_EQ(v.px, 0.5) << k[0];
    EXPECT_DOUBLE_EQ(v.cx, 70.0) << k[0];
    EXPECT_DOUBLE_EQ(v.cy, 65.0) << k[0];
  }
}

TEST(WindowTool, EqualCornersGiveTheSmallestPixelThere) {
  ToolHost host(201, 101, Gesture::Drag, Call(&Window));
  host.View(0.0, 100.0, 1.0);
  host.Play({Down(30, 40), Up(30, 40)});
  const View v = ViewOf(host.ctx());
  EXPECT_DOUBLE_EQ(v.px, 1e-6);
  EXPECT_NEAR(v.cx, 30.0, 1e-9);
  EXPECT_NEAR(v.cy, 60.0, 1e-9);
}

TEST(PanTool, TheMapFollowsTheDrag) {
  ToolHost host(201, 101, Gesture::Drag, Call(&Pan));
  host.View(1000.0, 5000.0, 2.0);
  host.Play({Down(100, 100), Move(105, 100), Up(110, 100)});
  EXPECT_DOUBLE_EQ(host.ctx()->view_xmin, 980.0);  // 20 map units to the west
  EXPECT_DOUBLE_EQ(host.ctx()->view_ymax, 5000.0);
  host.Play({Down(50, 50), Up(50, 40)});  // dragged up: the view goes south
  EXPECT_DOUBLE_EQ(host.ctx()->view_ymax, 4980.0);
  EXPECT_EQ(host.results(), (std::vector<int>{0, 0}));
}

// Too few values, an unregistered window and a view beyond the map's bounds
// leave the view as it was.
TEST(ViewTools, WhatLeavesTheViewAlone) {
  ToolHost host(201, 101, Gesture::Click);
  host.View(1000.0, 5000.0, 2.0);
  const View before = ViewOf(host.ctx());
  CDWordArray one;
  one.Add(10);
  one.Add(20);
  EXPECT_THROW(Window(host.hwnd(), 0, &one, nullptr), CInvalidArgException);
  EXPECT_THROW(Pan(host.hwnd(), 0, &one, nullptr), CInvalidArgException);
  one.RemoveAt(1);
  EXPECT_THROW(ZoomIn(host.hwnd(), 0, &one, nullptr), CInvalidArgException);
  EXPECT_THROW(ZoomOut(host.hwnd(), 0, nullptr, nullptr), CInvalidArgException);
  CDWordArray two;
  for (DWORD v : {10u, 20u, 30u, 40u}) two.Add(v);
  HWND stranger = CreateWindow("ToolTestHost", "", 0, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  for (Tool tool : {&ZoomIn, &ZoomOut, &Window, &Pan}) EXPECT_EQ(tool(stranger, 0, &two, nullptr), 0);
  DestroyWindow(stranger);
  const View after = ViewOf(host.ctx());
  EXPECT_EQ(after.cx, before.cx);
  EXPECT_EQ(after.cy, before.cy);
  EXPECT_EQ(after.px, before.px);

  // Zooming out at the right edge would pass x = 2.1e7.
  host.View(2.0e7, 0.0, 4000.0);
  const View edge = ViewOf(host.ctx());
  CDWordArray right;
  right.Add(190);
  right.Add(20);
  EXPECT_EQ(ZoomOut(host.hwnd(), 0, &right, nullptr), 0);
  EXPECT_EQ(ViewOf(host.ctx()).px, edge.px);
  EXPECT_EQ(ViewOf(host.ctx()).cx, edge.cx);
}

}  // namespace
