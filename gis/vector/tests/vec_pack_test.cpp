// Packing: files without deleted records stay byte for byte, dropped
// records and the references to moved ones (islands, strings with their
// sign, labels), refusals that leave every file unchanged.
#include "gis/vector/vec_pack.h"

#include <vector>

#include <gtest/gtest.h>

#include "gis/vector/tests/vec_bytes.h"

namespace {

using namespace vectest;

// Builds small sets in memory, writes them out, packs one file and compares the result at literal
// offsets or with a copy read beforehand. The Append functions return record offsets, which the
// objects then use as references. Deleted records carry a negative type in the object file and a 0
// flag in the other two. The pack functions return the number of records kept or a negative code.
// Packing vertices or labels also rewrites the references in the object file, so objects that name
// deleted strings have to be packed before the vertices.
class VecPackTest : public VecDir {
 protected:
  char* Path(VEC_NAME& n, int kind) { return kind == 0 ? n.objectPath : kind == 1 ? n.vertexPath : n.labelPath; }
};

TEST_F(VecPackTest, FilesWithoutDeletedRecordsStayTheSame) {
  TestSet set;
  const std::int32_t a = AppendVertex(set.vtx, {{0, 0}, {1, 1}});
  // The third argument is the string's flag: 0 marks a deleted string in later tests, while 2
  // counts as live here, since both strings are kept.
  const std::int32_t b = AppendVertex(set.vtx, {{2, 2}}, 2, 8);
  const std::int32_t l = static_cast<std::int32_t>(AppendLabel(set.vlb, "abc"));
  const std::int32_t o = AppendObject(set.vob, Obj(3).S(a, 2).Label(l, 126));
  AppendObject(set.vob, Obj(3).S(-b, 1).Island(o));
  VEC_NAME names = set.Write(dir_);
  const Bytes vob = ReadFile(names.objectPath), vtx = ReadFile(names.vertexPath), vlb = ReadFile(names.labelPath);
  EXPECT_EQ(VOB_Pack(names.objectPath), 2);
  EXPECT_EQ(VTX_Pack(&names), 2);
  EXPECT_EQ(VLB_Pack(names.labelPath), 1);
  EXPECT_EQ(ReadFile(names.objectPath).data(), vob.data());
  EXPECT_EQ(ReadFile(names.vertexPath).data(), vtx.data());
  EXPECT_EQ(ReadFile(names.labelPath).data(), vlb.data());
}

TEST_F(VecPackTest, ObjectsDropDeletedRecordsAndMapIslands) {
  TestSet set;
  const std::int32_t s = AppendVertex(set.vtx, {{0, 0}, {1, 1}});
  AppendObject(set.vob, Obj(-3).S(s, 2));                      // 3200, dropped
  const std::int32_t isl = AppendObject(set.vob, Obj(3).S(s, 2));  // 3300 -> 3200
  AppendObject(set.vob, Obj(3).S(s, 2).Island(isl));           // 3400 -> 3300
  // Deleted records at the end, so the header's last-record offset must step back to a kept record
  // instead of pointing past the new end.
  AppendObject(set.vob, Obj(-2).S(s, 2));
  AppendObject(set.vob, Obj(-2).S(s, 2));
  VEC_NAME names = set.Write(dir_);
  ASSERT_EQ(VOB_Pack(names.objectPath), 2);
  const Bytes o = ReadFile(names.objectPath);
  ASSERT_EQ(o.size(), 3200u + 100 + 104);
  EXPECT_EQ(o.get<std::int32_t>(64), 2);
  EXPECT_EQ(o.get<std::int32_t>(72), 3300);
  EXPECT_EQ(o.get<std::int32_t>(76), 3404);
  // Five objects were added, so the next id stays 6 although two are left; ids are not handed out
  // again.
  EXPECT_EQ(o.get<std::int32_t>(88), 6);  // next id kept
  // Each record starts with the length of the one before it. The first kept record had 100 here
  // and must now have 0; the next one gets 100.
  EXPECT_EQ(o.get<std::int32_t>(3200 + 0), 0);
  EXPECT_EQ(o.get<std::int32_t>(3200 + 8), 2);
  EXPECT_EQ(o.get<std::int32_t>(3300 + 0), 100);
  // The island followed its record from 3300 to 3200. A stale 3300 would make this object its own
  // island.
  EXPECT_EQ(o.get<std::int32_t>(3300 + 96), 3200);
}

TEST_F(VecPackTest, IslandNamingADroppedRecordIsRefused) {
  TestSet set;
  const std::int32_t s = AppendVertex(set.vtx, {{0, 0}, {1, 1}});
  const std::int32_t gone = AppendObject(set.vob, Obj(-3).S(s, 2));
  AppendObject(set.vob, Obj(3).S(s, 2).Island(gone));
  VEC_NAME names = set.Write(dir_);
  const Bytes before = ReadFile(names.objectPath);
  // The island has no new offset to map to, so packing stops with -35 before the file is touched.
  EXPECT_EQ(VOB_Pack(names.objectPath), -35);
  EXPECT_EQ(ReadFile(names.objectPath).data(), before.data());
}

TEST_F(VecPackTest, VerticesDropDeletedStringsAndMapReferencesWithTheirSign) {
  TestSet set;
  const std::int32_t dead = AppendVertex(set.vtx, {{9, 9}, {9, 9}, {9, 9}}, 0);  // 640, 96 bytes
  const std::int32_t s = AppendVertex(set.vtx, {{0, 0}, {1, 1}});                // 736 -> 640
  // The same string is used once reversed and once forward. The sign gives the direction, so the
  // offset is mapped by its size and the sign put back: -736 becomes -640.
  AppendObject(set.vob, Obj(2).S(-s, 2).S(s, 2));
  VEC_NAME names = set.Write(dir_);
  (void)dead;
  ASSERT_EQ(VTX_Pack(&names), 1);
  const Bytes o = ReadFile(names.objectPath);
  EXPECT_EQ(o.get<std::int32_t>(3200 + 84), -640);
  EXPECT_EQ(o.get<std::int32_t>(3200 + 92), 640);
  const Bytes v = ReadFile(names.vertexPath);
  ASSERT_EQ(v.size(), 640u + 80);
  EXPECT_EQ(v.get<std::int32_t>(64), 1);
  EXPECT_EQ(v.get<std::int32_t>(72), 640);
  EXPECT_EQ(v.get<std::int32_t>(76), 720);
  // A coordinate of the second point, to show that the points moved along with the record and not
  // just its head.
  EXPECT_EQ(v.get<double>(640 + 64), 1.0);
}

TEST_F(VecPackTest, ReferenceToADroppedStringLeavesBothFiles) {
  // A killed object still refers to its deleted string until the objects
  // are packed.
  TestSet set;
  const std::int32_t s = AppendVertex(set.vtx, {{0, 0}, {1, 1}}, 0);
  AppendObject(set.vob, Obj(-2).S(s, 2));
  VEC_NAME names = set.Write(dir_);
  const Bytes vob = ReadFile(names.objectPath), vtx = ReadFile(names.vertexPath);
  // For strings even a deleted object's reference counts, so nothing can be dropped yet. Once
  // VOB_Pack has removed the object, the same call succeeds with 0 strings left.
  EXPECT_EQ(VTX_Pack(&names), -35);
  EXPECT_EQ(ReadFile(names.objectPath).data(), vob.data());
  EXPECT_EQ(ReadFile(names.vertexPath).data(), vtx.data());
  ASSERT_EQ(VOB_Pack(names.objectPath), 0);
  EXPECT_EQ(VTX_Pack(&names), 0);
}

TEST_F(VecPackTest, LabelsDropDeletedRecordsAndTheObjectsFollow) {
  TestSet set;
  const std::int32_t s = AppendVertex(set.vtx, {{0, 0}, {1, 1}});
  const auto gone = static_cast<std::int32_t>(AppendLabel(set.vlb, "gone"));  // 640, 127 bytes
  const auto kept = static_cast<std::int32_t>(AppendLabel(set.vlb, "kept"));  // 767 -> 640
  set.vlb.i16(gone + 120, 0);
  const std::int32_t live = AppendObject(set.vob, Obj(2).S(s, 2).Label(kept, 127));
  // A deleted object with one dropped and one kept label. Packing labels does not move objects, so
  // this offset still holds afterwards.
  const std::int32_t dead = AppendObject(set.vob, Obj(-2).S(s, 2).Label(gone, 127).Label(kept, 127));
  VEC_NAME names = set.Write(dir_);
  // The call gets the label path alone and has to find the object file of the set itself.
  ASSERT_EQ(VLB_Pack(names.labelPath), 1);
  const Bytes l = ReadFile(names.labelPath);
  EXPECT_EQ(l.get<std::int32_t>(64), 1);
  EXPECT_EQ(l.get<std::int32_t>(640 + 0), 0);
  EXPECT_EQ(l.textAt(640 + 122, 8), "kept");
  const Bytes o = ReadFile(names.objectPath);
  EXPECT_EQ(o.get<std::int32_t>(live + 100), 640);
  // Unlike a string reference, a deleted object's reference to a dropped label is no obstacle:
  // offset and length are set to 0 and the slot stays, so the second label is still at 108.
  EXPECT_EQ(o.get<std::int32_t>(dead + 100), 0);  // deleted object, dropped label
  EXPECT_EQ(o.get<std::int32_t>(dead + 104), 0);
  EXPECT_EQ(o.get<std::int32_t>(dead + 108), 640);
  EXPECT_EQ(o.get<std::int32_t>(dead + 112), 127);
}

TEST_F(VecPackTest, LiveReferenceToADeletedLabelIsRefused) {
  TestSet set;
  const std::int32_t s = AppendVertex(set.vtx, {{0, 0}, {1, 1}});
  const auto gone = static_cast<std::int32_t>(AppendLabel(set.vlb, "gone"));
  set.vlb.i16(gone + 120, 0);
  AppendObject(set.vob, Obj(2).S(s, 2).Label(gone, 127));
  VEC_NAME names = set.Write(dir_);
  const Bytes vob = ReadFile(names.objectPath), vlb = ReadFile(names.labelPath);
  // The object is live, so clearing the reference would lose its label; the call is refused and
  // both files stay as they were.
  EXPECT_EQ(VLB_Pack(names.labelPath), -35);
  EXPECT_EQ(ReadFile(names.objectPath).data(), vob.data());
  EXPECT_EQ(ReadFile(names.labelPath).data(), vlb.data());
}

TEST_F(VecPackTest, LabelFileOfAnotherSetLeavesTheObjectsAlone) {
  TestSet set;
  const auto gone = static_cast<std::int32_t>(AppendLabel(set.vlb, "gone"));
  set.vlb.i16(gone + 120, 0);
  // The key no longer matches the object file. With a matching key the live reference below would
  // give -35; here the labels are packed to 0 records and the objects are not consulted.
  set.vlb.i32(40, 99);
  AppendObject(set.vob, Obj(2).S(AppendVertex(set.vtx, {{0, 0}}), 1).Label(gone, 127));
  VEC_NAME names = set.Write(dir_);
  const Bytes vob = ReadFile(names.objectPath);
  EXPECT_EQ(VLB_Pack(names.labelPath), 0);
  EXPECT_EQ(ReadFile(names.objectPath).data(), vob.data());
}

TEST_F(VecPackTest, OpenAndHeaderCodes) {
  TestSet set;
  VEC_NAME names = set.Write(dir_);
  std::string none = dir_ + "/none.ZRB_VOB";
  EXPECT_EQ(VOB_Pack(none.data()), -31);
  EXPECT_EQ(VOB_Pack(names.vertexPath), -33);
  EXPECT_EQ(VLB_Pack(names.objectPath), -53);
  // Done last, because the -33 check above needs the vertex file with its full header. At 20 bytes
  // it is shorter than a header and gives the size code.
  WriteFile(names.vertexPath, Bytes(20));
  EXPECT_EQ(VTX_Pack(&names), -42);
}

}  // namespace
