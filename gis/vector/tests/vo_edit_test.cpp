// Object editing: finding, deleting, killing with unshared strings and
// labels, references to strings, copying, moving and rotating.
#include "gis/vector/vo_edit.h"

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "gis/core/escape.h"
#include "gis/vector/tests/vec_bytes.h"
#include "testing/temp_folder.h"

namespace {

using namespace vectest;

class VoEditTest : public VecDir {
 protected:
  std::vector<double> work = std::vector<double>(64);
  unsigned bytes() const { return static_cast<unsigned>(work.size() * 8); }
};

TEST_F(VoEditTest, FindAndDelete) {
  TestSet set;
  const std::int32_t s = AppendVertex(set.vtx, {{0, 0}, {1, 1}});
  AppendObject(set.vob, Obj(-2).S(s, 2).Id(4));
  const std::int32_t live = AppendObject(set.vob, Obj(2).S(s, 2).Id(4));
  const VEC_NAME names = set.Write(dir_);
  VO_HEAD head;
  EXPECT_EQ(VO_FIND(&head, names.objectPath, 4), 3200);  // deleted ones count
  EXPECT_EQ(head.type, -2);
  EXPECT_EQ(VO_FIND(&head, names.objectPath, 9), -6);
  EXPECT_EQ(VO_DEL(names.objectPath, 4), 0);  // the first with the id is deleted already
  Bytes b = ReadFile(names.objectPath);
  b.i32(3200 + 8, 3);
  WriteFile(names.objectPath, b);
  EXPECT_EQ(VO_DEL(names.objectPath, 4), live);
  EXPECT_EQ(VO_DEL(names.objectPath, 4), 0);
  b = ReadFile(names.objectPath);
  EXPECT_EQ(b.get<std::int32_t>(live + 12), -2);
  EXPECT_EQ(b.get<std::uint8_t>(81), 2);
  GIS_Escape(1);
  EXPECT_EQ(VO_FIND(&head, names.objectPath, 4), -2);
  GIS_Escape(0);
}

TEST_F(VoEditTest, KillDeletesWhatNoOtherLiveObjectUses) {
  TestSet set;
  const std::int32_t shared = AppendVertex(set.vtx, {{0, 0}, {1, 1}});
  const std::int32_t own = AppendVertex(set.vtx, {{2, 2}, {3, 3}});
  const std::int32_t sharedWithDead = AppendVertex(set.vtx, {{4, 4}, {5, 5}});
  const std::size_t l1 = AppendLabel(set.vlb, "own");
  const std::size_t l2 = AppendLabel(set.vlb, "shared");
  const auto L1 = static_cast<std::int32_t>(l1), L2 = static_cast<std::int32_t>(l2);
  AppendObject(set.vob, Obj(2).S(-shared, 2).S(own, 2).S(sharedWithDead, 2).Label(L1, 126).Label(L2, 129));
  AppendObject(set.vob, Obj(2).S(shared, 2).Label(L2, 129));
  AppendObject(set.vob, Obj(-2).S(sharedWithDead, 2));
  const VEC_NAME names = set.Write(dir_);
  EXPECT_EQ(VO_KILL(&names, 1), 1);
  const Bytes v = ReadFile(names.vertexPath);
  EXPECT_EQ(v.get<std::uint8_t>(shared + 4), 2);
  EXPECT_EQ(v.get<std::uint8_t>(own + 4), 0);
  EXPECT_EQ(v.get<std::uint8_t>(sharedWithDead + 4), 0);
  const Bytes l = ReadFile(names.labelPath);
  EXPECT_EQ(l.get<std::int16_t>(l1 + 120), 0);
  EXPECT_EQ(l.get<std::int16_t>(l2 + 120), 6);
  const Bytes o = ReadFile(names.objectPath);
  EXPECT_EQ(o.get<std::int32_t>(3200 + 12), -2);
  EXPECT_EQ(o.get<std::uint8_t>(81), 2);
  EXPECT_EQ(VO_KILL(&names, 1), -6);
}

TEST_F(VoEditTest, ReferencesToAString) {
  TestSet set;
  const std::int32_t s = AppendVertex(set.vtx, {{0, 0}, {1, 1}});
  const std::int32_t t = AppendVertex(set.vtx, {{0, 0}, {2, 2}});
  const std::int32_t a = AppendObject(set.vob, Obj(2).S(t, 2).S(-s, 2));
  AppendObject(set.vob, Obj(-2).S(s, 2));
  const std::int32_t c = AppendObject(set.vob, Obj(2).S(s, 2));
  const VEC_NAME names = set.Write(dir_);
  VO_HEAD head;
  EXPECT_EQ(VV_REF(&head, names.objectPath, 0, s), a);
  EXPECT_EQ(VV_REF(&head, names.objectPath, a, -s), c);
  EXPECT_EQ(head.id, 3);
  EXPECT_EQ(VV_REF(&head, names.objectPath, c, s), 0);
}

TEST_F(VoEditTest, CopyAppendsAnObjectWithItsStrings) {
  TestSet src;
  const std::int32_t s = AppendVertex(src.vtx, {{1, 2}, {3, 4}});
  const std::size_t l = AppendLabel(src.vlb, "x");
  AppendObject(src.vob, Obj(3).S(-s, 2).Island(3200).Label(static_cast<std::int32_t>(l), 124).Box(1, 3, 2, 4).Area(5)
                            .Style(7).Attr(9));
  const VEC_NAME from = src.Write(dir_, "src");
  TestSet dst;
  AppendObject(dst.vob, Obj(2).S(AppendVertex(dst.vtx, {{0, 0}}), 1));
  const VEC_NAME to = dst.Write(dir_, "dst");
  ASSERT_EQ(VO_COPY(&to, &from, 1), 2);
  const Bytes o = ReadFile(to.objectPath);
  const std::size_t at = 3200 + 100;
  EXPECT_EQ(o.get<std::int32_t>(at + 0), 100);
  EXPECT_EQ(o.get<std::int32_t>(at + 4), 100);
  EXPECT_EQ(o.get<std::int32_t>(at + 8), 2);
  EXPECT_EQ(o.get<std::int32_t>(at + 12), 3);
  EXPECT_EQ(o.get<std::int32_t>(at + 16), 7);
  EXPECT_EQ(o.get<std::int32_t>(at + 20), 9);
  EXPECT_EQ(o.get<double>(at + 64), 5.0);
  const std::int32_t ref = o.get<std::int32_t>(at + 84);
  EXPECT_EQ(ref, -(640 + 64));
  EXPECT_EQ(o.get<std::int32_t>(at + 88), 32);
  EXPECT_EQ(o.get<std::int32_t>(at + 92), 0);  // islands
  EXPECT_EQ(o.get<std::int32_t>(at + 96), 0);  // labels
  EXPECT_EQ(o.get<std::int32_t>(64), 2);
  EXPECT_EQ(o.get<std::int32_t>(88), 3);
  EXPECT_EQ(o.get<std::int32_t>(76), 3400);
  const Bytes v = ReadFile(to.vertexPath);
  EXPECT_EQ(v.get<double>(-ref + 48), 1.0);
  EXPECT_EQ(v.get<double>(-ref + 72), 4.0);
  EXPECT_EQ(VO_COPY(&to, &from, 5), -6);
}

TEST_F(VoEditTest, MovingASharedStringCopiesItFirst) {
  TestSet set;
  const std::int32_t border = AppendVertex(set.vtx, {{0, 0}, {10, 0}});
  const std::size_t lab = AppendLabel(set.vlb, "l");
  const std::int32_t line = AppendObject(set.vob, Obj(2).S(-border, 2).Label(static_cast<std::int32_t>(lab), 124)
                                                      .Box(0, 10, 0, 0));
  AppendObject(set.vob, Obj(3).S(border, 2).Box(0, 10, 0, 0));
  set.vob.f64(96, 0), set.vob.f64(104, 10), set.vob.f64(112, 0), set.vob.f64(120, 0);
  const VEC_NAME names = set.Write(dir_);
  const double labelX = ReadFile(names.labelPath).get<double>(lab + 72);
  ASSERT_EQ(VO_TRANS(&names, 1, 5, 1, work.data(), bytes()), 1);

  const Bytes v = ReadFile(names.vertexPath);
  EXPECT_EQ(v.get<std::int32_t>(64), 2);
  EXPECT_EQ(v.get<double>(border + 48 + 16), 10.0);  // the area keeps its string
  const Bytes o = ReadFile(names.objectPath);
  const std::int32_t ref = o.get<std::int32_t>(line + 84);
  EXPECT_EQ(ref, -(border + 80));
  EXPECT_EQ(v.get<double>(-ref + 48), 5.0);
  EXPECT_EQ(v.get<double>(-ref + 56), 1.0);
  EXPECT_EQ(v.get<double>(-ref + 32), 15.0);  // the copy's extent moved
  EXPECT_EQ(o.get<double>(line + 32), 5.0);
  EXPECT_EQ(o.get<double>(line + 40), 15.0);
  EXPECT_EQ(o.get<double>(104), 15.0);
  EXPECT_EQ(o.get<std::uint8_t>(81), 2);
  EXPECT_EQ(ReadFile(names.labelPath).get<double>(lab + 72), labelX + 5);
}

TEST_F(VoEditTest, MovingInsideTheExtentAnUnsharedStringReturnsZero) {
  TestSet set;
  const std::int32_t s = AppendVertex(set.vtx, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
  const std::int32_t o = AppendObject(set.vob, Obj(2).S(s, 5).S(s, 5).Box(0, 4, 0, 0));
  set.vob.f64(96, -100), set.vob.f64(104, 100), set.vob.f64(112, -100), set.vob.f64(120, 100);
  const VEC_NAME names = set.Write(dir_);
  // Two points per chunk; a string referred to twice moves once.
  std::vector<double> small(6);
  ASSERT_EQ(VO_TRANS(&names, 1, 1, 2, small.data(), 48), 0);
  const Bytes v = ReadFile(names.vertexPath);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(v.get<double>(s + 48 + 16 * i), i + 1.0);
    EXPECT_EQ(v.get<double>(s + 56 + 16 * i), 2.0);
  }
  EXPECT_EQ(ReadFile(names.objectPath).get<std::uint8_t>(81), 0);
  (void)o;
  EXPECT_EQ(VO_TRANS(&names, 1, 1, 2, small.data(), 47), -6);
  EXPECT_EQ(VO_TRANS(&names, 7, 1, 2, small.data(), 48), -6);
}

TEST_F(VoEditTest, RotationTurnsPointsExtentsAndLabels) {
  TestSet set;
  const std::int32_t s = AppendVertex(set.vtx, {{1, 0}, {2, 0}});
  const std::size_t lab = AppendLabel(set.vlb, "r");
  set.vlb.f64(lab + 72, 1), set.vlb.f64(lab + 80, 0);
  set.vlb.f32(lab + 56, 300.0f);
  const std::int32_t o = AppendObject(set.vob, Obj(2).S(s, 2).Label(static_cast<std::int32_t>(lab), 124).Box(1, 2, 0, 0));
  set.vob.f64(96, 1), set.vob.f64(104, 2), set.vob.f64(112, 0), set.vob.f64(120, 0);
  const VEC_NAME names = set.Write(dir_);
  ASSERT_EQ(VO_ROT(&names, 1, 0, 0, 90, work.data(), bytes()), 1);
  const Bytes v = ReadFile(names.vertexPath);
  EXPECT_NEAR(v.get<double>(s + 48), 0.0, 1e-15);
  EXPECT_EQ(v.get<double>(s + 56), 1.0);
  EXPECT_EQ(v.get<double>(s + 56 + 16), 2.0);
  EXPECT_EQ(v.get<double>(s + 40), 2.0);  // y max of the string
  const Bytes b = ReadFile(names.objectPath);
  EXPECT_EQ(b.get<double>(o + 48), 1.0);
  EXPECT_EQ(b.get<double>(o + 56), 2.0);
  EXPECT_EQ(b.get<std::uint8_t>(81), 2);
  const Bytes l = ReadFile(names.labelPath);
  EXPECT_NEAR(l.get<double>(lab + 72), 0.0, 1e-15);
  EXPECT_EQ(l.get<double>(lab + 80), 1.0);
  EXPECT_EQ(l.get<float>(lab + 56), 30.0f);  // 300 + 90 - 360
}

// Moving, rotating and killing rewrite points, heads and marks where the
// object's references place them; a copy appends the object and its strings
// to another set. Nothing is written unless every record they rewrite or
// copy lies inside its file's record area and no rewrite would change a
// record the edit still reads: a refusal leaves every file of the folder
// (the set and the copy's destination) with its bytes. Accepted rows check
// what was written.
TEST_F(VoEditTest, EditsWriteNothingUnlessTheReferencedRecordsLieInTheirAreas) {
  enum Op { kMove, kRotate, kKill, kCopy };
  // The object's own string at 640, (0, 0) and (1, 1), moved by (1, 2) or
  // turned by 90 degrees about (5, 5).
  auto moved = [](const VEC_NAME& n) {
    const Bytes v = ReadFile(n.vertexPath);
    EXPECT_EQ(v.get<double>(640 + 48), 1.0);
    EXPECT_EQ(v.get<double>(640 + 56), 2.0);
    EXPECT_EQ(v.get<double>(640 + 64), 2.0);
    EXPECT_EQ(v.get<double>(640 + 72), 3.0);
    EXPECT_EQ(ReadFile(n.labelPath).get<double>(640 + 72), 1000.0 + 640 + 1);
  };
  auto turned = [](const VEC_NAME& n) {
    const Bytes v = ReadFile(n.vertexPath);
    EXPECT_NEAR(v.get<double>(640 + 48), 10.0, 1e-12);
    EXPECT_NEAR(v.get<double>(640 + 56), 0.0, 1e-12);
    EXPECT_NEAR(v.get<double>(640 + 64), 9.0, 1e-12);
    EXPECT_NEAR(v.get<double>(640 + 72), 1.0, 1e-12);
  };
  auto killed = [](const VEC_NAME& n) {
    EXPECT_EQ(ReadFile(n.vertexPath).get<std::int32_t>(640 + 4), 0);
    EXPECT_EQ(ReadFile(n.labelPath).get<std::int16_t>(640 + 120), 0);
  };
  // The copy in the empty destination "d": one object, its strings after
  // one another.
  auto copied = [&](const VEC_NAME&) {
    const Bytes o = ReadFile(dir_ + "/d.ZRB_VOB"), v = ReadFile(dir_ + "/d.ZRB_VTX");
    EXPECT_EQ(o.get<std::int32_t>(64), 1);
    EXPECT_EQ(o.get<std::int32_t>(3200 + 84), 640);
    EXPECT_EQ(v.get<std::int32_t>(64), 2);
    EXPECT_EQ(v.get<double>(640 + 48 + 16), 1.0);
  };
  // A second string right after the object's own one, which another object
  // also names; `over` extends the own string's length over its head.
  auto sharedAfter = [](TestSet& s, Obj& o, std::int32_t over) {
    const std::int32_t line = AppendVertex(s.vtx, {{2, 2}, {3, 3}});
    s.vtx.i32(640, line - 640 + over);
    o.S(line, 2).Id(1);
    AppendObject(s.vob, Obj(2).S(line, 2).Id(7));
  };
  const struct {
    const char* name;
    Op op;
    std::function<void(TestSet&, Obj&)> change;
    int result;
    std::function<void(const VEC_NAME&)> written;  // for accepted rows
  } cases[] = {
      {"string running past the vertex area", kMove, [](TestSet& s, Obj&) { s.vtx.i32(76, 640 + 48); }, -42, {}},
      {"string ending at the vertex area's end", kMove, [](TestSet&, Obj&) {}, 0, moved},
      {"string before the vertex area", kRotate,
       [](TestSet& s, Obj& o) {
         s.vtx.i32(200, 80), s.vtx.u8(204, 2), s.vtx.f64(248, 3.0);
         o.S(200, 2);
       },
       -42, {}},
      {"label head past the label area", kMove, [](TestSet&, Obj& o) { o.Label(640 + 124 - 100, 124); }, -52, {}},
      {"label head before the label area", kRotate, [](TestSet&, Obj& o) { o.Label(500, 124); }, -52, {}},
      // The label's second head would be rewritten over the first one's.
      {"label heads that overlap", kMove,
       [](TestSet& s, Obj& o) {
         AppendLabel(s.vlb, "m");
         o.Label(700, 124);
       },
       -52, {}},
      {"a label named twice", kMove, [](TestSet&, Obj& o) { o.Label(640, 124); }, 0, moved},
      {"unshared string past the vertex area", kKill, [](TestSet&, Obj& o) { o.S(100000, 2); }, -42, {}},
      {"unshared label head past the label area", kKill, [](TestSet&, Obj& o) { o.Label(700, 124); }, -52, {}},
      {"references inside their areas", kKill, [](TestSet&, Obj&) {}, 1, killed},
      // A string another object shares is copied before anything moves: a
      // vertex file whose record area cannot take the copy is refused first.
      {"shared string the vertex area cannot take a copy of", kMove,
       [](TestSet& s, Obj& o) {
         o.Id(1);
         AppendObject(s.vob, Obj(2).S(640, 2).Id(7));
         s.vtx.i32(64, 1000000);
       },
       -42, {}},
      // The first string's record runs into the second's: rewriting its
      // points would change a head still to be read.
      {"strings whose records overlap", kRotate,
       [](TestSet& s, Obj& o) {
         const std::int32_t second = AppendVertex(s.vtx, {{2, 2}, {3, 3}});
         s.vtx.i32(640, second - 640 + 48);
         o.S(second, 2);
       },
       -42, {}},
      // The own string's record runs over the head of a shared string that
      // is read and copied after the own string has moved.
      {"string running over a shared string's head, moved", kMove,
       [&](TestSet& s, Obj& o) { sharedAfter(s, o, 48); }, -42, {}},
      {"string running over a shared string's head, turned", kRotate,
       [&](TestSet& s, Obj& o) { sharedAfter(s, o, 16); }, -42, {}},
      {"string ending where a shared string starts", kMove, [&](TestSet& s, Obj& o) { sharedAfter(s, o, 0); }, 1,
       moved},
      {"a string named twice", kRotate, [](TestSet&, Obj& o) { o.S(640, 2); }, 0, turned},
      // The second string's byte count runs past its record: the first is
      // not appended to the destination either.
      {"copy of a string longer than its record", kCopy,
       [](TestSet& s, Obj& o) { o.S(AppendVertex(s.vtx, {{2, 2}}), 2); }, -42, {}},
      {"copy of strings inside their records", kCopy,
       [](TestSet& s, Obj& o) { o.S(AppendVertex(s.vtx, {{2, 2}}), 1); }, 1, copied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestSet set;
    const std::int32_t s = AppendVertex(set.vtx, {{0, 0}, {1, 1}});
    const std::size_t lab = AppendLabel(set.vlb, "l");
    Obj o = Obj(2).S(s, 2).Label(static_cast<std::int32_t>(lab), 124).Box(0, 1, 0, 1);
    c.change(set, o);
    AppendObject(set.vob, o);
    set.vob.f64(96, -100), set.vob.f64(104, 100), set.vob.f64(112, -100), set.vob.f64(120, 100);
    const VEC_NAME names = set.Write(dir_);
    const VEC_NAME destination = TestSet{}.Write(dir_, "d");
    const auto before = krv_testing::SnapshotFolder(dir_);
    int result = 0;
    switch (c.op) {
      case kMove: result = VO_TRANS(&names, 1, 1, 2, work.data(), bytes()); break;
      case kRotate: result = VO_ROT(&names, 1, 5, 5, 90, work.data(), bytes()); break;
      case kKill: result = VO_KILL(&names, 1); break;
      case kCopy: result = VO_COPY(&destination, &names, 1); break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(krv_testing::SnapshotFolder(dir_) == before, c.result < 0);
    if (c.written) c.written(names);
  }
}

// Every walk refuses a record chain that leaves the record area or does not
// advance, instead of reading beyond it or looping.
TEST_F(VoEditTest, WalksRefuseCorruptChains) {
  for (std::int32_t length : {0, 91, 5000}) {
    SCOPED_TRACE(length);
    TestSet set;
    const std::int32_t s = AppendVertex(set.vtx, {{0, 0}, {1, 1}});
    AppendObject(set.vob, Obj(2).S(s, 2));
    AppendObject(set.vob, Obj(2).S(s, 2).Id(5));
    set.vob.i32(3200 + 4, length);
    const VEC_NAME names = set.Write(dir_);
    VO_HEAD head;
    EXPECT_EQ(VO_FIND(&head, names.objectPath, 5), -32);
    EXPECT_EQ(VO_DEL(names.objectPath, 5), -32);
    EXPECT_EQ(VO_KILL(&names, 5), -32);
    EXPECT_EQ(VO_TRANS(&names, 5, 1, 1, work.data(), bytes()), -32);
  }
}

}  // namespace
