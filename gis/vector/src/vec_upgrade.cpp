// Conversion of version-1 vector sets into sets of the current format.
#include "gis/vector/vec_upgrade.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/file_utils.h"
#include "gis/core/geodetic.h"
#include "gis/core/progress.h"
#include "gis/vector/mdb_links.h"
#include "gis/vector/src/vec_io.h"
#include "platform/base/file.h"
#include "platform/base/fixed_text.h"
#include "platform/base/paths.h"

using namespace krv;
using vec::Kind;

namespace {

// In the old object file the geographic block fills bytes 256 to 511, directly before the first
// record; old vertex records start at 256.
constexpr std::int64_t kOldObjectFirst = 512;
constexpr std::int64_t kOldVertexFirst = 256;
constexpr std::int64_t kOldLabelFirst = 512;
constexpr std::int64_t kOldGeoOffset = 256;
constexpr std::int64_t kOldGeoBytes = 256;

// Version-1 colour indexes as 0x00BBGGRR; an index outside the table takes
// entry 0.
constexpr std::int32_t kColours[8] = {0x000000, 0x0000FF, 0x00C0C0, 0x00FF00,
                                      0xC000C0, 0xC0C000, 0xFF0000, 0xFFFFFF};

std::int32_t Colour(int index) { return index >= 0 && index < 8 ? kColours[index] : kColours[0]; }

// Fonts of version-1 labels by font type.
struct Font {
  const char* face;
  std::uint8_t pitchFamily;
  std::uint8_t style;  // 1 italic
};

// Entries 3 and 4 repeat entry 0; they are the substitutes that FontReplaced reports.
constexpr Font kFonts[6] = {{"Arial", 34, 0}, {"Arial", 34, 1}, {"Brush Script MT", 66, 0},
                            {"Arial", 34, 0}, {"Arial", 34, 0}, {"Algerian", 18, 0}};

// Font types 3 and 4 and those outside the table have no face of their own.
bool FontReplaced(int type) { return type < 0 || type > 5 || type == 3 || type == 4; }

// Whether a link table is given.
bool Given(const char* table) { return table != nullptr && *table != '\0'; }

// Pairs {old offset, new offset} of records, appended in ascending old
// order to a temporary file and found by binary search.
class OffsetPairs {
 public:
  OffsetPairs() = default;
  ~OffsetPairs() {
    vec::CloseFd(fd_);
  }
  OffsetPairs(const OffsetPairs&) = delete;
  OffsetPairs& operator=(const OffsetPairs&) = delete;

  int Open() {
    fd_ = NEW_TEMP();
    return fd_ < 0 ? kErrTempCreate : 0;
  }
  // The caller must append in ascending old offset, since Find depends on it and nothing here
  // checks it. The walks comply because every accepted record moves them forward.
  int Append(std::int32_t old_offset, std::int32_t new_offset) {
    const std::int32_t pair[2] = {old_offset, new_offset};
    if (!vec::WriteAt(fd_, std::int64_t{count_} * 8, pair, sizeof pair)) return kErrTempIo;
    ++count_;
    return 0;
  }
  // The new offset of the record at `old_offset`: 0, -6 when no record
  // starts there, -72.
  int Find(std::int32_t old_offset, std::int32_t* out) const {
    // The bounds are inclusive, so an empty file starts with high at -1 and falls straight through
    // to "not found". Each probe reads one pair from disk, about 20 reads for a million records.
    std::int64_t low = 0, high = std::int64_t{count_} - 1;
    while (low <= high) {
      const std::int64_t mid = low + (high - low) / 2;
      std::int32_t pair[2];
      if (!vec::ReadAt(fd_, mid * 8, pair, sizeof pair)) return kErrTempIo;
      // The result is written only on a hit; on failure the caller's value is unchanged.
      if (pair[0] == old_offset) {
        *out = pair[1];
        return 0;
      }
      if (pair[0] < old_offset) low = mid + 1; else high = mid - 1;
    }
    return kErrBadParam;
  }

