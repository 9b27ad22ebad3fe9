// Pieces shared by the topology functions: object summaries kept in pages
// for the pairwise searches, pair files, the string comparisons of the
// island and repeat tests, and the deletion of objects planned before it is
// written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gis/core/progress.h"
#include "gis/vector/src/vec_walk.h"
#include "gis/vector/vec_records.h"

namespace vec {

// What a pairwise search keeps of one object record (48 bytes).
struct Summary {
  std::int32_t offset;
  std::int32_t type;
  std::int32_t id;
  std::int32_t aux;  // the island search: first label offset; the repeat search: style
  double xmin, xmax, ymin, ymax;
};
static_assert(sizeof(Summary) == 48);

// Largest summary page (21,845 summaries).
inline constexpr std::size_t kSummaryPageBytes = 1048560;

// Pages of at most one page size; tests make it small so that the paged
// path runs. 0 restores the largest.
void SetSummaryPageBytes(std::size_t bytes);

// Summaries in order of addition. They stay in one page in memory while
// they fit; beyond, every page goes to a temporary file that disappears when
// the pages are destroyed, and two cursors (0 and 1) each hold one page.
class SummaryPages {
 public:
  SummaryPages();
  ~SummaryPages();
  SummaryPages(const SummaryPages&) = delete;
  SummaryPages& operator=(const SummaryPages&) = delete;

  // 0, -3 (no memory), -70 (no temporary file), -72 (write failure).
  int Add(const Summary& s);
  // Writes the last page when paged; 0 or -72.
  int Finish();
  std::size_t size() const { return count_; }
  // Summary i through cursor 0 or 1; 0 or -72.
  int Get(int cursor, std::size_t i, Summary& out);

 private:
  std::size_t perPage_;
  std::size_t count_ = 0;
  std::vector<Summary> fill_;  // the page being filled
  int fd_ = -1;                // the paged summaries
  std::vector<Summary> cache_[2];
  std::size_t cached_[2] = {SIZE_MAX, SIZE_MAX};
  int FlushPage();
};

// A temporary file of 8-byte pairs {int32, int32} made with NEW_FILE in the
// temporary folder, removed when the object is destroyed.
class PairFile {
 public:
  PairFile() = default;
  ~PairFile();
  PairFile(const PairFile&) = delete;
  PairFile& operator=(const PairFile&) = delete;

  // 0, -70.
  int Create();
  // Appends a pair; 0 or -72.
  int Add(std::int32_t a, std::int32_t b);
  // Writes what is buffered; 0 or -72.
  int Flush();
  std::int64_t count() const { return count_; }
  // Reads the pairs back in blocks of whole pairs of `block` bytes (at
  // least 8): fn(const std::int32_t* pairs, std::size_t n) returns 0 to go
  // on or a code to stop with. 0, fn's code or -72.
  template <typename Fn>
  int ForEachBlock(void* block, std::size_t bytes, Fn fn);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::int64_t count_ = 0;
  std::vector<std::int32_t> buffer_;
  bool ReadBlock(std::int64_t first, std::size_t n, void* out);
};

template <typename Fn>
int PairFile::ForEachBlock(void* block, std::size_t bytes, Fn fn) {
  const std::size_t per = bytes / 8;
  if (per == 0) return -6;
  if (Flush() != 0) return -72;
  for (std::int64_t at = 0; at < count_;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(per), count_ - at));
    if (!ReadBlock(at, n, block)) return -72;
    const int rc = fn(static_cast<const std::int32_t*>(block), n);
    if (rc != 0) return rc;
    at += static_cast<std::int64_t>(n);
  }
  return 0;
}

// The files of a set that a topology function works on, closed when it goes
// out of scope.
struct SetFiles {
  FdGuard guard;
  VEC_HEAD oh{}, vh{}, lh{};
  int ofd = -1, vfd = -1, lfd = -1;
  // Opens and checks the object file, read-write when `write`: 0 or its code.
  int OpenObject(const VEC_NAME* names, bool write);
  // Opens and checks the vertex file, and the label file when `labels`,
  // read-only: 0 or the code of the first that fails.
  int OpenCompanions(const VEC_NAME* names, bool labels);
};

// Visits the summaries one by one with progress in slot 1 under the text
// `textId` and a cancel test before each: fn(i) returns 0 to go on or a code
// to stop with. 0, fn's code, -1, -2.
template <typename Fn>
int ForEachSummary(const SummaryPages& pages, int textId, Fn fn);

