// QAF raster files: open, the records of every channel, every line (within
// a bounded window) read per channel and as whole cells, and the file-level
// georeference and look-up table functions.
#include <algorithm>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "gis/raster/qaf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.QAF", data, size);
  GEO_REC geo;
  QAF_GEO(0, &geo, path.c_str());
  short lut[3][256];
  QAF_LUT(0, 1, lut, path.c_str());
  C_QAF q;
  if (q.Open(path.c_str(), 1, 0) != 0) return 0;
  tagQAF_HEAD h;
  q.GetMainHeader(&h);
  std::vector<unsigned char> block(1536);
  q.GetGeoRec(block.data());
  // Buffers as a program sizes them for a window of at most 1024 columns of
  // at most four channels of 8 bytes.
  const int width = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{h.last_col} - h.first_col + 1, 0, 1024));
  const int channels = std::clamp(h.n_channels, 0, 4);
  const std::int64_t rows = std::clamp<std::int64_t>(std::int64_t{h.last_row} - h.first_row + 1, 0, 256);
  std::vector<double> line(static_cast<std::size_t>(width) * 4);
  for (int ch = 1; ch <= channels; ++ch) {
    if (q.SetCurrentChannel(ch) != 0) break;
    q.GetChanHeader(block.data());
    q.GetEqRecord(block.data());
    q.GetLUT(block.data());
    q.GetProductRecords(block.data());
    for (std::int64_t r = 0; r < rows && width > 0; ++r) {
      q.GetLine(h.first_col, static_cast<int>(h.first_row + r), reinterpret_cast<float*>(line.data()), width, 0);
      if (h.n_channels <= 4) {
        q.GetLine(h.first_col, static_cast<int>(h.first_row + r), reinterpret_cast<float*>(line.data()), width, 1);
      }
    }
  }
  return 0;
}
