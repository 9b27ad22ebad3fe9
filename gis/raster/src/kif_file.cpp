// KIF file-level functions: creating a file, reading and writing channel
// headers, look-up tables, associated names and the georeference, finding a
// no-data value, filling a channel, zero-filling and moving an image.
#include "gis/raster/kif_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/raster/src/kif_io.h"

using namespace krv;

namespace {

using kif::OpenFile;
using plat::FileStatus;
using plat::OpenMode;

// Creates image files and edits their fixed records in place. Creation checks the template, builds
// a header, reserves the full size and writes the records with one default block per channel,
// undoing the file if a step fails. The other functions share nothing in memory: each opens the
// file by path, takes offsets from its header, and reads or writes there. The long writes poll a
// cancel test between pieces, and what was written before a cancel stays in place unless the
// caller undoes it.
constexpr std::size_t kPiece = 256;  // creation writes and polls the cancel test per 256 bytes

// The default channel block of a new file.
void BuildDefaultBlock(KIF_CHAN_BLOCK& block, const kif::TypeInfo& type) {
  // Clearing first leaves the fields not set below at zero, so nothing uninitialised reaches the
  // file when the block is written whole.
  std::memset(&block, 0, sizeof block);
  block.head.data_type = type.code;
  block.head.bytes_per_sample = type.bytes;
  block.head.unit_type = 255;
  block.head.value_class = type.value_class;
  block.head.decimals = 0;
  for (auto& plane : block.lut) {
    // Entry 0 stays 0, entries 1 to 16 are all raised to 16, and from 17 on each entry equals its
    // index. The three planes are identical.
    for (int i = 0; i < 256; ++i) plane[i] = static_cast<std::int16_t>(i == 0 ? 0 : i <= 16 ? 16 : i);
  }
}

// Writes `count` bytes in 256-byte pieces, asking the cancel test before
// each piece: 0, -1/-2 or -22.
int WritePolled(plat::File& file, std::int64_t offset, const void* data, std::size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t done = 0; done < count; done += kPiece) {
    if (int stop = kif::Stop(); stop != 0) return stop;
    // The last piece may be short: 600 bytes go out as 256, 256 and 88.
    const std::size_t n = std::min(kPiece, count - done);
    if (kif::WriteAt(file, offset + static_cast<std::int64_t>(done), bytes + done, n) != 0) return kErrImageIo;
  }
  return 0;
}

// Creates the file for KIF_NEW: a new file exclusively, or an existing empty
// one (*existed then true). 0, -20 or -21.
int CreateForNew(const std::string& path, plat::File& file, bool* existed) {
  *existed = false;
  // The exclusive open both tests for the name and makes the file, so a file made by someone else
  // in between is reported as existing and not overwritten. Only that status leads on to the
  // empty-file case.
  FileStatus st = file.open(path, OpenMode::CreateExclusive, 0600);
  if (st == FileStatus::Ok) return 0;
  if (st != FileStatus::AlreadyExists) return kErrImageCreate;
  if (file.open(path, OpenMode::ReadWrite) != FileStatus::Ok) return kErrImageOpen;
  // A file with any content is refused, which is what lets GiveUpNewFile cut a pre-existing file
  // back to zero bytes without losing data.
  if (file.size() != 0) {
    file.close();
    return kErrImageOpen;
  }
  *existed = true;
  return 0;
}

int WriteNewFile(plat::File& file, std::int64_t size, const KIF_HEAD& head, const GEO_REC& geo,
                 const char* comments, const kif::TypeInfo& type) {
  // Space for the whole file is claimed before the first record is written, so a full disk shows
  // up here as its own error code and not halfway through as a write error. The size is compared
  // as well as the status, because the header's offsets count on exactly this length.
  if (file.reserve(static_cast<std::uint64_t>(size)) != FileStatus::Ok || file.size() != size) {
    return kErrImageDiskFull;
  }
  if (kif::WriteAt(file, 0, &head, sizeof head) != 0 ||
      kif::WriteAt(file, head.comment_offset, comments, kif::kCommentBytes) != 0 ||
      kif::WriteAt(file, head.georec_offset, &geo, sizeof geo) != 0) {
    return kErrImageIo;
  }
  const std::vector<unsigned char> reserved(kif::kReservedBytes, 0);
  if (int rc = WritePolled(file, head.reserved_offset, reserved.data(), reserved.size()); rc != 0) return rc;

  auto block = std::make_unique<KIF_CHAN_BLOCK>();
  BuildDefaultBlock(*block, type);
  // Channel numbers start at 1. Every channel gets the same default block, so one buffer serves
  // them all.
  for (int ch = 1; ch <= head.n_channels; ++ch) {
    if (int rc = WritePolled(file, kif::ChanBlockOffset(head, ch), block.get(), sizeof *block); rc != 0) return rc;
  }
  return 0;
}

}  // namespace

