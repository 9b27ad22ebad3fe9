// Vector sets, the post-processing steps: the input replaces the object
// file (first byte even) or the vertex file (odd) of a valid set, and the
// set is validated, checked for node connections, searched for islands and
// for repeated areas; a search that is refused leaves the set's files as
// they were. The set's files are put back afterwards.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/vector_set.h"
#include "gis/vector/vec_topology.h"

namespace {

std::string Slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const char* path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Files {
  std::string object, vertex, label;
};

const Files& Valid() {
  static const Files files = [] {
    const VEC_NAME& names = fuzz::ValidSet();
    return Files{Slurp(names.objectPath), Slurp(names.vertexPath), Slurp(names.labelPath)};
  }();
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const VEC_NAME& names = fuzz::ValidSet();
  const Files& valid = Valid();
  const bool object = data[0] % 2 == 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // The object file names its companions: the valid set's names replace the
  // input's, so that the companions are found.
  if (object && bytes.size() >= vec::kNamesOffset + vec::kNamesBytes) {
    bytes.replace(vec::kNamesOffset, vec::kNamesBytes, fuzz::ValidNamesBlock());
  }
  Put(object ? names.objectPath : names.vertexPath, bytes);
  static double work[512];
  static std::int32_t pairs[16];
  int failing = 0;
  VOB_CK(&names, &failing);
  NODE_CK(&names);
  const std::vector<std::string> files = {names.objectPath, names.vertexPath, names.labelPath};
  fuzz::RefusalKeepsFile("ISLANDS", files, [&] { return ISLANDS(&names, work, sizeof work, pairs, sizeof pairs); });
  fuzz::RefusalKeepsFile("VO_DelRepeatObjects", files,
                         [&] { return VO_DelRepeatObjects(&names, work, sizeof work, pairs, sizeof pairs); });
  Put(names.objectPath, valid.object);
  Put(names.vertexPath, valid.vertex);
  Put(names.labelPath, valid.label);
  return 0;
}
