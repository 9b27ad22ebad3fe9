// Project container files, checked byte by byte against the file layout.
#include "gis/core/proj_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gis/core/escape.h"
#include "gis/core/tests/temp_folder.h"
#include "platform/base/file.h"

namespace fs = std::filesystem;
using krv_test::ReadText;
using krv_test::TempFolder;
using krv_test::WriteText;

namespace {

// Test-side writers: bytes at literal offsets, independent of the structs.
void PutI32(std::string& bytes, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}
std::int32_t GetI32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return static_cast<std::int32_t>(v);
}

std::string Header(std::int32_t count, std::int32_t end) {
  std::string h(64, '\0');
  h.replace(0, 13, "Kor-V Project");
  h.replace(16, 3, "3.0");
  h.replace(24, 3, "i86");
  PutI32(h, 32, count);
  PutI32(h, 36, 64);
  PutI32(h, 40, end);
  return h;
}

std::string Record(std::int32_t size, const std::string& name, std::int32_t used) {
  std::string r(40, '\0');
  PutI32(r, 0, size);
  r.replace(4, name.size(), name);
  PutI32(r, 36, used);
  return r;
}

// The chunk records of a file, walked by their sizes from offset 64.
struct Chunk {
  std::int32_t offset;
  std::int32_t size;
  std::string name;
  std::int32_t used;
};
std::vector<Chunk> Chunks(const std::string& bytes) {
  std::vector<Chunk> out;
  const std::int32_t end = GetI32(bytes, 40);
  for (std::int32_t at = 64; at < end;) {
    const std::int32_t size = GetI32(bytes, static_cast<std::size_t>(at));
    if (size < 40) break;
    out.push_back({at, size, std::string(bytes.c_str() + at + 4), GetI32(bytes, static_cast<std::size_t>(at) + 36)});
    at += size;
  }
  return out;
}

std::string Fill(int size, char c) { return std::string(static_cast<std::size_t>(size), c); }

class ProjFileTest : public ::testing::Test {
 protected:
  std::string path() const { return tmp_ / "project.prj"; }
  std::string bytes() const { return ReadText(path()); }
  // Creates a sub-file and fills it with one character.
  void Make(CProjFile& pf, const char* name, int size, char c) {
    ASSERT_EQ(pf.SF_New(name, size), 0) << name;
    std::string data = Fill(size, c);
    ASSERT_EQ(pf.SF_Write(name, 0, data.data(), size), size) << name;
  }
  std::string Read(CProjFile& pf, const char* name) {
    const int size = pf.SF_Info(name);
    if (size <= 0) return "<" + std::to_string(size) + ">";
    std::string data(static_cast<std::size_t>(size), '?');
    EXPECT_EQ(pf.SF_Read(name, 0, data.data(), size), size);
    return data;
  }

  TempFolder tmp_;
};

TEST_F(ProjFileTest, OpenCreatesAMissingFileWithAnEmptyDirectory) {
  CProjFile pf;
  EXPECT_EQ(pf.Open(path().c_str()), 1);
  EXPECT_EQ(bytes(), Header(0, 64));
  CProjFile again;
  EXPECT_EQ(again.Open(path().c_str()), 0);
  EXPECT_EQ(again.SF_Info("GIS"), -6);
  CProjFile other;
  EXPECT_EQ(other.Create(path().c_str()), -11);  // exists already
  EXPECT_EQ(other.SF_Info("GIS"), -14);
}