 private:
  int fd_ = -1;
  std::int32_t count_ = 0;
};

// An open file descriptor, closed with its owner.
struct Fd {
  int fd = -1;
  ~Fd() { Close(); }
  void Close() {
    vec::CloseFd(fd);
    // Forgetting the number lets Close run again from the destructor without closing a descriptor
    // that has since been reused.
    fd = -1;
  }
};

// A walk over the records of an old file: each record must start inside the
// file and cover at least its head.
struct OldWalk {
  int fd;
  std::int64_t length;
  std::int64_t pos;
  // Demanding at least a head's length also guarantees progress: a zero or negative length would
  // otherwise stall the walk or send it backwards. In a file of 1000 bytes, a record at 900 may be
  // at most 100 long.
  bool Fits(std::int64_t record, std::int64_t head) const {
    return record >= head && pos + record <= length;
  }
};

// Converts one set in a fixed order. Vertices come first because objects refer to them by offset,
// and the old offsets are translated through vertex_pairs_. Objects follow, then their island
// links through object_pairs_, which needs every object placed. Labels refer to neither and come
// after, then the link database if a table is given. Each stage returns 0 or a code that ends the
// run, and the destructor then deletes whatever was created.
class Upgrade {
 public:
  Upgrade(std::string oldObject, std::string newObject)
      : old_object_(std::move(oldObject)), new_object_(std::move(newObject)) {}
  // Removes the partial output unless Run reached its end. The files are closed first by hand,
  // because members are destroyed only after this body has run and an open file may refuse
  // deletion.
  ~Upgrade() {
    if (done_) return;
    vtx_.Close();
    vob_.Close();
    vlb_.Close();
    for (const std::string& path : created_) plat::RemoveFile(path);
  }
  Upgrade(const Upgrade&) = delete;
  Upgrade& operator=(const Upgrade&) = delete;

  int Run(const char* oldTable);

 private:
  int Create(const std::string& path, Fd& out, int code) {
    out.fd = vec::CreateFd(path);
    if (out.fd < 0) return code;
    // Recorded only after the creation succeeded, so the cleanup does not touch a path this run
    // failed to create.
    created_.push_back(path);
    return 0;
  }
  VEC_HEAD Header(Kind kind, const VEC_HEAD& old) const;
  int Vertices(int oldFd);
  int Objects(int oldFd, const char* oldTable);
  int IslandLinks();
  int Labels();
  int LabelRecord(const VL1_HEAD& o, const std::vector<char>& text, std::int32_t at, std::int32_t back);
  int Finish(int fd, VEC_HEAD& h, std::int32_t last, int io);

  std::string old_object_, new_object_;
  // Taken once per conversion, so the vertex, object and label headers all receive the same key.
  std::int32_t key_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::time(nullptr)));
  // Filled and converted once in Run, then copied into each of the three new files.
  GEO_REC geo_{};
  Fd vtx_, vob_, vlb_;
  // Vertices fills the first and Objects looks strings up in it; Objects fills the second and
  // IslandLinks looks islands up in it.
  OffsetPairs vertex_pairs_, object_pairs_;
  std::vector<std::string> created_;
  int result_ = 0;
  // Set at the very end of Run; until then every return discards the new files.
  bool done_ = false;
};

// A new header of the kind with the old header's count, extent, flags and
// next id.
VEC_HEAD Upgrade::Header(Kind kind, const VEC_HEAD& old) const {
  // The geographic flag is stored one higher than in the old header, so 0 becomes 1.
  VEC_HEAD h = vec::NewHeader(kind, key_, static_cast<std::uint8_t>(old.geoFlag + 1), old.xmin, old.xmax, old.ymin,
                              old.ymax);
  const auto* raw = reinterpret_cast<const std::uint8_t*>(&old);
  h.spare82 = raw[84];
  h.nextId = old.nextId;
  // Label counts are not carried over because Labels drops empty labels and counts those it
  // writes.
  if (kind != Kind::Label) {
    h.count = old.count;
    h.state = 2;
  }
  return h;
}

