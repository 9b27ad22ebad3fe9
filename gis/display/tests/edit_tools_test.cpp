// Label, delete and move tools driven by a host window: the label records
// they write (read back at literal offsets), the repeat pass over a set's
// point objects with texts from measures and link-table rows (made with
// SQLite's own tool), the pick between the nearest object and label, the
// question with its highlight, and what each answer leaves behind.
#include "gis/display/edit_tools.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gis/core/progress.h"
#include "gis/display/tests/tool_sets.h"
#include "gis/vector/vl_extent.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/capture.h"

namespace {

using namespace tooltest;


using EditTools = EditSetTest;

// ---- VectLabel ---------------------------------------------------------

VECT_LABEL_PARAMS LabelParams(const std::string& path, double angle, int source = -1, const char* field = "") {
  VECT_LABEL_PARAMS p{};
  p.angle = angle;
  p.size = 12.5;
  p.source_id = source;
  p.colour = kEditColour;
  p.flags = 0x4000 | 0x800;
  p.weight = 0x70000 | 700;  // only the low 16 bits count
  p.charset = 0x1FF;
  p.pitch_family = 0x122;
  p.style = 3;
  std::snprintf(p.label_path, sizeof p.label_path, "%s", path.c_str());
  std::snprintf(p.font, sizeof p.font, "DejaVu Sans");
  std::snprintf(p.text, sizeof p.text, "Wreck");
  std::snprintf(p.field, sizeof p.field, "%s", field);
  return p;
}

struct DragCase {
  int x0, y0, x1, y1;
  double angle;
};

class LabelDrag : public EditTools, public ::testing::WithParamInterface<DragCase> {};

TEST_P(LabelDrag, ModeTwoTakesTheDragAngleAndWritesOneLabel) {
  const DragCase& d = GetParam();
  Write();
  host_.SetTool(Gesture::Drag, [&](HWND h, CDWordArray* clicks, int) {
    VECT_LABEL_PARAMS p = LabelParams(names_.labelPath, 400);
    const int r = VectLabel(h, 2, clicks, &p);
    EXPECT_DOUBLE_EQ(p.angle, d.angle);
    return r;
  });
  host_.Play({Down(d.x0, d.y0), Move(d.x1, d.y1), Up(d.x1, d.y1)});
  EXPECT_EQ(host_.results(), std::vector<int>{1});
  EXPECT_TRUE(Texts().empty());
  const std::vector<StoredLabel> labels = Labels(names_.labelPath);
  ASSERT_EQ(labels.size(), 1u);
  const StoredLabel& l = labels[0];
  EXPECT_EQ(l.flags, 0x4000 | 0x800);
  EXPECT_EQ(l.font, "DejaVu Sans");
  EXPECT_EQ(l.weight, 700);
  EXPECT_EQ(l.style, 3);
  EXPECT_EQ(l.charset, 0xFF);
  EXPECT_EQ(l.pitch, 0x22);
  EXPECT_EQ(l.colour, kEditColour);
  EXPECT_EQ(l.angle, static_cast<float>(d.angle));
  EXPECT_EQ(l.slant, static_cast<float>(d.angle));
  EXPECT_EQ(l.height, 12.5);
  EXPECT_EQ(l.x, M(d.x0, d.y0).x);
  EXPECT_EQ(l.y, M(d.x0, d.y0).y);
  EXPECT_EQ(l.x2, M(d.x1, d.y1).x);
  EXPECT_EQ(l.y2, M(d.x1, d.y1).y);
  EXPECT_EQ(l.cx, M(d.x1, d.y1).x);
  EXPECT_EQ(l.cy, M(d.x1, d.y1).y);
  EXPECT_EQ(l.text, "Wreck");
}

INSTANTIATE_TEST_SUITE_P(Drags, LabelDrag,
                         ::testing::Values(DragCase{10, 50, 20, 40, 45}, DragCase{20, 40, 10, 50, 225},
                                           DragCase{10, 50, 10, 40, 90}, DragCase{10, 40, 10, 50, -90},
                                           DragCase{30, 30, 30, 30, 0}, DragCase{10, 50, 30, 50, 0}));

TEST_F(EditTools, ModeFourTakesThreePointsAndTheCurveCode) {
  Write();
  for (int code : {64, 0}) {
    CDWordArray clicks = Clicks({10, 20, 999, 999, 30, 40, 50, 60, code});
    VECT_LABEL_PARAMS p = LabelParams(names_.labelPath, 33);
    EXPECT_EQ(VectLabel(host_.hwnd(), 4, &clicks, &p), 1);
    EXPECT_EQ(p.angle, 0);
  }
  const std::vector<StoredLabel> labels = Labels(names_.labelPath);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(static_cast<std::uint32_t>(labels[0].flags), 0x60000000u | 0x4000 | 0x800);
  EXPECT_EQ(labels[1].flags, 0x4000 | 0x800);
  EXPECT_EQ(labels[0].angle, 0.0f);
  EXPECT_EQ(labels[0].x, M(10, 20).x);
  EXPECT_EQ(labels[0].x2, M(30, 40).x);
  EXPECT_EQ(labels[0].y2, M(30, 40).y);
  EXPECT_EQ(labels[0].cx, M(50, 60).x);
  EXPECT_EQ(labels[0].cy, M(50, 60).y);
  // Value 8 missing: the exception before anything is written.
  const auto before = Files();
  CDWordArray eight = Clicks({10, 20, 0, 0, 30, 40, 50, 60});
  VECT_LABEL_PARAMS p = LabelParams(names_.labelPath, 0);
  EXPECT_THROW(VectLabel(host_.hwnd(), 4, &eight, &p), CInvalidArgException);
  EXPECT_EQ(Files(), before);
}

// The repeat pass: point objects 1 to 4 (1 is the source), a line and an
// area; the first label 6 map units right of the reference point.
class RepeatPass : public EditTools {
 protected:
  void SetUp() override {
    EditTools::SetUp();
    AddObject(1, {{50, 50}});
    AddObject(1, {{80, 20}});
    AddObject(2, {{100, 20}, {150, 20}});
    AddObject(1, {{120, 70}});
    AddObject(3, {{20, 70}, {40, 70}, {40, 90}, {20, 90}, {20, 70}});
    AddObject(1, {{160, 40}});
  }
  // Labels the source object 1 with the field; the labels written.
  std::vector<StoredLabel> Run(const char* field) {
    CDWordArray click = Clicks({53, 50});
    VECT_LABEL_PARAMS p = LabelParams(names_.labelPath, 0, 1, field);
    p.ref_x = M(50, 50).x;
    p.ref_y = M(50, 50).y;
    EXPECT_EQ(VectLabel(host_.hwnd(), 0, &click, &p), 1);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(plat::WaitCursorDepth(), 0);
    EXPECT_EQ(SPIN_MSG_ON(0), 0);
    return Labels(names_.labelPath);
  }
};

TEST_F(RepeatPass, LabelsEveryOtherPointObjectWithItsLinkField) {
  KRV_NEED_TOOL("sqlite3", "sqlite3");
  const std::string db = Path("links.mdb");
  Sql(db,
      "CREATE TABLE ZRB_VOB (ZRB_LINK INTEGER, NAME VARCHAR(20), DEPTH DOUBLE, N INTEGER);"
      "INSERT INTO ZRB_VOB VALUES (1, 'source', 1.5, 1), (2, 'buoy', NULL, 2), (4, NULL, 7.25, 4),"
      " (6, 'rock', -3, 6), (2, 'second row', 0, 0);");
  Write("links.mdb");
  struct FieldCase {
    const char* field;
    std::vector<std::string> texts;  // first label, then objects 2, 4, 6
  };
  const FieldCase cases[] = {{"NAME", {"Wreck", "buoy", "rock"}},
                             {"DEPTH", {"Wreck", "7.250000", "-3.000000"}},
                             {"N", {"Wreck", "2", "4", "6"}}};
  std::size_t done = 0;
  for (const FieldCase& c : cases) {
    const std::vector<StoredLabel> all = Run(c.field);
    ASSERT_EQ(all.size(), done + c.texts.size()) << c.field;
    std::vector<std::string> texts;
    for (std::size_t i = done; i < all.size(); ++i) texts.push_back(all[i].text);
    EXPECT_EQ(texts, c.texts) << c.field;
    done = all.size();
  }
  // Each repeated label sits 6 map units right of its object's position.
  const std::vector<StoredLabel> all = Labels(names_.labelPath);
  const std::vector<P> at = {M(53, 50), M(83, 20), M(123, 70), M(163, 40)};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(all[done - 4 + i].x, at[i].x) << i;
    EXPECT_EQ(all[done - 4 + i].y, at[i].y) << i;
    EXPECT_EQ(all[done - 4 + i].x2, at[i].x) << i;
  }
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Caption(), "");
}

