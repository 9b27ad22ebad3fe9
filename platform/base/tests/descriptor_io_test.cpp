// Transfers on borrowed descriptors and the injected read/write faults.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/file.h"
#include "platform/base/tests/test_support.h"

using plat::FileStatus;
using plat::IoDirection;
using plat::IoFault;
using plat::OpenMode;
using plat::ScopedIoFault;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// A descriptor owned by the test.
struct Fd {
  // A failed open leaves fd at -1, so the tests check fd before using it.
  explicit Fd(const std::string& path, OpenMode mode = OpenMode::ReadWrite) : fd(plat::OpenDescriptor(path, mode)) {}
  ~Fd() { plat::CloseDescriptor(fd); }
  int fd;
};

TEST(DescriptorIoTest, PositionalAndSequentialTransfers) {
  TempDir dir;
  const std::string p = dir.file("d.bin");
  WriteBytes(p, "0123456789");
  Fd f(p);
  ASSERT_GE(f.fd, 0);

  char buf[16] = {};
  EXPECT_TRUE(plat::ReadExactAt(f.fd, 3, buf, 4));
  EXPECT_EQ(std::string(buf, 4), "3456");
  // A stale error is planted first, so the zero checked below must come from the call itself.
  errno = EBADF;
  // Only bytes 8 and 9 exist, so four cannot be read; ReadUpToAt accepts the same range and
  // returns 2.
  EXPECT_FALSE(plat::ReadExactAt(f.fd, 8, buf, 4));
  EXPECT_EQ(errno, 0) << "the end of the file is no system error";
  EXPECT_EQ(plat::ReadUpToAt(f.fd, 8, buf, 4), 2);
  EXPECT_FALSE(plat::ReadExactAt(f.fd, -1, buf, 1));
  EXPECT_EQ(errno, EINVAL);

  // Starts two bytes past the end of the 10-byte file, so the size becomes 12 + 2 = 14.
  EXPECT_TRUE(plat::WriteExactAt(f.fd, 12, "ab", 2));
  EXPECT_EQ(plat::DescriptorSize(f.fd), 14);
  EXPECT_FALSE(plat::WriteExactAt(f.fd, -4, "ab", 2));

  // The sequential forms follow and move the file position.
  ASSERT_TRUE(plat::SeekTo(f.fd, 2));
  EXPECT_TRUE(plat::ReadExact(f.fd, buf, 3));
  EXPECT_EQ(std::string(buf, 3), "234");
  EXPECT_EQ(plat::Position(f.fd), 5);
  // Overwrites bytes 5 and 6, as the read from 2 stopped at 5. From 7 on, 7 of the 14 bytes are
  // left, fewer than the buffer holds.
  EXPECT_TRUE(plat::WriteExact(f.fd, "XY", 2));
  EXPECT_EQ(plat::Position(f.fd), 7);
  EXPECT_EQ(plat::ReadUpTo(f.fd, buf, sizeof buf), 7);
  EXPECT_FALSE(plat::ReadExact(f.fd, buf, 1));
  EXPECT_TRUE(plat::TruncateDescriptor(f.fd, 4));
  EXPECT_EQ(ReadBytes(p), "0123");

  EXPECT_FALSE(plat::SeekTo(-1, 0));
  EXPECT_EQ(plat::Position(-1), -1);
  EXPECT_EQ(plat::DescriptorSize(-1), -1);
  EXPECT_EQ(plat::OpenDescriptor(dir.file("missing"), OpenMode::Read), -1);
  // Checks the errno of the open just above, so no other system call may come between the two.
  EXPECT_EQ(errno, ENOENT);
  // The temporary Fd lives to the end of the full expression, so the descriptor is still open
  // during the write and closed afterwards.
  EXPECT_FALSE(plat::WriteExactAt(Fd(p, OpenMode::Read).fd, 0, "x", 1)) << "read-only descriptor";
}

// One injected fault per row: what a whole transfer of 8 bytes reports and
// how far it got.
struct FaultCase {
  const char* name;
  IoDirection direction;
  // Counts matching transfer calls from 1; a row may name a call that is never reached, and then
  // both transfers succeed.
  int nth;
  IoFault fault;
  bool readSucceeds;
  bool writeSucceeds;
  std::size_t written;  // bytes in the file after the write
};

class InjectedFaultTest : public testing::TestWithParam<FaultCase> {};

