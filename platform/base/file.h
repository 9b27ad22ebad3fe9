// Files: an RAII descriptor with positional reads and writes, space
// reservation, a read-only mapping, and whole-file helpers.
//
// Every operation reports what went wrong as a FileStatus (and keeps the
// errno of the last failure), so that callers can turn a full disk, a
// missing file or an empty file into their own error codes.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

enum class FileStatus {
  Ok,
  NotFound,       // the file (or a folder on its path) does not exist
  AlreadyExists,  // exclusive create found the file
  AccessDenied,   // permissions, read-only file system
  IsDirectory,    // the path names a folder
  NoSpace,        // the disk (or quota) is full
  Empty,          // a mapping of a file of size 0
  EndOfFile,      // a read that had to fill its buffer met the end of the file
  NotOpen,        // the descriptor is not open
  IoError,        // anything else (see File::lastErrno)
};

const char* FileStatusText(FileStatus status);
FileStatus FileStatusFromErrno(int err);

enum class OpenMode {
  Read,             // existing file, read only
  ReadWrite,        // existing file, read and write
  OpenOrCreate,     // read and write; created when missing, kept otherwise
  CreateTruncate,   // read and write; created when missing, emptied otherwise
  CreateExclusive,  // read and write; fails with AlreadyExists when present
};

class File {
 public:
  File() = default;
  File(const std::string& path, OpenMode mode, unsigned permissions = 0666) { open(path, mode, permissions); }
  ~File() { close(); }
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Closes what was open, then opens; the descriptor is close-on-exec.
  FileStatus open(const std::string& path, OpenMode mode, unsigned permissions = 0666);
  // Closes; reports a failing close (a late write error) as its status.
  FileStatus close();

  bool isOpen() const { return fd_ >= 0; }
  explicit operator bool() const { return isOpen(); }
  int fd() const { return fd_; }
  // Gives up ownership of the descriptor.
  int release();

  // The status and errno of the last failed operation (Ok/0 after success).
  FileStatus status() const { return status_; }
  int lastErrno() const { return errno_; }

  // Reads up to `count` bytes at `offset`, looping over short reads and
  // EINTR; fewer bytes only at the end of the file. -1 on error.
  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t count);
  // Reads exactly `count` bytes; EndOfFile when the file is shorter.
  FileStatus readExactAt(std::uint64_t offset, void* buffer, std::size_t count);
  // Writes all `count` bytes at `offset`, looping over short writes and EINTR.
  FileStatus writeAt(std::uint64_t offset, const void* buffer, std::size_t count);

  // Size in bytes, -1 on error.
  std::int64_t size();
  FileStatus truncate(std::uint64_t length);
  // Allocates disk blocks so that the file holds at least `bytes` bytes that
  // later writes cannot fail to place. A full disk gives NoSpace and leaves
  // the file at its former size (no sparse tail). File systems without
  // fallocate fall back to writing zeros.
  FileStatus reserve(std::uint64_t bytes);
  // The fallback of reserve: writes zeros from the current end of the file
  // up to `bytes`; on a full disk the file is cut back to its former size.
  FileStatus reserveByWritingZeros(std::uint64_t bytes);
  // Flushes data and metadata to the disk.
  FileStatus sync();

 private:
  FileStatus fail(int err);
  FileStatus ok();

  int fd_ = -1;
  FileStatus status_ = FileStatus::NotOpen;
  int errno_ = 0;
};

// A read-only private mapping of a whole file. An empty file is reported as
// Empty (there is nothing to map), a missing or unreadable one as NotFound /
// AccessDenied / IsDirectory.
class MappedFile {
 public:
  MappedFile() = default;
  explicit MappedFile(const std::string& path) { open(path); }
  ~MappedFile() { close(); }
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  FileStatus open(const std::string& path);
  // Maps the whole of an open file (its descriptor stays the caller's).
  FileStatus map(File& file);
  void close();

