// Colour and thematic tables: the input is loaded as a colour table (a
// version 1 file is upgraded on disk first; a refused load must leave the
// file as it was) and as a thematic table, whose classes then colour a
// channel.
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "gis/raster/colour_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  short lut[3][256];
  const std::string clr = fuzz::WriteInput("input.CLR", data, size);
  fuzz::RefusalKeepsFile("CLR_Load", clr, [&] { return CLR_Load(clr.c_str(), lut); });
  THM_TABLE classes[256];
  const int count = THM_Load(fuzz::WriteInput("input.THM", data, size).c_str(), classes);
  if (count > 0 && count <= 256) {
    KIF_CHAN_HEAD chan;
    std::memset(&chan, 0, sizeof chan);
    chan.data_type = 4;
    chan.bytes_per_sample = 2;
    chan.valid_min = -100;
    chan.valid_max = 1000;
    THM_2_RGB(lut, classes, count, 0, &chan);
  }
  return 0;
}
