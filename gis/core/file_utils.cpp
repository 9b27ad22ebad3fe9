// File and folder utilities, the library's folder and strings, and the
// report file.
#include "gis/core/file_utils.h"

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/library_state.h"
#include "gis/core/report_line.h"
#include "platform/base/file.h"
#include "platform/base/strtable.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = (tmp != nullptr && tmp[0] != '\0') ? tmp : "/tmp";
  while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
  return folder;
}

// Writes '\' as '/'.
std::string WithSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool IsDirectory(const std::string& path) { return plat::PathInfo(path).isDirectory; }

// The last name handed out by NEW_FILE: names come from the processor clock,
// and a later call never takes a name at or below the last one, so that two
// calls within one clock tick still get different names.
// The clock counts microseconds here, so its value is cut to 32 bits to keep
// the eight-digit form.
std::atomic<std::uint32_t> g_last_file_stamp{0};

std::uint32_t NextFileStamp() {
  const auto now = static_cast<std::uint32_t>(static_cast<unsigned long>(std::clock()));
  std::uint32_t last = g_last_file_stamp.load();
  std::uint32_t next;
  do {
    next = now > last ? now : last + 1;
  } while (!g_last_file_stamp.compare_exchange_weak(last, next));
  return next;
}

// Lists the names in a folder, without "." and "..". False when the folder
// cannot be read.
bool ListFolder(const std::string& folder, std::vector<std::string>* names) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  ::closedir(dir);
  return true;
}

// A folder that is not a symbolic link.
bool IsRealDirectory(const std::string& path) {
  return plat::LinkInfo(path).isDirectory;
}

// Copies a file to a new place with its permission bits (for moves between
// file systems, where a rename cannot work).
bool CopyFile(const std::string& from, const std::string& to) {
  plat::File in(from, plat::OpenMode::Read);
  if (!in) return false;
  plat::File out(to, plat::OpenMode::CreateTruncate, plat::DescriptorInfo(in.fd()).mode);
  if (!out) return false;
  std::vector<char> buffer(65536);
  bool ok = true;
  for (std::uint64_t at = 0;;) {
    const std::int64_t got = in.readAt(at, buffer.data(), buffer.size());
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (out.writeAt(at, buffer.data(), static_cast<std::size_t>(got)) != plat::FileStatus::Ok) {
      ok = false;
      break;
    }
    at += static_cast<std::uint64_t>(got);
  }
  if (out.close() != plat::FileStatus::Ok) ok = false;
  if (!ok) plat::RemoveFile(to);
  return ok;
}

// Renames a file; across file systems it is copied and the original removed.
bool MoveFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  return CopyFile(from, to) && plat::RemoveFile(from) == plat::FileStatus::Ok;
}

}  // namespace

extern "C" {

KRV_API int NEW_FILE(char* out, const char* folder, const char* ext) {
  // Extension: the characters of ext without dots, up to the first
  // character below blank or above 'z'.
  std::string extension;
  for (int i = 0; ext != nullptr && ext[i] != '\0' && extension.size() < 256; ++i) {
    const auto c = static_cast<unsigned char>(ext[i]);
    if (c < ' ' || c > 'z') break;
    if (c != '.') extension.push_back(static_cast<char>(c));
  }
  if (extension.empty()) extension = "ZRB";

  std::string dir;
  for (int i = 0; folder != nullptr && folder[i] != '\0' && dir.size() < 256; ++i) {
    const auto c = static_cast<unsigned char>(folder[i]);
    if (c < ' ' || c == 0x7F) break;
    dir.push_back(static_cast<char>(c));
  }
  dir = WithSlashes(dir);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.empty()) dir = TempFolder();
  if (dir != "/") dir.push_back('/');

  for (;;) {
    char name[16];
    std::snprintf(name, sizeof name, "%08lX", static_cast<unsigned long>(NextFileStamp()));
    const std::string path = dir + name + "." + extension;
    if (path.size() >= 260) return krv::kErrTempCreate;
    const int fd = plat::OpenDescriptor(path, plat::OpenMode::CreateExclusive, 0644);
    if (fd >= 0) {
      plat::CloseDescriptor(fd);
      std::memcpy(out, path.c_str(), path.size() + 1);
      return 0;
    }
    if (errno == ENOENT || errno == ENOTDIR) return krv::kErrBadParam;
    if (errno != EEXIST) return krv::kErrTempCreate;
  }
}

