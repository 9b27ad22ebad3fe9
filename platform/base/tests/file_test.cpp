/*
 * Exercises the file layer against a real temporary folder: opening, positional reads and writes,
 * reserving space, memory mapping, whole-file reads and atomic writes, folders, and path
 * information. Results are checked twice where possible, once through the object under test and
 * once through plain system calls or the ReadBytes helper, so that a wrong answer cannot confirm
 * itself. Failures are expected as FileStatus values, with lastErrno() keeping the system's own
 * code. The reserve tests swap the allocation function through a process-wide hook, which has to
 * be put back before another test reserves space.
 */
#include "platform/base/file.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/tests/test_support.h"

using plat::File;
using plat::FileStatus;
using plat::MappedFile;
using plat::OpenMode;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

TEST(FileTest, OpenModes) {
  TempDir dir;
  std::string p = dir.file("a.bin");

  // A failed open does not throw. The object stays usable, reports that it is not open, and keeps
  // both the translated status and the raw errno.
  File missing(p, OpenMode::Read);
  EXPECT_FALSE(missing.isOpen());
  EXPECT_EQ(missing.status(), FileStatus::NotFound);
  EXPECT_EQ(missing.lastErrno(), ENOENT);
  // ReadWrite needs an existing file just as Read does; creating one takes one of the Create modes
  // or OpenOrCreate.
  EXPECT_EQ(File(p, OpenMode::ReadWrite).status(), FileStatus::NotFound);

  {
    File f(p, OpenMode::CreateExclusive);
    ASSERT_TRUE(f.isOpen());
    EXPECT_EQ(f.writeAt(0, "hello", 5), FileStatus::Ok);
  }
  // The name is taken now, so the exclusive create has to fail. It must also leave the five bytes
  // alone, which a create that truncates first would lose.
  File again(p, OpenMode::CreateExclusive);
  EXPECT_FALSE(again.isOpen());
  EXPECT_EQ(again.status(), FileStatus::AlreadyExists);
  EXPECT_EQ(ReadBytes(p), "hello");  // exclusive create did not touch it

  { File f(p, OpenMode::OpenOrCreate); ASSERT_TRUE(f); EXPECT_EQ(f.size(), 5); }
  { File f(p, OpenMode::CreateTruncate); ASSERT_TRUE(f); EXPECT_EQ(f.size(), 0); }
  { File f(dir.file("new.bin"), OpenMode::OpenOrCreate); ASSERT_TRUE(f); EXPECT_EQ(f.size(), 0); }

  File ro(p, OpenMode::Read);
  ASSERT_TRUE(ro.isOpen());
  EXPECT_NE(ro.writeAt(0, "x", 1), FileStatus::Ok);  // EBADF on a read-only descriptor

  // The system lets a folder be opened read-only, so IsDirectory cannot come from a failed open in
  // Read mode. File has to look at the type itself and give the descriptor up.
  File folder(dir.path(), OpenMode::Read);
  EXPECT_FALSE(folder.isOpen());
  EXPECT_EQ(folder.status(), FileStatus::IsDirectory);

  // CreateTruncate makes the file but not the folder above it, so a missing parent is reported as
  // NotFound.
  File inMissingFolder(dir.file("nope/x.bin"), OpenMode::CreateTruncate);
  EXPECT_EQ(inMissingFolder.status(), FileStatus::NotFound);
}

