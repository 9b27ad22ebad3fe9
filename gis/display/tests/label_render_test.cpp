// Labels of label files through the off-screen bitmap's text log: straight,
// fitted, numeric and curved labels, the overlap rule of numeric labels,
// fonts made once for a run of like labels, colours and failing files.
#include "gis/display/label_render.h"

#include <cmath>
#include <functional>
#include <string>

#include "gis/display/primitives.h"
#include "gis/display/tests/vector_fixture.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace {

using namespace vrtest;

// Field values of a label record, written at literal offsets.
struct Lab {
  std::string text;
  double x = 50, y = 50;
  double size = 10;
  std::int32_t flags = 0x8000 | 0x800;  // left, baseline
  std::int32_t colour = RGB(10, 20, 30);
  float angle = 0;
  double x2 = 0, y2 = 0, cx = 0, cy = 0;
};

class LabelRender : public VectorSetTest {
 protected:
  void SetUp() override {
    VectorSetTest::SetUp();
    plat::EnableTextLog(ctx()->mem_dc, true);
  }
  std::int32_t AddLabel(const Lab& l) {
    const std::size_t at = vectest::AppendLabel(set_.vlb, l.text, l.colour);
    set_.vlb.i32(at + 8, l.flags);
    set_.vlb.f32(at + 56, l.angle);
    set_.vlb.f64(at + 64, l.size);
    set_.vlb.f64(at + 72, l.x);
    set_.vlb.f64(at + 80, l.y);
    set_.vlb.f64(at + 88, l.x2);
    set_.vlb.f64(at + 96, l.y2);
    set_.vlb.f64(at + 104, l.cx);
    set_.vlb.f64(at + 112, l.cy);
    return static_cast<std::int32_t>(at);
  }
  std::vector<plat::TextLogEntry> Log() const { return plat::TextLog(ctx()->mem_dc); }
  void ClearLog() const { plat::ClearTextLog(ctx()->mem_dc); }
  // Width of a text in the logged font.
  static SIZE Extent(const LOGFONT& font, const std::string& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT f = CreateFontIndirect(&font);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE s{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &s);
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteDC(dc);
    return s;
  }
};

