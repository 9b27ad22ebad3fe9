// String validation, node connection checks and repeated objects.
#include "gis/vector/vec_topology.h"

#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/vector/src/vec_topology_parts.h"
#include "gis/vector/tests/topology_fixture.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vo_edit.h"
#include "testing/temp_folder.h"

namespace {

using namespace vectest;
using topotest::AddObject;
using topotest::Square;
using topotest::Str;

const std::vector<P> kLine = {{0, 0}, {5, 0}, {5, 5}};

// A set whose first object is a valid line; the case adds the second.
struct CheckCase {
  const char* name;
  std::function<void(TestSet&)> add;
  int expected;
};

class VobCkTest : public VecDir, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(VobCkTest, ChecksTheReferencesOfLiveObjects) {
  TestSet set;
  AddObject(set, 2, {{kLine}});
  GetParam().add(set);
  const VEC_NAME names = set.Write(dir_);
  int failing = -1;
  const int rc = VOB_CK(&names, &failing);
  EXPECT_EQ(rc, GetParam().expected);
  EXPECT_EQ(failing, rc == -35 || rc == -36 ? 2 : 0);
}

// A vertex record of kLine and an object of `type` referring to it by
// (offset, bytes), both given by the case.
std::function<void(TestSet&)> Ref(std::int32_t type, std::function<std::int32_t(std::int32_t)> offset,
                                   std::int32_t bytes, std::uint8_t state = 2) {
  return [=](TestSet& set) {
    const std::int32_t v = AppendVertex(set.vtx, kLine, state);
    Obj o(type);
    o.strings.emplace_back(offset(v), bytes);
    // Obj::S counts points; the raw bytes are set after appending.
    const std::int32_t at = AppendObject(set.vob, o);
    set.vob.i32(static_cast<std::size_t>(at) + 88, bytes);
  };
}

std::int32_t Same(std::int32_t v) { return v; }
std::int32_t Negated(std::int32_t v) { return -v; }

INSTANTIATE_TEST_SUITE_P(
    Cases, VobCkTest,
    ::testing::Values(
        CheckCase{"ValidLineAndPoint", [](TestSet& s) { AddObject(s, 1, {{{{1, 1}}}}); }, 0},
        CheckCase{"ReversedLine", Ref(2, Negated, 48), 0},
        CheckCase{"PointWithTwoStrings", [](TestSet& s) { AddObject(s, 1, {{{{1, 1}}}, {{{2, 2}}}}); }, -35},
        CheckCase{"LineWithoutStrings", [](TestSet& s) { AppendObject(s.vob, Obj(2)); }, -35},
        CheckCase{"ZeroBytes", Ref(2, Same, 0), -35},
        CheckCase{"NegativeBytes", Ref(3, Same, -16), -35},
        CheckCase{"BytesNotWholePoints", Ref(2, Same, 40), -35},
        CheckCase{"MorePointsThanTheRecord", Ref(2, Same, 64), -35},
        CheckCase{"ReversedPointObject", Ref(5, Negated, 16), -36},
        CheckCase{"OffsetBeforeFirstRecord", Ref(2, [](std::int32_t) { return 100; }, 16), -36},
        CheckCase{"OffsetAtEnd", Ref(2, [](std::int32_t v) { return v + 96; }, 16), -36},
        CheckCase{"DeletedString", Ref(6, Same, 48, 0), -36},
        CheckCase{"OffsetInsideARecord", Ref(2, [](std::int32_t v) { return v + 60; }, 16), -42},
        CheckCase{"DeletedObjectIsNotChecked", [](TestSet& s) { AppendObject(s.vob, Obj(-2).S(5, 1)); }, 0},
        CheckCase{"OtherTypesAreNotChecked", [](TestSet& s) { AppendObject(s.vob, Obj(4)); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VecDir, VobCkRefusesABrokenObjectRecordAndMissingFiles) {
  TestSet set;
  const std::int32_t at = AddObject(set, 2, {{kLine}});
  set.vob.i32(static_cast<std::size_t>(at) + 4, 5000);  // length past the end
  VEC_NAME names = set.Write(dir_);
  int failing = -1;
  EXPECT_EQ(VOB_CK(&names, &failing), -32);
  EXPECT_EQ(NODE_CK(&names), -32);
  std::snprintf(names.vertexPath, sizeof names.vertexPath, "%s/none.ZRB_VTX", dir_.c_str());
  EXPECT_EQ(VOB_CK(&names, &failing), -41);
}

// Node connection: the second object of the set is the case's.
struct NodeCase {
  const char* name;
  std::int32_t type;
  std::vector<Str> strings;
  int expected;  // 0, or 2 for the case's record
};

class NodeCkTest : public VecDir, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(NodeCkTest, FindsTheFirstRecordThatDoesNotConnect) {
  TestSet set;
  AddObject(set, 3, {{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}});
  AddObject(set, GetParam().type, GetParam().strings);
  AddObject(set, 3, {{{{0, 0}, {1, 0}, {1, 1}}}});  // never reached when the case fails
  const VEC_NAME names = set.Write(dir_);
  EXPECT_EQ(NODE_CK(&names), GetParam().expected ? GetParam().expected : 3);
}

// Ends that GDAL sees connected (ST_EndPoint equals the next ST_StartPoint)
// are the connected cases here; see the oracle test below.
const std::vector<NodeCase> kNodeCases = {
    {"LineOfOneString", 2, {{{{0, 0}, {3, 3}}}}, 0},
    {"ConnectedLine", 6, {{{{0, 0}, {3, 3}}}, {{{3, 3}, {4, 0}}}}, 0},
    {"LineConnectedThroughAReversedString", 2, {{{{0, 0}, {3, 3}}}, {{{4, 0}, {3, 3}}, true}}, 0},
    {"BrokenLine", 2, {{{{0, 0}, {3, 3}}}, {{{3, 3.5}, {4, 0}}}}, 2},
    {"ClosedArea", 3, {{{{0, 0}, {2, 0}, {2, 2}, {0, 0}}}}, 0},
    {"AreaThatDoesNotClose", 3, {{{{0, 0}, {2, 0}, {2, 2}}}}, 2},
    {"AreaOfTwoStringsOneReversed", 3, {{{{0, 0}, {2, 0}, {2, 2}}}, {{{0, 0}, {0, 2}, {2, 2}}, true}}, 0},
    {"AreaOfTwoStringsNotClosing", 3, {{{{0, 0}, {2, 0}, {2, 2}}}, {{{2, 2}, {0, 2}, {0, 1}}}}, 2},
    {"PointsAreNotChecked", 1, {{{{0, 0}}}, {{{5, 5}}}}, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, NodeCkTest, ::testing::ValuesIn(kNodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VecDir, NodeConnectionsAgreeWithGdal) {
  KRV_NEED_TOOL("ogrinfo", "gdal-bin");
  // Each string pair (and the closing pair of an area) as two line strings,
  // in the direction of use; ST_Equals of the end and the next start.
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> joins;
  std::map<std::string, bool> connected;
  for (const NodeCase& c : kNodeCases) {
    if (c.type == 1) continue;
    connected[c.name] = c.expected == 0;
    const std::size_t n = c.strings.size();
    const std::size_t pairs = c.type == 3 ? n : n - 1;
    for (std::size_t k = 0; k < pairs; ++k) {
      auto end = topotest::Ring({c.strings[k]}).back();
      auto start = topotest::Ring({c.strings[(k + 1) % n]}).front();
      const auto point = [](const P& p) {
        std::ostringstream s;
        s << "POINT(" << p.x << " " << p.y << ")";
        return s.str();
      };
      joins.push_back({std::string(c.name) + "-" + std::to_string(k), {point(start), point(end)}});
    }
  }
  const auto answers = topotest::Ogr(dir_, "ST_Equals", joins);
  std::map<std::string, bool> gdal;  // a line of one string has nothing to join
  for (const auto& [name, ok] : connected) gdal[name] = true;
  for (const auto& [name, equal] : answers) {
    const std::string c = name.substr(0, name.rfind('-'));
    gdal[c] = gdal[c] && equal == 1;
  }
  for (const auto& [name, ok] : connected) EXPECT_EQ(gdal[name], ok) << name;
}

TEST_F(VecDir, NodeCkDoesNotReadEndsOfAStringWithoutPoints) {
  TestSet set;
  const std::int32_t v = AppendVertex(set.vtx, {{0, 0}, {1, 1}});
  AppendObject(set.vob, Obj(2).S(v, 2).S(v, 0));
  const VEC_NAME names = set.Write(dir_);
  EXPECT_EQ(NODE_CK(&names), 1);
}

// Repeats: object A is a right triangle; B is the case's.
const std::vector<P> kTri = {{0, 0}, {4, 0}, {4, 3}, {0, 0}};

struct RepeatCase {
  const char* name;
  std::vector<Str> b;
  bool shareA;      // B refers to A's own vertex record
  bool wideBox;     // B's stored extent differs from A's
  int expected;
  bool gdal;        // GDAL's ST_Equals decides the case
};

class ObjRepeatTest : public VecDir, public ::testing::WithParamInterface<RepeatCase> {
 protected:
  std::vector<double> work = std::vector<double>(8);  // one point per half
};

TEST_P(ObjRepeatTest, ComparesTheStringsOfEqualExtents) {
  const RepeatCase& c = GetParam();
  TestSet set;
  std::vector<std::int32_t> va;
  const std::int32_t a = AddObject(set, 3, {{kTri}}, {}, &va);
  std::int32_t b = c.shareA ? AddObject(set, 3, {}, {{-va[0], 4}}) : AddObject(set, 3, c.b);
  if (c.shareA) {
    const double box[4] = {0, 4, 0, 3};
    for (int k = 0; k < 4; ++k) set.vob.f64(static_cast<std::size_t>(b) + 32 + 8 * k, box[k]);
  }
  if (c.wideBox) set.vob.f64(static_cast<std::size_t>(b) + 40, 5);
  const VEC_NAME names = set.Write(dir_);
  const topotest::TwoObjects t(names);
  ASSERT_EQ(t.offset[0], a);
  ASSERT_EQ(t.offset[1], b);
  EXPECT_EQ(OBJ_REPEAT(t.ofd, t.vfd, a, &t.head[0], b, &t.head[1], work.data(), 64), c.expected);
}

const std::vector<RepeatCase> kRepeatCases = {
    {"SameVertexRecord", {}, true, false, 1, false},
    {"EqualPoints", {{kTri}}, false, false, 1, true},
    {"ReversedPoints", {{{{0, 0}, {4, 3}, {4, 0}, {0, 0}}}}, false, false, 1, true},
    {"OtherPointsInTheSameExtent", {{{{0, 0}, {4, 0}, {0, 3}, {0, 0}}}}, false, false, 0, true},
    {"RingStartingAtAnotherVertex", {{{{4, 0}, {4, 3}, {0, 0}, {4, 0}}}}, false, false, 0, false},
    {"ExtentsDiffer", {{kTri}}, false, true, 0, false},
    {"ShorterString", {{{{0, 0}, {4, 0}, {4, 3}}}}, false, false, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ObjRepeatTest, ::testing::ValuesIn(kRepeatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VecDir, RepeatsAgreeWithGdal) {
  KRV_NEED_TOOL("ogrinfo", "gdal-bin");
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> cases;
  for (const RepeatCase& c : kRepeatCases)
    if (c.gdal) cases.push_back({c.name, {topotest::Wkt(kTri), topotest::Wkt(topotest::Ring(c.b))}});
  const auto answers = topotest::Ogr(dir_, "ST_Equals", cases);
  for (const RepeatCase& c : kRepeatCases)
    if (c.gdal) {
      EXPECT_EQ(answers.at(c.name), c.expected) << c.name;
    }
}

TEST_F(VecDir, ObjRepeatMatchesAStringAmongSeveral) {
  // B's one string is the second of A's two; A's is not among B's.
  TestSet set;
  const std::vector<Str> halves = {{{{0, 0}, {4, 0}, {4, 3}}}, {{{4, 3}, {0, 0}}}};
  const std::int32_t a = AddObject(set, 3, halves);
  const std::int32_t b = AddObject(set, 3, {{{{0, 0}, {4, 3}}, true}});
  const VEC_NAME names = set.Write(dir_);
  topotest::TwoObjects t(names);
  const VO_HEAD *ha = &t.head[0], *hb = &t.head[1];
  std::vector<double> work(64);
  EXPECT_EQ(OBJ_REPEAT(t.ofd, t.vfd, a, ha, b, hb, work.data(), 512), 1);
  EXPECT_EQ(OBJ_REPEAT(t.ofd, t.vfd, b, hb, a, ha, work.data(), 512), 0);
  EXPECT_EQ(OBJ_REPEAT(t.ofd, t.vfd, a, ha, b, hb, work.data(), 31), -6);
  // More references than the record area holds.
  t.head[1].nStrings = 1000;
  EXPECT_EQ(OBJ_REPEAT(t.ofd, t.vfd, a, ha, b, hb, work.data(), 512), -32);
}

// VO_DelRepeatObjects: styles with bit 31 mark candidates.
constexpr std::int32_t kMark = static_cast<std::int32_t>(0x80000005u);

class DelRepeatTest : public VecDir {
 protected:
  std::vector<double> work = std::vector<double>(64);
  std::vector<std::int32_t> pairs = std::vector<std::int32_t>(64);
  int Run(const VEC_NAME& names, unsigned pairBytes) {
    return VO_DelRepeatObjects(&names, work.data(), 512, pairs.data(), pairBytes);
  }
  void KillsAMarkedRepeat(const std::string& title);
  static std::int32_t Type(const Bytes& o, std::int32_t at) { return o.get<std::int32_t>(static_cast<std::size_t>(at) + 12); }
  static std::int32_t Style(const Bytes& o, std::int32_t at) { return o.get<std::int32_t>(static_cast<std::size_t>(at) + 16); }
};

TEST_F(DelRepeatTest, KillsAMarkedRepeatAndClearsTheMarks) {
  // The summaries in one page, and one per page.
  for (const std::size_t page : {0u, 48u}) {
    vec::SetSummaryPageBytes(page);
    KillsAMarkedRepeat("p" + std::to_string(page));
  }
  vec::SetSummaryPageBytes(0);
}

void DelRepeatTest::KillsAMarkedRepeat(const std::string& title) {
  TestSet set;
  const std::int32_t a = AddObject(set, 3, {{kTri}});
  const std::int32_t b = AddObject(set, 3, {{{{0, 0}, {4, 3}, {4, 0}, {0, 0}}}});
  set.vob.i32(static_cast<std::size_t>(b) + 16, kMark);
  const std::int32_t c = AddObject(set, 3, {{{{0, 0}, {4, 0}, {0, 3}, {4, 3}, {0, 0}}}});  // same extent, other shape
  set.vob.i32(static_cast<std::size_t>(c) + 16, kMark);
  const std::int32_t line = AddObject(set, 2, {{kLine}});
  set.vob.i32(static_cast<std::size_t>(line) + 16, -7);
  const VEC_NAME names = set.Write(dir_, title);
  EXPECT_EQ(Run(names, 64), 1);
  const Bytes o = ReadFile(names.objectPath);
  EXPECT_EQ(Type(o, a), 3);
  EXPECT_EQ(Type(o, b), -3);
  EXPECT_EQ(Type(o, c), 3);
  EXPECT_EQ(Style(o, b), 0x7FFFFFFB);
  EXPECT_EQ(Style(o, c), 0x7FFFFFFB);
  EXPECT_EQ(Style(o, line), 7);
  EXPECT_EQ(Style(o, a), 0);
  EXPECT_EQ(o.get<std::uint8_t>(81), 2);  // killing asks for new dimensions
}

TEST_F(DelRepeatTest, OfTwoMarkedRepeatsOneSurvivesWhateverTheBlockSize) {
  for (const unsigned pairBytes : {8u, 15u, 16u, 256u}) {
    TestSet set;
    const std::int32_t a = AddObject(set, 3, {{kTri}});
    const std::int32_t b = AddObject(set, 3, {{kTri}});
    set.vob.i32(static_cast<std::size_t>(a) + 16, kMark);
    set.vob.i32(static_cast<std::size_t>(b) + 16, kMark);
    const VEC_NAME names = set.Write(dir_, "b" + std::to_string(pairBytes));
    EXPECT_EQ(Run(names, pairBytes), 1) << pairBytes;
    const Bytes o = ReadFile(names.objectPath);
    EXPECT_EQ((Type(o, a) > 0) + (Type(o, b) > 0), 1) << pairBytes;
  }
}

TEST_F(DelRepeatTest, AMarkOfBit31AloneStaysAndNothingElseChanges) {
  TestSet set;
  const std::int32_t a = AddObject(set, 3, {{kTri}});
  set.vob.i32(static_cast<std::size_t>(a) + 16, INT32_MIN);
  const VEC_NAME names = set.Write(dir_);
  EXPECT_EQ(Run(names, 64), 0);
  EXPECT_EQ(Style(ReadFile(names.objectPath), a), INT32_MIN);
}

// A refusal leaves every file of the set as it was: the buffers, every
// pair's strings, the files the kills need and every record a kill marks
// deleted are checked before the first mark is cleared.
TEST_F(DelRepeatTest, RefusesBadBuffersAndBadFiles) {
  // A second pair: a marked area whose label lies past the label file.
  auto secondPair = [](TestSet& set) {
    const std::vector<P> ring = Square(10, 10, 2);
    AddObject(set, 3, {{ring}});
    const std::int32_t v = AppendVertex(set.vtx, ring);
    AppendObject(set.vob, Obj(3).S(v, 5).Box(10, 12, 10, 12).Style(kMark).Label(99999, 124));
  };
  const struct {
    const char* name;
    std::function<void(TestSet&)> change;          // of the set: area a, and b marked repeating it
    std::function<void(const VEC_NAME&)> files;    // once the set is written
    int workBytes;
    unsigned pairBytes;
    int expected;
  } cases[] = {
      {"pair block below one pair", {}, {}, 512, 7, -6},
      {"work buffer below two points", {}, {}, 31, 64, -6},
      {"negative work buffer size", {}, {}, -1, 64, -6},
      {"string past the vertex file", [](TestSet& set) { set.vob.i32(3200 + 84, 999999); }, {}, 512, 64, -42},
      {"no label file", {}, [](const VEC_NAME& n) { std::remove(n.labelPath); }, 512, 64, -51},
      {"label file of another kind", {}, [](const VEC_NAME& n) { WriteFile(n.labelPath, EmptyFile(kVertices, 7)); },
       512, 64, -53},
      {"a later kill's label past the label file", secondPair, {}, 512, 64, -52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestSet set;
    AddObject(set, 3, {{kTri}});
    const std::int32_t b = AddObject(set, 3, {{kTri}});
    set.vob.i32(static_cast<std::size_t>(b) + 16, kMark);
    if (c.change) c.change(set);
    const VEC_NAME names = set.Write(dir_);
    if (c.files) c.files(names);
    const auto before = krv_testing::SnapshotFolder(dir_);
    EXPECT_EQ(VO_DelRepeatObjects(&names, work.data(), c.workBytes, pairs.data(), c.pairBytes), c.expected);
    EXPECT_TRUE(krv_testing::SnapshotFolder(dir_) == before);
  }
}

}  // namespace