TEST(FileTest, DescriptorIsClosedOnDestructionAndMovable) {
  TempDir dir;
  // Declared outside the block so that the bare number can still be probed after all the File
  // objects that held it are gone.
  int fd;
  {
    File f(dir.file("x"), OpenMode::CreateTruncate);
    fd = f.fd();
    ASSERT_GE(fd, 0);
    // Close-on-exec keeps the descriptor from leaking into programs started by this process.
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    // A move hands over the same descriptor number and leaves the source closed. If both kept it,
    // the second destructor would close a number that might belong to another file by then.
    File g(std::move(f));
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(g.fd(), fd);
    File h;
    // Move assignment is a separate path from move construction: here the target exists already,
    // without a descriptor.
    h = std::move(g);
    EXPECT_EQ(h.fd(), fd);
  }
  // F_GETFD on a closed number fails with EBADF. The check relies on nothing opening a descriptor
  // since the block ended, because the system hands out the lowest free number again.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(FileTest, PositionalReadsAndWrites) {
  TempDir dir;
  File f(dir.file("p.bin"), OpenMode::CreateTruncate);
  ASSERT_TRUE(f);
  // Writing past the end of an empty file leaves a gap that reads as zeros: 10 gap bytes and 3
  // written ones make the size 13.
  EXPECT_EQ(f.writeAt(10, "abc", 3), FileStatus::Ok);
  EXPECT_EQ(f.size(), 13);
  char buf[32];
  // Filling the buffer with a non-zero byte proves that the ten zeros found below were read from
  // the file.
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(f.readAt(0, buf, sizeof buf), 13);  // short only at the end
  EXPECT_EQ(std::string(buf, 13), std::string(10, '\0') + "abc");
  // An offset beyond the end is no error. It gives 0 bytes, while -1 is kept for failures such as
  // a closed file.
  EXPECT_EQ(f.readAt(100, buf, 4), 0);
  EXPECT_EQ(f.readExactAt(11, buf, 2), FileStatus::Ok);
  EXPECT_EQ(std::string(buf, 2), "bc");
  // Bytes 11 to 13 are asked for, but the last byte is at 12. readAt would return the 2 bytes it
  // got; readExactAt treats the shortfall as EndOfFile and records it in status().
  EXPECT_EQ(f.readExactAt(11, buf, 3), FileStatus::EndOfFile);
  EXPECT_EQ(f.status(), FileStatus::EndOfFile);

  // Large transfers arrive whole.
  std::vector<char> big(3 << 20);
  // The factor 7 alone repeats every 256 bytes, which would make all 4096-byte blocks equal.
  // Adding i >> 12 shifts each block by one: byte 0 is 0 and byte 4096 is 1, so a block landing in
  // its neighbour's place shows up.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + (i >> 12));
  EXPECT_EQ(f.writeAt(5, big.data(), big.size()), FileStatus::Ok);
  std::vector<char> back(big.size());
  EXPECT_EQ(f.readAt(5, back.data(), back.size()), static_cast<std::int64_t>(back.size()));
  EXPECT_EQ(back, big);

  EXPECT_EQ(f.truncate(7), FileStatus::Ok);
  EXPECT_EQ(f.size(), 7);
  EXPECT_EQ(f.sync(), FileStatus::Ok);

  // A default-constructed File holds no descriptor. Calls that return a count answer -1 and calls
  // that return a status answer NotOpen.
  File closed;
  EXPECT_EQ(closed.readAt(0, buf, 1), -1);
  EXPECT_EQ(closed.status(), FileStatus::NotOpen);
  EXPECT_EQ(closed.writeAt(0, buf, 1), FileStatus::NotOpen);
}

// Every kind of change counts, so that readers keeping file data notice it;
// reads and a write that moves nothing do not.
TEST(FileTest, ChangesAreCounted) {
  TempDir dir;
  const std::string p = dir.file("c.bin");
  // The counter belongs to no single File, so earlier tests may have moved it. Only differences
  // from this starting value mean anything.
  std::uint64_t seen = plat::FileChangeCount();
  auto changed = [&] {
    const std::uint64_t now = plat::FileChangeCount();
    // exchange stores the new count and returns the old one, so each call answers for the time
    // since the previous call. An expectation left out would push its change into the next one.
    return std::exchange(seen, now) != now;
  };
  File f(p, OpenMode::CreateTruncate);
  ASSERT_TRUE(f);
  EXPECT_TRUE(changed()) << "created empty";
  ASSERT_EQ(f.writeAt(0, "abcd", 4), FileStatus::Ok);
  EXPECT_TRUE(changed()) << "written";
  char buf[4];
  ASSERT_EQ(f.readExactAt(0, buf, 4), FileStatus::Ok);
  // Asking for the size is covered by the same check as the read: neither may move the counter.
  EXPECT_EQ(f.size(), 4);
  EXPECT_FALSE(changed()) << "read";
  ASSERT_EQ(f.truncate(2), FileStatus::Ok);
  EXPECT_TRUE(changed()) << "cut";
  // The file is 2 bytes long after the cut, so reserving 64 really extends it.
  ASSERT_EQ(f.reserve(64), FileStatus::Ok);
  EXPECT_TRUE(changed()) << "reserved";
  // Opening an existing file for writing changes no bytes yet, unlike CreateTruncate above, which
  // counts even when the file ends up empty.
  File again(p, OpenMode::ReadWrite);
  EXPECT_FALSE(changed()) << "opened without truncating";
  File closed;
  EXPECT_EQ(closed.writeAt(0, "x", 1), FileStatus::NotOpen);
  EXPECT_FALSE(changed()) << "nothing written";
}

