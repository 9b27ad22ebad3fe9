// Drawing tools driven by a host window: the objects and strings they
// write (read back at literal offsets and compared with the shapes computed
// here), their areas and lengths against GDAL, the notice to the host, the
// drawing, and the gestures and inputs that must leave the files alone.
#include "gis/display/vector_tools.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gis/core/proj_units.h"
#include "gis/display/tests/tool_sets.h"
#include "gis/vector/vec_topology.h"
#include "platform/base/registry.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gui_app.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/capture.h"

namespace {

using namespace tooltest;

// A COLORREF keeps red in its low byte. The same value goes into the tool parameters, is read back
// as the object's attribute and is compared with GetPixel, so one constant ties the three checks
// together.
constexpr std::int32_t kColour = 0x0000FF;  // red

// ---- Shapes computed independently from their definitions -------------------

// An arrow laid along the x axis from (x0, y0), then turned by the angle of
// the shaft about the start.
std::vector<P> ArrowShape(P a, P b, double head_width, double head_length) {
  // With equal ends the length is 0 and atan2(0, 0) gives 0, so the head is laid to the left of
  // the point, unturned. For (5, 5) with width 4 and length 2, its last point is (3, 7).
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  const double angle = std::atan2(b.y - a.y, b.x - a.x);
  // The first two points are the start of the shaft and its tip. The head points that follow run
  // back from the tip towards the start.
  std::vector<P> flat = {{a.x, a.y}, {a.x + len, a.y}};
  // Each step gives a point above the shaft and, except at the last step, one below it: 2 + 500 +
  // 499 = 1001 points. The tool is compared point by point, so this alternating order matters as
  // much as the positions.
  for (int k = 1; k <= 500; ++k) {
    const double x = a.x + len - k * head_length / 500;
    // Dividing by 1000 over 500 steps reaches half the head width on this side. With width 10 and
    // length 20 on a shaft of 100, step 1 gives (99.96, 0.01) and step 500 gives (80, 5). The
    // absolute value makes a negative width draw the same head as a positive one.
    flat.push_back({x, a.y + k * std::fabs(head_width) / 1000});
    if (k < 500) flat.push_back({x, a.y - k * std::fabs(head_width) / 1000});
  }
  // The start is the pivot of the turn, so it is copied as it is and the loop begins at the second
  // point.
  std::vector<P> out = {flat[0]};
  for (std::size_t i = 1; i < flat.size(); ++i) {
    const double dx = flat[i].x - a.x, dy = flat[i].y - a.y;
    out.push_back({a.x + dx * std::cos(angle) - dy * std::sin(angle), a.y + dx * std::sin(angle) + dy * std::cos(angle)});
  }
  return out;
}

// Gives 101 points: 100 around the circle from angle 0, counter-clockwise in map coordinates, and
// a closing one. The first point lies due east of the centre at the full radius, whatever the
// direction of the point that set the radius.
std::vector<P> CircleShape(P c, P on) {
  const double r = std::hypot(on.x - c.x, on.y - c.y);
  std::vector<P> out;
  double theta = 0;
  for (int i = 0; i < 100; ++i, theta += 2 * M_PI / 100) out.push_back({c.x + r * std::cos(theta), c.y + r * std::sin(theta)});
  // The closing point is a copy, not a cosine and sine taken at the full turn, so the ring closes
  // exactly and not just within rounding.
  out.push_back(out.front());
  return out;
}

// A tolerance of 0 asks for equal coordinates. The size check stops only this helper, before it
// could index past the shorter list; the calling test goes on.
void ExpectPoints(const std::vector<P>& got, const std::vector<P>& want, double tol, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << what << " point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << what << " point " << i;
  }
}

