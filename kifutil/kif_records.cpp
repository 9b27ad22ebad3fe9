// Record I/O on caller-opened KIF files, zero-filling, valid ranges and
// GetLine.
#include "kifutil/kif_records.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "gis/raster/kif_chain.h"
#include "kifutil/kifutil_library.h"
#include "platform/base/file.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/msg_types.h"

namespace kifutil {
namespace {

constexpr UINT kProgressSetPos = WM_USER + 2;  // PBM_SETPOS of a progress bar

bool ReadRecord(HANDLE file, std::int64_t offset, void* buffer, std::size_t count) {
  return plat::ReadExactAt(FdFromHandle(file), offset, buffer, count);
}

bool WriteRecord(HANDLE file, std::int64_t offset, const void* buffer, std::size_t count) {
  return plat::WriteExactAt(FdFromHandle(file), offset, buffer, count);
}

std::int64_t ChanHeadOffset(short channel) { return kif::kChanOffset + std::int64_t{channel} * kif::kChanSize; }

int Read(HANDLE file, std::int64_t offset, void* info, int at, std::size_t count) {
  if (ReadRecord(file, offset, static_cast<std::uint8_t*>(info) + at, count)) return 0;
  return ReportFailure(kStrReadFailed, kCaptionRecords);
}

int Write(HANDLE file, std::int64_t offset, const void* info, int at, std::size_t count) {
  if (WriteRecord(file, offset, static_cast<const std::uint8_t*>(info) + at, count)) return 0;
  return ReportFailure(kStrWriteFailed, kCaptionRecords);
}

}  // namespace
}  // namespace kifutil

using namespace kifutil;

extern "C" {

KIFUTIL_API int lec_header_kif(HANDLE file, void* info) { return Read(file, 0, info, kInfoHead, sizeof(KIF_HEAD)); }

KIFUTIL_API int ecr_header_kif(HANDLE file, const void* info) {
  return Write(file, 0, info, kInfoHead, sizeof(KIF_HEAD));
}

KIFUTIL_API int lec_georec_kif(HANDLE file, void* info) {
  return Read(file, kif::kGeoRecOffset, info, kInfoGeoRec, sizeof(GEO_REC));
}

KIFUTIL_API int lec_chan_kif(HANDLE file, void* info, short channel) {
  return Read(file, ChanHeadOffset(channel), info, kInfoChan, sizeof(KIF_CHAN_HEAD));
}

KIFUTIL_API int write_chan_kif(HANDLE file, const void* info, short channel) {
  return Write(file, ChanHeadOffset(channel), info, kInfoChan, sizeof(KIF_CHAN_HEAD));
}

KIFUTIL_API int maz_kif(HWND progress, HANDLE file, const KIF_HEAD* header) {
  const std::int64_t lineBytes = header->line_bytes;
  if (lineBytes == 0) return 0;
  if (lineBytes < 0) return ReportFailure(kStrNoMemory, kCaptionRecords);
  const std::int64_t start = kif::DataOffset(header->n_channels);
  const std::int64_t rows = std::int64_t{header->last_row} - header->first_row + 1;
  const std::int64_t channels = std::max(header->n_channels, 0);
  const std::int64_t rowBytes = lineBytes * channels;
  if (rowBytes == 0) return 0;  // no channel: no line to fill, whatever the rows
  // The data area is zero-filled where the file already holds it (its
  // creator gave the file its full length): a header that declares more
  // than the file holds is refused before anything is written.
  if (rows > 0 &&
      kif::StripFileSize(start, rows, lineBytes, channels) > plat::DescriptorSize(FdFromHandle(file))) {
    return ReportFailure(kStrWriteFailed, kCaptionRecords);
  }
  // Each row's lines are written from one zeroed piece.
  std::vector<std::uint8_t> zeros;
  try {
    zeros.assign(static_cast<std::size_t>(std::min(rowBytes, kif::kPieceSamples)), 0);
  } catch (const std::bad_alloc&) {
    return ReportFailure(kStrNoMemory, kCaptionRecords);
  }
  std::int64_t offset = start;
  const std::int64_t span = rows - 1;
  for (std::int64_t r = 0; r < rows; ++r) {
    // A one-row image has no span to report on.
    if (progress != nullptr && span > 0) {
      const auto pct = static_cast<int>(static_cast<double>(r) * 100.0 / static_cast<double>(span));
      if (pct % 10 == 0) SendMessage(progress, kProgressSetPos, static_cast<WPARAM>(pct), 0);
    }
    for (std::int64_t at = 0; at < rowBytes; at += static_cast<std::int64_t>(zeros.size())) {
      const auto n = static_cast<std::size_t>(std::min(rowBytes - at, static_cast<std::int64_t>(zeros.size())));
      if (!WriteRecord(file, offset + at, zeros.data(), n)) return ReportFailure(kStrWriteFailed, kCaptionRecords);
    }
    offset += rowBytes;
  }
  return 0;
}

KIFUTIL_API int open_kif_file(const char* path, void* info, HANDLE* file) {
  *file = INVALID_HANDLE_VALUE;
  const int fd = path != nullptr ? plat::OpenDescriptor(path, plat::OpenMode::ReadWrite) : -1;
  if (fd < 0) return -1;
  const HANDLE h = HandleFromFd(fd);
  bool ok = lec_header_kif(h, info) == 0 && lec_georec_kif(h, info) == 0 && lec_chan_kif(h, info, 0) == 0;
  if (ok) {
    // The caller sizes its reads by the header: a file that does not hold
    // what it declares cannot be read.
    KIF_HEAD head;
    std::memcpy(&head, static_cast<const std::uint8_t*>(info) + kInfoHead, sizeof head);
    if (!kif::HoldsDeclaredData(head, plat::DescriptorSize(fd))) {
      ReportFailure(kStrReadFailed, kCaptionRecords);
      ok = false;
    }
  }
  if (!ok) {
    plat::CloseDescriptor(fd);
    return -1;
  }
  *file = h;
  return 0;
}

KIFUTIL_API int UpdateChan(HANDLE file, const double* minValues, const double* maxValues) {
  if (file == INVALID_HANDLE_VALUE) return -1;
  alignas(8) std::uint8_t info[kInfoBytes] = {};
  if (lec_header_kif(file, info) != 0) return -1;
  KIF_HEAD head;
  std::memcpy(&head, info + kInfoHead, sizeof head);
  const auto channels = static_cast<std::int16_t>(head.n_channels);
  if (channels < 1) return ReportFailure(kStrNoData, kCaptionRecords);
  // Every channel header is read whole before the first is written: a
  // channel block the file does not hold is refused with nothing changed,
  // and each header is written back where it was read, so nothing is
  // written beyond what the file holds.
  std::vector<KIF_CHAN_HEAD> heads;
  try {
    heads.resize(static_cast<std::size_t>(channels));
  } catch (const std::bad_alloc&) {
    return ReportFailure(kStrNoMemory, kCaptionRecords);
  }
  for (short i = 0; i < channels; ++i) {
    if (lec_chan_kif(file, info, i) != 0) return -1;
    std::memcpy(&heads[static_cast<std::size_t>(i)], info + kInfoChan, sizeof(KIF_CHAN_HEAD));
  }
  for (short i = 0; i < channels; ++i) {
    KIF_CHAN_HEAD& chan = heads[static_cast<std::size_t>(i)];
    chan.valid_min = minValues[i];
    chan.valid_max = maxValues[i];
    std::memcpy(info + kInfoChan, &chan, sizeof chan);
    if (write_chan_kif(file, info, i) != 0) return -1;
  }
  return 0;
}

KIFUTIL_API int GetLine(HANDLE file, KIF_HEAD header, KIF_CHAN_HEAD chanHeader, int channel, int firstCol, int row,
                        void* dst, int count) {
  // One reader per thread keeps a tiled file's chain from call to call
  // while the file stays the same.
  thread_local kif::LineReader reader;
  const int rc = reader.open(FdFromHandle(file), header, chanHeader, channel);
  if (rc != 0) return rc;
  return reader.read(firstCol, row, dst, count);
}

}  // extern "C"

