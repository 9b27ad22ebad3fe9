// Reader and writer classes: the walk over live objects, strings in their
// reference's order, islands, the vertex file check, and string sharing of
// the writer (same order, reverse order, chunks, strings already stored).
#include "gis/vector/vector_access.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "gis/vector/tests/vec_bytes.h"
#include "testing/temp_folder.h"

namespace {

using namespace vectest;

// The tests build sets of files in the fixture's folder, pass the object path to CVector or
// CVectorAdd, and judge the result by return codes and by offsets in the files read back. Open
// makes the first live object current and returns 0, or returns 1 when there is none, so 1 still
// means an open set. The writer collects strings through AddString until Update writes them as one
// object, and the final bytes are read after Close. Object records start at 3200 and vertex
// records at 640; a negative string reference means its points run backwards.
class VectorAccessTest : public VecDir {};

TEST_F(VectorAccessTest, EmptySetHasNoObject) {
  const VEC_NAME names = TestSet{}.Write(dir_);
  CVector v;
  EXPECT_EQ(v.Open(names.objectPath, 0), 1);
  // Without a live object the current head reads as type 0, and even string 0 is out of range.
  EXPECT_EQ(v.GetObjectHeader()->type, 0);
  EXPECT_EQ(v.CheckObjectString(0), -6);
  EXPECT_EQ(v.SetFirstObject(), 1);
}

TEST_F(VectorAccessTest, WalkSkipsDeletedRecords) {
  // A negative type marks a deleted record. Ids count the deleted records too, so types {1, -1, 5}
  // give the walked ids {1, 3}, not {1, 2}.
  struct Case {
    std::vector<int> types;
    std::vector<int> seen;  // ids walked
  } cases[] = {{{-2, 2, 3}, {2, 3}}, {{-2}, {}}, {{2, -3, -1}, {1}}, {{1, -1, 5}, {1, 3}}};
  for (const Case& c : cases) {
    TestSet set;
    const std::int32_t s = AppendVertex(set.vtx, {{0, 0}, {1, 1}});
    for (int t : c.types) AppendObject(set.vob, Obj(t).S(s, 2));
    const VEC_NAME names = set.Write(dir_);
    CVector v;
    std::vector<int> seen;
    // Open already stands on the first live object, so its id is taken before SetNextObject is
    // called. A loop that began with SetNextObject would lose that object.
    for (int rc = v.Open(names.objectPath, 0); rc == 0; rc = v.SetNextObject()) seen.push_back(v.GetObjectHeader()->id);
    EXPECT_EQ(seen, c.seen);
    // Asking again after the end still gives 1; the walk does not start over.
    EXPECT_EQ(v.SetNextObject(), 1);
  }
}

TEST_F(VectorAccessTest, StringsIslandsAndBlocks) {
  TestSet set;
  const std::int32_t s = AppendVertex(set.vtx, {{1, 2}, {3, 4}, {5, 6}});
  const std::int32_t isl = AppendObject(set.vob, Obj(3).S(s, 3));
  // The same stored string is used twice: backwards with all 3 points, then forwards with only its
  // first 2. The point count therefore comes from the reference, not from the vertex record.
  AppendObject(set.vob, Obj(3).S(-s, 3).S(s, 2).Island(isl));
  set.vob.text(1664, "comment");
  set.vob.text(1152 + 16, "geo");
  set.vob.i32(64, 100);  // the count the percentage is taken from
  set.vob.i32(88, 26);
  const VEC_NAME names = set.Write(dir_);
  // The count is patched in the written file, so that id 2 of 2 objects gives 100 percent.
  Bytes b = ReadFile(names.objectPath);
  b.i32(64, 2);
  WriteFile(names.objectPath, b);

  CVector v;
  ASSERT_EQ(v.Open(names.objectPath, 0), 0);
  ASSERT_EQ(v.SetNextObject(), 0);
  EXPECT_EQ(v.GetObjectHeader()->id, 2);
  EXPECT_EQ(v.GetPercentDone(), 100);
  EXPECT_EQ(v.CheckObjectString(0), 3);
  EXPECT_EQ(v.CheckObjectString(1), 2);
  EXPECT_EQ(v.CheckObjectString(2), -6);
  double pts[3][2];
  VV_HEAD head;
  ASSERT_EQ(v.GetObjectString(0, &head, pts), 3);
  // A vertex record is a 48-byte head and 16 bytes per point: 48 + 3 * 16 = 96.
  EXPECT_EQ(head.length, 96);
  // Stored as (1,2), (3,4), (5,6), the string comes out from its last point, so x starts at 5 and
  // the last y is 2.
  EXPECT_EQ(pts[0][0], 5.0);
  EXPECT_EQ(pts[2][1], 2.0);
  ASSERT_EQ(v.GetObjectString(1, &head, pts), 2);
  EXPECT_EQ(pts[1][0], 3.0);
  EXPECT_EQ(v.GetNumberOfIslands(), 1);
  EXPECT_EQ(v.SetCurrentIsland(1), -6);
  ASSERT_EQ(v.SetCurrentIsland(0), 0);
  EXPECT_EQ(v.GetIslandHeader()->id, 1);
  ASSERT_EQ(v.GetIslandString(0, &head, pts), 3);
  EXPECT_EQ(pts[0][0], 1.0);

  char comments[1024];
  ASSERT_EQ(v.GetComments(comments), 0);
  EXPECT_STREQ(comments, "comment");
  GEO_REC geo;
  ASSERT_EQ(v.GetGeoRec(&geo), 0);
  // The set holds this text 16 bytes into the block at 1152, so it must turn up 16 bytes into the
  // record as well.
  EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(&geo) + 16, "geo", 3), 0);
  VEC_NAME got;
  v.GetVecNames(&got);
  EXPECT_STREQ(got.vertexPath, names.vertexPath);
  EXPECT_STREQ(got.objectPath, names.objectPath);
}

