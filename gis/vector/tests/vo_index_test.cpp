// Object index files, sorted list files, grid-row point lists and merging
// object files.
#include "gis/vector/vo_index.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/vector/tests/vec_bytes.h"
#include "platform/base/msgbox.h"
#include "testing/temp_folder.h"

namespace {

using namespace vectest;

// Builds small object and vertex files byte by byte in a per-test folder, runs the index, sort and
// merge calls on them, and reads the raw results back at fixed offsets. Object records start at
// byte 3200 and are 100 bytes long here, so the second lies at 3300; expected offsets follow from
// that. The index tests go from object file to index to search by descriptor, while the merge
// tests first write complete input sets through a shared helper. Failures are checked by exact
// return code and, for refused merges and indexes, by comparing folder contents.
class VoIndexTest : public VecDir {};

TEST_F(VoIndexTest, IndexListsLiveObjectsAndIsSearched) {
  TestSet set;
  const std::int32_t s = AppendVertex(set.vtx, {{0, 0}});
  // Object 4 gets type -1 and so counts as dead: its record still takes its 100 bytes, but it must
  // get no index entry.
  for (int id = 1; id <= 7; ++id) AppendObject(set.vob, Obj(id == 4 ? -1 : id % 3 + 1).S(s, 1).Box(id, id + 1, -id, 0));
  const VEC_NAME names = set.Write(dir_);
  const std::string index = Path("s.VOL");
  ASSERT_EQ(VOB_Indx(index.c_str(), names.objectPath), 0);
  const Bytes b = ReadFile(index);
  // Seven records less the dead one leave six entries of 72 bytes.
  ASSERT_EQ(b.size(), 6u * 72);
  // Entry 3 holds id 5, because id 4 was skipped. Its offset still counts the dead record: 3200 +
  // 4 * 100 = 3600. Its type is 5 % 3 + 1 = 3.
  EXPECT_EQ(b.get<std::int32_t>(3 * 72 + 0), 5);
  EXPECT_EQ(b.get<std::int32_t>(3 * 72 + 4), 3200 + 4 * 100);
  EXPECT_EQ(b.get<double>(3 * 72 + 8), 5.0);
  EXPECT_EQ(b.get<double>(3 * 72 + 16), 6.0);
  EXPECT_EQ(b.get<double>(3 * 72 + 24), -5.0);
  EXPECT_EQ(b.get<double>(3 * 72 + 32), 0.0);
  EXPECT_EQ(b.get<std::int32_t>(3 * 72 + 40), 3);
  for (std::size_t k = 44; k < 72; ++k) EXPECT_EQ(b.get<std::uint8_t>(3 * 72 + k), 0);

  const int fd = ::open(index.c_str(), O_RDONLY);
  VOL_ENTRY e;
  for (int id : {1, 2, 3, 5, 6, 7}) EXPECT_EQ(VOL_Search(&e, fd, id), 3200 + 100 * (id - 1));
  EXPECT_EQ(e.id, 7);
  // An id in a gap between entries and an id beyond the last one both give the same not-found
  // result.
  EXPECT_EQ(VOL_Search(&e, fd, 4), -6);
  EXPECT_EQ(VOL_Search(&e, fd, 8), -6);
  ::close(fd);
  // An empty index is a valid one in which nothing is found, unlike the bad descriptor below,
  // which has its own code.
  WriteFile(index, Bytes());
  const int empty = ::open(index.c_str(), O_RDONLY);
  EXPECT_EQ(VOL_Search(&e, empty, 1), -6);
  ::close(empty);
  EXPECT_EQ(VOL_Search(&e, -1, 1), -92);
  EXPECT_EQ(VOB_Indx(Path("no/dir.VOL").c_str(), names.objectPath), -70);
}

TEST_F(VoIndexTest, ListFilesSortAcrossBlocks) {
  // The sizes cover no entry, a single one, a few, and 96,000 bytes of them.
  for (int n : {0, 1, 5, 3000}) {
    SCOPED_TRACE(n);
    Bytes b(static_cast<std::size_t>(32 * n));
    std::mt19937 rng(n);
    for (int i = 0; i < n; ++i) {
      // Keys run from -500 to 499, so negative keys must sort below positive ones, and 3000
      // entries are bound to contain duplicates.
      b.i32(32 * i, static_cast<std::int32_t>(rng() % 1000) - 500);
      b.i32(32 * i + 28, i);  // carried along
    }
    const std::string path = Path("list.bin");
    WriteFile(path, b);
    ASSERT_EQ(VOL_Sort(path.c_str()), 0);
    const Bytes s = ReadFile(path);
    ASSERT_EQ(s.size(), b.size());
    std::vector<int> seen(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      if (i > 0) {
        // Not a strict comparison, since duplicate keys are expected; the order among equal keys
        // is left open.
        ASSERT_LE(s.get<std::int32_t>(32 * (i - 1)), s.get<std::int32_t>(32 * i));
      }
      const std::int32_t tag = s.get<std::int32_t>(32 * i + 28);
      // The tag is the entry's original position, so this shows that the key and the last word of
      // an entry moved together.
      ASSERT_EQ(s.get<std::int32_t>(32 * i), b.get<std::int32_t>(32 * tag));
      seen[static_cast<std::size_t>(tag)] += 1;
    }
    // Each tag seen exactly once means that no entry was lost or doubled, which sorted keys alone
    // would not show.
    for (int c : seen) EXPECT_EQ(c, 1);
  }
  EXPECT_EQ(VOL_Sort(Path("missing").c_str()), -91);
}

TEST_F(VoIndexTest, PointListIsSortedByRow) {
  TestSet set;
  const std::int32_t s = AppendVertex(set.vtx, {{0, 0}});
  // Columns from x = -21,000,000 and rows down from y = 21,000,000, each
  // less half a cell; 10 m cells.
  const double ys[] = {20999900, 21000000, 20999990, 20999950, 21000000};
  // The boxes are wide in x, yet column 1 is expected for all of them, so the column comes from
  // the left edge; the right edge would give 1000 / 10 + 1 = 101.
  for (double y : ys) AppendObject(set.vob, Obj(1).S(s, 1).Box(-21000000, -20999000, y, y));
  // A line object, which must not enter the point list.
  AppendObject(set.vob, Obj(2).S(s, 1).Box(0, 0, 0, 0));
  const VEC_NAME names = set.Write(dir_);
  char out[260];
  int count = -1;
  const double cell[2] = {10, 10};
  // Entries take 12 bytes, so 35 bytes hold two with 11 left over. Five entries therefore have to
  // be sorted across several blocks.
  std::vector<char> work(35);  // two whole entries per block
  const int fd = VO_SORT(&names, out, cell, &count, work.data(), 35);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(count, 5);
  // Room for one byte more than the five entries, to see that none follows.
  Bytes b(61);
  // There is no seek before this read, so the descriptor must come back positioned at the start of
  // the list.
  ASSERT_EQ(::read(fd, b.data().data(), 61), 60);
  ::close(fd);
  ::unlink(out);
  // Rows count from 1 downwards: 21000000 gives 0 / 10 + 1 = 1, 20999950 gives 50 / 10 + 1 = 6 and
  // 20999900 gives 100 / 10 + 1 = 11.
  const int rows[] = {1, 1, 2, 6, 11};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(b.get<std::int32_t>(12 * i + 4), 1);  // column
    EXPECT_EQ(b.get<std::int32_t>(12 * i + 8), rows[i]);
  }
  // 23 bytes are one short of two entries, the least the sort accepts.
  EXPECT_EQ(VO_SORT(&names, out, cell, &count, work.data(), 23), -6);
}

