// Label extents from the drawn texts (alignment, angle, fitted and curved
// labels, map units of geographic sets) and the label nearest to a point.
// Fonts are pinned: "Arial" is DejaVu Sans in the drawing layer.
#include "gis/vector/vl_extent.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "gis/core/escape.h"
#include "gis/vector/tests/gui_suite.h"
#include "gis/vector/tests/vec_bytes.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gui_app.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace {

using namespace vectest;

// Label flags.
constexpr std::int32_t kLeftBaseline = 0x8000 | 0x0800;
constexpr std::int32_t kCentreBaseline = 0x4000 | 0x0800;

class VlExtentTest : public WithGuiApplication<VecDir> {
 protected:
  // A label file of one set with projection type `type`.
  Bytes File(std::int32_t type = 2) {
    Bytes b = EmptyFile(kLabels, 7);
    b.i32(128 + 80, type);
    return b;
  }
  // Appends a label with anchor (x, y), height, angle and flags.
  static std::size_t Label(Bytes& b, const std::string& text, double x, double y, double height, float angle = 0,
                           std::int32_t flags = kLeftBaseline) {
    const std::size_t at = AppendLabel(b, text);
    b.i32(at + 8, flags);
    b.f32(at + 56, angle);
    b.f64(at + 64, height);
    b.f64(at + 72, x);
    b.f64(at + 80, y);
    return at;
  }
  // Extent of the written file after VL_LIMIT: xmin, xmax, ymin, ymax.
  std::array<double, 4> Limit(const Bytes& b, int expect = 0) {
    const std::string path = Path("l.ZRB_VLB");
    WriteFile(path, b);
    EXPECT_EQ(VL_LIMIT(path.c_str()), expect);
    const Bytes r = ReadFile(path);
    return {r.get<double>(96), r.get<double>(104), r.get<double>(112), r.get<double>(120)};
  }

