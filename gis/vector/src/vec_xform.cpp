// Reprojection of a vector set into a set of another coordinate system.
//
// All six files are opened and checked before anything is written. The
// destination's records are written at the source's offsets behind its
// record area, and its headers (vertex, label, then object) only once every
// record has been converted; a failure, a quit or a cancel puts the
// destination's headers and lengths back, so it stays the empty set it was.
#include "gis/vector/vec_xform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "geodesy/datum.h"
#include "geodesy/projection.h"
#include "gis/core/err_code.h"
#include "gis/core/file_utils.h"
#include "gis/core/progress.h"
#include "gis/vector/src/vec_io.h"
#include "gis/vector/src/vec_walk.h"
#include "gis/vector/vl_extent.h"
#include "platform/base/file.h"

namespace {

using vec::Kind;

constexpr std::int64_t kMinUsableBytes = 16369;
constexpr double kMetresPerDegree = 111321.0;
constexpr int kVertexText = 215;  // "Transforming vertices ..."
constexpr int kLabelText = 216;   // "Transforming labels ..."

// ---- Point conversion

// The datum fields (code and user datum) of `from` put into `to` leave a
// record that Geo_Rec_Cmp finds equal to `to` exactly when the datums are
// the same in its terms.
bool SameDatum(const GEO_REC& from, const GEO_REC& to) {
  GEO_REC probe = to;
  constexpr std::size_t first = offsetof(GEO_REC, datum_code), last = offsetof(GEO_REC, spare);
  std::memcpy(reinterpret_cast<char*>(&probe) + first, reinterpret_cast<const char*>(&from) + first, last - first);
  return Geo_Rec_Cmp(&probe, &to) == 0;
}

// One point from the source system to the destination: inverse projection,
// datum shift, forward projection, each tested.
class PointConverter {
 public:
  // 0, or -8 when a record cannot be prepared.
  int Prepare(const GEO_REC& from, const GEO_REC& to) {
    from_ = from;
    to_ = to;
    same_ = Geo_Rec_Cmp(&from, &to) == 0;
    from_geographic_ = from.geo_proj_type == 1;
    to_geographic_ = to.geo_proj_type == 1;
    if (same_) return 0;
    LLNE_PARAMS scratch;
    if (!to_geographic_ && LL_NE_DATA(&to_, &fwd_, &scratch) != 0) return krv::kErrFunction;
    if (!from_geographic_ && LL_NE_DATA(&from_, &scratch, &inv_) != 0) return krv::kErrFunction;
    shift_ = !SameDatum(from, to);
    // Two different user datums: the process holds one user datum at a
    // time, so the point goes to WGS 84 on the first and back on the second.
    via_wgs84_ = shift_ && from.datum_code == 20 && to.datum_code == 20;
    std::memset(&wgs84_, 0, sizeof wgs84_);
    wgs84_.datum_code = 47;
    return 0;
  }

  bool Convert(double* xy) {
    if (same_) return true;
    double ll[2] = {xy[0], xy[1]};
    if (!from_geographic_ && NE_2_LL(ll, xy, &inv_) != 0) return false;
    if (shift_) {
      if (via_wgs84_) {
        if (LL_Datum_Shift2(&wgs84_, &from_, ll) != 0 || LL_Datum_Shift2(&to_, &wgs84_, ll) != 0) return false;
      } else if (LL_Datum_Shift2(&to_, &from_, ll) != 0) {
        return false;
      }
    }
    if (to_geographic_) {
      xy[0] = ll[0];
      xy[1] = ll[1];
    } else if (LL_2_NE(xy, ll, &fwd_) != 0) {
      return false;
    }
    return std::isfinite(xy[0]) && std::isfinite(xy[1]);
  }

  // A label height in the destination's units.
  double Height(double h) const {
    if (same_ || from_geographic_ == to_geographic_) return h;
    return to_geographic_ ? h / kMetresPerDegree : h * kMetresPerDegree;
  }

