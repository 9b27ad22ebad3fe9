// The post-processing run end to end: progress in slot 2, the boxes, the
// islands it links, a cancel in each of its six steps.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/core/escape.h"
#include "gis/core/progress.h"
#include "gis/vector/tests/gui_suite.h"
#include "gis/vector/tests/topology_fixture.h"
#include "gis/vector/vec_topology.h"
#include "platform/base/msgbox.h"
#include "platform/messages/window.h"
#include "testing/recording_window.h"

namespace {

using namespace vectest;
using topotest::IslandList;
using topotest::Square;

// Runs VEC_DIM on small sets that are built in memory, written to the test's folder and read back
// at literal offsets. The fixture puts two recording windows into progress slot 2 and captures
// message boxes, so a test can compare what was shown with the return code and the object file.
// MakeSet keeps the offsets of the lake and island records for those checks. The cancel tests
// react to the bar's own messages to raise the escape flag at a chosen step. Slot and flag outlive
// a fixture, so TearDown resets both.
constexpr UINT kSetPos = WM_USER + 2;  // progress bar position
// Slot 2's bar after each of the six steps (0 when started).
const int kPositions[7] = {0, 17, 33, 50, 67, 83, 100};

// Label extents measure text.
class VecDimRunTest : public WithGuiApplication<VecDir> {
 protected:
  void SetUp() override {
    VecDir::SetUp();
    status_ = msgtest::CreateRecordingWindow(statusRec_, "status");
    bar_ = msgtest::CreateRecordingWindow(barRec_, "bar");
    SetPrcntHandles(2, status_, bar_, -1);
    // The text is copied while the message is being handled, because lParam is only a pointer and
    // need not stay valid afterwards.
    statusRec_.react = [this](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
      if (message == WM_SETTEXT) statusTexts_.push_back(reinterpret_cast<const char*>(lParam));
      return false;
    };
    // Drops what the windows received while they were created and attached, so that the log starts
    // with the run itself.
    statusRec_.clear();
    barRec_.clear();
  }
  void TearDown() override {
    // The slot gives up the windows before they are destroyed, so no progress can go to a dead
    // handle. Clearing the escape flag keeps one test's cancel out of the next.
    SetPrcntHandles(2, nullptr, nullptr, 0);
    GIS_Escape(0);
    DestroyWindow(status_);
    DestroyWindow(bar_);
    VecDir::TearDown();
  }

  // A lake with an island of the same label text, a rock inside with
  // another text, and a line; nothing measured yet.
  VEC_NAME MakeSet(std::uint8_t state, const std::string& title = "s") {
    const std::int32_t lake = static_cast<std::int32_t>(AppendLabel(set_.vlb, "Lake"));
    const std::int32_t rock = static_cast<std::int32_t>(AppendLabel(set_.vlb, "Rock"));
    const auto area = [&](const std::vector<P>& ring, std::int32_t label) {
      // Both label texts have four letters, so each label record is 123 + 4 = 127 bytes; a text of
      // another length needs another number here. The 5 counts the ring's closing point.
      return AppendObject(set_.vob, Obj(3).S(AppendVertex(set_.vtx, ring), 5).Label(label, 127));
    };
    // The order of the records matters. An area record takes 92 + 8 + 8 = 108 bytes, so the lake
    // lies at 3200 and the island, as object 2, at 3308.
    lakeAt_ = area(Square(0, 0, 100), lake);
    islandAt_ = area(Square(10, 10, 20), lake);
    area(Square(50, 50, 20), rock);
    AppendObject(set_.vob, Obj(2).S(AppendVertex(set_.vtx, {{0, 0}, {3, 4}}), 2));
    set_.vob.u8(81, state);
    return set_.Write(dir_, title);
  }

  std::vector<int> Positions() const {
    std::vector<int> out;
    for (const msgtest::Received& r : barRec_.log())
      if (r.message == kSetPos) out.push_back(static_cast<int>(r.wParam));
    return out;
  }