TEST(FileTest, ReadAtLoopsOverShortTransfers) {
  // /proc/kallsyms hands out about one page per read call, so one readAt of
  // 64 KiB must loop over many short reads.
  File f("/proc/kallsyms", OpenMode::Read);
  ASSERT_TRUE(f) << "the test needs /proc/kallsyms";
  std::string whole = ReadBytes("/proc/kallsyms");
  // The file must be longer than the request, or a short result could simply mean the end of the
  // file.
  ASSERT_GT(whole.size(), 65536u);
  std::string got(65536, '\0');
  ASSERT_EQ(f.readAt(0, got.data(), got.size()), 65536);
  EXPECT_EQ(got, whole.substr(0, 65536));
}

TEST(FileTest, ReserveAllocatesRealBlocks) {
  TempDir dir;
  File f(dir.file("r.bin"), OpenMode::CreateTruncate);
  ASSERT_TRUE(f);
  ASSERT_EQ(f.reserve(1 << 20), FileStatus::Ok);
  EXPECT_EQ(f.size(), 1 << 20);
  struct stat st;
  ASSERT_EQ(::fstat(f.fd(), &st), 0);
  // st_blocks counts units of 512 bytes whatever the file system's block size, so 1 MiB needs at
  // least 2048 of them. Merely setting the size would pass the check above but fail here.
  EXPECT_GE(static_cast<long long>(st.st_blocks) * 512, 1 << 20);  // not sparse
  // Reserving less than the size keeps the size.
  ASSERT_EQ(f.reserve(1000), FileStatus::Ok);
  EXPECT_EQ(f.size(), 1 << 20);
}

namespace {
// Fails like fallocate, with -1 and errno, but only after growing the file to half the length it
// was given: 1048576 would leave 524288. The caller then has a changed size to undo.
int FakeFullDisk(int fd, std::int64_t, std::int64_t length) {
  // Behave like a file system that extends the file and then runs out.
  if (::ftruncate(fd, length / 2) != 0) return -1;
  errno = ENOSPC;
  return -1;
}
// Reports that the file system has no fallocate and leaves the file untouched, which sends reserve
// to its zero-writing path.
int FakeNoFallocate(int, std::int64_t, std::int64_t) {
  errno = EOPNOTSUPP;
  return -1;
}
// Installs a replacement for the allocation function for the length of a scope. The destructor
// puts the previous function back even when a failed ASSERT leaves the test early, so later tests
// do not inherit the fake.
struct FallocateHook {
  explicit FallocateHook(plat::FallocateFunction f) : previous(plat::SetFallocateForTesting(f)) {}
  ~FallocateHook() { plat::SetFallocateForTesting(previous); }
  plat::FallocateFunction previous;
};
}  // namespace