TEST_F(ProjFileTest, OpenRejectsOtherFilesAndStaysClosed) {
  struct Case {
    std::string content;
    int expected;
  };
  std::string wrong_version = Header(0, 64);
  wrong_version[18] = '1';
  const Case cases[] = {
      {"short", -12},
      {Fill(64, 'x'), -13},
      {wrong_version, -13},
      // Chunk areas the file does not hold: appending at their end would
      // grow the file by gigabytes.
      {Header(0, 2'000'000'000) + Fill(118, '\0'), -13},
      {Header(0, 65), -13},
      {Header(0, 60), -13},
      {Header(-1, 64), -13},
  };
  for (const Case& c : cases) {
    WriteText(path(), c.content);
    CProjFile pf;
    EXPECT_EQ(pf.Open(path().c_str()), c.expected);
    EXPECT_EQ(pf.SF_New("GIS", 10), -14);
    EXPECT_EQ(bytes(), c.content);
  }
  CProjFile pf;
  EXPECT_EQ(pf.Open(tmp_.path().c_str()), -11);  // a folder
  EXPECT_EQ(pf.Create((tmp_ / "missing/p.prj").c_str()), -11);
}

TEST_F(ProjFileTest, NewSubFileIsAppendedZeroFilledAndBoundedByItsSize) {
  CProjFile pf;
  ASSERT_EQ(pf.Open(path().c_str()), 1);
  ASSERT_EQ(pf.SF_New("GIS", 100), 0);
  EXPECT_EQ(bytes(), Header(1, 204) + Record(140, "GIS", 100) + Fill(100, '\0'));
  EXPECT_EQ(pf.SF_Info("GIS"), 100);

  char buf[16];
  EXPECT_EQ(pf.SF_Read("GIS", 90, buf, 11), -6);
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(pf.SF_Read("GIS", 90, buf, 10), 10);
  EXPECT_EQ(std::string(buf, 10), Fill(10, '\0'));

  char data[] = "abc";
  EXPECT_EQ(pf.SF_Write("GIS", 97, data, 3), 3);
  EXPECT_EQ(bytes().substr(64 + 40 + 97), "abc");
  EXPECT_EQ(pf.SF_Write("GIS", 98, data, 3), -6);  // never grows by writing
  for (auto [offset, size] : {std::pair{-1, 1}, {0, 0}, {0, -5}, {INT_MAX, 10}}) {
    EXPECT_EQ(pf.SF_Read("GIS", offset, buf, size), -6);
    EXPECT_EQ(pf.SF_Write("GIS", offset, data, size), -6);
  }
  EXPECT_EQ(pf.SF_Read("Missing", 0, buf, 1), -6);

  EXPECT_EQ(pf.SF_New("GIS", 10), -6);
  EXPECT_EQ(pf.SF_New("Other", 0), -6);
  EXPECT_EQ(pf.SF_New("Other", INT_MAX), -6);
  ASSERT_EQ(pf.SF_New("GEOREC", 512), 0);
  EXPECT_EQ(bytes().substr(0, 64), Header(2, 204 + 552));
  EXPECT_EQ(bytes().substr(204, 40), Record(552, "GEOREC", 512));
  EXPECT_EQ(bytes().size(), 756u);
}

TEST_F(ProjFileTest, DeletingTheOnlySubFileCutsTheFileBack) {
  CProjFile pf;
  ASSERT_EQ(pf.Open(path().c_str()), 1);
  EXPECT_EQ(pf.SF_Delete("GIS"), -6);  // no records
  Make(pf, "GIS", 100, 'g');
  EXPECT_EQ(pf.SF_Delete("Other"), -6);
  EXPECT_EQ(pf.SF_Delete("GIS"), 0);
  EXPECT_EQ(bytes(), Header(0, 64));
  EXPECT_EQ(pf.SF_Info("GIS"), -6);
}

TEST_F(ProjFileTest, DeletingMergesFreeNeighboursAndFirstFitReusesTheChunkWhole) {
  CProjFile pf;
  ASSERT_EQ(pf.Open(path().c_str()), 1);
  Make(pf, "A", 10, 'a');  // chunk at 64, size 50
  Make(pf, "B", 20, 'b');  // 114, 60
  Make(pf, "C", 30, 'c');  // 174, 70
  Make(pf, "D", 40, 'd');  // 244, 80
  Make(pf, "E", 5, 'e');   // 324, 45 -> end 369
  ASSERT_EQ(bytes().size(), 369u);

  ASSERT_EQ(pf.SF_Delete("B"), 0);
  ASSERT_EQ(pf.SF_Delete("D"), 0);
  EXPECT_EQ(bytes().substr(0, 64), Header(5, 369));
  EXPECT_EQ(GetI32(bytes(), 114 + 36), 0);
  EXPECT_EQ(GetI32(bytes(), 244 + 36), 0);

  // C lies between two free chunks: one free record spans all three.
  ASSERT_EQ(pf.SF_Delete("C"), 0);
  std::string now = bytes();
  EXPECT_EQ(now.substr(0, 64), Header(3, 369));
  EXPECT_EQ(now.substr(114, 40), Record(210, "", 0));
  ASSERT_EQ(Chunks(now).size(), 3u);

  // 171 + 40 does not fit into the free 210 bytes: appended at the end.
  ASSERT_EQ(pf.SF_New("Big", 171), 0);
  EXPECT_EQ(GetI32(bytes(), 40), 369 + 211);
  ASSERT_EQ(pf.SF_Delete("Big"), 0);

  // 170 + 40 fits exactly; the chunk is taken whole and its old bytes cleared.
  ASSERT_EQ(pf.SF_New("F", 170), 0);
  now = bytes();
  EXPECT_EQ(now.substr(0, 64), Header(3, 369));
  EXPECT_EQ(now.substr(114, 40), Record(210, "F", 170));
  EXPECT_EQ(Read(pf, "F"), Fill(170, '\0'));
  EXPECT_EQ(Read(pf, "A"), Fill(10, 'a'));
  EXPECT_EQ(Read(pf, "E"), Fill(5, 'e'));

  // A smaller sub-file also takes the whole free chunk.
  ASSERT_EQ(pf.SF_Delete("F"), 0);
  ASSERT_EQ(pf.SF_New("G", 1), 0);
  EXPECT_EQ(bytes().substr(114, 40), Record(210, "G", 1));
}

TEST_F(ProjFileTest, DeletingTheLastChunkDropsAFreeChunkBeforeIt) {
  CProjFile pf;
  ASSERT_EQ(pf.Open(path().c_str()), 1);
  Make(pf, "A", 10, 'a');
  Make(pf, "B", 20, 'b');
  Make(pf, "C", 30, 'c');
  ASSERT_EQ(pf.SF_Delete("B"), 0);
  ASSERT_EQ(pf.SF_Delete("C"), 0);
  EXPECT_EQ(bytes(), Header(1, 114) + Record(50, "A", 10) + Fill(10, 'a'));
}

TEST_F(ProjFileTest, ResizeInPlaceAndByMoving) {
  CProjFile pf;
  ASSERT_EQ(pf.Open(path().c_str()), 1);
  Make(pf, "A", 100, 'a');
  Make(pf, "B", 10, 'b');

  // Smaller: in place, data kept.
  ASSERT_EQ(pf.SF_Resize("A", 60), 0);
  EXPECT_EQ(bytes().substr(64, 40), Record(140, "A", 60));
  EXPECT_EQ(Read(pf, "A"), Fill(60, 'a'));
  EXPECT_EQ(pf.SF_Resize("A", 60), 0);

  // Larger within the chunk: the gained bytes are zero, not the old slack.
  ASSERT_EQ(pf.SF_Resize("A", 80), 0);
  EXPECT_EQ(bytes().substr(64, 40), Record(140, "A", 80));
  EXPECT_EQ(Read(pf, "A"), Fill(60, 'a') + Fill(20, '\0'));

  // Beyond the chunk: moved to a new chunk at the end, old chunk free.
  ASSERT_EQ(pf.SF_Resize("A", 150), 0);
  const std::string now = bytes();
  EXPECT_EQ(now.substr(0, 64), Header(3, 64 + 140 + 50 + 190));
  EXPECT_EQ(now.substr(64, 40), Record(140, "", 0));
  EXPECT_EQ(now.substr(254, 40), Record(190, "A", 150));
  EXPECT_EQ(Read(pf, "A"), Fill(60, 'a') + Fill(90, '\0'));
  EXPECT_EQ(Read(pf, "B"), Fill(10, 'b'));
  EXPECT_EQ(pf.SF_Info("Temp*&^%????"), -6);

  // Found on disk by a fresh object too.
  CProjFile again;
  ASSERT_EQ(again.Open(path().c_str()), 0);
  EXPECT_EQ(Read(again, "A"), Fill(60, 'a') + Fill(90, '\0'));

  EXPECT_EQ(pf.SF_Resize("A", 0), -6);
  EXPECT_EQ(pf.SF_Resize("Missing", 5), -6);
}

TEST_F(ProjFileTest, RenameRefusesATakenNameAndKeepsNamesTo31Characters) {
  CProjFile pf;
  ASSERT_EQ(pf.Open(path().c_str()), 1);
  Make(pf, "A", 4, 'a');
  Make(pf, "B", 4, 'b');
  const std::string before = bytes();
  EXPECT_EQ(pf.SF_Rename("A", "B"), -6);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(pf.SF_Rename("Missing", "C"), -6);

  ASSERT_EQ(pf.SF_Rename("A", "Projection Wizard Data"), 0);
  EXPECT_EQ(bytes().substr(64, 40), Record(44, "Projection Wizard Data", 4));
  EXPECT_EQ(pf.SF_Info("A"), -6);
  EXPECT_EQ(Read(pf, "Projection Wizard Data"), "aaaa");
  EXPECT_EQ(pf.SF_Rename("B", "B"), 0);

  // A longer name is kept to its first 31 characters and found by them.
  const std::string long_name(40, 'L');
  Make(pf, long_name.c_str(), 3, 'l');
  EXPECT_EQ(bytes().substr(64 + 44 + 44 + 4, 32), Fill(31, 'L') + '\0');
  EXPECT_EQ(Read(pf, long_name.c_str()), "lll");
  EXPECT_EQ(pf.SF_New(std::string(35, 'L').c_str(), 3), -6);
  CProjFile again;
  ASSERT_EQ(again.Open(path().c_str()), 0);
  EXPECT_EQ(Read(again, long_name.c_str()), "lll");
}

TEST_F(ProjFileTest, MoreSubFilesThanTheNameCacheAreAllFound) {
  CProjFile pf;
  ASSERT_EQ(pf.Open(path().c_str()), 1);
  for (int i = 0; i < 40; ++i) Make(pf, ("S" + std::to_string(i)).c_str(), i + 1, static_cast<char>('A' + i));
  CProjFile again;
  ASSERT_EQ(again.Open(path().c_str()), 0);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 40; ++i) {
      const std::string name = "S" + std::to_string(i);
      EXPECT_EQ(Read(again, name.c_str()), Fill(i + 1, static_cast<char>('A' + i))) << name;
    }
  }
  ASSERT_EQ(pf.SF_Delete("S0"), 0);
  EXPECT_EQ(pf.SF_Info("S0"), -6);
  EXPECT_EQ(Read(pf, "S39"), Fill(40, static_cast<char>('A' + 39)));
}