// Adds a summary of every area record of the object file to `pages`, with
// aux(rec) as its aux word, and finishes the pages: 0, the walk's code or
// the pages' code.
template <typename Aux>
int SummariseAreas(BlockReader& obj, const VEC_HEAD& oh, SummaryPages& pages, Aux aux) {
  const int walked = WalkObjects(obj, oh, kPoll, [&](ObjectRecord& rec) {
    if (rec.head.type != 3) return 0;
    return pages.Add({rec.offset, rec.head.type, rec.head.id, aux(rec), rec.head.xmin, rec.head.xmax,
                      rec.head.ymin, rec.head.ymax});
  });
  return walked != 0 ? walked : pages.Finish();
}

// Deletes live objects with the strings and labels that no other live
// object uses, as VO_KILL does one object at a time (defined with it). Every
// deletion is planned and the records it marks are checked before the
// first is written, so that a refusal leaves the three files as they were.
class ObjectKiller {
 public:
  // Opens the set's three files read-write and checks their headers: 0 or
  // the code of the first that fails (-31..-33, -41..-43, -51..-53).
  int Open(const VEC_NAME* names);
  // Plans deleting the first live object with the id, the objects planned
  // before counting as deleted already: 0, -6 (no such object), -32, or
  // -42 / -52 when a string or label head it would mark deleted lies
  // outside its file's record area. Nothing is written.
  int Plan(int id);
  // Writes the planned deletions (negated types, vertex states and label
  // text lengths 0) and the object header's dimension state 2; nothing when
  // none is planned. 0, or -32, -42, -52 when a write fails.
  int Write();

 private:
  FdGuard guard_;
  VEC_HEAD oh_{}, vh_{}, lh_{};
  int ofd_ = -1, vfd_ = -1, lfd_ = -1;
  BlockReader obj_{-1};
  std::vector<std::pair<std::int64_t, std::int32_t>> types_;  // {record offset, negated type}
  std::unordered_set<std::int64_t> objects_, strings_, labels_;
};

// The object and vertex files a string test reads, with the work buffer
// for points.
struct StringFiles {
  BlockReader* obj;
  const VEC_HEAD* oh;
  BlockReader* vtx;
  const VEC_HEAD* vh;
  double* work;
  int cap;  // points the work buffer holds
};

// The string references {offset, bytes} of the object record at `offset`
// whose head is `head`: 0, or -32 when they lie outside the record area.
int ReadReferences(const StringFiles& f, std::int64_t offset, const VO_HEAD& head, std::vector<std::int32_t>& refs);

// The point count of a string reference after checking that its vertex
// record is readable and holds that many points: 0 or -42.
int StringPoints(const StringFiles& f, std::int32_t ref, std::int32_t bytes, std::int64_t& points);

std::int64_t AbsOffset(std::int32_t ref);

// The island test and the repeat test on open files (ISLAND, OBJ_REPEAT).
int IslandTest(const StringFiles& f, std::int32_t outerOffset, const VO_HEAD& outer, std::int32_t innerOffset,
               const VO_HEAD& inner);
int RepeatTest(const StringFiles& f, std::int32_t offsetA, const VO_HEAD& a, std::int32_t offsetB, const VO_HEAD& b);

// Reads both headers of descriptors handed over by a caller; 0, -32, -42.
int ReadHeaders(int objectFd, int vertexFd, VEC_HEAD& oh, VEC_HEAD& vh);

// A library string (copied out of the shared buffer).
std::string LibraryText(int id);

template <typename Fn>
int ForEachSummary(const SummaryPages& pages, int textId, Fn fn) {
  PRCENT(0, 1, static_cast<int>(pages.size()), 1, LibraryText(textId).c_str());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (const int stop = BeforeRecord(kPoll | kStep)) return stop;
    if (const int rc = fn(i)) return rc;
  }
  return 0;
}

// Ids of the library strings of the post-processing.
enum TopologyText : int {
  kTextFindIslands = 206,
  kTextBuildIndex = 207,
  kTextConvertIslands = 208,
  kTextAddIslands = 209,
  kTextValidation = 211,
  kTextNodes = 212,
  kTextDimensioning = 217,
  kTextInvalidString = 219,
  kTextUnresolvedNodes = 220,
  kTextInvalidDeleted = 221,
  kTextRepeats = 231,
};

}  // namespace vec