// Writes the header with `last` and the file's length as `end`.
int Upgrade::Finish(int fd, VEC_HEAD& h, std::int32_t last, int io) {
  // The end is the file's real length, so this must come after the last record is written. Header
  // offsets are 32-bit, hence the upper limit.
  const std::int64_t end = plat::DescriptorSize(fd);
  if (end < 0 || end > INT32_MAX) return io;
  h.last = last;
  h.end = static_cast<std::int32_t>(end);
  return vec::WriteAt(fd, 0, &h, sizeof h) ? 0 : io;
}

// Copies each vertex record with a new head and its points unchanged, noting where it moved. Every
// record grows by 8 bytes, so old and new offsets drift apart: if the first old record is 100
// long, the second starts 100 after it in the old file but 108 after it in the new one.
int Upgrade::Vertices(int oldFd) {
  VEC_HEAD old{};
  if (!vec::ReadAt(oldFd, 0, &old, sizeof old) || old.count < 0) return kErrVertexIo;
  VEC_HEAD h = Header(Kind::Vertex, old);
  // A provisional header that reserves the space; Finish writes it again once the last offset and
  // the length are known.
  if (!vec::WriteAt(vtx_.fd, 0, &h, sizeof h) || !vec::WriteAt(vtx_.fd, sizeof h, &geo_, sizeof geo_)) {
    return kErrVertexIo;
  }
  PRCENT(0, 1, old.count, 1, "Converting vertex file ...");
  OldWalk walk{oldFd, plat::DescriptorSize(oldFd), kOldVertexFirst};
  std::int64_t at = vec::kCompanionFirst;
  // With no records at all, the header's last offset stays at the position of the first.
  std::int32_t last = static_cast<std::int32_t>(at);
  std::vector<char> points;
  for (std::int32_t i = 0; i < old.count; ++i) {
    PRCENT(1, 0, 0, 0, nullptr);
    // A cancel leaves through the ordinary error path, so the files made so far are deleted.
    if (int rc = STOPIT(nullptr); rc != 0) return rc;
    VV1_HEAD o{};
    if (!vec::ReadAt(oldFd, walk.pos, &o, sizeof o) || !walk.Fits(o.length, sizeof o)) return kErrVertexIo;
    // Tested in 64 bits before the narrowing casts and the 32-bit sum for n.length below, all of
    // which rely on it.
    if (at + o.length + 8 > INT32_MAX) return kErrVertexIo;
    if (int rc = vertex_pairs_.Append(static_cast<std::int32_t>(walk.pos), static_cast<std::int32_t>(at)); rc != 0) {
      return rc;
    }
    VV_HEAD n{};
    n.length = o.length + 8;
    n.state = o.state;
    n.origin = 2;
    n.xmin = o.xmin;
    n.ymin = o.ymin;
    n.xmax = o.xmax;
    n.ymax = o.ymax;
    // Fits has made sure that the length covers the head, so the subtraction cannot wrap round.
    points.resize(static_cast<std::size_t>(o.length) - sizeof o);
    if (!vec::ReadAt(oldFd, walk.pos + sizeof o, points.data(), points.size())) return kErrVertexIo;
    if (!vec::WriteAt(vtx_.fd, at, &n, sizeof n) || !vec::WriteAt(vtx_.fd, at + sizeof n, points.data(), points.size())) {
      return kErrVertexIo;
    }
    last = static_cast<std::int32_t>(at);
    at += n.length;
    walk.pos += o.length;
  }
  return Finish(vtx_.fd, h, last, kErrVertexIo);
}