// The percentage stays within 0 to 100 whatever ids the records carry.
TEST_F(VectorAccessTest, PercentDoneOfOutOfRangeIds) {
  const struct {
    std::int32_t id;
    // With a count of 2, id 1 gives 50. The two large ids would overflow 32 bits if multiplied by
    // 100, and their true quotients lie far outside the range, so they must end at its limits.
    int percent;
  } cases[] = {{0x7FFFFFF0, 100}, {-0x7FFFFFF0, 0}, {1, 50}};
  for (const auto& c : cases) {
    TestSet set;
    AppendObject(set.vob, Obj(1).Id(c.id));
    const VEC_NAME names = set.Write(dir_);
    Bytes b = ReadFile(names.objectPath);
    b.i32(64, 2);  // the count the percentage is taken from
    WriteFile(names.objectPath, b);
    CVector v;
    ASSERT_EQ(v.Open(names.objectPath, 0), 0);
    EXPECT_EQ(v.GetPercentDone(), c.percent) << c.id;
  }
}

TEST_F(VectorAccessTest, ForeignVertexFileIsRefusedOnEveryCall) {
  TestSet set;
  set.vtx.i32(40, 8);  // another set's key
  const std::int32_t s = AppendVertex(set.vtx, {{0, 0}, {1, 1}});
  AppendObject(set.vob, Obj(2).S(s, 2));
  const VEC_NAME names = set.Write(dir_);
  CVector v;
  // Opening succeeds because the object file itself is in order; the mismatch is reported once a
  // string is asked for.
  ASSERT_EQ(v.Open(names.objectPath, 0), 0);
  EXPECT_EQ(v.CheckObjectString(0), -43);
  // The second call must not take the refused file for one that was already checked and opened.
  EXPECT_EQ(v.CheckObjectString(0), -43);
  VEC_HEAD h{};
  v.GetVTXHeader(&h);
  // The vertex file does hold one string, so a count of 0 shows that its header was not handed
  // out.
  EXPECT_EQ(h.count, 0);
}

TEST_F(VectorAccessTest, OpenRefusesWhatIsNotAnObjectFile) {
  TestSet set;
  const VEC_NAME names = set.Write(dir_);
  CVector v;
  EXPECT_EQ(v.Open(names.vertexPath, 0), -33);
  EXPECT_EQ(v.Open((dir_ + "/none.ZRB_VOB").c_str(), 0), -31);
  Bytes shortFile = set.vob;
  // The header's extent fields alone reach to byte 128, so 100 bytes cannot hold a whole header.
  shortFile.resize(100);
  WriteFile(names.objectPath, shortFile);
  EXPECT_EQ(v.Open(names.objectPath, 0), -33);
}

// Reference {offset, points} of string i of the object record at `at`.
std::pair<std::int32_t, std::int32_t> Ref(const Bytes& b, std::size_t at, int i) {
  // References start 84 bytes into the record, after the string count at 80, and take 8 bytes
  // each. The second half is a byte length, hence the division by 16 bytes per point.
  return {b.get<std::int32_t>(at + 84 + 8 * i), b.get<std::int32_t>(at + 88 + 8 * i) / 16};
}

