// libFuzzer target: the template reader on arbitrary "ProjWizard.ini" bytes.
// The input goes into one scratch file per process; Proj_Read must return
// the 46 records, each with its text fields and spare tail in bounds,
// whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "projtools/proj_templates.h"

namespace {

const std::string& ScratchPath() {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz_proj_wizard_ini_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = ScratchPath();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  GEO_REC recs[47];
  std::memset(recs, 0xA5, sizeof recs);
  if (Proj_Read(path.c_str(), recs, 46) != 46) std::abort();
  // The record past the capacity is untouched; the spare tails stay zero.
  const auto* guard = reinterpret_cast<const unsigned char*>(&recs[46]);
  for (std::size_t i = 0; i < sizeof(GEO_REC); ++i)
    if (guard[i] != 0xA5) std::abort();
  for (int r = 0; r < 46; ++r) {
    const auto* tail = reinterpret_cast<const unsigned char*>(&recs[r]) + 328;
    for (int i = 0; i < 184; ++i)
      if (tail[i] != 0) std::abort();
    if (recs[r].geo_revision[3] != ' ') std::abort();
  }
  return 0;
}
