// What a file declares against what the image-file utilities size by it. A
// declaration that no file holds, or that no output made from it could be,
// is refused at once with the operation's own code and message, and every
// file stays as it was. A wide image that is real (a tiled file holds only
// its tiles, however large its extent) is worked through in pieces: memory
// does not grow with its width, and its cells come out as before.
#include <fcntl.h>
#include <unistd.h>

#include <tiffio.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kifutil/geotiff_export.h"
#include "kifutil/kif_merge.h"
#include "kifutil/kif_records.h"
#include "kifutil/merge_inputs.h"
#include "kifutil/strip_merge.h"
#include "kifutil/tests/merge_files.h"
#include "platform/base/msgbox.h"

namespace {

using namespace mergetest;
using kifutil::KIF_MERGE_ITEM;

// What one call cost: its result, its time and how far it grew the peak
// resident memory.
struct Cost {
  int code = 0;
  double seconds = 0;
  long grown_kb = 0;
};

Cost Measure(const std::function<int()>& op) {
  const kiftest::PeakGrowth peak;
  const auto t0 = std::chrono::steady_clock::now();
  Cost c;
  c.code = op();
  c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  c.grown_kb = peak.kb();
  return c;
}

// Every file of a folder with its bytes.
std::map<std::string, std::vector<std::uint8_t>> Files(const std::string& dir) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    files[e.path().filename().string()] = kiftest::ReadFile(e.path().string()).data();
  }
  return files;
}

// A whole file, read at once (large outputs too).
std::vector<std::uint8_t> Slurp(const std::string& path) {
  std::vector<std::uint8_t> b(static_cast<std::size_t>(std::filesystem::file_size(path)));
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return b;
}

KIF_MERGE_ITEM Item() {
  KIF_MERGE_ITEM m;
  std::memset(&m, 0, sizeof m);
  m.channel = -1;
  return m;
}

// An input whose header declares columns kCol to `last_col`, cut after its
// first channel header: 3328 bytes, no tile.
Bytes HeaderOnly(const Input& in, std::int32_t last_col) {
  Bytes b = MakeInput(in);
  b.i32(36, last_col);
  b.resize(3328);
  return b;
}

// A tiled mosaic of one row (kRow) whose header declares `columns` columns
// from kCol; its one tile holds `values` from column kCol + `at` on.
Bytes WideRow(std::int64_t columns, std::int64_t at, const std::vector<std::uint16_t>& values,
              std::int16_t type = 1) {
  Input in;
  in.tiled = true;
  in.data_type = type;
  if (type == 3) in.valid_max = 65535;
  in.first_col = static_cast<std::int32_t>(kCol + at);
  in.last_col = static_cast<std::int32_t>(in.first_col + static_cast<std::int64_t>(values.size()) - 1);
  in.first_row = in.last_row = kRow;
  for (std::size_t i = 0; i < values.size(); ++i) in.Fill(in.first_col + static_cast<std::int32_t>(i), kRow, 1, 1, values[i]);
  Bytes b = MakeInput(in);
  b.i32(32, kCol);
  b.i32(36, static_cast<std::int32_t>(kCol + columns - 1));
  return b;
}

class DeclaredSizes : public kiftest::TempDir {
 public:
  std::string File(const std::string& name) const { return Path(name); }
  std::string Put(const std::string& name, const Bytes& b) const {
    kiftest::WriteFile(Path(name), b);
    return Path(name);
  }
  const std::string& Dir() const { return dir_; }
  // The record of an input as the drivers read it.
  static KIF_MERGE_ITEM Read(const std::string& path) {
    KIF_MERGE_ITEM item = Item();
    Fd fd(path, O_RDONLY);
    EXPECT_EQ(kifutil::ReadMergeInput(fd.handle(), &item), 0) << path;
    return item;
  }

 protected:
  plat::ScopedRecordingPresenter boxes_;
};

// ---------------------------------------------------------------------------
// Refusals

