// Islands: the containment test against GDAL, the set-wide search and the
// rewritten object file (read at literal offsets), with summaries in one
// page and paged.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/vector/src/vec_topology_parts.h"
#include "gis/vector/tests/topology_fixture.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vec_topology.h"
#include "gis/vector/vo_edit.h"

namespace {

using namespace vectest;
using topotest::AddObject;
using topotest::IslandList;
using topotest::Square;
using topotest::Str;

struct IslandCase {
  const char* name;
  std::vector<Str> outer;
  std::vector<Str> inner;
  int expected;
  bool gdal;  // ST_Within decides the case
  bool shareOuter = false;  // the inner object's first string is the outer's first
};

const std::vector<P> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
const std::vector<P> kU = {{0, 0}, {9, 0}, {9, 9}, {6, 9}, {6, 3}, {3, 3}, {3, 9}, {0, 9}, {0, 0}};

// Test points (stored point floor((n + 1) / 2)) are noted per case.
const std::vector<IslandCase> kIslandCases = {
    {"Inside", {{kSquare}}, {{{{2, 2}, {4, 2}, {3, 4}, {2, 2}}}}, 1, true},
    {"InTheNotchOfAConcaveOuter", {{kU}}, {{{{4, 5}, {5, 5}, {4.5, 7}, {4, 5}}}}, 0, true},
    {"InAnArmOfAConcaveOuter", {{kU}}, {{{{7, 5}, {8, 5}, {7.5, 7}, {7, 5}}}}, 1, true},
    {"OuterSplitOneStringReversed",
     {{{{0, 0}, {10, 0}, {10, 10}}}, {{{0, 0}, {0, 10}, {10, 10}}, true}},
     {{{{5, 5}, {6, 5}, {5.5, 6}, {5, 5}}}}, 1, true},
    {"SplitConcaveOuterNotch",
     {{{{0, 0}, {9, 0}, {9, 9}, {6, 9}}}, {{{3, 3}, {6, 3}, {6, 9}}, true}, {{{3, 3}, {3, 9}, {0, 9}, {0, 0}}}},
     {{{{4, 5}, {5, 5}, {4.5, 7}, {4, 5}}}}, 0, true},
    // Test point (2, 5) on the line through the diamond's two side vertices.
    {"TestLineThroughOuterVertices", {{{{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}}}},
     {{{{1.5, 4.5}, {3, 4.5}, {2, 5}, {1.5, 4.5}}}}, 1, true},
    {"FarOutside", {{kSquare}}, {{{{20, 20}, {21, 20}, {20, 21}, {20, 20}}}}, 0, true},
    // Where the rules differ from the predicate:
    {"SharesEveryString", {{kSquare}}, {}, 2, false, true},
    {"OnePointString", {{kSquare}}, {{{{5, 5}}}}, 1, false},
    // Test point (5, 0) on the bottom edge: its vertices count as above it.
    {"TestPointOnAHorizontalEdge", {{kSquare}}, {{{{4, 1}, {6, 1}, {5, 0}, {4, 1}}}}, 0, false},
    // Test point (9, 9) inside although the area crosses the boundary.
    {"CrossingTheBoundary", {{kSquare}}, {{{{8, 8}, {12, 8}, {9, 9}, {8, 8}}}}, 1, false},
    // Test point: stored point 3, (9, 9), of a string used reversed; its
    // neighbours lie outside.
    {"MiddleStoredPointOfAReversedString", {{kSquare}}, {{{{8, 8}, {12, 8}, {12, 9}, {9, 9}, {8, 8}}, true}}, 1,
     false},
};

class IslandTest : public VecDir, public ::testing::WithParamInterface<IslandCase> {};

TEST_P(IslandTest, DecidesContainment) {
  const IslandCase& c = GetParam();
  TestSet set;
  std::vector<std::int32_t> vo;
  const std::int32_t outer = AddObject(set, 3, c.outer, {}, &vo);
  std::vector<std::pair<std::int32_t, std::int32_t>> shared;
  if (c.shareOuter) shared.emplace_back(-vo[0], static_cast<std::int32_t>(c.outer[0].pts.size()));
  const std::int32_t inner = AddObject(set, 3, c.inner, shared);
  if (c.shareOuter) {
    const double box[4] = {0, 10, 0, 10};
    for (int k = 0; k < 4; ++k) set.vob.f64(static_cast<std::size_t>(inner) + 32 + 8 * k, box[k]);
  }
  const VEC_NAME names = set.Write(dir_);
  const topotest::TwoObjects t(names);
  ASSERT_EQ(t.offset[0], outer);
  ASSERT_EQ(t.offset[1], inner);
  // Three points per chunk: the crossings run over chunk joins.
  std::vector<double> work(8);
  EXPECT_EQ(ISLAND(t.ofd, t.vfd, outer, &t.head[0], inner, &t.head[1], work.data(), 64), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IslandTest, ::testing::ValuesIn(kIslandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VecDir, IslandsAgreeWithGdal) {
  KRV_NEED_TOOL("ogrinfo", "gdal-bin");
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> cases;
  for (const IslandCase& c : kIslandCases)
    if (c.gdal) cases.push_back({c.name, {topotest::Wkt(topotest::Ring(c.outer)), topotest::Wkt(topotest::Ring(c.inner))}});
  const auto answers = topotest::Ogr(dir_, "ST_Within", cases);
  for (const IslandCase& c : kIslandCases) {
    if (c.gdal) {
      EXPECT_EQ(answers.at(c.name), c.expected) << c.name;
    }
  }
}

TEST_F(VecDir, IslandRefusesReferencesOutsideTheFiles) {
  TestSet set;
  const std::int32_t outer = AddObject(set, 3, {{kSquare}});
  const std::int32_t inner = AddObject(set, 3, {{{{2, 2}, {4, 2}, {3, 4}, {2, 2}}}});
  set.vob.i32(static_cast<std::size_t>(outer) + 84, 640 + 4000);  // past the vertex file
  const VEC_NAME names = set.Write(dir_);
  topotest::TwoObjects t(names);
  std::vector<double> work(8);
  EXPECT_EQ(ISLAND(t.ofd, t.vfd, outer, &t.head[0], inner, &t.head[1], work.data(), 64), -42);
  EXPECT_EQ(ISLAND(t.ofd, t.vfd, outer, &t.head[0], inner, &t.head[1], work.data(), 47), -6);
  t.head[1].nStrings = 100;  // references past the object file
  EXPECT_EQ(ISLAND(t.ofd, t.vfd, outer, &t.head[0], inner, &t.head[1], work.data(), 64), -32);
}

// The set-wide search, with the summaries in one page or paged.
class IslandsTest : public VecDir, public ::testing::WithParamInterface<std::size_t> {
 protected:
  void SetUp() override {
    VecDir::SetUp();
    vec::SetSummaryPageBytes(GetParam());
    tmp_ = dir_ + "/tmp";
    std::filesystem::create_directory(tmp_);
    const char* old = std::getenv("TMPDIR");
    oldTmp_ = old ? old : "";
    ::setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    vec::SetSummaryPageBytes(0);
    if (oldTmp_.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    VecDir::TearDown();
  }
  int Run(const VEC_NAME& names) {
    const int rc = ISLANDS(&names, work.data(), 64, work2.data(), 24);
    // Nothing temporary is left behind, whatever the result.
    EXPECT_TRUE(std::filesystem::is_empty(tmp_));
    EXPECT_FALSE(std::filesystem::exists(std::string(names.objectPath) + ".$$$"));
    return rc;
  }
  std::int32_t Label(TestSet& set, const std::string& text) { return static_cast<std::int32_t>(AppendLabel(set.vlb, text)); }
  std::int32_t Area(TestSet& set, const std::vector<P>& ring, std::int32_t label, const std::string& text,
                    const std::vector<std::int32_t>& oldIslands = {}) {
    Obj o(3);
    const std::int32_t v = AppendVertex(set.vtx, ring);
    o.S(v, static_cast<std::int32_t>(ring.size()));
    const std::vector<double> b = topotest::BoxOf({{ring}});
    o.Box(b[0], b[1], b[2], b[3]).Area(1);
    for (std::int32_t i : oldIslands) o.Island(i);
    if (label) o.Label(label, 123 + static_cast<std::int32_t>(text.size()));
    return AppendObject(set.vob, o);
  }
  std::string tmp_, oldTmp_;
  std::vector<double> work = std::vector<double>(8);
  std::vector<double> work2 = std::vector<double>(3);
};

TEST_P(IslandsTest, LinksIslandsByOffsetInTheRewrittenFile) {
  TestSet set;
  const std::int32_t lake = Label(set, "Lake");
  const std::int32_t lake2 = Label(set, "Lake");
  const std::int32_t rock = Label(set, "Rock");
  // Record 1 is deleted and dropped; record 2 (the big lake) lists an old
  // island that is dropped too.
  const std::int32_t dead = Area(set, Square(100, 100, 1), lake, "Lake");
  set.vob.i32(static_cast<std::size_t>(dead) + 12, -3);
  Area(set, Square(0, 0, 100), lake, "Lake", {dead});
  Area(set, Square(10, 10, 10), lake2, "Lake");   // island of the big lake (another record of the same text)
  Area(set, Square(50, 50, 10), rock, "Rock");    // inside, but another text
  Area(set, Square(30, 30, 10), 0, "");           // inside, no label
  AppendObject(set.vob, Obj(2).S(AppendVertex(set.vtx, {{1, 1}, {2, 2}}), 2).Label(lake, 127));
  Area(set, Square(60, 10, 5), lake, "Lake");     // a second island
  set.vob.u8(81, 2);
  const VEC_NAME names = set.Write(dir_);
  ASSERT_EQ(Run(names), 0);

  const Bytes o = ReadFile(names.objectPath);
  EXPECT_EQ(o.get<std::uint8_t>(81), 0);
  EXPECT_EQ(o.get<std::int32_t>(64), 6);  // the deleted record is gone
  // New records: the big lake at 3200 (one string, two islands, one label),
  // then 108 bytes for a record with a label, 100 without.
  EXPECT_EQ(o.get<std::int32_t>(3200 + 4), 92 + 8 + 8 + 8);
  EXPECT_EQ(o.get<std::int32_t>(3200 + 8), 2);
  const std::size_t small = 3200 + 116, rockAt = small + 108, bare = rockAt + 108, line = bare + 100;
  const std::size_t second = line + 108;
  EXPECT_EQ(o.get<std::int32_t>(small + 0), 116);  // back
  EXPECT_EQ(IslandList(o, 3200), (std::vector<std::int32_t>{static_cast<std::int32_t>(small), static_cast<std::int32_t>(second)}));
  for (std::size_t at : {small, rockAt, bare, line, second}) EXPECT_TRUE(IslandList(o, at).empty()) << at;
  EXPECT_EQ(o.get<std::int32_t>(second + 8), 7);
  EXPECT_EQ(o.get<std::int32_t>(72), static_cast<std::int32_t>(second));
  EXPECT_EQ(o.get<std::int32_t>(76), static_cast<std::int32_t>(second + 108));
  EXPECT_EQ(o.size(), second + 108);
  // Labels keep their references.
  EXPECT_EQ(o.get<std::int32_t>(second + 100), lake);
  EXPECT_EQ(o.get<std::int32_t>(second + 104), 127);
  EXPECT_EQ(VOB_CK(&names, nullptr), 0);
}

TEST_P(IslandsTest, OfTwoEqualAreasOnlyTheLaterListsTheEarlier) {
  TestSet set;
  const std::int32_t lake = Label(set, "Lake");
  const std::int32_t v = AppendVertex(set.vtx, Square(0, 0, 10));
  for (int k = 0; k < 2; ++k) AppendObject(set.vob, Obj(3).S(v, 5).Box(0, 10, 0, 10).Area(100).Label(lake, 127));
  set.vob.u8(81, 1);
  const VEC_NAME names = set.Write(dir_);
  ASSERT_EQ(Run(names), 0);
  const Bytes o = ReadFile(names.objectPath);
  EXPECT_TRUE(IslandList(o, 3200).empty());
  EXPECT_EQ(IslandList(o, 3200 + 108), std::vector<std::int32_t>{3200});
}

TEST_P(IslandsTest, WithoutPairsOrFullStateOnlyTheStateChanges) {
  TestSet set;
  const std::int32_t lake = Label(set, "Lake");
  const std::int32_t a = Area(set, Square(0, 0, 10), lake, "Lake", {4242});
  set.vob.u8(81, 1);
  const VEC_NAME names = set.Write(dir_);
  Bytes expected = ReadFile(names.objectPath);
  expected.u8(81, 0);
  ASSERT_EQ(Run(names), 0);
  EXPECT_EQ(ReadFile(names.objectPath).data(), expected.data());
  EXPECT_EQ(IslandList(expected, static_cast<std::size_t>(a)), std::vector<std::int32_t>{4242});

  // A set whose state is 0 is left as it is.
  set.vob.u8(81, 0);
  const VEC_NAME again = set.Write(dir_, "again");
  const Bytes before = ReadFile(again.objectPath);
  ASSERT_EQ(Run(again), 0);
  EXPECT_EQ(ReadFile(again.objectPath).data(), before.data());
}

TEST_P(IslandsTest, BadReferencesLeaveTheObjectFileAsItWas) {
  struct Bad {
    const char* name;
    std::size_t field;  // offset in the inner record
    std::int32_t value;
    int expected;
  };
  // The labels "Lake" at 640 and "" at 767 end at 890: a head at 768 has no
  // room for the NUL behind its text.
  for (const Bad& bad : {Bad{"LabelPastTheEnd", 100, 99999, -52}, Bad{"LabelWithoutRoomForItsNul", 100, 768, -52},
                         Bad{"StringPastTheEnd", 84, 99999, -42}, Bad{"LengthPastTheEnd", 4, 5000, -32},
                         Bad{"IslandsPastTheRecord", 92, 1000, -32}}) {
    TestSet set;
    const std::int32_t lake = Label(set, "Lake");
    Label(set, "");
    Area(set, Square(0, 0, 100), lake, "Lake");
    const std::int32_t inner = Area(set, Square(10, 10, 10), lake, "Lake");
    set.vob.i32(static_cast<std::size_t>(inner) + bad.field, bad.value);
    set.vob.u8(81, 2);
    const VEC_NAME names = set.Write(dir_, bad.name);
    const Bytes before = ReadFile(names.objectPath);
    EXPECT_EQ(Run(names), bad.expected) << bad.name;
    EXPECT_EQ(ReadFile(names.objectPath).data(), before.data()) << bad.name;
  }
  TestSet set;
  const VEC_NAME names = set.Write(dir_, "buffers");
  EXPECT_EQ(ISLANDS(&names, work.data(), 47, work2.data(), 24), -6);
  EXPECT_EQ(ISLANDS(&names, work.data(), 64, work2.data(), 7), -6);
}

// 0: the largest page; 48 and 96: one or two summaries per page.
INSTANTIATE_TEST_SUITE_P(Pages, IslandsTest, ::testing::Values(0u, 48u, 96u));

}  // namespace