TEST_F(VectorAccessTest, EqualStringsAreStoredOnce) {
  const VEC_NAME empty = TestSet{}.Write(dir_);
  CVectorAdd add;
  ASSERT_EQ(add.Open(empty.objectPath, 1), 1);
  std::vector<double> line;
  // The points (i, i * i) differ from their own reverse, so the two orders can be told apart. The
  // comma keeps both pushes inside the loop body.
  for (int i = 0; i < 10; ++i) line.push_back(i), line.push_back(i * i);
  std::vector<double> reversed;
  for (int i = 9; i >= 0; --i) reversed.push_back(i), reversed.push_back(i * i);
  // Views the flat x, y, x, y values as rows of two doubles. The pointer holds only while the
  // vector lives and is not resized.
  auto pts = [](const std::vector<double>& v) { return reinterpret_cast<const double(*)[2]>(v.data()); };
  ASSERT_EQ(add.AddString(10, pts(line)), 0);
  ASSERT_EQ(add.Update(0, 2, 0), 1);
  ASSERT_EQ(add.AddString(10, pts(line)), 0);
  ASSERT_EQ(add.Update(0, 2, 0), 2);
  ASSERT_EQ(add.AddString(10, pts(reversed)), 0);
  ASSERT_EQ(add.Update(0, 2, 0), 3);
  add.Close();

  const Bytes vtx = ReadFile(empty.vertexPath);
  EXPECT_EQ(vtx.get<std::int32_t>(64), 1);
  const Bytes vob = ReadFile(empty.objectPath);
  EXPECT_EQ(Ref(vob, 3200, 0), std::make_pair(640, 10));
  EXPECT_EQ(Ref(vob, 3300, 0), std::make_pair(640, 10));
  // An object with one string takes 84 + 8 + 8 = 100 bytes, so the three objects start at 3200,
  // 3300 and 3400. The third shares the string at 640 and has only the sign turned.
  EXPECT_EQ(Ref(vob, 3400, 0), std::make_pair(-640, 10));
}

TEST_F(VectorAccessTest, LongStringsGoInOverlappingChunks) {
  const VEC_NAME empty = TestSet{}.Write(dir_);
  CVectorAdd add;
  ASSERT_EQ(add.Open(empty.objectPath, 1), 1);
  std::vector<double> pts;
  // x equals the point's index, so a stored x tells directly which point a chunk begins or ends
  // with.
  for (int i = 0; i < 2500; ++i) pts.push_back(i), pts.push_back(-i);
  ASSERT_EQ(add.AddString(2500, reinterpret_cast<const double(*)[2]>(pts.data())), 0);
  ASSERT_EQ(add.Update(0, 2, 0), 1);
  add.Close();
  const Bytes vob = ReadFile(empty.objectPath);
  ASSERT_EQ(vob.get<std::int32_t>(3200 + 80), 3);
  EXPECT_EQ(Ref(vob, 3200, 0).second, 1024);
  EXPECT_EQ(Ref(vob, 3200, 1).second, 1024);
  // Each later chunk repeats one point: 0 to 1023, 1023 to 2046, then 2046 to 2499, which is 454
  // points.
  EXPECT_EQ(Ref(vob, 3200, 2).second, 454);
  // Chunk 2 begins with the last point of chunk 1, chunk 3 with that of 2.
  const Bytes vtx = ReadFile(empty.vertexPath);
  const std::int32_t second = Ref(vob, 3200, 1).first;
  const std::int32_t third = Ref(vob, 3200, 2).first;
  EXPECT_EQ(vtx.get<double>(second + 48), 1023.0);
  EXPECT_EQ(vtx.get<double>(third + 48), 2046.0);
  EXPECT_EQ(vtx.get<double>(third + 48 + 16 * 453), 2499.0);
}

TEST_F(VectorAccessTest, StoredStringsAreReusedAfterLoading) {
  TestSet set;
  // The deleted string has the same points and comes first in the file, so a search that ignored
  // its mark would refer to 640 instead of 720.
  const std::int32_t dead = AppendVertex(set.vtx, {{0, 0}, {5, 5}}, 0);
  const std::int32_t live = AppendVertex(set.vtx, {{0, 0}, {5, 5}});
  const VEC_NAME names = set.Write(dir_);
  CVectorAdd add;
  ASSERT_EQ(add.Open(names.objectPath, 1), 1);
  ASSERT_EQ(add.LoadStringInfo(), 0);
  // The stored strings can be loaded once per open set; a second call is refused.
  EXPECT_EQ(add.LoadStringInfo(), -6);
  const double back[2][2] = {{5, 5}, {0, 0}};
  ASSERT_EQ(add.AddString(2, back), 0);
  ASSERT_EQ(add.Update(0, 2, 0), 1);
  add.Close();
  const Bytes vob = ReadFile(names.objectPath);
  EXPECT_EQ(Ref(vob, 3200, 0), std::make_pair(-live, 2));
  EXPECT_NE(live, dead);
  // The count is still 2, the dead string and the live one: nothing was appended.
  EXPECT_EQ(ReadFile(names.vertexPath).get<std::int32_t>(64), 2);
}