TEST_F(LabelRender, StraightAndFittedLabelsInTheView) {
  AddLabel({.text = "Pier", .x = 30, .y = 40, .size = 12, .angle = 30});
  AddLabel({.text = "Off", .x = 200, .y = 40});       // just outside the view
  AddLabel({.text = "", .x = 30, .y = 40});           // no text: passed over
  AddLabel({.text = "Flat", .x = 30, .y = 40, .size = 0});
  AddLabel({.text = "Quay", .x = 20, .y = 10, .flags = static_cast<std::int32_t>(0x80000000u) | 0x2000,
            .x2 = 20, .y2 = 110});  // 4 characters over 100 map units
  VEC_NAME names = Write();
  ASSERT_EQ(VLB_DISP(ctx(), names.labelPath, 0), 0);
  const auto log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].text, "Pier");
  EXPECT_EQ(log[0].x, 30);
  EXPECT_EQ(log[0].y, 99 - 40);
  EXPECT_EQ(log[0].align, TA_LEFT | TA_BASELINE);
  EXPECT_EQ(log[0].font.lfHeight, -12);
  EXPECT_EQ(log[0].font.lfEscapement, 300);
  EXPECT_EQ(std::string(log[0].font.lfFaceName), "Arial");
  EXPECT_EQ(log[0].textColour, RGB(10, 20, 30));
  EXPECT_EQ(log[1].text, "Quay");
  EXPECT_EQ(log[1].font.lfHeight, -25);
  EXPECT_EQ(log[1].font.lfEscapement, 900);
  EXPECT_EQ(log[1].align & (TA_CENTER | TA_RIGHT), TA_LEFT);
  EXPECT_GE(log[1].charExtra, 0);
  EXPECT_EQ(GetTextCharacterExtra(ctx()->mem_dc), 0);
  EXPECT_EQ(GetBkMode(ctx()->mem_dc), OPAQUE);

  // The colour argument; -2 writes on the window only.
  ClearLog();
  ASSERT_EQ(VLB_DISP(ctx(), names.labelPath, RGB(1, 2, 3)), 0);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].textColour, RGB(1, 2, 3));
  ClearLog();
  ASSERT_EQ(VLB_DISP(ctx(), names.labelPath, -2), 0);
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(ScreenWith(win_, RGB(10, 20, 30)).empty());
  ASSERT_EQ(VLB_DISP(ctx(), names.labelPath, 0x2000000), 0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(LabelRender, NumericLabelsCentreTheirPointAndDoNotOverlap) {
  AddLabel({.text = "12.345", .x = 50, .y = 50, .flags = 0x10000 | 0x4000});
  AddLabel({.text = " 7", .x = 52, .y = 51, .flags = 0x10000});  // overlaps the first
  AddLabel({.text = "7", .x = 150, .y = 50, .flags = 0x10000});
  VEC_NAME names = Write();
  ASSERT_EQ(VLB_DISP(ctx(), names.labelPath, 0), 0);
  auto log = Log();
  ASSERT_EQ(log.size(), 4u);
  const int w = Extent(log[0].font, ".").cx / 2;
  EXPECT_EQ(log[0].text, "12.");
  EXPECT_EQ(log[0].align, TA_RIGHT | TA_BASELINE);
  EXPECT_EQ(log[0].x, 50 + w);
  EXPECT_EQ(log[0].y, 49);
  EXPECT_EQ(log[1].text, "3");
  EXPECT_EQ(log[1].align, TA_LEFT | TA_BASELINE);
  EXPECT_EQ(log[1].x, 50 + w);
  EXPECT_EQ(log[2].text, "7.");
  EXPECT_EQ(log[2].x, 150 + w);
  EXPECT_EQ(log[3].text, "0");

  // Each label on its own draws whatever it overlaps.
  for (int number = 1; number <= 3; ++number) {
    ClearLog();
    ASSERT_EQ(VL_DRAW(ctx(), 0, names.labelPath, number), 0);
    EXPECT_EQ(Log().size(), 2u);
  }
  EXPECT_EQ(VL_DRAW(ctx(), 0, names.labelPath, 4), -6);
  EXPECT_EQ(VL_DRAW(ctx(), 0, names.labelPath, 0), -6);
  // A cancel request ends the walk.
  Image_Escape(win_.hwnd(), 1);
  EXPECT_EQ(VLB_DISP(ctx(), names.labelPath, 0), -2);
}

TEST_F(LabelRender, OverlapsAreFoundAmongManyLabels) {
  // A grid of numeric labels 30 pixels apart and a second grid shifted by
  // 2 pixels: only the first grid is drawn.
  int placed = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 10; y < 100; y += 30)
      for (int x = 5; x < 190; x += 30, ++placed)
        AddLabel({.text = "5", .x = x + 2.0 * pass, .y = y + 1.0 * pass, .flags = 0x10000});
  VEC_NAME names = Write();
  ASSERT_EQ(VLB_DISP(ctx(), names.labelPath, 0), 0);
  EXPECT_EQ(Log().size(), static_cast<std::size_t>(placed));  // two outputs each for half of them
}

TEST_F(LabelRender, CurvedLabelsAndLabelsOfObjects) {
  AddLabel({.text = "Bay", .x = 60, .y = 50, .size = 8, .flags = 0x40000000, .cx = 50, .cy = 50});
  AddLabel({.text = "Eye", .x = 50, .y = 50, .size = 8, .flags = 0x40000000, .cx = 50, .cy = 50});
  const std::int32_t after = AddLabel({.text = "Cove", .x = 20, .y = 20});
  VEC_NAME names = Write();
  ASSERT_EQ(VLB_DISP(ctx(), names.labelPath, 0), 0);
  auto log = Log();
  ASSERT_EQ(log.size(), 4u);  // one output per character of the arc, then the straight label
  EXPECT_EQ(log[0].text, "B");
  EXPECT_EQ(log[3].text, "Cove");
  EXPECT_EQ(VL_DRAW(ctx(), 0, names.labelPath, 2), -6);

  // An object's labels end at the first one without text.
  const std::int32_t empty = AddLabel({.text = "", .x = 30, .y = 30});
  const std::int32_t last = AddLabel({.text = "Reef", .x = 40, .y = 40});
  Obj o{2};
  o.labels = {{after, 127}, {empty, 123}, {last, 127}};
  vectest::AppendObject(set_.vob, o);
  names = Write();
  ClearLog();
  ASSERT_EQ(VO_LABL(ctx(), 0, &names, 1), 0);
  log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, "Cove");
  ClearLog();
  ASSERT_EQ(VLB_DISP(ctx(), names.labelPath, 0), 0);
  EXPECT_EQ(Log().size(), 5u);
  EXPECT_EQ(VO_LABL(ctx(), 0, &names, 9), 0);
}

