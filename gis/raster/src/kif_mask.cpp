// Mask channels: the cells under the area objects of an object list.
#include "gis/raster/kif_mask.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/raster/src/kif_grid_span.h"
#include "gis/raster/src/kif_io.h"
#include "gis/vector/vec_open.h"
#include "gis/vector/vec_query.h"
#include "gis/vector/vec_records.h"

using namespace krv;

namespace {

constexpr std::size_t kBufferBytes = 16384;
constexpr int kMaxValues = 2048;  // interval ends of one row, outer boundary or island
constexpr int kAreaType = 3;
constexpr std::size_t kHeadBytes = 84;
constexpr std::size_t kNameField = 256;

// ---------------------------------------------------------------------------
// The object list

// Shell sort (gaps 1, 4, 13, 40, ...) of `n` ids; true when any id moved.
bool ShellSort(std::int32_t* ids, std::size_t n) {
  bool moved = false;
  std::size_t h = 1;
  while (h < n / 3) h = 3 * h + 1;
  for (; h >= 1; h /= 3) {
    for (std::size_t i = h; i < n; ++i) {
      const std::int32_t v = ids[i];
      std::size_t j = i;
      for (; j >= h && ids[j - h] > v; j -= h) ids[j] = ids[j - h];
      if (j != i) {
        ids[j] = v;
        moved = true;
      }
    }
  }
  return moved;
}

// Sorts the N ids after the count in pieces of the work buffer, writing back
// the pieces that changed. Passes alternate between pieces from the first id
// and pieces half a piece later, so every boundary of one set of pieces lies
// inside a piece of the other; the list is sorted once a pass changes
// nothing after a pass of the other set (or when one piece holds it all).
int SortList(plat::File& list, std::int64_t n, std::int32_t* work, std::size_t piece) {
  const std::size_t half = piece / 2;
  for (int pass = 0;; ++pass) {
    bool changed = false;
    for (std::int64_t i = pass % 2 == 0 ? 0 : static_cast<std::int64_t>(half); i < n;
         i += static_cast<std::int64_t>(piece)) {
      if (int stop = kif::Stop(); stop != 0) return stop;
      const auto m = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(piece), n - i));
      const std::int64_t at = 4 + 4 * i;
      if (kif::ReadAt(list, at, work, 4 * m) != 0) return kErrTempIo;
      if (ShellSort(work, m)) {
        changed = true;
        if (kif::WriteAt(list, at, work, 4 * m) != 0) return kErrTempIo;
      }
    }
    if (!changed && (pass >= 1 || n <= static_cast<std::int64_t>(piece))) return 0;
  }
}

// ---------------------------------------------------------------------------
// Object records

// Closes a vector file descriptor on leaving.
struct VectorFd {
  int fd = -1;
  ~VectorFd() { vec::CloseFd(fd); }
};

// The object file walked forward by id. Heads are read through a buffer
// that takes the records ahead of the current one in one read.
class ObjectWalk {
 public:
  ObjectWalk(int fd, const VEC_HEAD& h) : fd_(fd), pos_(h.first), end_(h.end) {}

  // Moves to the record with `id` (ids ascend through the file): 0 with
  // pos() and head() set, -32 on a read failure, -35 when the id is passed
  // or the records end without it, or a record does not fit.
  int Find(std::int32_t id) {
    for (;;) {
      if (pos_ < 0 || pos_ + static_cast<std::int64_t>(kHeadBytes) > end_) return kErrObjectInvalid;
      if (!ReadHead()) return kErrObjectIo;
      if (head_.length < 92 || pos_ + head_.length > end_) return kErrObjectInvalid;
      if (head_.id == id) return 0;
      if (head_.id > id) return kErrObjectInvalid;
      pos_ += head_.length;
    }
  }