struct Declared {
  const char* operation;
  const char* declares;    // what the file "hostile" declares
  std::int64_t length;     // the bytes it holds
  int code;                // the operation's code for it
  const char* box;         // its message and caption ("" for none)
  const char* caption;
  // Writes "hostile" and what the operation needs besides; the operation.
  std::function<std::function<int()>(DeclaredSizes&)> setup;
};

std::function<int()> OpenKif(const std::string& path) {
  return [path] {
    HANDLE h = nullptr;
    alignas(8) std::uint8_t info[kifutil::kInfoBytes];
    const int rc = open_kif_file(path.c_str(), info, &h);
    if (rc == 0) kifutil::CloseFileHandle(h);
    return rc == 0 || h == INVALID_HANDLE_VALUE ? rc : 99;
  };
}

// A tiled mosaic of 10 x 8 cells; with `backwards` (32: columns, 40: rows)
// that pair of its limits runs backwards.
Bytes TiledInput(std::size_t backwards = 0) {
  Input in;
  in.tiled = true;
  in.Fill(kCol, kRow, 10, 8, 50);
  Bytes b = MakeInput(in);
  if (backwards != 0) {
    const std::int32_t first = b.get<std::int32_t>(backwards);
    b.i32(backwards, b.get<std::int32_t>(backwards + 4));
    b.i32(backwards + 4, first);
  }
  return b;
}

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// The GeoTIFF export of a side-scan image with one four-cell tile whose
// header declares the given limits.
std::function<int()> ExportTiled(DeclaredSizes& t, std::int32_t first_col, std::int32_t last_col,
                                 std::int32_t first_row, std::int32_t last_row) {
  kiftest::Head h;
  h.line_bytes = 0;
  Bytes b = kiftest::MakeFile(h);
  b.i32(32, first_col);
  b.i32(36, last_col);
  b.i32(40, first_row);
  b.i32(44, last_row);
  kiftest::PutChan(b, 1, kiftest::Chan{.kind_name = kSideScan, .valid_min = 0, .valid_max = 255});
  kiftest::AppendTile(b, 0, 1, 4, 1, 1, 4, {1, 2, 3, 4});
  return [p = t.Put("hostile", b), tif = t.File("out.tif")] {
    return newtiff3(tif.c_str(), p.c_str(), 0, 0, 1, 0, 1, 0, 0, 0, 0, 0);
  };
}