  // Width, ascent and descent of a text in the pinned font of `pixels`.
  struct Run {
    double width, ascent, descent;
  };
  static Run Measure(const std::string& text, int pixels) {
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONT lf{};
    lf.lfHeight = -pixels;
    lf.lfWeight = 400;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT f = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE size{};
    TEXTMETRIC tm{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteDC(dc);
    return {static_cast<double>(size.cx), static_cast<double>(tm.tmAscent), static_cast<double>(tm.tmDescent)};
  }
};

TEST_F(VlExtentTest, StraightLabelsByAlignmentAndAngle) {
  const Run run = Measure("Harbour", 20);
  ASSERT_GT(run.width, 0);
  {
    Bytes b = File();
    Label(b, "Harbour", 1000, 500, 20);
    const auto e = Limit(b);
    EXPECT_EQ(e[0], 1000.0);
    EXPECT_EQ(e[1], 1000.0 + run.width);
    EXPECT_EQ(e[2], 500.0 - run.descent);
    EXPECT_EQ(e[3], 500.0 + run.ascent);
  }
  {
    Bytes b = File();
    Label(b, "Harbour", 1000, 500, 20, 0, kCentreBaseline);
    const auto e = Limit(b);
    EXPECT_EQ(e[0], 1000.0 - run.width / 2);
    EXPECT_EQ(e[1], 1000.0 + run.width / 2);
  }
  {
    // Turned by 90 degrees the text runs up; its ascent lies to the left.
    Bytes b = File();
    Label(b, "Harbour", 1000, 500, 20, 90);
    const auto e = Limit(b);
    EXPECT_NEAR(e[0], 1000.0 - run.ascent, 1e-9);
    EXPECT_NEAR(e[1], 1000.0 + run.descent, 1e-9);
    EXPECT_NEAR(e[2], 500.0, 1e-9);
    EXPECT_NEAR(e[3], 500.0 + run.width, 1e-9);
  }
}

TEST_F(VlExtentTest, OnlyLiveLabelsOfAUsableHeightCount) {
  Bytes b = File();
  Label(b, "zero", 0, 0, 0);
  Label(b, "huge", 0, 0, 1000000);
  const std::size_t dead = Label(b, "dead", 5000, 5000, 20);
  b.i16(dead + 120, 0);
  const auto none = Limit(b);
  EXPECT_EQ(none[0], DBL_MAX);
  EXPECT_EQ(none[1], -DBL_MAX);
  Label(b, "x", 10, 10, 20);
  const auto one = Limit(b);
  EXPECT_EQ(one[0], 10.0);
  EXPECT_LT(one[1], 100.0);
}

TEST_F(VlExtentTest, LargeHeightsAreScaledIntoFontRange) {
  // 6000 m text is measured at 3000 px (scale 2) and scaled back.
  const Run run = Measure("A", 3000);
  Bytes b = File();
  Label(b, "A", 0, 0, 6000);
  const auto e = Limit(b);
  EXPECT_EQ(e[1], run.width * 2);
  EXPECT_EQ(e[3], run.ascent * 2);
}

TEST_F(VlExtentTest, GeographicSetsMeasureInDegrees) {
  // 20 m of text height in degrees at 8.998e-6 degrees per metre.
  const Run run = Measure("Harbour", 20);
  Bytes b = File(1);
  Label(b, "Harbour", 4, 52, 20 * 8.998e-6);
  const auto e = Limit(b);
  EXPECT_DOUBLE_EQ(e[1], 4 + run.width * 8.998e-6);
  EXPECT_DOUBLE_EQ(e[3], 52 + run.ascent * 8.998e-6);
  Bytes bad = File(5);
  Label(bad, "x", 0, 0, 1);
  Limit(bad, -53);
}

TEST_F(VlExtentTest, FittedLabelsReachTheirEndPoint) {
  Bytes b = File();
  const std::size_t at = Label(b, "Canal", 100, 100, 3, 45, static_cast<std::int32_t>(0x80000000u | 0x0800));
  b.f64(at + 88, 400);  // end point: the text runs along the x axis
  b.f64(at + 96, 100);
  const auto e = Limit(b);
  EXPECT_EQ(e[0], 100.0);
  EXPECT_GE(e[1], 400.0);
  EXPECT_LT(e[1], 400.0 + 300.0 / 5 + 5);  // one spacing step beyond at most
}

TEST_F(VlExtentTest, CurvedLabelsFollowTheirArc) {
  Bytes b = File();
  // Counter-clockwise from (100, 0) about the origin: the letters climb.
  const std::size_t at = Label(b, "Bend", 100, 0, 20, 0, static_cast<std::int32_t>(0x40000000u | 0x20000000u));
  b.f64(at + 104, 0);
  b.f64(at + 112, 0);
  const auto e = Limit(b);
  EXPECT_GT(e[3], 40.0);
  EXPECT_GT(e[0], 50.0);
  EXPECT_LT(e[1], 150.0);
}

TEST_F(VlExtentTest, SnapFindsTheNearestLiveLabel) {
  Bytes b = File();
  Label(b, "far", 100, 100, 1);
  const std::size_t hidden = Label(b, "hidden", 1, 1, 1);
  b.i32(hidden + 52, 0x2000000);
  const std::size_t dead = Label(b, "dead", 0, 0, 1);
  b.i16(dead + 120, 0);
  const std::size_t near = Label(b, "near", 3, 4, 1);
  const std::string path = Path("l.ZRB_VLB");
  WriteFile(path, b);
  VL_SNAP_REC r;
  ASSERT_EQ(VL_SNAP(&r, path.c_str(), 0, 0), 1);
  EXPECT_EQ(r.number, 4);
  EXPECT_EQ(r.offset, static_cast<int>(near));
  EXPECT_EQ(r.text, 4);
  EXPECT_EQ(r.x, 3.0);
  EXPECT_EQ(r.distance, 5.0);

  Bytes all = File();
  const std::size_t only = Label(all, "gone", 0, 0, 1);
  all.i16(only + 120, 0);
  WriteFile(path, all);
  r.number = 9;
  EXPECT_EQ(VL_SNAP(&r, path.c_str(), 0, 0), 0);
  EXPECT_EQ(r.number, 0);
  EXPECT_EQ(r.distance, 0.0);
  GIS_Escape(1);
  EXPECT_EQ(VL_SNAP(&r, path.c_str(), 0, 0), -2);
  GIS_Escape(0);
  EXPECT_EQ(VL_SNAP(&r, Path("none").c_str(), 0, 0), -51);
}

}  // namespace
