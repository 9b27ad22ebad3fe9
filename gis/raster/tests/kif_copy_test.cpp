// Channel copy between images and map-window extraction, on strip files
// built at literal offsets; extracted windows are compared with
// gdal_translate -srcwin on a raw VRT of the source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "gis/raster/kif_copy.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/tests/kif_bytes.h"
#include "gis/raster/tests/kif_vrt.h"
#include "gis/raster/tests/raster_ops_fixture.h"
#include "platform/base/msgbox.h"

namespace {

using kiftest::Bytes;
using kiftest::ChanAt;
using kiftest::GetSample;
using kiftest::Head;
using kiftest::MakeStrip;
using kiftest::PutSample;
using kiftest::ReadFile;
using kiftest::WriteFile;

constexpr double kBg16 = -32768;

// One cell of the copy table: the source and destination samples before,
// and the destination sample after a copy with flags 0, 1, 2 and 3.
struct CopyCell {
  const char* what;
  double src, dst;
  double after[4];
};

// Signed 16-bit channels with valid range -1000..1000 on both sides: a
// source sample outside it reads as the background (-32768), which counts
// as empty like 0.
const CopyCell kCells[] = {
    {"source value into empty destination", 7, 0, {7, 7, 7, 7}},
    {"source value over destination value", 7, 9, {7, 7, 9, 9}},
    {"zero source over destination value", 0, 9, {0, 9, 9, 9}},
    {"no-data source over destination value", 5000, 9, {kBg16, 9, 9, 9}},
    {"zero over zero", 0, 0, {0, 0, 0, 0}},
    {"no-data source over empty destination", 5000, 0, {kBg16, 0, kBg16, kBg16}},
    {"zero source keeps a stored no-data destination", 0, 3000, {0, 3000, 3000, 3000}},
};

// Columns `first_col`..`last_col`, rows 2..3 of cells 2 x 2.
Head Grid(int first_col, int last_col) {
  Head h;
  h.first_col = first_col, h.last_col = last_col, h.first_row = 2, h.last_row = 3;
  h.origin_x = 100, h.origin_y = 500, h.cell_x = 2, h.cell_y = 2;
  return h;
}

class KifCopy : public kiftest::TempDir {};

TEST_F(KifCopy, CombinesCellsByFlags) {
  const int n = static_cast<int>(std::size(kCells));
  for (unsigned flags = 0; flags < 4; ++flags) {
    SCOPED_TRACE("flags " + std::to_string(flags));
    Bytes src = MakeStrip(Grid(1, n), 4, -1000, 1000);
    Bytes dst = MakeStrip(Grid(1, n), 4, -1000, 1000);
    for (int i = 0; i < n; ++i) {
      for (int row = 2; row <= 3; ++row) {
        PutSample(src, 1, i + 1, row, kCells[i].src);
        PutSample(dst, 1, i + 1, row, kCells[i].dst);
      }
    }
    WriteFile(Path("src.kif"), src);
    WriteFile(Path("dst.kif"), dst);
    ASSERT_EQ(KIF_Copy(Path("dst.kif").c_str(), 1, Path("src.kif").c_str(), 1, flags), 0);
    const Bytes out = ReadFile(Path("dst.kif"));
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(GetSample(out, 1, i + 1, 3), kCells[i].after[flags]) << kCells[i].what;
    }
  }
}

TEST_F(KifCopy, CopiesOnlyWhereTheImagesMeet) {
  // The source holds columns 4..9 of the destination's grid, rows 2..3.
  Bytes src = MakeStrip(Grid(4, 9), 1, 1, 255);
  Bytes dst = MakeStrip(Grid(1, 6), 1, 1, 255);
  for (int c = 4; c <= 9; ++c) PutSample(src, 1, c, 2, 10 * c);
  for (int c = 1; c <= 6; ++c) PutSample(dst, 1, c, 2, 1);
  WriteFile(Path("src.kif"), src);
  WriteFile(Path("dst.kif"), dst);
  ASSERT_EQ(KIF_Copy(Path("dst.kif").c_str(), 1, Path("src.kif").c_str(), 1, 0), 0);
  const Bytes out = ReadFile(Path("dst.kif"));
  const double expected[] = {1, 1, 1, 40, 50, 60};
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(GetSample(out, 1, c, 2), expected[c - 1]) << "column " << c;
}

