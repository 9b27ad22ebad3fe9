// QAF raster files: open, the records of every channel, every line (within
// a bounded window) read per channel and as whole cells, the file-level
// georeference and look-up table functions, then the writers of an existing
// file's records (georeference, look-up table, product records, a channel
// block), which must keep the file's length and, refused, its bytes.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "gis/raster/qaf_file.h"

namespace {

void ReadChannels(C_QAF& q, std::vector<unsigned char>& block) {
  tagQAF_HEAD h;
  q.GetMainHeader(&h);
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.QAF", data, size);
  GEO_REC geo{};
  QAF_GEO(0, &geo, path.c_str());
  short lut[3][256] = {};
  QAF_LUT(0, 1, lut, path.c_str());
  std::vector<unsigned char> block(1536);
  {
    C_QAF q;
    if (q.Open(path.c_str(), 1, 0) == 0) ReadChannels(q, block);
  }

  fuzz::RefusalKeepsFile("QAF_GEO", path, [&] { return QAF_GEO(1, &geo, path.c_str()); });
  fuzz::RefusalKeepsFile("QAF_LUT", path, [&] { return QAF_LUT(1, 1, lut, path.c_str()); });
  {
    C_QAF q;
    if (q.Open(path.c_str(), 1, 1) == 0) {
      fuzz::RefusalKeepsFile("C_QAF::SetProductRecords", path, [&] { return q.SetProductRecords(block.data()); });
    }
  }
  tagQAF_HEAD head{};
  head.first_col = head.last_col = head.first_row = head.last_row = head.n_channels = 1;
  head.sample_type = 1;
  head.cell_x = head.cell_y = 1;
  fuzz::RefusalKeepsFile("QAF_NEW", path, [&] {
    return QAF_NEW(path.c_str(), &head, 1, nullptr, nullptr, nullptr, nullptr);
  });
  // A file is made at its full size: the records of an existing one are
  // written inside it, never beyond.
  if (std::filesystem::file_size(path) != size) std::abort();
  return 0;
}
