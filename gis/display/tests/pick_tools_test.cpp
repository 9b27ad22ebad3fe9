// Delete and move tools driven by a host window: the pick between the
// nearest object and label, the question with its highlight, and what each
// answer leaves in the files, the link table and the window.
#include <string>
#include <vector>

#include "gis/display/edit_tools.h"
#include "gis/display/tests/tool_sets.h"
#include "platform/gdi/draw.h"

namespace {

using namespace tooltest;

// Point object 1 at pixel (50, 50), line object 2 from (100, 20) to
// (150, 20); label 1 at (60, 50), label 2 at (150, 80). The link table has
// two rows for object 1 and none for object 2.
class PickTools : public EditSetTest {
 protected:
  // The base set-up runs first, and the sqlite3 requirement is stated before the first Sql call,
  // which depends on that tool. Object 1 and label 1 share pixel row 50, ten pixels apart, so a
  // click between them decides by its x alone which is nearer.
  void SetUp() override {
    EditSetTest::SetUp();
    KRV_NEED_TOOL("sqlite3", "sqlite3");
    AddObject(1, {{50, 50}});
    AddObject(2, {{100, 20}, {150, 20}});
    AddLabel("L1", 60, 50);
    AddLabel("L2", 150, 80);
    Sql(Path("links.mdb"),
        "CREATE TABLE ZRB_VOB (ZRB_LINK INTEGER, NAME VARCHAR(20)); INSERT INTO ZRB_VOB VALUES (1, 'a'), (1, 'b');");
    Write("links.mdb");
  }
  // Kind 0 asks for objects, 1 for labels and 2 for both. The braces zero the fields not set here,
  // and snprintf cuts an overlong path but still terminates it.
  VECT_PICK_PARAMS Params(int kind, int item = 1) const {
    VECT_PICK_PARAMS p{};
    p.line_width = 0;
    p.kind = kind;
    p.item = item;
    std::snprintf(p.path, sizeof p.path, "%s", names_.objectPath);
    return p;
  }
  // Ordering by rowid gives the order of insertion, so the result shows which of object 1's two
  // rows went and not just how many are left.
  std::string Rows() const { return Sql(Path("links.mdb"), "SELECT ZRB_LINK, NAME FROM ZRB_VOB ORDER BY rowid"); }
  std::vector<int> ObjectIds() const {
    std::vector<int> ids;
    for (const StoredObject& o : Objects(names_)) ids.push_back(o.id);
    return ids;
  }
  std::vector<std::string> LabelTexts() const {
    std::vector<std::string> texts;
    for (const StoredLabel& l : Labels(names_.labelPath)) texts.push_back(l.text);
    return texts;
  }
  // Looks at the latest box only. The mask drops flags other than the button set and the icon. A
  // failed ASSERT leaves this helper but not the calling test, which goes on with its own checks.
  void ExpectQuestion(const char* text) const {
    ASSERT_FALSE(boxes_.calls().empty());
    const plat::MessageBoxCall c = boxes_.calls().back();
    EXPECT_EQ(c.text, text);
    EXPECT_EQ(c.caption, "gis_display_tests");  // the program's name
    EXPECT_EQ(c.flags & (MB_TYPEMASK | MB_ICONMASK), MB_YESNO | MB_ICONQUESTION);
  }
};

// A deleted object disappears from objects_left, while a deleted label keeps its place in
// labels_left with an empty text, so later labels keep their position.
struct DeleteCase {
  const char* name;
  int kind;
  int x;  // click at (x, 50)
  std::vector<int> objects_left;
  std::vector<std::string> labels_left;
  const char* question;
};

class DeleteNearest : public PickTools, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteNearest, AskedYesDeletesTheNearestOfTheKindsAsked) {
  const DeleteCase& c = GetParam();
  // The answer has to be set before Play, because the question opens inside the tool call that the
  // click triggers.
  boxes_.answer(IDYES);
  host_.SetTool(Gesture::Click, [&](HWND h, CDWordArray* clicks, int) {
    VECT_PICK_PARAMS p = Params(c.kind);
    return VectDelete(h, 0, clicks, &p);
  });
  host_.Play({Down(c.x, 50), Up(c.x, 50)});
  EXPECT_EQ(host_.results(), std::vector<int>{1});
  ExpectQuestion(c.question);
  EXPECT_EQ(boxes_.calls().size(), 1u);
  EXPECT_EQ(ObjectIds(), c.objects_left);
  EXPECT_EQ(LabelTexts(), c.labels_left);
  // Deleting object 1 takes the first of its two rows.
  EXPECT_EQ(Rows(), c.objects_left.size() == 1 ? "1|b\n" : "1|a\n1|b\n");
  EXPECT_EQ(host_.paints().back(), 1);  // the layers were rendered anew
}