// The images of the refusal table, on zone 31: columns 1..4 of Grid, of
// `type`, as strips; or 8-bit and tiled, with one tile record over columns
// 1..4 or none.
Bytes Strip(int type) {
  Bytes b = MakeStrip(Grid(1, 4), type, 0, 255);
  b.i32(1280 + 84, 31);
  return b;
}

Bytes Tiled(Head h, double vmin, double vmax, bool with_tile) {
  h.line_bytes = 0;
  Bytes b = MakeStrip(h, 1, vmin, vmax);
  b.i32(1280 + 84, 31);
  if (with_tile) kiftest::AppendTile(b, 0, 1, 4, 2, 3, 4, std::vector<std::uint8_t>(8, 9));
  return b;
}

// A refused copy leaves both files as they were, and makes none: neither
// the destination's records (it takes the source's when its channel has no
// data, a wider valid range when it has) nor its samples are written, and
// a version 3.0 file is not upgraded. Every check whose answer is known
// before the first write is made before it: the files, georeferences and
// types, then whatever refuses the strips (a tiled destination, a tiled
// source without a tile record, strips of not one source sample).
TEST_F(KifCopy, RefusalsWriteNothing) {
  // The destination's channel block moved to 3000 bytes before the file's
  // end: its header, look-up table and names lie inside, its comments,
  // classes and product records do not, so it cannot take the source's
  // records.
  const auto cut_block = [](Bytes& b) {
    const std::size_t at = b.size() - 3000;
    for (std::size_t i = 0; i < 256; ++i) b.u8(at + i, b.get<std::uint8_t>(ChanAt(1) + i));
    b.u8(at + 132, 0);  // a channel without data takes every record
    b.i32(228, static_cast<std::int32_t>(at));
  };
  const auto zone_32 = [](Bytes& b) { b.i32(1280 + 84, 32); };
  struct Case {
    const char* what;
    void (*src_edit)(Bytes&);
    void (*dst_edit)(Bytes&);
    unsigned flags;
    int rc;
    const char* src_name = "src.kif";
  } cases[] = {
      {"zone differs", zone_32, nullptr, 0, -6},
      {"type differs", [](Bytes& b) { b = Strip(3); }, nullptr, 0, -6},
      {"destination block cut short", nullptr, cut_block, 0, -22},
      {"tiled destination", nullptr, [](Bytes& b) { b = Tiled(Grid(1, 4), 0, 255, true); }, 0, -6},
      {"tiled destination, flags 2", nullptr, [](Bytes& b) { b = Tiled(Grid(1, 4), 0, 255, true); }, 2, -6},
      {"tiled destination without a tile record, flags 1", nullptr,
       [](Bytes& b) { b = Tiled(Grid(1, 4), 0, 255, false); }, 1, -22},
      {"tiled destination with data, the source's range wider", nullptr,
       [](Bytes& b) {
         b = Tiled(Grid(1, 4), 10, 200, true);
         b.u8(ChanAt(1) + 132, 1);
       },
       0, -6},
      {"tiled source without a tile record", [](Bytes& b) { b = Tiled(Grid(1, 4), 0, 255, false); }, nullptr, 0, -22},
      {"source cells far finer than the destination's: no strip holds one source sample",
       [](Bytes& b) {
         // A tiled source over the destination's cells, 70,000 columns to
         // each of them: a strip of one sample needs more than the buffer.
         Head h = Grid(70000, 630000);
         h.cell_x = 2.0 / 70000;
         b = Tiled(h, 0, 255, false);
         kiftest::AppendTile(b, 0, 70000, 70001, 2, 3, 2, std::vector<std::uint8_t>(4, 9));
       },
       nullptr, 0, -3},
      {"version 3.0 destination, source missing", nullptr,
       [](Bytes& b) { kiftest::MakeVersion30(b, 1, {.title = "Mask", .valid_max = 255}); }, 0, -21, "missing.kif"},
      {"version 3.0 destination, zone differs", zone_32,
       [](Bytes& b) { kiftest::MakeVersion30(b, 1, {.title = "Mask", .valid_max = 255}); }, 0, -6},
      {"version 3.0 source, zone differs",
       [](Bytes& b) {
         b.i32(1280 + 84, 32);
         kiftest::MakeVersion30(b, 1, {.title = "Depth", .valid_max = 255});
       },
       nullptr, 0, -6},
      {"version 3.0 destination whose 16-bit Loads would become 32-bit integers", [](Bytes& b) { b = Strip(6); },
       [](Bytes& b) {
         b = Strip(4);
         kiftest::MakeVersion30(b, 1, {.title = "Loads", .valid_max = 255});
       },
       0, -22},
      {"version 3.0 destination whose float Loads become 32-bit integers, float source",
       [](Bytes& b) { b = Strip(7); },
       [](Bytes& b) {
         b = Strip(7);
         kiftest::MakeVersion30(b, 1, {.title = "Loads", .valid_max = 255});
       },
       0, -6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    krv_testing::TempFolder folder;
    Bytes src = Strip(1);
    Bytes dst = Strip(1);
    PutSample(src, 1, 2, 2, 77);
    if (c.src_edit) c.src_edit(src);
    if (c.dst_edit) c.dst_edit(dst);
    // Records the destination would take.
    src.text(ChanAt(1) + 32, "Depth");
    src.i16(ChanAt(1) + 256 + 2 * 10, 1234);
    WriteFile(folder / "src.kif", src);
    WriteFile(folder / "dst.kif", dst);
    const auto before = krv_testing::SnapshotFolder(folder.path());
    EXPECT_EQ(KIF_Copy((folder / "dst.kif").c_str(), 1, (folder / c.src_name).c_str(), 1, c.flags), c.rc);
    EXPECT_EQ(krv_testing::SnapshotFolder(folder.path()), before);
  }
}

// Images that do not meet copy no cells, so nothing refuses the strips: the
// destination takes the records, tiled or not.
TEST_F(KifCopy, ImagesThatDoNotMeetTakeOnlyTheRecords) {
  Bytes src = MakeStrip(Grid(11, 14), 1, 0, 255);
  src.i32(1280 + 84, 31);
  src.text(ChanAt(1) + 32, "Depth");
  WriteFile(Path("src.kif"), src);
  WriteFile(Path("dst.kif"), Tiled(Grid(1, 4), 0, 255, false));
  ASSERT_EQ(KIF_Copy(Path("dst.kif").c_str(), 1, Path("src.kif").c_str(), 1, 0), 0);
  EXPECT_EQ(ReadFile(Path("dst.kif")).textAt(ChanAt(1) + 32, 32), "Depth");
}

TEST_F(KifCopy, ChannelWithoutDataTakesTheSourceRecordsOneWithDataWidensItsRange) {
  Bytes src = MakeStrip(Grid(1, 4), 1, 5, 200);
  src.text(ChanAt(1) + 32, "Depth");
  src.i16(ChanAt(1) + 256 + 2 * 10, 1234);         // red plane, entry 10
  src.text(ChanAt(1) + 2560, "source comments");
  src.i16(ChanAt(1) + 216, 1);                      // one thematic class
  src.f64(ChanAt(1) + 6656 + 8, 42.5);
  src.u8(ChanAt(1) + 12800 + 7, 0x5A);              // product records
  for (std::uint8_t has_data : {0, 1}) {
    SCOPED_TRACE("has_data " + std::to_string(has_data));
    Bytes dst = MakeStrip(Grid(1, 4), 1, 2, 100);
    dst.text(ChanAt(1) + 32, "Mask");
    dst.u8(ChanAt(1) + 132, has_data);
    WriteFile(Path("src.kif"), src);
    WriteFile(Path("dst.kif"), dst);
    ASSERT_EQ(KIF_Copy(Path("dst.kif").c_str(), 1, Path("src.kif").c_str(), 1, 0), 0);
    const Bytes out = ReadFile(Path("dst.kif"));
    const std::size_t at = ChanAt(1);
    if (has_data == 0) {
      EXPECT_EQ(out.textAt(at + 32, 32), "Depth");
      EXPECT_EQ(out.get<double>(at + 192), 5);
      EXPECT_EQ(out.get<double>(at + 200), 200);
      EXPECT_EQ(out.get<std::int16_t>(at + 256 + 20), 1234);
      EXPECT_EQ(out.textAt(at + 2560, 1024), "source comments");
      EXPECT_EQ(out.get<double>(at + 6656 + 8), 42.5);
      EXPECT_EQ(out.get<std::uint8_t>(at + 12800 + 7), 0x5A);
    } else {
      EXPECT_EQ(out.textAt(at + 32, 32), "Mask");
      EXPECT_EQ(out.get<double>(at + 192), 2);
      EXPECT_EQ(out.get<double>(at + 200), 200);
      EXPECT_EQ(out.get<std::int16_t>(at + 256 + 20), 0);
    }
  }
}

// Images whose last row and column are the largest a header can hold: the
// copy steps past the window's end and stops after every cell.
TEST_F(KifCopy, CopiesUpToTheLargestLimits) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  Head h = Grid(kMax - 3, kMax);
  h.first_row = kMax - 1, h.last_row = kMax;
  Bytes src = MakeStrip(h, 4, -1000, 1000);
  Bytes dst = MakeStrip(h, 4, -1000, 1000);
  for (int i = 0; i < 4; ++i) {
    PutSample(src, 1, kMax - 3 + i, kMax - 1, 10 + i);
    PutSample(src, 1, kMax - 3 + i, kMax, 20 + i);
  }
  PutSample(dst, 1, kMax, kMax, 99);  // kept: flag 1 keeps the destination where the source is empty
  PutSample(src, 1, kMax, kMax, 0);
  WriteFile(Path("src.kif"), src);
  WriteFile(Path("dst.kif"), dst);
  ASSERT_EQ(KIF_Copy(Path("dst.kif").c_str(), 1, Path("src.kif").c_str(), 1, 1), 0);
  const Bytes out = ReadFile(Path("dst.kif"));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(GetSample(out, 1, kMax - 3 + i, kMax - 1), 10 + i);
    EXPECT_EQ(GetSample(out, 1, kMax - 3 + i, kMax), i < 3 ? 20 + i : 99);
  }
}

