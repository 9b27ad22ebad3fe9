// Packing the object, vertex and label files of a vector set.
#include "gis/vector/vec_pack.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/file_utils.h"
#include "gis/core/progress.h"
#include "gis/vector/src/vec_walk.h"
#include "platform/base/file.h"
#include "platform/base/paths.h"

using vec::Kind;

namespace {

// A whole file mapped read-only, with its checked header.
struct Source {
  plat::MappedFile map;
  VEC_HEAD h{};
  // There is no bounds check here: callers must keep off inside the area that MapChecked compared
  // with the mapped size.
  const char* at(std::int64_t off) const { return map.chars() + off; }
  template <typename T>
  T get(std::int64_t off) const {
    T v;
    std::memcpy(&v, at(off), sizeof v);
    return v;
  }
};

// The order of the checks matters: the size is tested before the header is copied, and the
// header's end is held against the mapped size last. After a 0 return, reads below h.end therefore
// stay inside the mapping. An empty file gives the I/O code, one that fails to open otherwise the
// open code.
int MapChecked(const std::string& path, Kind kind, Source& s) {
  const plat::FileStatus st = s.map.open(path);
  if (st == plat::FileStatus::Empty) return vec::IoCode(kind);
  if (st != plat::FileStatus::Ok) return vec::OpenCode(kind);
  if (s.map.size() < sizeof s.h) return vec::IoCode(kind);
  std::memcpy(&s.h, s.map.chars(), sizeof s.h);
  if (!vec::HeaderMatches(s.h, kind)) return vec::CheckCode(kind);
  if (!vec::RecordAreaSane(s.h, kind) || static_cast<std::uint64_t>(s.h.end) > s.map.size()) return vec::IoCode(kind);
  return 0;
}

// A new unique file beside `target`, written through a buffer; removed
// again unless kept.
class NewFile {
 public:
  ~NewFile() {
    vec::CloseFd(fd_);
    if (!kept_ && !path_.empty()) plat::RemoveFile(path_);
  }
  // The file goes into the target's own folder so that the later rename stays within one file
  // system. path_ is set before the open, so the destructor removes the file even when the open
  // fails.
  bool Make(const std::string& target) {
    char out[260];
    const std::string folder = plat::FolderOf(target);
    if (NEW_FILE(out, folder.empty() ? "." : folder.c_str(), "ZRB") != 0) return false;
    path_ = out;
    fd_ = vec::OpenFd(path_, true);
    return fd_ >= 0;
  }
  bool Write(const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    // Flushing first keeps the bytes in order: a block of kBuffer bytes or more then finds the
    // buffer empty and can go straight to the file. With 1,000,000 bytes waiting, 100,000 more
    // would pass 1,048,576, so the waiting bytes are written and the new ones start a fresh
    // buffer.
    if (buf_.size() + n > kBuffer && !Flush()) return false;
    if (n >= kBuffer) {
      pos_ += static_cast<std::int64_t>(n);
      return vec::WriteAll(fd_, p, n);
    }
    buf_.insert(buf_.end(), p, p + n);
    // Buffered bytes count as written, so pos() is the offset the next record will get, whatever
    // is still in memory.
    pos_ += static_cast<std::int64_t>(n);
    return true;
  }
  bool Flush() {
    if (buf_.empty()) return true;
    const bool ok = vec::WriteAll(fd_, buf_.data(), buf_.size());
    buf_.clear();
    return ok;
  }
  // The header goes in last, over the copy written at the start, since counts and offsets are
  // known only after the final record. The descriptor is closed on failure too and set to -1, so
  // the destructor doesn't close that number a second time.
  bool Finish(const VEC_HEAD& h) {
    const bool ok = Flush() && vec::WriteAt(fd_, 0, &h, sizeof h);
    vec::CloseFd(fd_);
    fd_ = -1;
    return ok;
  }
  std::int64_t pos() const { return pos_; }
  const std::string& path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  static constexpr std::size_t kBuffer = 1 << 20;
  int fd_ = -1;
  std::string path_;
  std::vector<char> buf_;
  std::int64_t pos_ = 0;
  bool kept_ = false;
};

// Old offset -> new offset (0: dropped), in ascending old offsets.
using OffsetMap = std::vector<std::pair<std::int32_t, std::int32_t>>;

// The new offset of a kept record, or 0.
std::int32_t Lookup(const OffsetMap& map, std::int32_t old) {
  // INT32_MIN as second member makes the search stop at the first entry whose old offset is at
  // least old. With {128,128}, {228,0}, {320,228}: 320 gives 228, 228 gives 0 as dropped, and 300
  // gives 0 as unknown; callers can't tell the last two apart.
  auto it = std::lower_bound(map.begin(), map.end(), std::make_pair(old, INT32_MIN));
  return it != map.end() && it->first == old ? it->second : 0;
}

// Replaces each target by its new file; on a failure the targets already
// replaced get their old files back. True when all were replaced.
bool ReplaceFiles(std::vector<std::pair<NewFile*, std::string>> files) {
  std::vector<std::pair<std::string, std::string>> backups;  // {backup, target}
  auto restore = [&backups] {
    // Renaming a backup over its target also displaces a new file already put there.
    for (auto it = backups.rbegin(); it != backups.rend(); ++it) std::rename(it->first.c_str(), it->second.c_str());
  };
  for (auto& [file, target] : files) {
    char bak[260];
    const std::string folder = plat::FolderOf(target);
    if (NEW_FILE(bak, folder.empty() ? "." : folder.c_str(), "ZRB") != 0) {
      restore();
      return false;
    }
    if (std::rename(target.c_str(), bak) != 0) {
      plat::RemoveFile(bak);
      restore();
      return false;
    }
    // Recorded before the second rename, so a failure there brings this target back as well.
    backups.emplace_back(bak, target);
    if (std::rename(file->path().c_str(), target.c_str()) != 0) {
      restore();
      return false;
    }
    file->Keep();
  }
  for (auto& b : backups) plat::RemoveFile(b.first);
  return true;
}

// Header area and records of an object file: a record's lists.
struct RecordLists {
  std::int32_t nStrings = 0, islandWord = 0, islands = 0, labelWord = 0, labels = 0;
};

// The lists follow one another, so a count is checked before it is used to find the next one. The
// 92 fixed bytes are the 84 up to the string references plus the two later count words. With 2
// strings, 3 islands and 1 label, the island count sits at 84 + 16 = 100, the label count at 100 +
// 4 + 12 = 116, and the record needs 116 + 4 + 8 = 128 bytes.
bool ParseLists(const Source& s, std::int64_t off, std::int32_t length, RecordLists& l) {
  l.nStrings = s.get<std::int32_t>(off + 80);
  if (l.nStrings < 0 || 92 + 8 * static_cast<std::int64_t>(l.nStrings) > length) return false;
  l.islandWord = 84 + 8 * l.nStrings;
  l.islands = s.get<std::int32_t>(off + l.islandWord);
  if (l.islands < 0 || l.islandWord + 8 + 4 * static_cast<std::int64_t>(l.islands) > length) return false;
  l.labelWord = l.islandWord + 4 + 4 * l.islands;
  l.labels = s.get<std::int32_t>(off + l.labelWord);
  return l.labels >= 0 && l.labelWord + 4 + 8 * static_cast<std::int64_t>(l.labels) <= length;
}

// Record offsets and lengths of an object file; false on a bad record.
bool ObjectRecords(const Source& s, std::vector<std::pair<std::int32_t, std::int32_t>>& out) {
  std::int64_t off = s.h.first;
  for (int i = 0; i < s.h.count; ++i) {
    if (off + 92 > s.h.end) return false;
    const auto length = s.get<std::int32_t>(off + 4);
    if (length < 92 || off + length > s.h.end) return false;
    out.emplace_back(static_cast<std::int32_t>(off), length);
    off += length;
  }
  return true;
}

// Writes a copy of the object file with every string reference (strings) or
// label reference (labels) mapped. -35 for a reference that is not kept
// (labels: only in live objects; those of deleted objects become {0, 0}).
int CopyObjectsMapped(const Source& s, const OffsetMap& map, bool labels, NewFile& out) {
  std::vector<std::pair<std::int32_t, std::int32_t>> records;
  if (!ObjectRecords(s, records)) return krv::kErrObjectIo;
  if (!out.Write(s.at(0), static_cast<std::size_t>(s.h.first))) return krv::kErrObjectCreate;
  std::vector<char> rec;
  for (const auto& [off, length] : records) {
    RecordLists l;
    if (!ParseLists(s, off, length, l)) return krv::kErrObjectIo;
    rec.assign(s.at(off), s.at(off) + length);
    const bool live = s.get<std::int32_t>(off + 12) >= 0;
    auto word = [&rec](std::int64_t at) -> std::int32_t {
      std::int32_t v;
      std::memcpy(&v, rec.data() + at, 4);
      return v;
    };
    auto put = [&rec](std::int64_t at, std::int32_t v) { std::memcpy(rec.data() + at, &v, 4); };
    if (!labels) {
      for (int i = 0; i < l.nStrings; ++i) {
        // The sign marks the direction in which the string is read, so the lookup uses the
        // absolute value and the sign is put back: with 320 moved to 228, -320 becomes -228.
        const std::int32_t ref = word(84 + 8 * i);
        const std::int32_t mapped = Lookup(map, static_cast<std::int32_t>(std::llabs(static_cast<long long>(ref))));
        if (mapped == 0) return krv::kErrObjectInvalid;
        put(84 + 8 * i, ref < 0 ? -mapped : mapped);
      }
    } else {
      for (int i = 0; i < l.labels; ++i) {
        const std::int64_t at = l.labelWord + 4 + 8 * static_cast<std::int64_t>(i);
        const std::int32_t mapped = Lookup(map, word(at));
        if (mapped == 0 && live) return krv::kErrObjectInvalid;
        put(at, mapped);
        if (mapped == 0) put(at + 4, 0);
      }
    }
    if (!out.Write(rec.data(), rec.size())) return krv::kErrObjectCreate;
  }
  // Record lengths don't change, so the offsets, the count and the end in the old header still
  // hold, as do the back lengths and island offsets in the records.
  VEC_HEAD h = s.h;
  return out.Finish(h) ? 0 : krv::kErrObjectCreate;
}

}  // namespace