const Declared kDeclared[] = {
    // The difference is a strip file over the overlap: one of 15.5 GB no
    // KIF file can be.
    {"diffkif", "973,000,000 columns of 2-byte samples over 8 rows, no tile (both inputs)", 3328, -1,
     "Error in image file parameter : invalid geographical limit", "Merge Functions",
     [](DeclaredSizes& t) -> std::function<int()> {
       Input in;
       in.tiled = true, in.data_type = 3;
       const std::string p = t.Put("hostile", HeaderOnly(in, kCol + 972999999));
       return [p, out = t.File("out.ZRB_QIF")] {
         return diffkif(nullptr, p.c_str(), p.c_str(), out.c_str(), 0, 0, 0, 0, 5);
       };
     }},
    {"Merge_SS_SB", "973,000,000 columns over 8 rows in the side scan and the terrain, no tile", 3328, -1,
     "Error in image file parameter : invalid geographical limit", "Merge Functions",
     [](DeclaredSizes& t) -> std::function<int()> {
       Input side, terrain;
       side.tiled = terrain.tiled = true;
       terrain.kind = kSurface, terrain.data_type = 3, terrain.product_flags = 0, terrain.valid_max = 65535;
       const std::string s = t.Put("hostile", HeaderOnly(side, kCol + 972999999));
       const std::string d = t.Put("terrain", HeaderOnly(terrain, kCol + 972999999));
       return [s, d, out = t.File("out.ZRB_QIF")] {
         return Merge_SS_SB(nullptr, s.c_str(), d.c_str(), out.c_str(), 0, 0, 0, 0);
       };
     }},
    {"maz_kif", "100,000 rows of 512-byte lines, one held", 16896, -1, "Error while writing in file",
     "Kifutil functions",
     [](DeclaredSizes& t) -> std::function<int()> {
       kiftest::Head h;
       h.line_bytes = 512, h.last_row = h.first_row;
       Bytes b = kiftest::MakeFile(h);
       b.i32(44, 100000);
       KIF_HEAD head;
       std::memcpy(&head, b.data().data(), sizeof head);
       return [p = t.Put("hostile", b), head] {
         Fd fd(p);
         return maz_kif(nullptr, fd.handle(), &head);
       };
     }},
    {"open_kif_file_strip", "8 rows of 10 columns, the last row cut short", 16454, -1, "Unable to read file",
     "Kifutil functions",
     [](DeclaredSizes& t) {
       Bytes b = MakeInput(Input());
       b.resize(b.size() - 10);
       return OpenKif(t.Put("hostile", b));
     }},
    {"open_kif_file_rows", "tiled, rows 20,994,008 to 20,994,001", 16572, -1, "Unable to read file",
     "Kifutil functions",
     [](DeclaredSizes& t) { return OpenKif(t.Put("hostile", TiledInput(40))); }},
    {"open_kif_file_columns", "tiled, columns 21,001,010 to 21,001,001", 16572, -1, "Unable to read file",
     "Kifutil functions",
     [](DeclaredSizes& t) { return OpenKif(t.Put("hostile", TiledInput(32))); }},
    // An input read and accepted, whose rows run backwards when it is read
    // again to be merged.
    {"MergeInputIntoKif", "tiled, rows 20,994,008 to 20,994,001 when merged", 16572, -1, "Unable to read file",
     "Merge Functions",
     [](DeclaredSizes& t) -> std::function<int()> {
       const std::string p = t.Put("hostile", TiledInput());
       const KIF_MERGE_ITEM item = DeclaredSizes::Read(p);
       KIF_MERGE_ITEM merged;
       kifutil::InitMergedItem(&merged, &item);
       const std::string out = t.File("out.ZRB_QIF");
       EXPECT_EQ(kifutil::CreateMergedKif(nullptr, out.c_str(), &merged, 0), 0);
       t.Put("hostile", TiledInput(40));
       return [p, out, item, merged]() mutable {
         Fd in(p, O_RDONLY), o(out);
         return kifutil::MergeInputIntoKif(nullptr, o.handle(), &merged, in.handle(), &item, 0);
       };
     }},
    // One 8-bit pixel per cell: 4 GiB and 1 byte more than a TIFF file holds.
    {"newtiff3", "65,537 rows of 65,537 columns, one tile", 16496, 4, "", "",
     [](DeclaredSizes& t) { return ExportTiled(t, 1, 65537, 1, 65537); }},
    // The widest limits a header can hold: a window whose cell count does
    // not fit 64 bits either.
    {"newtiff3_widest", "4,294,967,296 rows of 4,294,967,296 columns, one tile", 16496, 4, "", "",
     [](DeclaredSizes& t) { return ExportTiled(t, kMin32, kMax32, kMin32, kMax32); }},
    // A single row as wide as a TIFF file: its pixels and tags do not fit.
    {"newtiff3_one_row", "one row of 4,294,967,295 columns, one tile", 16496, 4, "", "",
     [](DeclaredSizes& t) { return ExportTiled(t, kMin32, kMax32 - 1, 1, 1); }},
};

class DeclaredCases : public DeclaredSizes, public ::testing::WithParamInterface<Declared> {};

TEST_P(DeclaredCases, RefusedAtOnceAndNothingChanges) {
  const Declared& c = GetParam();
  const std::function<int()> op = c.setup(*this);
  ASSERT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(Path("hostile"))), c.length)
      << "the fixture holds what the table says";
  const auto before = Files(dir_);
  const std::size_t seen = boxes_.calls().size();
  const Cost cost = Measure(op);
  EXPECT_EQ(cost.code, c.code);
  const auto calls = boxes_.calls();
  if (*c.box == '\0') {
    EXPECT_EQ(calls.size(), seen);
  } else {
    ASSERT_EQ(calls.size(), seen + 1);
    EXPECT_EQ(calls.back().text, c.box);
    EXPECT_EQ(calls.back().caption, c.caption);
  }
  EXPECT_LT(cost.seconds, 1.0);
  EXPECT_LT(cost.grown_kb, 64 * 1024) << "peak memory grew by " << cost.grown_kb << " kB";
  EXPECT_EQ(Files(dir_), before) << "no file is made, grown or changed";
}

