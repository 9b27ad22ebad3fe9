// The tile chain of tiled KIF files and row reads of strip and tiled files.
#include "gis/raster/kif_chain.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gis/raster/src/kif_sample_loops.h"

namespace kif {

bool TileChain::Next() {
  if (failed_ || next_ < 0 || next_ + kTileHeadBytes > length_) return false;
  KIF_TILE_HEAD t;
  if (!plat::ReadExactAt(fd_, next_, &t, sizeof t)) {
    failed_ = true;
    return false;
  }
  if (wholeOnly_ && !TileRecordFits(next_, t, length_)) return false;
  pos_ = next_;
  head_ = t;
  next_ = TileNext(pos_, t, length_);
  return true;
}

bool FindChainEnd(int fd, std::int64_t start, ChainEnd* out) {
  const std::int64_t length = plat::DescriptorSize(fd);
  if (length < 0) return false;
  TileChain chain(fd, start, length);
  ChainEnd found{0, start};
  while (chain.Next()) found = ChainEnd{chain.pos(), chain.pos() + chain.head().size};
  if (chain.failed()) return false;
  *out = found;
  return true;
}

bool AppendTile(int fd, std::int64_t at, std::int64_t prev, KIF_TILE_HEAD* head, const void* samples,
                std::size_t bytes) {
  const std::int64_t size = kTileHeadBytes + static_cast<std::int64_t>(bytes);
  if (!TileAppendFits(at, size)) return false;
  // The chain ends inside the file or at its end; a start past the end (a
  // header's data offset beyond the file) would make the file grow there.
  const std::int64_t length = plat::DescriptorSize(fd);
  if (length < 0 || at > length) return false;
  head->size = static_cast<std::int32_t>(size);
  head->prev = static_cast<std::int32_t>(prev);
  head->next = static_cast<std::int32_t>(at + size);
  if (plat::WriteExactAt(fd, at + kTileHeadBytes, samples, bytes) && plat::WriteExactAt(fd, at, head, sizeof *head)) {
    return true;
  }
  // The record is the chain's last: cutting the file back where it starts
  // takes away whatever part of it reached the file.
  plat::TruncateDescriptor(fd, at);
  return false;
}

// ---------------------------------------------------------------- LineReader

bool LineReader::bound(int fd, const KIF_HEAD& head, const KIF_CHAN_HEAD& chan, int channel) const {
  return fd == fd_ && channel == channel_ && std::memcmp(&head, &head_, sizeof head) == 0 &&
         std::memcmp(&chan, &chan_, sizeof chan) == 0;
}

int LineReader::open(int fd, const KIF_HEAD& head, const KIF_CHAN_HEAD& chan, int channel) {
  const bool strip = head.line_bytes != 0;
  // A strip file needs no look at the file; a tiled file's chain is kept
  // while the file is the same and unchanged.
  const plat::FileStamp stamp = strip ? plat::FileStamp{} : plat::DescriptorStamp(fd);
  const std::uint64_t changes = plat::FileChangeCount();
  if (bound(fd, head, chan, channel) && (strip || (stamp.size >= 0 && stamp == stamp_ && changes == changes_))) {
    return 0;
  }
  fd_ = fd;
  head_ = head;
  chan_ = chan;
  channel_ = channel;
  tiles_.clear();
  stamp_ = plat::FileStamp{};
  if (strip) return 0;

  if (stamp.size < 0) {
    fd_ = -1;  // not bound: the next open looks again
    return -22;
  }
  TileChain chain(fd, head.data_offset, stamp.size, false);
  while (chain.Next()) tiles_.push_back(Tile{chain.head(), chain.pos()});
  if (tiles_.empty()) {
    fd_ = -1;
    return -22;
  }
  stamp_ = stamp;
  changes_ = changes;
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
  if (std::int64_t{firstCol} - head_.first_col + count > head_.line_bytes / sample) return -6;
  const std::int64_t pos = StripSampleOffset(head_, channel_, firstCol, row);
  if (!plat::ReadExactAt(fd_, pos, dst, static_cast<std::size_t>(count) * static_cast<std::size_t>(sample))) {
    return -22;
  }
  return 0;
}

int LineReader::readTiled(int firstCol, int row, void* dst, int count) {
  const int sample = std::abs(int{head_.bytes_per_sample});
  const TypeInfo* type = FindValueType(chan_.data_type);
  // Samples are read by the file's sample size and stored by the channel's
  // type: the two must agree. An unknown type is refused before anything
  // is allocated.
  if (type == nullptr) return 0;
  if (type->bytes != sample) return -6;
  // Each record's part of the row is read in pieces of at most
  // kPieceSamples through the scratch space, which does not grow with the
  // request.
  const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(count, kPieceSamples));
  if (scratch_.size() < piece * sample) {
    try {
      scratch_.resize(piece * sample);
    } catch (const std::bad_alloc&) {
      return -3;
    }
  }
  const samples::SampleOps* ops = samples::OpsOfType(type->code);
  const samples::Valid valid{chan_.valid_min, chan_.valid_max, 0.0};
  auto* out = static_cast<std::uint8_t*>(dst);
  ops->fill(out, static_cast<std::size_t>(count));

  const std::int64_t lastCol = std::int64_t{firstCol} + count - 1;
  for (const Tile& t : tiles_) {
    const KIF_TILE_HEAD& h = t.head;
    if (lastCol < h.first_col || firstCol > h.last_col || row < h.first_row || row > h.last_row) continue;
    const std::int64_t c1 = std::min<std::int64_t>(h.last_col, lastCol);
    for (std::int64_t c0 = std::max<std::int64_t>(h.first_col, firstCol); c0 <= c1;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(c1 - c0 + 1, piece));
      const std::int64_t pos = TileSampleOffset(t.pos, h, head_.n_channels, channel_, c0, row, sample);
      if (!plat::ReadExactAt(fd_, pos, scratch_.data(), n * sample)) return -22;
      ops->copy(out + static_cast<std::size_t>(c0 - firstCol) * sample, scratch_.data(), n,
                static_cast<std::size_t>(sample), valid);
      c0 += static_cast<std::int64_t>(n);
    }
  }
  return 0;
}

}  // namespace kif