extern "C" {

int VOB_Pack(char* objectPath) {
  const std::string path = vec::CopyPath(objectPath);
  Source s;
  int rc = MapChecked(path, Kind::Object, s);
  if (rc != 0) return rc;
  std::vector<std::pair<std::int32_t, std::int32_t>> records;
  if (!ObjectRecords(s, records)) return krv::kErrObjectIo;
  // The whole map is built before the first write because an island may lie later in the file than
  // the object that lists it. Records at 128 (100 bytes, live), 228 (92 bytes, deleted) and 320
  // (100 bytes, live) give 128, 0 and 228, with pos ending at 328.
  OffsetMap map;
  map.reserve(records.size());
  std::int64_t pos = s.h.first;
  for (const auto& [off, length] : records) {
    const int stop = STOPIT(nullptr);
    if (stop != 0) return stop;
    const bool keep = s.get<std::int32_t>(off + 12) >= 0;
    map.emplace_back(off, keep ? static_cast<std::int32_t>(pos) : 0);
    if (keep) pos += length;
  }
  NewFile out;
  if (!out.Make(path)) return krv::kErrObjectCreate;
  if (!out.Write(s.at(0), static_cast<std::size_t>(s.h.first))) return krv::kErrObjectCreate;
  VEC_HEAD h = s.h;
  h.count = 0;
  h.last = h.first;
  std::int32_t previous = 0;
  std::vector<char> rec;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (map[i].second == 0) continue;
    const auto [off, length] = records[i];
    RecordLists l;
    if (!ParseLists(s, off, length, l)) return krv::kErrObjectIo;
    rec.assign(s.at(off), s.at(off) + length);
    // The first word holds the length of the record before, 0 for the first one; dropping records
    // changes the neighbour, so it is written anew.
    std::memcpy(rec.data(), &previous, 4);
    for (int k = 0; k < l.islands; ++k) {
      const std::int64_t at = l.islandWord + 4 + 4 * static_cast<std::int64_t>(k);
      std::int32_t island;
      std::memcpy(&island, rec.data() + at, 4);
      const std::int32_t mapped = Lookup(map, island);
      // A live object that lists a deleted or unknown island ends the run; the target has not been
      // touched yet.
      if (mapped == 0) return krv::kErrObjectInvalid;
      std::memcpy(rec.data() + at, &mapped, 4);
    }
    h.last = map[i].second;
    h.count += 1;
    previous = length;
    if (!out.Write(rec.data(), rec.size())) return krv::kErrObjectCreate;
  }
  h.end = static_cast<std::int32_t>(pos);
  if (!out.Finish(h)) return krv::kErrObjectCreate;
  // The source is unmapped before its file is renamed and removed; h is a copy and stays valid.
  s.map.close();
  if (!ReplaceFiles({{&out, path}})) return krv::kErrObjectIo;
  return h.count;
}

