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

// Copies the strips of window `w`, combining them by the flags with the
// destination's stored samples, read as they are (`raw`, on the
// destination's channel) so that cells the copy keeps are written back
// unchanged.
int CopyStrips(C_KIF& d, C_KIF& s, kif::LineReader* raw, const tagKIF_LIMITS& w, int type, unsigned flags,
               char* sbuf, char* dbuf) {
  const int run = s.GetBufPixels(kStripBytes);
  if (run <= 0) return run < 0 ? run : kErrNoMemory;
  std::int64_t row = w.first_row, col = w.first_col;
  const auto combine = kif::RunFor<Combine>(type);
  if (raw != nullptr && combine == nullptr) return kErrBadParam;
  PCT_LONG(1, -1, kif::LibraryString(203));
  for (;;) {
    if (int stop = kif::Stop(); stop != 0) return stop;
    PCT_LONG(1, d.GetPercentDone(), nullptr);
    const int n = s.GetStrip(sbuf, run);
    if (n <= 0) return n;
    char* out = sbuf;
    if (raw != nullptr) {
      if (int rc = raw->read(static_cast<std::int32_t>(col), static_cast<std::int32_t>(row), dbuf, n); rc != 0) {
        return rc;
      }
      combine(reinterpret_cast<unsigned char*>(dbuf), reinterpret_cast<const unsigned char*>(sbuf),
              static_cast<std::size_t>(n), flags);
      out = dbuf;
    }
    if (int rc = d.SetStrip(out, n); rc < 0) return rc;
    kif::StepStrip(row, col, n, w.first_col, w.last_col);
  }
}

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

  C_KIF d;
  if (int rc = d.Open(dst, dst_channel, 1, nullptr); rc != 0) return rc;
  KIF_HEAD grid;
  d.GetMainHeader(&grid);
  C_KIF s;
  if (int rc = s.Open(src, src_channel, 0, &grid); rc != 0) return rc;

  GEO_REC dg, sg;
  if (int rc = d.GetGeoRec(&dg); rc != 0) return rc;
  if (int rc = s.GetGeoRec(&sg); rc != 0) return rc;
  if (Geo_Rec_Cmp(&dg, &sg) != 0) return kErrBadParam;
  KIF_CHAN_HEAD dh, sh;
  if (int rc = d.GetChanHeader(&dh); rc != 0) return rc;
  if (int rc = s.GetChanHeader(&sh); rc != 0) return rc;
  if (dh.data_type != sh.data_type || kif::FindValueType(sh.data_type) == nullptr) return kErrBadParam;
  if (int rc = TakeChannelRecords(d, s, dh, sh); rc != 0) return rc;

  KIF_HEAD view;
  s.GetMainHeader(&view);
  tagKIF_LIMITS w{std::max(view.first_col, grid.first_col), std::min(view.last_col, grid.last_col),
                  std::max(view.first_row, grid.first_row), std::min(view.last_row, grid.last_row)};
  if (w.first_col > w.last_col || w.first_row > w.last_row) return 0;
  if (int rc = s.SetStripLimits(&w); rc != 0) return rc;
  if (int rc = d.SetStripLimits(&w); rc != 0) return rc;
  if ((flags & 3) == 0) return CopyStrips(d, s, nullptr, w, sh.data_type, flags, first.get(), first.get());
  kif::OpenFile stored;
  if (int rc = kif::OpenKif(kif::CopyPath(dst), plat::OpenMode::Read, stored); rc != 0) return rc;
  if (int rc = d.GetChanHeader(&dh); rc != 0) return rc;
  kif::LineReader raw;
  if (int rc = raw.open(stored.file.fd(), stored.head, dh, dst_channel); rc != 0) return rc;
  return CopyStrips(d, s, &raw, w, sh.data_type, flags, first.get(), second.get());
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

// The window {top, left, right, bottom} clamped to the image on `s`'s grid,
// as columns and rows; false when it is empty (as given or after clamping:
// a right edge at or left of the left edge, a bottom at or above the top)
// or not finite.
bool ClampWindow(C_KIF& s, double top, double left, double right, double bottom, tagKIF_LIMITS* out) {
  if (!std::isfinite(top) || !std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom)) return false;
  if (right <= left || bottom >= top) return false;
  KIF_HEAD h;
  s.GetMainHeader(&h);
  top = std::min(top, s.FileY_2_MapY(h.first_row));
  left = std::max(left, s.FileX_2_MapX(h.first_col));
  right = std::min(right, s.FileX_2_MapX(h.last_col));
  bottom = std::max(bottom, s.FileY_2_MapY(h.last_row));
  if (right <= left || bottom >= top) return false;
  *out = {s.MapX_2_FileX(left), s.MapX_2_FileX(right), s.MapY_2_FileY(top), s.MapY_2_FileY(bottom)};
  return out->first_col <= out->last_col && out->first_row <= out->last_row;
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
  C_KIF s;
  if (int rc = s.Open(src.c_str(), channel, 0, nullptr); rc != 0) {
    Tell(owner, "Unable to Open File:%s ", src);
    return rc;
  }
  tagKIF_LIMITS w;
  if (!ClampWindow(s, top, left, right, bottom, &w)) {
    Tell(owner, "Wrong input Parameters");
    return -2;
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