  TestSet set_;
  std::int32_t lakeAt_ = 0, islandAt_ = 0;
  msgtest::Recorder statusRec_, barRec_;
  std::vector<std::string> statusTexts_;
  HWND status_ = nullptr, bar_ = nullptr;
  plat::ScopedRecordingPresenter boxes_;
};

TEST_F(VecDimRunTest, DimensionsTheSetAndLinksItsIslandsInBothStates) {
  for (const std::uint8_t state : {1, 2}) {
    // Appending only adds records, so each pass needs a new set. The status texts are not cleared,
    // which is why two are expected after the loop.
    set_ = TestSet();
    barRec_.clear();
    const VEC_NAME names = MakeSet(state, "s" + std::to_string(state));
    ASSERT_EQ(VEC_DIM(nullptr, "Post", names.objectPath), 0);
    EXPECT_TRUE(boxes_.calls().empty());
    EXPECT_EQ(Positions(), std::vector<int>(std::begin(kPositions), std::end(kPositions)));
    const Bytes o = ReadFile(names.objectPath);
    EXPECT_EQ(o.get<std::uint8_t>(81), 0);
    EXPECT_EQ(o.get<double>(static_cast<std::size_t>(lakeAt_) + 64), 10000.0);
    // The link adds one 4-byte reference to the lake's record, which pushes the island from 3308
    // to 3312. The field at 40 is its right edge, 10 + 20 = 30.
    EXPECT_EQ(o.get<double>(static_cast<std::size_t>(islandAt_ + 4) + 40), 30.0);  // moved by the lake's link
    EXPECT_EQ(IslandList(o, static_cast<std::size_t>(lakeAt_)), std::vector<std::int32_t>{islandAt_ + 4});
    EXPECT_TRUE(IslandList(o, static_cast<std::size_t>(islandAt_ + 4)).empty());
  }
  EXPECT_EQ(statusTexts_, std::vector<std::string>(2, "Dimensioning Vector File ..."));
}

TEST_F(VecDimRunTest, ReportsProblemsInBoxes) {
  struct Case {
    const char* name;
    std::size_t field;  // in the island record
    std::int32_t value;
    const char* text;
    UINT flags;
  };
  // Offset 88 holds the byte length of the island's only string, 5 * 16 = 80. Zero leaves no
  // points, while 64 covers four points, so the ring ends one corner before its start.
  for (const Case& c : {Case{"InvalidString", 88, 0, "Invalid string in object 2.", MB_OK | MB_ICONWARNING},
                        Case{"OpenRing", 88, 64, "Unresolved nodes found.", MB_OK | MB_ICONERROR}}) {
    set_ = TestSet();
    boxes_.clear();
    const VEC_NAME names = MakeSet(1, c.name);
    // islandAt_ is known only after MakeSet, so the damage is done in memory and the files are
    // written a second time.
    set_.vob.i32(static_cast<std::size_t>(islandAt_) + c.field, c.value);
    set_.Write(dir_, c.name);
    EXPECT_EQ(VEC_DIM(nullptr, "Post", names.objectPath), -8) << c.name;
    ASSERT_EQ(boxes_.calls().size(), 1u) << c.name;
    EXPECT_EQ(boxes_.calls()[0].text, c.text);
    EXPECT_EQ(boxes_.calls()[0].caption, "Post");
    EXPECT_EQ(boxes_.calls()[0].flags, c.flags);
  }
  boxes_.clear();
  const std::string missing = dir_ + "/none.ZRB_VOB";
  EXPECT_EQ(VEC_DIM(nullptr, "Post", missing.c_str()), -31);
  ASSERT_EQ(boxes_.calls().size(), 1u);
  EXPECT_EQ(boxes_.calls()[0].caption, "Post");
}

TEST_F(VecDimRunTest, AnObjectWithADeletedStringAsksWhetherToGoOn) {
  for (const int answer : {IDNO, IDYES}) {
    set_ = TestSet();
    boxes_.clear();
    // A type the validation passes over, on a deleted string: the
    // measurement deletes it.
    MakeSet(1, "q" + std::to_string(answer));
    const std::int32_t odd = AppendObject(set_.vob, Obj(4).S(AppendVertex(set_.vtx, {{1, 1}, {2, 2}}, 0), 2));
    const VEC_NAME names = set_.Write(dir_, "q" + std::to_string(answer));
    boxes_.answer(answer);
    EXPECT_EQ(VEC_DIM(nullptr, "Post", names.objectPath), answer == IDYES ? 0 : -8);
    ASSERT_EQ(boxes_.calls().size(), 1u);
    EXPECT_EQ(boxes_.calls()[0].text, "Invalid object has been detected and deleted.  Continue?");
    EXPECT_EQ(boxes_.calls()[0].flags, MB_YESNO | MB_ICONQUESTION);
    const Bytes o = ReadFile(names.objectPath);
    if (answer == IDYES) {
      // Resumed: the islands are linked and the deleted object dropped.
      EXPECT_EQ(o.get<std::uint8_t>(81), 0);
      EXPECT_EQ(IslandList(o, static_cast<std::size_t>(lakeAt_)), std::vector<std::int32_t>{islandAt_ + 4});
      // Five objects went in, and the one with the deleted string is gone.
      EXPECT_EQ(o.get<std::int32_t>(64), 4);
    } else {
      // After a No the object stays in the file with its type negated, the state byte remains set
      // and the islands are not linked.
      EXPECT_EQ(o.get<std::int32_t>(static_cast<std::size_t>(odd) + 12), -4);
      EXPECT_NE(o.get<std::uint8_t>(81), 0);
      EXPECT_TRUE(IslandList(o, static_cast<std::size_t>(lakeAt_)).empty());
    }
  }
}

class VecDimCancelTest : public VecDimRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(VecDimCancelTest, ACancelInAStepLeavesAValidSet) {
  const int step = GetParam();
  const VEC_NAME names = MakeSet(1);
  Bytes beforeIslands;
  barRec_.react = [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT*) {
    // The bar shows kPositions[step - 1] when the step begins, for example 33 for step 3, so the
    // cancel is raised at the start of that step.
    if (message == kSetPos && static_cast<int>(wParam) == kPositions[step - 1]) {
      if (step == 6) beforeIslands = ReadFile(names.objectPath);
      GIS_Escape(1);
    }
    return false;
  };
  EXPECT_EQ(VEC_DIM(nullptr, "Post", names.objectPath), -2);
  EXPECT_TRUE(boxes_.calls().empty());
  EXPECT_EQ(Positions().back(), kPositions[step - 1]);
  // Cleared first, so that a pending cancel cannot affect the checks below.
  GIS_Escape(0);
  int failing = 0;
  EXPECT_EQ(VOB_CK(&names, &failing), 0);
  EXPECT_EQ(NODE_CK(&names), 0);
  if (step == 6) {
    // A cancelled last step must leave the object file byte for byte as it was when the step
    // began, with no .$$$ file beside it.
    EXPECT_EQ(ReadFile(names.objectPath).data(), beforeIslands.data());
    EXPECT_FALSE(Exists(std::string(names.objectPath) + ".$$$"));
  }
}

// Range leaves out its end, so the steps are 1 to 6.
INSTANTIATE_TEST_SUITE_P(Steps, VecDimCancelTest, ::testing::Range(1, 7));

}  // namespace
