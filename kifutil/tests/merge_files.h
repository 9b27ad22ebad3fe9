// Test-side inputs and outputs of the merge operations: KIF files on the
// world grid written at literal offsets (kif_bytes.h), their track sets,
// and a reader of the one-channel strip files the merges write.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geodesy/geo_rec.h"
#include "gis/raster/tests/kif_bytes.h"
#include "gis/vector/tests/vec_bytes.h"
#include "kifutil/kif_records.h"
#include "testing/temp_folder.h"

namespace mergetest {

using kiftest::Bytes;

// A descriptor on a test file as a handle of the library, closed at the end
// of the scope.
class Fd {
 public:
  explicit Fd(const std::string& path, int flags = O_RDWR) : fd_(::open(path.c_str(), flags)) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  HANDLE handle() const { return kifutil::HandleFromFd(fd_); }

 private:
  int fd_;
};

inline double OriginX(double cell) { return -21000000.0 - cell / 2; }
inline double OriginY(double cell) { return 21000000.0 + cell / 2; }

// Cell indices near map x 1000, y 6000 with 1 m cells: column kCol is at
// x = 1000.5 + (col - kCol), row kRow at y = 5999.5 - (row - kRow).
inline constexpr std::int32_t kCol = 21001001;
inline constexpr std::int32_t kRow = 20994001;

inline constexpr char kSideScan[] = "NARIX GEO_ENCODE";
inline constexpr char kSurface[] = "SURFACE";

// One input file: its extent in cells, its channels' samples (row-major
// over the extent, one vector per channel) and the fields the merges read.
struct Input {
  std::int32_t first_col = kCol, last_col = kCol + 9, first_row = kRow, last_row = kRow + 7;
  double cell = 1.0;
  std::int16_t data_type = 1;
  std::string kind = kSideScan;
  double valid_min = 1, valid_max = 255;
  double scale_offset = 0, scale_divisor = 1;
  std::int32_t product_flags = 2;
  bool tiled = false;
  int geo_code = 231;
  std::string version = "3.1";
  double origin_shift = 0;  // moves the file off the world grid
  std::vector<std::vector<std::uint16_t>> values{{}};