  bool isMapped() const { return data_ != nullptr; }
  explicit operator bool() const { return isMapped(); }
  FileStatus status() const { return status_; }
  const std::byte* data() const { return static_cast<const std::byte*>(data_); }
  const char* chars() const { return static_cast<const char*>(data_); }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {chars(), size_}; }
  // Sets up the page tables of the whole mapping in one call, for a caller
  // that is about to read all of it: far cheaper than one fault per page. A
  // hint only: a kernel without it ignores it.
  void populate() const;

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  FileStatus status_ = FileStatus::NotOpen;
};

// Whole-file helpers.
// Reads a whole file; nullopt (and *status) on failure. An empty file is an
// empty string, not a failure.
std::optional<std::string> ReadWholeFile(const std::string& path, FileStatus* status = nullptr);
// Replaces a file's content safely: writes a temporary file in the same
// folder, syncs it and renames it over the target, so a reader sees either
// the old or the new content, never half of it; then syncs the folder, so
// that the new content is the one found after a power loss. A failed write
// or sync of the temporary file removes it and leaves the target as it was;
// a failed sync of the folder is reported too, the new content then in
// place (a folder that cannot be opened to sync is taken as synced). The
// file keeps the mode of the file it replaces (0666 & ~umask when new).
FileStatus WriteFileAtomically(const std::string& path, std::string_view bytes);

bool FileExists(const std::string& path);       // exists and is not a folder
bool PathExists(const std::string& path);       // exists, file or folder
bool DirectoryExists(const std::string& path);  // exists and is a folder
// Creates one folder (its parent must exist); AlreadyExists when the name
// is taken, by a folder or anything else.
FileStatus CreateDirectory(const std::string& path);
// Creates a folder and its missing parents; Ok when it exists already.
FileStatus CreateDirectories(const std::string& path);
FileStatus RemoveFile(const std::string& path);
// The process's working folder ("" when it cannot be told).
std::string WorkingFolder();
// The file or folder exists and this process may write to it.
bool IsWritable(const std::string& path);
// Sets a file's access and modification times to `seconds` since 1970 and
// `nanoseconds` (0 to 999,999,999) after them.
bool SetFileTimes(const std::string& path, std::int64_t seconds, long nanoseconds);
// What the file system tells about a file or folder. `exists` false (and
// the rest left as they are) when it cannot be looked at.
struct FileInfo {
  bool exists = false;
  bool isRegular = false;
  bool isDirectory = false;
  bool isSymlink = false;  // only from LinkInfo
  std::int64_t size = -1;
  unsigned mode = 0;  // permission bits (07777)
};
FileInfo PathInfo(const std::string& path);  // follows symbolic links
FileInfo LinkInfo(const std::string& path);  // a symbolic link itself
FileInfo DescriptorInfo(int fd);
// Gives the file of `toFd` the permission bits of the file of `fromFd`, and
// its owner and group where the process may give them (where it may not,
// the file stays the caller's). False when a step failed otherwise.
bool CopyOwnerAndMode(int fromFd, int toFd);
// This process's id, for names of temporary files that other processes
// must not pick as well.
long ProcessId();
// Creates a file in `folder` that has no name (removed from the folder at
// once: it lives until its descriptor is closed); the descriptor, or -1.
int CreateUnnamedFile(const std::string& folder);

// Changes made to files by this process: every write, truncation or
// reservation through File (and through the other writers of files that
// readers keep copies of) counts one. A reader that keeps file data notes
// the count before it reads and may use the data again while the count is
// unchanged, as far as this process's own writes are concerned.
std::uint64_t FileChangeCount();
void NoteFileChange();

