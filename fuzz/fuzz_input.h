// Shared by the fuzz targets: a scratch folder per process, in which each
// input is written as the file a reader expects, a quiet message presenter
// so that refusals reported by message box do not flood the log, and the
// check that a refused write leaves its file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

// The process's scratch folder, made on first use and removed at exit.
const std::string& Folder();

// Path of `name` in the scratch folder.
std::string PathOf(const std::string& name);

// Writes `size` bytes as file `name` in the scratch folder (replacing it);
// its path.
std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size);

// The bytes of the file at `path`, read in one piece (none when it cannot
// be read).
std::string ReadFileBytes(const std::string& path);

// Runs `call`, a write to the file at `path`, and returns its result. A
// refused write (a negative result) leaves the file byte for byte as it
// was: when it does not, the process aborts, naming `what` on stderr.
int RefusalKeepsFile(const char* what, const std::string& path, const std::function<int()>& call);

// The same for a write to several files: a refusal leaves every one of them
// (a file that was not there is not there after it either).
int RefusalKeepsFile(const char* what, const std::vector<std::string>& paths, const std::function<int()>& call);

}  // namespace fuzz