 private:
  GEO_REC from_{}, to_{}, wgs84_{};
  LLNE_PARAMS fwd_{}, inv_{};
  bool same_ = true, from_geographic_ = false, to_geographic_ = false;
  bool shift_ = false, via_wgs84_ = false;
};

// ---- Output

// Writes a destination file front to back through a buffer; a record's
// head can be patched once its points are known.
class OutFile {
 public:
  explicit OutFile(int fd) : fd_(fd) {}
  bool Put(std::int64_t offset, const void* data, std::size_t n) {
    if (offset != start_ + static_cast<std::int64_t>(buf_.size())) {
      if (!Flush()) return false;
      start_ = offset;
    }
    const char* p = static_cast<const char*>(data);
    buf_.insert(buf_.end(), p, p + n);
    return buf_.size() < kBuffer || Flush();
  }
  bool Patch(std::int64_t offset, const void* data, std::size_t n) {
    if (offset >= start_ && offset + static_cast<std::int64_t>(n) <= start_ + static_cast<std::int64_t>(buf_.size())) {
      std::memcpy(buf_.data() + (offset - start_), data, n);
      return true;
    }
    return vec::WriteAt(fd_, offset, data, n);
  }
  bool Flush() {
    const bool ok = buf_.empty() || vec::WriteAt(fd_, start_, buf_.data(), buf_.size());
    start_ += static_cast<std::int64_t>(buf_.size());
    buf_.clear();
    return ok;
  }

 private:
  static constexpr std::size_t kBuffer = 1 << 20;
  int fd_;
  std::int64_t start_ = 0;
  std::vector<char> buf_;
};

// ---- The reprojection

struct SetFiles {
  int fd[3] = {-1, -1, -1};
  VEC_HEAD h[3]{};
};

int KindIndex(Kind k) { return static_cast<int>(k); }

class Reprojection {
 public:
  Reprojection(double* work, unsigned bytes)
      : work_(work), usable_(static_cast<std::size_t>((bytes & ~15u) - 16)), cap_(static_cast<int>(usable_ / 16)) {}

  int Run(const VEC_NAME& source, const VEC_NAME& destination) {
    int rc = OpenAll(source, destination);
    if (rc != 0) return rc;
    rc = EmptyDestination();
    if (rc == 0) rc = Vertices();
    if (rc == 0) rc = Labels();
    if (rc == 0) rc = CopyObjects();
    if (rc == 0) rc = WriteHeaders();
    if (rc != 0) Restore();
    return rc;
  }

 private:
  int Open(const char* path, Kind kind, bool write, SetFiles& set) {
    const int fd = guard_.add(vec::OpenChecked(vec::CopyPath(path), kind, write, &set.h[KindIndex(kind)]));
    if (fd < 0) return fd;
    set.fd[KindIndex(kind)] = fd;
    return 0;
  }

  // The source opened read-only and the destination read-write, headers
  // checked, both GEO_RECs read and the conversion prepared.
  int OpenAll(const VEC_NAME& source, const VEC_NAME& destination) {
    int rc = Open(source.objectPath, Kind::Object, false, src_);
    if (rc == 0) rc = Open(destination.objectPath, Kind::Object, true, dst_);
    if (rc != 0) return rc;
    GEO_REC from, to;
    if (!vec::ReadAt(src_.fd[0], vec::kObjectGeoOffset, &from, sizeof from) ||
        !vec::ReadAt(dst_.fd[0], vec::kObjectGeoOffset, &to, sizeof to))
      return krv::kErrObjectIo;
    rc = convert_.Prepare(from, to);
    if (rc == 0) rc = Open(source.vertexPath, Kind::Vertex, false, src_);
    if (rc == 0) rc = Open(destination.vertexPath, Kind::Vertex, true, dst_);
    if (rc == 0) rc = Open(source.labelPath, Kind::Label, false, src_);
    if (rc == 0) rc = Open(destination.labelPath, Kind::Label, true, dst_);
    if (rc != 0) return rc;
    for (int k = 0; k < 3; ++k) {
      if (SameFile(src_.fd[k], dst_.fd[k])) return krv::kErrBadParam;
      if (!vec::RecordAreaSane(src_.h[k], static_cast<Kind>(k))) return vec::IoCode(static_cast<Kind>(k));
    }
    return 0;
  }

  static bool SameFile(int a, int b) {
    const plat::FileStamp sa = plat::DescriptorStamp(a), sb = plat::DescriptorStamp(b);
    return sa.size >= 0 && sb.size >= 0 && sa.device == sb.device && sa.inode == sb.inode;
  }

