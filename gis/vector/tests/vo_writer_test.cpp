// Object and vertex-string writers: records byte for byte, the order and
// argument rules of the incremental builders, and their per-thread state.
#include "gis/vector/vo_writer.h"

#include <unistd.h>

#include <barrier>
#include <cfloat>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "gis/vector/tests/vec_bytes.h"
#include "gis/vector/vec_file.h"
#include "platform/base/file.h"
#include "testing/temp_folder.h"

namespace {

using namespace vectest;

class VoWriterTest : public VecDir {
 protected:
  // An empty set <dir>/<title>.
  void MakeSet(const std::string& title) {
    WriteFile(Path(title + ".ZRB_VOB"), EmptyFile(kObjects, 11));
    WriteFile(Path(title + ".ZRB_VTX"), EmptyFile(kVertices, 11));
  }
  std::string Vob(const std::string& title = "s") { return Path(title + ".ZRB_VOB"); }
  std::string Vtx(const std::string& title = "s") { return Path(title + ".ZRB_VTX"); }
  void SetUp() override {
    VecDir::SetUp();
    MakeSet("s");
  }
};

// Checks the fixed part of an object record.
void ExpectHead(const Bytes& b, std::size_t at, std::int32_t back, std::int32_t length, std::int32_t id,
                std::int32_t type, std::int32_t style, std::int32_t attribute, std::int32_t strings) {
  EXPECT_EQ(b.get<std::int32_t>(at + 0), back);
  EXPECT_EQ(b.get<std::int32_t>(at + 4), length);
  EXPECT_EQ(b.get<std::int32_t>(at + 8), id);
  EXPECT_EQ(b.get<std::int32_t>(at + 12), type);
  EXPECT_EQ(b.get<std::int32_t>(at + 16), style);
  EXPECT_EQ(b.get<std::int32_t>(at + 20), attribute);
  EXPECT_EQ(b.get<std::int32_t>(at + 80), strings);
}

TEST_F(VoWriterTest, TrackSegmentsHaveTheExactBytes) {
  const int vtx = VTX_OPEN(Vtx().c_str(), 1);
  const int vob = VOB_OPEN(Vob().c_str(), 1);
  ASSERT_GE(vtx, 0);
  ASSERT_GE(vob, 0);
  const double seg1[2][2] = {{500.0, 7000.0}, {480.0, 7010.5}};
  ASSERT_EQ(VV_ADD_2(vtx, 2, seg1), 640);
  EXPECT_EQ(VO_ADD_2(vob, 1, 0, 2, 0x00FF00, 640, 2), 0);
  EXPECT_EQ(VO_ADD_2(vob, 4, 0, 2, 0x00FF00, 0, 0), 1);

  Bytes o = ReadFile(Vob());
  ASSERT_EQ(o.size(), 3300u);
  EXPECT_EQ(o.get<std::int32_t>(64), 1);
  EXPECT_EQ(o.get<std::int32_t>(72), 3200);
  EXPECT_EQ(o.get<std::int32_t>(76), 3300);
  EXPECT_EQ(o.get<std::int32_t>(88), 2);
  EXPECT_EQ(o.get<std::uint8_t>(81), 1);
  ExpectHead(o, 3200, 0, 100, 1, 2, 0, 0x00FF00, 1);
  EXPECT_EQ(o.get<double>(3232), DBL_MAX);
  EXPECT_EQ(o.get<double>(3240), -DBL_MAX);
  EXPECT_EQ(o.get<double>(3264), -1.0);
  EXPECT_EQ(o.get<std::int32_t>(3284), 640);
  EXPECT_EQ(o.get<std::int32_t>(3288), 32);
  EXPECT_EQ(o.get<std::int32_t>(3292), 0);
  EXPECT_EQ(o.get<std::int32_t>(3296), 0);

  VEC_HEAD header;
  ASSERT_EQ(VOB_Update(vob, 2, seg1, &header), 0);
  EXPECT_EQ(header.count, 1);
  o = ReadFile(Vob());
  EXPECT_EQ(o.get<std::uint8_t>(81), 0);
  EXPECT_EQ(o.get<double>(3232), 480.0);
  EXPECT_EQ(o.get<double>(3240), 500.0);
  EXPECT_EQ(o.get<double>(3248), 7000.0);
  EXPECT_EQ(o.get<double>(3256), 7010.5);
  EXPECT_EQ(o.get<double>(3264), 0.0);
  EXPECT_EQ(o.get<double>(3272), 0.0);
  // The file extent of the fixture (all zero) widened by the points.
  EXPECT_EQ(o.get<double>(96), 0.0);
  EXPECT_EQ(o.get<double>(104), 500.0);
  EXPECT_EQ(o.get<double>(120), 7010.5);

  // The vertex record: head, then the points.
  const Bytes v = ReadFile(Vtx());
  ASSERT_EQ(v.size(), 720u);
  EXPECT_EQ(v.get<std::int32_t>(640), 80);
  EXPECT_EQ(v.get<std::uint8_t>(644), 2);
  EXPECT_EQ(v.get<std::int32_t>(648), -1);
  EXPECT_EQ(v.get<std::int32_t>(652), 0);
  EXPECT_EQ(v.get<double>(656), 480.0);   // xmin
  EXPECT_EQ(v.get<double>(664), 7000.0);  // ymin
  EXPECT_EQ(v.get<double>(672), 500.0);   // xmax
  EXPECT_EQ(v.get<double>(680), 7010.5);  // ymax
  EXPECT_EQ(v.get<double>(688), 500.0);
  EXPECT_EQ(v.get<double>(712), 7010.5);
  EXPECT_EQ(v.get<std::int32_t>(64), 1);
  EXPECT_EQ(v.get<std::int32_t>(72), 640);
  EXPECT_EQ(v.get<std::int32_t>(76), 720);

  // The second segment follows with its back link.
  const double seg2[2][2] = {{480.0, 7010.5}, {470.0, 7020.0}};
  ASSERT_EQ(VV_ADD_2(vtx, 2, seg2), 720);
  EXPECT_EQ(VO_ADD_2(vob, 1, 0, 2, 5, 720, 2), 0);
  EXPECT_EQ(VO_ADD_2(vob, 4, 0, 2, 5, 0, 0), 2);
  ASSERT_EQ(VOB_Update(vob, 2, seg2, &header), 0);
  o = ReadFile(Vob());
  ExpectHead(o, 3300, 100, 100, 2, 2, 0, 5, 1);
  EXPECT_EQ(o.get<std::int32_t>(72), 3300);
  EXPECT_EQ(o.get<std::int32_t>(76), 3400);
  EXPECT_EQ(o.get<double>(3232), 480.0);  // the first record keeps its extent
  EXPECT_EQ(o.get<double>(3332), 470.0);
  VOB_CLOSE(vob);
  VTX_CLOSE(vtx);
}

TEST_F(VoWriterTest, ObjectWithStringsIslandsAndLabels) {
  const std::string vob = Vob();
  ASSERT_EQ(VO_ADD(1, vob.c_str(), 0, 3, 0, 640, 4), 0);
  ASSERT_EQ(VO_ADD(1, vob.c_str(), 0, 3, 0, -720, 3), 0);  // reversed
  ASSERT_EQ(VO_ADD(2, vob.c_str(), 0, 3, 0, 4000, 0), 0);
  ASSERT_EQ(VO_ADD(2, vob.c_str(), 0, 3, 0, 4100, 0), 0);
  ASSERT_EQ(VO_ADD(3, vob.c_str(), 0, 3, 0, 640, 0), 0);    // no label: nothing
  ASSERT_EQ(VO_ADD(3, vob.c_str(), 0, 3, 0, 640, 127), 0);
  ASSERT_EQ(VO_ADD(4, vob.c_str(), 0x21, 3, 9, 0, 0), 1);

  const Bytes o = ReadFile(vob);
  const std::int32_t length = 92 + 2 * 8 + 2 * 4 + 1 * 8;
  ASSERT_EQ(o.size(), 3200u + length);
  ExpectHead(o, 3200, 0, length, 1, 3, 0x10000021, 9, 2);
  const std::int32_t tail[] = {640, 64, -720, 48, 2, 4000, 4100, 1, 640, 127};
  for (std::size_t i = 0; i < std::size(tail); ++i) EXPECT_EQ(o.get<std::int32_t>(3284 + 4 * i), tail[i]) << i;
  EXPECT_EQ(o.get<std::int32_t>(76), 3200 + length);

  // Labels with no islands: the island count word is 0.
  ASSERT_EQ(VO_ADD(1, vob.c_str(), 0, 2, 0, 640, 2), 0);
  ASSERT_EQ(VO_ADD(3, vob.c_str(), 0, 2, 0, 767, 130), 0);
  ASSERT_EQ(VO_ADD(4, vob.c_str(), 1, 2, 0, 0, 0), 2);
  const Bytes o2 = ReadFile(vob);
  const std::size_t at = 3200 + length;
  ExpectHead(o2, at, length, 108, 2, 2, 1, 0, 1);
  const std::int32_t tail2[] = {640, 32, 0, 1, 767, 130};
  for (std::size_t i = 0; i < std::size(tail2); ++i) EXPECT_EQ(o2.get<std::int32_t>(at + 84 + 4 * i), tail2[i]) << i;
}

TEST_F(VoWriterTest, AreaStylesGetTheFillBit) {
  struct Case {
    int type, style, stored;
  };
  const Case cases[] = {
      {3, 1, 0x10000001}, {2, 1, 1}, {3, 0, 0}, {3, 0x01000000, 0x01000000}, {3, 0x00800000, 0x10800000}, {1, 7, 7}};
  std::size_t at = 3200;
  for (const Case& c : cases) {
    ASSERT_EQ(VO_ADD(1, Vob().c_str(), 0, c.type, 0, 640, 2), 0);
    ASSERT_GT(VO_ADD(4, Vob().c_str(), c.style, c.type, 0, 0, 0), 0);
    EXPECT_EQ(ReadFile(Vob()).get<std::int32_t>(at + 16), c.stored) << c.type << " " << c.style;
    at += 100;
  }
}

// The four forms of the incremental builder: by path, and on a descriptor
// in slot 0 (VO_ADD_2, VO_ADD_2_Ext) or another slot.
enum class Form { ByPath, Short, Ext, Multi };

int Command(Form form, const std::string& vob, int fd, int command, int type, int a, int b) {
  switch (form) {
    case Form::ByPath: return VO_ADD(command, vob.c_str(), 0, type, 0, a, b);
    case Form::Short: return VO_ADD_2(fd, command, 0, type, 0, a, b);
    case Form::Ext: return VO_ADD_2_Ext(fd, command, 0, type, 0, a, b, nullptr);
    case Form::Multi: return VO_ADD_2_Ext_Multi(fd, command, 0, type, 0, a, b, nullptr, 3);
  }
  return 0;
}

// A refused command writes nothing: the folder is the same before and after
// it, whether it is an object's first command (nothing begun, so no head is
// written past the header's end) or a later one. The header stays as it
// was throughout, and the builder is ready to start the next object at the
// same place.
TEST_F(VoWriterTest, RefusedCommandsLeaveTheFileUnchanged) {
  const std::string vob = Vob();
  const Bytes before = ReadFile(vob);
  struct Call {
    int command, type, a, b;
    int byPath, byDescriptor;  // results
  };
  struct Case {
    const char* what;
    std::vector<Call> calls;  // the last one is refused
  };
  const Case cases[] = {
      {"finish first", {{4, 2, 0, 0, -6, -6}}},
      {"finish without a string", {{1, 2, 640, 0, 0, 0}, {4, 2, 0, 0, -6, -6}}},
      {"island first", {{2, 3, 4000, 0, -6, -6}}},
      {"label first", {{3, 2, 640, 127, -6, -6}}},
      {"bad type", {{1, 8, 640, 2, -6, -5}}},
      {"type 0 while building", {{1, 2, 640, 2, 0, 0}, {1, 0, 640, 2, -6, -5}}},
      {"negative count", {{1, 2, 640, -2, -6, -6}}},
      {"count too large for its bytes", {{1, 2, 640, 0x8000000, -6, -6}}},
      {"string after an island", {{1, 3, 640, 2, 0, 0}, {2, 3, 4000, 0, 0, 0}, {1, 3, 720, 2, -6, -6}}},
      {"string after a label", {{1, 2, 640, 2, 0, 0}, {3, 2, 640, 127, 0, 0}, {1, 2, 720, 2, -6, -6}}},
      {"island after a label", {{1, 3, 640, 2, 0, 0}, {3, 3, 640, 127, 0, 0}, {2, 3, 4000, 0, -6, -6}}},
      {"unknown command", {{5, 2, 640, 2, -4, -4}}},
      {"unknown command with a bad type", {{5, 9, 640, 2, -6, -5}}},
      {"unknown command while building", {{1, 2, 640, 2, 0, 0}, {0, 2, 0, 0, -4, -4}}},
      {"abandon", {{1, 2, 640, 2, 0, 0}, {-1, 2, 0, 0, 6, 0}}},
  };
  const int fd = VOB_OPEN(vob.c_str(), 1);
  ASSERT_GE(fd, 0);
  for (const Form form : {Form::ByPath, Form::Short, Form::Ext, Form::Multi}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", form " << static_cast<int>(form));
      // Each case starts from the empty file (the same file, so that the
      // descriptor stays on it): a head written past its end shows.
      WriteFile(vob, before);
      for (std::size_t i = 0; i < c.calls.size(); ++i) {
        const Call& call = c.calls[i];
        const bool last = i + 1 == c.calls.size();
        const auto folder = krv_testing::SnapshotFolder(dir_);
        EXPECT_EQ(Command(form, vob, fd, call.command, call.type, call.a, call.b),
                  form == Form::ByPath ? call.byPath : call.byDescriptor);
        if (last) {
          EXPECT_EQ(krv_testing::SnapshotFolder(dir_), folder) << "the refused call wrote";
        }
      }
      const Bytes now = ReadFile(vob);
      EXPECT_EQ(std::vector<std::uint8_t>(now.data().begin(), now.data().begin() + 3200), before.data());
    }
  }
  WriteFile(vob, before);
  VOB_CLOSE(fd);
  // An unknown command opens nothing: the file did not grow.
  EXPECT_EQ(VO_ADD(7, Path("missing").c_str(), 0, 2, 0, 0, 0), -4);
  // The next object starts afresh at the first record with id 1.
  ASSERT_EQ(VO_ADD(1, vob.c_str(), 0, 2, 0, 640, 2), 0);
  ASSERT_EQ(VO_ADD(4, vob.c_str(), 0, 2, 0, 0, 0), 1);
  // (Bytes of abandoned objects may remain beyond the header's end.)
  const Bytes o = ReadFile(vob);
  EXPECT_EQ(o.get<std::int32_t>(76), 3300);
  ExpectHead(o, 3200, 0, 100, 1, 2, 0, 0, 1);
  EXPECT_EQ(o.get<std::int32_t>(3288), 32);
}