TEST(FileTest, ReserveReportsAFullDiskAndRestoresTheSize) {
  TempDir dir;
  File f(dir.file("full.bin"), OpenMode::CreateTruncate);
  ASSERT_EQ(f.writeAt(0, "abcd", 4), FileStatus::Ok);
  FallocateHook hook(FakeFullDisk);
  EXPECT_EQ(f.reserve(1 << 20), FileStatus::NoSpace);
  EXPECT_EQ(f.status(), FileStatus::NoSpace);
  EXPECT_EQ(f.lastErrno(), ENOSPC);
  // The fake has already extended the file at this point, so a size of 4 shows that reserve cut it
  // back to what it was before the call.
  EXPECT_EQ(f.size(), 4);
  EXPECT_EQ(ReadBytes(dir.file("full.bin")), "abcd");
}

TEST(FileTest, ReserveFallsBackToWritingZeros) {
  TempDir dir;
  File f(dir.file("z.bin"), OpenMode::CreateTruncate);
  ASSERT_EQ(f.writeAt(0, "abcd", 4), FileStatus::Ok);
  FallocateHook hook(FakeNoFallocate);
  // The file already has content, so the fallback must start writing at its end. Starting at
  // offset 0 would wipe "abcd".
  ASSERT_EQ(f.reserve(3 << 20), FileStatus::Ok);
  EXPECT_EQ(f.size(), 3 << 20);
  std::string content = ReadBytes(dir.file("z.bin"));
  EXPECT_EQ(content.substr(0, 4), "abcd");
  EXPECT_EQ(content.find_first_not_of('\0', 4), std::string::npos);
  struct stat st;
  ASSERT_EQ(::fstat(f.fd(), &st), 0);
  // Zeros must really be written: 3 MiB takes at least 6144 units of 512 bytes, while a file
  // extended by its size alone would own hardly any.
  EXPECT_GE(static_cast<long long>(st.st_blocks) * 512, 3 << 20);
}

