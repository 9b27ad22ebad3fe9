// The XVF file's write-behind buffer: records reach the file whole and in
// order, and a full disk is reported no later than the next write or the
// close, with the file cut back to its last whole record.
#include "converter/xvf_file.h"

#include <errno.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "converter/tests/mst_builder.h"
#include "platform/base/file.h"

using mst_test::Bytes;
using mst_test::TempDir;
using sonvert::XvfFile;

namespace {

constexpr std::size_t kHeaderSize = 1024;

// Record i of `size` bytes, different from every other record.
Bytes Record(std::size_t i, std::size_t size) {
  Bytes r(size);
  for (std::size_t j = 0; j < size; ++j) r[j] = static_cast<std::uint8_t>((i * 37 + j) % 251);
  return r;
}

Bytes Concatenation(const std::vector<std::size_t>& sizes) {
  Bytes all;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const Bytes r = Record(i, sizes[i]);
    all.insert(all.end(), r.begin(), r.end());
  }
  return all;
}

TEST(XvfFileTest, RecordsReachTheFileWholeAndInOrder) {
  TempDir dir;
  const std::size_t big = XvfFile::kBufferSize + 5;  // larger than the buffer
  const std::size_t direct = XvfFile::kBufferSize / 4;  // written past the buffer
  std::vector<std::size_t> sizes = {kHeaderSize, 256, direct, 7, direct - 1, big, 256};
  for (int i = 0; i < 150; ++i) sizes.push_back(16768);  // several buffers full
  sizes.push_back(256);

  XvfFile xvf;
  ASSERT_TRUE(xvf.create(dir.file("a.xvf")));
  std::uint64_t position = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    ASSERT_TRUE(xvf.write(Record(i, sizes[i]).data(), sizes[i])) << i;
    position += sizes[i];
    EXPECT_EQ(xvf.position(), position);
  }
  EXPECT_TRUE(xvf.close());
  EXPECT_FALSE(xvf.failed());
  EXPECT_EQ(dir.read("a.xvf"), Concatenation(sizes));

  // Destroying the file object writes what it still buffers.
  {
    XvfFile unclosed;
    ASSERT_TRUE(unclosed.create(dir.file("b.xvf")));
    ASSERT_TRUE(unclosed.write(Record(0, 300).data(), 300));
  }
  EXPECT_EQ(dir.read("b.xvf"), Record(0, 300));
}

// A device that takes nothing: the header's own write fails; so does every
// later call. The same object then writes the next file as if nothing had
// happened.
TEST(XvfFileTest, NothingSucceedsAfterAFailedWrite) {
  TempDir dir;
  XvfFile xvf;
  ASSERT_TRUE(xvf.create("/dev/full"));
  EXPECT_FALSE(xvf.write(Record(0, kHeaderSize).data(), kHeaderSize));
  EXPECT_TRUE(xvf.failed());
  EXPECT_EQ(xvf.lastErrno(), ENOSPC);
  EXPECT_FALSE(xvf.write(Record(1, 256).data(), 256));
  EXPECT_FALSE(xvf.flush());
  EXPECT_FALSE(xvf.close());

  ASSERT_TRUE(xvf.create(dir.file("next.xvf")));
  EXPECT_FALSE(xvf.failed());
  EXPECT_TRUE(xvf.write(Record(0, 256).data(), 256));
  EXPECT_TRUE(xvf.close());
  EXPECT_EQ(dir.read("next.xvf"), Record(0, 256));
  EXPECT_FALSE(xvf.close());  // nothing open
}

// What the child process saw while it filled a small file system.
struct FullDiskReport {
  int step = -1;            // 0 when the child got to the end
  int accepted = 0;         // writes that succeeded before the first failure
  int writesAfter = 0;      // writes tried after the first failure
  int succeededAfter = 0;   // ... of which succeeded
  int closed = -1;          // result of close
  int error = 0;            // lastErrno after close
};

// On a 1.5 MiB tmpfs (private user and mount namespaces of a child process),
// writes a 1024-byte header and `records` records of `size` bytes. The file
// that is left, and what each call said, go to `dir` for the parent to check.
FullDiskReport FillTinyFileSystem(const TempDir& dir, std::size_t size, int records) {
  const std::string mnt = dir.file("mnt");
  const std::string report = dir.file("report.bin");
  ::mkdir(mnt.c_str(), 0700);
  const pid_t pid = ::fork();
  if (pid == 0) {
    FullDiskReport r;
    const int flags = CLONE_NEWNS | (::geteuid() == 0 ? 0 : CLONE_NEWUSER);
    if (::unshare(flags) != 0 && ::unshare(CLONE_NEWNS | CLONE_NEWUSER) != 0) ::_exit(10);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(11);
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1536k") != 0) ::_exit(12);
    XvfFile xvf;
    if (!xvf.create(mnt + "/full.xvf")) ::_exit(13);
    bool failed = !xvf.write(Record(0, kHeaderSize).data(), kHeaderSize);
    for (int i = 0; i < records; ++i) {
      const bool ok = xvf.write(Record(i + 1, size).data(), size);
      if (failed) {
        ++r.writesAfter;
        r.succeededAfter += ok;
      } else if (ok) {
        ++r.accepted;
      } else {
        failed = true;
      }
    }
    r.closed = xvf.close();
    r.error = xvf.lastErrno();
    r.step = 0;
    const std::string left = testsupport::ReadBytes(mnt + "/full.xvf");
    testsupport::WriteBytes(dir.file("left.xvf"), left);
    testsupport::WriteBytes(report, std::string_view(reinterpret_cast<const char*>(&r), sizeof r));
    ::_exit(0);
  }
  FullDiskReport r;
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return r;
  r.step = WEXITSTATUS(status);
  if (r.step != 0) return r;
  const std::string bytes = testsupport::ReadBytes(report);
  if (bytes.size() == sizeof r) std::memcpy(&r, bytes.data(), sizeof r);
  return r;
}

