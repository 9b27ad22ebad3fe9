// Summary pages, pair files and the string reading shared by the topology
// functions, and the library strings of the post-processing.
#include "gis/vector/src/vec_topology_parts.h"

#include <cstdlib>
#include <new>

#include "gis/core/err_code.h"
#include "gis/core/file_utils.h"
#include "platform/base/file.h"
#include "platform/base/strtable.h"

namespace vec {

namespace {

const plat::StringEntry kStrings[] = {
    {kTextFindIslands, "Find Islands"},
    {kTextBuildIndex, "Build Object Index"},
    {kTextConvertIslands, "Convert Island Link to Index"},
    {kTextAddIslands, "Add Islands Link data"},
    {kTextValidation, "Vertex String Validation"},
    {kTextNodes, "Node Connection Verification"},
    {kTextDimensioning, "Dimensioning Vector File ..."},
    {kTextInvalidString, "Invalid string in object %d."},
    {kTextUnresolvedNodes, "Unresolved nodes found."},
    {kTextInvalidDeleted, "Invalid object has been detected and deleted.  Continue?"},
    {kTextRepeats, "Searching for repeating objects..."},
};

// The table is found by id rather than by position, so entries may be reordered, but each id must
// stay equal to its TopologyText value.
KRV_STRING_TABLE(kStrings);

// Read only when a SummaryPages is constructed, so a change never alters the page size of a set
// that already exists.
std::size_t g_pageBytes = kSummaryPageBytes;

constexpr std::size_t kPairBuffer = 8192;  // pairs buffered before a write

}  // namespace

std::string LibraryText(int id) { return Load_DLL_String(id); }

void SetSummaryPageBytes(std::size_t bytes) {
  // A size above the largest is brought down to it, just as 0 is.
  g_pageBytes = bytes == 0 || bytes > kSummaryPageBytes ? kSummaryPageBytes : bytes;
}

// At least one summary per page, or a size below 48 bytes would give 0 and the page divisions
// would divide by zero. The largest size gives 1048560 / 48 = 21845.
SummaryPages::SummaryPages() : perPage_(std::max<std::size_t>(1, g_pageBytes / sizeof(Summary))) {}

SummaryPages::~SummaryPages() {
  if (fd_ >= 0) plat::CloseDescriptor(fd_);
}

// Finds the page from the last summary counted, so count_ must cover exactly what fill_ holds.
// With 4 per page and 10 added, the tail of 2 belongs to page 9 / 4 = 2 and goes to byte 2 * 4 *
// 48 = 384.
int SummaryPages::FlushPage() {
  if (fill_.empty()) return 0;
  const std::size_t page = (count_ - 1) / perPage_;
  const std::int64_t at = static_cast<std::int64_t>(page * perPage_ * sizeof(Summary));
  if (!plat::WriteExactAt(fd_, at, fill_.data(), fill_.size() * sizeof(Summary))) return krv::kErrTempIo;
  fill_.clear();
  return 0;
}

int SummaryPages::Add(const Summary& s) {
  try {
    // A full page is written only when one more summary arrives, so a set that exactly fills one
    // page stays in memory and makes no file.
    if (fill_.size() == perPage_) {
      if (fd_ < 0) {
        fd_ = NEW_TEMP();
        if (fd_ < 0) return krv::kErrTempCreate;
      }
      if (FlushPage() != 0) return krv::kErrTempIo;
    }
    if (fill_.capacity() == 0) fill_.reserve(std::min<std::size_t>(perPage_, 4096));
    fill_.push_back(s);
  } catch (const std::bad_alloc&) {
    return krv::kErrNoMemory;
  }
  // Counted after the flush above, which relies on count_ not yet including the new summary.
  ++count_;
  return 0;
}

// Must follow the last Add: once a file exists, Get reads from it alone and would not find a tail
// still in fill_.
int SummaryPages::Finish() { return fd_ >= 0 ? FlushPage() : 0; }

// The index is not checked and must be below size(). Each cursor keeps its own page, so an outer
// loop on cursor 0 does not lose its page to an inner scan on cursor 1.
int SummaryPages::Get(int cursor, std::size_t i, Summary& out) {
  if (fd_ < 0) {
    out = fill_[i];
    return 0;
  }
  const std::size_t page = i / perPage_;
  std::vector<Summary>& cache = cache_[cursor];
  if (cached_[cursor] != page) {
    // The last page may be short: with 4 per page and 10 summaries, page 2 holds min(4, 10 - 8) =
    // 2.
    const std::size_t n = std::min(perPage_, count_ - page * perPage_);
    try {
      cache.resize(n);
    } catch (const std::bad_alloc&) {
      return krv::kErrNoMemory;
    }
    const std::int64_t at = static_cast<std::int64_t>(page * perPage_ * sizeof(Summary));
    if (!plat::ReadExactAt(fd_, at, cache.data(), n * sizeof(Summary))) {
      // The failed read may have overwritten part of the cache, so the cursor forgets its page and
      // the next Get reads afresh.
      cached_[cursor] = SIZE_MAX;
      return krv::kErrTempIo;
    }
    cached_[cursor] = page;
  }
  out = cache[i - page * perPage_];
  return 0;
}

PairFile::~PairFile() {
  if (fd_ >= 0) plat::CloseDescriptor(fd_);
  if (!path_.empty()) plat::RemoveFile(path_);
}

int PairFile::Create() {
  char out[260] = {};
  if (NEW_FILE(out, nullptr, "ZRB") != 0) return krv::kErrTempCreate;
  // Stored before the open, so that the destructor removes the file even when opening it fails.
  path_ = out;
  fd_ = plat::OpenDescriptor(path_, plat::OpenMode::ReadWrite);
  return fd_ >= 0 ? 0 : krv::kErrTempCreate;
}

int PairFile::Add(std::int32_t a, std::int32_t b) {
  try {
    buffer_.push_back(a);
    buffer_.push_back(b);
  } catch (const std::bad_alloc&) {
    return krv::kErrNoMemory;
  }
  ++count_;
  return buffer_.size() >= 2 * kPairBuffer ? Flush() : 0;
}

int PairFile::Flush() {
  if (buffer_.empty()) return 0;
  // count_ includes the buffered pairs, so the difference is what the file already holds. With
  // 10000 pairs added and 1808 buffered, writing starts at pair 8192, byte 65536.
  const std::int64_t written = count_ - static_cast<std::int64_t>(buffer_.size() / 2);
  if (!plat::WriteExactAt(fd_, 8 * written, buffer_.data(), buffer_.size() * 4)) return krv::kErrTempIo;
  buffer_.clear();
  return 0;
}

bool PairFile::ReadBlock(std::int64_t first, std::size_t n, void* out) {
  return plat::ReadExactAt(fd_, 8 * first, out, 8 * n);
}

int SetFiles::OpenObject(const VEC_NAME* names, bool write) {
  ofd = guard.add(OpenObjectFile(names->objectPath, write, oh));
  return ofd < 0 ? ofd : 0;
}

int SetFiles::OpenCompanions(const VEC_NAME* names, bool labels) {
  vfd = guard.add(OpenVertexFile(names->vertexPath, false, vh));
  if (vfd < 0) return vfd;
  if (!labels) return 0;
  lfd = guard.add(OpenLabelFile(names->labelPath, false, lh));
  return lfd < 0 ? lfd : 0;
}

// Widened before the sign is dropped, because the magnitude of INT32_MIN does not fit in 32 bits.
std::int64_t AbsOffset(std::int32_t ref) { return std::llabs(static_cast<long long>(ref)); }

int ReadReferences(const StringFiles& f, std::int64_t offset, const VO_HEAD& head, std::vector<std::int32_t>& refs) {
  const std::int64_t n = head.nStrings;
  // The count comes from the record, so it is checked before it sizes the vector. Three strings at
  // offset 1000 need the area to reach 1000 + 84 + 24 = 1108.
  if (n < 0 || offset < f.oh->first || offset + 84 + 8 * n > f.oh->end) return krv::kErrObjectIo;
  try {
    refs.resize(static_cast<std::size_t>(2 * n));
  } catch (const std::bad_alloc&) {
    return krv::kErrNoMemory;
  }
  if (n > 0 && !f.obj->Read(offset + 84, refs.data(), static_cast<std::size_t>(8 * n))) return krv::kErrObjectIo;
  return 0;
}

int StringPoints(const StringFiles& f, std::int32_t ref, std::int32_t bytes, std::int64_t& points) {
  VV_HEAD v;
  if (bytes < 0 || !ReadVertexHead(*f.vtx, *f.vh, AbsOffset(ref), v)) return krv::kErrVertexIo;
  // A point is two doubles, and a remainder is dropped: 40 bytes count as 2 points.
  points = bytes / 16;
  return points <= VertexPoints(v) ? 0 : krv::kErrVertexIo;
}

int ReadHeaders(int objectFd, int vertexFd, VEC_HEAD& oh, VEC_HEAD& vh) {
  // The object file is tested first, so its code is returned when both headers are bad.
  if (!plat::ReadExactAt(objectFd, 0, &oh, sizeof oh) || !RecordInFile(objectFd, 0, oh.end)) {
    return krv::kErrObjectIo;
  }
  if (!plat::ReadExactAt(vertexFd, 0, &vh, sizeof vh) || !RecordInFile(vertexFd, 0, vh.end)) {
    return krv::kErrVertexIo;
  }
  return 0;
}

}  // namespace vec
