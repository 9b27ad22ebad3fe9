/*
 * Gives tests files and environment settings that are undone by destructors, plus byte-exact file
 * access. Failures to create the folder or write a file throw, while a failed read just yields an
 * empty string.
 */
#include "testing/temp_folder.h"

#include <ftw.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace krv_testing {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/krv_test.XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern then holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

// FTW_DEPTH visits contents before their folder, which can only be removed once empty; FTW_PHYS
// removes symbolic links without following them.
TempFolder::~TempFolder() {
  ::nftw(
      path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // Copied, since setenv may invalidate the pointer; an empty old value stays distinct from an
  // unset one.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) ::setenv(name, value->c_str(), 1);
  else ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
  else ::unsetenv(name_.c_str());
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; it also reports errors
  // from flushing the buffer.
  if (std::fclose(f) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return {};
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

FolderFiles SnapshotFolder(const std::string& dir, std::uintmax_t max_bytes) {
  FolderFiles files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    const std::uintmax_t length = e.file_size();
    // A file of exactly max_bytes is still read.
    files[e.path().filename().string()] = {length, length <= max_bytes ? ReadBytes(e.path().string()) : std::string()};
  }
  return files;
}

}  // namespace krv_testing