namespace kif {

void GiveUpNewFile(const std::string& path, bool existed) {
  // Restores what CreateForNew found: a file made by this call is removed, while one that was
  // already there, necessarily empty, is kept and emptied again.
  if (!existed) {
    plat::RemoveFile(path);
    return;
  }
  plat::File file(path, OpenMode::ReadWrite);
  file.truncate(0);
}

int NewFile(const char* path, const KIF_HEAD* tmpl, const GEO_REC* geo, const char* comments, bool* existed) {
  *existed = false;
  const KIF_HEAD& t = *tmpl;
  // Rows and columns count from 1 and a single row or column is allowed. The cell sizes are tested
  // as !(x > 0) so that a NaN is refused along with zero and negative values.
  if (t.first_row < 1 || t.last_row < t.first_row || t.first_col < 1 || t.last_col < t.first_col ||
      t.n_channels < 1 || !(t.cell_y > 0) || !(t.cell_x > 0)) {
    return kErrBadParam;
  }
  const kif::TypeInfo* type = kif::FindType(t.data_type);
  // Only the low byte selects the kind, so 0x0102 counts as 2. Kinds 0 to 2 are accepted, and kind
  // 1 alone gets degrees as its unit below.
  const auto coord_kind = static_cast<std::uint8_t>(geo->geo_proj_type & 0xFF);
  if (type == nullptr || coord_kind > 2) return kErrBadParam;

  // The header is built from zero and takes only chosen template fields, so offsets and sizes in
  // the template, which may come from another file, never carry over.
  KIF_HEAD head;
  std::memset(&head, 0, sizeof head);
  std::memcpy(head.banner, kif::kBanner, sizeof kif::kBanner);
  std::memcpy(head.version, kif::kVersion, sizeof kif::kVersion);
  std::memcpy(head.cpu, kif::kCpu, sizeof kif::kCpu);
  head.first_col = t.first_col;
  head.last_col = t.last_col;
  head.first_row = t.first_row;
  head.last_row = t.last_row;
  head.n_channels = t.n_channels;
  head.data_type = type->code;
  head.bytes_per_sample = type->bytes;
  head.origin_x = t.origin_x;
  head.origin_y = t.origin_y;
  head.cell_x = t.cell_x;
  head.cell_y = t.cell_y;
  kif::CopyText(head.x_name, sizeof head.x_name, t.x_name, sizeof t.x_name);
  kif::CopyText(head.y_name, sizeof head.y_name, t.y_name, sizeof t.y_name);
  const char* unit = coord_kind == 1 ? "degrees" : "meters";
  kif::CopyText(head.x_unit, sizeof head.x_unit, unit, std::strlen(unit));
  kif::CopyText(head.y_unit, sizeof head.y_unit, unit, std::strlen(unit));
  head.coord_kind = coord_kind;
  // Sizes are worked out in 64 bits. A file that would pass 2 GiB is
  // refused before any file is made or opened (-29), so that an existing
  // empty file of that name stays, and the clamped fields below reach only
  // files whose values fit.
  const std::int64_t data_offset = kif::DataOffset(t.n_channels);
  // Both column limits are included: columns 11 to 110 of a 2-byte type make 100 samples, so 200
  // bytes per line. Widening before the subtraction keeps extreme limits from overflowing.
  const std::int64_t line_bytes = std::int64_t{type->bytes} * (std::int64_t{t.last_col} - t.first_col + 1);
  const std::int64_t size =
      kif::StripFileSize(data_offset, std::int64_t{t.last_row} - t.first_row + 1, line_bytes, t.n_channels);
  head.data_offset = static_cast<std::int32_t>(std::min<std::int64_t>(data_offset, INT32_MAX));
  head.line_bytes = static_cast<std::int32_t>(std::min<std::int64_t>(line_bytes, INT32_MAX));
  head.chan_offset = kif::kChanOffset;
  head.chan_size = kif::kChanSize;
  head.comment_offset = kif::kCommentOffset;
  head.georec_offset = kif::kGeoRecOffset;
  head.reserved_offset = kif::kReservedOffset;
  if (size > kif::kMaxFileBytes) return kErrImageDiskFull;

  const std::string name = kif::CopyPath(path);
  plat::File file;
  if (int rc = CreateForNew(name, file, existed); rc != 0) return rc;

  int rc = WriteNewFile(file, size, head, *geo, comments, *type);
  // The close is part of the result, since an error the system held back until then would
  // otherwise be reported as success.
  if (rc == 0 && file.close() != FileStatus::Ok) rc = kErrImageIo;
  if (rc != 0) {
    // The file is closed before GiveUpNewFile works on it by path.
    file.close();
    GiveUpNewFile(name, *existed);
    return rc;
  }
  // Success returns the file size, not 0, so callers test for a negative result. The size limit
  // checked above is what lets it fit an int.
  return static_cast<int>(size);
}

}  // namespace kif