int VTX_Pack(const VEC_NAME* names) {
  if (!names) return krv::kErrBadParam;
  const std::string vpath = vec::CopyPath(names->vertexPath);
  const std::string opath = vec::CopyPath(names->objectPath);
  Source v;
  int rc = MapChecked(vpath, Kind::Vertex, v);
  if (rc != 0) return rc;
  NewFile vout;
  if (!vout.Make(vpath)) return krv::kErrVertexCreate;
  if (!vout.Write(v.at(0), static_cast<std::size_t>(v.h.first))) return krv::kErrVertexCreate;
  OffsetMap map;
  VEC_HEAD vh = v.h;
  vh.count = 0;
  vh.last = vh.first;
  std::int64_t off = v.h.first;
  for (int i = 0; i < v.h.count; ++i) {
    const int stop = STOPIT(nullptr);
    if (stop != 0) return stop;
    if (off + 48 > v.h.end) return krv::kErrVertexIo;
    const auto length = v.get<std::int32_t>(off);
    if (length < 48 || off + length > v.h.end) return krv::kErrVertexIo;
    const bool keep = v.get<std::uint8_t>(off + 4) != 0;
    map.emplace_back(static_cast<std::int32_t>(off), keep ? static_cast<std::int32_t>(vout.pos()) : 0);
    if (keep) {
      vh.last = static_cast<std::int32_t>(vout.pos());
      vh.count += 1;
      if (!vout.Write(v.at(off), static_cast<std::size_t>(length))) return krv::kErrVertexCreate;
    }
    off += length;
  }
  vh.end = static_cast<std::int32_t>(vout.pos());
  if (!vout.Finish(vh)) return krv::kErrVertexCreate;

  // The object file is required here: its string references are offsets into the vertex file and
  // would point at the wrong records after the move.
  Source o;
  rc = MapChecked(opath, Kind::Object, o);
  if (rc != 0) return rc;
  NewFile oout;
  if (!oout.Make(opath)) return krv::kErrObjectCreate;
  rc = CopyObjectsMapped(o, map, false, oout);
  if (rc != 0) return rc;
  o.map.close();
  v.map.close();
  // Both files are swapped in one call, so a failure on the vertex file also brings the old object
  // file back, and references and offsets keep matching.
  if (!ReplaceFiles({{&oout, opath}, {&vout, vpath}})) return krv::kErrVertexIo;
  return vh.count;
}

