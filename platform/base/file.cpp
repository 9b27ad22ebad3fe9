/*
 * Reads, writes, maps and replaces files through Linux system calls and reports failures as a
 * FileStatus, through errno or as a plain false. File's reads and writes and the descriptor
 * functions meet in TransferLoop, which finishes short transfers, retries after EINTR and sends
 * each call through TransferCall, where tests can inject a fault. Writes and truncations raise a
 * process-wide change count that readers can compare. Whole-file replacement writes a temporary
 * file beside the target, syncs it, renames it over the target and then syncs the folder; that
 * order keeps either the old or the new content under the name.
 */
#include "platform/base/file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace plat {

namespace {

// One transfer call moves at most this much (Linux caps a call near 2 GiB).
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// Mode 0 makes fallocate raise the file size as well as allocate the blocks; bytes already in the
// file keep their values.
int RealFallocate(int fd, std::int64_t offset, std::int64_t length) {
  return ::fallocate(fd, 0, static_cast<off_t>(offset), static_cast<off_t>(length));
}

// Null stands for RealFallocate. File::reserve loads the pointer on each call, so a test can swap
// it at run time.
std::atomic<FallocateFunction> g_fallocate{nullptr};

bool OffsetFits(std::uint64_t offset, std::size_t count) {
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(INT64_MAX);
  // Subtracting from the limit avoids the overflow that offset + count could have: with offset
  // kMax - 10 a count of 10 passes and 11 does not. The offset test comes first because the
  // subtraction would wrap for a larger offset.
  return offset <= kMax && count <= kMax - offset;
}

// Bumped after each change, read before each read that is kept: a reader
// that loads an unchanged count after its read began saw every change the
// count covers.
std::atomic<std::uint64_t> g_changes{0};

// Flushes a folder's entries to the disk, so that a file made or renamed in
// it stays there after a power loss. A folder this process may write but
// not open (mode 0333, say) and a file system that cannot sync a folder
// (EINVAL) leave nothing more that it can flush: both count as done.
FileStatus SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FileStatus::Ok;
  int r;
  do {
    r = ::fsync(fd);
  } while (r != 0 && errno == EINTR);
  // errno is saved here because the close that follows may overwrite it.
  const int err = r == 0 ? 0 : errno;
  ::close(fd);
  return err == EINVAL ? FileStatus::Ok : FileStatusFromErrno(err);
}

// The folder that holds the file at `path`, a path of this system's own
// (no drive, '/' only; "." when it names no folder).
std::string ParentFolder(const std::string& path) {
  // Examples: "/a/b.txt" gives "/a", "/b.txt" gives "/" and "b.txt" gives ".".
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// The acquire load pairs with the release in NoteFileChange: a thread that sees a new count also
// sees what the changing thread did before it raised the count.
std::uint64_t FileChangeCount() { return g_changes.load(std::memory_order_acquire); }
void NoteFileChange() { g_changes.fetch_add(1, std::memory_order_release); }

// Returns the previous function so that a test can put it back; nullptr selects the real fallocate
// again.
FallocateFunction SetFallocateForTesting(FallocateFunction function) { return g_fallocate.exchange(function); }

const char* FileStatusText(FileStatus status) {
  switch (status) {
    case FileStatus::Ok: return "ok";
    case FileStatus::NotFound: return "not found";
    case FileStatus::AlreadyExists: return "already exists";
    case FileStatus::AccessDenied: return "access denied";
    case FileStatus::IsDirectory: return "is a folder";
    case FileStatus::NoSpace: return "disk full";
    case FileStatus::Empty: return "empty file";
    case FileStatus::EndOfFile: return "end of file";
    case FileStatus::NotOpen: return "not open";
    case FileStatus::IoError: return "input/output error";
  }
  // Reached only by a value outside the enumerators handled above.
  return "unknown";
}

// Only 0 maps to Ok. Callers on a failure path still check for Ok and turn it into IoError, so
// that a failed call whose errno is 0 is not reported as a success.
FileStatus FileStatusFromErrno(int err) {
  switch (err) {
    case 0: return FileStatus::Ok;
    case ENOENT:
    case ENOTDIR: return FileStatus::NotFound;
    case EEXIST: return FileStatus::AlreadyExists;
    case EACCES:
    case EPERM:
    case EROFS: return FileStatus::AccessDenied;
    case EISDIR: return FileStatus::IsDirectory;
    case ENOSPC:
    case EDQUOT: return FileStatus::NoSpace;
    case EBADF: return FileStatus::NotOpen;
    default: return FileStatus::IoError;
  }
}

// ---------------------------------------------------------------- File

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      status_(std::exchange(other.status_, FileStatus::NotOpen)),
      errno_(std::exchange(other.errno_, 0)) {}

// Closes the descriptor held so far before taking the other one, and leaves the source as not
// open. The self test matters because close() would otherwise drop the very descriptor being
// moved.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    status_ = std::exchange(other.status_, FileStatus::NotOpen);
    errno_ = std::exchange(other.errno_, 0);
  }
  return *this;
}

