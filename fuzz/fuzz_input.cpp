// Scratch folder, quiet message boxes and the refused-write check of the
// fuzz targets.
#include "fuzz/fuzz_input.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "platform/base/msgbox.h"

namespace fuzz {
namespace {

// Answers every box with its default answer, silently.
class QuietPresenter : public plat::MessagePresenter {
 public:
  int messageBox(const plat::MessageBoxCall& call) override { return plat::DefaultAnswer(call.flags); }
  void beep(UINT) override {}
};

std::string MakeFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/krv-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  static QuietPresenter quiet;
  plat::SetMessagePresenter(&quiet);
  // A write past the runner's file-size cap ends the run as a crash does,
  // so that the input that asked for it is kept (the fuzzer's own handling
  // of the signal only stops the run).
  std::signal(SIGXFSZ, [](int) { std::abort(); });
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
  });
  return pattern;
}

}  // namespace

const std::string& Folder() {
  // Kept to the very end of the process: the folder is removed at exit.
  static const std::string* folder = new std::string(MakeFolder());
  return *folder;
}

std::string PathOf(const std::string& name) { return Folder() + "/" + name; }

std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = PathOf(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out.flush()) std::abort();
  return path;
}

std::string ReadFileBytes(const std::string& path) {
  std::error_code ec;
  const auto length = std::filesystem::file_size(path, ec);
  std::string bytes(ec ? 0 : length, '\0');
  std::ifstream in(path, std::ios::binary);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) bytes.clear();
  return bytes;
}

int RefusalKeepsFile(const char* what, const std::string& path, const std::function<int()>& call) {
  return RefusalKeepsFile(what, std::vector<std::string>{path}, call);
}

int RefusalKeepsFile(const char* what, const std::vector<std::string>& paths, const std::function<int()>& call) {
  // Each file's bytes, none for a file that is not there.
  std::vector<std::optional<std::string>> before;
  for (const std::string& path : paths) {
    std::error_code ec;
    before.push_back(std::filesystem::exists(path, ec) ? std::optional(ReadFileBytes(path)) : std::nullopt);
  }
  const int rc = call();
  if (rc >= 0) return rc;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // The length first: a file grown far out is not read back.
    std::error_code ec;
    const auto length = std::filesystem::file_size(paths[i], ec);
    const bool kept = before[i] ? !ec && length == before[i]->size() && ReadFileBytes(paths[i]) == *before[i]
                                : !std::filesystem::exists(paths[i], ec);
    if (!kept) {
      std::fprintf(stderr, "%s refused (%d) but changed %s\n", what, rc, paths[i].c_str());
      std::abort();
    }
  }
  return rc;
}

}  // namespace fuzz