namespace kifutil {

bool LinesReadable(HANDLE file, const KIF_HEAD& head, const KIF_CHAN_HEAD& chan, int channel, const CellArea& area) {
  const CellArea a = {std::max<std::int64_t>(area.first_col, head.first_col),
                      std::min<std::int64_t>(area.last_col, head.last_col),
                      std::max<std::int64_t>(area.first_row, head.first_row),
                      std::min<std::int64_t>(area.last_row, head.last_row)};
  if (a.last_col < a.first_col || a.last_row < a.first_row) return true;
  const int fd = FdFromHandle(file);
  const std::int64_t length = plat::DescriptorSize(fd);
  if (length < 0) return false;
  if (head.line_bytes != 0) return kif::HoldsDeclaredData(head, length);
  // The reader's own terms (kif::LineReader): a channel of an unknown type
  // reads nothing, one of another sample size is refused, and the chain is
  // walked by its record headers.
  const int sample = std::abs(int{head.bytes_per_sample});
  const kif::TypeInfo* type = kif::FindValueType(chan.data_type);
  if (type == nullptr) return true;
  if (type->bytes != sample) return false;
  kif::TileChain chain(fd, head.data_offset, length, false);
  bool any = false;
  while (chain.Next()) {
    any = true;
    const KIF_TILE_HEAD& t = chain.head();
    const std::int64_t c0 = std::max<std::int64_t>(t.first_col, a.first_col);
    const std::int64_t c1 = std::min<std::int64_t>(t.last_col, a.last_col);
    const std::int64_t r0 = std::max<std::int64_t>(t.first_row, a.first_row);
    const std::int64_t r1 = std::min<std::int64_t>(t.last_row, a.last_row);
    if (c1 < c0 || r1 < r0) continue;
    // A record's samples lie at offsets that grow (or shrink) steadily with
    // the row: its first and last rows over the area bound all the others.
    const std::int64_t bytes = (c1 - c0 + 1) * sample;
    for (const std::int64_t row : {r0, r1}) {
      const std::int64_t pos = kif::TileSampleOffset(chain.pos(), t, head.n_channels, channel, c0, row, sample);
      if (pos < 0 || pos > length - bytes) return false;
    }
  }
  return any;
}

}  // namespace kifutil