TEST_F(VoWriterTest, FileErrorsOfTheBuilders) {
  EXPECT_EQ(VO_ADD(1, Path("missing").c_str(), 0, 2, 0, 640, 2), -31);
  EXPECT_EQ(VO_ADD(1, Vtx().c_str(), 0, 2, 0, 640, 2), -33);
  WriteFile(Path("short"), Bytes(100));
  EXPECT_EQ(VO_ADD(1, Path("short").c_str(), 0, 2, 0, 640, 2), -32);
  // A header whose record area starts inside the header is not written over.
  Bytes bad = EmptyFile(kObjects, 1);
  bad.i32(68, 0);
  bad.i32(72, 0);
  bad.i32(76, 0);
  WriteFile(Path("bad"), bad);
  EXPECT_EQ(VO_ADD(1, Path("bad").c_str(), 0, 2, 0, 640, 2), -32);
  EXPECT_EQ(ReadFile(Path("bad")).data(), bad.data());

  const int vtx = VTX_OPEN(Vtx().c_str(), 1);
  EXPECT_EQ(VO_ADD_2(vtx, 1, 0, 2, 0, 640, 2), -33);
  EXPECT_EQ(VO_ADD_2(-1, 1, 0, 2, 0, 640, 2), -32);
  VTX_CLOSE(vtx);
}