TEST(ToolShapes, ArrowAlongTheXAxis) {
  double out[kArrowPoints][2];
  // The last argument is the size of the buffer here and 0 in the next test. Both calls must
  // return the full number of points.
  ASSERT_EQ(Make_Arrow(1, 0, 0, 100, 0, 10, 20, out, sizeof out), kArrowPoints);
  EXPECT_DOUBLE_EQ(out[1][0], 100);
  EXPECT_DOUBLE_EQ(out[1][1], 0);
  // Indices 2 and 3 are the upper and lower points of the first step back from the tip: 20 / 500 =
  // 0.04 along the shaft and 10 / 1000 = 0.01 across it. Index 1000 is the last upper point, at
  // half the head width.
  EXPECT_NEAR(out[2][0], 99.96, 1e-12);
  EXPECT_NEAR(out[2][1], 0.01, 1e-12);
  EXPECT_NEAR(out[3][0], 99.96, 1e-12);
  EXPECT_NEAR(out[3][1], -0.01, 1e-12);
  EXPECT_NEAR(out[1000][0], 80, 1e-12);
  EXPECT_NEAR(out[1000][1], 5, 1e-12);
}

TEST(ToolShapes, ArrowsAndCirclesFollowTheirDefinitions) {
  struct ArrowCase {
    P a, b;
    double width, length;
  };
  // A turned shaft, a negative head width, a flat head, and equal ends.
  const ArrowCase arrows[] = {{{10, 10}, {10, 60}, 8, 12},
                              {{-3, 7}, {-40, -21}, -6, 9},
                              {{0, 0}, {30, 40}, 6, 0},
                              {{5, 5}, {5, 5}, 4, 2}};
  for (const ArrowCase& c : arrows) {
    double out[kArrowPoints][2];
    ASSERT_EQ(Make_Arrow(1, c.a.x, c.a.y, c.b.x, c.b.y, c.width, c.length, out, 0), kArrowPoints);
    std::vector<P> got;
    for (const auto& p : out) got.push_back({p[0], p[1]});
    ExpectPoints(got, ArrowShape(c.a, c.b, c.width, c.length), 1e-9, "arrow");
  }
  // The first circle has offsets 30 and 40, so its radius is 50. The second has radius 0, and all
  // its points fall on the centre, with the point count unchanged.
  const std::pair<P, P> circles[] = {{{100, 200}, {130, 240}}, {{-5, 3}, {-5, 3}}};
  for (const auto& [c, on] : circles) {
    double out[kCirclePoints][2];
    ASSERT_EQ(Make_Circle(c.x, c.y, on.x, on.y, out), kCirclePoints);
    std::vector<P> got;
    for (const auto& p : out) got.push_back({p[0], p[1]});
    ExpectPoints(got, CircleShape(c, on), 1e-9, "circle");
    // Compared without a tolerance, because an area ring has to end on exactly the point it began
    // with.
    EXPECT_EQ(got.back().x, got.front().x);
    EXPECT_EQ(got.back().y, got.front().y);
  }
}

// ---- The tools in a host ----------------------------------------------------

class DrawingTools : public ToolSetTest {
 protected:
  // GDAL's area and length of each WKT geometry. The test needs the tool:
  // KRV_NEED_TOOL("ogrinfo", "gdal-bin").
  std::map<std::string, std::pair<double, double>> Measures(const std::map<std::string, std::string>& wkt) {
    // The base name of the file becomes the layer name in GDAL, so it must match the "shapes" in
    // the query below.
    const std::string csv = Path("shapes.csv");
    {
      // The inner block closes the stream, so that the whole file is on disk before ogrinfo reads
      // it.
      std::ofstream out(csv);
      out << "c,WKT\n";
      // The geometry text is quoted because the commas between its points would otherwise split it
      // into several CSV columns.
      for (const auto& [name, text] : wkt) out << name << ",\"" << text << "\"\n";
    }
    const std::string out = vectest::RunCommand(
        "ogrinfo -q -dialect sqlite -sql \"SELECT c, ST_Area(geometry) AS a, ST_Length(geometry) AS l FROM shapes\" '" +
        csv + "' 2>&1");
    std::map<std::string, std::pair<double, double>> found;
    std::istringstream lines(out);
    std::string line, name;
    while (std::getline(lines, line)) {
      // The query selects the name first, so it is known when the area and length lines of the
      // same feature arrive. The offsets 13 and 11 are the lengths of the searched prefixes and
      // leave just the value.
      if (auto at = line.find("c (String) = "); at != std::string::npos) name = line.substr(at + 13);
      if (auto at = line.find("a (Real) = "); at != std::string::npos) found[name].first = std::stod(line.substr(at + 11));
      if (auto at = line.find("l (Real) = "); at != std::string::npos) found[name].second = std::stod(line.substr(at + 11));
    }
    // A feature GDAL could not read shows up as a missing entry. The command's error output is
    // captured with the rest, so the failure message contains it.
    EXPECT_EQ(found.size(), wkt.size()) << out;
    return found;
  }
  // Type 3 becomes a polygon and any other type a line. The ring is not closed here: for a polygon
  // the caller must pass the first point again at the end.
  static std::string Wkt(int type, const std::vector<P>& pts) {
    std::ostringstream s;
    // Seventeen significant digits carry a double through text unchanged; the default of six would
    // spoil a comparison to one part in 1e9.
    s.precision(17);
    s << (type == 3 ? "POLYGON((" : "LINESTRING(");
    for (std::size_t i = 0; i < pts.size(); ++i) s << (i ? "," : "") << pts[i].x << " " << pts[i].y;
    s << (type == 3 ? "))" : ")");
    return s.str();
  }
  void ExpectValidSet() {
    int failing = 0;
    EXPECT_EQ(VOB_CK(&names_, &failing), 0) << failing;
    EXPECT_EQ(NODE_CK(&names_), 0);
  }
};

