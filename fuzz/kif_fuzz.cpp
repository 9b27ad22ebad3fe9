// KIF raster files through C_KIF: open (a 3.0 file is upgraded first), the
// headers and records, every line of every channel and the tile chain.
#include "fuzz/fuzz_input.h"
#include "fuzz/kif_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.ZRB_QIF", data, size);
  fuzz::ReadKif(path.c_str(), static_cast<std::int64_t>(size));
  return 0;
}