// Records the error for status() and returns the same value, so callers can write "return
// fail(errno)". The result is not Ok even for err 0, which becomes IoError.
FileStatus File::fail(int err) {
  errno_ = err;
  status_ = FileStatusFromErrno(err);
  if (status_ == FileStatus::Ok) status_ = FileStatus::IoError;
  return status_;
}

FileStatus File::ok() {
  errno_ = 0;
  status_ = FileStatus::Ok;
  return status_;
}

FileStamp DescriptorStamp(int fd) {
  struct stat st;
  FileStamp out;
  // A bad descriptor gives a default FileStamp, not an error code.
  if (fd < 0 || ::fstat(fd, &st) != 0) return out;
  auto ns = [](const struct timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
  out.device = static_cast<std::uint64_t>(st.st_dev);
  out.inode = static_cast<std::uint64_t>(st.st_ino);
  out.size = static_cast<std::int64_t>(st.st_size);
  // The later of the two times is used because a program can set the modification time back, as
  // SetFileTimes allows, while the kernel moves the status change time forward. A time of 5 s and
  // 20 ns becomes 5000000020.
  out.changedNs = std::max(ns(st.st_mtim), ns(st.st_ctim));
  return out;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  // Device and inode together identify a file, so two hard links, or a link and its target,
  // compare equal. A path that stat cannot reach makes the answer false.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Returns the descriptor, or -1 with errno set. The permissions count only when the call creates a
// file, and the process umask still removes bits from them.
int OpenDescriptor(const std::string& path, OpenMode mode, unsigned permissions) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::OpenOrCreate: flags |= O_RDWR | O_CREAT; break;
    case OpenMode::CreateTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::CreateExclusive: flags |= O_RDWR | O_CREAT | O_EXCL; break;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, static_cast<mode_t>(permissions));
  } while (fd < 0 && errno == EINTR);
  // Truncating an existing file discards content without any write, so it is counted here.
  if (fd >= 0 && mode == OpenMode::CreateTruncate) NoteFileChange();
  return fd;
}

FileStatus File::open(const std::string& path, OpenMode mode, unsigned permissions) {
  // The file held so far is closed first, so a failed open leaves the object without a descriptor.
  close();
  const int fd = OpenDescriptor(path, mode, permissions);
  if (fd < 0) return fail(errno);
  // A folder opens read-only on Linux; a file object never names one.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(EISDIR);
  }
  fd_ = fd;
  return ok();
}

// Closing an object that is not open returns Ok. After a failed close the descriptor is gone all
// the same, and status_ keeps the error; an EINTR counts as closed.
FileStatus File::close() {
  if (fd_ < 0) {
    status_ = FileStatus::NotOpen;
    return FileStatus::Ok;
  }
  int fd = std::exchange(fd_, -1);
  // Linux releases the descriptor even when close fails; never retry.
  if (::close(fd) != 0 && errno != EINTR) {
    int err = errno;
    fail(err);
    return FileStatusFromErrno(err) == FileStatus::Ok ? FileStatus::IoError : FileStatusFromErrno(err);
  }
  errno_ = 0;
  status_ = FileStatus::NotOpen;
  return FileStatus::Ok;
}

// Hands the descriptor to the caller, who must close it; the object is then not open. Returns -1
// when there was none.
int File::release() {
  status_ = FileStatus::NotOpen;
  return std::exchange(fd_, -1);
}