TEST_F(LabelRender, LabelsAfterAnArcLabelStayOnATransparentBackground) {
  // A straight label, an arc label, then straight ones again: all of them
  // are written with a transparent background, whether every label of the
  // file is drawn or those of one object; the background is opaque again
  // once the call is over.
  const std::int32_t before = AddLabel({.text = "Cove", .x = 20, .y = 20});
  const std::int32_t arc =
      AddLabel({.text = "Bay", .x = 60, .y = 50, .size = 8, .flags = 0x40000000, .cx = 50, .cy = 50});
  const std::int32_t after = AddLabel({.text = "Reef", .x = 120, .y = 30, .size = 14});
  const std::int32_t number = AddLabel({.text = "4.5", .x = 150, .y = 70, .size = 14, .flags = 0x10000});
  Obj o{2};
  o.labels = {{before, 127}, {arc, 126}, {after, 127}, {number, 126}};
  vectest::AppendObject(set_.vob, o);
  VEC_NAME names = Write();
  const COLORREF green = RGB(0, 255, 0);
  struct Call {
    const char* name;
    std::function<int()> run;
    std::size_t outputs;  // three for the arc, one per straight label, two per number
  } calls[] = {
      {"VLB_DISP", [&] { return VLB_DISP(ctx(), names.labelPath, 0); }, 7},
      {"VO_LABL", [&] { return VO_LABL(ctx(), 0, &names, 1); }, 6},
  };
  for (const Call& c : calls) {
    ClearLog();
    win_.FillCache(RGB(0, 0, 0));
    SetBkColor(ctx()->mem_dc, green);
    ASSERT_EQ(c.run(), 0) << c.name;
    const auto log = Log();
    ASSERT_EQ(log.size(), c.outputs) << c.name;
    EXPECT_EQ(log[4].text, "Reef") << c.name;
    for (const plat::TextLogEntry& e : log) EXPECT_EQ(e.bkMode, TRANSPARENT) << c.name << " " << e.text;
    EXPECT_TRUE(CacheWith(win_, green).empty()) << c.name;
    EXPECT_EQ(GetBkMode(ctx()->mem_dc), OPAQUE) << c.name;
  }
}

TEST_F(LabelRender, FontsFollowWhatEachLabelAsksFor) {
  // Same face, size and angle: a scaled and a fitted label still get the
  // size they ask for after a plain one.
  ctx()->label_scale = 2;
  AddLabel({.text = "One", .x = 30, .y = 30, .size = 10});
  AddLabel({.text = "Two", .x = 30, .y = 30, .size = 10, .colour = RGB(1, 1, 1)});
  AddLabel({.text = "Six", .x = 30, .y = 30, .size = 10, .flags = 0x80});
  AddLabel({.text = "Fits", .x = 30, .y = 30, .size = 10, .flags = static_cast<std::int32_t>(0x80000000u),
            .x2 = 90, .y2 = 30});
  AddLabel({.text = "One", .x = 30, .y = 30, .size = 10});
  VEC_NAME names = Write();
  ASSERT_EQ(VLB_DISP(ctx(), names.labelPath, 0), 0);
  const auto log = Log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].font.lfHeight, -10);
  EXPECT_EQ(log[1].font.lfHeight, -10);
  EXPECT_EQ(log[1].textColour, RGB(1, 1, 1));
  EXPECT_EQ(log[2].font.lfHeight, -20);
  EXPECT_EQ(log[3].font.lfHeight, -15);
  EXPECT_EQ(log[4].font.lfHeight, -10);
}

TEST_F(LabelRender, RecordsAndFilesThatAreNotDrawn) {
  const std::int32_t at = AddLabel({.text = "Long", .x = 30, .y = 30});
  set_.vlb.i16(static_cast<std::size_t>(at) + 120, 300);  // longer than the record holds
  AddLabel({.text = "Next", .x = 30, .y = 30});
  VEC_NAME names = Write();
  ASSERT_EQ(VLB_DISP(ctx(), names.labelPath, 0), 0);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].text, "Next");
  EXPECT_EQ(VL_DRAW(ctx(), 0, names.labelPath, 1), -6);

  EXPECT_EQ(VLB_DISP(ctx(), (dir_ + "/none.ZRB_VLB").c_str(), 0), -51);
  EXPECT_EQ(VLB_DISP(ctx(), names.objectPath, 0), -53);
  kiftest::Bytes cut = set_.vlb;
  cut.resize(at + 60);
  kiftest::WriteFile(names.labelPath, cut);
  EXPECT_EQ(VLB_DISP(ctx(), names.labelPath, 0), -52);
  IMAGE_CONTEXT no_window = *ctx();
  no_window.hwnd = nullptr;
  EXPECT_EQ(VLB_DISP(&no_window, names.labelPath, 0), -4);
  EXPECT_EQ(VO_LABL(&no_window, 0, &names, 1), -4);
  EXPECT_EQ(VL_DRAW(&no_window, 0, names.labelPath, 1), -4);
}

}  // namespace
