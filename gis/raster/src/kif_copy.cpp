// Channel copy between images on one georeference, and extraction of a map
// window into a new file.
#include "gis/raster/kif_copy.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/raster/kif_access.h"
#include "gis/raster/kif_chain.h"
#include "gis/raster/kif_coords.h"
#include "gis/raster/src/kif_io.h"
#include "gis/raster/src/kif_sample_loops.h"
#include "gis/raster/src/kif_type_switch.h"
#include "platform/base/file.h"
#include "platform/base/msgbox.h"
#include "platform/base/paths.h"

using namespace krv;

namespace {

constexpr int kStripBytes = 65536;

// A cell is empty when it holds zero or the type's background: the source
// strip holds the background wherever it has no valid data.
template <typename T>
bool Empty(const unsigned char* p, T background) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v == T{0} || v == background;
}

// Combines `n` samples of the destination strip `dst` with the source
// strip `src` into `dst`: bit 1 keeps every destination sample that is not
// empty, bit 0 keeps the destination where the source is empty.
template <typename T>
struct Combine {
  static void Run(unsigned char* dst, const unsigned char* src, std::size_t n, unsigned flags) {
    const T bg = kif::samples::Ops<T>::Background();
    const bool keep_dst = (flags & 2) != 0;
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char* d = dst + i * sizeof(T);
      const unsigned char* s = src + i * sizeof(T);
      const bool take = keep_dst ? Empty<T>(d, bg) : !Empty<T>(s, bg);
      if (take) std::memcpy(d, s, sizeof(T));
    }
  }
};

// The destination channel takes the source channel's records (a channel
// without data), or widens its valid range by the source's. Every source
// record is read, and the destination's block is read up to its last
// record (so every record it takes lies inside the file), before the first
// is written: a refusal leaves the destination as it was.
int TakeChannelRecords(C_KIF& d, C_KIF& s, KIF_CHAN_HEAD& dh, const KIF_CHAN_HEAD& sh) {
  if (dh.has_data != 0) {
    dh.valid_min = std::min(dh.valid_min, sh.valid_min);
    dh.valid_max = std::max(dh.valid_max, sh.valid_max);
    return d.SetChanHeader(&dh);
  }
  struct Records {
    short lut[3][256];
    KIF_NAMES names;
    char comments[kif::kCommentBytes];
    THM_TABLE classes[256];
    unsigned char products[sizeof(KIF_CHAN_BLOCK::products)];
  };
  auto r = std::make_unique<Records>();
  if (int rc = s.GetLUT(r->lut); rc != 0) return rc;
  if (int rc = s.GetKIFNames(&r->names); rc != 0) return rc;
  if (int rc = s.GetChanComments(r->comments); rc != 0) return rc;
  const int n = s.GetThematic(r->classes);
  if (n < 0) return n;
  if (int rc = s.GetProductRecords(r->products); rc != 0) return rc;
  unsigned char held[sizeof(KIF_CHAN_BLOCK::products)];
  if (int rc = d.GetProductRecords(held); rc != 0) return rc;

  KIF_CHAN_HEAD head = sh;
  if (int rc = d.SetChanHeader(&head); rc != 0) return rc;
  if (int rc = d.SetLUT(r->lut); rc != 0) return rc;
  if (int rc = d.SetKIFNames(&r->names); rc != 0) return rc;
  if (int rc = d.SetChanComments(r->comments); rc != 0) return rc;
  if (int rc = d.SetThematic(n, r->classes); rc != 0) return rc;
  return d.SetProductRecords(r->products);
}

