// Reading a vector set object by object, and appending objects whose equal
// strings are stored once.
#include "gis/vector/vector_access.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/vector/src/vec_walk.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vec_query.h"
#include "gis/vector/vo_writer.h"
#include "platform/base/file.h"

namespace {

// Steps through the records of an object file, fetches the strings they refer to from a separate
// vertex file, and appends new objects whose equal strings share one vertex record. Open comes
// first: it loads the header and the vertex file's path and stops on the first live object; each
// later step adds the current record's length to its offset. The vertex file is opened on first
// need and must carry the object file's key. When writing, a string is cut into chunks of at most
// 1024 points, and each chunk is looked up in a table in memory and referred to by a signed
// offset, negative for reversed order.
constexpr int kChunkPoints = 1024;

// Block caches of the object files being walked, one per reader object
// (the readers' own layout is fixed by their users).
class WalkCaches {
 public:
  // The lock covers the map alone; the returned reader is used after it is released. The reader
  // lives on the heap, so the reference stays valid while other objects add theirs, and ends with
  // Forget or a change of descriptor.
  vec::BlockReader& For(const CVector* v, int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& slot = map_[v];
    if (!slot || slot->fd() != fd) slot = std::make_unique<vec::BlockReader>(fd, 1 << 15);
    return *slot;
  }
  // Close needs this because the system may hand the same descriptor number to another file: the
  // test in For would then pass and blocks of the old file would be served.
  void Forget(const CVector* v) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_.erase(v);
  }

 private:
  std::mutex mutex_;
  std::unordered_map<const CVector*, std::unique_ptr<vec::BlockReader>> map_;
};

WalkCaches& Caches() {
  static WalkCaches caches;
  return caches;
}

// An entry of the string table: first point, point count, record offset.
struct StringEntry {
  double x;
  double y;
  int points;
  int offset;
};
static_assert(sizeof(StringEntry) == 24);

// Coordinates are kept as bit patterns, so that equality and hash work on the same integers.
struct StringKey {
  int points;
  std::uint64_t x, y;
  bool operator==(const StringKey&) const = default;
};

struct StringKeyHash {
  std::size_t operator()(const StringKey& k) const {
    std::uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
    h ^= k.y + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(k.points) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(h);
  }
};

// -0.0 equals 0.0 but has other bits. Both are mapped to the bits of 0.0, because AddChunk
// compares points with == and a key that told them apart would hide an equal string.
std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v == 0.0 ? 0.0 : v); }

StringKey KeyOf(int points, double x, double y) { return {points, Bits(x), Bits(y)}; }

// The strings of the vertex file, looked up by point count and first point.
struct StringTable {
  std::vector<StringEntry> entries;
  // Holds positions in `entries`, not file offsets; positions stay valid when the vector grows.
  std::unordered_map<StringKey, std::vector<int>, StringKeyHash> index;