// With 2 map units a pixel, object 1 at x 50 and label 1 at x 60, a click at 55 is 10 units from
// both; at 56 the object is 12 away and the label 8. The last two cases click close to the kind
// not asked for: at 52 the object is 4 away, yet the label at 16 is taken, and at 58 the reverse.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteNearest,
    ::testing::Values(
        // Object and label both 10 map units away: the label must be nearer.
        DeleteCase{"TieGoesToTheObject", 2, 55, {2}, {"L1", "L2"}, "Delete this vector object?"},
        DeleteCase{"NearerLabel", 2, 56, {1, 2}, {"", "L2"}, "Delete this label?"},
        DeleteCase{"LabelsOnly", 1, 52, {1, 2}, {"", "L2"}, "Delete this label?"},
        DeleteCase{"ObjectsOnly", 0, 58, {2}, {"L1", "L2"}, "Delete this vector object?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickTools, NoLeavesEverythingAndTheHighlightGoesAtTheNextPaint) {
  // Puts a rendered picture into the cache, which the paint at the end can then copy over the
  // highlight.
  host_.Play({});  // the first paint
  const auto before = Files();
  // Guards the check below: the pixel must not have the highlight's colour already. The mask keeps
  // the 24 colour bits, which is all that a screen pixel can be compared with.
  ASSERT_NE(Screen(50, 50), kToolHighlight & 0xFFFFFF);
  CDWordArray click = Clicks({51, 50});
  VECT_PICK_PARAMS p = Params(0);
  // The result is 1 here as after a confirmed delete, so it does not tell whether anything was
  // deleted.
  EXPECT_EQ(VectDelete(host_.hwnd(), 0, &click, &p), 1);
  ExpectQuestion("Delete this vector object?");
  EXPECT_EQ(Screen(50, 50), 0xFFFFFFu);  // on the window only
  EXPECT_NE(GetPixel(host_.ctx()->mem_dc, 50, 50), 0xFFFFFFu);
  // Declining asks for no new render; with this flag set, the next paint would render instead of
  // copying the cache.
  EXPECT_EQ(host_.ctx()->redraw, 0);
  ToolHost::Pump();
  EXPECT_EQ(host_.paints().back(), 0);  // the cached image was copied
  EXPECT_NE(Screen(50, 50), 0xFFFFFFu);
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(Rows(), "1|a\n1|b\n");
}

TEST_F(PickTools, LinkTableFailuresAfterTheObjectIsDeleted) {
  boxes_.answer(IDYES);
  // This point lies on the line between its two vertices, 20 pixels from the nearer one, so the
  // pick goes by the segment.
  CDWordArray click = Clicks({120, 20});
  VECT_PICK_PARAMS p = Params(0);
  // Object 2 has no row: it is deleted and nothing more is shown.
  EXPECT_EQ(VectDelete(host_.hwnd(), 0, &click, &p), krv::kErrDbRecordNotFound);
  // The object goes before its link row is looked up, so a negative result does not mean that the
  // set is unchanged.
  EXPECT_EQ(ObjectIds(), std::vector<int>{1});
  EXPECT_EQ(boxes_.calls().size(), 1u);
  EXPECT_EQ(host_.ctx()->redraw, 1);
  // Without the database file the code is shown with the database's name.
  ASSERT_EQ(std::remove(Path("links.mdb").c_str()), 0);
  boxes_.answer(IDYES);
  click = Clicks({50, 50});
  // The exact code is left open; it only has to be an error other than the missing row, which is
  // the one that stays silent.
  const int code = VectDelete(host_.hwnd(), 0, &click, &p);
  EXPECT_LT(code, 0);
  EXPECT_NE(code, krv::kErrDbRecordNotFound);
  EXPECT_TRUE(ObjectIds().empty());
  EXPECT_EQ(Texts().back(), ErrorBox(code, Path("links.mdb")));
}

TEST_F(PickTools, NothingToPickIsANotice) {
  // An empty set drops the objects and labels of SetUp, leaving one label far from the click.
  set_ = vectest::TestSet{};
  AddLabel("far", 190, 90);
  Write();
  struct Case {
    int (*tool)(HWND, int, CDWordArray*, VECT_PICK_PARAMS*);
    int mode, kind;
    const char* notice;
  };
  for (const Case& c : {Case{&VectDelete, 0, 0, "No objects found to delete."},
                        Case{&VectMove, 1, 0, "No objects found to move."}}) {
    CDWordArray click = Clicks({10, 10});
    VECT_PICK_PARAMS p = Params(c.kind);
    EXPECT_EQ(c.tool(host_.hwnd(), c.mode, &click, &p), 1);
    EXPECT_EQ(boxes_.calls().back().text, c.notice);
    EXPECT_EQ(boxes_.calls().back().flags & (MB_TYPEMASK | MB_ICONMASK), MB_OK | MB_ICONERROR);
  }
  // With both kinds asked, the label is found instead.
  CDWordArray click = Clicks({10, 10});
  // The label is 180 pixels across and 80 down from the click and is still offered, so distance
  // alone does not rule out a pick.
  VECT_PICK_PARAMS p = Params(2);
  EXPECT_EQ(VectDelete(host_.hwnd(), 0, &click, &p), 1);
  EXPECT_EQ(boxes_.calls().back().text, "Delete this label?");
}

// ---- VectMove -------------------------------------------------------------

struct MoveCase {
  // Neither click hits the reference pixel exactly, so the test can tell the tool's correction
  // from the click itself.
  const char* name;
  int kind;
  int x, y;          // the click that picks
  int ref_x, ref_y;  // the item's reference pixel
  int picked_kind, picked_item;
};

class MoveItem : public PickTools, public ::testing::WithParamInterface<MoveCase> {};

// Moving takes two calls that share p: mode 1 asks, replaces the click with the item's reference
// pixel and stores kind and item in p; mode 2 reads them back and shifts the item by the drag.
// That is why p lives outside both callbacks, unlike in the delete test.
TEST_P(MoveItem, APickThenADragMovesTheItem) {
  const MoveCase& c = GetParam();
  VECT_PICK_PARAMS p = Params(c.kind, 0);
  boxes_.answer(IDYES);
  host_.SetTool(Gesture::Click, [&](HWND h, CDWordArray* clicks, int) { return VectMove(h, 1, clicks, &p); });
  host_.Play({Down(c.x, c.y), Up(c.x, c.y)});
  // An accepted pick gives 0, a declined one 1.
  EXPECT_EQ(host_.results(), std::vector<int>{0});
  EXPECT_EQ(static_cast<int>(host_.last_clicks().GetAt(0)), c.ref_x);
  EXPECT_EQ(static_cast<int>(host_.last_clicks().GetAt(1)), c.ref_y);
  EXPECT_EQ(p.kind, c.picked_kind);
  EXPECT_EQ(p.item, c.picked_item);
  // Read between pick and drag, as the values that the moved ones are compared with.
  const std::vector<StoredObject> objects = Objects(names_);
  const std::vector<StoredLabel> labels = Labels(names_.labelPath);

  // The drag of 10 pixels east at 2 map units a pixel.
  host_.SetTool(Gesture::Drag, [&](HWND h, CDWordArray* clicks, int) { return VectMove(h, 2, clicks, &p); });
  // The drag starts at the reference pixel, and the results gain a single entry for the whole
  // gesture: 10 pixels times 2 units gives the shift of 20.
  host_.Play({Down(c.ref_x, c.ref_y), Move(c.ref_x + 5, c.ref_y), Up(c.ref_x + 10, c.ref_y)});
  EXPECT_EQ(host_.results(), (std::vector<int>{0, 1}));
  // One box in total, the question of the pick; the drag itself asks nothing.
  EXPECT_TRUE(Texts().size() == 1) << Texts().back();
  const std::vector<StoredObject> moved_objects = Objects(names_);
  const std::vector<StoredLabel> moved_labels = Labels(names_.labelPath);
  if (c.picked_kind == 1) {
    const StoredLabel &a = labels[1], &b = moved_labels[1];
    EXPECT_EQ(b.x, a.x + 20);
    EXPECT_EQ(b.y, a.y);
    EXPECT_EQ(b.x2, a.x2 + 20);
    EXPECT_EQ(b.cx, a.cx + 20);
    EXPECT_EQ(b.text, "L2");
  } else {
    // The count must stay at two, and index 1 must still be the line: a move changes the object's
    // coordinates without adding or dropping one. Both vertices have to shift, not just the
    // reference one.
    ASSERT_EQ(moved_objects.size(), 2u);
    const auto &a = objects[1].strings[0], &b = moved_objects[1].strings[0];
    ASSERT_EQ(b.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(b[i].x, a[i].x + 20);
      EXPECT_EQ(b[i].y, a[i].y);
    }
  }
  EXPECT_EQ(host_.paints().back(), 1);
}

// The line's reference is its first vertex, (100, 20), although the click falls 21 pixels to the
// right of it.
INSTANTIATE_TEST_SUITE_P(Cases, MoveItem,
                         ::testing::Values(MoveCase{"Label", 1, 148, 78, 150, 80, 1, 2},
                                           MoveCase{"Object", 0, 121, 22, 100, 20, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickTools, MoveAnsweredNoOrOfAMissingLabelChangesNothing) {
  const auto before = Files();
  CDWordArray click = Clicks({148, 78});
  VECT_PICK_PARAMS p = Params(1, 0);
  EXPECT_EQ(VectMove(host_.hwnd(), 1, &click, &p), 1);
  ExpectQuestion("Move this label?");
  // After a no the click keeps its own position, as the reference pixel is filled in only for an
  // accepted pick.
  EXPECT_EQ(static_cast<int>(click.GetAt(0)), 148);
  EXPECT_EQ(host_.ctx()->redraw, 0);
  // Mode 2 takes the item from p without a new pick, so a number beyond the two labels reaches the
  // label file and comes back as a box with code -6.
  p.item = 9;  // no such label
  CDWordArray drag = Clicks({10, 10, 20, 10});
  EXPECT_EQ(VectMove(host_.hwnd(), 2, &drag, &p), 1);
  EXPECT_EQ(Texts().back(), ErrorBox(-6, names_.labelPath));
  // A drag needs two points, that is four numbers. Wrong arguments throw, whereas trouble with the
  // files is shown in a box and gives 1.
  CDWordArray one = Clicks({10, 10});
  EXPECT_THROW(VectMove(host_.hwnd(), 2, &one, &p), CInvalidArgException);
  EXPECT_THROW(VectDelete(host_.hwnd(), 0, nullptr, &p), CInvalidArgException);
  // A set that is not there is named with its code.
  std::snprintf(p.path, sizeof p.path, "%s", Path("none.ZRB_VOB").c_str());
  EXPECT_EQ(VectDelete(host_.hwnd(), 0, &drag, &p), 1);
  EXPECT_EQ(Texts().back(), ErrorBox(-31, Path("none.ZRB_VOB")));
  EXPECT_EQ(VectMove(host_.hwnd(), 2, &drag, &p), 1);
  EXPECT_EQ(Texts().back(), ErrorBox(-31, Path("none.ZRB_VOB")));
  // Compared with the state at the start, so this covers the declined move and each failed call
  // above.
  EXPECT_EQ(Files(), before);
}

}  // namespace
