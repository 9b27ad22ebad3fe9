// Vector masks: the first byte chooses what the rest of the input is: the
// object list (0), the image (2), or else the object file of a valid set;
// the set's objects are then burnt into the image (a valid one unless the
// input is the image). A refused mask leaves the image and the list as they
// were; an input image is written into only within its rows: one that the
// mask made longer has been written past its end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/vector_set.h"
#include "gis/raster/kif_mask.h"

namespace {

const std::int32_t kIds[] = {5, 3, 1, 2, 2, 5};  // count, then the ids

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const VEC_NAME& set = fuzz::ValidSet();
  char paths[512] = {};
  std::snprintf(paths, 256, "%s", set.objectPath);
  std::snprintf(paths + 256, 256, "%s", set.vertexPath);
  std::string image = fuzz::MaskImage();
  std::string list;
  if (data[0] == 0) {
    list = fuzz::WriteInput("mask.list", data + 1, size - 1);
  } else {
    list = fuzz::WriteInput("mask.list", reinterpret_cast<const std::uint8_t*>(kIds), sizeof kIds);
    if (data[0] == 2) {
      image = fuzz::WriteInput("input.ZRB_QIF", data + 1, size - 1);
    } else {
      const std::string objects = fuzz::WriteInput("mask.ZRB_VOB", data + 1, size - 1);
      std::snprintf(paths, 256, "%s", objects.c_str());
    }
  }
  // A refused mask leaves the image and the list as they were.
  std::vector<int> work(8);
  fuzz::RefusalKeepsFile("KIF_VOB_MASK", image, [&] {
    return fuzz::RefusalKeepsFile("KIF_VOB_MASK", list, [&] {
      return KIF_VOB_MASK(image.c_str(), 1, paths, list.c_str(), work.data(), static_cast<int>(work.size() * 4));
    });
  });
  if (data[0] == 2 && std::filesystem::file_size(image) != size - 1) std::abort();
  return 0;
}