  // The island records of the current object (the list after its string
  // references): 0, -32 or -35.
  int Islands(std::vector<std::int32_t>* out) const {
    const std::int64_t strings = head_.nStrings;
    if (strings < 0 || 92 + 8 * strings > head_.length) return kErrObjectInvalid;
    const std::int64_t at = pos_ + static_cast<std::int64_t>(kHeadBytes) + 8 * strings;
    std::int32_t count;
    if (!plat::ReadExactAt(fd_, at, &count, 4)) return kErrObjectIo;
    if (count < 0 || 92 + 8 * strings + 4 * std::int64_t{count} > head_.length) return kErrObjectInvalid;
    out->resize(static_cast<std::size_t>(count));
    if (count > 0 && !plat::ReadExactAt(fd_, at + 4, out->data(), 4 * out->size())) return kErrObjectIo;
    return 0;
  }

  std::int64_t pos() const { return pos_; }
  const VO_HEAD& head() const { return head_; }

 private:
  // Reads the head at pos_, which Find has placed inside the records.
  bool ReadHead() {
    if (pos_ < ahead_at_ || pos_ + static_cast<std::int64_t>(kHeadBytes) > ahead_at_ + ahead_bytes_) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(sizeof ahead_, end_ - pos_));
      ahead_bytes_ = 0;
      if (!plat::ReadExactAt(fd_, pos_, ahead_, n)) return false;
      ahead_at_ = pos_;
      ahead_bytes_ = static_cast<std::int64_t>(n);
    }
    std::memcpy(&head_, ahead_ + (pos_ - ahead_at_), kHeadBytes);
    return true;
  }

  int fd_;
  std::int64_t pos_;
  std::int64_t end_;
  VO_HEAD head_{};
  unsigned char ahead_[kBufferBytes];  // the file from ahead_at_ on
  std::int64_t ahead_at_ = 0;
  std::int64_t ahead_bytes_ = 0;
};

// ---------------------------------------------------------------------------
// Rows of the mask

// The image channel that receives the mask.
struct Mask {
  kif::OpenFile file;
  int channel = 1;
  int type = 1;
  int sample = 1;
  std::vector<unsigned char> ones;  // a run of samples holding 1
};

// The inside intervals of one row as pairs of x ends.
using Intervals = std::vector<std::pair<double, double>>;

// The intervals of one record at row centre y: 0 or a code.
int RecordIntervals(int ofd, int vfd, std::int64_t offset, double x, double y, std::vector<double>& xs,
                    std::vector<double>& ys, Intervals* out) {
  static constexpr double kRows[4] = {1, 0, 1, 0};
  int count = 0;
  const int rc = VO_Interval(ofd, vfd, static_cast<int>(offset), x, y, kRows, xs.data(), ys.data(), kMaxValues,
                             &count, nullptr);
  if (rc < 0) return rc;
  out->clear();
  for (int i = 0; i < count; ++i) out->emplace_back(xs[2 * i], xs[2 * i + 1]);
  return 0;
}

// Cuts each island interval out of the outer interval holding its start.
int CutIslands(Intervals& outer, const Intervals& island) {
  for (const auto& [a, b] : island) {
    for (std::size_t i = 0; i < outer.size(); ++i) {
      const auto [s, e] = outer[i];
      if (a < s || a > e) continue;
      outer[i].second = a;
      if (b <= e) outer.insert(outer.begin() + static_cast<std::ptrdiff_t>(i) + 1, {b, e});
      if (2 * outer.size() > kMaxValues - 1) return kErrNoMemory;
      break;
    }
  }
  return 0;
}

// Writes 1 into the cells of `row` from the one holding each interval's
// start to the one holding its end.
int MarkRow(Mask& m, std::int64_t row, const Intervals& spans) {
  const KIF_HEAD& h = m.file.head;
  const std::int64_t width = std::int64_t{h.last_col} - h.first_col + 1;
  const std::int64_t per = static_cast<std::int64_t>(m.ones.size()) / m.sample;
  for (const auto& [a, b] : spans) {
    const std::int64_t c0 = std::max<std::int64_t>(kif::ColumnOffsetOf(h, width, a), 0);
    const std::int64_t c1 = std::min<std::int64_t>(kif::ColumnOffsetOf(h, width, b), width - 1);
    for (std::int64_t c = c0; c <= c1; c += per) {
      const std::int64_t n = std::min(per, c1 - c + 1);
      const std::int64_t at = kif::StripSampleOffset(h, m.channel, h.first_col + c, row, m.sample);
      if (kif::WriteAt(m.file.file, at, m.ones.data(), static_cast<std::size_t>(n * m.sample)) != 0) {
        return kErrImageIo;
      }
    }
  }
  return 0;
}

