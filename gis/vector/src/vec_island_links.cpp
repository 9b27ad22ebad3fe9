// Rewriting an object file with the island links an island search found.
#include "gis/vector/src/vec_island_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "platform/base/file.h"

namespace vec {

namespace {

using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

constexpr std::size_t kOutputBuffer = 1 << 16;

// The new file beside the old one: removed unless it was put in place.
struct NewFile {
  std::string path;
  int fd = -1;
  bool placed = false;
  ~NewFile() {
    if (fd >= 0) CloseFd(fd);
    if (!placed && !path.empty()) plat::RemoveFile(path);
  }
  int Create() {
    plat::RemoveFile(path);  // a leftover of an earlier run that ended midway
    fd = CreateFd(path);
    return fd >= 0 ? 0 : krv::kErrObjectIo;
  }
};

// Sequential buffered writes from a starting offset.
class Output {
 public:
  Output(int fd, std::int64_t at) : fd_(fd), at_(at) {}
  bool Put(const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    buf_.insert(buf_.end(), p, p + n);
    return buf_.size() < kOutputBuffer || Flush();
  }
  bool Flush() {
    if (!buf_.empty() && !plat::WriteExactAt(fd_, at_, buf_.data(), buf_.size())) return false;
    at_ += static_cast<std::int64_t>(buf_.size());
    buf_.clear();
    return true;
  }

 private:
  int fd_;
  std::int64_t at_;
  std::vector<char> buf_;
};

// The pairs of a pair file ordered by their first id (file order among
// equal ones).
int LoadPairs(PairFile& file, void* block, std::size_t bytes, Pairs& out) {
  try {
    out.reserve(static_cast<std::size_t>(file.count()));
    const int rc = file.ForEachBlock(block, bytes, [&](const std::int32_t* p, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) out.emplace_back(p[2 * i], p[2 * i + 1]);
      return 0;
    });
    if (rc != 0) return rc;
  } catch (const std::bad_alloc&) {
    return krv::kErrNoMemory;
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return 0;
}

// The first pair whose first id is `id`, or the end.
Pairs::const_iterator FirstWith(const Pairs& pairs, std::int32_t id) {
  const auto it =
      std::lower_bound(pairs.begin(), pairs.end(), id, [](const auto& p, std::int32_t v) { return p.first < v; });
  return it != pairs.end() && it->first == id ? it : pairs.end();
}

// The second ids of the pairs whose first id is `id`, in order, into `out`.
void Seconds(const Pairs& pairs, std::int32_t id, std::vector<std::int32_t>& out) {
  out.clear();
  for (auto it = FirstWith(pairs, id); it != pairs.end() && it->first == id; ++it) out.push_back(it->second);
}

int CopyPrefix(int from, int to, std::int64_t bytes) {
  std::vector<char> buf(kOutputBuffer);
  for (std::int64_t at = 0; at < bytes;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(bytes - at, kOutputBuffer));
    if (!plat::ReadExactAt(from, at, buf.data(), n) || !plat::WriteExactAt(to, at, buf.data(), n)) {
      return krv::kErrObjectIo;
    }
    at += static_cast<std::int64_t>(n);
  }
  return 0;
}

// Copies the live records with their new island lists (ids for now) and
// counts them into the new header.
int CopyRecords(BlockReader& obj, const VEC_HEAD& oh, const Pairs& pairs, int fd, VEC_HEAD& nh) {
  Output out(fd, nh.first);
  PRCENT(0, 1, oh.count, 1, LibraryText(kTextAddIslands).c_str());
  std::vector<std::int32_t> islands;
  const int walked = WalkObjects(obj, oh, kPoll | kStep, [&](ObjectRecord& rec) {
    if (rec.head.type <= 0) return 0;
    Seconds(pairs, rec.head.id, islands);
    const std::int64_t length =
        92 + 4 * static_cast<std::int64_t>(rec.refs.size() + islands.size() + rec.labels.size());
    if (!FitsAfter(nh.end, length)) return krv::kErrObjectIo;
    VO_HEAD head = rec.head;
    head.back = nh.end - nh.last;
    head.length = static_cast<std::int32_t>(length);
    const auto ni = static_cast<std::int32_t>(islands.size());
    const auto nl = static_cast<std::int32_t>(rec.labels.size() / 2);
    const bool ok = out.Put(&head, sizeof head) && out.Put(rec.refs.data(), 4 * rec.refs.size()) &&
                    out.Put(&ni, 4) && out.Put(islands.data(), 4 * islands.size()) && out.Put(&nl, 4) &&
                    out.Put(rec.labels.data(), 4 * rec.labels.size());
    if (!ok) return krv::kErrObjectIo;
    nh.count += 1;
    nh.last = nh.end;
    nh.end += head.length;
    return 0;
  });
  if (walked != 0) return walked;
  return out.Flush() ? 0 : krv::kErrObjectIo;
}

// Writes {id, offset} of every record of the new file to an index file and
// loads it ordered by id.
int BuildIndex(int fd, const VEC_HEAD& nh, void* block, std::size_t bytes, Pairs& index) {
  PairFile file;
  int rc = file.Create();
  if (rc != 0) return rc;
  BlockReader r(fd);
  PRCENT(0, 1, nh.count, 1, LibraryText(kTextBuildIndex).c_str());
  rc = WalkObjects(r, nh, kPoll | kStep, [&](ObjectRecord& rec) { return file.Add(rec.head.id, rec.offset); });
  return rc != 0 ? rc : LoadPairs(file, block, bytes, index);
}

// Replaces every island id of the new file by the offset of the first
// record with that id.
int IdsToOffsets(int fd, const VEC_HEAD& nh, const Pairs& index) {
  BlockReader r(fd);
  PRCENT(0, 1, nh.count, 1, LibraryText(kTextConvertIslands).c_str());
  return WalkObjects(r, nh, kPoll | kStep, [&](ObjectRecord& rec) {
    if (rec.islands.empty()) return 0;
    for (std::int32_t& island : rec.islands) {
      const auto at = FirstWith(index, island);
      if (at == index.end()) return krv::kErrObjectIo;
      island = at->second;
    }
    const std::int64_t list = rec.offset + 84 + 4 * static_cast<std::int64_t>(rec.refs.size()) + 4;
    r.Drop();
    return plat::WriteExactAt(fd, list, rec.islands.data(), 4 * rec.islands.size()) ? 0 : krv::kErrObjectIo;
  });
}

}  // namespace