TEST_F(ProjFileTest, PackDropsFreeChunksAndSlack) {
  CProjFile pf;
  ASSERT_EQ(pf.Open(path().c_str()), 1);
  Make(pf, "A", 30, 'a');
  Make(pf, "B", 20, 'b');
  Make(pf, "C", 70000, 'c');  // more than one piece
  Make(pf, "D", 10, 'd');
  ASSERT_EQ(pf.SF_Info("D"), 10);  // cached before the pack
  ASSERT_EQ(pf.SF_Delete("B"), 0);
  ASSERT_EQ(pf.SF_Resize("A", 12), 0);

  ASSERT_EQ(pf.Pack(), 0);
  const std::string now = bytes();
  const std::int32_t end = 64 + 52 + 70040 + 50;
  EXPECT_EQ(now.substr(0, 64), Header(3, end));
  EXPECT_EQ(now.size(), static_cast<std::size_t>(end));
  const std::vector<Chunk> chunks = Chunks(now);
  ASSERT_EQ(chunks.size(), 3u);
  for (const Chunk& c : chunks) EXPECT_EQ(c.size, c.used + 40) << c.name;
  EXPECT_EQ(now.substr(64, 40), Record(52, "A", 12));
  // The object keeps working on the packed file, cached names included.
  EXPECT_EQ(Read(pf, "D"), Fill(10, 'd'));
  EXPECT_EQ(Read(pf, "A"), Fill(12, 'a'));
  EXPECT_EQ(Read(pf, "C"), Fill(70000, 'c'));
  // Nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp_.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(CProjFile().Pack(), -14);
}