// Rewrites each object record with its string offsets translated at once. Island offsets are
// copied as they are, since an island may lie further on in the file and have no new offset yet;
// IslandLinks translates them after the loop.
int Upgrade::Objects(int oldFd, const char* oldTable) {
  VEC_HEAD old{};
  if (!vec::ReadAt(oldFd, 0, &old, sizeof old) || old.count < 0) return kErrObjectIo;
  VEC_HEAD h = Header(Kind::Object, old);
  VEC_NAME names{};
  plat::CopyToField(names.vertexPath, plat::ChangeExtension(new_object_, ".ZRB_VTX"));
  plat::CopyToField(names.labelPath, plat::ChangeExtension(new_object_, ".ZRB_VLB"));
  // Without a link table the database path and table name stay empty in the new header.
  if (Given(oldTable)) {
    const std::string database = plat::ChangeExtension(new_object_, ".MDB");
    plat::CopyToField(names.databasePath, database);
    plat::CopyToField(names.tableName, plat::TitleOf(new_object_));
  }
  names.reserved = 1;
  // One block of zeros clears the comment and product areas together, as they are written in a
  // single run from the comment offset.
  const std::vector<char> zeros(vec::kCommentBytes + vec::kProductBytes, 0);
  if (!vec::WriteAt(vob_.fd, 0, &h, sizeof h) ||
      !vec::WriteAt(vob_.fd, vec::kNamesOffset, names.vertexPath, vec::kNamesBytes) ||
      !vec::WriteAt(vob_.fd, vec::kObjectGeoOffset, &geo_, sizeof geo_) ||
      !vec::WriteAt(vob_.fd, vec::kCommentOffset, zeros.data(), zeros.size())) {
    return kErrObjectIo;
  }
  PRCENT(0, 1, old.count, 1, "Converting object file ...");
  OldWalk walk{oldFd, plat::DescriptorSize(oldFd), kOldObjectFirst};
  std::int64_t at = vec::kObjectFirst;
  // Each record stores the length of the one before it, so that the file can be walked backwards;
  // the first stores 0.
  std::int32_t last = static_cast<std::int32_t>(at), back = 0;
  std::vector<std::int32_t> body;
  for (std::int32_t i = 0; i < old.count; ++i) {
    PRCENT(1, 0, 0, 0, nullptr);
    if (int rc = STOPIT(nullptr); rc != 0) return rc;
    VO1_HEAD o{};
    // The smallest record is a head, an island count and one closing word. The string count is
    // limited by division before it sizes the buffer: with 24 bytes after the head, at most (24 -
    // 8) / 8 = 2 strings fit.
    if (!vec::ReadAt(oldFd, walk.pos, &o, sizeof o) || !walk.Fits(o.length, sizeof o + 8) || o.nStrings < 0 ||
        o.nStrings > (o.length - std::int64_t{sizeof o} - 8) / 8) {
      return kErrObjectIo;
    }
    // The strings and the island count, then the islands.
    body.resize(static_cast<std::size_t>(o.nStrings) * 2 + 1);
    if (!vec::ReadAt(oldFd, walk.pos + sizeof o, body.data(), body.size() * 4)) return kErrObjectIo;
    const std::int32_t islands = body.back();
    // The record's full need is summed in 64 bits, so a huge island count cannot wrap and pass.
    // For 2 strings and 3 islands it is the head plus 16 + 4 + 12 + 4 = 36 bytes.
    const std::int64_t needed = std::int64_t{sizeof o} + 8 * std::int64_t{o.nStrings} + 4 + 4 * std::int64_t{islands} + 4;
    if (islands < 0 || needed > o.length) return kErrObjectIo;
    body.resize(body.size() + static_cast<std::size_t>(islands));
    // The list begins right after the island count: in that example 36 - 4 - 12 = 20 bytes past
    // the head. The old closing word is not copied.
    if (!vec::ReadAt(oldFd, walk.pos + needed - 4 - 4 * std::int64_t{islands}, body.data() + 2 * o.nStrings + 1,
                     4 * static_cast<std::size_t>(islands))) {
      return kErrObjectIo;
    }
    for (std::int32_t s = 0; s < o.nStrings; ++s) {
      std::int32_t& ref = body[2 * static_cast<std::size_t>(s)];
      std::int32_t mapped = 0;
      // This value has no positive counterpart, so negating it for the lookup would overflow.
      if (ref == INT32_MIN) return kErrBadParam;
      // The pairs hold positive offsets, so the magnitude is looked up and the sign put back
      // afterwards. A reference that hits no vertex record start ends the conversion.
      if (int rc = vertex_pairs_.Find(ref < 0 ? -ref : ref, &mapped); rc != 0) return rc;
      ref = ref < 0 ? -mapped : mapped;
    }
    body.push_back(0);  // no labels
    VO_HEAD n{};
    n.length = static_cast<std::int32_t>(sizeof n + body.size() * 4);
    n.back = back;
    n.id = o.id;
    n.type = o.type;
    n.style = o.type == 1 ? 20 : 1;
    n.attribute = Colour(o.colour);
    n.xmin = o.xmin;
    n.xmax = o.xmax;
    n.ymin = o.ymin;
    n.ymax = o.ymax;
    n.area = o.area;
    n.lengthM = o.lengthM;
    n.nStrings = o.nStrings;
    if (at + n.length > INT32_MAX) return kErrObjectIo;
    // Recorded for every object, because any of them may be named as an island by another.
    if (int rc = object_pairs_.Append(static_cast<std::int32_t>(walk.pos), static_cast<std::int32_t>(at)); rc != 0) {
      return rc;
    }
    if (!vec::WriteAt(vob_.fd, at, &n, sizeof n) || !vec::WriteAt(vob_.fd, at + sizeof n, body.data(), body.size() * 4)) {
      return kErrObjectIo;
    }
    last = static_cast<std::int32_t>(at);
    back = n.length;
    at += n.length;
    walk.pos += o.length;
  }
  h.last = last;
  // Runs only after the loop, when the pairs cover all objects and every island can be found,
  // whether it lies before or after its holder.
  if (int rc = IslandLinks(); rc != 0) return rc;
  return Finish(vob_.fd, h, last, kErrObjectIo);
}

