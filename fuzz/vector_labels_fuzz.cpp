// Vector sets, the label file: the input replaces it beside a valid
// set's other files, and the set is read as a program reads it.
#include "fuzz/vector_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzSetFile(&VEC_NAME::labelPath, data, size);
  return 0;
}