// ---------------------------------------------------------------------------
// Extraction

class KifExtract : public kiftest::TempDir {
 protected:
  // A 16-bit source of columns 3..22, rows 5..16, cell 2 x 3, every cell
  // holding its own value, with a label file named in its channel.
  void SetUp() override {
    Head h;
    h.first_col = 3, h.last_col = 22, h.first_row = 5, h.last_row = 16;
    h.origin_x = 1000, h.origin_y = 9000, h.cell_x = 2, h.cell_y = 3;
    Bytes b = MakeStrip(h, 3, 0, 65535);
    for (int r = 5; r <= 16; ++r)
      for (int c = 3; c <= 22; ++c) PutSample(b, 1, c, r, r * 100 + c);
    b.text(ChanAt(1) + 32, "Backscatter");
    b.u8(ChanAt(1) + 251, 1);
    b.text(ChanAt(1) + 1792, "/data/survey.ZRB_VLB");
    WriteFile(src_, b);
  }
  // Map x of column c's centre, map y of row r's centre.
  static double X(int c) { return 1000 + 2.0 * c; }
  static double Y(int r) { return 9000 - 3.0 * r; }

  std::string src_ = Path("source.kif");
  std::string dst_ = Path("window.kif");
  plat::ScopedRecordingPresenter boxes_;
};

