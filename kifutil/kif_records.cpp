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
  // Each channel header is written back where it was just read whole, so
  // nothing is written beyond what the file holds.
  for (short i = 0; i < channels; ++i) {
    if (lec_chan_kif(file, info, i) != 0) return -1;
    KIF_CHAN_HEAD chan;
    std::memcpy(&chan, info + kInfoChan, sizeof chan);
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
