// UIF image import: the input as the old image, every other channel
// selected, converted into a new KIF file whose name an empty file already
// holds. A refused import must leave that file there, empty; an accepted
// one is removed again.
#include <cstdio>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "gis/raster/uif_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string old_path = fuzz::WriteInput("old.uif", data, size);
  const std::string new_path = fuzz::WriteInput("new.ZRB_QIF", data, 0);
  // One entry per old channel: the channel blocks that fit in the input
  // bound the channels an accepted file can have.
  std::vector<UIF_CHAN_SEL> selection(size / 3072 + 1, UIF_CHAN_SEL{});
  for (std::size_t i = 0; i < selection.size(); i += 2) selection[i].selected = 1;
  fuzz::RefusalKeepsFile("UIF_2_KIF", new_path,
                         [&] { return UIF_2_KIF(old_path.c_str(), new_path.c_str(), selection.data()); });
  std::remove(new_path.c_str());
  return 0;
}