extern "C" {

int KIF_NEW(const char* path, const KIF_HEAD* tmpl, const GEO_REC* geo, const char* comments) {
  bool existed;
  return kif::NewFile(path, tmpl, geo, comments, &existed);
}

int KIF_CHAN(int write, KIF_CHAN_HEAD* head, int channel, const char* path) {
  OpenFile f;
  // The file is opened for reading and writing even when write is 0, so a plain read also needs
  // write permission.
  if (int rc = kif::OpenChannel(path, OpenMode::ReadWrite, channel, f); rc != 0) return rc;
  const std::int64_t at = kif::ChanBlockOffset(f.head, channel);
  return write ? kif::WriteInside(f.file, at, head, sizeof *head) : kif::ReadAt(f.file, at, head, sizeof *head);
}

int KIF_GEO(int write, GEO_REC* rec, const char* path) {
  OpenFile f;
  if (int rc = kif::OpenKif(kif::CopyPath(path), OpenMode::ReadWrite, f); rc != 0) return rc;
  const std::int64_t at = f.head.georec_offset;
  const int rc = write ? kif::WriteInside(f.file, at, rec, sizeof *rec) : kif::ReadAt(f.file, at, rec, sizeof *rec);
  // Success returns the header's coord_kind, so a nonzero result is not by itself an error.
  return rc != 0 ? rc : f.head.coord_kind;
}

int KIF_LUT(int write, int channel, std::int16_t lut[3][256], const char* path) {
  OpenFile f;
  if (int rc = kif::OpenChannel(path, OpenMode::ReadWrite, channel, f); rc != 0) return rc;
  const std::int64_t at = kif::ChanBlockOffset(f.head, channel) + kif::kBlockLut;
  constexpr std::size_t kBytes = sizeof(std::int16_t) * 3 * 256;
  return write ? kif::WriteInside(f.file, at, lut, kBytes) : kif::ReadAt(f.file, at, lut, kBytes);
}

int KIF_FILES(KIF_NAMES* out, const KIF_NAMES* in, int channel) {
  // The input may be the output: take its path before clearing.
  const std::string image = kif::CopyPath(in->image_path, sizeof in->image_path - 1);
  std::memset(out, 0, sizeof *out);
  std::memcpy(out->image_path, image.data(), image.size());

  OpenFile f;
  if (int rc = kif::OpenChannel(image.c_str(), OpenMode::ReadWrite, channel, f); rc != 0) return rc;
  const std::int64_t block = kif::ChanBlockOffset(f.head, channel);
  KIF_CHAN_HEAD ch;
  if (int rc = kif::ReadAt(f.file, block, &ch, sizeof ch); rc != 0) return rc;
  out->label_flag = ch.has_label;
  out->database_flag = ch.has_database;
  if (int rc = kif::ReadAt(f.file, block + kif::kBlockLabelPath, out->label_path, sizeof out->label_path); rc != 0) {
    return rc;
  }
  // Trailing blanks, control characters and NULs of the label path are cleared.
  for (std::size_t i = sizeof out->label_path; i > 0; --i) {
    // Goes backwards and stops at the first printing character, so blanks inside the path stay.
    // The unsigned cast keeps bytes of 0x80 and above from looking like control characters.
    auto& c = out->label_path[i - 1];
    if (static_cast<unsigned char>(c) > ' ') break;
    c = '\0';
  }
  return kif::ReadAt(f.file, block + kif::kBlockLink, &out->link, sizeof out->link);
}

int KIF_NO_DATA(const char* path, int channel, double* out) {
  OpenFile f;
  if (int rc = kif::OpenChannel(path, OpenMode::Read, channel, f); rc != 0) return rc;
  KIF_CHAN_HEAD ch;
  if (int rc = kif::ReadAt(f.file, kif::ChanBlockOffset(f.head, channel), &ch, sizeof ch); rc != 0) return rc;

  const kif::TypeInfo* type = kif::FindValueType(ch.data_type);
  if (type == nullptr) return kErrFunction;
  const double lo = ch.valid_min;
  const double hi = ch.valid_max;
  constexpr double kEps = 0x1p-52;
  // A range of no width gives no value to choose from and is refused, as is one that covers the
  // whole type, where nothing lies outside.
  if (std::fabs(hi - lo) < kEps) return kErrFunction;
  if (lo - type->min < kEps && type->max - hi < kEps) return kErrFunction;

  // A candidate counts only when the type can hold it and, held in the
  // type, it still lies outside the valid range.
  auto held = [&](double candidate, double* value) {
    if (!(candidate >= type->min && candidate <= type->max)) return false;
    unsigned char sample[8];
    // Storing and loading shows the value as the file would hold it. Rounding can bring a
    // candidate back onto the limit it was meant to pass, and then it does not count.
    kif::StoreSample(sample, type->code, candidate);
    *value = kif::LoadSample(sample, type->code);
    return *value < lo || *value > hi;
  };
  double value = 0;
  // Just below the range is tried first, then just above. For a valid range of 0 to 255 in a type
  // spanning 0 to 65535, -1 cannot be held, so the result is 256.
  if (held(lo - 1.0, &value) || held(hi + 1.0, &value)) {
    *out = value;
    return 0;
  }
  return kErrFunction;
}

int KIF_SET(const char* path, int channel, double value, void* work, int work_bytes) {
  OpenFile f;
  if (int rc = kif::OpenChannel(path, OpenMode::ReadWrite, channel, f); rc != 0) return rc;
  KIF_CHAN_HEAD ch;
  if (int rc = kif::ReadAt(f.file, kif::ChanBlockOffset(f.head, channel), &ch, sizeof ch); rc != 0) return rc;
  const kif::TypeInfo* type = kif::FindValueType(ch.data_type);
  if (type == nullptr || work == nullptr || work_bytes < type->bytes) return kErrBadParam;

  // Whole samples only, so that every piece starts on a sample.
  auto* buf = static_cast<unsigned char*>(work);
  // A 10-byte buffer with 4-byte samples holds 2 of them, so each piece is 8 bytes. The buffer is
  // filled once and reused for every row.
  const int samples = work_bytes / type->bytes;
  for (int i = 0; i < samples; ++i) kif::StoreSample(buf + std::size_t(i) * type->bytes, type->code, value);
  const std::int64_t piece = std::int64_t{samples} * type->bytes;

  const KIF_HEAD& h = f.head;
  kif::ProgressStart(h.first_row, h.last_row, "Initializing file ...");
  // A tiled file has no rows to fill, however many its header declares.
  if (h.line_bytes == 0) return 0;
  for (std::int64_t row = h.first_row; row <= h.last_row; ++row) {
    kif::ProgressStep();
    if (int stop = kif::Stop(); stop != 0) return stop;
    const std::int64_t line = kif::StripLineOffset(h, channel, row);
    for (std::int64_t done = 0; done < h.line_bytes; done += piece) {
      // The last piece of a line is cut to what is left, so a 20-byte line takes 8, 8 and 4 bytes
      // and the next channel's or row's samples are not touched.
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(piece, h.line_bytes - done));
      // The sum is formed in the wider type and saturated, because an offset built from header
      // values could overflow 64 bits.
      if (int rc = kif::WriteAt(f.file, kif::Saturate(kif::Wide{line} + done), buf, n); rc != 0) return rc;
    }
  }
  return 0;
}