KRV_API int NEW_TEMP() {
  // Removed from its folder at once: the file lives until its descriptor is closed.
  const int fd = plat::CreateUnnamedFile(TempFolder());
  return fd >= 0 ? fd : krv::kErrTempCreate;
}

KRV_API int MakeDir(const char* path_in) {
  if (path_in == nullptr) return krv::kErrFunction;
  std::string path = WithSlashes(path_in);
  if (path.size() > 255) return krv::kErrFunction;
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) return krv::kErrFunction;

  // The root: up to and including the first separator; for a path that
  // begins with two separators, up to the separator after the server name.
  std::size_t root_end = path.find('/');
  if (path.compare(0, 2, "//") == 0) root_end = path.find('/', 2);
  if (root_end == std::string::npos || root_end + 1 >= path.size()) return krv::kErrFunction;
  std::string done = path.substr(0, root_end + 1);
  if (!IsDirectory(done)) return krv::kErrFunction;

  std::size_t start = root_end + 1;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      if (done.back() != '/') done.push_back('/');
      done.append(path, start, end - start);
      if (!IsDirectory(done) && plat::CreateDirectory(done) != plat::FileStatus::Ok) return krv::kErrFunction;
    }
    start = end + 1;
  }
  return 0;
}

KRV_API int MoveDir(const char* from_in, const char* to_in) {
  if (from_in == nullptr || to_in == nullptr) return krv::kErrFunction;
  std::string from = WithSlashes(from_in);
  std::string to = WithSlashes(to_in);
  while (from.size() > 1 && from.back() == '/') from.pop_back();
  while (to.size() > 1 && to.back() == '/') to.pop_back();

  if (!plat::LinkInfo(to).exists) {
    // On one file system the folder is simply renamed; across file systems
    // the target is created and the entries moved one by one.
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    if (errno != EXDEV) return krv::kErrFunction;
    if (plat::CreateDirectory(to) != plat::FileStatus::Ok) return krv::kErrFunction;
  }

  std::vector<std::string> names;
  if (!ListFolder(from, &names)) return krv::kErrFunction;
  for (const std::string& name : names) {
    const std::string source = from + "/" + name;
    const std::string target = to + "/" + name;
    if (IsRealDirectory(source)) {
      if (name[0] == '.') continue;
      const int rc = MoveDir(source.c_str(), target.c_str());
      if (rc != 0) return rc;
    } else if (!MoveFile(source, target)) {
      // A file of that name in the target is replaced.
      if (plat::RemoveFile(target) != plat::FileStatus::Ok || !MoveFile(source, target)) return krv::kErrFunction;
    }
  }
  return ::rmdir(from.c_str()) == 0 ? 0 : krv::kErrFunction;
}

KRV_API int RemoveDirs(const char* path_in) {
  if (path_in == nullptr) return krv::kErrFunction;
  std::string path = WithSlashes(path_in);
  while (path.size() > 1 && path.back() == '/') path.pop_back();

  std::vector<std::string> names;
  if (!ListFolder(path, &names)) return krv::kErrFunction;
  for (const std::string& name : names) {
    const std::string entry = path + "/" + name;
    if (IsRealDirectory(entry)) {
      if (name[0] == '.') continue;
      const int rc = RemoveDirs(entry.c_str());
      if (rc != 0) return rc;
    } else if (plat::RemoveFile(entry) != plat::FileStatus::Ok) {
      return krv::kErrFunction;
    }
  }
  // A folder cannot be removed while it is the working folder.
  char* cwd = ::getcwd(nullptr, 0);
  char* real = ::realpath(path.c_str(), nullptr);
  if (cwd != nullptr && real != nullptr && std::strcmp(cwd, real) == 0) {
    if (::chdir("..") != 0) {
      std::free(cwd);
      std::free(real);
      return krv::kErrFunction;
    }
  }
  std::free(cwd);
  std::free(real);
  return ::rmdir(path.c_str()) == 0 ? 0 : krv::kErrFunction;
}