int VLB_Pack(char* labelPath) {
  const std::string lpath = vec::CopyPath(labelPath);
  Source s;
  int rc = MapChecked(lpath, Kind::Label, s);
  if (rc != 0) return rc;
  NewFile out;
  if (!out.Make(lpath)) return krv::kErrLabelCreate;
  if (!out.Write(s.at(0), static_cast<std::size_t>(s.h.first))) return krv::kErrLabelCreate;
  OffsetMap map;
  VEC_HEAD h = s.h;
  h.count = 0;
  h.last = h.first;
  std::int32_t previous = 0;
  std::int64_t off = s.h.first;
  std::vector<char> rec;
  for (int i = 0; i < s.h.count; ++i) {
    const int stop = STOPIT(nullptr);
    if (stop != 0) return stop;
    if (!vec::LabelHeadInside(s.h, off)) return krv::kErrLabelIo;
    const auto record = s.get<std::int32_t>(off + 4);
    if (record < vec::kLabelHeadBytes + 1 || off + record > s.h.end) return krv::kErrLabelIo;
    const bool keep = s.get<std::int16_t>(off + 120) != 0;
    map.emplace_back(static_cast<std::int32_t>(off), keep ? static_cast<std::int32_t>(out.pos()) : 0);
    if (keep) {
      rec.assign(s.at(off), s.at(off) + record);
      std::memcpy(rec.data(), &previous, 4);
      previous = record;
      h.last = static_cast<std::int32_t>(out.pos());
      h.count += 1;
      if (!out.Write(rec.data(), rec.size())) return krv::kErrLabelCreate;
    }
    off += record;
  }
  h.end = static_cast<std::int32_t>(out.pos());
  if (!out.Finish(h)) return krv::kErrLabelCreate;

  // The object file of the same set, when there is one.
  const auto opath = plat::FindCompanionFile(plat::ChangeExtension(lpath, ".ZRB_VOB"));
  Source o;
  // The key ties the two files together: an object file whose key differs is left alone and the
  // labels are replaced on their own.
  if (opath && MapChecked(*opath, Kind::Object, o) == 0 && o.h.key == s.h.key) {
    NewFile oout;
    if (!oout.Make(*opath)) return krv::kErrObjectCreate;
    rc = CopyObjectsMapped(o, map, true, oout);
    if (rc != 0) return rc;
    o.map.close();
    s.map.close();
    if (!ReplaceFiles({{&oout, *opath}, {&out, lpath}})) return krv::kErrLabelIo;
    return h.count;
  }
  s.map.close();
  if (!ReplaceFiles({{&out, lpath}})) return krv::kErrLabelIo;
  return h.count;
}

}  // extern "C"