TEST_F(KifExtract, MatchesGdalTranslateOfTheSameWindow) {
  KRV_NEED_TOOLS({"gdal_translate", "gdal-bin"}, {"gdalinfo", "gdal-bin"});
  ASSERT_TRUE(kiftest::WriteRawVrt(Path("source.vrt"), src_, "UInt16"));
  struct Window {
    const char* what;
    double top, left, right, bottom;
    int c0, c1, r0, r1;  // the cells gdal_translate cuts
  } windows[] = {
      {"inner window, edges near cell edges", Y(7) + 1.4, X(6) - 0.9, X(10) + 0.9, Y(9) - 1.4, 6, 10, 7, 9},
      {"one cell", Y(12) + 1.4, X(15) - 0.9, X(15) + 0.9, Y(12) - 1.4, 15, 15, 12, 12},
      {"clamped at the top left", Y(1), X(-4), X(4), Y(6), 3, 4, 5, 6},
      {"larger than the image", Y(0), X(0), X(40), Y(40), 3, 22, 5, 16},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.what);
    ASSERT_EQ(DllImage_Extract(nullptr, src_.c_str(), dst_.c_str(), 1, w.top, w.left, w.right, w.bottom), 0);
    const Bytes out = ReadFile(dst_);
    EXPECT_EQ(out.get<std::int32_t>(32), w.c0);
    EXPECT_EQ(out.get<std::int32_t>(36), w.c1);
    EXPECT_EQ(out.get<std::int32_t>(40), w.r0);
    EXPECT_EQ(out.get<std::int32_t>(44), w.r1);
    EXPECT_EQ(out.get<std::int32_t>(48), 1);
    EXPECT_EQ(out.textAt(ChanAt(1) + 1792, 256), "/data/survey.ZRB_VLB");
    EXPECT_EQ(out.get<std::uint8_t>(ChanAt(1) + 251), 1);

    ASSERT_TRUE(kiftest::WriteRawVrt(Path("window.vrt"), dst_, "UInt16"));
    std::ostringstream srcwin;
    srcwin << w.c0 - 3 << " " << w.r0 - 5 << " " << w.c1 - w.c0 + 1 << " " << w.r1 - w.r0 + 1;
    kiftest::RunCommand("gdal_translate -q -of VRT -srcwin " + srcwin.str() + " '" + Path("source.vrt") + "' '" +
                        Path("gdal.vrt") + "'");
    // The geotransform and the checksum of band 1, as gdalinfo prints them.
    auto info = [&](const std::string& file) {
      return kiftest::RunCommand("gdalinfo -checksum '" + file + "' | grep -E 'Origin|Pixel Size|Checksum'");
    };
    EXPECT_EQ(info(Path("window.vrt")), info(Path("gdal.vrt")));
    ASSERT_EQ(std::remove(dst_.c_str()), 0);
  }
  EXPECT_TRUE(boxes_.calls().empty());
}

