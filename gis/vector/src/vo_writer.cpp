// Appending vertex strings and object records: the per-thread incremental
// object builders, the one-call object writer and the vertex writers.
#include "gis/vector/vo_writer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "gis/core/err_code.h"
#include "gis/vector/src/vec_io.h"
#include "platform/base/file.h"

using vec::Kind;

namespace {

constexpr int kSlots = 5;
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Largest point count whose byte count (16 per point) fits a 32-bit field.
constexpr int kMaxPoints = INT_MAX / 16;

// One object being built.
struct VO_BUILDER {
  int fd = -1;                       // descriptor (VO_ADD's own while building)
  VEC_HEAD header{};                 // the object file's header at the begin
  VO_HEAD head{};
  int strings = 0;
  int islands = 0;
  std::int64_t islandWord = -1;      // position of the island count word
  int labels = 0;
  std::int64_t labelWord = -1;       // position of the label count word
};

struct Slot {
  VO_BUILDER builder;
  bool restart = true;
};

// Each thread's builders. A thread that ends while VO_ADD is building
// closes its file.
struct ThreadBuilders {
  VO_BUILDER byPath;
  Slot slots[kSlots];
  ~ThreadBuilders() { vec::CloseFd(byPath.fd); }
};

thread_local ThreadBuilders t_builders;

bool KnownCommand(int command) { return (command >= 1 && command <= 4) || command == -1; }

bool WriteInt(int fd, std::int32_t v) { return vec::WriteAll(fd, &v, sizeof v); }

// A new object head at the header's end: pending extent, area -1.
VO_HEAD NewHead(const VEC_HEAD& h, int type, int style, int attribute) {
  VO_HEAD head{};
  head.back = h.end - h.last;
  head.length = vec::kObjectHeadBytes;
  head.id = h.nextId;
  head.type = type;
  head.style = style;
  head.attribute = attribute;
  head.xmin = head.ymin = kLargest;
  head.xmax = head.ymax = -kLargest;
  head.area = -1.0;
  head.lengthM = 0.0;
  head.nStrings = 0;
  return head;
}

// Counts the finished record into the header and writes it at 0.
bool CommitObject(int fd, VEC_HEAD& h, std::int32_t length) {
  h.nextId += 1;
  h.state = 1;
  return vec::CommitRecord(fd, h, length);
}

// The refusal of `command` with point or record count `count` on the
// builder as it stands (-6, -4 for an unknown command), or 0. Commands come
// in the order strings, islands, labels, finish; a string behind an island
// or a label would be read as one of them.
int Refusal(const VO_BUILDER& b, int command, int count) {
  switch (command) {
    case 1:
      if (count < 0 || count > kMaxPoints || b.islandWord >= 0 || b.labelWord >= 0) return krv::kErrBadParam;
      return 0;
    case 2: return b.strings == 0 || b.labelWord >= 0 ? krv::kErrBadParam : 0;
    case 3:
    case 4: return b.strings == 0 ? krv::kErrBadParam : 0;
    case -1: return 0;
    default: return vec::kErrUnknownCommand;
  }
}

// Reads and checks the header on b.fd and, when `command` may begin the
// object, writes the new head at its end. A command that cannot begin one
// (an island, label or finish before any string, a bad count) is refused
// before anything is written.
int Begin(VO_BUILDER& b, int command, int count, int type, int style, int attribute) {
  if (const int rc = vec::ReadAppendHeader(b.fd, Kind::Object, b.header); rc != 0) return rc;
  b.strings = b.islands = b.labels = 0;
  b.islandWord = b.labelWord = -1;
  if (const int refused = Refusal(b, command, count); refused != 0) return refused;
  b.head = NewHead(b.header, type, style, attribute);
  if (!vec::WriteAt(b.fd, b.header.end, &b.head, sizeof b.head)) return krv::kErrObjectIo;
  return 0;
}

// Writes a count word placeholder at the current position the first time.
bool PlaceWord(int fd, std::int64_t& word, int count) {
  if (word >= 0) return true;
  word = plat::Position(fd);
  return word >= 0 && WriteInt(fd, count);
}

// Outcome of one command: its result, and whether the object is to be
// given up (a refusal) rather than kept (an I/O failure keeps it for the
// caller's command -1; the by-path builder gives up either way).
struct Step {
  int result;
  bool refused;
};

Step Refuse(int code) { return {code, true}; }

// Commands 1 to 4 on a builder that has begun.
Step Run(VO_BUILDER& b, int command, int style, int type, int attribute, int a, int count) {
  if (const int refused = Refusal(b, command, count); refused != 0) return Refuse(refused);
  const int fd = b.fd;
  switch (command) {
    case 1:
      if (count == 0) return {0, false};
      if (!WriteInt(fd, a) || !WriteInt(fd, 16 * count)) return {krv::kErrObjectIo, false};
      b.strings += 1;
      return {0, false};
    case 2:
      if (!PlaceWord(fd, b.islandWord, b.islands) || !WriteInt(fd, a)) return {krv::kErrObjectIo, false};
      b.islands += 1;
      return {0, false};
    case 3:
      if (!PlaceWord(fd, b.islandWord, b.islands) || !PlaceWord(fd, b.labelWord, b.labels))
        return {krv::kErrObjectIo, false};
      if (count == 0) return {0, false};
      if (!WriteInt(fd, a) || !WriteInt(fd, count)) return {krv::kErrObjectIo, false};
      b.labels += 1;
      return {0, false};
    case 4: {
      // The record's length is known before its count words are placed.
      const std::int64_t length =
          92 + 8 * static_cast<std::int64_t>(b.strings) + 4 * static_cast<std::int64_t>(b.islands) +
          8 * static_cast<std::int64_t>(b.labels);
      if (!vec::FitsAfter(b.header.end, length)) return {krv::kErrObjectIo, false};
      if (!PlaceWord(fd, b.islandWord, b.islands) || !PlaceWord(fd, b.labelWord, b.labels))
        return {krv::kErrObjectIo, false};
      if (b.islands > 0 && (!vec::SeekTo(fd, b.islandWord) || !WriteInt(fd, b.islands)))
        return {krv::kErrObjectIo, false};
      if (b.labels > 0 && (!vec::SeekTo(fd, b.labelWord) || !WriteInt(fd, b.labels)))
        return {krv::kErrObjectIo, false};
      b.head.length = static_cast<std::int32_t>(length);
      b.head.nStrings = b.strings;
      b.head.type = type;
      b.head.style = (type == 3 && (style & 0xFFFFFF) != 0) ? (style | vec::kFilledArea) : style;
      b.head.attribute = attribute;
      if (!vec::WriteAt(fd, b.header.end, &b.head, sizeof b.head) || !CommitObject(fd, b.header, b.head.length))
        return {krv::kErrObjectIo, false};
      return {b.head.id, true};
    }
    default:
      return Refuse(vec::kErrUnknownCommand);
  }
}

void GoIdle(VO_BUILDER& b) {
  vec::CloseFd(b.fd);
  b.fd = -1;
}

// Extent of n points; infinite (empty) for none.
struct Box {
  double xmin = kInfinity, xmax = -kInfinity, ymin = kInfinity, ymax = -kInfinity;
};

Box ExtentOf(int n, const double pts[][2]) {
  Box box;
  for (int i = 0; i < n; ++i) {
    box.xmin = std::min(box.xmin, pts[i][0]);
    box.xmax = std::max(box.xmax, pts[i][0]);
    box.ymin = std::min(box.ymin, pts[i][1]);
    box.ymax = std::max(box.ymax, pts[i][1]);
  }
  return box;
}

// Appends a vertex record on an open descriptor: the offset or a code.
int AppendString(int fd, int n, const double pts[][2], int value, int extraBytes, const void* extra) {
  VEC_HEAD h;
  if (const int rc = vec::ReadAppendHeader(fd, Kind::Vertex, h); rc != 0) return rc;
  const std::int64_t length = 48 + 16 * static_cast<std::int64_t>(n) + extraBytes;
  if (!vec::FitsAfter(h.end, length)) return krv::kErrVertexIo;
  const Box box = ExtentOf(n, pts);
  vec::Widen(h, box.xmin, box.xmax, box.ymin, box.ymax);
  VV_HEAD head{};
  head.length = static_cast<std::int32_t>(length);
  head.state = 2;
  head.caller = value;
  head.extra = extraBytes;
  head.xmin = box.xmin;
  head.ymin = box.ymin;
  head.xmax = box.xmax;
  head.ymax = box.ymax;
  const std::int32_t start = h.end;
  // The record holds its extra bytes whether or not the caller gives them:
  // without data they are zeros, so that the header's end stays inside the
  // file.
  const auto extraCount = static_cast<std::size_t>(extraBytes);
  if (!vec::WriteAt(fd, start, &head, sizeof head) ||
      !vec::WriteAll(fd, pts, 16 * static_cast<std::size_t>(n)) ||
      !(extra ? vec::WriteAll(fd, extra, extraCount) : vec::WriteZeros(fd, extraCount)))
    return krv::kErrVertexIo;
  if (!vec::CommitRecord(fd, h, head.length)) return krv::kErrVertexIo;
  return start;
}

bool ValidString(int n, const double pts[][2], int extraBytes) {
  return n >= 0 && n <= kMaxPoints && extraBytes >= 0 && (n == 0 || pts);
}

}  // namespace