// On a real full file system (a 1 MiB tmpfs in private user and mount
// namespaces of a child process): reserve gives NoSpace and leaves no sparse
// file behind, for fallocate and for the zero-writing fallback alike.
TEST(FileTest, ReserveOnARealFullFileSystem) {
  TempDir dir;
  std::string mnt = dir.file("mnt");
  ASSERT_EQ(::mkdir(mnt.c_str(), 0700), 0);
  // The namespaces are changed in a child, so the test process keeps its own view of the mounts.
  // The child reports through its exit code, as gtest failures recorded there would be lost.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Root can usually make a mount namespace directly. Other users need a user namespace along
    // with it, which gives them the right to mount inside.
    int flags = CLONE_NEWNS | (::geteuid() == 0 ? 0 : CLONE_NEWUSER);
    // Root in a container may lack that right, so a refusal is tried again with a user namespace.
    // _exit ends the child at once, without running the destructor of its copy of TempDir, which
    // would act on the parent's folder.
    if (::unshare(flags) != 0 && ::unshare(CLONE_NEWNS | CLONE_NEWUSER) != 0) ::_exit(10);
    // Mounts can be shared between namespaces. Making the whole tree private first keeps the tmpfs
    // from appearing outside the child.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(11);
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1m") != 0) ::_exit(12);
    std::string p = mnt + "/big.bin";
    {
      File f(p, OpenMode::CreateTruncate);
      if (!f || f.writeAt(0, "abcd", 4) != FileStatus::Ok) ::_exit(13);
      // 8 MiB cannot fit into 1 MiB. From here on each failing step has its own exit code, which
      // the parent prints.
      if (f.reserve(8 << 20) != FileStatus::NoSpace) ::_exit(14);
      if (f.size() != 4) ::_exit(15);
      // The fallback is called directly because reserve would take it only where fallocate is
      // unsupported.
      if (f.reserveByWritingZeros(8 << 20) != FileStatus::NoSpace) ::_exit(16);
      if (f.size() != 4) ::_exit(17);
      // 64 KiB fits only if the two failed attempts gave back the space they had taken.
      if (f.reserve(64 << 10) != FileStatus::Ok || f.size() != (64 << 10)) ::_exit(18);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  int code = WEXITSTATUS(status);
  // Code 10 means that the machine does not allow the namespaces, so it gets a message of its own
  // instead of a step number.
  ASSERT_NE(code, 10) << "cannot create a mount namespace for the tmpfs (needs root or user namespaces)";
  EXPECT_EQ(code, 0) << "step " << code << " failed";
}

TEST(MappedFileTest, MapsAndReportsEmptyAndMissingDistinctly) {
  TempDir dir;
  // The length is given because the text holds a NUL: built from the bare literal, the string
  // would end after 4 bytes instead of 6.
  WriteBytes(dir.file("m.bin"), std::string("MSTL\0\x01", 6));
  WriteBytes(dir.file("empty.bin"), "");

  MappedFile m(dir.file("m.bin"));
  ASSERT_TRUE(m.isMapped());
  EXPECT_EQ(m.status(), FileStatus::Ok);
  EXPECT_EQ(m.size(), 6u);
  EXPECT_EQ(m.view(), std::string_view("MSTL\0\x01", 6));

  // The system cannot map zero bytes, so an empty file ends up unmapped like a missing one. The
  // status is what tells the two apart.
  MappedFile e(dir.file("empty.bin"));
  EXPECT_FALSE(e.isMapped());
  EXPECT_EQ(e.status(), FileStatus::Empty);
  EXPECT_EQ(e.size(), 0u);

  MappedFile missing(dir.file("missing.bin"));
  EXPECT_FALSE(missing.isMapped());
  EXPECT_EQ(missing.status(), FileStatus::NotFound);

  MappedFile folder(dir.path());
  EXPECT_EQ(folder.status(), FileStatus::IsDirectory);

  if (::geteuid() != 0) {  // root reads everything
    WriteBytes(dir.file("locked.bin"), "x");
    ::chmod(dir.file("locked.bin").c_str(), 0);
    EXPECT_EQ(MappedFile(dir.file("locked.bin")).status(), FileStatus::AccessDenied);
  }

  // The mapping changes hands without being redone: the new owner still shows the bytes, and the
  // old one must not unmap them when it is destroyed.
  MappedFile moved(std::move(m));
  EXPECT_FALSE(m.isMapped());
  EXPECT_EQ(moved.view().substr(0, 4), "MSTL");

  File f(dir.file("m.bin"), OpenMode::Read);
  MappedFile viaFile;
  // Mapping can also start from a file that is already open, on an object that was created empty.
  EXPECT_EQ(viaFile.map(f), FileStatus::Ok);
  EXPECT_EQ(viaFile.size(), 6u);
}

TEST(MappedFileTest, PopulateKeepsTheContentAndIgnoresAnEmptyMapping) {
  TempDir dir;
  // Three pages of 4096 bytes and 17 more, 12305 in all, so the last page is only partly filled.
  const std::string bytes(3 * 4096 + 17, 'k');
  WriteBytes(dir.file("big.bin"), bytes);
  MappedFile m(dir.file("big.bin"));
  ASSERT_TRUE(m.isMapped());
  m.populate();
  EXPECT_EQ(m.view(), bytes);
  MappedFile none;
  // With nothing mapped there is no address to work on, and populate has to return quietly.
  none.populate();
  EXPECT_FALSE(none.isMapped());
}

TEST(WholeFileTest, ReadAndAtomicWrite) {
  TempDir dir;
  std::string p = dir.file("w.txt");
  FileStatus st = FileStatus::Ok;
  // No content and the reason for it come back separately: an empty optional, and the status
  // through the pointer, which a later call here leaves out.
  EXPECT_FALSE(plat::ReadWholeFile(p, &st));
  EXPECT_EQ(st, FileStatus::NotFound);

  EXPECT_EQ(plat::WriteFileAtomically(p, std::string("a\0b", 3)), FileStatus::Ok);
  auto got = plat::ReadWholeFile(p, &st);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, std::string("a\0b", 3));

  ::chmod(p.c_str(), 0640);
  EXPECT_EQ(plat::WriteFileAtomically(p, "second"), FileStatus::Ok);
  EXPECT_EQ(ReadBytes(p), "second");
  struct stat sb;
  ASSERT_EQ(::stat(p.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0640u);  // keeps the mode

  // Empty content is a valid result. The read below gives an optional that holds "", not the empty
  // optional that a missing file gives.
  EXPECT_EQ(plat::WriteFileAtomically(p, ""), FileStatus::Ok);
  got = plat::ReadWholeFile(p);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "");

  // Through a symbolic link the target is replaced, the link stays.
  ASSERT_EQ(::symlink(p.c_str(), dir.file("link").c_str()), 0);
  EXPECT_EQ(plat::WriteFileAtomically(dir.file("link"), "via link"), FileStatus::Ok);
  EXPECT_EQ(ReadBytes(p), "via link");
  struct stat lb;
  // lstat looks at the link itself, where stat would follow it and report the target's type.
  ASSERT_EQ(::lstat(dir.file("link").c_str(), &lb), 0);
  EXPECT_TRUE(S_ISLNK(lb.st_mode));

  // No temporary files remain.
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++count;
  // The two entries are w.txt and link. A temporary file left by one of the four writes would
  // raise the count.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(plat::WriteFileAtomically(dir.file("no/such/dir/x"), "x"), FileStatus::NotFound);
  EXPECT_EQ(plat::WriteFileAtomically(dir.path(), "x"), FileStatus::IsDirectory);

  auto proc = plat::ReadWholeFile("/proc/self/status");  // size 0, content all the same
  ASSERT_TRUE(proc);
  EXPECT_NE(proc->find("Name:"), std::string::npos);
}