// Returns fewer bytes than asked only at the end of the file, and the status is still Ok then; -1
// means failure. The file position is neither used nor moved.
std::int64_t File::readAt(std::uint64_t offset, void* buffer, std::size_t count) {
  if (fd_ < 0) {
    fail(EBADF);
    return -1;
  }
  if (!OffsetFits(offset, count)) {
    fail(EINVAL);
    return -1;
  }
  const std::int64_t n = ReadUpToAt(fd_, static_cast<std::int64_t>(offset), buffer, count);
  if (n < 0) {
    fail(errno);
    return -1;
  }
  ok();
  return n;
}

FileStatus File::readExactAt(std::uint64_t offset, void* buffer, std::size_t count) {
  std::int64_t n = readAt(offset, buffer, count);
  if (n < 0) return status_;
  if (static_cast<std::uint64_t>(n) < count) {
    // errno_ is 0 here because no system call failed; the status alone tells the end of the file
    // from an error.
    errno_ = 0;
    status_ = FileStatus::EndOfFile;
    return status_;
  }
  return FileStatus::Ok;
}

// A failure part of the way through leaves the bytes already written in the file.
FileStatus File::writeAt(std::uint64_t offset, const void* buffer, std::size_t count) {
  if (fd_ < 0) return fail(EBADF);
  if (!OffsetFits(offset, count)) return fail(EFBIG);
  int err = 0;
  WriteAtReportingProgress(fd_, static_cast<std::int64_t>(offset), buffer, count, &err);
  return err != 0 ? fail(err) : ok();
}

std::int64_t File::size() {
  if (fd_ < 0) {
    fail(EBADF);
    return -1;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    fail(errno);
    return -1;
  }
  ok();
  return static_cast<std::int64_t>(st.st_size);
}

FileStatus File::truncate(std::uint64_t length) {
  if (fd_ < 0) return fail(EBADF);
  if (length > static_cast<std::uint64_t>(INT64_MAX)) return fail(EFBIG);
  int r;
  do {
    r = ::ftruncate(fd_, static_cast<off_t>(length));
  } while (r != 0 && errno == EINTR);
  // Counted before the result is looked at, so a failed call raises the count too.
  NoteFileChange();
  return r == 0 ? ok() : fail(errno);
}

// Makes sure that disk space for the first `bytes` bytes exists, so that later writes there do not
// run out of room. The file grows to `bytes` when it is shorter and never shrinks below its
// earlier size.
FileStatus File::reserve(std::uint64_t bytes) {
  if (fd_ < 0) return fail(EBADF);
  if (bytes > static_cast<std::uint64_t>(INT64_MAX)) return fail(EFBIG);
  std::int64_t before = size();
  if (before < 0) return status_;
  // fallocate rejects a length of 0, so an empty request ends here as a success.
  if (bytes == 0) return ok();
  FallocateFunction fn = g_fallocate.load();
  if (!fn) fn = RealFallocate;
  int r;
  do {
    r = fn(fd_, 0, static_cast<std::int64_t>(bytes));
  } while (r != 0 && errno == EINTR);
  NoteFileChange();
  if (r == 0) return ok();
  int err = errno;
  // The file system has no fallocate, so the space is taken by real writes instead.
  if (err == EOPNOTSUPP || err == ENOSYS) return reserveByWritingZeros(bytes);
  if (err == ENOSPC || err == EDQUOT) {
    // fallocate may have extended the file before it ran out of room: cut
    // it back so that no half-reserved (sparse or short) file remains.
    int t;
    do {
      t = ::ftruncate(fd_, static_cast<off_t>(before));
    } while (t != 0 && errno == EINTR);
  }
  return fail(err);
}