TEST_F(ProjFileTest, CancelledPackAndResizeLeaveTheFileAsItWas) {
  CProjFile pf;
  ASSERT_EQ(pf.Open(path().c_str()), 1);
  Make(pf, "A", 30, 'a');
  Make(pf, "B", 20, 'b');
  ASSERT_EQ(pf.SF_Delete("A"), 0);
  const std::string before = bytes();

  GIS_Escape(1);
  EXPECT_EQ(pf.Pack(), -2);
  EXPECT_EQ(pf.SF_Resize("B", 500), -2);
  GIS_Escape(0);

  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp_.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(Read(pf, "B"), Fill(20, 'b'));
  EXPECT_EQ(pf.SF_Info("Temp*&^%????"), -6);
}

TEST_F(ProjFileTest, BrokenChainsAreReadErrorsAndRecordsBeyondTheEndAreIgnored) {
  // A record beyond the end offset (an interrupted append) is not seen.
  std::string file = Header(1, 114) + Record(50, "A", 10) + Fill(10, 'a') + Record(45, "Lost", 5) + Fill(5, 'x');
  WriteText(path(), file);
  {
    CProjFile pf;
    ASSERT_EQ(pf.Open(path().c_str()), 0);
    EXPECT_EQ(pf.SF_Info("Lost"), -6);
    EXPECT_EQ(Read(pf, "A"), Fill(10, 'a'));
  }
  // A count larger than the chain: the walk stops at the end offset.
  WriteText(path(), Header(1000, 114) + Record(50, "A", 10) + Fill(10, 'a'));
  {
    CProjFile pf;
    ASSERT_EQ(pf.Open(path().c_str()), 0);
    EXPECT_EQ(pf.SF_Info("B"), -6);
  }
  // Chunk sizes that would loop or leave the chunk area.
  for (std::int32_t size : {0, 39, 51, -50}) {
    WriteText(path(), Header(2, 164) + Record(size, "A", 10) + Fill(60, 'a'));
    CProjFile pf;
    ASSERT_EQ(pf.Open(path().c_str()), 0);
    EXPECT_EQ(pf.SF_Info("B"), -12) << size;
    EXPECT_EQ(pf.SF_New("B", 5), -12) << size;
  }
  // A used size beyond the chunk.
  WriteText(path(), Header(1, 114) + Record(50, "A", 11) + Fill(10, 'a'));
  CProjFile pf;
  ASSERT_EQ(pf.Open(path().c_str()), 0);
  EXPECT_EQ(pf.SF_Info("A"), -12);
}