int KIF_ZERO(const char* path, void* work, int work_bytes) {
  OpenFile f;
  if (int rc = kif::OpenKif(kif::CopyPath(path), OpenMode::ReadWrite, f); rc != 0) return rc;
  // The sample size read from the header may be zero or negative; using at least 1 keeps the
  // division below valid.
  const int sample = std::max<int>(1, f.head.bytes_per_sample);
  if (work == nullptr || work_bytes < sample) return kErrBadParam;
  const std::int64_t piece = work_bytes / sample * std::int64_t{sample};
  std::memset(work, 0, static_cast<std::size_t>(work_bytes));

  const std::int64_t start = f.head.data_offset;
  if (start < 0) return kErrImageIo;
  // Everything from data_offset to the end of the file is covered, whatever the channel. A
  // data_offset past the end gives 0 bytes, so nothing is written and the file does not grow.
  const std::int64_t bytes = std::max<std::int64_t>(f.length - start, 0);
  // Rounds up so that the progress total counts the short last piece: 1000 bytes in pieces of 256
  // make 4 writes.
  const std::int64_t writes = (bytes + piece - 1) / piece;
  kif::ProgressStart(1, static_cast<int>(std::min<std::int64_t>(writes, std::numeric_limits<int>::max())),
                     kif::LibraryString(202));
  for (std::int64_t done = 0; done < bytes; done += piece) {
    if (int stop = kif::Stop(); stop != 0) return stop;
    kif::ProgressStep();
    const auto n = static_cast<std::size_t>(std::min(piece, bytes - done));
    if (int rc = kif::WriteAt(f.file, start + done, work, n); rc != 0) return rc;
  }
  return 0;
}