// Adds the segments of the strings of the record at `at` (head `o`) to
// *segments; false where its string references cannot be read or make no
// sense, or the sum passes kMaxValues - 1.
bool AddSegments(int fd, std::int64_t at, const VO_HEAD& o, std::int64_t* segments) {
  if (o.nStrings < 0 || 92 + 8 * std::int64_t{o.nStrings} > o.length) return false;
  constexpr std::int64_t kRefs = 64;
  std::int32_t refs[2 * kRefs];
  for (std::int64_t i = 0; i < o.nStrings; i += kRefs) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(kRefs, o.nStrings - i));
    if (!plat::ReadExactAt(fd, at + static_cast<std::int64_t>(kHeadBytes) + 8 * i, refs, 8 * n)) return false;
    for (std::size_t k = 0; k < n; ++k) {
      if (refs[2 * k + 1] < 0) return false;
      *segments += std::max(refs[2 * k + 1] / 16 - 1, 0);
    }
    if (*segments > kMaxValues - 1) return false;
  }
  return true;
}

// True when no row of the area object can need more intervals than a row
// holds once its islands are cut out: a segment of a string crosses a
// row's centre line at most once, an interval takes two crossings, and a
// cut adds one interval for each interval of an island.
bool CutsFit(int ofd, const ObjectWalk& walk, const std::vector<std::int32_t>& islands) {
  std::int64_t segments = 0;
  if (!AddSegments(ofd, walk.pos(), walk.head(), &segments)) return false;
  for (std::int32_t at : islands) {
    VO_HEAD o;
    if (at < 0 || !plat::ReadExactAt(ofd, at, &o, kHeadBytes) || !AddSegments(ofd, at, o, &segments)) return false;
  }
  return true;
}

// Works out the cells of one area object row by row and, with `mark`,
// writes them. Without `mark` it checks that they can be worked out, and
// where no row can need more intervals than it holds (-3) it stops at the
// first row with intervals, once the islands' intervals are worked out
// there too: that row has read the object's record and strings and those of
// its islands, and a later row reads the same (the marking pass works out
// the islands only on rows with intervals) and can fail only where its
// crossings spill to a temporary file (-71, -72).
int MarkObject(Mask& m, int ofd, int vfd, const ObjectWalk& walk, std::vector<double>& xs, std::vector<double>& ys,
               bool mark) {
  const VO_HEAD& o = walk.head();
  std::vector<std::int32_t> islands;
  if (int rc = walk.Islands(&islands); rc != 0) return rc;
  const KIF_HEAD& h = m.file.head;
  if (h.line_bytes == 0) return 0;
  const bool first_row_tells = !mark && (islands.empty() || CutsFit(ofd, walk, islands));
  std::int64_t r0, r1;
  kif::RowsBetween(h, o.ymin, o.ymax, &r0, &r1);
  const double x = o.xmin + (o.xmax - o.xmin) / 2;
  Intervals outer, island;
  for (std::int64_t row = r0; row <= r1; ++row) {
    const double y = h.origin_y - static_cast<double>(row) * h.cell_y;
    if (int rc = RecordIntervals(ofd, vfd, walk.pos(), x, y, xs, ys, &outer); rc != 0) return rc;
    if (outer.empty()) continue;
    for (std::int32_t at : islands) {
      if (int rc = RecordIntervals(ofd, vfd, at, x, y, xs, ys, &island); rc != 0) return rc;
      if (int rc = CutIslands(outer, island); rc != 0) return rc;
    }
    if (first_row_tells) return 0;
    if (!mark) continue;
    if (int rc = MarkRow(m, row, outer); rc != 0) return rc;
  }
  return 0;
}