TEST(XvfFileTest, FullDiskCutsTheFileToItsLastWholeRecord) {
  constexpr std::size_t kCapacity = 1536 * 1024;
  const struct {
    const char* name;
    std::size_t size;
    int records;
    bool failsAtClose;  // every write succeeds; the close finds the disk full
  } cases[] = {
      {"a flush finds the disk full halfway through its records", 10000, 400, false},
      {"the close finds the disk full", 100000, 16, true},
      {"a record written past the buffer finds the disk full", 300000, 8, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const FullDiskReport r = FillTinyFileSystem(dir, c.size, c.records);
    ASSERT_NE(r.step, 10) << "cannot create a mount namespace for the tmpfs (needs root or user namespaces)";
    ASSERT_EQ(r.step, 0) << "step " << r.step << " failed";

    // The file holds the header and as many whole records as fit, nothing
    // of the record that did not fit.
    const std::size_t whole = (kCapacity - kHeaderSize) / c.size;
    std::vector<std::size_t> sizes(1 + whole, c.size);
    sizes[0] = kHeaderSize;
    EXPECT_EQ(dir.read("left.xvf"), Concatenation(sizes));

    // Records that were taken but never reached the file were reported at
    // the latest by the write that followed them: no more than a buffer.
    if (c.failsAtClose) {
      EXPECT_EQ(r.accepted, c.records);
    } else {
      EXPECT_LT(r.accepted, c.records);
      EXPECT_LE((static_cast<std::size_t>(r.accepted) - whole) * c.size, XvfFile::kBufferSize);
      EXPECT_GT(r.writesAfter, 0);
      EXPECT_EQ(r.succeededAfter, 0);
    }
    EXPECT_GE(static_cast<std::size_t>(r.accepted), whole);
    EXPECT_EQ(r.closed, 0);
    EXPECT_EQ(r.error, ENOSPC);
  }
}

// Injected faults on the n-th write call: whatever fails, the failure is
// reported (by that write, a later one or the close) and the file holds
// the header and whole records only, every record that was reported
// written among them.
struct XvfFault {
  const char* name;
  int nth;
  plat::IoFault fault;
};

class XvfFileFaultTest : public testing::TestWithParam<XvfFault> {};

TEST_P(XvfFileFaultTest, FailureIsReportedAndOnlyWholeRecordsRemain) {
  const XvfFault& c = GetParam();
  TempDir dir;
  // Header first (written at once), then buffered records, one written
  // directly and more buffered ones: the calls hit different paths.
  const std::vector<std::size_t> sizes = {kHeaderSize, 300, 5000, XvfFile::kBufferSize / 4, 700, 900};
  XvfFile xvf;
  ASSERT_TRUE(xvf.create(dir.file("f.xvf")));
  std::size_t reported = 0;  // records whose write said true
  bool closed;
  {
    plat::ScopedIoFault fault(plat::IoDirection::Write, c.nth, c.fault, ENOSPC);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      if (!xvf.write(Record(i, sizes[i]).data(), sizes[i])) break;
      ++reported;
    }
    closed = xvf.close();
    ASSERT_TRUE(fault.fired()) << "the case must reach its fault";
  }
  EXPECT_FALSE(closed);
  EXPECT_EQ(xvf.lastErrno(), ENOSPC);
  const Bytes left = dir.read("f.xvf");
  std::size_t records = 0, bytes = 0;
  while (records < sizes.size() && bytes + sizes[records] <= left.size()) bytes += sizes[records++];
  EXPECT_EQ(bytes, left.size()) << "the file ends with a whole record";
  EXPECT_EQ(left, Concatenation(std::vector<std::size_t>(sizes.begin(), sizes.begin() + records)));
  EXPECT_LE(records, reported) << "no record is in the file that was reported lost";
}

INSTANTIATE_TEST_SUITE_P(
    Table, XvfFileFaultTest,
    testing::Values(XvfFault{"header_write_fails", 1, plat::IoFault::Fail},
                    XvfFault{"header_half_written", 1, plat::IoFault::ShortThenFail},
                    XvfFault{"flush_before_direct_record_fails", 2, plat::IoFault::Fail},
                    XvfFault{"flush_before_direct_record_half_written", 2, plat::IoFault::ShortThenFail},
                    XvfFault{"direct_record_half_written", 3, plat::IoFault::ShortThenFail},
                    XvfFault{"close_flush_fails", 4, plat::IoFault::Fail},
                    XvfFault{"close_flush_half_written", 4, plat::IoFault::ShortThenFail}),
    [](const testing::TestParamInfo<XvfFault>& info) { return std::string(info.param.name); });

}  // namespace