// Only the part past the current end is written. A file of 1 MiB reserved to 2.5 MiB gets one
// chunk of 1 MiB and one of 0.5 MiB.
FileStatus File::reserveByWritingZeros(std::uint64_t bytes) {
  if (fd_ < 0) return fail(EBADF);
  if (bytes > static_cast<std::uint64_t>(INT64_MAX)) return fail(EFBIG);
  std::int64_t before = size();
  if (before < 0) return status_;
  if (bytes <= static_cast<std::uint64_t>(before)) return ok();
  std::vector<char> zeros(std::size_t{1} << 20, 0);
  std::uint64_t at = static_cast<std::uint64_t>(before);
  while (at < bytes) {
    std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(bytes - at, zeros.size()));
    if (writeAt(at, zeros.data(), chunk) != FileStatus::Ok) {
      // Takes the write's error before the file is cut back to its old length, so that fail()
      // reports the cause and not the clean-up.
      int err = errno_;
      int t;
      do {
        t = ::ftruncate(fd_, static_cast<off_t>(before));
      } while (t != 0 && errno == EINTR);
      return fail(err);
    }
    at += chunk;
  }
  return ok();
}

// Returns after fsync has flushed the file's data and metadata; a new or renamed name also needs
// its folder synced, as WriteFileAtomically does.
FileStatus File::sync() {
  if (fd_ < 0) return fail(EBADF);
  int r;
  do {
    r = ::fsync(fd_);
  } while (r != 0 && errno == EINTR);
  return r == 0 ? ok() : fail(errno);
}

// ---------------------------------------------------------------- transfers