// Looks at both files as they stand, before either is opened for the copy
// (opening a version 3.0 file upgrades it in place, which a refused copy
// leaves undone): each opens on its channel, the source on the
// destination's grid, the two share one georeference, and their channels
// (a 3.0 channel's as its upgrade makes it) have sample sizes their rows
// can move in and one known data type. 0, -21, -22, -23 or -6.
int CheckFiles(const char* dst, int dst_channel, const char* src, int src_channel) {
  kif::OpenFile d, s;
  if (int rc = kif::OpenChecked(kif::CopyPath(dst), plat::OpenMode::ReadWrite, dst_channel, nullptr, d); rc != 0) {
    return rc;
  }
  if (int rc = kif::OpenChecked(kif::CopyPath(src), plat::OpenMode::Read, src_channel, &d.head, s); rc != 0) {
    return rc;
  }
  GEO_REC dg, sg;
  if (int rc = kif::ReadAt(d.file, d.head.georec_offset, &dg, sizeof dg); rc != 0) return rc;
  if (int rc = kif::ReadAt(s.file, s.head.georec_offset, &sg, sizeof sg); rc != 0) return rc;
  if (Geo_Rec_Cmp(&dg, &sg) != 0) return kErrBadParam;
  KIF_CHAN_HEAD dh, sh;
  if (int rc = kif::ReadOpenedChanHeader(d, dst_channel, &dh); rc != 0) return rc;
  if (int rc = kif::ReadOpenedChanHeader(s, src_channel, &sh); rc != 0) return rc;
  if (!kif::SampleSizeHolds(dh, d.head) || !kif::SampleSizeHolds(sh, s.head)) return kErrImageIo;
  return dh.data_type != sh.data_type || kif::FindValueType(sh.data_type) == nullptr ? kErrBadParam : 0;
}

// The strip copy of a window, the strips combined by the flags with the
// destination's stored samples, read as they are (on the destination's
// channel) so that cells the copy keeps are written back unchanged.
// Start does everything up to the first write: it sets the strip windows,
// opens the stored samples, sizes the strips (-3 when not one source
// sample fits the buffer) and reads and combines the first strip (-22 from
// a tiled source without a tile record); a tiled destination, which strips
// are not written into, is refused then (-6). So whatever refuses the copy
// before its first strip refuses it before the destination's records are
// taken. Run then writes strip by strip.
class StripCopy {
 public:
  StripCopy(C_KIF& d, C_KIF& s, unsigned flags, char* sbuf, char* dbuf)
      : d_(d), s_(s), flags_(flags), sbuf_(sbuf), dbuf_(dbuf) {}

  int Start(const char* dst, int dst_channel, const KIF_CHAN_HEAD& dh, const tagKIF_LIMITS& w, int type) {
    w_ = w;
    row_ = w.first_row, col_ = w.first_col;
    tagKIF_LIMITS dw = w;
    if (int rc = s_.SetStripLimits(&w_); rc != 0) return rc;
    if (int rc = d_.SetStripLimits(&dw); rc != 0) return rc;
    if ((flags_ & 3) != 0) {
      if (int rc = kif::OpenKif(kif::CopyPath(dst), plat::OpenMode::Read, stored_); rc != 0) return rc;
      // The records the copy takes leave the channel's type, and with it
      // the sample size the stored rows are read in, as they are.
      if (int rc = raw_.open(stored_.file.fd(), stored_.head, dh, dst_channel); rc != 0) return rc;
      combine_ = kif::RunFor<Combine>(type);
      reads_stored_ = true;
    }
    run_ = s_.GetBufPixels(kStripBytes);
    if (run_ <= 0) return run_ < 0 ? run_ : kErrNoMemory;
    if (reads_stored_ && combine_ == nullptr) return kErrBadParam;
    ready_ = Read();
    if (ready_ < 0) return ready_;
    KIF_HEAD grid;
    d_.GetMainHeader(&grid);
    return grid.line_bytes == 0 ? kErrBadParam : 0;
  }

  int Run() {
    PCT_LONG(1, -1, kif::LibraryString(203));
    int n = ready_;
    while (n > 0) {
      if (int stop = kif::Stop(); stop != 0) return stop;
      PCT_LONG(1, d_.GetPercentDone(), nullptr);
      if (int rc = d_.SetStrip(reads_stored_ ? dbuf_ : sbuf_, n); rc < 0) return rc;
      kif::StepStrip(row_, col_, n, w_.first_col, w_.last_col);
      n = Read();
    }
    return n;
  }

