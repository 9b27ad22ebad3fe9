// Object index files, sorted list files, point lists by grid row, merging.
#include "gis/vector/vo_index.h"


#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "geodesy/geo_rec.h"
#include "gis/core/err_code.h"
#include "gis/core/file_utils.h"
#include "gis/core/progress.h"
#include "gis/vector/src/block_sort.h"
#include "gis/vector/src/vec_walk.h"
#include "gis/vector/vec_dim.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vector_access.h"
#include "platform/base/file.h"
#include "platform/base/msgbox.h"
#include "platform/base/paths.h"

using vec::BlockReader;

namespace {

constexpr std::size_t kListEntry = 32;
// Entries held in memory by VOL_Sort; with 32 bytes each its buffer takes 32 KB.
constexpr std::size_t kListBlock = 1024;
// Three 32-bit numbers, as VO_SORT writes them: the object's id, its column and its row. The row
// starts at byte 8, which is the key of that sort.
constexpr std::size_t kPointEntry = 12;

// Entries written through a buffer.
class EntryWriter {
 public:
  // The descriptor stays the caller's. There is no destructor to write the remainder, so every
  // user must end with Flush and check its result.
  explicit EntryWriter(int fd) : fd_(fd) {}
  bool Add(const void* p, std::size_t n) {
    const char* c = static_cast<const char*>(p);
    buf_.insert(buf_.end(), c, c + n);
    // Below 64 KB the entry is only kept and the answer is true; false means that a write failed.
    // An error may thus show up only some entries later.
    return buf_.size() < (1 << 16) || Flush();
  }
  bool Flush() {
    const bool ok = buf_.empty() || vec::WriteAll(fd_, buf_.data(), buf_.size());
    buf_.clear();
    return ok;
  }

 private:
  int fd_;
  std::vector<char> buf_;
};

// A plain cast of a value outside int's range is undefined, so such values are clamped: 3e9 gives
// INT_MAX. NaN fails the first comparison and gives INT_MIN. In range the fraction is cut towards
// zero, -2.9 to -2.
int Truncated(double v) {
  if (!(v > static_cast<double>(INT_MIN) - 1)) return INT_MIN;
  if (!(v < static_cast<double>(INT_MAX) + 1)) return INT_MAX;
  return static_cast<int>(v);
}

// Compares the signed 32-bit number at byte Key of two entries. It is copied out with memcpy
// because entries in a char buffer need not be aligned.
template <std::size_t Key>
bool KeyLess(const char* a, const char* b) {
  std::int32_t x, y;
  std::memcpy(&x, a + Key, 4);
  std::memcpy(&y, b + Key, 4);
  return x < y;
}

// Visits the heads of the `count` records from `first`: fn(offset, head)
// returns 0 to go on or a code to stop with. 0, fn's code, -32 on a head
// outside the record area; with `poll`, -1/-2 from STOPIT before each.
template <typename Fn>
int ForEachHead(BlockReader& r, const VEC_HEAD& h, bool poll, Fn fn) {
  if (!vec::RecordAreaSane(h, vec::Kind::Object)) return krv::kErrObjectIo;
  std::int64_t off = h.first;
  for (int i = 0; i < h.count; ++i) {
    if (const int stop = vec::BeforeRecord(poll ? vec::kPoll : 0)) return stop;
    VO_HEAD head;
    if (!vec::ReadObjectHead(r, h, off, head)) return krv::kErrObjectIo;
    if (const int rc = fn(off, head)) return rc;
    off += head.length;
  }
  return 0;
}

// Shows a merge failure.
void MergeError(HWND owner, const char* format, const char* path = nullptr) {
  char text[600];
  // Formats without %s ignore the extra argument. A null path is replaced because printing a null
  // string is undefined.
  std::snprintf(text, sizeof text, format, path ? path : "");
  MessageBox(owner, text, "VOB_MERGE Error", MB_OK | MB_ICONERROR);
}

// Copies the live objects of `in` into `out`; without `out`, reads them as
// the copy does and refuses what the copy would refuse (an unreadable
// record or string, an object the writer would not finish), so that a
// merge checks every input before it writes.
int CopyObjects(HWND owner, CVector& in, CVectorAdd* out) {
  std::vector<double> pts;
  // The object calls return 1 at the end of the set and a negative code on failure, so the loop
  // ends only at 1 and errors are handled inside it.
  for (int rc = in.SetFirstObject(); rc != 1; rc = in.SetNextObject()) {
    if (rc < 0) {
      MergeError(owner, "Unable to Read File");
      return rc;
    }
    const VO_HEAD head = *in.GetObjectHeader();
    int strings = 0;
    for (int i = 0; i < head.nStrings; ++i) {
      // A string without points to copy is passed over, not treated as an error.
      const int n = in.CheckObjectString(i);
      if (n <= 0) continue;
      try {
        pts.resize(2 * static_cast<std::size_t>(n));
      } catch (const std::bad_alloc&) {
        return krv::kErrNoMemory;
      }
      VV_HEAD vh;
      const int got = in.GetObjectString(i, &vh, reinterpret_cast<double(*)[2]>(pts.data()));
      if (got < 0) {
        MergeError(owner, "Unable to Read File");
        return got;
      }
      // Counts the strings that yielded points. The check run needs it to tell whether an object
      // would have anything to finish with.
      strings += got > 0;
      const int added = out ? out->AddString(got, reinterpret_cast<const double(*)[2]>(pts.data())) : 0;
      if (added < 0) {
        MergeError(owner, "Unable to _write in File");
        return added;
      }
    }
    // The writer finishes objects of types 1 to 7 with at least one string.
    int id = 0;
    // With a writer, Update completes the object from the strings added so far. Without one, the
    // branches below give the same refusals without writing.
    if (out)
      id = out->Update(head.style, head.type, head.attribute);
    else if (!vec::IsObjectType(head.type))
      id = vec::kErrBadArgument;
    else if (strings == 0)
      id = krv::kErrBadParam;
    if (id < 0) {
      MergeError(owner, "Unable to _write in File");
      return id;
    }
  }
  return 0;
}

// Opens one input of a merge and reads it whole as the copy will: 1 when
// the merge passes it over (a set that does not open), 0 when it is to be
// copied (open in `in`, its georeference in *geo), else the code of its
// refusal, after a box.
int OpenMergeInput(HWND owner, const char* path, CVector& in, GEO_REC* geo) {
  // A set that does not open is no failure: the merge goes on with the other input.
  if (in.Open(path, 0) != 0) return 1;
  if (in.GetGeoRec(geo) != 0) {
    MergeError(owner, "Unable to Read File:%s ", path);
    return krv::kErrObjectIo;
  }
  return CopyObjects(owner, in, nullptr);
}

}  // namespace