  // A destination that holds records is emptied first, object file first,
  // so that records written over its old ones never sit under a header
  // that still names them.
  int EmptyDestination() {
    for (int k = 0; k < 3; ++k) {
      empty_[k] = dst_.h[k];
      const std::int32_t first = vec::FirstRecord(static_cast<Kind>(k));
      empty_[k].count = 0;
      empty_[k].first = empty_[k].last = empty_[k].end = first;
    }
    touched_ = true;
    for (int k = 0; k < 3; ++k) {
      const VEC_HEAD& h = dst_.h[k];
      if (h.count == 0 && h.first == empty_[k].first && h.last == h.first && h.end == h.first) continue;
      if (!vec::WriteAt(dst_.fd[k], 0, &empty_[k], sizeof empty_[k])) return vec::IoCode(static_cast<Kind>(k));
    }
    return 0;
  }

  // Copies `n` bytes at `offset` unchanged through the work buffer.
  bool CopyBytes(vec::BlockReader& r, OutFile& out, std::int64_t offset, std::int64_t n) {
    while (n > 0) {
      const std::size_t take = static_cast<std::size_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(usable_)));
      if (!r.Read(offset, work_, take) || !out.Put(offset, work_, take)) return false;
      offset += static_cast<std::int64_t>(take);
      n -= static_cast<std::int64_t>(take);
    }
    return true;
  }

  // One vertex record: its points converted chunk by chunk, the caller's
  // bytes behind them copied, its extent that of the converted points.
  int Vertex(vec::BlockReader& r, OutFile& out, std::int64_t off, VV_HEAD head, vec::Extent& all) {
    const std::int64_t n = vec::VertexPoints(head);
    if (!out.Put(off, &head, sizeof head)) return krv::kErrVertexIo;
    vec::Extent box = vec::Extent::Empty();
    for (std::int64_t i = 0; i < n; i += cap_) {
      const std::int64_t take = std::min<std::int64_t>(cap_, n - i);
      const std::int64_t at = off + 48 + 16 * i;
      if (!r.Read(at, work_, static_cast<std::size_t>(16 * take))) return krv::kErrVertexIo;
      for (std::int64_t j = 0; j < take; ++j) {
        double* p = work_ + 2 * j;
        if (!convert_.Convert(p)) return krv::kErrFunction;
        box.Add(p[0], p[1]);
      }
      if (!out.Put(at, work_, static_cast<std::size_t>(16 * take))) return krv::kErrVertexIo;
    }
    if (!CopyBytes(r, out, off + 48 + 16 * n, head.length - 48 - 16 * n)) return krv::kErrVertexIo;
    if (n == 0) return 0;
    head.xmin = box.xmin;
    head.ymin = box.ymin;
    head.xmax = box.xmax;
    head.ymax = box.ymax;
    all.Add(box);
    return out.Patch(off, &head, sizeof head) ? 0 : krv::kErrVertexIo;
  }

  int Vertices() {
    const VEC_HEAD& sh = src_.h[1];
    PRCENT(0, 1, sh.count, 1, Load_DLL_String(kVertexText));
    vec::BlockReader r(src_.fd[1]);
    OutFile out(dst_.fd[1]);
    vec::Extent all = vec::Extent::Empty();
    const int rc = vec::WalkVertices(r, sh, vec::kPoll | vec::kStep,
                                     [&](std::int64_t off, VV_HEAD& v) { return Vertex(r, out, off, v, all); });
    if (rc != 0) return rc;
    if (!out.Flush()) return krv::kErrVertexIo;
    VEC_HEAD& h = final_[1] = empty_[1];
    TakeRecordArea(h, sh);
    if (all.xmin <= all.xmax) {
      h.xmin = all.xmin;
      h.xmax = all.xmax;
      h.ymin = all.ymin;
      h.ymax = all.ymax;
    }
    return 0;
  }

  // A label point that the label's placement does not use is not refused
  // when it cannot be converted (an unset one reads as (0, 0)); it takes
  // the converted anchor.
  bool ConvertLabel(VL_HEAD& head) {
    const auto flags = static_cast<std::uint32_t>(head.flags);
    double anchor[2] = {head.x, head.y}, end[2] = {head.x2, head.y2}, centre[2] = {head.cx, head.cy};
    if (!convert_.Convert(anchor)) return false;
    const bool end_ok = convert_.Convert(end), centre_ok = convert_.Convert(centre);
    if (!end_ok && (flags & vec::kLabelFitted)) return false;
    if (!centre_ok && (flags & vec::kLabelCurved)) return false;
    head.x = anchor[0];
    head.y = anchor[1];
    head.x2 = end_ok ? end[0] : anchor[0];
    head.y2 = end_ok ? end[1] : anchor[1];
    head.cx = centre_ok ? centre[0] : anchor[0];
    head.cy = centre_ok ? centre[1] : anchor[1];
    head.height = convert_.Height(head.height);
    return true;
  }

  int Labels() {
    const VEC_HEAD& sh = src_.h[2];
    PRCENT(0, 1, sh.count, 1, Load_DLL_String(kLabelText));
    vec::BlockReader r(src_.fd[2]);
    OutFile out(dst_.fd[2]);
    const int rc = vec::WalkLabels(r, sh, vec::kPoll | vec::kStep, [&](std::int64_t off, VL_HEAD& head) {
      if (!ConvertLabel(head)) return krv::kErrFunction;
      const bool copied = out.Put(off, &head, vec::kLabelHeadBytes) &&
                          CopyBytes(r, out, off + vec::kLabelHeadBytes, head.record - vec::kLabelHeadBytes);
      return copied ? 0 : krv::kErrLabelIo;
    });
    if (rc != 0) return rc;
    if (!out.Flush()) return krv::kErrLabelIo;
    final_[2] = empty_[2];
    TakeRecordArea(final_[2], sh);
    return 0;
  }

  // The object file from the comment block to its end: the records first,
  // then the comment and product blocks.
  int CopyObjects() {
    const VEC_HEAD& sh = src_.h[0];
    vec::BlockReader r(src_.fd[0]);
    OutFile out(dst_.fd[0]);
    if (!CopyBytes(r, out, vec::kObjectFirst, sh.end - vec::kObjectFirst) || !out.Flush() ||
        !CopyBytes(r, out, vec::kCommentOffset, vec::kObjectFirst - vec::kCommentOffset) || !out.Flush())
      return krv::kErrObjectIo;
    final_[0] = empty_[0];
    TakeRecordArea(final_[0], sh);
    final_[0].nextId = sh.nextId;
    final_[0].state = 2;  // dimensions to be recomputed
    return 0;
  }

  static void TakeRecordArea(VEC_HEAD& h, const VEC_HEAD& from) {
    h.count = from.count;
    h.first = from.first;
    h.last = from.last;
    h.end = from.end;
    h.nextId = from.nextId;
  }

  int WriteHeaders() {
    for (int k : {1, 2, 0})
      if (!vec::WriteAt(dst_.fd[k], 0, &final_[k], sizeof final_[k])) return vec::IoCode(static_cast<Kind>(k));
    return 0;
  }

  // After a failure: the emptied headers and the empty files' lengths.
  void Restore() {
    if (!touched_) return;
    for (int k : {0, 1, 2}) {
      vec::WriteAt(dst_.fd[k], 0, &empty_[k], sizeof empty_[k]);
      plat::TruncateDescriptor(dst_.fd[k], empty_[k].end);
    }
  }

  double* work_;
  std::size_t usable_;
  int cap_;
  vec::FdGuard guard_;
  SetFiles src_, dst_;
  PointConverter convert_;
  VEC_HEAD empty_[3]{}, final_[3]{};
  bool touched_ = false;
};

}  // namespace

extern "C" {

KRV_API int VEC_XFORM(const VEC_NAME* source, const VEC_NAME* destination, double* work, unsigned bytes) {
  if (source == nullptr || destination == nullptr || work == nullptr) return krv::kErrBadParam;
  if (static_cast<std::int64_t>(bytes & ~15u) - 16 < kMinUsableBytes) return krv::kErrBadParam;
  return Reprojection(work, bytes).Run(*source, *destination);
}

}  // extern "C"