INSTANTIATE_TEST_SUITE_P(Table, DeclaredCases, ::testing::ValuesIn(kDeclared),
                         [](const auto& info) { return std::string(info.param.operation); });

// ---------------------------------------------------------------------------
// Wide images, worked through in pieces

// Two one-row mosaics of `columns` columns, each with one tile: the overlap
// test finds (or does not find) a cell with data in both, wherever along
// the row it lies.
TEST_F(DeclaredSizes, OverlapOfWideRowsIsScannedInPieces) {
  struct Case {
    std::int64_t columns, first_at, second_at;  // where each file's tile of 10 cells starts
    int rc;
  };
  const std::vector<std::uint16_t> ten(10, 50);
  const Case cases[] = {
      {300000000, 0, 0, 0},         // at the start of a row of 300 MB
      {1000000, 999990, 999990, 0},  // in the last piece only
      {200000, 65530, 65536, 0},     // across the end of the first piece
      {1000000, 999990, 0, -1},      // never in both
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    const std::string a = Put("a.ZRB_QIF", WideRow(c.columns, c.first_at, ten));
    const std::string b = Put("b.ZRB_QIF", WideRow(c.columns, c.second_at, ten));
    KIF_MERGE_ITEM items[2] = {Read(a), Read(b)};
    KIF_MERGE_ITEM merged;
    kifutil::InitMergedItem(&merged, &items[0]);
    kifutil::UnionKifExtents(&merged, &items[1]);
    Fd fa(a, O_RDONLY), fb(b, O_RDONLY);
    const Cost cost = Measure([&] { return kifutil::ComputeKifDifference(fa.handle(), fb.handle(), items, &merged); });
    EXPECT_EQ(cost.code, c.rc);
    EXPECT_LT(cost.grown_kb, 16 * 1024) << "peak memory grew by " << cost.grown_kb << " kB";
    EXPECT_LT(cost.seconds, 1.0);
    if (c.rc == 0) {
      EXPECT_EQ(merged.first_col, kCol);
      EXPECT_EQ(merged.last_col, kCol + c.columns - 1);
      EXPECT_EQ(merged.first_row, kRow);
      EXPECT_EQ(merged.last_row, kRow);
    } else {
      EXPECT_EQ(boxes_.calls().back().text, "Image files do not overlapp");
    }
  }
}

TEST_F(DeclaredSizes, WideRowsAreMergedInPieces) {
  constexpr std::int64_t kColumns = 24000000;
  const std::string a = Put("a.ZRB_QIF", WideRow(kColumns, 65530, std::vector<std::uint16_t>(12, 10)));
  const std::string b = Put("b.ZRB_QIF", WideRow(kColumns, kColumns - 5, {20, 21, 22, 23, 24}));
  std::vector<std::array<char, 260>> names(2);
  std::snprintf(names[0].data(), 260, "%s", a.c_str());
  std::snprintf(names[1].data(), 260, "%s", b.c_str());
  const std::string out = File("out.ZRB_QIF");
  const Cost cost = Measure([&] {
    return mergekif2(nullptr, reinterpret_cast<const char(*)[260]>(names.data()), 2, out.c_str(), nullptr, 0, 0, 0, 0,
                     0);
  });
  ASSERT_EQ(cost.code, 0);
  EXPECT_LT(cost.grown_kb, 16 * 1024) << "peak memory grew by " << cost.grown_kb << " kB";
  const std::vector<std::uint8_t> o = Slurp(out);
  KIF_HEAD head;
  std::memcpy(&head, o.data(), sizeof head);
  ASSERT_EQ(head.last_col - head.first_col + 1, kColumns);
  std::map<std::int64_t, int> cells;  // column offset: value, where not 0
  for (std::int64_t i = 0; i < kColumns; ++i) {
    if (const int v = o[static_cast<std::size_t>(head.data_offset + i)]; v != 0) cells[i] = v;
  }
  std::map<std::int64_t, int> want;
  for (int i = 0; i < 12; ++i) want[65530 + i] = 10;
  for (int i = 0; i < 5; ++i) want[kColumns - 5 + i] = 20 + i;
  EXPECT_EQ(cells, want);
}