// Maps the island offsets of every new object record from old to new
// object-file offsets.
int Upgrade::IslandLinks() {
  VEC_HEAD h{};
  // The provisional header is enough here: it already holds the count and the first record's
  // offset.
  if (!vec::ReadAt(vob_.fd, 0, &h, sizeof h)) return kErrObjectIo;
  PRCENT(0, 1, h.count, 1, "Updating island info in object file ...");
  std::int64_t at = h.first;
  std::vector<std::int32_t> islands;
  for (std::int32_t i = 0; i < h.count; ++i) {
    PRCENT(1, 0, 0, 0, nullptr);
    VO_HEAD n{};
    std::int32_t count = 0;
    if (!vec::ReadAt(vob_.fd, at, &n, sizeof n)) return kErrObjectIo;
    // The island count follows the head and the 8-byte string references.
    const std::int64_t list = at + sizeof n + 8 * std::int64_t{n.nStrings};
    if (!vec::ReadAt(vob_.fd, list, &count, 4)) return kErrObjectIo;
    // Objects wrote this count after rejecting negative ones, so it can size the vector directly.
    islands.resize(static_cast<std::size_t>(count));
    if (count > 0) {
      if (!vec::ReadAt(vob_.fd, list + 4, islands.data(), islands.size() * 4)) return kErrObjectIo;
      for (std::int32_t& island : islands) {
        // Find takes the old offset by value, so its result can replace the entry in place. An
        // island that matches no object record ends the conversion.
        if (int rc = object_pairs_.Find(island, &island); rc != 0) return rc;
      }
      // Each entry keeps its 4 bytes, so the list is overwritten where it stands and no record
      // moves.
      if (!vec::WriteAt(vob_.fd, list + 4, islands.data(), islands.size() * 4)) return kErrObjectIo;
    }
    at += n.length;
  }
  return 0;
}