 private:
  // Reads the next source strip and, with the flags, combines it with the
  // destination's stored samples: its sample count, 0 after the last, or
  // an error.
  int Read() {
    const int n = s_.GetStrip(sbuf_, run_);
    if (n <= 0 || !reads_stored_) return n;
    if (int rc = raw_.read(static_cast<std::int32_t>(col_), static_cast<std::int32_t>(row_), dbuf_, n); rc != 0) {
      return rc;
    }
    combine_(reinterpret_cast<unsigned char*>(dbuf_), reinterpret_cast<const unsigned char*>(sbuf_),
             static_cast<std::size_t>(n), flags_);
    return n;
  }

  C_KIF& d_;
  C_KIF& s_;
  unsigned flags_;
  char* sbuf_;
  char* dbuf_;
  tagKIF_LIMITS w_{};
  std::int64_t row_ = 0, col_ = 0;
  kif::OpenFile stored_;
  kif::LineReader raw_;
  bool reads_stored_ = false;
  decltype(kif::RunFor<Combine>(0)) combine_ = nullptr;
  int run_ = 0;
  int ready_ = 0;  // samples of the strip read and not yet written
};

}  // namespace

extern "C" {

int KIF_Copy(const char* dst, int dst_channel, const char* src, int src_channel, unsigned flags) {
  std::unique_ptr<char[]> first(new (std::nothrow) char[kStripBytes]);
  if (!first) return kErrNoMemory;
  std::unique_ptr<char[]> second;
  if ((flags & 3) != 0) {
    second.reset(new (std::nothrow) char[kStripBytes]);
    if (!second) return kErrNoMemory;
  }
  if (int rc = CheckFiles(dst, dst_channel, src, src_channel); rc != 0) return rc;

  C_KIF d;
  if (int rc = d.Open(dst, dst_channel, 1, nullptr); rc != 0) return rc;
  KIF_HEAD grid;
  d.GetMainHeader(&grid);
  C_KIF s;
  if (int rc = s.Open(src, src_channel, 0, &grid); rc != 0) return rc;
  KIF_CHAN_HEAD dh, sh;
  if (int rc = d.GetChanHeader(&dh); rc != 0) return rc;
  if (int rc = s.GetChanHeader(&sh); rc != 0) return rc;

  KIF_HEAD view;
  s.GetMainHeader(&view);
  const tagKIF_LIMITS w{std::max(view.first_col, grid.first_col), std::min(view.last_col, grid.last_col),
                        std::max(view.first_row, grid.first_row), std::min(view.last_row, grid.last_row)};
  if (w.first_col > w.last_col || w.first_row > w.last_row) return TakeChannelRecords(d, s, dh, sh);
  StripCopy copy(d, s, flags, first.get(), second.get());
  if (int rc = copy.Start(dst, dst_channel, dh, w, sh.data_type); rc != 0) return rc;
  if (int rc = TakeChannelRecords(d, s, dh, sh); rc != 0) return rc;
  return copy.Run();
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Map-window extraction

namespace {

constexpr char kCaption[] = "Krv_Main Error";

// A message box of the extraction: `format` with `name` in place of its %s.
void Tell(HWND owner, const char* format, const std::string& name = {}) {
  std::vector<char> text(std::strlen(format) + name.size() + 1);
  std::snprintf(text.data(), text.size(), format, name.c_str());
  MessageBox(owner, text.data(), kCaption, MB_OK | MB_ICONERROR);
}

// A name beside `dst` that no file has yet, for building the new file.
std::string TemporaryBeside(const std::string& dst) {
  static std::atomic<unsigned> serial{0};
  const std::string folder = plat::FolderOf(dst);
  for (;;) {
    const std::string name = plat::JoinPath(folder.empty() ? "." : folder,
                                            ".extract-" + std::to_string(plat::ProcessId()) + "-" +
                                                std::to_string(serial.fetch_add(1)) + ".tmp");
    if (!plat::PathExists(name)) return name;
  }
}

// The window {top, left, right, bottom} clamped to the image of header `h`,
// as columns and rows; false when it is empty (as given or after clamping:
// a right edge at or left of the left edge, a bottom at or above the top)
// or not finite.
bool ClampWindow(const KIF_HEAD& h, double top, double left, double right, double bottom, tagKIF_LIMITS* out) {
  if (!std::isfinite(top) || !std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom)) return false;
  if (right <= left || bottom >= top) return false;
  top = std::min(top, FileY_2_MapY(&h, h.first_row));
  left = std::max(left, FileX_2_MapX(&h, h.first_col));
  right = std::min(right, FileX_2_MapX(&h, h.last_col));
  bottom = std::max(bottom, FileY_2_MapY(&h, h.last_row));
  if (right <= left || bottom >= top) return false;
  *out = {MapX_2_FileX(&h, left), MapX_2_FileX(&h, right), MapY_2_FileY(&h, top), MapY_2_FileY(&h, bottom)};
  return out->first_col <= out->last_col && out->first_row <= out->last_row;
}

// Looks at the source as it stands, before it is opened for the extraction
// (opening a version 3.0 file upgrades it in place, which a refused
// extraction leaves undone): it opens on `channel`, the window clamped to
// it (into `w`) is not empty (-2) and the channel's data type (a 3.0
// channel's as its upgrade makes it) is known. 0, else the code, shown.
int LookAtSource(HWND owner, const std::string& src, int channel, double top, double left, double right,
                 double bottom, tagKIF_LIMITS* w) {
  kif::OpenFile f;
  if (int rc = kif::OpenChecked(src, plat::OpenMode::Read, channel, nullptr, f); rc != 0) {
    Tell(owner, "Unable to Open File:%s ", src);
    return rc;
  }
  if (!ClampWindow(f.head, top, left, right, bottom, w)) {
    Tell(owner, "Wrong input Parameters");
    return -2;
  }
  KIF_CHAN_HEAD chan;
  int rc = kif::ReadOpenedChanHeader(f, channel, &chan);
  if (rc == 0 && kif::FindValueType(chan.data_type) == nullptr) rc = kErrBadParam;
  if (rc != 0) Tell(owner, "Unable to Read File Header in :%s ", src);
  return rc;
}

// The records of the source channel that the new file takes.
struct SourceRecords {
  KIF_CHAN_HEAD chan{};
  GEO_REC geo{};
  std::vector<char> comments = std::vector<char>(kif::kCommentBytes);
  short lut[3][256] = {};
  std::vector<char> chan_comments = std::vector<char>(kif::kCommentBytes);
  KIF_NAMES names{};
};

int ReadSource(HWND owner, C_KIF& s, const std::string& src, SourceRecords& r) {
  if (int rc = s.GetChanHeader(&r.chan); rc != 0) {
    Tell(owner, "Unable to Read File Header in :%s ", src);
    return rc;
  }
  if (int rc = s.GetGeoRec(&r.geo); rc != 0) {
    Tell(owner, "Unable to Read File :%s ", src);
    return rc;
  }
  int rc = s.GetMainComments(r.comments.data());
  if (rc == 0) rc = s.GetLUT(r.lut);
  if (rc == 0) rc = s.GetChanComments(r.chan_comments.data());
  if (rc == 0) rc = s.GetKIFNames(&r.names);
  if (rc != 0) Tell(owner, "Unable to Read File:%s ", src);
  return rc;
}

// Creates the new file at `path` for window `w` and writes the source
// channel's records into it; `shown` is the name the messages give.
int CreateTarget(HWND owner, C_KIF& s, const tagKIF_LIMITS& w, SourceRecords& r, const std::string& path,
                 const std::string& shown, C_KIF& d) {
  KIF_HEAD t;
  s.GetMainHeader(&t);
  t.first_col = w.first_col, t.last_col = w.last_col, t.first_row = w.first_row, t.last_row = w.last_row;
  t.n_channels = 1;
  if (int rc = KIF_NEW(path.c_str(), &t, &r.geo, r.comments.data()); rc < 0) {
    Tell(owner, "Unable to Create New File");
    return rc;
  }
  if (int rc = d.Open(path.c_str(), 1, 1, nullptr); rc != 0) {
    Tell(owner, "Unable to Open New File: %s", shown);
    return rc;
  }
  int rc = d.SetChanHeader(&r.chan);
  if (rc == 0) rc = d.SetKIFNames(&r.names);
  if (rc != 0) {
    Tell(owner, "Unable to Update channel Header: %s", shown);
    return rc;
  }
  if (rc = d.SetLUT(r.lut); rc != 0) {
    Tell(owner, "Unable to Update LUT: %s", shown);
    return rc;
  }
  if (rc = d.SetChanComments(r.chan_comments.data()); rc != 0) {
    Tell(owner, "Unable to Update Channel Header Comment: %s", shown);
  }
  return rc;
}

// Copies the window row by row, each row in pieces of at most
// kif::kPieceSamples, so that the buffer does not grow with the window
// (a tiled source may declare far more columns than it holds); -6 from a
// piece (a part of a row the file does not hold) is passed over.
int CopyRows(HWND owner, C_KIF& s, C_KIF& d, const tagKIF_LIMITS& w, int sample) {
  const std::int64_t width = std::int64_t{w.last_col} - w.first_col + 1;
  const std::int64_t piece = std::min(width, kif::kPieceSamples);
  std::unique_ptr<char[]> buf(new (std::nothrow) char[static_cast<std::size_t>(piece * sample)]);
  if (!buf) {
    Tell(owner, "Allocation Error");
    return -1;
  }
  for (std::int64_t r = w.first_row; r <= w.last_row; ++r) {
    for (std::int64_t c = w.first_col; c <= w.last_col; c += piece) {
      const int n = static_cast<int>(std::min<std::int64_t>(piece, w.last_col - c + 1));
      const int col = static_cast<int>(c), row = static_cast<int>(r);
      int rc = s.GetLine(col, row, buf.get(), n);
      if (rc != 0 && rc != kErrBadParam) {
        Tell(owner, "Kif Read error");
        return rc;
      }
      rc = d.SetLine(col, row, buf.get(), n);
      if (rc != 0 && rc != kErrBadParam) {
        Tell(owner, "Kif Write error");
        return rc;
      }
    }
  }
  return 0;
}

int Extract(HWND owner, const std::string& src, const std::string& dst, const std::string& temp, int channel,
            double top, double left, double right, double bottom) {
  tagKIF_LIMITS w;
  if (int rc = LookAtSource(owner, src, channel, top, left, right, bottom, &w); rc != 0) return rc;
  C_KIF s;
  if (int rc = s.Open(src.c_str(), channel, 0, nullptr); rc != 0) {
    Tell(owner, "Unable to Open File:%s ", src);
    return rc;
  }
  SourceRecords r;
  if (int rc = ReadSource(owner, s, src, r); rc != 0) return rc;
  const kif::TypeInfo* type = kif::FindValueType(r.chan.data_type);
  if (type == nullptr) {
    Tell(owner, "Unable to Read File Header in :%s ", src);
    return kErrBadParam;
  }
  C_KIF d;
  if (int rc = CreateTarget(owner, s, w, r, temp, dst, d); rc != 0) return rc;
  return CopyRows(owner, s, d, w, type->bytes);
}

}  // namespace

extern "C" {

int DllImage_Extract(HWND owner, const char* src, const char* dst, int channel, double top, double left,
                     double right, double bottom) {
  const std::string source = kif::CopyPath(src);
  const std::string target = kif::CopyPath(dst);
  if (plat::PathExists(target)) {
    const std::string ask = "File " + target + " already exists. Overwrite it ?";
    if (MessageBox(owner, ask.c_str(), kCaption, MB_YESNO | MB_ICONWARNING) != IDYES) return 0;
  }
  const std::string temp = TemporaryBeside(target);
  if (temp.size() > kif::kMaxPath) {
    Tell(owner, "Unable to Create New File");
    return kErrImageCreate;
  }
  int rc = Extract(owner, source, target, temp, channel, top, left, right, bottom);
  if (rc == 0 && std::rename(temp.c_str(), target.c_str()) != 0) {
    Tell(owner, "Unable to Create New File");
    rc = kErrImageCreate;
  }
  if (rc != 0) plat::RemoveFile(temp);
  return rc;
}

}  // extern "C"