  void Add(const StringEntry& e) {
    // Runs before the push_back, while the size is still the position the new entry will get.
    index[KeyOf(e.points, e.x, e.y)].push_back(static_cast<int>(entries.size()));
    entries.push_back(e);
  }
  // Entries of `points` points starting at either end point, in entry order.
  std::vector<int> Candidates(int points, const double* first, const double* last) const {
    std::vector<int> out;
    // A stored string that runs the other way starts at this one's last point. With B to A stored,
    // a new string A to B is found under B.
    for (const double* p : {first, last}) {
      auto it = index.find(KeyOf(points, p[0], p[1]));
      if (it != index.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    }
    // A closed string has the same point at both ends and finds its entries twice; sorting brings
    // the duplicates together for unique and puts the earliest stored entry first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
};

// The member is a plain void pointer, so each use goes through this cast, deletion included.
StringTable* Table(void* p) { return static_cast<StringTable*>(p); }

}  // namespace

CVector::CVector()
    : m_objectFd(-1), m_vertexFd(-1), m_current(-1), m_island(-1), m_islandCount(-1), m_write(0), m_head{},
      m_islandHead{}, m_islandWord(0), m_vob{}, m_vtx{}, m_names{} {}

CVector::~CVector() { Close(); }

// Can be called repeatedly, since the descriptors and positions go back to -1. Open runs it first,
// so one object can be used for several sets in turn.
int CVector::Close() {
  vec::CloseFd(m_objectFd);
  vec::CloseFd(m_vertexFd);
  m_objectFd = m_vertexFd = -1;
  m_current = m_island = m_islandCount = -1;
  Caches().Forget(this);
  return 0;
}

// Returns 0 when standing on the first live object, 1 when the set is valid but has none, and an
// error code otherwise. Callers must therefore test for a negative result, not for nonzero.
int CVector::Open(const char* objectPath, int write) {
  Close();
  m_write = write != 0;
  m_head = VO_HEAD{};
  const std::string path = vec::CopyPath(objectPath);
  m_objectFd = vec::OpenFd(path, m_write != 0);
  if (m_objectFd < 0) return krv::kErrObjectOpen;
  const std::int64_t got = plat::ReadUpToAt(m_objectFd, 0, &m_vob, sizeof m_vob);
  int rc = 0;
  // Only a failed read counts as an I/O error here; a file too short to hold the header is
  // reported as not being an object file.
  if (got < 0)
    rc = krv::kErrObjectIo;
  else if (got < static_cast<std::int64_t>(sizeof m_vob) || !vec::HeaderMatches(m_vob, vec::Kind::Object))
    rc = krv::kErrObjectNotObject;
  else if (!vec::RecordInFile(m_objectFd, 0, m_vob.end))
    rc = krv::kErrObjectIo;
  std::memset(&m_names, 0, sizeof m_names);
  std::memcpy(m_names.objectPath, path.data(), std::min<std::size_t>(path.size(), 255));
  if (rc == 0 && !vec::ReadAt(m_objectFd, vec::kNamesOffset, m_names.vertexPath, vec::kNamesBytes))
    rc = krv::kErrObjectIo;
  if (rc != 0) {
    Close();
    return rc;
  }
  if (m_vob.count <= 0) return 1;
  return SetFirstObject();
}

int CVector::SetFirstObject() {
  if (m_objectFd < 0) return krv::kErrObjectIo;
  if (m_vob.count <= 0) return 1;
  m_current = m_vob.first;
  // A zero length marks the position before the first object: SetNextObject then adds nothing and
  // reads the record at `first` itself.
  m_head = VO_HEAD{};
  return SetNextObject();
}

// Moves to the next record whose type is above 0 and passes over the others. Returns 1 at the end,
// with the position left on the last record.
int CVector::SetNextObject() {
  if (m_objectFd < 0 || m_current < 0) return krv::kErrObjectIo;
  vec::BlockReader& r = Caches().For(this, m_objectFd);
  do {
    // The length test separates standing on the last record from having just been set to it, which
    // matters when the set has one object and first equals last.
    if (m_current == m_vob.last && m_head.length != 0) return 1;
    // Added in 64 bits, so a damaged length cannot wrap round. A record at 4000 with length 120
    // leads to 4120.
    const std::int64_t next = static_cast<std::int64_t>(m_current) + m_head.length;
    VO_HEAD head;
    // The minimum length also rejects zero and negative values, which would hold the walk in place
    // or send it backwards. Position and header change only after this test, so a failed step
    // keeps the previous object.
    if (next > m_vob.end || !r.Read(next, &head, sizeof head) || head.length < 92) return krv::kErrObjectIo;
    m_current = static_cast<int>(next);
    m_head = head;
  } while (m_head.type <= 0);
  // Island data belongs to the object just left; -1 makes the count be read anew and island calls
  // fail until SetCurrentIsland succeeds.
  m_island = -1;
  m_islandCount = -1;
  return 0;
}

VO_HEAD* CVector::GetObjectHeader() { return &m_head; }
VO_HEAD* CVector::GetIslandHeader() { return &m_islandHead; }

// Does nothing when the file is already open, so the methods that need vertices call it freely.
int CVector::OpenVTX() {
  if (m_vertexFd >= 0) return 0;
  const int fd = vec::OpenFd(vec::CopyPath(m_names.vertexPath), m_write != 0);
  if (fd < 0) return krv::kErrVertexOpen;
  VEC_HEAD h;
  if (!vec::ReadAt(fd, 0, &h, sizeof h)) {
    vec::CloseFd(fd);
    return krv::kErrVertexIo;
  }
  // The key ties the two files together; a well-formed vertex file of another set is refused, as
  // its offsets would mean nothing here.
  if (!vec::HeaderMatches(h, vec::Kind::Vertex) || h.key != m_vob.key) {
    vec::CloseFd(fd);
    return krv::kErrVertexNotVertex;
  }
  if (!vec::RecordInFile(fd, 0, h.end)) {
    vec::CloseFd(fd);
    return krv::kErrVertexIo;
  }
  // Stored only after all the checks, so a failed attempt leaves the file marked as closed and the
  // next call tries again.
  m_vtx = h;
  m_vertexFd = fd;
  return 0;
}

bool CVector::ReadStringRef(int record, int index, std::int32_t ref[2]) {
  // References follow the 84-byte record head, 8 bytes each: index 2 of a record at 1000 lies at
  // 1000 + 84 + 16 = 1100. ref[0] is the signed vertex offset, ref[1] the size of the points in
  // bytes.
  const std::int64_t at = static_cast<std::int64_t>(record) + 84 + 8 * static_cast<std::int64_t>(index);
  // A set open for reading only is walked through its block cache: nothing
  // writes the object file through it.
  if (m_write == 0) return Caches().For(this, m_objectFd).Read(at, ref, 8);
  return plat::ReadExactAt(m_objectFd, at, ref, 8);
}

// Returns the number of points or a negative error. `pts` must have room for the whole string,
// since no capacity is passed; CheckObjectString gives the count for an object's string
// beforehand.
int CVector::ReadString(int record, int nStrings, int index, VV_HEAD* head, double pts[][2]) {
  if (record < 0 || index < 0 || index >= nStrings || !head || !pts) return krv::kErrBadParam;
  const int rc = OpenVTX();
  if (rc != 0) return rc;
  std::int32_t ref[2];
  if (!ReadStringRef(record, index, ref)) return krv::kErrObjectIo;
  if (ref[1] < 0) return krv::kErrObjectIo;
  // Widened before the absolute value is taken, because the lowest 32-bit value has no positive
  // counterpart in 32 bits.
  const std::int64_t at = std::llabs(static_cast<long long>(ref[0]));
  const int n = ref[1] / 16;
  if (!plat::ReadExactAt(m_vertexFd, at, head, sizeof *head) ||
      !plat::ReadExactAt(m_vertexFd, at + static_cast<std::int64_t>(sizeof *head), pts, 16 * static_cast<std::size_t>(n)))
    return krv::kErrObjectIo;
  // A negative offset means the stored points are used backwards. The reference {-5000, 48} reads
  // the head at 5000 and three points of 16 bytes, then turns them round.
  if (ref[0] < 0) std::reverse(pts, pts + n);
  return n;
}

int CVector::CheckObjectString(int index) {
  if (m_current < 0 || m_head.type <= 0 || index < 0 || index >= m_head.nStrings) return krv::kErrBadParam;
  const int rc = OpenVTX();
  if (rc != 0) return rc;
  std::int32_t ref[2];
  if (!ReadStringRef(m_current, index, ref)) return krv::kErrObjectIo;
  return ref[1] < 0 ? krv::kErrObjectIo : ref[1] / 16;
}

int CVector::GetObjectString(int index, VV_HEAD* head, double pts[][2]) {
  if (m_head.type <= 0) return krv::kErrBadParam;
  return ReadString(m_current, m_head.nStrings, index, head, pts);
}

// With no island selected m_island is -1, which ReadString rejects.
int CVector::GetIslandString(int index, VV_HEAD* head, double pts[][2]) {
  return ReadString(m_island, m_islandHead.nStrings, index, head, pts);
}

int CVector::GetNumberOfIslands() {
  if (m_current < 0 || m_head.type <= 0) return krv::kErrBadParam;
  if (m_islandCount >= 0) return m_islandCount;
  std::int32_t n;
  // The count follows the last reference. With 3 strings it lies at 84 + 24 = 108 from the
  // record's start, and the island offsets begin at 112.
  if (!vec::ReadAt(m_objectFd, static_cast<std::int64_t>(m_current) + 84 + 8 * static_cast<std::int64_t>(m_head.nStrings),
                   &n, sizeof n) ||
      n < 0)
    return krv::kErrObjectIo;
  m_islandCount = n;
  return n;
}

// The island's record is laid out like an object's, so ReadString and Intervals serve both. The
// selection changes only after its head has been read; a failure keeps the previous one.
int CVector::SetCurrentIsland(int index) {
  const int n = GetNumberOfIslands();
  if (n < 0) return n;
  if (index < 0 || index >= n) return krv::kErrBadParam;
  std::int32_t at;
  if (!vec::ReadAt(m_objectFd,
                   static_cast<std::int64_t>(m_current) + 88 + 8 * static_cast<std::int64_t>(m_head.nStrings) + 4 * index,
                   &at, sizeof at))
    return krv::kErrObjectIo;
  unsigned char part[88];
  if (at < vec::kObjectFirst || !vec::ReadAt(m_objectFd, at, part, sizeof part)) return krv::kErrObjectIo;
  std::memcpy(&m_islandHead, part, sizeof m_islandHead);
  std::memcpy(&m_islandWord, part + sizeof m_islandHead, 4);
  m_island = at;
  return 0;
}

void CVector::GetVOBHeader(VEC_HEAD* out) {
  if (out) *out = m_vob;
}

// Leaves `out` untouched when the vertex file cannot be opened.
void CVector::GetVTXHeader(VEC_HEAD* out) {
  if (out && OpenVTX() == 0) *out = m_vtx;
}

void CVector::GetVecNames(VEC_NAME* out) {
  if (out) *out = m_names;
}

int CVector::ReadBlock(int offset, void* out, int bytes) {
  if (!out) return krv::kErrBadParam;
  return vec::ReadAt(m_objectFd, offset, out, static_cast<std::size_t>(bytes)) ? 0 : krv::kErrObjectIo;
}

int CVector::WriteBlock(int offset, const void* data, int bytes) {
  if (!data) return krv::kErrBadParam;
  return vec::WriteAt(m_objectFd, offset, data, static_cast<std::size_t>(bytes)) ? 0 : krv::kErrObjectIo;
}

int CVector::SetVecNames(const VEC_NAME* names) {
  if (!names) return krv::kErrBadParam;
  // Only the vertex path is stored in the file; the object path is kept in memory alone. m_names
  // follows after the write, so a failed write leaves it unchanged.
  const int rc = WriteBlock(vec::kNamesOffset, names->vertexPath, vec::kNamesBytes);
  if (rc != 0) return rc;
  m_names = *names;
  return 0;
}

int CVector::GetGeoRec(GEO_REC* out) { return ReadBlock(vec::kObjectGeoOffset, out, sizeof(GEO_REC)); }
int CVector::GetComments(char* out) { return ReadBlock(vec::kCommentOffset, out, vec::kCommentBytes); }
int CVector::SetComments(const char* text) { return WriteBlock(vec::kCommentOffset, text, vec::kCommentBytes); }
int CVector::GetProductRecords(void* out) { return ReadBlock(vec::kProductOffset, out, vec::kProductBytes); }
int CVector::SetProductRecords(const void* data) { return WriteBlock(vec::kProductOffset, data, vec::kProductBytes); }

int CVector::GetPercentDone() {
  if (m_vob.count <= 0) return 0;
  // A stored id beyond the count (or below 1) would leave the percentage's range.
  return static_cast<int>(std::clamp(static_cast<double>(m_head.id) / m_vob.count * 100.0, 0.0, 100.0));
}

int CVector::Intervals(int record, double x, double y, double* dir, double* xs, double* ys, long max, long* count,
                       double* work) {
  if (record < 0 || !count) return krv::kErrBadParam;
  const int rc = OpenVTX();
  if (rc != 0) return rc;
  int n = 0;
  const int max32 = static_cast<int>(std::clamp<long>(max, 0, 0x7FFFFFFF));
  const int result = VO_Interval(m_objectFd, m_vertexFd, record, x, y, dir, xs, ys, max32, &n, work);
  *count = n;
  return result;
}

int CVector::GetObjectIntervals(double x, double y, double* dir, double* xs, double* ys, long max, long* count,
                                double* work) {
  // Without a live object the record becomes -1, which Intervals refuses.
  return Intervals(m_head.type > 0 ? m_current : -1, x, y, dir, xs, ys, max, count, work);
}

int CVector::GetIslandIntervals(double x, double y, double* dir, double* xs, double* ys, long max, long* count,
                                double* work) {
  return Intervals(m_island, x, y, dir, xs, ys, max, count, work);
}

CVectorAdd::CVectorAdd() : m_entries(0), m_table(nullptr), m_compare(nullptr) {}

CVectorAdd::~CVectorAdd() {
  delete Table(m_table);
  delete[] m_compare;
}

int CVectorAdd::Create(VEC_NAME* names, GEO_REC* geo, double xmin, double xmax, double ymin, double ymax) {
  const int made = NEW_VEC(names, geo, xmin, xmax, ymin, ymax);
  if (made != 0) return made;
  // A new set has no objects, so Open returns 1 here; only negative results are failures.
  const int opened = Open(names->objectPath, 1);
  if (opened < 0) return opened;
  return OpenVTX();
}

// Fills the table from the strings already in the vertex file, so that new ones can share them. It
// must run before the first AddString, because an existing table is refused. After a stop or a
// read error the table keeps the entries loaded so far.
int CVectorAdd::LoadStringInfo() {
  const int rc = OpenVTX();
  if (rc != 0) return rc;
  if (m_table) return krv::kErrBadParam;
  VEC_HEAD h;
  if (!vec::ReadAt(m_vertexFd, 0, &h, sizeof h)) return krv::kErrVertexIo;
  if (h.count <= 0) return 0;
  if (!vec::RecordAreaSane(h, vec::Kind::Vertex)) return krv::kErrVertexIo;
  StringTable* table = new (std::nothrow) StringTable;
  if (!table) return krv::kErrNoMemory;
  try {
    table->entries.reserve(static_cast<std::size_t>(h.count));
  } catch (const std::bad_alloc&) {
    delete table;
    return krv::kErrNoMemory;
  }
  m_table = table;
  PRCENT(0, 1, h.count, 1, "Loading existing string information ...");
  vec::BlockReader r(m_vertexFd);
  std::int64_t off = h.first;
  for (int i = 0; i < h.count; ++i) {
    const int stop = STOPIT(nullptr);
    if (stop != 0) return stop;
    PRCENT(1, 0, 0, 0, nullptr);
    VV_HEAD v;
    if (!vec::ReadVertexHead(r, h, off, v)) return krv::kErrVertexIo;
    const std::int64_t n = vec::VertexPoints(v);
    if (v.state != 0 && n > 0) {
      double first[2];
      // The points begin after the 48-byte head; the first one is enough for the lookup key, and
      // AddChunk reads the rest when it compares.
      if (!r.Read(off + 48, first, sizeof first)) return krv::kErrVertexIo;
      table->Add({first[0], first[1], static_cast<int>(n), static_cast<int>(off)});
      m_entries = static_cast<int>(table->entries.size());
    }
    off += v.length;
  }
  return 0;
}

// Needs 1 to kChunkPoints points, the size of the comparison buffer. Finds or appends the chunk's
// vertex record, then adds a reference to the object being built.
int CVectorAdd::AddChunk(int n, const double pts[][2]) {
  if (!m_table) {
    m_table = new (std::nothrow) StringTable;
    if (!m_table) return krv::kErrNoMemory;
  }
  StringTable& table = *Table(m_table);
  // Zero stands for no match; it cannot be a record's offset, because the file header lies there.
  int ref = 0;
  for (int e : table.Candidates(n, pts[0], pts[n - 1])) {
    if (!m_compare) {
      m_compare = new (std::nothrow) double[2 * kChunkPoints];
      if (!m_compare) return krv::kErrNoMemory;
    }
    const StringEntry& entry = table.entries[static_cast<std::size_t>(e)];
    if (!vec::ReadAt(m_vertexFd, static_cast<std::int64_t>(entry.offset) + 48, m_compare,
                     16 * static_cast<std::size_t>(n)))
      return krv::kErrVertexIo;
    auto stored = reinterpret_cast<const double(*)[2]>(m_compare);
    bool same = true, reverse = true;
    // Comparison is exact, with no tolerance. The forward order is tried first, so a chunk that
    // reads the same both ways gets a positive reference.
    for (int i = 0; i < n && same; ++i) same = pts[i][0] == stored[i][0] && pts[i][1] == stored[i][1];
    if (same) {
      ref = entry.offset;
      break;
    }
    for (int i = 0; i < n && reverse; ++i)
      reverse = pts[n - 1 - i][0] == stored[i][0] && pts[n - 1 - i][1] == stored[i][1];
    if (reverse) {
      // With (0,0) (1,0) (1,1) stored at 5000, the chunk (1,1) (1,0) (0,0) fails forwards at its
      // first point, matches backwards and is referred to as -5000. ReadString undoes this with
      // its reversal.
      ref = -entry.offset;
      break;
    }
  }
  if (ref == 0) {
    const int at = VV_ADD_2(m_vertexFd, n, pts);
    if (at < 0) return at;
    try {
      table.Add({pts[0][0], pts[0][1], n, at});
    } catch (const std::bad_alloc&) {
      return krv::kErrNoMemory;
    }
    m_entries = static_cast<int>(table.entries.size());
    ref = at;
  }
  return VO_ADD_2(m_objectFd, 1, 0, 3, 0, ref, n);
}

int CVectorAdd::AddString(int n, const double pts[][2]) {
  if (n == 0) return 0;
  if (n < 0 || !pts) return krv::kErrBadParam;
  const int rc = OpenVTX();
  if (rc != 0) return rc;
  // Before any string goes into the vertex file: the object file's header
  // as the object's first string checks it (read without moving the
  // position, at which the object being built takes its references), and,
  // for a string of several chunks, room in the vertex file for every chunk
  // should none be stored already, so that a long string is not cut part
  // way by the file's size limit (a string of one chunk is checked by the
  // vertex writer before its one record).
  VEC_HEAD objectHeader, vertexHeader;
  if (const int checked = vec::PeekAppendHeader(m_objectFd, vec::Kind::Object, objectHeader); checked != 0)
    return checked;
  if (n > kChunkPoints) {
    if (const int checked = vec::ReadAppendHeader(m_vertexFd, vec::Kind::Vertex, vertexHeader); checked != 0)
      return checked;
    // Neighbouring chunks share a point, so each one after the first brings 1023 new points: 2047
    // points give 2 chunks, 2048 give 3.
    const std::int64_t chunks = (n - 2) / (kChunkPoints - 1) + 1;
    // Shared points are stored twice, hence the added chunks - 1. For 2047 points this is 48 * 2 +
    // 16 * 2048 = 32864 bytes.
    if (!vec::FitsAfter(vertexHeader.end, 48 * chunks + 16 * (n + chunks - 1))) return krv::kErrVertexIo;
  }
  int done = 0;
  for (;;) {
    // The last chunk of a divided string has at least two points, the repeated one and a new one:
    // 2048 points are taken as 1024, 1024 and 2.
    const int take = std::min(kChunkPoints, n - done);
    const int step = AddChunk(take, pts + done);
    if (step < 0) return step;
    if (done + take >= n) return 0;
    done += take - 1;  // the next chunk repeats the last point
  }
}

// Passes the object's style, type and attribute with operation 4, where AddChunk uses 1; no string
// goes with it, so reference and point count are 0.
int CVectorAdd::Update(long style, long type, long attribute) {
  return VO_ADD_2(m_objectFd, 4, static_cast<int>(style), static_cast<int>(type), static_cast<int>(attribute), 0,
                  0);
}