namespace {

// The injected fault: armed flag first (the only thing the fast path
// reads), the plan under a lock.
std::atomic<bool> g_fault_armed{false};
// Guards g_fault; the armed flag is changed only while this lock is held.
std::mutex g_fault_mu;
// One planned fault at a time. countdown is the number of matching calls still to come, the faulty
// one included.
struct FaultPlan {
  IoDirection direction = IoDirection::Either;
  IoFault fault = IoFault::Fail;
  int err = EIO;
  int countdown = 0;
  bool failNext = false;  // the second half of ShortThenFail
} g_fault;

enum class Injected { None, Fail, Short };

Injected TakeFaultSlow(bool write, int* err) {
  std::lock_guard lock(g_fault_mu);
  // The flag is read again under the lock because another thread may have used up the fault since
  // TakeFault looked.
  if (!g_fault_armed.load(std::memory_order_relaxed)) return Injected::None;
  // For a one-sided plan both comparisons must agree: a Write plan matches write calls, a Read
  // plan matches the rest. Calls of the other direction do not use up the countdown.
  const bool matches = g_fault.direction == IoDirection::Either || (g_fault.direction == IoDirection::Write) == write;
  if (!matches) return Injected::None;
  *err = g_fault.err;
  if (g_fault.failNext) {
    g_fault_armed.store(false, std::memory_order_relaxed);
    return Injected::Fail;
  }
  // With countdown 3 the first two matching calls bring it to 2 and 1 and run normally; the third
  // brings it to 0 and gets the fault.
  if (--g_fault.countdown > 0) return Injected::None;
  switch (g_fault.fault) {
    case IoFault::Fail: g_fault_armed.store(false, std::memory_order_relaxed); return Injected::Fail;
    case IoFault::Short: g_fault_armed.store(false, std::memory_order_relaxed); return Injected::Short;
    // The plan stays armed, so the next matching call takes the failNext branch and fails.
    case IoFault::ShortThenFail: g_fault.failNext = true; return Injected::Short;
  }
  return Injected::None;
}

// Without an armed fault a transfer pays for one relaxed load and takes no lock.
inline Injected TakeFault(bool write, int* err) {
  if (!g_fault_armed.load(std::memory_order_relaxed)) [[likely]] return Injected::None;
  return TakeFaultSlow(write, err);
}

// One read(2)/write(2) call, positional when `at` >= 0: the seam every
// transfer passes.
ssize_t TransferCall(bool write, int fd, std::int64_t at, char* p, std::size_t n) {
  int err = 0;
  switch (TakeFault(write, &err)) {
    case Injected::None: break;
    case Injected::Fail: errno = err; return -1;
    // A real call for half the bytes follows, so 100 requested bytes move at most 50 and
    // TransferLoop has to go round again.
    case Injected::Short: n /= 2; break;
  }
  if (write) return at >= 0 ? ::pwrite(fd, p, n, static_cast<off_t>(at)) : ::write(fd, p, n);
  return at >= 0 ? ::pread(fd, p, n, static_cast<off_t>(at)) : ::read(fd, p, n);
}

// Moves `count` bytes (at `offset`, or at the file position when
// `positional` is false) over short transfers and EINTR. Returns the bytes
// moved; *err is 0 when all moved or a read met the end of the file.
std::size_t TransferLoop(bool write, bool positional, int fd, std::int64_t offset, char* p, std::size_t count,
                         int* err) {
  *err = 0;
  std::size_t done = 0;
  while (done < count) {
    // A request of 2.5 GiB goes out as calls of 1, 1 and 0.5 GiB when none comes back short. A
    // count of 0 makes no call at all.
    const std::size_t chunk = std::min(count - done, kMaxTransfer);
    // The position follows the bytes already moved; -1 tells TransferCall to use the descriptor's
    // own position.
    const std::int64_t at = positional ? offset + static_cast<std::int64_t>(done) : -1;
    const ssize_t n = TransferCall(write, fd, at, p + done, chunk);
    // Counted per call, so a write that fails later has still announced the part that reached the
    // file.
    if (n > 0 && write) NoteFileChange();
    if (n < 0) {
      // `done` has not moved, so the same piece is tried again.
      if (errno == EINTR) continue;
      *err = errno != 0 ? errno : EIO;
      break;
    }
    if (n == 0) {
      if (write) *err = ENOSPC;  // no progress: nothing more fits
      break;                     // a read met the end of the file
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// The sign is tested before the cast, since a negative offset would turn into a huge unsigned one.
bool PositionFits(std::int64_t offset, std::size_t count) {
  return offset >= 0 && OffsetFits(static_cast<std::uint64_t>(offset), count);
}

// An error gives -1 even when earlier calls moved bytes, so the buffer may then be partly
// overwritten.
std::int64_t ReadUpToImpl(bool positional, int fd, std::int64_t offset, void* buffer, std::size_t count) {
  int err = 0;
  const std::size_t done = TransferLoop(false, positional, fd, offset, static_cast<char*>(buffer), count, &err);
  if (err != 0) {
    errno = err;
    return -1;
  }
  return static_cast<std::int64_t>(done);
}

bool ReadExactImpl(bool positional, int fd, std::int64_t offset, void* buffer, std::size_t count) {
  const std::int64_t n = ReadUpToImpl(positional, fd, offset, buffer, count);
  if (n < 0) return false;
  if (static_cast<std::size_t>(n) == count) return true;
  // An errno of 0 together with false tells the caller that the file ended early, as opposed to a
  // failed read.
  errno = 0;
  return false;
}

}  // namespace

// Replaces any earlier plan. An nth below 1 counts as 1, so the very next matching call is hit.
// The plan is filled in before the flag is set, both under the lock.
void InjectIoFaultForTesting(IoDirection direction, int nth, IoFault fault, int err) {
  std::lock_guard lock(g_fault_mu);
  g_fault = FaultPlan{direction, fault, err, nth < 1 ? 1 : nth, false};
  g_fault_armed.store(true, std::memory_order_relaxed);
}

void ClearIoFaultForTesting() {
  std::lock_guard lock(g_fault_mu);
  g_fault_armed.store(false, std::memory_order_relaxed);
}

// Stays true between the two halves of ShortThenFail and turns false once the last part has been
// delivered.
bool IoFaultPendingForTesting() { return g_fault_armed.load(std::memory_order_relaxed); }

std::int64_t ReadUpToAt(int fd, std::int64_t offset, void* buffer, std::size_t count) {
  if (!PositionFits(offset, count)) {
    errno = EINVAL;
    return -1;
  }
  return ReadUpToImpl(true, fd, offset, buffer, count);
}

bool ReadExactAt(int fd, std::int64_t offset, void* buffer, std::size_t count) {
  if (!PositionFits(offset, count)) {
    errno = EINVAL;
    return false;
  }
  return ReadExactImpl(true, fd, offset, buffer, count);
}

// Returns how many bytes reached the file even on failure, so the caller can tell how far it got.
// err may be null; otherwise it is set in each case, to 0 on success.
std::size_t WriteAtReportingProgress(int fd, std::int64_t offset, const void* buffer, std::size_t count, int* err) {
  int local = 0;
  int* e = err != nullptr ? err : &local;
  if (!PositionFits(offset, count)) {
    *e = offset < 0 ? EINVAL : EFBIG;
    return 0;
  }
  // The loop only reads through the pointer.
  return TransferLoop(true, true, fd, offset, static_cast<char*>(const_cast<void*>(buffer)), count, e);
}

bool WriteExactAt(int fd, std::int64_t offset, const void* buffer, std::size_t count) {
  int err = 0;
  WriteAtReportingProgress(fd, offset, buffer, count, &err);
  // errno is touched only on failure; on success its value means nothing to the caller.
  if (err != 0) errno = err;
  return err == 0;
}

// Reads from the descriptor's position and advances it. On a blocking pipe it waits until `count`
// bytes have come or the writers have closed their end.
std::int64_t ReadUpTo(int fd, void* buffer, std::size_t count) { return ReadUpToImpl(false, fd, 0, buffer, count); }

bool ReadExact(int fd, void* buffer, std::size_t count) { return ReadExactImpl(false, fd, 0, buffer, count); }

// Writes at the descriptor's position. After a failure the position stands behind the part that
// was written, so repeating the call would not start at the same place.
bool WriteExact(int fd, const void* buffer, std::size_t count) {
  int err = 0;
  TransferLoop(true, false, fd, 0, static_cast<char*>(const_cast<void*>(buffer)), count, &err);
  if (err != 0) errno = err;
  return err == 0;
}

bool SeekTo(int fd, std::int64_t offset) {
  return fd >= 0 && offset >= 0 && ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == offset;
}

// Gives -1 for a descriptor that cannot seek, such as a pipe.
std::int64_t Position(int fd) { return fd >= 0 ? static_cast<std::int64_t>(::lseek(fd, 0, SEEK_CUR)) : -1; }

std::int64_t DescriptorSize(int fd) { return DescriptorInfo(fd).size; }

bool CloseDescriptor(int fd) {
  // Linux releases the descriptor even when close fails; never retry.
  return fd >= 0 && (::close(fd) == 0 || errno == EINTR);
}

// Checks the arguments itself and sets errno, so each false return has an errno to go with it.
bool TruncateDescriptor(int fd, std::int64_t length) {
  if (fd < 0 || length < 0) {
    errno = fd < 0 ? EBADF : EINVAL;
    return false;
  }
  int r;
  do {
    r = ::ftruncate(fd, static_cast<off_t>(length));
  } while (r != 0 && errno == EINTR);
  NoteFileChange();
  return r == 0;
}

// ---------------------------------------------------------------- MappedFile

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      status_(std::exchange(other.status_, FileStatus::NotOpen)) {}

// Unmaps the old range first; pointers into it are invalid after the assignment.
MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    close();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    status_ = std::exchange(other.status_, FileStatus::NotOpen);
  }
  return *this;
}

FileStatus MappedFile::open(const std::string& path) {
  close();
  File file;
  FileStatus st = file.open(path, OpenMode::Read);
  if (st != FileStatus::Ok) return status_ = st;
  // The mapping does not depend on the descriptor once mmap has returned, so the local File may go
  // away.
  return map(file);
}

FileStatus MappedFile::map(File& file) {
  close();
  if (!file.isOpen()) return status_ = FileStatus::NotOpen;
  struct stat st;
  if (::fstat(file.fd(), &st) != 0) return status_ = FileStatusFromErrno(errno);
  if (S_ISDIR(st.st_mode)) return status_ = FileStatus::IsDirectory;
  // mmap refuses a length of 0, so an empty file gets a status of its own and no mapping.
  if (st.st_size <= 0) return status_ = FileStatus::Empty;
  if (static_cast<std::uint64_t>(st.st_size) > SIZE_MAX) return status_ = FileStatus::IoError;
  std::size_t length = static_cast<std::size_t>(st.st_size);
  // The length is fixed here: growth of the file is not seen, and touching pages past the end of a
  // file that has since shrunk raises SIGBUS.
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, file.fd(), 0);
  if (p == MAP_FAILED) {
    status_ = FileStatusFromErrno(errno);
    if (status_ == FileStatus::Ok) status_ = FileStatus::IoError;
    return status_;
  }
  data_ = p;
  size_ = length;
  return status_ = FileStatus::Ok;
}

