// Projection templates: Proj_Read on any "ProjWizard.ini" bytes must return
// the 46 records, each with its text fields and spare tail in bounds, and
// write nothing past the capacity it is given.
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "projtools/proj_templates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("ProjWizard.ini", data, size);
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