TEST_F(VoIndexTest, PointListOfASetWithoutPointsIsEmpty) {
  TestSet set;
  AppendObject(set.vob, Obj(2).S(AppendVertex(set.vtx, {{0, 0}}), 1));
  const VEC_NAME names = set.Write(dir_);
  char out[260];
  int count = -1;
  const double cell[2] = {1, 1};
  char work[64];
  // Even with no points a file is created and its descriptor returned, so the caller still has to
  // close and delete it.
  const int fd = VO_SORT(&names, out, cell, &count, work, sizeof work);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(FileSize(out), 0);
  ::close(fd);
  ::unlink(out);
}

class VoMergeTest : public VecDir {
 protected:
  // A set with `n` lines sharing one string, projection code `code`.
  VEC_NAME Make(const std::string& title, int n, int code) {
    TestSet set;
    set.vob.i32(1152 + 80, 2);
    set.vob.i32(1152 + 92, code);
    const std::int32_t s = AppendVertex(set.vtx, {{0, 0}, {1, 1}, {2, 0}});
    // Every second line refers to the string by its negated offset, meaning reversed. The style is
    // the line's position in its set, which lets a test recognise it after a merge.
    for (int i = 0; i < n; ++i) AppendObject(set.vob, Obj(2).S(i % 2 ? -s : s, 3).Style(i).Attr(7).Box(0, 2, 0, 1));
    return set.Write(dir_, title);
  }
  // Records message boxes so that tests can check their number and text.
  plat::ScopedRecordingPresenter boxes;
};