// A tiled input of 46,000 x 46,000 cells (52,900 output tiles) whose chain
// holds 10,000 empty records that each declare the whole extent, then one
// tile of data: the empty records count for no tile, and the tiles that no
// record meets cost nothing.
TEST_F(DeclaredSizes, TileRecordsCountOnlyWhereTheyHoldSamples) {
  Input in;
  in.tiled = true;
  in.Fill(kCol, kRow, 10, 8, 50);
  const Bytes tile = MakeInput(in);
  Bytes b = tile;
  b.resize(16384);
  b.i32(36, kCol + 45999);
  b.i32(44, kRow + 45999);
  std::size_t prev = 0;
  for (int i = 0; i < 10000; ++i) prev = kiftest::AppendTile(b, prev, kCol, kCol + 45999, kRow, kRow + 45999, 46000, {});
  kiftest::AppendTile(b, prev, kCol, kCol + 9, kRow, kRow + 7, 10,
                      std::vector<std::uint8_t>(tile.data().begin() + 16384 + 108, tile.data().end()));
  const std::string path = Put("sparse.ZRB_QIF", b);
  std::array<char, 260> name{};
  std::snprintf(name.data(), name.size(), "%s", path.c_str());
  const std::string out = File("out.ZRB_QIF");
  const Cost cost = Measure([&] {
    return MergeNewKif(nullptr, reinterpret_cast<const char(*)[260]>(name.data()), 1, out.c_str(), nullptr, 0, 0, 0,
                       0, 0);
  });
  ASSERT_EQ(cost.code, 0);
  EXPECT_LT(cost.grown_kb, 64 * 1024) << "peak memory grew by " << cost.grown_kb << " kB";
  EXPECT_LT(cost.seconds, 1.0);
  // One tile of 200 x 200 cells was written, holding the input's cells.
  const std::vector<std::uint8_t> o = Slurp(out);
  ASSERT_EQ(o.size(), 16384u + 108u + 40000u);
  for (int r = 0; r < 200; ++r)
    for (int c = 0; c < 200; ++c)
      ASSERT_EQ(o[16384 + 108 + static_cast<std::size_t>(r * 200 + c)], r < 8 && c < 10 ? 50 : 0) << c << " " << r;
}