// Writes to a chain that cannot take them are refused before anything is
// written: a sub-file appended where a count too small ends the chain short
// of the end offset would join the bytes between to the chain, and a
// delete would merge with a broken record after it.
TEST_F(ProjFileTest, RefusedWritesLeaveTheFileAsItWas) {
  const struct {
    const char* name;
    std::string file;
    std::function<int(CProjFile&)> call;
    int result;
  } cases[] = {
      {"a new sub-file where the chain ends short of the end offset",
       Header(1, 164) + Record(50, "A", 10) + Fill(10, 'a') + Fill(50, 'x'),
       [](CProjFile& pf) { return pf.SF_New("B", 5); }, -12},
      {"a sub-file grown into a new chunk where the chain ends short of the end offset",
       Header(1, 164) + Record(50, "A", 10) + Fill(10, 'a') + Fill(50, 'x'),
       [](CProjFile& pf) { return pf.SF_Resize("A", 500); }, -12},
      {"a delete beside a broken record",
       Header(2, 164) + Record(50, "A", 10) + Fill(10, 'a') + Record(0, "", 0) + Fill(10, 'b'),
       [](CProjFile& pf) { return pf.SF_Delete("A"); }, -12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(path(), c.file);
    const krv_testing::FolderFiles before = krv_testing::SnapshotFolder(tmp_.path());
    CProjFile pf;
    ASSERT_EQ(pf.Open(path().c_str()), 0);
    EXPECT_EQ(c.call(pf), c.result);
    EXPECT_EQ(krv_testing::SnapshotFolder(tmp_.path()), before);
  }
}

// Injected faults while packing: the pack reports the failure and the
// project file stays as it was, no temporary file left beside it.
struct PackFault {
  const char* name;
  plat::IoDirection direction;
  int nth;
  plat::IoFault fault;
};

class ProjFilePackFaultTest : public ProjFileTest, public ::testing::WithParamInterface<PackFault> {};

TEST_P(ProjFilePackFaultTest, FailedPackLeavesTheFileAsItWas) {
  const PackFault& c = GetParam();
  CProjFile pf;
  ASSERT_EQ(pf.Open(path().c_str()), 1);
  Make(pf, "A", 30, 'a');
  Make(pf, "B", 20, 'b');
  Make(pf, "C", 70000, 'c');  // more than one piece
  ASSERT_EQ(pf.SF_Delete("B"), 0);
  const std::string before = bytes();
  {
    plat::ScopedIoFault fault(c.direction, c.nth, c.fault, ENOSPC);
    EXPECT_LT(pf.Pack(), 0);
    ASSERT_TRUE(fault.fired()) << "the case must reach its fault";
  }
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp_.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(Read(pf, "A"), Fill(30, 'a'));
  EXPECT_EQ(Read(pf, "C"), Fill(70000, 'c'));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProjFilePackFaultTest,
    ::testing::Values(PackFault{"first_record_fails", plat::IoDirection::Write, 1, plat::IoFault::Fail},
                      PackFault{"first_record_half_written", plat::IoDirection::Write, 1, plat::IoFault::ShortThenFail},
                      PackFault{"piece_of_large_sub_file_fails", plat::IoDirection::Write, 5, plat::IoFault::Fail},
                      PackFault{"last_write_half_written", plat::IoDirection::Write, 6, plat::IoFault::ShortThenFail},
                      PackFault{"read_of_a_sub_file_fails", plat::IoDirection::Read, 3, plat::IoFault::Fail}),
    [](const ::testing::TestParamInfo<PackFault>& info) { return std::string(info.param.name); });

}  // namespace