void MappedFile::populate() const {
  // Reads the pages in ahead of use. The result is ignored because pages that were not loaded now
  // are still loaded on first access.
  if (data_) ::madvise(data_, size_, MADV_POPULATE_READ);
}

// Can be called repeatedly, since data_ is null after the first time.
void MappedFile::close() {
  if (data_) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
  status_ = FileStatus::NotOpen;
}

// ---------------------------------------------------------------- helpers

std::optional<std::string> ReadWholeFile(const std::string& path, FileStatus* status) {
  File file;
  FileStatus st = file.open(path, OpenMode::Read);
  if (st != FileStatus::Ok) {
    if (status) *status = st;
    return std::nullopt;
  }
  std::int64_t size = file.size();
  std::string out;
  // Files such as those under /proc report size 0 and still have content:
  // read until the end in any case.
  std::size_t room = size > 0 ? static_cast<std::size_t>(size) + 1 : 4096;
  // The first room is one byte more than the reported size, so one short read proves the end: size
  // 10 asks for 11, gets 10 and stops. A file reporting 0 but holding 5000 bytes gives 4096, then
  // 904 of the next 65536.
  for (;;) {
    std::size_t have = out.size();
    out.resize(have + room);
    std::int64_t n = file.readAt(have, out.data() + have, room);
    if (n < 0) {
      if (status) *status = file.status();
      // What was read so far is dropped; the caller gets the whole content or none.
      return std::nullopt;
    }
    out.resize(have + static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < room) break;
    room = std::max<std::size_t>(room, 65536);
  }
  if (status) *status = FileStatus::Ok;
  return out;
}