// One drawn object per scenario: the tool as the host calls it, the
// recorded gesture, and the object's type and points as computed here.
struct DrawCase {
  // Serves as the test name as well as part of the picture's file name, so it must be unique and
  // made of letters, digits or underscores.
  const char* name;
  Gesture gesture;
  std::vector<Input> inputs;
  // The third argument is the number of clicks. Only the polygon and polyline cases hand it on;
  // the others pass 0, which selects the form that takes its shape from the recorded clicks alone.
  std::function<int(HWND, CDWordArray*, int, const char* path)> call;
  int type;
  std::function<std::vector<P>()> points;
  // A pixel inside an area, and whether the tool fills it.
  std::pair<int, int> inside{-1, -1};
  bool filled = false;
};

template <typename Params>
Params WithPath(Params p, const char* path) {
  // Cuts a path that is too long and still ends it with a null, so the field stays a proper
  // string. The parameters come in by value, which lets a temporary be filled in and returned in
  // one expression.
  std::snprintf(p.path, sizeof p.path, "%s", path);
  return p;
}

// Turns a pixel into map coordinates for a view with its corner at (1000, 5000) and 2 units per
// pixel. Pixel rows grow downwards and map y grows upwards, hence the minus: M(20, 30) is (1040,
// 4940).
P M(int x, int y) { return {1000.0 + 2 * x, 5000.0 - 2 * y}; }