  int width() const { return last_col - first_col + 1; }
  int height() const { return last_row - first_row + 1; }
  int bytes() const { return data_type == 3 ? 2 : 1; }
  // Sets the cells of a rectangle (absolute indices) of channel `ch` (1-based).
  Input& Fill(std::int32_t col, std::int32_t row, int w, int h, std::uint16_t v, int ch = 1) {
    auto& s = values.at(static_cast<std::size_t>(ch - 1));
    s.resize(static_cast<std::size_t>(width() * height()), 0);
    for (int r = row; r < row + h; ++r)
      for (int c = col; c < col + w; ++c) s.at(static_cast<std::size_t>((r - first_row) * width() + (c - first_col))) = v;
    return *this;
  }
  std::uint16_t At(std::int32_t col, std::int32_t row, int ch = 1) const {
    const auto& s = values.at(static_cast<std::size_t>(ch - 1));
    if (s.empty() || col < first_col || col > last_col || row < first_row || row > last_row) return 0;
    return s[static_cast<std::size_t>((row - first_row) * width() + (col - first_col))];
  }
};

inline void PutSample(Bytes& b, std::size_t at, int bytes, std::uint16_t v) {
  if (bytes == 2) b.i16(at, static_cast<std::int16_t>(v));
  else b.u8(at, static_cast<std::uint8_t>(v));
}

inline Bytes MakeInput(const Input& in) {
  kiftest::Head h;
  h.version = in.version;
  h.first_col = in.first_col, h.last_col = in.last_col, h.first_row = in.first_row, h.last_row = in.last_row;
  h.n_channels = static_cast<std::int32_t>(in.values.size());
  h.data_type = in.data_type, h.bytes_per_sample = static_cast<std::int16_t>(in.bytes());
  h.origin_x = OriginX(in.cell) + in.origin_shift, h.origin_y = OriginY(in.cell);
  h.cell_x = h.cell_y = in.cell;
  h.line_bytes = in.tiled ? 0 : -1;
  h.product_flags = in.product_flags;
  Bytes b = kiftest::MakeFile(h);
  GEO_REC geo;
  std::memset(&geo, 0, sizeof geo);
  EXPECT_EQ(Geo_Rec_Build(&geo, in.geo_code), 0);
  std::memcpy(&b.data()[1280], &geo, sizeof geo);
  for (int ch = 1; ch <= h.n_channels; ++ch) {
    kiftest::PutChan(b, ch, kiftest::Chan{.kind_name = in.kind, .data_type = in.data_type,
                                          .bytes_per_sample = static_cast<std::int16_t>(in.bytes()),
                                          .valid_min = in.valid_min, .valid_max = in.valid_max});
    b.f64(kiftest::ChanAt(ch) + 144, in.scale_offset);
    b.f64(kiftest::ChanAt(ch) + 152, in.scale_divisor);
  }
  const int w = in.width(), bytes = in.bytes(), nch = h.n_channels;
  const std::size_t lb = static_cast<std::size_t>(w * bytes);
  std::size_t start = static_cast<std::size_t>(kiftest::DataOffset(h));
  if (in.tiled) {
    kiftest::AppendTile(b, 0, in.first_col, in.last_col, in.first_row, in.last_row, static_cast<std::int32_t>(lb),
                        std::vector<std::uint8_t>(lb * static_cast<std::size_t>(in.height() * nch), 0));
    start += 108;
  }
  for (int ch = 1; ch <= nch; ++ch)
    for (int r = in.first_row; r <= in.last_row; ++r)
      for (int c = in.first_col; c <= in.last_col; ++c)
        PutSample(b, start + (static_cast<std::size_t>((r - in.first_row) * nch + ch - 1)) * lb +
                         static_cast<std::size_t>((c - in.first_col) * bytes),
                  bytes, in.At(c, r, ch));
  return b;
}

// A tiled input with its chain cut: `cut` bytes off its one record's end
// (the whole record, header and samples: a tiled file without tiles).
inline Bytes CutTiles(Input in, std::size_t cut) {
  in.tiled = true;
  Bytes b = MakeInput(in);
  b.resize(b.size() - std::min(cut, b.size()));
  return b;
}
inline std::size_t TileRecordBytes(const Input& in) {
  return 108 + static_cast<std::size_t>(in.width() * in.bytes() * in.height()) * in.values.size();
}

// A track set "<stem>_track" beside an image path, with `lines` two-point
// line objects.
inline void MakeTrackSet(const std::string& dir, const std::string& stem, int lines, int geo_code = 231) {
  vectest::TestSet set;
  GEO_REC geo;
  std::memset(&geo, 0, sizeof geo);
  EXPECT_EQ(Geo_Rec_Build(&geo, geo_code), 0);
  std::memcpy(&set.vob.data()[1152], &geo, sizeof geo);
  for (int i = 0; i < lines; ++i) {
    const double y = 6000.0 - i;
    const std::int32_t v = vectest::AppendVertex(set.vtx, {{1000.0, y}, {1010.0, y}});
    vectest::AppendObject(set.vob, vectest::Obj(2).S(v, 2).Box(1000.0, 1010.0, y, y));
  }
  set.Write(dir, stem + "_track");
}

// The second object record of the track set "<stem>_track" given a length
// no record can have: the objects from the second on cannot be read.
inline void BreakSecondTrackObject(const std::string& dir, const std::string& stem) {
  const std::string path = dir + "/" + stem + "_track.ZRB_VOB";
  Bytes b = kiftest::ReadFile(path);
  const auto first = static_cast<std::size_t>(b.get<std::int32_t>(68));
  const auto second = first + static_cast<std::size_t>(b.get<std::int32_t>(first + 4));
  b.i32(second + 4, 8);
  kiftest::WriteFile(path, b);
}

// The names of the files that differ between two pictures of a folder
// (made, removed, grown, cut or changed): none when a call changed nothing.
inline std::vector<std::string> ChangedFiles(const krv_testing::FolderFiles& before,
                                             const krv_testing::FolderFiles& after) {
  std::vector<std::string> names;
  for (const auto& [name, file] : before) {
    const auto it = after.find(name);
    if (it == after.end() || it->second != file) names.push_back(name);
  }
  for (const auto& [name, file] : after) {
    if (before.count(name) == 0) names.push_back(name);
  }
  return names;
}

// Objects in the object file of a track set (-1 when there is none).
inline int TrackObjects(const std::string& objectPath) {
  if (!kiftest::Exists(objectPath)) return -1;
  return kiftest::ReadFile(objectPath).get<std::int32_t>(64);
}

// A one-channel strip output read at literal offsets.
struct Output {
  Bytes b;
  explicit Output(const std::string& path) : b(kiftest::ReadFile(path)) {}
  std::int32_t first_col() const { return b.get<std::int32_t>(32); }
  std::int32_t last_col() const { return b.get<std::int32_t>(36); }
  std::int32_t first_row() const { return b.get<std::int32_t>(40); }
  std::int32_t last_row() const { return b.get<std::int32_t>(44); }
  std::int16_t data_type() const { return b.get<std::int16_t>(52); }
  std::int32_t line_bytes() const { return b.get<std::int32_t>(224); }
  double valid_min() const { return b.get<double>(3072 + 192); }
  double valid_max() const { return b.get<double>(3072 + 200); }
  std::uint16_t At(std::int32_t col, std::int32_t row) const {
    const std::size_t at = static_cast<std::size_t>(b.get<std::int32_t>(220)) +
                           static_cast<std::size_t>(row - first_row()) * static_cast<std::size_t>(line_bytes()) +
                           static_cast<std::size_t>(col - first_col()) * (data_type() == 3 ? 2 : 1);
    return data_type() == 3 ? b.get<std::uint16_t>(at) : b.get<std::uint8_t>(at);
  }
};

}  // namespace mergetest