TEST_F(RepeatPass, MeasuresAndMissingRowsAndAQuit) {
  KRV_NEED_TOOL("sqlite3", "sqlite3");
  Sql(Path("links.mdb"), "CREATE TABLE ZRB_VOB (ZRB_LINK INTEGER, NAME VARCHAR(20)); INSERT INTO ZRB_VOB VALUES (2, 'b');");
  Write("links.mdb");
  // Point objects measure 0; the text is the "%f" of the converted measure.
  std::vector<StoredLabel> labels = Run("DRAWING_LENGTH");
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[1].text, "0.000000");
  // Object 4 has no row: the pass ends with the database's message.
  labels = Run("NAME");
  ASSERT_EQ(labels.size(), 6u);
  EXPECT_EQ(labels[5].text, "b");
  EXPECT_EQ(Texts(), std::vector<std::string>{ErrorBox(-65, Path("links.mdb"))});
  // A quit waiting in the queue ends the pass before its first object.
  PostQuitMessage(0);
  labels = Run("DRAWING_AREA");
  EXPECT_EQ(labels.size(), 7u);
  MSG msg;
  EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // posted again for the host
}

TEST_F(EditTools, LabelFailuresAreShownAndWriteNothing) {
  Write();
  const auto before = Files();
  CDWordArray click = Clicks({10, 10});
  VECT_LABEL_PARAMS p = LabelParams(Path("none.ZRB_VLB"), 0);
  EXPECT_EQ(VectLabel(host_.hwnd(), 0, &click, &p), 1);
  p = LabelParams(names_.labelPath, 0);
  std::memset(p.label_path, 'x', sizeof p.label_path);
  EXPECT_EQ(VectLabel(host_.hwnd(), 0, &click, &p), 1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{ErrorBox(-51, Path("none.ZRB_VLB")), ErrorBox(-6, "")}));
  EXPECT_EQ(Files(), before);
}

}  // namespace