TEST_F(VoWriterTest, SlotsOnAnOpenDescriptor) {
  const int fd = VOB_OPEN(Vob().c_str(), 1);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(VO_ADD_2_Ext_Multi(fd, 1, 0, 2, 0, 640, 2, nullptr, 5), -6);
  EXPECT_EQ(VO_ADD_2_Ext_Multi(fd, 1, 0, 2, 0, 640, 2, nullptr, -1), -6);
  EXPECT_EQ(VO_ADD_2_Ext_Multi(fd, 1, 0, 9, 0, 640, 2, nullptr, 0), -5);
  EXPECT_EQ(VO_ADD_2_Ext_Multi(fd, 5, 0, 2, 0, 640, 2, nullptr, 0), -4);

  // Abandoning puts the descriptor at the end and starts over.
  EXPECT_EQ(VO_ADD_2_Ext(fd, 1, 0, 2, 0, 999, 2, nullptr), 0);
  EXPECT_EQ(VO_ADD_2_Ext(fd, -1, 0, 2, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3200);
  EXPECT_EQ(VO_ADD_2(fd, 4, 0, 2, 0, 0, 0), -6);  // a new object with no string
  EXPECT_EQ(VO_ADD_2_Ext_Multi(fd, 1, 0, 2, 0, 640, 2, nullptr, 3), 0);
  EXPECT_EQ(VO_ADD_2_Ext_Multi(fd, 4, 0, 2, 0, 0, 0, nullptr, 3), 1);
  EXPECT_EQ(VO_ADD_2_Ext_Multi(fd, 1, 0, 2, 0, 720, 2, nullptr, 3), 0);
  EXPECT_EQ(VO_ADD_2_Ext_Multi(fd, 4, 0, 2, 0, 0, 0, nullptr, 3), 2);
  const Bytes o = ReadFile(Vob());
  EXPECT_EQ(o.get<std::int32_t>(3284), 640);
  EXPECT_EQ(o.get<std::int32_t>(3384), 720);
  EXPECT_EQ(o.get<std::int32_t>(3300), 100);
  VOB_CLOSE(fd);
}

TEST_F(VoWriterTest, WholeObjectInOneCall) {
  struct Case {
    int type, offset, points, result;
  };
  // Arguments are checked before the file is opened (the path is missing).
  for (const Case& c : {Case{2, 640, 0, -6}, Case{0, 640, 2, -6}, Case{8, 640, 2, -6}, Case{2, 64, 2, -6},
                        Case{2, 0, 2, -6}, Case{2, 640, -1, -6}, Case{2, 640, 2, -31}}) {
    EXPECT_EQ(VO_ADD_3(Path("missing").c_str(), c.type, 0, 0, c.offset, c.points), c.result)
        << c.type << " " << c.offset << " " << c.points;
  }
  ASSERT_EQ(VO_ADD_3(Vob().c_str(), 3, 5, 6, -640, 7), 1);
  ASSERT_EQ(VO_ADD_3(Vob().c_str(), 2, 0, 0, 720, 2), 2);
  const Bytes o = ReadFile(Vob());
  ASSERT_EQ(o.size(), 3400u);
  ExpectHead(o, 3200, 0, 100, 1, 3, 5, 6, 1);
  EXPECT_EQ(o.get<double>(3264), -1.0);
  const std::int32_t tail[] = {-640, 112, 0, 0};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(o.get<std::int32_t>(3284 + 4 * i), tail[i]);
  ExpectHead(o, 3300, 100, 100, 2, 2, 0, 0, 1);
  EXPECT_EQ(o.get<std::int32_t>(64), 2);
  EXPECT_EQ(o.get<std::int32_t>(76), 3400);
  EXPECT_EQ(o.get<std::int32_t>(88), 3);
  EXPECT_EQ(o.get<std::uint8_t>(81), 1);
  EXPECT_EQ(VO_ADD_3(Vtx().c_str(), 2, 0, 0, 720, 2), -33);
}

TEST_F(VoWriterTest, VertexRecords) {
  const double pts[3][2] = {{1.0, -5.0}, {3.0, 2.0}, {-2.0, 4.0}};
  ASSERT_EQ(VV_ADD(Vtx().c_str(), 3, pts), 640);
  const char extra[5] = {'a', 'b', 'c', 'd', 'e'};
  ASSERT_EQ(VV_ADD_Ext(Vtx().c_str(), 1, pts, 42, 5, extra), 736);
  Bytes v = ReadFile(Vtx());
  ASSERT_EQ(v.size(), 736u + 69u);
  EXPECT_EQ(v.get<std::int32_t>(640), 96);
  EXPECT_EQ(v.get<std::uint8_t>(644), 2);
  EXPECT_EQ(v.get<std::int32_t>(648), -1);
  EXPECT_EQ(v.get<double>(656), -2.0);
  EXPECT_EQ(v.get<double>(664), -5.0);
  EXPECT_EQ(v.get<double>(672), 3.0);
  EXPECT_EQ(v.get<double>(680), 4.0);
  EXPECT_EQ(v.get<double>(720), -2.0);
  EXPECT_EQ(v.get<std::int32_t>(736), 69);
  EXPECT_EQ(v.get<std::int32_t>(736 + 8), 42);
  EXPECT_EQ(v.get<std::int32_t>(736 + 12), 5);
  EXPECT_EQ(v.textAt(736 + 64, 5), "abcde");
  EXPECT_EQ(v.get<std::int32_t>(64), 2);
  EXPECT_EQ(v.get<std::int32_t>(72), 736);
  EXPECT_EQ(v.get<std::int32_t>(76), 805);
  EXPECT_EQ(v.get<double>(96), -2.0);
  EXPECT_EQ(v.get<double>(112), -5.0);

  // Refusals and file errors change nothing.
  EXPECT_EQ(VV_ADD(Vtx().c_str(), -1, pts), -6);
  EXPECT_EQ(VV_ADD_Ext(Vtx().c_str(), 1, pts, 0, -8, nullptr), -6);
  EXPECT_EQ(VV_ADD(Vtx().c_str(), 2, nullptr), -6);
  EXPECT_EQ(VV_ADD(Path("missing").c_str(), 1, pts), -41);
  EXPECT_EQ(VV_ADD(Vob().c_str(), 1, pts), -43);
  EXPECT_EQ(VV_ADD_2(-1, 1, pts), -42);
  EXPECT_EQ(ReadFile(Vtx()).data(), v.data());

  // Extra bytes without their data are stored as zeros, by path and on a
  // descriptor: the header's end stays the file's end, so the file opens
  // again.
  ASSERT_EQ(VV_ADD_Ext(Vtx().c_str(), 1, pts, 9, 6, nullptr), 805);
  const int fd = VTX_OPEN(Vtx().c_str(), 1);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(VV_ADD_2_Ext(fd, 2, pts, 10, 3, nullptr), 805 + 70);
  VTX_CLOSE(fd);
  v = ReadFile(Vtx());
  ASSERT_EQ(v.size(), 805u + 70u + 83u);
  EXPECT_EQ(v.get<std::int32_t>(76), 805 + 70 + 83);
  EXPECT_EQ(v.get<std::int32_t>(805), 70);
  EXPECT_EQ(v.get<std::int32_t>(805 + 12), 6);
  EXPECT_EQ(v.get<std::int32_t>(875 + 12), 3);
  for (std::size_t at = 805 + 64; at < 875; ++at) EXPECT_EQ(v.get<std::uint8_t>(at), 0) << at;
  for (std::size_t at = 875 + 80; at < v.size(); ++at) EXPECT_EQ(v.get<std::uint8_t>(at), 0) << at;
  const int again = VTX_OPEN(Vtx().c_str(), 0);
  EXPECT_GE(again, 0);
  VTX_CLOSE(again);
}

TEST_F(VoWriterTest, UpdateRefusals) {
  const double pts[1][2] = {{1.0, 2.0}};
  VEC_HEAD header;
  const int vob = VOB_OPEN(Vob().c_str(), 1);
  const int vtx = VTX_OPEN(Vtx().c_str(), 1);
  EXPECT_EQ(VOB_Update(vob, 0, pts, &header), -6);
  EXPECT_EQ(VOB_Update(vob, 1, nullptr, &header), -6);
  EXPECT_EQ(VOB_Update(-1, 1, pts, &header), -32);
  EXPECT_EQ(VOB_Update(vtx, 1, pts, &header), -33);
  // No object appended yet: nothing to update, nothing written.
  EXPECT_EQ(VOB_Update(vob, 1, pts, &header), -32);
  EXPECT_EQ(ReadFile(Vob()).data(), EmptyFile(kObjects, 11).data());
  // A single point gives a point extent.
  ASSERT_EQ(VO_ADD_3(Vob().c_str(), 1, 0, 0, 640, 1), 1);
  {
    // The last record is read before the header is written: a read that
    // fails there leaves the file as it was.
    const auto before = krv_testing::SnapshotFolder(dir_);
    plat::ScopedIoFault fault(plat::IoDirection::Read, 2, plat::IoFault::Fail);
    EXPECT_EQ(VOB_Update(vob, 1, pts, &header), -32);
    EXPECT_TRUE(fault.fired());
    EXPECT_EQ(krv_testing::SnapshotFolder(dir_), before);
  }
  ASSERT_EQ(VOB_Update(vob, 1, pts, &header), 0);
  const Bytes o = ReadFile(Vob());
  EXPECT_EQ(o.get<double>(3232), 1.0);
  EXPECT_EQ(o.get<double>(3240), 1.0);
  EXPECT_EQ(o.get<double>(3248), 2.0);
  EXPECT_EQ(o.get<double>(3256), 2.0);
  EXPECT_EQ(header.state, 0);
  VOB_CLOSE(vob);
  VTX_CLOSE(vtx);
}

// Two threads build objects at the same time, each in its own set, with
// both the by-path builder and slot 0; each thread's half-built object must
// survive the other thread's commands.
TEST_F(VoWriterTest, BuildersArePerThread) {
  MakeSet("t");
  constexpr int kCount = 50;
  std::barrier sync(2);
  auto build = [&](const std::string& title, int attribute) {
    const std::string vob = Vob(title);
    const int fd = VOB_OPEN(Vob(title + "2").c_str(), 1);
    for (int i = 0; i < kCount; ++i) {
      EXPECT_EQ(VO_ADD(1, vob.c_str(), 0, 2, attribute, 640 + i, 2), 0);
      sync.arrive_and_wait();
      EXPECT_EQ(VO_ADD(1, vob.c_str(), 0, 2, attribute, -(640 + i), 3), 0);
      sync.arrive_and_wait();
      EXPECT_EQ(VO_ADD(4, vob.c_str(), 0, 2, attribute, 0, 0), i + 1);
      EXPECT_EQ(VO_ADD_2(fd, 1, 0, 2, attribute, 700 + i, 2), 0);
      sync.arrive_and_wait();
      EXPECT_EQ(VO_ADD_2(fd, 4, 0, 2, attribute, 0, 0), i + 1);
    }
    VOB_CLOSE(fd);
  };
  MakeSet("s2");
  MakeSet("t2");
  std::thread a(build, "s", 1);
  std::thread b(build, "t", 2);
  a.join();
  b.join();
  for (const char* title : {"s", "t"}) {
    SCOPED_TRACE(title);
    const int attribute = title[0] == 's' ? 1 : 2;
    const Bytes o = ReadFile(Vob(title));
    ASSERT_EQ(o.size(), 3200u + kCount * 108u);
    const Bytes o2 = ReadFile(Vob(std::string(title) + "2"));
    ASSERT_EQ(o2.size(), 3200u + kCount * 100u);
    for (int i = 0; i < kCount; ++i) {
      const std::size_t at = 3200 + 108 * static_cast<std::size_t>(i);
      ExpectHead(o, at, i == 0 ? 0 : 108, 108, i + 1, 2, 0, attribute, 2);
      EXPECT_EQ(o.get<std::int32_t>(at + 84), 640 + i);
      EXPECT_EQ(o.get<std::int32_t>(at + 92), -(640 + i));
      EXPECT_EQ(o.get<std::int32_t>(at + 96), 48);
      EXPECT_EQ(o2.get<std::int32_t>(3200 + 100 * static_cast<std::size_t>(i) + 84), 700 + i);
    }
  }
}

}  // namespace
