// A fresh folder under the system's temporary folder ($TMPDIR, else /tmp),
// removed with all its contents when it goes out of scope; an environment
// variable set for one scope; whole-file byte reads and writes; a picture of
// every file in a folder, to show that a call changed nothing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace krv_testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  std::string operator/(std::string_view name) const { return file(name); }

 private:
  std::string path_;
};

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Writes the file anew with exactly these bytes; throws when it cannot.
void WriteBytes(const std::string& path, std::string_view bytes);
// The whole file, or empty when it cannot be read.
std::string ReadBytes(const std::string& path);

// Every file of a folder (not its subfolders) by name, with its length and,
// up to `max_bytes`, its bytes: a file longer than that (a sparse file a
// hostile header grew, say) is pictured by its length alone. Two pictures
// compare equal when no file was made, removed, grown, cut or changed.
using FolderFiles = std::map<std::string, std::pair<std::uintmax_t, std::string>>;
FolderFiles SnapshotFolder(const std::string& dir, std::uintmax_t max_bytes = std::uintmax_t{64} << 20);

}  // namespace krv_testing