// Writes one label at `at`. The text must already hold its closing zero byte, as the record length
// counts it: a text of 5 takes the head plus 6 bytes.
int Upgrade::LabelRecord(const VL1_HEAD& o, const std::vector<char>& text, std::int32_t at, std::int32_t back) {
  VL_HEAD n{};
  n.back = back;
  n.record = static_cast<std::int32_t>(vec::kLabelHeadBytes + o.text + 1);
  // Only a one-character label that already had 0x48 keeps it; every other label gets 0x88. The
  // chosen value goes in from bit 8 and flagsHigh from bit 24.
  const bool narrow = o.text == 1 && o.flagsMid == 0x48;
  n.flags = static_cast<std::int32_t>(o.flagsLow | (narrow ? 0x48u : 0x88u) << 8 |
                                      static_cast<std::uint32_t>(o.flagsHigh) << 24);
  // Not an error: the label is still written, and 1 is noted to tell the caller of the
  // substitution.
  if (FontReplaced(o.font)) result_ = 1;
  // Types outside the table use entry 0, while 3 and 4 use their own entries.
  const Font& f = kFonts[o.font >= 0 && o.font <= 5 ? o.font : 0];
  plat::CopyToField(n.font, f.face);
  n.fontWeight = 400;
  n.fontStyle = f.style;
  n.fontCharset = 0;
  n.fontPitchFamily = f.pitchFamily;
  n.colour = Colour(o.colour);
  n.angle = o.angle;
  n.slant = o.slant;
  // Scaled before the anchor is moved below, which uses the new height: 10 becomes 11.4.
  n.height = o.height * 1.14;
  n.x = o.x;
  n.y = o.y;
  n.x2 = o.x2;
  n.y2 = o.y2;
  n.cx = o.cx;
  n.cy = o.cy;
  n.text = o.text;
  if ((o.flagsMid & 8) != 0) {
    // The anchor moves from the middle of the text down to its baseline.
    const double a = n.angle * 0.017453292519943295;
    // Half the height, at right angles to the text direction. With height 11.4, an angle of 0
    // lowers y by 5.7 and leaves x, while 90 degrees raises x by 5.7 and leaves y. Only x and y
    // move; x2 and y2 keep their old values.
    n.x += std::sin(a) * n.height / 2;
    n.y -= std::cos(a) * n.height / 2;
  }
  if (!vec::WriteAt(vlb_.fd, at, &n, vec::kLabelHeadBytes) ||
      !vec::WriteAt(vlb_.fd, at + vec::kLabelHeadBytes, text.data(), text.size())) {
    return kErrLabelIo;
  }
  return 0;
}

// Copies the labels that have text. An empty one takes no space, is not counted and does not
// appear in the chain of previous lengths, so the new file may hold fewer labels than the old.
int Upgrade::Labels() {
  Fd old;
  old.fd = vec::OpenFd(plat::ChangeExtension(old_object_, ".VLB"), false);
  if (old.fd < 0) return kErrLabelOpen;
  if (int rc = Create(plat::ChangeExtension(new_object_, ".ZRB_VLB"), vlb_, kErrLabelCreate); rc != 0) return rc;
  VEC_HEAD oh{};
  if (!vec::ReadAt(old.fd, 0, &oh, sizeof oh) || oh.count < 0) return kErrLabelIo;
  VEC_HEAD h = Header(Kind::Label, oh);
  if (!vec::WriteAt(vlb_.fd, 0, &h, sizeof h) || !vec::WriteAt(vlb_.fd, sizeof h, &geo_, sizeof geo_)) {
    return kErrLabelIo;
  }
  PRCENT(0, 1, oh.count, 1, "Converting label file ...");
  OldWalk walk{old.fd, plat::DescriptorSize(old.fd), kOldLabelFirst};
  std::int32_t at = vec::kCompanionFirst, last = at, back = 0;
  std::vector<char> text;
  for (std::int32_t i = 0; i < oh.count; ++i) {
    PRCENT(1, 0, 0, 0, nullptr);
    if (int rc = STOPIT(nullptr); rc != 0) return rc;
    VL1_HEAD o{};
    // The text and one further byte must fit inside the record, or the read below would run into
    // the next one.
    if (!vec::ReadAt(old.fd, walk.pos, &o, sizeof o) || !walk.Fits(o.length, sizeof o) ||
        std::int64_t{sizeof o} + o.text + 1 > o.length) {
      return kErrLabelIo;
    }
    if (o.text != 0) {
      // One byte more than is read, so the text ends in a zero whatever the file holds.
      text.assign(std::size_t{o.text} + 1, '\0');
      if (!vec::ReadAt(old.fd, walk.pos + sizeof o, text.data(), o.text)) return kErrLabelIo;
      if (int rc = LabelRecord(o, text, at, back); rc != 0) return rc;
      ++h.count;
      last = at;
      // The same length LabelRecord stores in the record; it both places the next label and
      // becomes that label's back value.
      back = vec::kLabelHeadBytes + o.text + 1;
      at += back;
    }
    // Outside the test on purpose: skipped labels still have to be stepped over in the old file.
    walk.pos += o.length;
  }
  return Finish(vlb_.fd, h, last, kErrLabelIo);
}