const std::vector<DrawCase>& DrawCases() {
  static const std::vector<DrawCase> cases = {
      {"Line", Gesture::Drag, {Down(20, 30), Move(60, 50), Up(120, 70)},
       [](HWND h, CDWordArray* c, int, const char* path) {
         auto p = WithPath(VECT_LINE_PARAMS{0, 0, kColour, {}}, path);
         return VectOneLine(h, 0, c, &p);
       },
       2, [] { return std::vector<P>{M(20, 30), M(120, 70)}; }},
      {"Arrow", Gesture::Drag, {Down(20, 80), Up(150, 20)},
       [](HWND h, CDWordArray* c, int, const char* path) {
         // Width 16 and length 24 are map units, not pixels, as the expected shape gets the same
         // numbers along with ends already turned into map coordinates.
         auto p = WithPath(VECT_ARROW_PARAMS{0, 0, 16, 24, kColour, {}}, path);
         return VectArrow(h, 0, c, &p);
       },
       2, [] { return ArrowShape(M(20, 80), M(150, 20), 16, 24); }},
      {"Rectangle", Gesture::Drag, {Down(80, 60), Up(20, 20)},
       [](HWND h, CDWordArray* c, int, const char* path) {
         // The expected ring begins where the button went down, runs along y first, passes through
         // the release point and returns. The drag goes up and to the left, so the corners must
         // not be sorted into a fixed order.
         auto p = WithPath(VECT_RECT_PARAMS{0, 0, 0, kColour, 1, 1, nullptr, {}}, path);
         return VectRect(h, 0, c, &p);
       },
       3, [] { return std::vector<P>{M(80, 60), M(80, 20), M(20, 20), M(20, 60), M(80, 60)}; }, {50, 40}, true},
      {"Polygon", Gesture::Polygon, {Down(10, 10), Down(60, 10), Down(60, 60), DoubleClick(60, 60)},
       [](HWND h, CDWordArray* c, int n, const char* path) {
         // The double-click falls on the third click and must end the gesture without adding a
         // fourth corner. The closing point comes from the tool, not from a click.
         auto p = WithPath(VECT_POLY_PARAMS{0, 3, kColour, 1, 0, nullptr, {}}, path);
         return VectPoly(h, n, c, &p);
       },
       3, [] { return std::vector<P>{M(10, 10), M(60, 10), M(60, 60), M(10, 10)}; }, {50, 20}, false},
      {"Polyline", Gesture::Polygon, {Down(10, 90), Down(90, 10), Down(190, 90), Key(kReturnKey)},
       [](HWND h, CDWordArray* c, int n, const char* path) {
         // The same tool with type 2 stores a line, so the three clicks stay three points and
         // nothing is closed.
         auto p = WithPath(VECT_POLY_PARAMS{0, 2, kColour, 1, 0, nullptr, {}}, path);
         return VectPoly(h, n, c, &p);
       },
       2, [] { return std::vector<P>{M(10, 90), M(90, 10), M(190, 90)}; }},
      {"Point", Gesture::Click, {Down(50, 50), Up(50, 50)},
       [](HWND h, CDWordArray* c, int, const char* path) {
         auto p = WithPath(VECT_POINT_PARAMS{2, kColour, 3, nullptr, {}}, path);
         return VectPoint(h, 0, c, &p);
       },
       1, [] { return std::vector<P>{M(50, 50)}; }},
      {"Circle", Gesture::Drag, {Down(100, 50), Up(120, 50)},
       [](HWND h, CDWordArray* c, int, const char* path) {
         // The press is the centre and the release sets the radius: 20 pixels at 2 units each make
         // 40 map units.
         auto p = WithPath(VECT_CIRCLE_PARAMS{0, kColour, 1, nullptr, {}}, path);
         return VectCircle(h, 0, c, &p);
       },
       3, [] { return CircleShape(M(100, 50), M(120, 50)); }, {100, 50}, true},
  };
  return cases;
}

class DrawingToolScenarios : public DrawingTools, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawingToolScenarios, WriteTheShapeMeasureItAndDrawIt) {
  const DrawCase& c = GetParam();
  if (c.type != 1) KRV_NEED_TOOL("ogrinfo", "gdal-bin");  // GDAL measures lines and areas
  Write();
  host_.SetTool(c.gesture, [&](HWND h, CDWordArray* clicks, int n) { return c.call(h, clicks, n, names_.objectPath); });
  host_.Play(c.inputs);
  ASSERT_EQ(host_.results().size(), 1u);
  // The other tools return 1 after a failure too, so this value alone proves nothing; the empty
  // list of message boxes and the stored object do.
  EXPECT_EQ(host_.results()[0], c.type == 1 ? 0 : 1);  // a point on a set without a database: 0
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];

  const std::vector<StoredObject> objects = Objects(names_);
  ASSERT_EQ(objects.size(), 1u);
  const StoredObject& o = objects[0];
  EXPECT_EQ(o.id, 1);
  EXPECT_EQ(o.type, c.type);
  // The writer marks areas as filled areas.
  EXPECT_EQ(o.style, c.type == 1 ? 2 : c.type == 3 ? 0x10000001 : 1);
  EXPECT_EQ(o.attribute, kColour);
  ASSERT_EQ(o.strings.size(), 1u);
  const std::vector<P> want = c.points();
  ExpectPoints(o.strings[0], want, 1e-9, c.name);
  ExpectValidSet();

  if (c.type != 1) {
    // GDAL measures the shape computed here, not the one read back, so an error in the stored
    // points cannot hide in both numbers.
    const auto gdal = Measures({{"s", Wkt(c.type, want)}});
    const double expected = c.type == 3 ? gdal.at("s").first : gdal.at("s").second;
    EXPECT_NEAR(c.type == 3 ? o.area : o.length, expected, 1e-9 * expected) << c.name;
  }
  // Drawn into the cached image at once, in the object's colour.
  const P first = want[0];
  // The inverse of M, rounded because the points may be computed ones. For the circle, the first
  // point is (1240, 4900), which is pixel (120, 50).
  const int px = static_cast<int>(std::lround((first.x - 1000) / 2)), py = static_cast<int>(std::lround((5000 - first.y) / 2));
  EXPECT_EQ(GetPixel(host_.ctx()->mem_dc, px, py), static_cast<COLORREF>(kColour)) << c.name;
  if (c.inside.first >= 0) {
    // Tests both ways: an area that should stay open fails if its inside has the object's colour.
    const bool filled = GetPixel(host_.ctx()->mem_dc, c.inside.first, c.inside.second) == static_cast<COLORREF>(kColour);
    EXPECT_EQ(filled, c.filled) << c.name;
  }
  EXPECT_TRUE(plat::SaveScreenImage(host_.hwnd(), (std::string(KRV_BINARY_DIR "/tool_") + c.name + ".png").c_str()));
}

