// kifutil's KIF records and lines: open the file, read its header, georeference
// and channel records, and every line of every channel (within a bounded
// window) through GetLine. Then the writers: the GeoTIFF export of its first
// channel over an earlier TIFF and world file (for images of at most
// 262,144 cells), and UpdateChan on the file itself. A refused write leaves
// every file it would write as it was.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "kifutil/geotiff_export.h"
#include "kifutil/kif_records.h"

namespace {

// The export over an earlier TIFF and world file, with GeoTIFF keys or
// without. Its refusals are positive codes: given to the check as negative
// ones.
void ExportOverEarlier(const std::string& path, int geoKeys) {
  static const char kEarlier[] = "an earlier export";
  const auto* earlier = reinterpret_cast<const std::uint8_t*>(kEarlier);
  const std::string tif = fuzz::WriteInput("out.tif", earlier, sizeof kEarlier);
  const std::string world = fuzz::WriteInput("out.TFW", earlier, sizeof kEarlier);
  fuzz::RefusalKeepsFile("newtiff (world file)", world, [&] {
    return fuzz::RefusalKeepsFile("newtiff", tif, [&] { return -newtiff(tif.c_str(), path.c_str(), 0, 0, 1, geoKeys, 1); });
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.ZRB_QIF", data, size);
  KIF_HEAD declared{};
  std::memcpy(&declared, data, std::min(size, sizeof declared));
  const std::int64_t width = std::int64_t{declared.last_col} - declared.first_col + 1;
  const std::int64_t height = std::int64_t{declared.last_row} - declared.first_row + 1;
  if (width >= 1 && height >= 1 && width <= (1 << 18) && height <= (1 << 18) / width) {
    ExportOverEarlier(path, static_cast<int>(size % 2));
  }

  alignas(8) std::uint8_t info[kifutil::kInfoBytes] = {};
  HANDLE file = INVALID_HANDLE_VALUE;
  if (open_kif_file(path.c_str(), info, &file) == 0) {
    KIF_HEAD head;
    lec_header_kif(file, info);
    lec_georec_kif(file, info);
    std::memcpy(&head, info, sizeof head);
    for (short ch = 0; ch < std::min(head.n_channels, 4); ++ch) {
      if (lec_chan_kif(file, info, ch) != 0) break;
      KIF_CHAN_HEAD chan;
      std::memcpy(&chan, info + kifutil::kInfoChan, sizeof chan);
      // The caller's buffer holds `width` samples of the channel's size (at
      // least 8 bytes, the widest type): a strip file's lines up to 64 KB; a
      // tiled file's up to two pieces and a part (read in pieces) within
      // 2 MB, over as many rows as keep a channel to a million samples.
      const std::int64_t sample = std::max<std::int64_t>(8, chan.bytes_per_sample);
      const std::int64_t widest = head.line_bytes == 0
                                      ? std::min<std::int64_t>(2 * kif::kPieceSamples + 3, (2 << 20) / sample)
                                      : (64 << 10) / sample;
      const std::int64_t width = std::clamp<std::int64_t>(std::int64_t{head.last_col} - head.first_col + 1, 0, widest);
      const std::int64_t rows =
          std::clamp<std::int64_t>(std::int64_t{head.last_row} - head.first_row + 1, 0,
                                   std::min<std::int64_t>(64, (1 << 20) / std::max<std::int64_t>(width, 1)));
      std::vector<std::uint8_t> line(static_cast<std::size_t>(width * sample));
      for (std::int64_t r = 0; r < rows && width > 0; ++r) {
        GetLine(file, head, chan, ch + 1, head.first_col, static_cast<int>(head.first_row + r), line.data(),
                static_cast<int>(width));
      }
    }
    kifutil::CloseFileHandle(file);
  }

  // Every channel's valid range, on the file as it stands (a header may
  // declare up to 32,767 channels).
  const int fd = ::open(path.c_str(), O_RDWR);
  if (fd < 0) return 0;
  static const std::vector<double> lows(32768, 1.0), highs(32768, 200.0);
  fuzz::RefusalKeepsFile("UpdateChan", path,
                         [&] { return UpdateChan(kifutil::HandleFromFd(fd), lows.data(), highs.data()); });
  ::close(fd);
  return 0;
}
