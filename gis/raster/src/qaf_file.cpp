// QAF raster files: the access class, the georeference and look-up table
// functions and file creation.
#include "gis/raster/qaf_file.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "gis/core/err_code.h"
#include "gis/core/geodetic.h"
#include "gis/raster/src/kif_io.h"

using namespace krv;

namespace {

using plat::File;
using plat::FileStatus;
using plat::OpenMode;

constexpr std::size_t kPiece = 256;       // creation writes and polls the cancel test per 256 bytes
constexpr std::size_t kMaxNewPath = 254;  // characters of a path kept by QAF_NEW

bool HasBanner(const tagQAF_HEAD& h) { return std::memcmp(h.banner, qaf::kBanner, sizeof h.banner) == 0; }

bool IsQaf30(const tagQAF_HEAD& h) {
  return HasBanner(h) && kif::TextIs(h.version, qaf::kVersion) && kif::TextIs(h.cpu, qaf::kCpu);
}

std::int64_t BlockOffset(const tagQAF_HEAD& h, int channel) {
  return std::int64_t{h.chan_offset} + std::int64_t{channel - 1} * h.chan_size;
}

int ReadAt(File& f, std::int64_t at, void* out, std::size_t n) {
  if (at < 0 || f.readExactAt(static_cast<std::uint64_t>(at), out, n) != FileStatus::Ok) return kErrAppIo;
  return 0;
}

int WriteAt(File& f, std::int64_t at, const void* data, std::size_t n) {
  if (at < 0 || f.writeAt(static_cast<std::uint64_t>(at), data, n) != FileStatus::Ok) return kErrAppIo;
  return 0;
}

// A record an existing file's header places (georeference, channel blocks
// and their parts) is written only inside the file: -122 otherwise.
int InsideFile(File& f, std::int64_t at, std::size_t n) { return kif::InsideFile(f, at, n) ? 0 : kErrAppIo; }

int WriteInside(File& f, std::int64_t at, const void* data, std::size_t n) {
  return kif::WriteInside(f, at, data, n) == 0 ? 0 : kErrAppIo;
}

// Opens the file and reads its main header; the banner must match.
int OpenWithBanner(const char* path, OpenMode mode, File& f, tagQAF_HEAD& h) {
  const std::string name = kif::CopyPath(path);
  if (name.empty() || f.open(name, mode) != FileStatus::Ok) return kErrAppOpen;
  if (ReadAt(f, 0, &h, sizeof h) != 0) return kErrAppIo;
  return HasBanner(h) ? 0 : kErrAppNotApp;
}

bool AcceptedProjectionClass(int c) {
  switch (c) {
    case 0: case 1: case 2: case 4: case 5: case 6: case 7: case 10: case 11: return true;
    default: return false;
  }
}

// Writes `n` bytes in 256-byte pieces, asking the cancel test before each
// piece: 0, -1/-2 or -122.
int WritePolled(File& f, std::int64_t at, const unsigned char* data, std::size_t n) {
  for (std::size_t done = 0; done < n; done += kPiece) {
    if (int stop = kif::Stop(); stop != 0) return stop;
    const std::size_t k = std::min(kPiece, n - done);
    if (WriteAt(f, at + static_cast<std::int64_t>(done), data + done, k) != 0) return kErrAppIo;
  }
  return 0;
}

// Bytes of a caller's record, or zeros when none is given.
void CopyOrZero(unsigned char* out, const void* in, std::size_t n) {
  if (in != nullptr)
    std::memcpy(out, in, n);
  else
    std::memset(out, 0, n);
}

// The header part of a new file: header, comments, georeference and the
// block at 1792 with the creator's record at 2048.
int WriteNewHeaders(File& f, const tagQAF_HEAD& head, const void* georec, const void* comments, const void* extra) {
  unsigned char part[1280];
  int rc = WritePolled(f, 0, reinterpret_cast<const unsigned char*>(&head), sizeof head);
  CopyOrZero(part, comments, 1024);
  if (rc == 0) rc = WritePolled(f, head.comment_offset, part, 1024);
  CopyOrZero(part, georec, 512);
  if (rc == 0) rc = WritePolled(f, head.georec_offset, part, 512);
  std::memset(part, 0, sizeof part);
  CopyOrZero(part + 256, extra, 256);
  if (rc == 0) rc = WritePolled(f, head.reserved_offset, part, sizeof part);
  return rc;
}

// The block of one channel: a fresh channel header (names and unit taken
// from the equalisation record), an identity look-up table, zeros and the
// equalisation record at 3328.
int WriteChannelBlock(File& f, const tagQAF_HEAD& head, int channel, const void* eq) {
  unsigned char eqb[256];
  CopyOrZero(eqb, eq, sizeof eqb);
  tagQAF_CHANHEAD ch;
  std::memset(&ch, 0, sizeof ch);
  ch.has_data = 255;
  ch.scale_offset = 0.0;
  ch.scale_divisor = 1.0;
  ch.valid_min = 0.0;
  ch.valid_max = 1.0;
  auto* chb = reinterpret_cast<unsigned char*>(&ch);
  std::memcpy(chb + 32, eqb + 92, 8);
  std::memcpy(chb + 64, eqb + 100, 20);
  chb[205] = eqb[222];
  std::int16_t lut[3][256];
  for (auto& plane : lut) {
    for (int i = 0; i < 256; ++i) plane[i] = static_cast<std::int16_t>(i);
  }
  unsigned char rest[qaf::kChanSize - 1792] = {};
  std::memcpy(rest + (qaf::kBlockEq - 1792), eqb, sizeof eqb);
  const std::int64_t block = BlockOffset(head, channel);
  int rc = InsideFile(f, block, qaf::kChanSize);
  if (rc == 0) rc = WritePolled(f, block, chb, sizeof ch);
  if (rc == 0) rc = WritePolled(f, block + qaf::kBlockLut, reinterpret_cast<const unsigned char*>(lut), sizeof lut);
  if (rc == 0) rc = WritePolled(f, block + 1792, rest, sizeof rest);
  return rc;
}

}  // namespace