int KIF_TRANSLATE(const char* path, double dx, double dy) {
  OpenFile f;
  if (int rc = kif::OpenKif(kif::CopyPath(path), OpenMode::ReadWrite, f); rc != 0) return rc;
  KIF_HEAD& h = f.head;
  // Only whole cells can be moved and the fraction is dropped: dx 25 with cell_x 10 shifts by 2
  // columns, dx -25 by -2. The origin stays the same; the limits carry the move.
  const double g = std::trunc(dx / h.cell_x);
  const double k = std::trunc(dy / h.cell_y);
  // Moved limits must stay 32-bit grid indices.
  auto moved = [](std::int32_t v, double by, std::int32_t* out) {
    const double r = v + by;
    // The negated test also refuses NaN, which 0 divided by a zero cell size would give, before
    // the cast to an integer.
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())) {
      return false;
    }
    *out = static_cast<std::int32_t>(r);
    return true;
  };
  KIF_HEAD n = h;
  if (!moved(h.first_col, g, &n.first_col) || !moved(h.last_col, g, &n.last_col) ||
      !moved(h.first_row, -k, &n.first_row) || !moved(h.last_row, -k, &n.last_row)) {
    return kErrBadParam;
  }

  // The tiles of a tiled file carry absolute indices too.
  if (h.line_bytes == 0) {
    // All moved tile heads are collected before the first write, so a tile whose limits would
    // overflow refuses the move while the file is still unchanged.
    std::vector<std::pair<std::int64_t, KIF_TILE_HEAD>> tiles;
    for (std::int64_t pos = h.data_offset; pos >= 0 && pos + kif::kTileHeadBytes <= f.length;) {
      KIF_TILE_HEAD t;
      if (int rc = kif::ReadAt(f.file, pos, &t, sizeof t); rc != 0) return rc;
      if (!kif::TileRecordFits(pos, t, f.length)) break;
      KIF_TILE_HEAD m = t;
      if (!moved(t.first_col, g, &m.first_col) || !moved(t.last_col, g, &m.last_col) ||
          !moved(t.first_row, -k, &m.first_row) || !moved(t.last_row, -k, &m.last_row)) {
        return kErrBadParam;
      }
      tiles.emplace_back(pos, m);
      // The step uses the head as read, though the copy differs only in its row and column limits;
      // the links between records do not change.
      pos = kif::TileNext(pos, t, f.length);
    }
    for (const auto& [pos, t] : tiles) {
      if (int rc = kif::WriteAt(f.file, pos, &t, sizeof t); rc != 0) return rc;
    }
  }
  return kif::WriteAt(f.file, 0, &n, sizeof n);
}

}  // extern "C"