INSTANTIATE_TEST_SUITE_P(Tools, DrawingToolScenarios, ::testing::ValuesIn(DrawCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Sizes in the project's unit ------------------------------------------

// Project linear unit 5 is the foot.
struct UnitCase {
  // The size is given in the project's unit and the last field is what must reach the file: 10
  // feet are 3.048 metres, while unit 0 leaves 10 as 10.
  int unit;
  double length;
  double base;
};

class ProjectUnits : public DrawingTools, public ::testing::WithParamInterface<UnitCase> {
 protected:
  void TearDown() override {
    // The unit is set through a static call and so outlives the test. This object is not used
    // further; it is constructed for its effect on that shared state, so that later tests do not
    // inherit the foot.
    C_Proj_Units reset;
    DrawingTools::TearDown();
  }
};

TEST_P(ProjectUnits, OneClickLinesAndRectanglesTakeTheirSizesInTheProjectUnit) {
  const UnitCase& u = GetParam();
  ASSERT_EQ(C_Proj_Units::Set(0, u.unit, 0, 6), 0);
  Write();
  CDWordArray click;
  click.Add(50);
  click.Add(60);
  // An angle of 90 points along positive map y, so the line runs from the click straight up by its
  // length.
  auto line = WithPath(VECT_LINE_PARAMS{90, u.length, kColour, {}}, names_.objectPath);
  EXPECT_EQ(VectOneLine(host_.hwnd(), 1, &click, &line), 1);
  // The tool writes the converted length back into the caller's parameters. A caller that needs
  // the size as entered must keep its own copy.
  EXPECT_NEAR(line.length, u.base, 1e-12);
  // A negative width puts the rectangle left of the click.
  auto rect = WithPath(VECT_RECT_PARAMS{-u.length, u.length / 2, 0, kColour, 1, 0, nullptr, {}}, names_.objectPath);
  EXPECT_EQ(VectRect(host_.hwnd(), 1, &click, &rect), 1);
  EXPECT_NEAR(rect.width, -u.base, 1e-12);
  EXPECT_NEAR(rect.height, u.base / 2, 1e-12);
  EXPECT_TRUE(Boxes().empty());

  const std::vector<StoredObject> objects = Objects(names_);
  ASSERT_EQ(objects.size(), 2u);
  const P at = M(50, 60);
  ExpectPoints(objects[0].strings[0], {at, {at.x, at.y + u.base}}, 1e-9, "line");
  // With unit 0 the click is (1100, 4880) and the far corner (1090, 4885). As in a dragged
  // rectangle, the ring goes along y before x.
  const P far{at.x - u.base, at.y + u.base / 2};
  ExpectPoints(objects[1].strings[0], {at, {at.x, far.y}, far, {far.x, at.y}, at}, 1e-9, "rectangle");
}

INSTANTIATE_TEST_SUITE_P(Units, ProjectUnits,
                         ::testing::Values(UnitCase{0, 10, 10}, UnitCase{5, 10, 3.048}));

TEST_F(DrawingTools, AProjectUnitThatCannotBeSetUpWritesNothing) {
  // A unit the linear type does not have, as a registry entry may hold it.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Brasko\\Nevira Units", &key), ERROR_SUCCESS);
  const BYTE bad[3] = {99, 0, 6};
  ASSERT_EQ(RegSetValueEx(key, "Linear", 0, REG_BINARY, bad, sizeof bad), ERROR_SUCCESS);
  RegCloseKey(key);
  // Loading succeeds even though the unit is unknown; the error appears only when a tool needs the
  // unit for a size.
  ASSERT_EQ(C_Proj_Units::Load(nullptr, nullptr), 0);
  Write();
  const auto before = Files();
  CDWordArray click;
  click.Add(50);
  click.Add(60);
  auto line = WithPath(VECT_LINE_PARAMS{0, 10, kColour, {}}, names_.objectPath);
  EXPECT_EQ(VectOneLine(host_.hwnd(), 1, &click, &line), 1);
  auto arrow = WithPath(VECT_ARROW_PARAMS{0, 10, 2, 2, kColour, {}}, names_.objectPath);
  EXPECT_EQ(VectArrow(host_.hwnd(), 1, &click, &arrow), 1);
  auto rect = WithPath(VECT_RECT_PARAMS{10, 10, 0, kColour, 1, 0, nullptr, {}}, names_.objectPath);
  EXPECT_EQ(VectRect(host_.hwnd(), 1, &click, &rect), 1);
  C_Proj_Units reset;
  // After the failure the sizes are still the ones entered, so the conversion leaves no
  // half-changed parameters.
  EXPECT_EQ(line.length, 10);
  EXPECT_EQ(arrow.length, 10);
  EXPECT_EQ(rect.width, 10);
  EXPECT_EQ(Files(), before);
  // Each of the three calls shows one box with the same code, and the box names no file.
  EXPECT_EQ(Texts(), std::vector<std::string>(3, ErrorBox(-6, "")));
}

// ---- Polygons ------------------------------------------------------------

TEST_F(DrawingTools, AnAreaClosesOnItsFirstClickUnlessTheLastClickIsTheFirst) {
  Write();
  host_.SetTool(Gesture::Polygon, [&](HWND h, CDWordArray* clicks, int n) {
    auto p = WithPath(VECT_POLY_PARAMS{0, 3, kColour, 1, 0, nullptr, {}}, names_.objectPath);
    return VectPoly(h, n, clicks, &p);
  });
  // The third click repeats the first, so the ring is already closed and keeps its 3 points. The
  // next gesture ends elsewhere and gets a closing point, which makes 4.
  host_.Play({Down(10, 10), Down(60, 10), Down(10, 10), Key(kReturnKey)});
  host_.Play({Down(10, 10), Down(60, 10), Down(60, 60), Key(kReturnKey)});
  // Too few points, and a gesture abandoned with Escape, add nothing.
  host_.Play({Down(10, 10), Down(60, 10), Key(kReturnKey)});
  host_.Play({Down(10, 10), Down(60, 10), Down(60, 60), Key(kEscapeKey), DoubleClick(60, 60)});
  // Four results come back, all 1, although only two objects are stored, so the object count below
  // is what tells success from refusal.
  EXPECT_EQ(host_.results(), (std::vector<int>{1, 1, 1, 1}));
  const std::vector<StoredObject> objects = Objects(names_);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].strings[0].size(), 3u);
  EXPECT_EQ(objects[1].strings[0].size(), 4u);
  ExpectValidSet();
}

