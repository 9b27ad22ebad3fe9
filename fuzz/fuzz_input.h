// Shared by the fuzz targets: a scratch folder per process, in which each
// input is written as the file a reader expects, and a quiet message
// presenter so that refusals reported by message box do not flood the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The process's scratch folder, made on first use and removed at exit.
const std::string& Folder();

// Path of `name` in the scratch folder.
std::string PathOf(const std::string& name);

// Writes `size` bytes as file `name` in the scratch folder (replacing it);
// its path.
std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
