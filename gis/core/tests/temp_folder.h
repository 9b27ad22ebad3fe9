// A fresh folder under the system's temporary folder, removed with all its
// contents when the test ends (from the shared test kit), and whole-file text
// reads and writes.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "testing/temp_folder.h"

namespace krv_test {

using krv_testing::TempFolder;

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace krv_test