// ---------------------------------------------------------------------------
// C_QAF

C_QAF::C_QAF() = default;

C_QAF::~C_QAF() { Close(); }

int C_QAF::Close() {
  file_.close();
  return 0;
}

int C_QAF::Open(const char* path, int channel, int write) {
  Close();
  const std::string name = kif::CopyPath(path);
  if (name.empty() || file_.open(name, write != 0 ? OpenMode::ReadWrite : OpenMode::Read) != FileStatus::Ok) {
    return kErrAppOpen;
  }
  int rc = ReadAt(file_, 0, &head_, sizeof head_);
  if (rc == 0 && !IsQaf30(head_)) rc = kErrAppNotApp;
  if (rc == 0 && (channel < 1 || channel > head_.n_channels)) rc = kErrBadParam;
  if (rc != 0) {
    Close();
    return rc;
  }
  channel_ = channel;
  return 0;
}

int C_QAF::SetCurrentChannel(int channel) {
  if (!file_.isOpen() || channel < 1 || channel > head_.n_channels) return kErrBadParam;
  channel_ = channel;
  return 0;
}

void C_QAF::GetMainHeader(tagQAF_HEAD* out) {
  if (out != nullptr) *out = head_;
}

int C_QAF::BlockIo(std::int64_t at, void* data, std::size_t bytes, bool write) {
  if (!file_.isOpen() || data == nullptr) return kErrAppIo;
  return write ? WriteInside(file_, at, data, bytes) : ReadAt(file_, at, data, bytes);
}

int C_QAF::GetChanHeader(void* out) { return BlockIo(BlockOffset(head_, channel_), out, 256, false); }
int C_QAF::GetEqRecord(void* out) { return BlockIo(BlockOffset(head_, channel_) + qaf::kBlockEq, out, 256, false); }
int C_QAF::GetLUT(void* out) { return BlockIo(BlockOffset(head_, channel_) + qaf::kBlockLut, out, 1536, false); }
int C_QAF::GetProductRecords(void* out) {
  return BlockIo(BlockOffset(head_, channel_) + qaf::kBlockProducts, out, 512, false);
}
int C_QAF::SetProductRecords(void* records) {
  return BlockIo(BlockOffset(head_, channel_) + qaf::kBlockProducts, records, 512, true);
}
int C_QAF::GetGeoRec(void* out) { return BlockIo(1280, out, 512, false); }

