// Vector masks: the first byte chooses what the rest of the input is, the
// object list (0) or the object file (1) of a valid vector set, which is
// then burnt into a valid image.
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/vector_set.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/kif_mask.h"

namespace {

// The image over the valid set's extent, made once.
const std::string& Image() {
  static const std::string path = [] {
    const std::string p = fuzz::PathOf("mask.ZRB_QIF");
    KIF_HEAD t{};
    t.first_col = 1, t.last_col = 50, t.first_row = 1, t.last_row = 50, t.n_channels = 1, t.data_type = 1;
    t.origin_x = 0, t.origin_y = 100, t.cell_x = 2, t.cell_y = 2;
    GEO_REC geo{};
    static const char comments[1024] = {};
    KIF_NEW(p.c_str(), &t, &geo, comments);
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const VEC_NAME& set = fuzz::ValidSet();
  char paths[512] = {};
  std::snprintf(paths, 256, "%s", set.objectPath);
  std::snprintf(paths + 256, 256, "%s", set.vertexPath);
  std::string list;
  if (data[0] == 0) {
    list = fuzz::WriteInput("mask.list", data + 1, size - 1);
  } else {
    const std::string objects = fuzz::WriteInput("mask.ZRB_VOB", data + 1, size - 1);
    std::snprintf(paths, 256, "%s", objects.c_str());
    const std::int32_t ids[] = {5, 3, 1, 2, 2, 5};  // count, then the ids
    list = fuzz::WriteInput("mask.list", reinterpret_cast<const std::uint8_t*>(ids), sizeof ids);
  }
  std::vector<int> work(8);
  KIF_VOB_MASK(Image().c_str(), 1, paths, list.c_str(), work.data(), static_cast<int>(work.size() * 4));
  return 0;
}