int Upgrade::Run(const char* oldTable) {
  // The table is checked before anything is made, and before the link
  // database of the new set's name is replaced.
  if (Given(oldTable)) {
    if (int rc = DB_FixCheck(oldTable); rc != 0) return rc;
  }
  Fd old_vtx, old_vob;
  old_vtx.fd = vec::OpenFd(plat::ChangeExtension(old_object_, ".VTX"), false);
  if (old_vtx.fd < 0) return kErrVertexOpen;
  if (int rc = Create(plat::ChangeExtension(new_object_, ".ZRB_VTX"), vtx_, kErrVertexCreate); rc != 0) return rc;
  old_vob.fd = vec::OpenFd(old_object_, false);
  if (old_vob.fd < 0) return kErrObjectOpen;
  // The pair file must be open before Vertices appends to it; the same holds for object_pairs_ and
  // Objects below.
  if (int rc = vertex_pairs_.Open(); rc != 0) return rc;
  std::memset(&geo_, 0, sizeof geo_);
  // The geographic block comes from the old object file, and is read and converted before
  // Vertices, the first stage to write it out.
  if (!vec::ReadAt(old_vob.fd, kOldGeoOffset, &geo_, kOldGeoBytes)) return kErrObjectIo;
  GeoRec_Convert(&geo_);

  if (int rc = Vertices(old_vtx.fd); rc != 0) return rc;
  if (int rc = Create(new_object_, vob_, kErrObjectCreate); rc != 0) return rc;
  if (int rc = object_pairs_.Open(); rc != 0) return rc;
  if (int rc = Objects(old_vob.fd, oldTable); rc != 0) return rc;
  if (int rc = Labels(); rc != 0) return rc;
  vtx_.Close();
  vob_.Close();
  vlb_.Close();
  if (Given(oldTable)) {
    const std::string database = plat::ChangeExtension(new_object_, ".MDB");
    // A database already there under the new set's name is lost from this point, even if the link
    // conversion then fails.
    plat::RemoveFile(database);
    // Listed before DB_Fix runs, so that a half-made database is removed together with the other
    // files.
    created_.push_back(database);
    result_ = DB_Fix(oldTable, database.c_str());
    // Only a negative code undoes the conversion; a positive one keeps the files and is passed on.
    if (result_ < 0) return result_;
  }
  done_ = true;
  return result_;
}

}  // namespace

extern "C" {

// Converts the set and returns 0, a positive notice with the new set kept, or a negative code with
// the new files removed. The table path may be null or empty, and then no link database is made.
KRV_API int VOB1_2_VOB2(const char* oldObjectPath, const char* newObjectPath, const char* oldTablePath) {
  if (oldObjectPath == nullptr || newObjectPath == nullptr) return kErrBadParam;
  Upgrade upgrade(oldObjectPath, newObjectPath);
  return upgrade.Run(oldTablePath);
}

}  // extern "C"