// A refused extraction makes no file and changes none: a version 3.0
// source is upgraded only once its window and data type pass.
TEST_F(KifExtract, RefusedWindowsCreateNothing) {
  const Bytes source = ReadFile(src_);
  const auto version_30 = [](Bytes& b) { kiftest::MakeVersion30(b, 1, {.title = "Backscatter", .valid_max = 65535}); };
  const auto unknown_type_30 = [](Bytes& b) {
    kiftest::MakeVersion30(b, 1, {.title = "Backscatter", .valid_max = 65535});
    b.i16(52, 9);  // the main header's data type, which a 3.0 channel takes
  };
  struct Case {
    const char* what;
    double top, left, right, bottom;
    void (*edit)(Bytes&) = nullptr;  // of the source
    int rc = -2;
    std::string text = "Wrong input Parameters";
  } cases[] = {
      {"wholly left of the image", Y(8), X(-10), X(1), Y(10)},
      {"wholly below the image", Y(20), X(5), X(8), Y(30)},
      {"right before left", Y(8), X(10), X(6), Y(10)},
      {"bottom above top", Y(10), X(6), X(10), Y(8)},
      // Equal edges make an empty window too, as given or after clamping.
      {"right edge on the left edge", Y(8), X(10), X(10), Y(10)},
      {"bottom on the top", Y(8), X(6), X(10), Y(8)},
      {"a single point", Y(12), X(15), X(15), Y(12)},
      {"right edge on the first column", Y(8), X(-10), X(3), Y(10)},
      {"bottom on the first row", Y(0), X(6), X(10), Y(5)},
      {"not a number", std::nan(""), X(6), X(10), Y(10)},
      {"wholly left of a version 3.0 image", Y(8), X(-10), X(1), Y(10), version_30},
      {"a version 3.0 image of an unknown data type", Y(7), X(6), X(10), Y(9), unknown_type_30, -6,
       "Unable to Read File Header in :" + src_ + " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = source;
    if (c.edit) c.edit(b);
    WriteFile(src_, b);
    const auto before = krv_testing::SnapshotFolder(dir_);
    boxes_.clear();
    EXPECT_EQ(DllImage_Extract(nullptr, src_.c_str(), dst_.c_str(), 1, c.top, c.left, c.right, c.bottom), c.rc);
    ASSERT_EQ(boxes_.calls().size(), 1u);
    EXPECT_EQ(boxes_.calls()[0].text, c.text);
    EXPECT_EQ(boxes_.calls()[0].caption, "Krv_Main Error");
    EXPECT_EQ(krv_testing::SnapshotFolder(dir_), before) << "no file is made or changed, none left";
  }
}

TEST_F(KifExtract, AnExistingFileIsKeptUnlessTheNewOneIsComplete) {
  const Bytes old = MakeStrip(Head{}, 1, 0, 255);
  struct Case {
    const char* what;
    int answer;
    double right;
    int result;
    bool replaced;
  } cases[] = {
      {"declined", IDNO, X(10), 0, false},
      {"accepted, window refused", IDYES, X(1), -2, false},
      {"accepted", IDYES, X(10), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dst_, old);
    boxes_.clear();
    boxes_.answer(c.answer);
    EXPECT_EQ(DllImage_Extract(nullptr, src_.c_str(), dst_.c_str(), 1, Y(7), X(6), c.right, Y(9)), c.result);
    ASSERT_FALSE(boxes_.calls().empty());
    EXPECT_EQ(boxes_.calls()[0].text, "File " + dst_ + " already exists. Overwrite it ?");
    const Bytes now = ReadFile(dst_);
    EXPECT_EQ(now.data() != old.data(), c.replaced);
    if (c.replaced) {
      EXPECT_EQ(now.get<std::int32_t>(36), 10);
    }
  }
}

TEST_F(KifExtract, AWindowOfTheSourceOverTheSourceItselfReplacesIt) {
  boxes_.answer(IDYES);
  ASSERT_EQ(DllImage_Extract(nullptr, src_.c_str(), src_.c_str(), 1, Y(7), X(6), X(10), Y(9)), 0);
  const Bytes out = ReadFile(src_);
  EXPECT_EQ(out.get<std::int32_t>(32), 6);
  EXPECT_EQ(GetSample(out, 1, 8, 8), 808);
}

// The rows of a tiled source are copied in pieces of a fixed size, so that
// a source declaring a row far wider than it holds costs no row-sized
// buffer; tiles across a piece's edge and at the row's end land whole.
TEST_F(KifExtract, AWideTiledRowIsCopiedInPieces) {
  constexpr std::int32_t kWidth = 2 * 1024 * 1024 + 7;  // 16 MiB of doubles in one row
  Head h;
  h.first_col = 1, h.last_col = kWidth, h.first_row = 1, h.last_row = 2;
  h.origin_x = 0, h.origin_y = 10, h.line_bytes = 0;
  Bytes b = MakeStrip(h, 8, -100, 100);
  auto tile = [&](std::size_t prev, std::int32_t c0, std::int32_t c1, double base) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(c1 - c0 + 1) * 8 * 2);
    for (std::size_t i = 0; i < data.size() / 8; ++i) {
      const double v = base + static_cast<double>(i);
      std::memcpy(&data[i * 8], &v, 8);
    }
    return kiftest::AppendTile(b, prev, c0, c1, 1, 2, (c1 - c0 + 1) * 8, data);
  };
  const std::int32_t edge = static_cast<std::int32_t>(kif::kPieceSamples);  // last column of the first piece
  const std::size_t first = tile(0, edge - 2, edge + 2, 1);                   // 5 columns over the edge
  tile(first, kWidth - 1, kWidth, 50);                                       // the last two columns
  WriteFile(src_, b);

  const kiftest::PeakGrowth peak;
  ASSERT_EQ(DllImage_Extract(nullptr, src_.c_str(), dst_.c_str(), 1, 20, -10, kWidth + 10, -20), 0);
  const long grown_kb = peak.kb();
  EXPECT_LT(grown_kb, 8 * 1024) << "no buffer as wide as the row";
  const Bytes out = ReadFile(dst_);
  EXPECT_EQ(out.get<std::int32_t>(36), kWidth);
  const double bg = -std::numeric_limits<double>::max();
  EXPECT_EQ(GetSample(out, 1, edge - 3, 1), bg);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(GetSample(out, 1, edge - 2 + k, 1), 1 + k) << "row 1, column " << edge - 2 + k;
    EXPECT_EQ(GetSample(out, 1, edge - 2 + k, 2), 6 + k) << "row 2, column " << edge - 2 + k;
  }
  EXPECT_EQ(GetSample(out, 1, edge + 3, 2), bg);
  EXPECT_EQ(GetSample(out, 1, kWidth - 2, 2), bg);
  EXPECT_EQ(GetSample(out, 1, kWidth - 1, 1), 50);
  EXPECT_EQ(GetSample(out, 1, kWidth, 2), 53);
  EXPECT_TRUE(boxes_.calls().empty());
}

TEST_F(KifExtract, AMissingSourceIsShownAndCreatesNothing) {
  const std::string missing = Path("missing.kif");
  EXPECT_EQ(DllImage_Extract(nullptr, missing.c_str(), dst_.c_str(), 1, Y(7), X(6), X(10), Y(9)), -21);
  ASSERT_EQ(boxes_.calls().size(), 1u);
  EXPECT_EQ(boxes_.calls()[0].text, "Unable to Open File:" + missing + " ");
  EXPECT_FALSE(kiftest::Exists(dst_));
}

}  // namespace
