// Files: an RAII descriptor with positional reads and writes, space
// reservation, a read-only mapping, and whole-file helpers.
//
// Every operation reports what went wrong as a FileStatus (and keeps the
// errno of the last failure), so that callers can turn a full disk, a
// missing file or an empty file into their own error codes.
#pragma once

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
// the old or the new content, never half of it. The file keeps the mode of
// the file it replaces (0666 & ~umask when new).
FileStatus WriteFileAtomically(const std::string& path, std::string_view bytes);

bool FileExists(const std::string& path);       // exists and is not a folder
bool DirectoryExists(const std::string& path);  // exists and is a folder
// Creates a folder and its missing parents; Ok when it exists already.
FileStatus CreateDirectories(const std::string& path);
FileStatus RemoveFile(const std::string& path);

// Changes made to files by this process: every write, truncation or
// reservation through File (and through the other writers of files that
// readers keep copies of) counts one. A reader that keeps file data notes
// the count before it reads and may use the data again while the count is
// unchanged, as far as this process's own writes are concerned.
std::uint64_t FileChangeCount();
void NoteFileChange();

// Test seam: replaces the fallocate(2) call of File::reserve (nullptr
// restores it), so that tests can simulate a full disk or a file system
// without fallocate. Returns the previous hook.
using FallocateFunction = int (*)(int fd, std::int64_t offset, std::int64_t length);
FallocateFunction SetFallocateForTesting(FallocateFunction function);

}  // namespace plat