// A string the writer cannot add is refused before anything is written:
// the vertex file does not take a string, or the first chunks of a long
// one, that the object file's header or the vertex file's room would then
// refuse.
TEST_F(VectorAccessTest, RefusedStringsLeaveTheSetAsItWas) {
  // A vertex file whose records end where one chunk of 1024 points still
  // fits below the 32-bit offset limit, but not two.
  constexpr std::int32_t kNearTheLimit = 0x7FFFFFFF - (48 + 16 * 1024) - 10;
  std::vector<double> line;
  // 2000 points need chunks of 1024 and 977. The first would end 10 bytes below the limit, while
  // the second needs another 48 + 977 * 16 = 15680 bytes.
  for (int i = 0; i < 2000; ++i) line.push_back(i), line.push_back(-i);
  const struct {
    const char* what;
    void (*damage)(TestSet&);
    int n;
    int code;
    std::int32_t vertexEnd = 0;  // the vertex file's records end there
  } cases[] = {
      {"object header counting more records than its area holds", [](TestSet& s) { s.vob.i32(64, 1000); }, 2, -32},
      {"vertex file with room for the first chunk only", [](TestSet&) {}, 2000, -42, kNearTheLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    krv_testing::TempFolder folder;
    TestSet set;
    const std::int32_t s = AppendVertex(set.vtx, {{5, 5}, {6, 6}});
    AppendObject(set.vob, Obj(2).S(s, 2));
    c.damage(set);
    if (c.vertexEnd != 0) set.vtx.i32(76, c.vertexEnd);
    const VEC_NAME names = set.Write(folder.path());
    if (c.vertexEnd != 0) {
      // Extends the file to the end its header names. The added bytes read as zeros, so no real
      // records have to be written.
      ASSERT_EQ(::truncate(names.vertexPath, c.vertexEnd), 0);
    }
    const auto before = krv_testing::SnapshotFolder(folder.path());
    CVectorAdd add;
    ASSERT_EQ(add.Open(names.objectPath, 1), 0);
    EXPECT_EQ(add.AddString(c.n, reinterpret_cast<const double(*)[2]>(line.data())), c.code);
    // The snapshot is compared after Close, so anything written on closing would show up too.
    add.Close();
    EXPECT_EQ(krv_testing::SnapshotFolder(folder.path()), before);
  }
}

TEST_F(VectorAccessTest, CreateMakesAWritableSet) {
  VEC_NAME names{};
  std::snprintf(names.objectPath, sizeof names.objectPath, "%s/new", dir_.c_str());
  GEO_REC geo{};
  geo.geo_proj_type = 2;
  CVectorAdd add;
  ASSERT_EQ(add.Create(&names, &geo, 0, 1, 0, 1), 0);
  const Bytes made = ReadFile(names.objectPath);
  // An object of two strings: their references follow its head, and the
  // blocks before the records stay as they were made.
  const double seg[2][2] = {{0, 0}, {1, 1}};
  const double seg2[2][2] = {{1, 1}, {2, 0}};
  ASSERT_EQ(add.AddString(2, seg), 0);
  ASSERT_EQ(add.AddString(2, seg2), 0);
  EXPECT_EQ(add.Update(0, 2, 0), 1);
  add.Close();
  const Bytes vob = ReadFile(names.objectPath);
  // Two strings make 84 + 2 * 8 + 8 = 108 bytes.
  ASSERT_EQ(vob.size(), 3200u + 108u);
  EXPECT_EQ(vob.get<std::int32_t>(3200 + 80), 2);
  EXPECT_EQ(Ref(vob, 3200, 0), std::make_pair(640, 2));
  EXPECT_EQ(Ref(vob, 3200, 1), std::make_pair(640 + 80, 2));
  // The first 128 bytes hold the count and the end, which an append changes, so they are left out
  // of the comparison.
  EXPECT_TRUE(std::equal(made.data().begin() + 128, made.data().end(), vob.data().begin() + 128));
}

}  // namespace
