// Running an independent tool from a test: its standard output, with the
// exit status noted when it is not 0. A test states the tools it runs first
// (KRV_NEED_TOOL).
#pragma once

#include <cstdio>
#include <string>

#include "testing/machine_needs.h"

namespace vectest {

inline std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int status = ::pclose(pipe);
  if (status != 0) out += "\n[exit status " + std::to_string(status) + "]";
  return out;
}

}  // namespace vectest