int RewriteWithIslands(const char* objectPath, BlockReader& obj, const VEC_HEAD& oh, PairFile& pairs, void* block,
                       std::size_t blockBytes) {
  Pairs links, index;
  int rc = LoadPairs(pairs, block, blockBytes, links);
  if (rc != 0) return rc;
  NewFile nf;
  nf.path = CopyPath(objectPath) + ".$$$";
  if ((rc = nf.Create()) != 0) return rc;
  struct stat st;
  if (::fstat(obj.fd(), &st) == 0) (void)::fchmod(nf.fd, st.st_mode & 07777);
  if ((rc = CopyPrefix(obj.fd(), nf.fd, oh.first)) != 0) return rc;
  VEC_HEAD nh = oh;
  nh.count = 0;
  nh.last = nh.end = oh.first;
  if ((rc = CopyRecords(obj, oh, links, nf.fd, nh)) != 0) return rc;
  if ((rc = BuildIndex(nf.fd, nh, block, blockBytes, index)) != 0) return rc;
  if ((rc = IdsToOffsets(nf.fd, nh, index)) != 0) return rc;
  nh.state = 0;
  if (!plat::WriteExactAt(nf.fd, 0, &nh, sizeof nh) || ::fsync(nf.fd) != 0) return krv::kErrObjectIo;
  CloseFd(nf.fd);
  nf.fd = -1;
  if (std::rename(nf.path.c_str(), CopyPath(objectPath).c_str()) != 0) return krv::kErrObjectIo;
  nf.placed = true;
  return 0;
}

}  // namespace vec