// A terrain of 400 m cells under a side scan of 0.0125 m columns: each
// terrain cell takes the side-scan sample nearest to its centre, without
// the 64,000,000 side-scan samples of each row being held or read.
TEST_F(DeclaredSizes, FineSideScanIsReadOnlyWhereTheTerrainTakesIt) {
  constexpr double kCoarse = 400, kFine = 0.0125;
  const auto col = [](double x, double cell) { return static_cast<std::int32_t>(std::trunc((x - OriginX(cell)) / cell + 0.5)); };
  Input terrain;
  terrain.kind = kSurface, terrain.data_type = 3, terrain.product_flags = 0, terrain.valid_max = 65535;
  terrain.cell = kCoarse;
  terrain.first_col = 1, terrain.last_col = 2000, terrain.first_row = 1, terrain.last_row = 8;
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 2000; ++c) terrain.Fill(c, r, 1, 1, static_cast<std::uint16_t>(2000 + c + 7 * r));
  const auto centre = [&](std::int32_t c) { return OriginX(kCoarse) + c * kCoarse; };
  // The side scan's columns span the terrain's; its rows are the terrain's.
  // One tile of 100,000 columns (three terrain cells) holds data.
  const std::int32_t sFirst = col(centre(1), kFine), sLast = col(centre(2000), kFine);
  const std::int32_t tileFirst = col(centre(1000), kFine) - 50000, tileLast = tileFirst + 99999;
  Input side;
  side.tiled = true, side.cell = kCoarse;
  side.first_col = tileFirst, side.last_col = tileLast, side.first_row = 1, side.last_row = 8;
  const auto sideValue = [](std::int64_t c) { return static_cast<std::uint16_t>(1 + c % 250); };
  for (std::int32_t c = tileFirst; c <= tileLast; ++c) side.Fill(c, 1, 1, 8, sideValue(c));
  Bytes sb = MakeInput(side);
  sb.i32(32, sFirst);
  sb.i32(36, sLast);
  sb.f64(56, OriginX(kFine));
  sb.f64(72, kFine);
  const std::string s = Put("side.ZRB_QIF", sb), d = Put("terrain.ZRB_QIF", MakeInput(terrain));
  const std::string out = File("out.ZRB_QIF");
  const Cost cost = Measure([&] { return Merge_SS_SB(nullptr, s.c_str(), d.c_str(), out.c_str(), 0, 0, 0, 0); });
  ASSERT_EQ(cost.code, 0) << (boxes_.calls().empty() ? "" : boxes_.calls().back().text);
  EXPECT_LT(cost.grown_kb, 16 * 1024) << "peak memory grew by " << cost.grown_kb << " kB";
  EXPECT_LT(cost.seconds, 1.0);
  const Bytes o = kiftest::ReadFile(out);
  ASSERT_EQ(o.get<std::int32_t>(32), 1);
  ASSERT_EQ(o.get<std::int32_t>(36), 2000);
  const std::size_t data = static_cast<std::size_t>(o.get<std::int32_t>(220));
  const std::size_t line = static_cast<std::size_t>(o.get<std::int32_t>(224));
  int taken = 0;
  for (int r = 1; r <= 8; ++r) {
    for (std::int32_t c = 1; c <= 2000; ++c) {
      const std::int32_t nearest = col(centre(c), kFine);
      const bool covered = nearest >= tileFirst && nearest <= tileLast;
      const std::size_t at = data + static_cast<std::size_t>(r - 1) * 2 * line + static_cast<std::size_t>(c - 1) * 2;
      ASSERT_EQ(o.get<std::uint16_t>(at), covered ? terrain.At(c, r) : 0) << c << " " << r;
      ASSERT_EQ(o.get<std::uint16_t>(at + line), covered ? sideValue(nearest) : 0) << c << " " << r;
      taken += covered ? 1 : 0;
    }
  }
  EXPECT_EQ(taken, 8 * 3);
}

TEST_F(DeclaredSizes, WideSixteenBitRowsAreExportedInPieces) {
  constexpr std::int64_t kColumns = 20000000;
  // Valid range 100 to 354: 100 exports as 1, 227 as 128, 354 as 255.
  Bytes b = WideRow(kColumns, 65534, {100, 227, 354, 0, 227}, 3);
  b.f64(kiftest::ChanAt(1) + 192, 100);
  b.f64(kiftest::ChanAt(1) + 200, 354);
  const std::string kif = Put("wide.kif", b);
  const std::string tif = File("wide.tif");
  const Cost cost = Measure([&] { return newtiff3(tif.c_str(), kif.c_str(), 0, 0, 1, 0, 0, 0, 0, 0, 0, 0); });
  ASSERT_EQ(cost.code, 0);
  EXPECT_LT(cost.grown_kb, 64 * 1024) << "peak memory grew by " << cost.grown_kb << " kB";
  TIFF* t = TIFFOpen(tif.c_str(), "r");
  ASSERT_NE(t, nullptr);
  std::uint32_t width = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
  ASSERT_EQ(width, kColumns);
  std::vector<std::uint8_t> line(width);
  ASSERT_GE(TIFFReadScanline(t, line.data(), 0, 0), 0);
  TIFFClose(t);
  std::map<std::int64_t, int> pixels;
  for (std::int64_t i = 0; i < kColumns; ++i) {
    if (line[static_cast<std::size_t>(i)] != 0) pixels[i] = line[static_cast<std::size_t>(i)];
  }
  EXPECT_EQ(pixels, (std::map<std::int64_t, int>{{65534, 1}, {65535, 128}, {65536, 255}, {65538, 128}}));
}

