// The valid vector set of the fuzz targets and the walk over a set.
#include "fuzz/vector_set.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "gis/raster/kif_file.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vector_access.h"
#include "gis/vector/vl_extent.h"
#include "gis/vector/vl_label.h"

namespace fuzz {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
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
  int ref[2];
  for (int i = 0; i < 3; ++i) {
    head.x = 10.0 * i;
    head.y = 5.0 * i;
    if (VL_ADD(ref, names.labelPath, &head, "label", 5) < 0) std::abort();
  }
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
    s.object = ReadAll(s.names.objectPath);
    s.vertex = ReadAll(s.names.vertexPath);
    s.label = ReadAll(s.names.labelPath);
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
  const std::string path = valid.names.*which;
  WriteAll(path, bytes);
  ReadSet(valid.names);
  WriteAll(path, which == &VEC_NAME::objectPath ? valid.object
                 : which == &VEC_NAME::vertexPath ? valid.vertex
                                                  : valid.label);
}

}  // namespace fuzz