KRV_API int ValidateFileName(const char* name, const char* ext, unsigned flags) {
  const bool no_folders = (flags & 1u) != 0;
  const std::string text = name != nullptr ? name : "";
  if (no_folders && text.find_first_of("\\/") != std::string::npos) return 2;
  if (ext != nullptr) {
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos || text.compare(dot, std::string::npos, ext) != 0) return 1;
  }
  if (text.size() > 256) return 1;

  static const char* const kDevices[] = {"aux", "con", "prn", "nul", "com1", "com2",
                                         "com3", "lpt1", "lpt2", "lpt3", "clock"};
  // A device name at `start`: alone, or followed by a separator or a dot.
  auto device_at = [&text](std::size_t start) {
    for (const char* device : kDevices) {
      const std::size_t n = std::strlen(device);
      if (text.size() - start < n || strncasecmp(text.c_str() + start, device, n) != 0) continue;
      if (start + n == text.size()) return true;
      const char next = text[start + n];
      if (IsSeparator(next) || next == '.') return true;
    }
    return false;
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c > 127 || c == '"' || c == '<' || c == '>' || c == '|') return 1;
    if (i > 1 && IsSeparator(text[i]) && IsSeparator(text[i - 1])) return 1;
    if (c == ':' && (i != 1 || no_folders)) return 1;
    if ((i == 0 || IsSeparator(text[i - 1]) || text[i - 1] == '.') && device_at(i)) return 1;
  }
  if (text.find_first_not_of('.') == std::string::npos) return 1;
  return 0;
}

KRV_API int Get_DLL_Dir(char* out) {
  const std::string path = WithSlashes(krv::MainModulePath());
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::memcpy(out, dir.c_str(), dir.size() + 1);
  return static_cast<int>(dir.size());
}

KRV_API const char* Load_DLL_String(int id) {
  static char buffer[128];
  std::memset(buffer, 0, sizeof buffer);
  if (id >= 0) LoadString(krv::MainModule(), static_cast<UINT>(id), buffer, sizeof buffer);
  return buffer;
}

}  // extern "C"

namespace {
std::FILE* g_report = nullptr;
}

extern "C" {

KRV_API int PF_WRITE(const char* path, const char* text, int len) {
  if (g_report == nullptr) {
    if (path == nullptr || (g_report = std::fopen(path, "a")) == nullptr) return krv::kErrReportOpen;
  }
  if (len < 0) {
    std::fclose(g_report);
    g_report = nullptr;
    return 0;
  }
  const std::size_t limit = static_cast<std::size_t>(std::min(len, 253));
  const std::size_t n = text != nullptr ? strnlen(text, limit) : 0;
  const bool ok = std::fwrite(text, 1, n, g_report) == n && std::fputc('\n', g_report) != EOF &&
                  std::fflush(g_report) == 0;
  if (!ok) {
    std::fclose(g_report);
    g_report = nullptr;
    return krv::kErrReportIo;
  }
  return 0;
}

KRV_API int PF_DATE(const char* path, const char* title) {
  const std::string blank(krv::kReportLineWidth, ' ');
  const int rc = PF_WRITE(path, blank.c_str(), krv::kReportLineWidth);
  if (rc != 0) return rc;
  const std::time_t now = std::time(nullptr);
  std::tm utc {};
  ::gmtime_r(&now, &utc);
  const std::string line = krv::ReportDateLine(title, utc);
  return PF_WRITE(path, line.c_str(), krv::kReportLineWidth);
}

}  // extern "C"