extern "C" {

// Entries are written in file order, not by id, so the list must go through VOL_Sort before
// VOL_Search can use it. Deleted objects are left out.
int VOB_Indx(const char* indexPath, const char* objectPath) {
  vec::FdGuard g;
  VEC_HEAD h;
  const int ofd = g.add(vec::OpenObjectFile(objectPath, false, h));
  if (ofd < 0) return ofd;
  // Every head is read and checked before the index is made or truncated.
  BlockReader r(ofd);
  // This pass can be stopped by the user and the second cannot, so a stop never leaves a
  // half-written index.
  int rc = ForEachHead(r, h, true, [](std::int64_t, const VO_HEAD&) { return 0; });
  if (rc != 0) return rc;
  const std::string ipath = vec::CopyPath(indexPath);
  const int ifd = g.add(ipath.empty() ? -1 : plat::OpenDescriptor(ipath, plat::OpenMode::CreateTruncate));
  if (ifd < 0) return krv::kErrTempCreate;
  EntryWriter w(ifd);
  rc = ForEachHead(r, h, false, [&](std::int64_t off, const VO_HEAD& head) {
    if (head.type < 0) return 0;
    // Cleared so that any byte of the entry not set below is written as zero.
    VOL_ENTRY e{};
    e.id = head.id;
    e.offset = static_cast<std::int32_t>(off);
    e.xmin = head.xmin;
    e.xmax = head.xmax;
    e.ymin = head.ymin;
    e.ymax = head.ymax;
    e.type = head.type;
    return w.Add(&e, sizeof e) ? 0 : krv::kErrTempIo;
  });
  if (rc != 0) return rc;
  return w.Flush() ? 0 : krv::kErrTempIo;
}

// Binary search, so the list must be in ascending order of id. Among equal ids any one may be
// found. *entry serves as the read buffer and, after a miss, holds the last entry looked at.
int VOL_Search(VOL_ENTRY* entry, int fd, int id) {
  if (!entry) return krv::kErrBadParam;
  const std::int64_t size = plat::DescriptorSize(fd);
  if (size < 0) return krv::kErrListIo;
  // An incomplete entry at the end is ignored. An empty list gives high = -1 and the loop does not
  // run; with 7 entries the first one read is number 3, counted from 0.
  std::int64_t low = 0, high = size / static_cast<std::int64_t>(sizeof(VOL_ENTRY)) - 1;
  while (low <= high) {
    const std::int64_t middle = (low + high) / 2;
    if (!vec::ReadAt(fd, middle * static_cast<std::int64_t>(sizeof(VOL_ENTRY)), entry, sizeof *entry))
      return krv::kErrListIo;
    if (entry->id < id)
      low = middle + 1;
    else if (entry->id > id)
      high = middle - 1;
    else
      return entry->offset;
  }
  return krv::kErrBadParam;
}

// Sorts the file in place by the number in the first four bytes of each entry, the id in lists
// made by VOB_Indx.
int VOL_Sort(const char* listPath) {
  vec::FdGuard g;
  const int fd = g.add(vec::OpenFd(vec::CopyPath(listPath), true));
  if (fd < 0) return krv::kErrListOpen;
  const std::int64_t size = plat::DescriptorSize(fd);
  if (size < 0) return krv::kErrListIo;
  std::vector<char> buffer;
  try {
    buffer.resize(kListEntry * kListBlock);
  } catch (const std::bad_alloc&) {
    return krv::kErrNoMemory;
  }
  const std::int64_t entries = size / static_cast<std::int64_t>(kListEntry);
  return vec::SortFileBlocks(fd, 0, entries, kListEntry, kListBlock, buffer.data(), krv::kErrListIo, true,
                             KeyLess<0>);
}

// Returns an open descriptor at the start of the list, which the caller must close; the file stays
// at outPath. *count is the number of entries, 0 on failure once the arguments are accepted.
// outPath receives the new file's name.
int VO_SORT(const VEC_NAME* names, char* outPath, const double cell[2], int* count, void* work, int workBytes) {
  if (!names || !outPath || !cell || !count || !work || workBytes < 0) return krv::kErrBadParam;
  const std::size_t block = static_cast<std::size_t>(workBytes) / kPointEntry;
  // Sorting needs at least two entries in memory. The negated tests refuse NaN as well as zero and
  // negative cell sizes.
  if (block < 2 || !(cell[0] > 0) || !(cell[1] > 0)) return krv::kErrBadParam;
  *count = 0;
  vec::FdGuard g;
  VEC_HEAD oh, vh;
  const int ofd = g.add(vec::OpenObjectFile(names->objectPath, false, oh));
  if (ofd < 0) return ofd;
  const int vfd = g.add(vec::OpenVertexFile(names->vertexPath, false, vh));
  if (vfd < 0) return vfd;
  if (NEW_FILE(outPath, nullptr, "ZRB") != 0) return krv::kErrTempCreate;
  const int fd = vec::OpenFd(outPath, true);
  // From here on each failure closes and removes the new file, so an error leaves no partial list.
  auto fail = [&](int code) {
    vec::CloseFd(fd);
    plat::RemoveFile(outPath);
    return code;
  };
  if (fd < 0) return fail(krv::kErrTempCreate);
  const bool geographic = oh.geoFlag == 1;
  // The grid starts half a cell outside the world's left and upper edges, in degrees or in the
  // plane's units.
  const double x0 = (geographic ? -180.0 : -21000000.0) - cell[0] / 2;
  const double yTop = (geographic ? 90.0 : 21000000.0) + cell[1] / 2;
  BlockReader r(ofd);
  EntryWriter w(fd);
  int n = 0;
  const int walked = ForEachHead(r, oh, true, [&](std::int64_t, const VO_HEAD& head) {
    // Only live objects of type 1 are listed; a deleted one has a negative type and fails this
    // test too.
    if (head.type != 1) return 0;
    // Columns count to the right and rows downward. With a cell of 1 degree, x = -180 gives 0.5 +
    // 0.5 = column 1, and y = 45 gives 45.5 + 0.5 = row 46.
    const std::int32_t e[3] = {head.id, Truncated((head.xmin - x0) / cell[0] + 0.5),
                               Truncated((yTop - head.ymax) / cell[1] + 0.5)};
    if (!w.Add(e, sizeof e)) return krv::kErrTempIo;
    ++n;
    return 0;
  });
  if (walked != 0) return fail(walked);
  if (!w.Flush()) return fail(krv::kErrTempIo);
  // Sorts by row alone; the order of columns within a row is not settled. The caller's buffer
  // holds `block` entries at a time.
  const int rc = vec::SortFileBlocks(fd, 0, n, kPointEntry, block, static_cast<char*>(work), krv::kErrTempIo, true,
                                     KeyLess<8>);
  if (rc != 0) return fail(rc);
  if (!vec::SeekTo(fd, 0)) return fail(krv::kErrTempIo);
  *count = n;
  return fd;
}

// Appends the live objects of both inputs to the output, creating it if needed, and then runs
// VO_CALC on the result. All sets involved must share one projection. With no usable input it
// returns 0 and touches nothing.
int VOB_MERGE(HWND owner, const char* input1, const char* input2, const char* output) {
  const std::string out = vec::CopyPath(output);
  CVector in[2];
  bool used[2] = {false, false};
  const char* inputs[2] = {input1, input2};
  GEO_REC geo[2];
  // Every input is read whole before the output or its companions are
  // touched.
  for (int i = 0; i < 2; ++i) {
    // An input that is also the output is passed over; its objects are already there, and copying
    // it would read a file that is being appended to.
    if (!inputs[i] || vec::CopyPath(inputs[i]) == out) continue;
    const int rc = OpenMergeInput(owner, inputs[i], in[i], &geo[i]);
    if (rc < 0) return rc;
    used[i] = rc == 0;
  }
  if (!used[0] && !used[1]) return 0;
  const GEO_REC& merge = used[0] ? geo[0] : geo[1];
  if (used[0] && used[1] && Geo_Rec_Cmp(&geo[0], &geo[1]) != 0) {
    MergeError(owner, "Unable to merge VOB Files: Files have not same Projection ");
    return krv::kErrCancel;
  }

  VEC_NAME names{};
  // At most 255 characters are copied into the cleared 256-byte field, so a closing NUL remains.
  auto put = [](char(&field)[256], const std::string& s) {
    std::memcpy(field, s.data(), std::min<std::size_t>(s.size(), 255));
  };
  put(names.objectPath, out);
  put(names.labelPath, plat::ChangeExtension(out, ".ZRB_VLB"));
  put(names.vertexPath, plat::ChangeExtension(out, ".ZRB_VTX"));
  VEC_HEAD h[2];
  for (int i = 0; i < 2; ++i)
    if (used[i]) in[i].GetVOBHeader(&h[i]);
  VEC_HEAD box = used[0] ? h[0] : h[1];
  if (used[0] && used[1]) vec::Widen(box, h[1].xmin, h[1].xmax, h[1].ymin, h[1].ymax);
  const bool existed = plat::FileExists(out);
  // A label or vertex file left without its object file would not match the new set, so both go
  // before NEW_VEC creates it.
  if (!existed) {
    plat::RemoveFile(names.labelPath);
    plat::RemoveFile(names.vertexPath);
    // NEW_VEC takes a pointer it may write through, so it gets a copy and `merge` stays fit for
    // use.
    GEO_REC g = merge;
    const int made = NEW_VEC(&names, &g, box.xmin, box.xmax, box.ymin, box.ymax);
    if (made != 0) {
      MergeError(owner, "Unable to Create File:%s ", out.c_str());
      return made;
    }
  } else if (!plat::IsWritable(out)) {
    MergeError(owner, "Output File:%s is _write protected", out.c_str());
    return krv::kErrNoMemory;
  }

  int rc;
  {
    CVectorAdd add;
    if (add.Open(names.objectPath, 1) < 0) {
      MergeError(owner, "Unable to Open File:%s for writing", out.c_str());
      return krv::kErrObjectOpen;
    }
    // An existing output has its own projection, which must agree with the inputs before anything
    // is appended.
    if (existed) {
      GEO_REC have;
      VEC_HEAD oh;
      add.GetVOBHeader(&oh);
      // Objects are appended behind the output's records.
      if (add.GetGeoRec(&have) != 0 || !vec::RecordAreaSane(oh, vec::Kind::Object)) {
        MergeError(owner, "Unable to Read File:%s ", out.c_str());
        return krv::kErrObjectIo;
      }
      if (Geo_Rec_Cmp(&have, &merge) != 0) {
        MergeError(owner, "Unable to merge VOB Files: Files have not same Projection ");
        return krv::kErrCancel;
      }
    }
    rc = 0;
    // A failure with the first input keeps the second from being copied.
    for (int i = 0; i < 2 && rc == 0; ++i)
      if (used[i]) rc = CopyObjects(owner, in[i], &add);
    add.Close();
  }
  in[0].Close();
  in[1].Close();
  // VO_CALC runs only after a complete copy, and only once the writer and both inputs are closed.
  if (rc != 0) return rc;
  VEC_NAME calc{};
  // If the set's names cannot be worked out from the object file, those built above are used.
  if (VEC_FILES(&calc, names.objectPath) != 0) calc = names;
  std::vector<double> work(16384 / sizeof(double));
  rc = VO_CALC(&calc, work.data(), 16384);
  if (rc != 0) MergeError(owner, "Unable to Create File:%s ", out.c_str());
  return rc;
}

}  // extern "C"

// Makes the same check as VOB_MERGE does for one input, without copying: 1 for a set that does not
// open, 0 when it is fit to merge, with its georeference in *geo, or a negative code after a
// message box.
int VOB_MergeInput(HWND owner, const char* input, GEO_REC* geo) {
  CVector in;
  return OpenMergeInput(owner, input, in, geo);
}
