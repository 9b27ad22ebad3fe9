// Row-segment reads of strip and tiled KIF files.
#include "kifutil/kif_lines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/base/file.h"

namespace kifutil {

// Reads runs of samples from one channel row, for files stored as strips or as tiles. A line_bytes
// of 0 means tiles: open then walks the chain of tile headers once and keeps them, so that read
// can find the tiles over a request without walking it again. Call open before read, and keep the
// descriptor open, since each read uses it.
int LineReader::open(int fd, const KIF_HEAD& head, const KIF_CHAN_HEAD& chan, int channel) {
  fd_ = fd;
  head_ = head;
  chan_ = chan;
  channel_ = channel;
  tiles_.clear();
  if (head.line_bytes != 0) return 0;

  const std::int64_t length = plat::DescriptorSize(fd);
  if (length < 0) return -22;
  Tile tile{};
  tile.pos = head.data_offset;
  if (!plat::ReadExactAt(fd, tile.pos, &tile.head, sizeof tile.head)) return -22;
  for (;;) {
    tiles_.push_back(tile);
    if (tile.head.next == 0) break;
    const std::int64_t next = kif::TileNext(tile.pos, tile.head, length);
    // A bad link or unreadable later header ends the list but keeps the tiles found so far; only
    // an unreadable first header makes open fail.
    if (next < 0) break;
    tile.pos = next;
    if (!plat::ReadExactAt(fd, tile.pos, &tile.head, sizeof tile.head)) break;
  }
  return 0;
}

int LineReader::read(int firstCol, int row, void* dst, int count) {
  if (count < 0 || channel_ < 1 || channel_ > head_.n_channels) return -6;
  if (count == 0) return 0;
  return head_.line_bytes != 0 ? readStrip(firstCol, row, dst, count) : readTiled(firstCol, row, dst, count);
}

int LineReader::readStrip(int firstCol, int row, void* dst, int count) {
  const int sample = chan_.bytes_per_sample;
  if (sample <= 0 || firstCol < head_.first_col) return -6;
  // The run must end within the stored row: with 200 line bytes and 2-byte samples, 10 samples
  // from the 91st column fit and 11 do not. The 64-bit sum cannot overflow.
  if (std::int64_t{firstCol} - head_.first_col + count > head_.line_bytes / sample) return -6;
  const std::int64_t pos = kif::StripSampleOffset(head_, channel_, firstCol, row);
  if (!plat::ReadExactAt(fd_, pos, dst, static_cast<std::size_t>(count) * static_cast<std::size_t>(sample))) return -22;
  return 0;
}

int LineReader::readTiled(int firstCol, int row, void* dst, int count) {
  const int sample = std::abs(int{head_.bytes_per_sample});
  const kif::TypeInfo* type = kif::FindValueType(chan_.data_type);
  // Samples are read by the file's sample size and stored by the channel's
  // type: the two must agree.
  if (type != nullptr && type->bytes != sample) return -6;
  const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(sample);
  // The buffer only grows and is reused between calls; a tile's share never exceeds the whole
  // request.
  if (scratch_.size() < bytes) {
    try {
      scratch_.resize(bytes);
    } catch (const std::bad_alloc&) {
      return -3;
    }
  }
  auto* out = static_cast<std::uint8_t*>(dst);
  if (type == nullptr) return 0;
  // Cells that no tile covers, or whose sample is out of range, keep this background.
  for (int i = 0; i < count; ++i) kif::StoreSample(out + static_cast<std::size_t>(i) * sample, type->code, type->background);

  const std::int64_t lastCol = std::int64_t{firstCol} + count - 1;
  // Where tiles overlap, the later one in the chain overwrites the earlier, but only with valid
  // samples.
  for (const Tile& t : tiles_) {
    const KIF_TILE_HEAD& h = t.head;
    if (lastCol < h.first_col || firstCol > h.last_col || row < h.first_row || row > h.last_row) continue;
    // Clip the request to the tile: columns 10..19 against a tile of 15..30 give c0 = 15, c1 = 19,
    // n = 5, stored from the sixth output sample.
    const std::int64_t c0 = std::max<std::int64_t>(h.first_col, firstCol);
    const std::int64_t c1 = std::min<std::int64_t>(h.last_col, lastCol);
    const std::size_t n = static_cast<std::size_t>(c1 - c0 + 1);
    const std::int64_t pos = kif::TileSampleOffset(t.pos, h, head_.n_channels, channel_, c0, row, sample);
    if (!plat::ReadExactAt(fd_, pos, scratch_.data(), n * sample)) return -22;
    std::uint8_t* to = out + static_cast<std::size_t>(c0 - firstCol) * sample;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* from = scratch_.data() + i * sample;
      const double v = kif::LoadSample(from, type->code);
      // A NaN fails both comparisons and is skipped too.
      if (chan_.valid_min <= v && v <= chan_.valid_max) std::memcpy(to + i * sample, from, sample);
    }
  }
  return 0;
}

}  // namespace kifutil