int C_QAF::GetLine(int col, int row, float* buf, int count, int raw) {
  if (!file_.isOpen()) return kErrAppIo;
  const int bps = head_.bytes_per_sample;
  const int channels = head_.n_channels;
  if (buf == nullptr || count < 1 || row < head_.first_row || row > head_.last_row || col < head_.first_col ||
      std::int64_t{col} + count - 1 > head_.last_col || (bps != 1 && bps != 2 && bps != 4 && bps != 8)) {
    return kErrBadParam;
  }
  const std::int64_t cell = std::int64_t{channels} * bps;
  const kif::Wide bytes = kif::Wide{cell} * count;
  if (bytes > std::numeric_limits<std::int32_t>::max()) return kErrNoMemory;
  const std::int64_t at = kif::Saturate(kif::Wide{head_.data_offset} + (kif::Wide{row} - head_.first_row) * head_.line_bytes +
                                        (kif::Wide{col} - head_.first_col) * cell);
  // The cells must lie inside the file before any buffer is sized for them.
  const std::int64_t length = file_.size();
  if (at < 0 || length < 0 || kif::Wide{at} + bytes > length) return kErrAppIo;
  // The caller's buffer holds only what it asked for, so the cells are read
  // through the object's own buffer.
  try {
    line_.resize(static_cast<std::size_t>(bytes));
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  if (ReadAt(file_, at, line_.data(), line_.size()) != 0) return kErrAppIo;
  auto* out = reinterpret_cast<unsigned char*>(buf);
  if (raw != 0 || channels == 1) {
    std::memcpy(out, line_.data(), line_.size());
    return 0;
  }
  const unsigned char* in = line_.data() + std::int64_t{channel_ - 1} * bps;
  for (int i = 0; i < count; ++i) std::memcpy(out + std::int64_t{i} * bps, in + i * cell, static_cast<std::size_t>(bps));
  return 0;
}

// ---------------------------------------------------------------------------
// File functions

extern "C" {

KRV_API int QAF_GEO(int write, GEO_REC* rec, const char* path) {
  if (rec == nullptr) return kErrBadParam;
  File f;
  tagQAF_HEAD h;
  int rc = OpenWithBanner(path, write != 0 ? OpenMode::ReadWrite : OpenMode::Read, f, h);
  if (rc != 0) return rc;
  // The result is the header's coordinate kind: a negative one would read
  // as a failure after the record was written, so such a header is refused
  // first.
  if (h.coord_kind < 0) return kErrAppNotApp;
  if (write != 0) {
    rc = WriteInside(f, h.georec_offset, rec, sizeof *rec);
    if (rc == 0 && f.close() != FileStatus::Ok) rc = kErrAppIo;
  } else {
    rc = ReadAt(f, h.georec_offset, rec, sizeof *rec);
    if (rc == 0) GeoRec_Convert(rec);
  }
  return rc != 0 ? rc : h.coord_kind;
}

KRV_API int QAF_LUT(int write, int channel, short lut[3][256], const char* path) {
  if (lut == nullptr) return kErrBadParam;
  File f;
  tagQAF_HEAD h;
  int rc = OpenWithBanner(path, write != 0 ? OpenMode::ReadWrite : OpenMode::Read, f, h);
  if (rc != 0) return rc;
  if (channel < 1 || channel > h.n_channels) return kErrBadParam;
  const std::int64_t at = BlockOffset(h, channel) + qaf::kBlockLut;
  if (write == 0) return ReadAt(f, at, lut, 1536);
  rc = WriteInside(f, at, lut, 1536);
  if (rc == 0 && f.close() != FileStatus::Ok) rc = kErrAppIo;
  return rc;
}

KRV_API int QAF_NEW(const char* path, tagQAF_HEAD* head, int channel, void* eq, void* georec, void* comments,
                    void* extra) {
  if (head == nullptr) return kErrBadParam;
  const int bps = qaf::SampleBytes(head->sample_type);
  if (head->first_col < 1 || head->first_col > head->last_col || head->first_row < 1 ||
      head->first_row > head->last_row || head->n_channels <= 0 || bps == 0 || !(head->cell_x > 0) ||
      !(head->cell_y > 0) || head->coord_kind < 0 || head->coord_kind > 2 ||
      !AcceptedProjectionClass(head->proj_class) || channel < 1 || channel > head->n_channels) {
    return kErrBadParam;
  }
  // Offsets, line length and file size are 32-bit in the header and the result.
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::int64_t data_offset = qaf::kChanOffset + std::int64_t{qaf::kChanSize} * head->n_channels;
  const std::int64_t line_bytes =
      std::int64_t{head->n_channels} * bps * (std::int64_t{head->last_col} - head->first_col + 1);
  const std::int64_t rows = std::int64_t{head->last_row} - head->first_row + 1;
  if (data_offset > kMax || line_bytes > kMax || data_offset + rows * line_bytes > kMax) return kErrBadParam;

  const std::string name = kif::CopyPath(path, kMaxNewPath);
  if (name.empty()) return kErrAppCreate;
  File f;
  const FileStatus st = f.open(name, OpenMode::CreateExclusive, 0600);
  if (st == FileStatus::Ok) {
    std::memcpy(head->banner, qaf::kBanner, sizeof head->banner);
    kif::CopyText(head->version, sizeof head->version, qaf::kVersion, sizeof qaf::kVersion);
    kif::CopyText(head->cpu, sizeof head->cpu, qaf::kCpu, sizeof qaf::kCpu);
    head->bytes_per_sample = static_cast<std::int16_t>(bps);
    head->data_offset = static_cast<std::int32_t>(data_offset);
    head->line_bytes = static_cast<std::int32_t>(line_bytes);
    head->chan_offset = qaf::kChanOffset;
    head->chan_size = qaf::kChanSize;
    head->comment_offset = 256;
    head->georec_offset = 1280;
    head->reserved_offset = 1792;
    head->zero[0] = head->zero[1] = 0;
    const std::int64_t size = data_offset + rows * line_bytes;
    const unsigned char last = 0;
    int rc = WriteAt(f, size - 1, &last, 1);
    if (rc == 0) rc = WriteNewHeaders(f, *head, georec, comments, extra);
    if (rc == 0) rc = WriteChannelBlock(f, *head, channel, eq);
    if (rc == 0 && f.close() != FileStatus::Ok) rc = kErrAppIo;
    if (rc != 0) {
      // A cancelled or failed creation leaves no file behind.
      f.close();
      plat::RemoveFile(name);
      return rc;
    }
    return static_cast<int>(size);
  }
  if (st != FileStatus::AlreadyExists) return kErrAppCreate;

  if (f.open(name, OpenMode::ReadWrite) != FileStatus::Ok) return kErrAppOpen;
  tagQAF_HEAD existing;
  if (ReadAt(f, 0, &existing, sizeof existing) != 0) return kErrAppIo;
  *head = existing;
  if (!IsQaf30(existing) || existing.n_channels < channel) return kErrBadParam;
  // The result is the size the header declares: a header declaring none a
  // result holds (negative, or past 2 GiB) is refused before the block is
  // written.
  const kif::Wide declared = kif::Wide{existing.data_offset} +
                             (kif::Wide{existing.last_row} - existing.first_row + 1) * existing.line_bytes;
  if (declared < 0 || declared > kMax) return kErrAppIo;
  int rc = WriteChannelBlock(f, existing, channel, eq);
  if (rc == 0 && f.close() != FileStatus::Ok) rc = kErrAppIo;
  if (rc != 0) return rc;
  return static_cast<int>(declared);
}

}  // extern "C"