FileStatus WriteFileAtomically(const std::string& path, std::string_view bytes) {
  std::string target = path;
  struct stat lst;
  if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    // Replace the file the link points to, not the link.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  struct stat old;
  bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) return FileStatus::IsDirectory;

  static std::atomic<unsigned> counter{0};
  File tmp;
  std::string tmpPath;
  FileStatus st = FileStatus::AlreadyExists;
  // Process id and counter keep names apart between processes and threads; a name left over from
  // elsewhere makes the exclusive open fail, and the next number is tried. The suffix goes on the
  // target's own path because rename works only within one file system.
  for (int attempt = 0; attempt < 100 && st == FileStatus::AlreadyExists; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp%ld.%u", static_cast<long>(::getpid()), counter.fetch_add(1));
    tmpPath = target + suffix;
    st = tmp.open(tmpPath, OpenMode::CreateExclusive, 0666);
  }
  if (st != FileStatus::Ok) return st;
  // The umask has already cut the bits given to open, so the old file's mode is set explicitly. A
  // new target keeps 0666 less the umask.
  if (existed) ::fchmod(tmp.fd(), old.st_mode & 07777);
  // The content reaches the disk before it takes the target's name: a
  // failed write or sync leaves the target as it was.
  st = tmp.writeAt(0, bytes.data(), bytes.size());
  if (st == FileStatus::Ok) st = tmp.sync();
  // Closed before the rename because some file systems report a failed write only at close.
  if (st == FileStatus::Ok) st = tmp.close();
  if (st != FileStatus::Ok) {
    // Needed after a failed write or sync; after a failed close the object holds no descriptor and
    // this does nothing.
    tmp.close();
    ::unlink(tmpPath.c_str());
    return st;
  }
  // rename swaps the name in one step, so another process opening the target finds the old file or
  // the complete new one.
  if (::rename(tmpPath.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(tmpPath.c_str());
    FileStatus r = FileStatusFromErrno(err);
    return r == FileStatus::Ok ? FileStatus::IoError : r;
  }
  // Then the folder, so that the rename itself survives a power loss.
  return SyncFolder(ParentFolder(target));
}

// Anything that is not a folder counts, devices and sockets included. Links are followed, so a
// dangling link gives false.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the last folder of the path only: a missing parent gives NotFound, and a name already
// taken gives AlreadyExists.
FileStatus CreateDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return FileStatus::Ok;
  const FileStatus st = FileStatusFromErrno(errno);
  return st == FileStatus::Ok ? FileStatus::IoError : st;
}