// Opens the image for writing and prepares a run of ones in its type.
int OpenMask(const char* path, int channel, Mask& m) {
  KIF_CHAN_HEAD ch;
  if (int rc = kif::OpenChannel(path, plat::OpenMode::ReadWrite, channel, m.file, &ch); rc != 0) return rc;
  const kif::TypeInfo* type = kif::FindValueType(ch.data_type);
  if (type == nullptr || type->bytes > m.file.head.bytes_per_sample) return kErrBadParam;
  if (!(m.file.head.cell_x > 0) || !(m.file.head.cell_y > 0)) return kErrBadParam;
  m.channel = channel;
  m.type = type->code;
  m.sample = type->bytes;
  for (std::size_t at = 0; at + static_cast<std::size_t>(m.sample) <= m.ones.size(); at += m.sample) {
    kif::StoreSample(m.ones.data() + at, m.type, 1.0);
  }
  return 0;
}

// The ids of the list as a set, taken in ascending order by a walk through
// the object file: a bit for each id from 0 to below the object header's
// next id (grown as far as the largest such id of the list), where a file's
// ids lie, and a plain list of the ids outside that range.
class ListedIds {
 public:
  explicit ListedIds(std::int32_t next_id) : limit_(next_id) {}

  // false when out of memory.
  bool Add(std::int32_t id) {
    try {
      if (id < 0 || id >= limit_) {
        outside_.push_back(id);
        return true;
      }
      const auto word = static_cast<std::size_t>(id) / 64;
      if (word >= words_.size()) words_.resize(word + 1, 0);
      words_[word] |= std::uint64_t{1} << (id % 64);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  // Calls `visit` with each id once, in ascending order; its first code
  // ends the walk.
  template <typename Visit>
  int ForEach(Visit visit) {
    std::sort(outside_.begin(), outside_.end());
    outside_.erase(std::unique(outside_.begin(), outside_.end()), outside_.end());
    const auto above = std::lower_bound(outside_.begin(), outside_.end(), 0);
    for (auto it = outside_.begin(); it != above; ++it) {
      if (int rc = visit(*it); rc != 0) return rc;
    }
    for (std::size_t w = 0; w < words_.size(); ++w) {
      for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
        const auto id = static_cast<std::int32_t>(64 * w + static_cast<std::size_t>(std::countr_zero(bits)));
        if (int rc = visit(id); rc != 0) return rc;
      }
    }
    for (auto it = above; it != outside_.end(); ++it) {
      if (int rc = visit(*it); rc != 0) return rc;
    }
    return 0;
  }

 private:
  std::int32_t limit_;
  std::vector<std::uint64_t> words_;
  std::vector<std::int32_t> outside_;
};

// The check pass: writes nothing. It reads the list in pieces of the work
// buffer into a set of ids, then walks the object file forward once,
// finding the listed ids in ascending order (the order in which the marking
// pass meets them) and checking that the rows of each area object can be
// worked out. A failure the marking pass would meet before a cell is
// written (an id the file does not hold, a record or string that does not
// fit, too many intervals on a row) is met here, with the code the marking
// pass would give. Memory: one bit for each id up to the largest listed one
// below the next id, and four bytes for each listed id outside 0 to the
// next id (none in a list of ids the file gave out).
int CheckObjects(Mask& m, plat::File& list, std::int64_t n, std::int32_t* work, std::size_t piece, int ofd, int vfd,
                 const VEC_HEAD& oh, std::vector<double>& xs, std::vector<double>& ys) {
  ListedIds ids(oh.nextId);
  for (std::int64_t i = 0; i < n; i += static_cast<std::int64_t>(piece)) {
    if (int stop = kif::Stop(); stop != 0) return stop;
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(piece), n - i));
    if (kif::ReadAt(list, 4 + 4 * i, work, 4 * count) != 0) return kErrTempIo;
    for (std::size_t k = 0; k < count; ++k) {
      if (!ids.Add(work[k])) return kErrNoMemory;
    }
  }
  ObjectWalk walk(ofd, oh);
  return ids.ForEach([&](std::int32_t id) {
    if (int stop = kif::Stop(); stop != 0) return stop;
    if (int rc = walk.Find(id); rc != 0) return rc;
    if (walk.head().type != kAreaType) return 0;
    return MarkObject(m, ofd, vfd, walk, xs, ys, false);
  });
}

