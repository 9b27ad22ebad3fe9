// The number of file descriptors the process holds open, so that a test
// can show that a call closed everything it opened.
#pragma once

#include <filesystem>

namespace fdtest {

inline int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

}  // namespace fdtest