// Transfers on borrowed descriptors: the descriptor stays the caller's (it
// is neither closed nor owned). Every read and write of a file in the
// system goes through these and File, which loop over short transfers and
// EINTR once for all. Failures return false / -1 with errno set (0 when a
// read that had to fill its buffer met the end of the file); a negative
// offset fails with EINVAL. Writes count as changes (FileChangeCount).
//
// Reads up to `count` bytes at `offset`; fewer only at the end of the file.
std::int64_t ReadUpToAt(int fd, std::int64_t offset, void* buffer, std::size_t count);
bool ReadExactAt(int fd, std::int64_t offset, void* buffer, std::size_t count);
bool WriteExactAt(int fd, std::int64_t offset, const void* buffer, std::size_t count);
// Writes at `offset` until all `count` bytes are in or a call fails; returns
// how many bytes reached the file, and in *err the errno of the failure (0
// when all went in; ENOSPC when a call made no progress).
std::size_t WriteAtReportingProgress(int fd, std::int64_t offset, const void* buffer, std::size_t count, int* err);

// The same at the descriptor's file position, which moves past the bytes.
std::int64_t ReadUpTo(int fd, void* buffer, std::size_t count);
bool ReadExact(int fd, void* buffer, std::size_t count);
bool WriteExact(int fd, const void* buffer, std::size_t count);

// Moves the file position; true when it came to rest at `offset`.
bool SeekTo(int fd, std::int64_t offset);
// The file position, -1 on error.
std::int64_t Position(int fd);
// Size in bytes of the descriptor's file, -1 on error.
std::int64_t DescriptorSize(int fd);
// What tells whether a file changed: which file it is, its size and the
// later of its modification and status-change times (ns). `size` is -1
// when the descriptor cannot be looked at.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;
  std::int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp DescriptorStamp(int fd);
// True when both paths name one existing file (same device and inode,
// symbolic links followed).
bool SameFile(const std::string& a, const std::string& b);
// open(2) with the flags of `mode`, close-on-exec, over EINTR; -1 (errno
// set) on failure. Unlike File::open it does not refuse a folder opened for
// reading: callers that take any descriptor find out when they read.
int OpenDescriptor(const std::string& path, OpenMode mode, unsigned permissions = 0666);
// Closes a descriptor handed over by OpenDescriptor (or File::release);
// false when the close failed or the descriptor was negative.
bool CloseDescriptor(int fd);
// Cuts (or extends) the descriptor's file to `length` bytes.
bool TruncateDescriptor(int fd, std::int64_t length);

// Test seam: makes the n-th read or write call from now (counting the
// system calls of every transfer above and of File) misbehave, once. Off
// (the default) it costs one relaxed atomic load per call. Process-wide:
// tests that use it must not run transfers on other threads meanwhile.
enum class IoDirection { Read, Write, Either };
enum class IoFault {
  Fail,           // the call fails with `err`
  Short,          // the call moves about half of what it was asked
  ShortThenFail,  // the call moves about half, the next matching call fails with `err`
};
void InjectIoFaultForTesting(IoDirection direction, int nth, IoFault fault, int err = EIO);
void ClearIoFaultForTesting();
// True while an injected fault has not yet fired.
bool IoFaultPendingForTesting();

// Arms a fault for one scope and clears what is left of it at the end.
class ScopedIoFault {
 public:
  ScopedIoFault(IoDirection direction, int nth, IoFault fault, int err = EIO) {
    InjectIoFaultForTesting(direction, nth, fault, err);
  }
  ~ScopedIoFault() { ClearIoFaultForTesting(); }
  ScopedIoFault(const ScopedIoFault&) = delete;
  ScopedIoFault& operator=(const ScopedIoFault&) = delete;
  // True once the fault (both halves of ShortThenFail) has happened.
  bool fired() const { return !IoFaultPendingForTesting(); }
};

// Test seam: replaces the fallocate(2) call of File::reserve (nullptr
// restores it), so that tests can simulate a full disk or a file system
// without fallocate. Returns the previous hook.
using FallocateFunction = int (*)(int fd, std::int64_t offset, std::int64_t length);
FallocateFunction SetFallocateForTesting(FallocateFunction function);

}  // namespace plat
