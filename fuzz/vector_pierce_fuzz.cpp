// Piercing a vector layer at map points: the first input byte picks the
// file of a valid set that the rest replaces (0 the object file, otherwise
// the vertex file); the layer is then pierced at points inside, beside and
// far from its objects, with radii from 0 to beyond the map.
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/vector_set.h"
#include "gis/display/gis_layers.h"
#include "gis/display/value_query.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The valid set as the layer "set" of a GIS, and its files' bytes.
struct Layer {
  bool ready = false;
  std::string object, vertex;
};

const Layer& ValidLayer() {
  static const Layer layer = [] {
    Layer l;
    const VEC_NAME& names = fuzz::ValidSet();
    l.object = ReadAll(names.objectPath);
    l.vertex = ReadAll(names.vertexPath);
    l.ready = GIS_Create(nullptr) == 0 && GIS_Insert("set", names.objectPath, 0) == 1;
    return l;
  }();
  return layer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Layer& layer = ValidLayer();
  if (!layer.ready || size < 1) return 0;
  const VEC_NAME& names = fuzz::ValidSet();
  const bool objects = data[0] == 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // The object file names its companions by path: keep the valid names.
  if (objects && bytes.size() >= vec::kNamesOffset + vec::kNamesBytes) {
    bytes.replace(vec::kNamesOffset, vec::kNamesBytes, fuzz::ValidNamesBlock());
  }
  const std::string path = objects ? names.objectPath : names.vertexPath;
  WriteAll(path, bytes);
  const double probes[][3] = {{25, 25, 0}, {30, 40, 5}, {0, 0, 1e308}, {-1e300, 1e300, 0}};
  int out[64];
  for (const auto& p : probes) GIS_Pierce(out, 64, "set", p[0], p[1], p[2]);
  WriteAll(path, objects ? layer.object : layer.vertex);
  return 0;
}