TEST(WholeFileTest, FoldersAndRemoval) {
  TempDir dir;
  std::string deep = dir.file("a/b/c");
  EXPECT_FALSE(plat::DirectoryExists(deep));
  EXPECT_EQ(plat::CreateDirectories(deep), FileStatus::Ok);
  EXPECT_TRUE(plat::DirectoryExists(deep));
  // Folders that exist already are no error, and a trailing slash adds no further level.
  EXPECT_EQ(plat::CreateDirectories(deep + "/"), FileStatus::Ok);
  WriteBytes(dir.file("a/file"), "x");
  EXPECT_TRUE(plat::FileExists(dir.file("a/file")));
  EXPECT_FALSE(plat::FileExists(dir.file("a")));
  // Here a regular file stands where a folder is needed. That is reported as NotFound, the same as
  // a missing parent.
  EXPECT_EQ(plat::CreateDirectories(dir.file("a/file/sub")), FileStatus::NotFound);
  EXPECT_EQ(plat::RemoveFile(dir.file("a/file")), FileStatus::Ok);
  EXPECT_EQ(plat::RemoveFile(dir.file("a/file")), FileStatus::NotFound);
}

TEST(FileInfoTest, PathsLinksAndDescriptors) {
  TempDir dir;
  WriteBytes(dir.file("f.bin"), "12345");
  ::chmod(dir.file("f.bin").c_str(), 0640);
  plat::CreateDirectories(dir.file("sub"));
  ASSERT_EQ(::symlink(dir.file("sub").c_str(), dir.file("to-sub").c_str()), 0);
  // A symbolic link can be made without its target, which gives the dangling case checked below.
  ASSERT_EQ(::symlink(dir.file("gone").c_str(), dir.file("dangling").c_str()), 0);

  const plat::FileInfo f = plat::PathInfo(dir.file("f.bin"));
  EXPECT_TRUE(f.exists && f.isRegular);
  EXPECT_FALSE(f.isDirectory || f.isSymlink);
  EXPECT_EQ(f.size, 5);
  EXPECT_EQ(f.mode, 0640u);

  EXPECT_TRUE(plat::PathInfo(dir.file("to-sub")).isDirectory);
  // PathInfo follows a link to its target, while LinkInfo describes the link itself, so the same
  // path is a folder for one and a link for the other.
  const plat::FileInfo link = plat::LinkInfo(dir.file("to-sub"));
  EXPECT_TRUE(link.exists && link.isSymlink);
  EXPECT_FALSE(link.isDirectory);
  EXPECT_TRUE(plat::LinkInfo(dir.file("sub")).isDirectory);

  // A dangling link exists as a link only.
  EXPECT_FALSE(plat::PathInfo(dir.file("dangling")).exists);
  EXPECT_TRUE(plat::LinkInfo(dir.file("dangling")).exists);
  const plat::FileInfo missing = plat::PathInfo(dir.file("none"));
  EXPECT_FALSE(missing.exists || missing.isRegular || missing.isDirectory);
  // A size of -1 keeps a missing file apart from an empty one.
  EXPECT_EQ(missing.size, -1);

  File open(dir.file("f.bin"), OpenMode::Read);
  const plat::FileInfo viaFd = plat::DescriptorInfo(open.fd());
  EXPECT_TRUE(viaFd.exists && viaFd.isRegular);
  EXPECT_EQ(viaFd.size, 5);
  EXPECT_EQ(viaFd.mode, 0640u);
  EXPECT_FALSE(plat::DescriptorInfo(-1).exists);
}