TEST_F(VoMergeTest, TwoInputsGoIntoANewSetWithSharedStrings) {
  const VEC_NAME a = Make("a", 2, 3512), b = Make("b", 1, 3512);
  const std::string out = Path("out.ZRB_VOB");
  ASSERT_EQ(VOB_MERGE(nullptr, a.objectPath, b.objectPath, out.c_str()), 0);
  EXPECT_TRUE(boxes.calls().empty());
  const Bytes o = ReadFile(out);
  EXPECT_EQ(o.get<std::int32_t>(64), 3);
  EXPECT_EQ(o.get<std::int32_t>(3200 + 16), 0);  // style
  EXPECT_EQ(o.get<std::int32_t>(3300 + 16), 1);
  EXPECT_EQ(o.get<std::int32_t>(3300 + 84), -640);
  // The string runs (0,0), (1,1), (2,0): two legs of sqrt(2) each.
  EXPECT_EQ(o.get<double>(3200 + 72), 2 * std::sqrt(2.0));  // measured
  // Both inputs bring a string with the same coordinates, and the output keeps one for all three
  // objects.
  EXPECT_EQ(ReadFile(Path("out.ZRB_VTX")).get<std::int32_t>(64), 1);
  EXPECT_EQ(o.get<std::int32_t>(1152 + 92), 3512);
}

TEST_F(VoMergeTest, InputThatIsTheOutputAppendsTheOther) {
  const VEC_NAME a = Make("a", 2, 3512), b = Make("b", 1, 3512);
  ASSERT_EQ(VOB_MERGE(nullptr, a.objectPath, b.objectPath, b.objectPath), 0);
  // One object already there plus two appended; copying the output's own object again would give
  // 4.
  EXPECT_EQ(ReadFile(b.objectPath).get<std::int32_t>(64), 3);
  // The first appended object takes the next free id after the existing one.
  EXPECT_EQ(ReadFile(b.objectPath).get<std::int32_t>(3300 + 8), 2);
  // With no other input there is nothing to append, so the call succeeds and the count stays 3.
  EXPECT_EQ(VOB_MERGE(nullptr, nullptr, b.objectPath, b.objectPath), 0);
  EXPECT_EQ(ReadFile(b.objectPath).get<std::int32_t>(64), 3);
}