extern "C" {

int VO_ADD(int command, const char* objectPath, int style, int type, int attribute, int a, int b) {
  VO_BUILDER& builder = t_builders.byPath;
  if (!vec::IsObjectType(type)) {
    GoIdle(builder);
    return krv::kErrBadParam;
  }
  // An unknown command is refused before anything is opened or written.
  if (!KnownCommand(command)) {
    GoIdle(builder);
    return vec::kErrUnknownCommand;
  }
  if (builder.fd < 0) {
    builder.fd = vec::OpenFd(vec::CopyPath(objectPath), true);
    if (builder.fd < 0) return krv::kErrObjectOpen;
    const int rc = Begin(builder, command, b, type, style, attribute);
    if (rc != 0) {
      GoIdle(builder);
      return rc;
    }
  }
  if (command == -1) {
    GoIdle(builder);
    return 6;
  }
  const Step step = Run(builder, command, style, type, attribute, a, b);
  if (step.refused || step.result < 0 || command == 4) GoIdle(builder);
  return step.result;
}

int VO_ADD_2_Ext_Multi(int fd, int command, int style, int type, int attribute, int a, int b,
                       const double* extent, int slot) {
  (void)extent;  // used by no command this builder accepts
  if (slot < 0 || slot >= kSlots) return krv::kErrBadParam;
  Slot& s = t_builders.slots[slot];
  if (!vec::IsObjectType(type)) {
    s.restart = true;
    return vec::kErrBadArgument;
  }
  if (!KnownCommand(command)) {
    s.restart = true;
    return vec::kErrUnknownCommand;
  }
  VO_BUILDER& builder = s.builder;
  if (s.restart) {
    if (fd < 0) return krv::kErrObjectIo;
    builder.fd = fd;
    const int rc = Begin(builder, command, b, type, style, attribute);
    if (rc != 0) return rc;
    s.restart = false;
  }
  builder.fd = fd;
  if (command == -1) {
    if (!vec::SeekTo(fd, builder.header.end)) return krv::kErrObjectIo;
    s.restart = true;
    return 0;
  }
  const Step step = Run(builder, command, style, type, attribute, a, b);
  if (step.refused) s.restart = true;
  return step.result;
}

int VO_ADD_2_Ext(int fd, int cmd, int style, int type, int attribute, int a, int b, const double* extent) {
  return VO_ADD_2_Ext_Multi(fd, cmd, style, type, attribute, a, b, extent, 0);
}

int VO_ADD_2(int fd, int cmd, int style, int type, int attribute, int a, int b) {
  return VO_ADD_2_Ext_Multi(fd, cmd, style, type, attribute, a, b, nullptr, 0);
}

int VO_ADD_3(const char* objectPath, int type, int style, int attribute, int vertexOffset, int points) {
  if (!vec::IsObjectType(type) || (vertexOffset >= 0 && vertexOffset < vec::kHeadBytes) || points < 1 ||
      points > kMaxPoints)
    return krv::kErrBadParam;
  VEC_HEAD h;
  const int fd = vec::OpenChecked(vec::CopyPath(objectPath), Kind::Object, true, &h);
  if (fd < 0) return fd;
  constexpr std::int32_t kLength = 100;
  VO_HEAD head = NewHead(h, type, style, attribute);
  head.length = kLength;
  head.nStrings = 1;
  const std::int32_t tail[4] = {vertexOffset, 16 * points, 0, 0};
  const bool ok = vec::RecordAreaSane(h, Kind::Object) && vec::FitsAfter(h.end, kLength) &&
                  vec::WriteAt(fd, h.end, &head, sizeof head) && vec::WriteAll(fd, tail, sizeof tail) &&
                  CommitObject(fd, h, kLength);
  vec::CloseFd(fd);
  return ok ? head.id : krv::kErrObjectIo;
}

int VV_ADD_Ext(const char* vertexPath, int n, const double pts[][2], int value, int extraBytes,
               const void* extra) {
  if (!ValidString(n, pts, extraBytes)) return krv::kErrBadParam;
  const int fd = vec::OpenFd(vec::CopyPath(vertexPath), true);
  if (fd < 0) return krv::kErrVertexOpen;
  const int rc = AppendString(fd, n, pts, value, extraBytes, extra);
  vec::CloseFd(fd);
  return rc;
}

int VV_ADD(const char* vertexPath, int n, const double pts[][2]) {
  return VV_ADD_Ext(vertexPath, n, pts, -1, 0, nullptr);
}

int VV_ADD_2_Ext(int fd, int n, const double pts[][2], int value, int extraBytes, const void* extra) {
  if (!ValidString(n, pts, extraBytes)) return krv::kErrBadParam;
  if (fd < 0) return krv::kErrVertexIo;
  return AppendString(fd, n, pts, value, extraBytes, extra);
}

int VV_ADD_2(int fd, int n, const double pts[][2]) { return VV_ADD_2_Ext(fd, n, pts, -1, 0, nullptr); }

int VOB_Update(int fd, int n, const double pts[][2], VEC_HEAD* header) {
  if (n < 1 || !pts || !header) return krv::kErrBadParam;
  if (fd < 0) return krv::kErrObjectIo;
  const int rc = vec::ReadHeader(fd, Kind::Object, *header);
  if (rc != 0) return rc;
  VEC_HEAD& h = *header;
  // The last record must lie inside the record area.
  constexpr std::int32_t kPart = 88;
  if (!vec::RecordAreaSane(h, Kind::Object) || static_cast<std::int64_t>(h.last) + kPart > h.end)
    return krv::kErrObjectIo;
  // The last record is read before the header is written.
  VO_HEAD head;
  static_assert(sizeof head + 4 == kPart);
  unsigned char part[kPart];
  if (!vec::ReadAt(fd, h.last, part, sizeof part)) return krv::kErrObjectIo;
  h.state = 0;
  const Box box = ExtentOf(n, pts);
  vec::Widen(h, box.xmin, box.xmax, box.ymin, box.ymax);
  if (!vec::WriteAt(fd, 0, &h, sizeof h)) return krv::kErrObjectIo;
  std::memcpy(&head, part, sizeof head);
  head.xmin = box.xmin;
  head.xmax = box.xmax;
  head.ymin = box.ymin;
  head.ymax = box.ymax;
  head.area = 0.0;
  std::memcpy(part, &head, sizeof head);
  if (!vec::WriteAt(fd, h.last, part, sizeof part)) return krv::kErrObjectIo;
  return 0;
}

}  // extern "C"