TEST(FileInfoTest, CopyOwnerAndModeAndProcessId) {
  TempDir dir;
  File from(dir.file("from"), OpenMode::CreateExclusive, 0600);
  File to(dir.file("to"), OpenMode::CreateExclusive, 0600);
  ASSERT_TRUE(from && to);
  // The mode given at creation is reduced by the process's umask, but fchmod sets it exactly. 0751
  // also differs from the 0600 of the target, so the copy is visible.
  ASSERT_EQ(::fchmod(from.fd(), 0751), 0);
  EXPECT_TRUE(plat::CopyOwnerAndMode(from.fd(), to.fd()));
  struct stat st {};
  ASSERT_EQ(::fstat(to.fd(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_FALSE(plat::CopyOwnerAndMode(-1, to.fd()));
  EXPECT_FALSE(plat::CopyOwnerAndMode(from.fd(), -1));

  EXPECT_EQ(plat::ProcessId(), static_cast<long>(::getpid()));
}

TEST(WholeFileTest, CreateDirectoryMakesOneLevel) {
  TempDir dir;
  EXPECT_EQ(plat::CreateDirectory(dir.file("one")), FileStatus::Ok);
  EXPECT_TRUE(plat::DirectoryExists(dir.file("one")));
  EXPECT_EQ(plat::CreateDirectory(dir.file("one")), FileStatus::AlreadyExists);
  EXPECT_EQ(plat::CreateDirectory(dir.file("no/two")), FileStatus::NotFound);
  // The failed call must not leave the missing parent behind, as CreateDirectories would.
  EXPECT_FALSE(plat::PathInfo(dir.file("no")).exists);
  WriteBytes(dir.file("taken"), "x");
  // AlreadyExists says that the name is taken, not that a folder is there: a regular file gives it
  // too.
  EXPECT_EQ(plat::CreateDirectory(dir.file("taken")), FileStatus::AlreadyExists);
}

TEST(FileTest, SameFileFollowsLinksAndNeedsAnExistingFile) {
  TempDir dir;
  const std::string a = dir.file("a.bin"), b = dir.file("b.bin");
  WriteBytes(a, "x");
  // Both files hold the same byte, so the row {a, b, false} shows that identity counts and not
  // content.
  WriteBytes(b, "x");
  const std::string hard = dir.file("hard.bin"), soft = dir.file("soft.bin"), missing = dir.file("none.bin");
  // A hard link is a second name for the same file, so the paths differ and the answer is still
  // true.
  ASSERT_EQ(::link(a.c_str(), hard.c_str()), 0);
  ASSERT_EQ(::symlink(a.c_str(), soft.c_str()), 0);
  struct Row {
    std::string x, y;
    bool same;
  } rows[] = {{a, a, true},    {a, hard, true},   {soft, a, true},          {a, b, false},
              {a, missing, false}, {missing, missing, false}, {dir.path(), a, false}};
  // Equal paths are not enough: {missing, missing} is false because there is no file to compare.
  for (const Row& r : rows) EXPECT_EQ(plat::SameFile(r.x, r.y), r.same) << r.x << " ~ " << r.y;
}