TEST_F(DrawingTools, LongPolygonsAreJoinedStringsClosedOnTheFirstPoint) {
  KRV_NEED_TOOL("ogrinfo", "gdal-bin");
  Write();
  constexpr int kClicks = 2100;
  CDWordArray clicks;
  std::vector<P> ring;
  for (int i = 0; i < kClicks; ++i) {
    const double t = 1.9 * M_PI * i / kClicks;  // the last click is not the first
    // Coordinates stay within 10 to 190 and 5 to 95, so the unsigned casts are harmless. So many
    // clicks on so small an ellipse often round to the same pixel, and the repeats are kept: the
    // tool must store them too.
    const int x = static_cast<int>(std::lround(100 + 90 * std::cos(t))), y = static_cast<int>(std::lround(50 + 45 * std::sin(t)));
    clicks.Add(static_cast<DWORD>(x));
    clicks.Add(static_cast<DWORD>(y));
    ring.push_back(M(x, y));
  }
  ring.push_back(ring.front());
  auto p = WithPath(VECT_POLY_PARAMS{0, 3, kColour, 1, 0, nullptr, {}}, names_.objectPath);
  EXPECT_EQ(VectPoly(host_.hwnd(), kClicks, &clicks, &p), 1);
  EXPECT_TRUE(Boxes().empty());
  const std::vector<StoredObject> objects = Objects(names_);
  ASSERT_EQ(objects.size(), 1u);
  const auto& strings = objects[0].strings;
  // The ring has 2101 points and a full string here holds 1024. Neighbouring strings share their
  // joint: points 0 to 1023, 1023 to 2046, and 2046 to 2100, the last with 55 points.
  ASSERT_EQ(strings.size(), 3u);
  ExpectPoints(strings[0], {ring.begin(), ring.begin() + 1024}, 0, "first");
  ExpectPoints(strings[1], {ring.begin() + 1023, ring.begin() + 2047}, 0, "second");
  ExpectPoints(strings[2], {ring.begin() + 2046, ring.end()}, 0, "last");
  ExpectValidSet();
  const auto gdal = Measures({{"ring", Wkt(3, ring)}});
  EXPECT_NEAR(objects[0].area, gdal.at("ring").first, 1e-9 * gdal.at("ring").first);
}

