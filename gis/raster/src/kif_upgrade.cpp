// Upgrade of version 3.0 KIF files to 3.1, and channel classification.
#include "gis/raster/kif_upgrade.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/src/kif_io.h"

using namespace krv;

namespace {

using kif::OpenFile;
using kif::TextIs;
using plat::FileStatus;
using plat::OpenMode;

constexpr std::size_t kCopyPiece = std::size_t{1} << 20;

// Value class and decimals of an upgraded channel, by its title, else by the
// file's data type; `to_int32` marks the channels whose float samples become
// 32-bit integers.
void Classify(const KIF_CHAN_HEAD_30& old, int file_type, KIF_CHAN_HEAD& out, bool* to_int32) {
  *to_int32 = false;
  out.decimals = 0;
  if (TextIs(old.title, "Elevation")) {
    out.value_class = 3;
  } else if (TextIs(old.title, "Slope") || TextIs(old.title, "Moisture")) {
    out.value_class = 3;
    out.decimals = 1;
  } else if (TextIs(old.title, "Loads") || TextIs(old.title, "Hybrids")) {
    out.value_class = 1;
    out.data_type = 6;
    *to_int32 = true;
  } else if (TextIs(old.title, "Yield")) {
    out.value_class = 3;
    out.decimals = old.unit_type == 8 ? 0 : 2;
  } else if (file_type == 2 || file_type == 4 || file_type == 6) {
    out.value_class = 1;
  } else if (file_type == 7 || file_type == 8) {
    out.value_class = 3;
  } else if (file_type == 1 || file_type == 3 || file_type == 5) {
    out.value_class = 2;
  }
}

KIF_CHAN_HEAD Upgrade(const KIF_CHAN_HEAD_30& old, const KIF_HEAD& h, bool* to_int32) {
  KIF_CHAN_HEAD n;
  std::memset(&n, 0, sizeof n);
  kif::CopyText(n.kind_name, sizeof n.kind_name, old.kind_name, sizeof old.kind_name);
  kif::CopyText(n.title, sizeof n.title, old.title, sizeof old.title);
  kif::CopyText(n.unit_name, sizeof n.unit_name, old.unit_name, sizeof old.unit_name);
  kif::CopyText(n.description, sizeof n.description, old.description, sizeof old.description);
  n.data_type = h.data_type;
  n.bytes_per_sample = h.bytes_per_sample;
  n.has_data = old.has_data;
  n.has_database = old.has_database;
  n.scaled = old.scaled;
  n.scale_offset = old.scale_offset;
  n.scale_divisor = old.scale_divisor;
  std::memcpy(n.reserved_d, old.reserved_d, sizeof n.reserved_d);
  n.valid_min = old.valid_min;
  n.valid_max = old.valid_max;
  std::memcpy(n.reserved_30, old.reserved_30, sizeof n.reserved_30);
  n.unit_type = old.unit_type;
  n.unit = old.unit;
  n.n_thematic = old.n_thematic;
  n.has_label = old.has_label;
  n.label_key = old.label_key;
  Classify(old, h.data_type, n, to_int32);
  return n;
}

// A float sample of a channel that becomes 32-bit integers: rounded half
// up inside the valid range; outside it, NaN or beyond the integer range,
// the integer background.
std::int32_t FloatToInt32(float x, double valid_min, double valid_max) {
  constexpr std::int32_t kBackground = std::numeric_limits<std::int32_t>::min();
  if (std::isnan(x) || x < valid_min || x > valid_max) return kBackground;
  const double r = std::trunc(static_cast<double>(x) + 0.5);
  if (r < -2147483648.0 || r > 2147483647.0) return kBackground;
  return static_cast<std::int32_t>(r);
}

// Converts the float samples of one channel, row by row, in place. The
// rows all lie inside the file (KIF_30_To_31 checks HoldsDeclaredData).
int ConvertRows(plat::File& file, const KIF_HEAD& h, int channel, double valid_min,
                double valid_max) {
  if (h.line_bytes <= 0) return 0;
  std::vector<unsigned char> line;
  try {
    line.resize(static_cast<std::size_t>(h.line_bytes));
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  const std::size_t samples = line.size() / 4;
  for (std::int64_t row = h.first_row; row <= h.last_row; ++row) {
    if (int stop = kif::Stop(); stop != 0) return stop;
    const std::int64_t at = kif::StripLineOffset(h, channel, row);
    if (int rc = kif::ReadAt(file, at, line.data(), line.size()); rc != 0) return rc;
    for (std::size_t i = 0; i < samples; ++i) {
      float x;
      std::memcpy(&x, &line[i * 4], 4);
      const std::int32_t v = FloatToInt32(x, valid_min, valid_max);
      std::memcpy(&line[i * 4], &v, 4);
    }
    if (int rc = kif::WriteAt(file, at, line.data(), line.size()); rc != 0) return rc;
  }
  return 0;
}

// Copies the whole source file into `dst`, asking the cancel test per piece.
int CopyFile(plat::File& src, std::int64_t length, plat::File& dst) {
  std::vector<unsigned char> buf;
  try {
    buf.resize(kCopyPiece);
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  for (std::int64_t done = 0; done < length;) {
    if (int stop = kif::Stop(); stop != 0) return stop;
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(buf.size()), length - done));
    if (kif::ReadAt(src, done, buf.data(), n) != 0 || kif::WriteAt(dst, done, buf.data(), n) != 0) return kErrImageIo;
    done += static_cast<std::int64_t>(n);
  }
  return 0;
}

// The channel headers of a 3.0 file: at least one, each a whole block that
// holds an old and a new header, every block inside the file of `length`
// bytes. This bounds the upgrade's loops by the file's size.
int CheckChannelBlocks(const KIF_HEAD& h, std::int64_t length) {
  constexpr std::int32_t kHeader = sizeof(KIF_CHAN_HEAD_30);
  static_assert(sizeof(KIF_CHAN_HEAD) == kHeader);
  if (h.n_channels < 1 || h.chan_offset < static_cast<std::int32_t>(sizeof(KIF_HEAD)) || h.chan_size < kHeader) {
    return kErrImageNotImage;
  }
  if (kif::Wide{kif::ChanBlockOffset(h, h.n_channels)} + h.chan_size > length) return kErrImageIo;
  return 0;
}

// Rewrites the copy as version 3.1.
int UpgradeCopy(plat::File& file, KIF_HEAD h) {
  std::memset(h.version, 0, sizeof h.version);
  std::memcpy(h.version, kif::kVersion, sizeof kif::kVersion);
  if (int rc = kif::WriteAt(file, 0, &h, sizeof h); rc != 0) return rc;
  for (int ch = 1; ch <= h.n_channels; ++ch) {
    const std::int64_t at = kif::ChanBlockOffset(h, ch);
    KIF_CHAN_HEAD_30 old;
    if (int rc = kif::ReadAt(file, at, &old, sizeof old); rc != 0) return rc;
    bool to_int32 = false;
    const KIF_CHAN_HEAD n = Upgrade(old, h, &to_int32);
    if (int rc = kif::WriteAt(file, at, &n, sizeof n); rc != 0) return rc;
    if (to_int32) {
      if (int rc = ConvertRows(file, h, ch, old.valid_min, old.valid_max); rc != 0) return rc;
    }
  }
  return 0;
}

// Creates a new file beside `path` for the upgraded copy: 0 or -21.
int CreateBeside(const std::string& path, plat::File& file, std::string* name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = path + ".upgrade-" + std::to_string(plat::ProcessId()) + "-" + std::to_string(attempt);
    const FileStatus st = file.open(*name, OpenMode::CreateExclusive, 0600);
    if (st == FileStatus::Ok) return 0;
    if (st != FileStatus::AlreadyExists) break;
  }
  return kErrImageOpen;
}

}  // namespace