TEST_F(VoMergeTest, DifferentProjectionsAreRefused) {
  const VEC_NAME a = Make("a", 1, 3512), b = Make("b", 1, 3400);
  const std::string out = Path("out.ZRB_VOB");
  EXPECT_EQ(VOB_MERGE(nullptr, a.objectPath, b.objectPath, out.c_str()), -2);
  EXPECT_FALSE(Exists(out));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].caption, "VOB_MERGE Error");
  EXPECT_EQ(boxes.calls()[0].text, "Unable to merge VOB Files: Files have not same Projection ");
}

// A refused index or merge leaves every file of the folder as it was: the
// object file is read whole before an index is made or truncated, and every
// input before the output or its companions are touched.
TEST_F(VoMergeTest, IndexAndMergeRefusalsLeaveEveryFileAsItWas) {
  // The object file of a set of `n` lines, and a record of it changed.
  auto damaged = [this](const std::string& title, int n, std::size_t at, std::int32_t value) {
    const VEC_NAME set = Make(title, n, 3512);
    Bytes o = ReadFile(set.objectPath);
    // The offset is absolute in the file, so a caller can hit the header (64 is the record count)
    // or a field of the second record (3300 plus its place in the record).
    o.i32(at, value);
    WriteFile(set.objectPath, o);
    return std::string(set.objectPath);
  };
  auto merge = [this, damaged](const std::string& row, bool outputExists, std::size_t at, std::int32_t value) {
    const VEC_NAME first = Make(row + "/a", 2, 3512);
    // The damage sits in the last input's last record, so a merge that wrote while still reading
    // would already have changed the output.
    const std::string second = damaged(row + "/b", 2, at, value);
    const std::string out = Path(row + "/out.ZRB_VOB");
    if (outputExists) {
      Make(row + "/out", 1, 3512);
    } else {
      // Companions without an object file: creating the output must not overwrite or truncate them
      // before the inputs are accepted.
      WriteFile(Path(row + "/out.ZRB_VTX"), Bytes(700));
      WriteFile(Path(row + "/out.ZRB_VLB"), Bytes(700));
    }
    // The paths are captured by value because the call runs after this lambda has returned.
    return [first, second, out] { return VOB_MERGE(nullptr, first.objectPath, second.c_str(), out.c_str()); };
  };
  auto index = [this, damaged](const std::string& row, std::size_t at, std::int32_t value) {
    const std::string objects = damaged(row + "/s", 2, at, value);
    const std::string list = Path(row + "/s.VOL");
    // An index already exists, so truncating it too early would show in the snapshot.
    WriteFile(list, Bytes(72));
    return [objects, list] { return VOB_Indx(list.c_str(), objects.c_str()); };
  };
  // Each row makes its files first and returns the call, so that a snapshot fits in between. Two
  // records end at 3400: a length of 5000 at 3300 runs far past that, and a length of 91 is below
  // the 92 bytes that the fixed part and one string need.
  const struct {
    const char* name;
    std::function<std::function<int()>(const std::string& row)> make;  // the files and the call
    int expected;
  } cases[] = {
      {"index of a record running past the record area",
       [&](const std::string& row) { return index(row, 3300 + 4, 5000); }, -32},
      {"index of a header counting more records than its area holds",
       [&](const std::string& row) { return index(row, 64, 1000); }, -32},
      {"merge into an existing output, the second input's second record cut",
       [&](const std::string& row) { return merge(row, true, 3300 + 4, 91); }, -32},
      {"merge into a new output beside its companions, the second input's second record cut",
       [&](const std::string& row) { return merge(row, false, 3300 + 4, 91); }, -32},
      {"merge of an object of a type the writer does not finish",
       [&](const std::string& row) { return merge(row, true, 3300 + 12, 9); }, -5},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own keeps each case's snapshot free of the other cases' files.
    const std::string row = "r" + std::to_string(n++);
    std::filesystem::create_directory(Path(row));
    const std::function<int()> call = c.make(row);
    const auto before = krv_testing::SnapshotFolder(Path(row));
    EXPECT_EQ(call(), c.expected);
    EXPECT_TRUE(krv_testing::SnapshotFolder(Path(row)) == before);
  }
}

}  // namespace