// ---- The notice to the host ------------------------------------------------

TEST_F(DrawingTools, ObjectsOfASetWithALinkDatabaseAreAnnounced) {
  KRV_NEED_TOOL("sqlite3", "sqlite3");
  HWND notify = CreateWindow("ToolTestHost", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CDWordArray two;
  for (DWORD v : {30u, 30u, 60u, 50u}) two.Add(v);
  const auto point = [&](const char* path) {
    auto p = WithPath(VECT_POINT_PARAMS{1, kColour, 1, notify, {}}, path);
    return VectPoint(host_.hwnd(), 0, &two, &p);
  };
  const auto rect = [&](const char* path) {
    auto p = WithPath(VECT_RECT_PARAMS{0, 0, 0, kColour, 1, 0, notify, {}}, path);
    return VectRect(host_.hwnd(), 0, &two, &p);
  };
  // Takes only the new-link messages from the window's queue and removes them, so each call
  // reports what came since the one before. The object number travels in the second message
  // parameter.
  const auto posted = [&] {
    std::vector<LPARAM> ids;
    MSG msg;
    while (PeekMessage(&msg, notify, WM_VECT_NEW_LINK, WM_VECT_NEW_LINK, PM_REMOVE)) {
      EXPECT_EQ(msg.wParam, 0u);
      ids.push_back(msg.lParam);
    }
    return ids;
  };
  Write();
  // Without a link database the point returns 0 and the rectangle still returns 1. Neither posts a
  // message, although both were given a window to notify.
  EXPECT_EQ(point(names_.objectPath), 0);
  EXPECT_EQ(rect(names_.objectPath), 1);
  EXPECT_TRUE(posted().empty());

  Sql(Path("links.mdb"), "CREATE TABLE ZRB_VOB (ZRB_LINK INTEGER)");
  Write("links.mdb");
  // The notice shows the wait cursor while it looks for the database.
  static int deepest;
  // The hook is a lambda without captures, so it can reach only a static variable. That keeps its
  // value if the test is repeated in one process, hence the reset.
  deepest = 0;
  plat::SetWaitCursorHook([](int depth) { deepest = std::max(deepest, depth); });
  EXPECT_EQ(point(names_.objectPath), 1);
  plat::SetWaitCursorHook(nullptr);
  // A depth of 1 shows the cursor was set and not nested; the depth of 0 afterwards shows it was
  // given back.
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(plat::WaitCursorDepth(), 0);
  EXPECT_EQ(rect(names_.objectPath), 1);
  EXPECT_EQ(posted(), (std::vector<LPARAM>{1, 2}));  // the set was written anew
  EXPECT_TRUE(Boxes().empty());
  DestroyWindow(notify);
}

// ---- Inputs that write nothing -------------------------------------------

TEST_F(DrawingTools, BadSetsAndBadCallsLeaveTheFilesAlone) {
  Write();
  const auto before = Files();
  CDWordArray two;
  for (DWORD v : {30u, 30u, 60u, 50u}) two.Add(v);
  CDWordArray one;
  one.Add(30);
  one.Add(30);
  const std::string missing = Path("none.ZRB_VOB");
  vectest::WriteFile(Path("foreign.ZRB_VOB"), Bytes(4000));
  const std::string foreign = Path("foreign.ZRB_VOB");

  auto line = WithPath(VECT_LINE_PARAMS{0, 0, kColour, {}}, missing.c_str());
  EXPECT_EQ(VectOneLine(host_.hwnd(), 0, &two, &line), 1);
  auto circle = WithPath(VECT_CIRCLE_PARAMS{0, kColour, 1, nullptr, {}}, foreign.c_str());
  EXPECT_EQ(VectCircle(host_.hwnd(), 0, &two, &circle), 1);
  auto point = WithPath(VECT_POINT_PARAMS{1, kColour, 1, nullptr, {}}, missing.c_str());
  EXPECT_EQ(VectPoint(host_.hwnd(), 0, &two, &point), 1);  // 1 after a failure
  // A path that does not end inside its field.
  auto rect = WithPath(VECT_RECT_PARAMS{0, 0, 0, kColour, 1, 0, nullptr, {}}, names_.objectPath);
  // Fills the whole field so that no null is left in it. The expected box carries an empty path,
  // as such a field cannot be printed as a string.
  std::memset(rect.path, 'a', sizeof rect.path);
  EXPECT_EQ(VectRect(host_.hwnd(), 0, &two, &rect), 1);
  // A window that is not an image window.
  HWND stranger = CreateWindow("ToolTestHost", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  auto arrow = WithPath(VECT_ARROW_PARAMS{0, 0, 2, 2, kColour, {}}, names_.objectPath);
  EXPECT_EQ(VectArrow(stranger, 0, &two, &arrow), 1);
  DestroyWindow(stranger);
  // An object type the set cannot hold: no string is appended for it.
  auto bad_type = WithPath(VECT_POLY_PARAMS{0, 9, kColour, 1, 0, nullptr, {}}, names_.objectPath);
  // Unlike the unterminated path, which gives the same code, this failure names the set in its
  // box.
  EXPECT_EQ(VectPoly(host_.hwnd(), 2, &two, &bad_type), 1);
  // The boxes follow the order of the calls above. A missing file (-31) and a file that is not an
  // object file (-33) are told apart.
  EXPECT_EQ(Texts(), (std::vector<std::string>{ErrorBox(-31, missing), ErrorBox(-33, foreign), ErrorBox(-31, missing),
                                               ErrorBox(-6, ""), ErrorBox(-4, ""),
                                               ErrorBox(-6, names_.objectPath)}));
  // Too few values: the exception, before anything is written.
  auto poly = WithPath(VECT_POLY_PARAMS{0, 2, kColour, 1, 0, nullptr, {}}, names_.objectPath);
  // Three points need six values and the array holds four. The calls below need two points and get
  // one.
  EXPECT_THROW(VectPoly(host_.hwnd(), 3, &two, &poly), CInvalidArgException);
  // These parameters still name the missing file, yet the call throws where it returned 1 above:
  // too few clicks are an exception, not a message box.
  EXPECT_THROW(VectOneLine(host_.hwnd(), 0, &one, &line), CInvalidArgException);
  EXPECT_THROW(VectCircle(host_.hwnd(), 0, &one, &circle), CInvalidArgException);
  EXPECT_EQ(Files(), before);
}

}  // namespace