// Grows `part` one character at a time and makes a folder at each slash and at the end: "a/b"
// makes "a", then "a/b". Existing folders are accepted, so "a//b" works too, and "/" alone
// succeeds without a call. Folders made before a failure stay.
FileStatus CreateDirectories(const std::string& path) {
  if (path.empty()) return FileStatus::NotFound;
  std::string part;
  part.reserve(path.size());
  for (std::size_t i = 0; i <= path.size(); ++i) {
    bool end = i == path.size();
    if (end || path[i] == '/') {
      if (!part.empty() && part != "/") {
        if (::mkdir(part.c_str(), 0777) != 0) {
          int err = errno;
          if (err != EEXIST) return FileStatusFromErrno(err) == FileStatus::Ok ? FileStatus::IoError : FileStatusFromErrno(err);
          if (!DirectoryExists(part)) return FileStatus::NotFound;  // a file is in the way (ENOTDIR)
        }
      }
    }
    if (!end) part.push_back(path[i]);
  }
  return FileStatus::Ok;
}

std::string WorkingFolder() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return buf.data();
    // ERANGE means that the buffer was too small, so it doubles from 4096 up to 1 MiB; any other
    // error, or a longer path, gives an empty string.
    if (errno != ERANGE || buf.size() >= (std::size_t{1} << 20)) return {};
    buf.resize(buf.size() * 2);
  }
}

// access checks with the real user id, not the effective one, and says yes for a writable folder
// as well.
bool IsWritable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

bool PathExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Sets the access and modification times to the same moment, following links. Ordinary nanoseconds
// lie in 0 to 999999999.
bool SetFileTimes(const std::string& path, std::int64_t seconds, long nanoseconds) {
  timespec times[2];
  times[0].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = nanoseconds;
  times[1] = times[0];
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

namespace {

// With a non-zero rc `st` is not read and the default FileInfo goes back. `st` is a reference, so
// callers can fill it in the first argument of the same call whatever the order of evaluation.
FileInfo InfoOf(int rc, const struct stat& st) {
  FileInfo info;
  if (rc != 0) return info;
  info.exists = true;
  info.isRegular = S_ISREG(st.st_mode);
  info.isDirectory = S_ISDIR(st.st_mode);
  info.isSymlink = S_ISLNK(st.st_mode);
  info.size = static_cast<std::int64_t>(st.st_size);
  info.mode = static_cast<unsigned>(st.st_mode & 07777);
  return info;
}

}  // namespace

FileInfo PathInfo(const std::string& path) {
  struct stat st {};
  return InfoOf(::stat(path.c_str(), &st), st);
}

// Describes a symbolic link itself, whereas PathInfo follows it and so reports isSymlink as false.
FileInfo LinkInfo(const std::string& path) {
  struct stat st {};
  return InfoOf(::lstat(path.c_str(), &st), st);
}

FileInfo DescriptorInfo(int fd) {
  struct stat st {};
  return InfoOf(fd < 0 ? -1 : ::fstat(fd, &st), st);
}

bool CopyOwnerAndMode(int fromFd, int toFd) {
  struct stat st {};
  if (::fstat(fromFd, &st) != 0) return false;
  // The owner is set before the mode because changing it can clear the set-user-ID and
  // set-group-ID bits. EPERM is accepted, since an ordinary user may not give files away; the mode
  // is still copied.
  if (::fchown(toFd, st.st_uid, st.st_gid) != 0 && errno != EPERM) return false;
  return ::fchmod(toFd, st.st_mode & 07777) == 0;
}

long ProcessId() { return static_cast<long>(::getpid()); }

// mkostemp writes the chosen name over the six X characters, so the path must be a modifiable
// string. The name is removed at once, and the space is freed when the last descriptor closes. The
// caller owns the returned descriptor.
int CreateUnnamedFile(const std::string& folder) {
  std::string path = folder + "/ZRBXXXXXX";
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  ::fchmod(fd, 0644);
  ::unlink(path.c_str());
  return fd;
}

// unlink removes a symbolic link rather than its target and does not remove folders.
FileStatus RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return FileStatus::Ok;
  FileStatus st = FileStatusFromErrno(errno);
  return st == FileStatus::Ok ? FileStatus::IoError : st;
}

}  // namespace plat