namespace kif {

int ReadOpenedChanHeader(OpenFile& f, int channel, KIF_CHAN_HEAD* out) {
  const std::int64_t at = ChanBlockOffset(f.head, channel);
  if (!HasVersion(f.head, kVersion30)) return ReadAt(f.file, at, out, sizeof *out);
  KIF_CHAN_HEAD_30 old;
  if (int rc = ReadAt(f.file, at, &old, sizeof old); rc != 0) return rc;
  bool to_int32 = false;
  *out = Upgrade(old, f.head, &to_int32);
  return 0;
}

}  // namespace kif

extern "C" {

int KIF_30_To_31(const char* path) {
  // The copy replaces the file a link points to, not the link.
  std::string name = kif::CopyPath(path);
  if (char* real = ::realpath(name.c_str(), nullptr)) {
    name = real;
    std::free(real);
  }
  OpenFile src;
  if (int rc = kif::OpenKif(name, OpenMode::ReadWrite, src, false); rc != 0) return rc;
  if (!kif::HasKifBanner(src.head)) return kErrImageNotImage;
  if (kif::HasVersion(src.head, kif::kVersion)) return 0;
  if (!kif::HasVersion(src.head, kif::kVersion30)) return kErrImageNotImage;
  if (int rc = CheckChannelBlocks(src.head, src.length); rc != 0) return rc;
  // A file that does not hold what its header declares is refused as it
  // stands, before it is rewritten as a 3.1 file.
  if (!kif::HoldsDeclaredData(src.head, src.length)) return kErrImageIo;

  plat::File copy;
  std::string copy_name;
  if (int rc = CreateBeside(name, copy, &copy_name); rc != 0) return rc;

  int rc = CopyFile(src.file, src.length, copy);
  if (rc == 0) rc = UpgradeCopy(copy, src.head);
  // The copy takes the original's mode, and its owner where the process may
  // give it (otherwise the copy stays the caller's).
  if (rc == 0 && (!plat::CopyOwnerAndMode(src.file.fd(), copy.fd()) || copy.sync() != FileStatus::Ok ||
                  copy.close() != FileStatus::Ok)) {
    rc = kErrImageIo;
  }
  src.file.close();
  if (rc == 0 && std::rename(copy_name.c_str(), name.c_str()) != 0) rc = kErrImageIo;
  if (rc != 0) {
    copy.close();
    plat::RemoveFile(copy_name);
  }
  return rc;
}

int KIF_CHAN_INFO(int* kind, int channel, const char* path) {
  *kind = 0;
  OpenFile f;
  KIF_CHAN_HEAD ch;
  if (int rc = kif::OpenChannel(path, OpenMode::ReadWrite, channel, f, &ch); rc != 0) return rc;

  const std::int32_t F = f.head.product_flags;
  const int N = f.head.n_channels;
  const int c = channel;
  const bool geo = TextIs(ch.kind_name, "NARIX GEO_ENCODE");
  const bool surface = TextIs(ch.kind_name, "SURFACE");
  const bool seismic = TextIs(ch.kind_name, "PROFILE SEISMIC");
  const bool reflector = TextIs(ch.kind_name, "REFLECTOR");
  const bool volume = TextIs(ch.kind_name, "VOLUME");
  const bool coverage = (F & 0x2000) != 0 && TextIs(ch.description, "MM Coverage");

  // Single-channel kinds shared by rules 1 and 3; 0 when none matches.
  auto single = [&](int surface_kind) {
    return geo ? 1 : surface ? surface_kind : seismic ? 16 : reflector ? 18 : volume ? 17 : 0;
  };
  // The kinds of a multi-channel product: the GEO rules of 4 to 10.
  auto product = [&](int first_kind, int geo_channel) {
    if (!geo) return 0;
    if (first_kind != 0 && c == 1) return first_kind;
    if (coverage) return 19;
    if (geo_channel == 0 || c == geo_channel) return 13;
    return 0;
  };

  int k = 0;
  if (F == 0 && N == 1) k = single(2);
  if (k == 0 && F == 0x100) k = geo ? 1 : surface ? 2 : 0;
  if (k == 0 && (F & 0x2) != 0) {
    if (N == 1) {
      k = single(6);
    } else {
      k = coverage ? 19 : ((F & 0x100) != 0 && geo) ? 13 : surface ? 6 : 0;
    }
  }
  if (k == 0 && (F & 0x4) != 0) k = geo ? product(0, 0) : surface ? 7 : 0;
  if (k == 0 && (F & 0x8) != 0) k = geo ? product(0, 0) : surface ? 9 : 0;
  if (k == 0 && (F & 0x10) != 0) k = geo ? product(0, 0) : surface ? 8 : 0;
  if (k == 0 && (F & 0x40) != 0) k = geo ? product(5, 4) : surface ? (c == 2 ? 10 : c == 3 ? 11 : 0) : 0;
  if (k == 0 && (F & 0x1) != 0) k = geo ? product(5, 3) : (surface && c == 2) ? 10 : 0;
  if (k == 0 && (F & 0x80) != 0) k = geo ? product(14, 3) : (surface && c == 2) ? 15 : 0;
  if (k == 0 && (F & 0x20) != 0) k = geo ? product(5, 4) : surface ? (c == 2 ? 8 : c == 3 ? 12 : 0) : 0;
  *kind = k;
  return 0;
}

int KIF_GET_DATATYPE(int kind) {
  switch (kind) {
    case 1: case 3: case 4: case 13: return 0;
    case 2: case 6: case 7: case 8: case 9: case 10: case 15: return 1;
    case 18: return 2;
    case 17: return 3;
    case 16: return 5;
    default: return 4;
  }
}

}  // extern "C"