// The marking pass: works through the N sorted ids of the list and writes
// the cells of each area object.
int MarkObjects(Mask& m, plat::File& list, std::int64_t n, std::int32_t* work, std::size_t piece, int ofd, int vfd,
                const VEC_HEAD& oh, std::vector<double>& xs, std::vector<double>& ys) {
  kif::ProgressStart(1, static_cast<int>(std::min<std::int64_t>(n, INT32_MAX)), "Writing vector objects to mask file");
  ObjectWalk walk(ofd, oh);
  bool found = false;
  std::int32_t last = 0;
  for (std::int64_t i = 0; i < n; i += static_cast<std::int64_t>(piece)) {
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(piece), n - i));
    if (kif::ReadAt(list, 4 + 4 * i, work, 4 * count) != 0) return kErrTempIo;
    for (std::size_t k = 0; k < count; ++k) {
      kif::ProgressStep();
      if (int stop = kif::Stop(); stop != 0) return stop;
      if (!found || work[k] != last) {
        if (int rc = walk.Find(work[k]); rc != 0) return rc;
        found = true;
        last = work[k];
      }
      if (walk.head().type != kAreaType) continue;
      if (int rc = MarkObject(m, ofd, vfd, walk, xs, ys, true); rc != 0) return rc;
    }
  }
  return 0;
}

}  // namespace

extern "C" {

int KIF_VOB_MASK(const char* path, int channel, const char* vector_paths, const char* list_path, int* work,
                 int work_bytes) {
  Mask m;
  std::vector<double> xs, ys;
  try {
    xs.resize(kMaxValues);
    ys.resize(kMaxValues);
    m.ones.resize(kBufferBytes);
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  const std::size_t piece = work != nullptr && work_bytes > 0 ? static_cast<std::size_t>(work_bytes) / 4 : 0;
  if (piece < 2 || vector_paths == nullptr) return kErrNoMemory;
  auto* ids = reinterpret_cast<std::int32_t*>(work);

  plat::File list(kif::CopyPath(list_path), plat::OpenMode::ReadWrite);
  if (!list.isOpen()) return kErrTempOpen;
  std::int32_t n;
  const std::int64_t size = list.size();
  if (kif::ReadAt(list, 0, &n, 4) != 0 || n < 0 || 4 + 4 * std::int64_t{n} > size) return kErrTempIo;

  // Every file is opened and checked, and every id of the list looked up,
  // before the list is sorted in place or a cell is written, so that a
  // refused call leaves all of them as they were.
  if (int rc = OpenMask(path, channel, m); rc != 0) return rc;
  VEC_HEAD oh, vh;
  VectorFd ofd{vec::OpenChecked(vec::CopyPath(vector_paths, kNameField - 1), vec::Kind::Object, false, &oh)};
  if (ofd.fd < 0) return ofd.fd;
  VectorFd vfd{vec::OpenChecked(vec::CopyPath(vector_paths + kNameField, kNameField - 1), vec::Kind::Vertex, false,
                                &vh)};
  if (vfd.fd < 0) return vfd.fd;
  if (int rc = CheckObjects(m, list, n, ids, piece, ofd.fd, vfd.fd, oh, xs, ys); rc != 0) return rc;
  if (int rc = SortList(list, n, ids, piece); rc != 0) return rc;
  return MarkObjects(m, list, n, ids, piece, ofd.fd, vfd.fd, oh, xs, ys);
}

}  // extern "C"
