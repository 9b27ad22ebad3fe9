// The valid vector set of the fuzz targets and the walk over a set.
#include "fuzz/vector_set.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "gis/raster/kif_file.h"
#include "gis/vector/vec_dim.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vector_access.h"
#include "gis/vector/vl_extent.h"
#include "gis/vector/vl_label.h"
#include "gis/vector/vo_edit.h"
#include "gis/vector/vo_writer.h"

namespace fuzz {
namespace {

void WriteAll(const std::string& path, const std::string& bytes) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

VEC_NAME MakeSet() {
  VEC_NAME names{};
  std::snprintf(names.objectPath, sizeof names.objectPath, "%s", PathOf("set").c_str());
  GEO_REC geo{};
  geo.geo_proj_type = 2;
  CVectorAdd add;
  if (add.Create(&names, &geo, 0, 100, 0, 100) != 0) std::abort();
  const double area[5][2] = {{10, 10}, {60, 10}, {60, 50}, {10, 50}, {10, 10}};
  const double hole[4][2] = {{20, 20}, {30, 20}, {25, 30}, {20, 20}};
  const double line[3][2] = {{0, 0}, {50, 70}, {100, 100}};
  if (add.AddString(5, area) != 0 || add.AddString(4, hole) != 0 || add.Update(0, 3, 1) < 0) std::abort();
  if (add.AddString(3, line) != 0 || add.AddString(3, line) != 0 || add.Update(0, 2, 2) < 0) std::abort();
  add.Close();
  VL_HEAD head{};
  head.fontWeight = 400;
  head.height = 2;
  int ref[2], first[2] = {};
  for (int i = 0; i < 3; ++i) {
    head.x = 10.0 * i;
    head.y = 5.0 * i;
    if (VL_ADD(ref, names.labelPath, &head, "label", 5) < 0) std::abort();
    if (i == 0) std::copy(ref, ref + 2, first);
  }
  // A labelled line on the area's second string (its hole): the string is
  // shared, so that moving either object copies it first, and it is stored
  // right after the area's own first string, whose length can run over the
  // shared string's head.
  VO_HEAD areaHead;
  const int areaAt = VO_FIND(&areaHead, names.objectPath, 1);
  const std::string objects = ReadFileBytes(names.objectPath);
  std::int32_t string = 0;
  const std::size_t secondRef = areaAt + sizeof areaHead + 2 * sizeof string;
  if (areaAt < 0 || objects.size() < secondRef + sizeof string) std::abort();
  std::memcpy(&string, objects.data() + secondRef, sizeof string);
  if (VO_ADD(1, names.objectPath, 0, 2, 0, string, 4) != 0 ||
      VO_ADD(3, names.objectPath, 0, 2, 0, first[0], first[1]) != 0 || VO_ADD(4, names.objectPath, 0, 2, 0, 0, 0) != 3)
    std::abort();
  // Dimensions as a program measures them once the objects are written.
  std::vector<double> work(128);
  if (VO_CALC(&names, work.data(), 1024) != 0) std::abort();
  return names;
}

struct Saved {
  VEC_NAME names;
  std::string object, vertex, label;
};

const Saved& Valid() {
  static const Saved saved = [] {
    Saved s;
    s.names = MakeSet();
    s.object = ReadFileBytes(s.names.objectPath);
    s.vertex = ReadFileBytes(s.names.vertexPath);
    s.label = ReadFileBytes(s.names.labelPath);
    return s;
  }();
  return saved;
}

void ReadStrings(CVector& v) {
  for (int i = 0; i < 64; ++i) {
    const int n = v.CheckObjectString(i);
    if (n < 0) break;
    // Buffers as a program sizes them, for strings of up to 64 Ki points.
    if (n > 65536) continue;
    std::vector<double> pts(2 * static_cast<std::size_t>(n) + 2);
    VV_HEAD head;
    v.GetObjectString(i, &head, reinterpret_cast<double(*)[2]>(pts.data()));
  }
}

void ReadIntervals(CVector& v, bool island) {
  const VO_HEAD* h = island ? v.GetIslandHeader() : v.GetObjectHeader();
  const double dir[4] = {1, 0, 1, 0};
  double xs[64], ys[64];
  std::vector<double> work(512);
  long count = 0;
  const double y = h->ymin + (h->ymax - h->ymin) / 2;
  if (island) {
    v.GetIslandIntervals(h->xmin, y, const_cast<double*>(dir), xs, ys, 64, &count, work.data());
  } else {
    v.GetObjectIntervals(h->xmin, y, const_cast<double*>(dir), xs, ys, 64, &count, work.data());
  }
}

void ReadLabels(const char* path) {
  CLabel labels;
  if (labels.Open(path, 0) == 0) {
    for (int n = 1; n <= 4096 && labels.SetCurrentLabel(n) == 0; ++n) {
      VL_HEAD head;
      char text[257];
      labels.GetLabelHeader(&head);
      labels.GetLabelText(text);
    }
  }
  VL_SNAP_REC snap;
  VL_SNAP(&snap, path, 25, 25);
}

// The three files of a set.
struct SetBytes {
  std::string object, vertex, label;
};

SetBytes ReadFiles(const VEC_NAME& names) {
  return {ReadFileBytes(names.objectPath), ReadFileBytes(names.vertexPath), ReadFileBytes(names.labelPath)};
}

std::vector<std::string> Paths(const VEC_NAME& names) { return {names.objectPath, names.vertexPath, names.labelPath}; }

// Bytes an edit may append to each file.
struct Appends {
  std::size_t object = 0, vertex = 0, label = 0;
};

// Runs one edit of the set, whose files hold `files`, and checks what it
// wrote: a refusal leaves all three files as they were, anything else grows
// no file by more than the edit may append. Either fault ends the run;
// otherwise `files` holds what the edit left.
template <typename Edit>
void Checked(const VEC_NAME& names, SetBytes& files, const char* what, const Appends& may, Edit edit) {
  const int rc = RefusalKeepsFile(what, Paths(names), edit);
  SetBytes after = ReadFiles(names);
  if (after.object.size() > files.object.size() + may.object ||
      after.vertex.size() > files.vertex.size() + may.vertex || after.label.size() > files.label.size() + may.label) {
    std::fprintf(stderr,
                 "%s (%d) grew a file by more than it appends: object %zu -> %zu, vertex %zu -> %zu, label %zu -> "
                 "%zu bytes\n",
                 what, rc, files.object.size(), after.object.size(), files.vertex.size(), after.vertex.size(),
                 files.label.size(), after.label.size());
    std::abort();
  }
  files = std::move(after);
}

// Copies objects of the set into a copy of the valid set, as a program
// copies an object from one set into another: a refused copy leaves the
// destination's files as they were.
void CopyObjects(const VEC_NAME& from) {
  const Saved& valid = Valid();
  static const VEC_NAME to = [] {
    VEC_NAME n{};
    std::snprintf(n.objectPath, sizeof n.objectPath, "%s", PathOf("copy.ZRB_VOB").c_str());
    std::snprintf(n.vertexPath, sizeof n.vertexPath, "%s", PathOf("copy.ZRB_VTX").c_str());
    std::snprintf(n.labelPath, sizeof n.labelPath, "%s", PathOf("copy.ZRB_VLB").c_str());
    return n;
  }();
  WriteAll(to.objectPath, valid.object);
  WriteAll(to.vertexPath, valid.vertex);
  WriteAll(to.labelPath, valid.label);
  for (int id = 1; id <= 4; ++id) RefusalKeepsFile("copy", Paths(to), [&] { return VO_COPY(&to, &from, id); });
}

// What moving or rotating object `id` with a work buffer of `bytes` may
// append: a copy of each string reference that names a shared string,
// which is only copied when it fits the buffer. Points and label heads are
// rewritten in place.
Appends MoveAppends(const VEC_NAME& names, int id, unsigned bytes) {
  VO_HEAD head;
  Appends may;
  if (VO_FIND(&head, names.objectPath, id) >= 0 && head.nStrings > 0) {
    const std::size_t copy = 48 + 16 * (bytes / 16 - 1);
    may.vertex = static_cast<std::size_t>(head.nStrings) * copy;
  }
  return may;
}

// Edits the set as a program does: rotates the area with a small work
// buffer (a 48-byte one holds two points, so its shared string of four is
// refused), moves it with a large one (its own string in place, then the
// shared string copied), rotates the lines in chunks of two points (the
// first names its string twice), rewrites a label's text with the same
// length (in place) and with another (appended as a new record), and kills
// the labelled line.
void EditSet(const VEC_NAME& names) {
  std::vector<double> work(128);
  const unsigned large = 1024, small = 48;
  SetBytes files = ReadFiles(names);
  Checked(names, files, "rotation", MoveAppends(names, 1, small),
          [&] { return VO_ROT(&names, 1, 35, 30, 30, work.data(), small); });
  Checked(names, files, "move", MoveAppends(names, 1, large),
          [&] { return VO_TRANS(&names, 1, 1.5, -2.5, work.data(), large); });
  Checked(names, files, "rotation", MoveAppends(names, 2, small),
          [&] { return VO_ROT(&names, 2, 50, 50, -90, work.data(), small); });
  Checked(names, files, "rotation", MoveAppends(names, 3, small),
          [&] { return VO_ROT(&names, 3, 50, 50, -90, work.data(), small); });
  CLabel labels;
  VL_HEAD head;
  if (labels.Open(names.labelPath, 1) == 0 && labels.SetCurrentLabel(1) == 0 && labels.GetLabelHeader(&head) == 0) {
    if (head.text >= 0 && head.text <= vec::kLabelTextMax) {
      const std::string same(static_cast<std::size_t>(head.text), 'S');
      Checked(names, files, "label text in place", {}, [&] { return labels.SetLabelText(same.c_str()); });
    }
    const std::string other = head.text == 11 ? "moved" : "moved label";
    Appends record;
    record.label = vec::kLabelHeadBytes + 1 + other.size();
    Checked(names, files, "label text appended", record, [&] { return labels.SetLabelText(other.c_str()); });
  }
  labels.Close();
  Checked(names, files, "kill", {}, [&] { return VO_KILL(&names, 3); });
}

}  // namespace

const VEC_NAME& ValidSet() { return Valid().names; }

const std::string& MaskImage() {
  static const std::string path = [] {
    const std::string p = PathOf("mask.ZRB_QIF");
    KIF_HEAD t{};
    t.first_col = 1, t.last_col = 50, t.first_row = 1, t.last_row = 50, t.n_channels = 1, t.data_type = 1;
    t.origin_x = 0, t.origin_y = 100, t.cell_x = 2, t.cell_y = 2;
    GEO_REC geo{};
    static const char comments[1024] = {};
    if (KIF_NEW(p.c_str(), &t, &geo, comments) < 0) std::abort();
    return p;
  }();
  return path;
}

const std::string& ValidNamesBlock() {
  static const std::string block = Valid().object.substr(vec::kNamesOffset, vec::kNamesBytes);
  return block;
}

void ReadSet(const VEC_NAME& names) {
  CVector v;
  int rc = v.Open(names.objectPath, 0);
  VEC_HEAD vh;
  v.GetVTXHeader(&vh);
  // Each object once; the bound only keeps a broken walk from hanging.
  for (int i = 0; rc == 0 && i < 100000; ++i, rc = v.SetNextObject()) {
    v.GetPercentDone();
    ReadStrings(v);
    ReadIntervals(v, false);
    const int islands = v.GetNumberOfIslands();
    for (int k = 0; k < islands && k < 64; ++k) {
      if (v.SetCurrentIsland(k) != 0) break;
      ReadIntervals(v, true);
    }
  }
  v.Close();
  ReadLabels(names.labelPath);
}

void FuzzSetFile(char (VEC_NAME::*which)[256], const std::uint8_t* data, std::size_t size) {
  const Saved& valid = Valid();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // The object file names its companions by path: the valid set's names
  // replace the input's, so that the companions are found.
  if (which == &VEC_NAME::objectPath && bytes.size() >= vec::kNamesOffset + vec::kNamesBytes) {
    bytes.replace(vec::kNamesOffset, vec::kNamesBytes, ValidNamesBlock());
  }
  WriteAll(valid.names.*which, bytes);
  ReadSet(valid.names);
  CopyObjects(valid.names);
  EditSet(valid.names);
  // The edits change the other files too.
  WriteAll(valid.names.objectPath, valid.object);
  WriteAll(valid.names.vertexPath, valid.vertex);
  WriteAll(valid.names.labelPath, valid.label);
}

}  // namespace fuzz