// GetLine reads a wide tiled row through scratch space of one piece; tiles
// across the end of a piece, and later tiles over earlier ones, show as in
// a read of the whole row.
TEST_F(DeclaredSizes, WideTiledRowsAreReadInPieces) {
  constexpr int kCount = 16 << 20;
  kiftest::Head h;
  h.first_col = 0, h.last_col = kCount - 1, h.first_row = h.last_row = 0, h.line_bytes = 0;
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 1, kiftest::Chan{.valid_min = 1, .valid_max = 200});
  const std::size_t t1 = kiftest::AppendTile(b, 0, 65530, 65541, 0, 0, 12, std::vector<std::uint8_t>(12, 6));
  const std::size_t t2 = kiftest::AppendTile(b, t1, 65536, 65537, 0, 0, 2, {250, 7});  // 250: out of range
  kiftest::AppendTile(b, t2, kCount - 2, kCount - 1, 0, 0, 2, {8, 9});
  const std::string path = Put("wide.kif", b);
  KIF_HEAD head;
  KIF_CHAN_HEAD chan;
  std::memcpy(&head, b.data().data(), sizeof head);
  std::memcpy(&chan, &b.data()[kiftest::ChanAt(1)], sizeof chan);
  std::vector<std::uint8_t> row(kCount, 0xEE);
  Fd fd(path, O_RDONLY);
  const Cost cost = Measure([&] { return GetLine(fd.handle(), head, chan, 1, 0, 0, row.data(), kCount); });
  ASSERT_EQ(cost.code, 0);
  EXPECT_LT(cost.grown_kb, 4 * 1024) << "peak memory grew by " << cost.grown_kb << " kB";
  std::map<int, int> cells;
  for (int i = 0; i < kCount; ++i) {
    if (row[static_cast<std::size_t>(i)] != 0) cells[i] = row[static_cast<std::size_t>(i)];
  }
  std::map<int, int> want;
  for (int i = 65530; i <= 65541; ++i) want[i] = 6;
  want[65537] = 7;
  want[kCount - 2] = 8;
  want[kCount - 1] = 9;
  EXPECT_EQ(cells, want);
}

TEST_F(DeclaredSizes, WideLinesAreZeroFilledInPieces) {
  constexpr std::int64_t kLine = 32 << 20;
  kiftest::Head h;
  h.line_bytes = static_cast<std::int32_t>(kLine), h.last_row = h.first_row - 1;  // no data area yet
  Bytes b = kiftest::MakeFile(h);
  b.i32(44, h.first_row);
  const std::string path = Put("wide.kif", b);
  ASSERT_EQ(::truncate(path.c_str(), 16384 + kLine), 0);
  KIF_HEAD head;
  std::memcpy(&head, b.data().data(), sizeof head);
  const std::int64_t marks[] = {16384, 16384 + kLine / 2, 16384 + kLine - 1};
  Fd fd(path);
  const int raw = kifutil::FdFromHandle(fd.handle());
  for (std::int64_t at : marks) ASSERT_EQ(::pwrite(raw, "\xAB", 1, at), 1);
  const Cost cost = Measure([&] { return maz_kif(nullptr, fd.handle(), &head); });
  ASSERT_EQ(cost.code, 0);
  EXPECT_LT(cost.grown_kb, 4 * 1024) << "peak memory grew by " << cost.grown_kb << " kB";
  EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(path)), 16384 + kLine);
  for (std::int64_t at : marks) {
    char c = 1;
    ASSERT_EQ(::pread(raw, &c, 1, at), 1);
    EXPECT_EQ(c, 0) << at;
  }
}

}  // namespace