// Reads the 8 bytes already in the file, then writes 8 more behind them, with one fault armed over
// both. The returned progress and the file's real content must agree with the row.
TEST_P(InjectedFaultTest, TransfersReportWhatTheSeamDid) {
  const FaultCase& c = GetParam();
  TempDir dir;
  const std::string p = dir.file("f.bin");
  WriteBytes(p, "abcdefgh");
  Fd f(p);
  ASSERT_GE(f.fd, 0);
  char buf[8];
  {
    // The inner scope ends the fault before ReadBytes looks at the file and before the check that
    // none is pending, which matters for the row whose third write never comes.
    ScopedIoFault fault(c.direction, c.nth, c.fault, EIO);
    // Reads come first, so that a fault on "either" direction meets a read.
    EXPECT_EQ(plat::ReadExactAt(f.fd, 0, buf, 8), c.readSucceeds);
    if (c.readSucceeds) {
      EXPECT_EQ(std::string(buf, 8), "abcdefgh");
    }
    // Starts at -1, so a 0 afterwards shows that the call reported success.
    int err = -1;
    const std::size_t done = plat::WriteAtReportingProgress(f.fd, 8, "ABCDEFGH", 8, &err);
    EXPECT_EQ(err == 0, c.writeSucceeds);
    if (!c.writeSucceeds) {
      EXPECT_EQ(err, EIO);
    }
    EXPECT_EQ(done, c.written);
  }
  // For 4 bytes written the file must hold "abcdefghABCD": the part before the failure stays in
  // place.
  EXPECT_EQ(ReadBytes(p), "abcdefgh" + std::string("ABCDEFGH").substr(0, c.written));
  EXPECT_FALSE(plat::IoFaultPendingForTesting());
}

// After Short the transfer goes on with the rest and succeeds as a whole. After ShortThenFail the
// rest fails, which for the write leaves 4 of 8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, InjectedFaultTest,
    testing::Values(
        FaultCase{"first_read_fails", IoDirection::Read, 1, IoFault::Fail, false, true, 8},
        FaultCase{"short_read_is_completed", IoDirection::Read, 1, IoFault::Short, true, true, 8},
        FaultCase{"short_read_then_failure", IoDirection::Read, 1, IoFault::ShortThenFail, false, true, 8},
        FaultCase{"first_write_fails", IoDirection::Write, 1, IoFault::Fail, true, false, 0},
        FaultCase{"short_write_is_completed", IoDirection::Write, 1, IoFault::Short, true, true, 8},
        FaultCase{"disk_full_after_half", IoDirection::Write, 1, IoFault::ShortThenFail, true, false, 4},
        FaultCase{"later_call_than_made", IoDirection::Write, 3, IoFault::Fail, true, true, 8},
        FaultCase{"either_direction_hits_the_read", IoDirection::Either, 1, IoFault::Fail, false, true, 8}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(InjectedFaultTest, FileObjectsAndAtomicReplacementGoThroughTheSeam) {
  TempDir dir;
  const std::string p = dir.file("a.txt");
  ASSERT_EQ(plat::WriteFileAtomically(p, "original"), FileStatus::Ok);
  {
    ScopedIoFault fault(IoDirection::Write, 1, IoFault::ShortThenFail, ENOSPC);
    // The injected ENOSPC must come back as NoSpace, and the target must keep its old content
    // although part of the new text was accepted.
    EXPECT_EQ(plat::WriteFileAtomically(p, "replacement"), FileStatus::NoSpace);
    EXPECT_TRUE(fault.fired());
  }
  EXPECT_EQ(ReadBytes(p), "original");
  int count = 0;
  // Counts what is left in the folder; a leftover temporary file would make it 2.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++count;
  EXPECT_EQ(count, 1) << "the temporary file is removed";

  plat::File f(p, OpenMode::ReadWrite);
  ASSERT_TRUE(f);
  char buf[8];
  {
    ScopedIoFault fault(IoDirection::Read, 1, IoFault::Fail, EIO);
    EXPECT_EQ(f.readExactAt(0, buf, 8), FileStatus::IoError);
    EXPECT_EQ(f.lastErrno(), EIO);
  }
  // The same File object is used again, so an I/O error must not leave it unusable.
  EXPECT_EQ(f.readExactAt(0, buf, 8), FileStatus::Ok) << "a fault happens once";
}

}  // namespace
