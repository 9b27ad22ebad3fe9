// Conversion of version-1 vector sets: the input holds the old vertex,
// object and label files (two little-endian 32-bit lengths, then the vertex
// file, the object file and the rest as the label file); the set is
// converted and the new set read as a program reads it, then removed. A
// refused conversion leaves none of the new set's files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/vector_set.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vec_upgrade.h"

namespace {

std::uint32_t TakeLength(const std::uint8_t*& data, std::size_t& size) {
  std::uint32_t n = 0;
  if (size >= 4) {
    std::memcpy(&n, data, 4);
    data += 4;
    size -= 4;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint32_t vtx_length = TakeLength(data, size);
  const std::uint32_t vob_length = TakeLength(data, size);
  const std::size_t vtx = vtx_length < size ? vtx_length : size;
  const std::size_t vob_size = vob_length < size - vtx ? vob_length : size - vtx;
  fuzz::WriteInput("old.VTX", data, vtx);
  const std::string old_path = fuzz::WriteInput("old.VOB", data + vtx, vob_size);
  fuzz::WriteInput("old.VLB", data + vtx + vob_size, size - vtx - vob_size);
  const std::string new_path = fuzz::PathOf("new.ZRB_VOB");
  const std::vector<std::string> made = {new_path, fuzz::PathOf("new.ZRB_VTX"), fuzz::PathOf("new.ZRB_VLB")};
  const int rc = fuzz::RefusalKeepsFile("VOB1_2_VOB2", made,
                                        [&] { return VOB1_2_VOB2(old_path.c_str(), new_path.c_str(), nullptr); });
  if (rc >= 0) {
    VEC_NAME names{};
    if (VEC_FILES(&names, new_path.c_str()) == 0) fuzz::ReadSet(names);
  }
  for (const std::string& path : made) std::remove(path.c_str());
  return 0;
}
