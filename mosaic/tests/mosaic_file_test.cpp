// Mosaic files: new run mosaics and fixed-extent strip mosaics byte by byte,
// opening existing mosaics for a merge, refusing files that do not fit, and
// reading the results back through C_KIF and kifutil.
#include "mosaic/mosaic_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "gis/raster/kif_access.h"
#include "gis/raster/kif_file.h"
#include "kifutil/kif_records.h"
#include "mosaic/tests/mosaic_test_support.h"
#include "platform/base/msgbox.h"
#include "platform/base/trace.h"

namespace {

using namespace mosaictest;
using mosaic::CreateMosaicKif;
using mosaic::MosaicFileDialog;
using mosaic::OpenMosaicKif;
using mosaic::OpenOrCreateMosaic;

// The main header of a side-scan mosaic as it must be, at literal offsets.
Bytes ExpectedHeader(int first_col, int last_col, int first_row, int last_row, double cell, int line_bytes,
                     int depth_range) {
  // Starting from zeros means that bytes not set below are compared too, so stray data in a gap
  // fails the test. Literal offsets are used instead of KIF_HEAD, so a shifted struct field cannot
  // shift the expectation with it.
  Bytes b(256, 0);
  PutText(b, 0, "Kor-V Image");
  PutText(b, 16, "3.1");
  PutText(b, 24, "i86");
  le::put<std::int32_t>(b.data(), 32, first_col);
  le::put<std::int32_t>(b.data(), 36, last_col);
  le::put<std::int32_t>(b.data(), 40, first_row);
  le::put<std::int32_t>(b.data(), 44, last_row);
  le::put<std::int32_t>(b.data(), 48, 1);
  le::put<std::int16_t>(b.data(), 52, 1);
  le::put<std::int16_t>(b.data(), 54, 1);
  // The origin lies half a cell outside the 21,000,000 m limit, west for x and north for y. With
  // cells of 0.5 that gives -21000000.25 and 21000000.25. Column c then has its centre at origin +
  // c * cell, and rows count southwards from the y origin.
  le::put<double>(b.data(), 56, -21000000.0 - cell / 2);
  le::put<double>(b.data(), 64, 21000000.0 + cell / 2);
  le::put<double>(b.data(), 72, cell);
  le::put<double>(b.data(), 80, cell);
  PutText(b, 88, "Easting");
  PutText(b, 120, "Northing");
  PutText(b, 152, "meters");
  PutText(b, 184, "meters");
  b[216] = 2;
  // The blocks follow each other without gaps: comments at 256, georeference at 1280, reserved
  // bytes at 1792, channel block at 3072. That block is 13312 bytes long, so cell data starts at
  // 3072 + 13312 = 16384. A change to one of these numbers has to be carried through to the
  // others.
  le::put<std::int32_t>(b.data(), 220, 16384);
  // 0 marks a mosaic that grows by tiles; a strip mosaic has the bytes of one stored row here.
  le::put<std::int32_t>(b.data(), 224, line_bytes);
  le::put<std::int32_t>(b.data(), 228, 3072);
  le::put<std::int32_t>(b.data(), 232, 13312);
  le::put<std::int32_t>(b.data(), 236, 256);
  le::put<std::int32_t>(b.data(), 240, 1280);
  le::put<std::int32_t>(b.data(), 244, 1792);
  le::put<std::int32_t>(b.data(), 248, 2);
  le::put<std::int32_t>(b.data(), 252, depth_range);
  return b;
}

// Everything from the comment block to the end of the channel block.
void ExpectSideScanBlocks(const Bytes& f, const GEO_REC& geo) {
  // Guards the indexing below. A failed ASSERT leaves this helper but not the test that called it,
  // so callers check the file size themselves first.
  ASSERT_GE(f.size(), 16384u);
  for (std::size_t i = 256; i < 1280; ++i) ASSERT_EQ(f[i], ' ') << "comment byte " << i;
  EXPECT_EQ(std::memcmp(f.data() + 1280, &geo, 512), 0);
  for (std::size_t i = 1792; i < 3072; ++i) ASSERT_EQ(f[i], 0) << "reserved byte " << i;

  // The first 256 bytes of the channel block, again built from zeros so that unset fields are
  // compared as well. Offsets here count from the start of the block, not of the file.
  Bytes head(256, 0);
  PutText(head, 0, "NARIX GEO_ENCODE");
  le::put<std::int16_t>(head.data(), 128, 1);
  le::put<std::int16_t>(head.data(), 130, 1);
  le::put<double>(head.data(), 152, 1.0);
  le::put<double>(head.data(), 192, 1.0);
  le::put<double>(head.data(), 200, 255.0);
  le::put<std::int16_t>(head.data(), 208, 2);
  EXPECT_EQ(Bytes(f.begin() + 3072, f.begin() + 3072 + 256), head);
  // Three tables of 256 two-byte entries, each mapping k to itself. The last entry, plane 2 and k
  // 255, sits at 3328 + 767 * 2 = 4862 and ends at 4864, which is 3072 + 1792, where the names
  // begin.
  for (int plane = 0; plane < 3; ++plane) {
    for (int k = 0; k < 256; ++k) ASSERT_EQ(le::i16(f.data(), 3072 + 256 + (plane * 256 + k) * 2), k);
  }
  for (std::size_t i = 3072 + 1792; i < 3072 + 2560; ++i) ASSERT_EQ(f[i], 0) << "names byte " << i;
  // Comment areas are filled with spaces, unlike the reserved and name areas around them, which
  // are zero.
  for (std::size_t i = 3072 + 2560; i < 3072 + 3584; ++i) ASSERT_EQ(f[i], ' ') << "channel comment byte " << i;
  for (std::size_t i = 3072 + 3584; i < 16384; ++i) ASSERT_EQ(f[i], 0) << "channel block byte " << i;
}

class MosaicFileTest : public ::testing::Test {
 protected:
  // Settings whose mosaic covers a fixed 100 x 50 area, west edge 1000 and
  // north edge 5000, in cells of `cell`.
  static auto FixedArea(float cell) {
    // Width and height are measured from the west and north edges, so the area ends at x 1100 and
    // y 4950. The extent mode stays as MakeSetup left it; a test that wants the run creator to use
    // this area sets extent_mode to 0 itself.
    auto s = MakeSetup(cell);
    s->x_min = 1000;
    s->width = 100;
    s->y_max = 5000;
    s->height = 50;
    return s;
  }
  // The main header: the first 256 bytes of a file.
  static Bytes MainHeader(const Bytes& f) { return Bytes(f.begin(), f.begin() + 256); }

  TempDir dir_;
  plat::ScopedRecordingPresenter boxes_;
};

TEST_F(MosaicFileTest, ARunMosaicStartsEmptyOnTheWorldGrid) {
  const std::string path = dir_.file("run.ZRB_QIF");
  auto s = MakeSetup(0.5f);
  s->x_min = 7;  // an earlier extent is forgotten
  KIF_HEAD image;
  // Filled with a pattern so that the comparison with the file's first 256 bytes fails if some
  // part of the image is left unwritten.
  std::memset(&image, 0xAB, sizeof image);
  ASSERT_EQ(CreateMosaicKif(path.c_str(), s.get(), 2, &image), 0);

  const Bytes f = ReadFile(path);
  // Headers alone: a growing mosaic has no cell data until something is painted.
  ASSERT_EQ(f.size(), 16384u);
  EXPECT_EQ(MainHeader(f), ExpectedHeader(0, 0, 0, 0, 0.5, 0, 0));
  ExpectSideScanBlocks(f, s->mosaic_georec);
  EXPECT_EQ(std::memcmp(&image, f.data(), 256), 0);

  EXPECT_EQ(s->origin_x, -21000000.25);
  EXPECT_EQ(s->origin_y, 21000000.25);
  EXPECT_EQ(s->first_col, 0);
  EXPECT_EQ(s->last_col, 0);
  EXPECT_EQ(s->first_row, 0);
  EXPECT_EQ(s->last_row, 0);
  EXPECT_EQ(s->data_offset, 16384);
  EXPECT_EQ(s->line_bytes, 0);
  EXPECT_EQ(s->x_min, -21000000.25);
  EXPECT_EQ(s->x_max, -21000000.25);
  EXPECT_EQ(s->y_min, 21000000.25);
  EXPECT_EQ(s->y_max, 21000000.25);
  // The extent is measured between cell centres while cols and rows count cells. With all limits
  // at 0 the width is 0, yet cols is 0 - 0 + 1 = 1. Code that tests for an empty mosaic cannot
  // rely on cols being 0.
  EXPECT_EQ(s->width, 0);
  EXPECT_EQ(s->height, 0);
  EXPECT_EQ(s->cols, 1);
  EXPECT_EQ(s->rows, 1);
  EXPECT_EQ(s->n_channels, 1);
  EXPECT_EQ(s->bytes_per_sample, 1);
  EXPECT_EQ(s->data_type, 1);
  EXPECT_EQ(s->scale_offset, 0);
  EXPECT_EQ(s->scale_divisor, 1);
  // The float nearest to -3276.7, written out exactly because the value is compared after widening
  // to double.
  EXPECT_EQ(double(s->depth_min), -3276.699951171875);
  EXPECT_EQ(double(s->depth_max), 0);
  EXPECT_TRUE(boxes_.calls().empty());
}

TEST_F(MosaicFileTest, DepthRangeCodeGoesToTheHeaderAndSetsTheDepthLimits) {
  struct Case {
    int code;
    double depth_min;  // expected; 99 = left as it was
  } cases[] = {{0, -3276.699951171875}, {1, -6553.39990234375}, {5, 99}};
  // Code 5 shows that a code without limits of its own is still written to the header, while both
  // depth limits keep the caller's values. The 99 in the table serves as that marker and also
  // selects 98 as the expected maximum.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string path = dir_.file("depth" + std::to_string(c.code));
    auto s = MakeSetup(2.0f);
    s->depth_range_code = c.code;
    s->depth_min = 99;
    s->depth_max = 98;
    // The header image is optional; passing null is accepted.
    ASSERT_EQ(CreateMosaicKif(path.c_str(), s.get(), 2, nullptr), 0);
    EXPECT_EQ(le::i32(ReadFile(path).data(), 252), c.code);
    EXPECT_EQ(double(s->depth_min), c.depth_min);
    EXPECT_EQ(double(s->depth_max), c.depth_min == 99 ? 98 : 0);
  }
}

TEST_F(MosaicFileTest, AFixedExtentStripMosaicCoversItsAreaWithEmptyCells) {
  const std::string path = dir_.file("fixed.ZRB_QIF");
  auto s = FixedArea(1.0f);
  s->extent_mode = 0;
  // Set to 1 so that the header's 0 and the limit of -3276.7 checked below prove that the code is
  // ignored here.
  s->depth_range_code = 1;  // not used by this creator
  ASSERT_EQ(DLLCreateSideScanKif(path.c_str(), s.get()), 0);

  const Bytes f = ReadFile(path);
  // 51 rows of 512 bytes after the headers: 16384 + 26112 = 42496. A row holds 101 one-byte cells,
  // the rest of its 512 bytes is padding.
  ASSERT_EQ(f.size(), 42496u);
  EXPECT_EQ(MainHeader(f),
            ExpectedHeader(21001001, 21001101, 20995001, 20995051, 1.0, 512, 0));
  ExpectSideScanBlocks(f, s->mosaic_georec);
  for (std::size_t i = 16384; i < f.size(); ++i) ASSERT_EQ(f[i], 0) << "cell byte " << i;

  // This creator reports the plain edges, 5000 - 50 and 1000 + 100, whereas CreateMosaicKif
  // reports cell centres for the same area.
  EXPECT_EQ(s->y_min, 4950);
  EXPECT_EQ(s->x_max, 1100);
  EXPECT_EQ(double(s->depth_min), -3276.699951171875);
  EXPECT_EQ(double(s->depth_max), 0);
  EXPECT_EQ(s->data_type, 1);
  EXPECT_EQ(s->n_channels, 1);
  // The cell limits stay the caller's.
  EXPECT_EQ(s->first_col, 0);
  EXPECT_EQ(s->last_row, 0);
}

TEST_F(MosaicFileTest, TheRunCreatorMakesTheSameStripFileForAFixedExtentAndReportsItsGeometry) {
  const std::string path = dir_.file("fixed_run.ZRB_QIF");
  auto s = FixedArea(1.0f);
  // Mode 0 makes the run creator honour the extent; in mode 2 it starts an empty, growing mosaic.
  s->extent_mode = 0;
  ASSERT_EQ(CreateMosaicKif(path.c_str(), s.get(), 2, nullptr), 0);
  const Bytes f = ReadFile(path);
  ASSERT_EQ(f.size(), 42496u);
  EXPECT_EQ(MainHeader(f),
            ExpectedHeader(21001001, 21001101, 20995001, 20995051, 1.0, 512, 0));
  // With the x origin at -21000000.5, the west edge 1000 lies at 21001000.5 cells and becomes
  // column 21001001; the east edge 1100 becomes 21001101. Both ends are included, hence 101
  // columns for a width of 100, and likewise 51 rows for a height of 50.
  EXPECT_EQ(s->first_col, 21001001);
  EXPECT_EQ(s->last_col, 21001101);
  EXPECT_EQ(s->first_row, 20995001);
  EXPECT_EQ(s->last_row, 20995051);
  EXPECT_EQ(s->cols, 101);
  EXPECT_EQ(s->rows, 51);
  EXPECT_EQ(s->line_bytes, 512);
  // The extent runs from the centres of the corner cells.
  EXPECT_EQ(s->x_min, 1000.5);
  // Column 21001101 gives 21001101 - 21000000.5 = 1100.5. Southwards, row 20995051 gives
  // 21000000.5 - 20995051 = 4949.5.
  EXPECT_EQ(s->x_max, 1100.5);
  EXPECT_EQ(s->y_max, 4999.5);
  EXPECT_EQ(s->y_min, 4949.5);
}

TEST_F(MosaicFileTest, BadCellSizesOrExtentsCreateNoFile) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first four cases have a bad cell size, which no creator accepts. The others have a bad
  // extent, which matters just where an extent is used. In the last one 3e6 / 1e-3 asks for 3e9
  // columns, more than the 2147483647 a 32-bit index can hold.
  struct Case {
    const char* name;
    float cell_x, cell_y;
    double x_min, width, y_max, height;
    bool growing_fails;  // the run creator ignores the extent of a growing mosaic
  } cases[] = {
      {"cell_y 0", 1, 0, 1000, 100, 5000, 50, true},
      {"cell_x 0", 0, 1, 1000, 100, 5000, 50, true},
      {"negative cell", 1, -1, 1000, 100, 5000, 50, true},
      {"NaN cell", nan, 1, 1000, 100, 5000, 50, true},
      {"west of the grid", 1, 1, -21000002, 10, 5000, 50, false},
      {"north of the grid", 1, 1, 1000, 10, 21000002, 10, false},
      {"negative height", 1, 1, 1000, 10, 5000, -10, false},
      {"negative width", 1, 1, 1000, -10, 5000, 10, false},
      {"more columns than the indices hold", 1e-3f, 1, 1000, 3e6, 5000, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file("bad.ZRB_QIF");
    // Creator 0 is the strip creator called directly, 1 the run creator with a fixed extent, 2 the
    // run creator with a growing mosaic.
    for (int creator = 0; creator < 3; ++creator) {
      // Built anew for each creator, because a successful creation writes its geometry back into
      // the setup.
      auto s = MakeSetup(1.0f);
      s->cell_x = c.cell_x;
      s->cell_y = c.cell_y;
      s->x_min = c.x_min;
      s->width = c.width;
      s->y_max = c.y_max;
      s->height = c.height;
      int rc;
      if (creator == 0) {
        rc = DLLCreateSideScanKif(path.c_str(), s.get());
      } else {
        s->extent_mode = creator == 1 ? 0 : 2;
        rc = CreateMosaicKif(path.c_str(), s.get(), 2, nullptr);
      }
      if (creator == 2 && !c.growing_fails) {
        EXPECT_EQ(rc, 0);
        // The path is shared by all cases, so a file left here would make the next case's
        // FileExists check fail.
        std::remove(path.c_str());
        continue;
      }
      EXPECT_EQ(rc, -1) << "creator " << creator;
      // A refusal must not leave an empty or half-written file behind either.
      EXPECT_FALSE(plat::FileExists(path)) << "creator " << creator;
    }
  }
}

// Makes a side-scan file of the run's product whose header holds `value`
// (of `width` bytes) at `offset`.
std::function<void(const std::string&)> SideScanWith(std::size_t offset, std::int32_t value, int width) {
  // Captures by value, since the returned function runs long after these parameters are gone.
  return [=](const std::string& p) {
    // Apart from the patched field the file matches what a merge looks for, both in product and in
    // channel kind, so a refusal can be put down to that one field.
    TerrainModel m;
    m.product_flags = 2;
    m.kinds = {"NARIX GEO_ENCODE"};
    m.Write(p);
    Bytes b = ReadFile(p);
    if (width == 2) {
      le::put<std::int16_t>(b.data(), offset, static_cast<std::int16_t>(value));
    } else {
      // Any width other than 2 is written as four bytes.
      le::put<std::int32_t>(b.data(), offset, value);
    }
    WriteFile(p, b);
  };
}

// Files that a merge must not take: each is refused and left as it was,
// unless the run asked to overwrite.
TEST_F(MosaicFileTest, AnExistingFileThatDoesNotFitIsKeptUnlessOverwriteIsAsked) {
  // Each maker writes its file at the given path. The overflow case follows from the size of a
  // channel block: 200000 * 13312 is about 2.66e9, past the 32-bit limit, so the data offset must
  // not be computed in plain int and then believed.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"product 0 from the raster library",
       [](const std::string& p) {
         // Zero-initialised, so the product field stays 0 while size, cell and axis names are
         // filled in plausibly.
         KIF_HEAD t{};
         t.first_col = t.first_row = 1;
         t.last_col = t.last_row = 20;
         t.n_channels = 1;
         t.data_type = 1;
         t.bytes_per_sample = 1;
         t.cell_x = t.cell_y = 1;
         std::strcpy(t.x_name, "Easting");
         std::strcpy(t.y_name, "Northing");
         GEO_REC geo = Georef(kUtm31).rec;
         char comments[1024] = "made elsewhere";
         // KIF_NEW reports success with a positive value. A failure here leaves the lambda, not
         // the test, which then goes on to the merge.
         ASSERT_GT(KIF_NEW(p.c_str(), &t, &geo, comments), 0);
       }},
      {"terrain surface of the same product",
       [](const std::string& p) {
         // Differs from the SideScanWith files in leaving the model's channel kinds at their
         // default, so the product alone must not be enough for a merge.
         TerrainModel m;
         m.product_flags = 2;
         m.Write(p);
       }},
      {"data type 9", SideScanWith(52, 9, 2)},
      {"no channels", SideScanWith(48, 0, 4)},
      {"a channel count whose data offset overflows", SideScanWith(48, 200000, 4)},
      {"cut short", [](const std::string& p) { WriteFile(p, Bytes(100, 7)); }},
      {"not a file of ours", [](const std::string& p) { WriteFile(p, Bytes(20000, 0x41)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file("existing.ZRB_QIF");
    c.make(path);
    // Taken before the merge attempt, so that a refusal which had already touched the file would
    // show.
    const Bytes before = ReadFile(path);

    auto s = MakeSetup(0.5f);
    MosaicFileDialog merge{0, 2, 0};
    EXPECT_EQ(OpenOrCreateMosaic(path.c_str(), s.get(), &merge, nullptr), -1);
    EXPECT_EQ(ReadFile(path), before);

    // The last member is the overwrite flag; the other two are the same as for the merge.
    MosaicFileDialog overwrite{0, 2, 1};
    // A new setup, so that nothing the refused merge may have stored reaches the second attempt.
    s = MakeSetup(0.5f);
    ASSERT_EQ(OpenOrCreateMosaic(path.c_str(), s.get(), &overwrite, nullptr), 0);
    const Bytes after = ReadFile(path);
    // Also proves that the old content is cut off: one of the makers leaves 20000 bytes, more than
    // the new file has.
    ASSERT_EQ(after.size(), 16384u);
    EXPECT_EQ(MainHeader(after), ExpectedHeader(0, 0, 0, 0, 0.5, 0, 0));
    // The next case makes its file at the same path and should find nothing there.
    std::remove(path.c_str());
  }
}

// A merge trusts the header's limits and data area: a file that does not
// hold them is refused and left as it was. A tiled mosaic is sparse, so a
// vast extent over a short chain is a mosaic like any other.
TEST_F(MosaicFileTest, AMergeRefusesAHeaderThatDeclaresMoreThanTheFileHolds) {
  // A line_bytes of 0 means tiled. Strip cases need data_offset + rows * line_bytes within the
  // file: 10 rows of 10 bytes end at 16384 + 100 = 16484, while rows 201 to 300 would need 1000
  // bytes. A line of 9 bytes cannot hold 10 one-byte cells. For tiles, a data offset equal to the
  // file length is fine and means an empty chain.
  struct Case {
    const char* name;
    Declared d;  // columns, rows, line_bytes, data_offset
    std::size_t length;
    int expected;
  } cases[] = {
      {"tiled, empty, as a run makes it", {0, 0, 0, 0, 0, 16384}, 16384, 0},
      {"tiled, a vast extent over a chain without tiles", {1, 2000000000, 1, 2000000000, 0, 16384}, 16384, 0},
      {"strip, every row held", {101, 110, 201, 210, 10, 16384}, 16484, 0},
      {"tiled, first row after the last", {101, 110, 210, 201, 0, 16384}, 16384, -1},
      {"tiled, first column after the last", {110, 101, 201, 210, 0, 16384}, 16384, -1},
      {"strip, first row after the last", {101, 110, 210, 201, 10, 16384}, 16484, -1},
      {"strip, first column after the last", {110, 101, 201, 210, 10, 16384}, 16484, -1},
      {"strip, rows past the end of the file", {101, 110, 201, 300, 10, 16384}, 16484, -1},
      {"strip, a line shorter than its row", {101, 110, 201, 210, 9, 16384}, 16484, -1},
      {"tiled, the chain starting past the end of the file", {101, 110, 201, 210, 0, 2000000000}, 16384, -1},
      {"tiled, the chain starting inside the channel block", {101, 110, 201, 210, 0, 3072}, 16384, -1},
  };
  const std::string made = dir_.file("made.ZRB_QIF");
  ASSERT_EQ(CreateMosaicKif(made.c_str(), MakeSetup(0.5f).get(), 2, nullptr), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case patches a new copy of the same valid file, so its declared numbers are all that
    // differs.
    Bytes f = ReadFile(made);
    c.d.PutInto(f);
    // Strip cases get zero cells up to their length; the tiled ones stay at 16384 bytes.
    f.resize(c.length, 0);
    const std::string path = dir_.file("declared.ZRB_QIF");
    WriteFile(path, f);

    auto s = MakeSetup(0.5f);
    KIF_HEAD image{};
    MosaicFileDialog merge{0, 2, 0};
    EXPECT_EQ(OpenOrCreateMosaic(path.c_str(), s.get(), &merge, &image), c.expected);
    // Holds for accepted files as well: opening for a merge reads but does not write.
    EXPECT_EQ(ReadFile(path), f);
    if (c.expected == 0) {
      // Widened to 64 bits before subtracting, so the expected count cannot overflow whatever
      // limits a new case declares.
      EXPECT_EQ(s->cols, std::int64_t{c.d.last_col} - c.d.first_col + 1);
      EXPECT_EQ(s->rows, std::int64_t{c.d.last_row} - c.d.first_row + 1);
      EXPECT_EQ(std::memcmp(&image, f.data(), sizeof image), 0);
    }
  }
}

TEST_F(MosaicFileTest, AMergeReadsTheGeometryOfAGrownMosaicAndLeavesItsBytes) {
  const std::string path = dir_.file("grown.ZRB_QIF");
  auto s = MakeSetup(0.5f);
  s->depth_range_code = 1;
  ASSERT_EQ(CreateMosaicKif(path.c_str(), s.get(), 2, nullptr), 0);
  // As the painter leaves it: the extent of its tiles in the header.
  Bytes grown = ReadFile(path);
  // Offsets 32 to 44 hold first column, last column, first row and last row, as in ExpectedHeader.
  le::put<std::int32_t>(grown.data(), 32, 42000100);
  le::put<std::int32_t>(grown.data(), 36, 42000199);
  le::put<std::int32_t>(grown.data(), 40, 31000050);
  le::put<std::int32_t>(grown.data(), 44, 31000080);
  // Stands in for painted data after the headers; the comparison below shows it survives the
  // opening.
  grown.resize(grown.size() + 500, 9);
  WriteFile(path, grown);

  auto run = MakeSetup(0.5f);
  // Filled with ones bits so that the zeros checked after the call prove the opening clears this
  // area.
  std::memset(run->reserved2, 0xFF, sizeof run->reserved2);
  KIF_HEAD image{};
  MosaicFileDialog merge{0, 2, 0};
  ASSERT_EQ(OpenOrCreateMosaic(path.c_str(), run.get(), &merge, &image), 0);
  EXPECT_EQ(ReadFile(path), grown);
  EXPECT_EQ(std::memcmp(&image, grown.data(), 256), 0);
  for (std::uint8_t b : run->reserved2) EXPECT_EQ(b, 0);

  EXPECT_EQ(run->first_col, 42000100);
  EXPECT_EQ(run->last_col, 42000199);
  EXPECT_EQ(run->first_row, 31000050);
  EXPECT_EQ(run->last_row, 31000080);
  // Both limits count: 42000199 - 42000100 + 1 = 100 columns and 31000080 - 31000050 + 1 = 31
  // rows.
  EXPECT_EQ(run->cols, 100);
  EXPECT_EQ(run->rows, 31);
  EXPECT_EQ(run->data_offset, 16384);
  EXPECT_EQ(run->line_bytes, 0);
  EXPECT_EQ(run->origin_x, -21000000.25);
  // Works out to 21000050 - 21000000.25 = 49.75, and x_max to 99.25. The width is therefore 49.5,
  // one cell less than 100 columns of 0.5, because it runs from centre to centre.
  EXPECT_EQ(run->x_min, 42000100 * 0.5 - 21000000.25);
  EXPECT_EQ(run->x_max, 42000199 * 0.5 - 21000000.25);
  EXPECT_EQ(run->y_max, 21000000.25 - 31000050 * 0.5);
  EXPECT_EQ(run->y_min, 21000000.25 - 31000080 * 0.5);
  EXPECT_EQ(run->width, run->x_max - run->x_min);
  EXPECT_EQ(run->height, run->y_max - run->y_min);
  EXPECT_EQ(run->scale_divisor, 1.0);
  // Comes from depth code 1 in the file: the second setup was not given that code, so the header
  // decides the limits in a merge.
  EXPECT_EQ(double(run->depth_min), -6553.39990234375);
  EXPECT_EQ(run->n_channels, 1);
  EXPECT_EQ(run->data_type, 1);
}

TEST_F(MosaicFileTest, AMergeTakesTheFilesGeoreferenceWithBlocksPreparedForIt) {
  const std::string path = dir_.file("utm32.ZRB_QIF");
  auto s = MakeSetup(1.0f);
  Georef utm32(kUtm32);
  // The record alone is replaced; the forward and inverse blocks of this setup are left alone. The
  // UTM 32 blocks expected below therefore have to be prepared from the record read out of the
  // file.
  s->mosaic_georec = utm32.rec;
  ASSERT_EQ(CreateMosaicKif(path.c_str(), s.get(), 2, nullptr), 0);

  auto run = MakeSetup(1.0f);  // UTM 31 in the settings
  ASSERT_EQ(OpenMosaicKif(path.c_str(), run.get(), 2, nullptr), 0);
  // All three must change together. A record for zone 32 with blocks still prepared for zone 31
  // would place data in the wrong zone.
  EXPECT_EQ(std::memcmp(&run->mosaic_georec, &utm32.rec, sizeof(GEO_REC)), 0);
  EXPECT_EQ(std::memcmp(&run->mosaic_forward, &utm32.fwd, sizeof(LLNE_PARAMS)), 0);
  EXPECT_EQ(std::memcmp(&run->mosaic_inverse, &utm32.inv, sizeof(LLNE_PARAMS)), 0);
}

TEST_F(MosaicFileTest, AMissingFileIsCreatedAndAMergeOfAnotherKindIsRefused) {
  const std::string path = dir_.file("sub/new.ZRB_QIF");
  auto s = MakeSetup(0.5f);
  MosaicFileDialog merge{0, 2, 0};
  // The parent folder is not created on the way; a missing one makes the call fail.
  EXPECT_EQ(OpenOrCreateMosaic(path.c_str(), s.get(), &merge, nullptr), -1);  // no such folder
  const std::string fresh = dir_.file("new.ZRB_QIF");
  // Asking for a merge where no file exists is no error: an empty mosaic is created, as a new run
  // would.
  ASSERT_EQ(OpenOrCreateMosaic(fresh.c_str(), s.get(), &merge, nullptr), 0);
  EXPECT_EQ(ReadFile(fresh).size(), 16384u);

  auto terrain = MakeSetup(0.5f);
  // The setup's kind and the product argument are checked separately: this call differs in kind
  // alone, the next one in passing 4 where the file was made with 2.
  terrain->kind = 1;
  EXPECT_EQ(OpenMosaicKif(fresh.c_str(), terrain.get(), 2, nullptr), -1);
  EXPECT_EQ(OpenMosaicKif(fresh.c_str(), s.get(), 4, nullptr), -1);
  // The same file still opens with matching arguments, so the two refusals came from the mismatch
  // and did no harm to it.
  EXPECT_EQ(OpenMosaicKif(fresh.c_str(), s.get(), 2, nullptr), 0);
}

TEST_F(MosaicFileTest, MosaicsOpenInTheRasterLibraryAndInKifutil) {
  const std::string strip = dir_.file("strip.ZRB_QIF");
  const std::string grown = dir_.file("grown.ZRB_QIF");
  auto s = FixedArea(1.0f);
  ASSERT_EQ(DLLCreateSideScanKif(strip.c_str(), s.get()), 0);
  ASSERT_EQ(CreateMosaicKif(grown.c_str(), MakeSetup(0.5f).get(), 2, nullptr), 0);

  {
    C_KIF kif;
    ASSERT_EQ(kif.Open(strip.c_str(), 1, 0, nullptr), 0);
    KIF_HEAD h;
    kif.GetMainHeader(&h);
    EXPECT_EQ(h.first_col, 21001001);
    EXPECT_EQ(h.last_row, 20995051);
    KIF_CHAN_HEAD c;
    ASSERT_EQ(kif.GetChanHeader(&c), 0);
    EXPECT_STREQ(c.kind_name, "NARIX GEO_ENCODE");
    EXPECT_EQ(c.valid_max, 255.0);
    char line[101];
    // Prefilled with 7 so that the zeros below must have been read from the file.
    std::memset(line, 7, sizeof line);
    // Reads the last row, so the file has to be complete to its end. The kifutil check further
    // down reads the first row.
    ASSERT_EQ(kif.GetLine(21001001, 20995051, line, 101), 0);
    for (char v : line) EXPECT_EQ(v, 0);
    GEO_REC geo;
    ASSERT_EQ(kif.GetGeoRec(&geo), 0);
    EXPECT_EQ(Geo_Rec_Cmp(&geo, &s->mosaic_georec), 0);
  }
  {
    C_KIF kif;
    ASSERT_EQ(kif.Open(grown.c_str(), 1, 0, nullptr), 0);
    KIF_HEAD h;
    kif.GetMainHeader(&h);
    // A growing mosaic has no rows to read yet, so the header is all that is checked.
    EXPECT_EQ(h.line_bytes, 0);
    EXPECT_EQ(h.origin_y, 21000000.25);
  }
  for (const std::string& path : {strip, grown}) {
    SCOPED_TRACE(path);
    // Room for three parts in a row: main header (256 bytes), georeference (512) and channel
    // header (256). That puts the channel header, which begins with the kind name, at 768.
    alignas(8) std::uint8_t info[1024] = {};
    HANDLE file = INVALID_HANDLE_VALUE;
    ASSERT_EQ(open_kif_file(path.c_str(), info, &file), 0);
    EXPECT_EQ(std::memcmp(info, ReadFile(path).data(), 256), 0);
    EXPECT_EQ(Text(Bytes(info, info + 1024), 768, 32), "NARIX GEO_ENCODE");
    // Also right for the grown file, although it came from another setup, because MakeSetup gives
    // both the same georeference.
    EXPECT_EQ(std::memcmp(info + 256, &s->mosaic_georec, 512), 0);
    if (path == strip) {
      KIF_HEAD h;
      KIF_CHAN_HEAD c;
      // Copied into the structs, since GetLine of kifutil takes the two headers separately.
      std::memcpy(&h, info, 256);
      std::memcpy(&c, info + 768, 256);
      std::uint8_t row[101];
      std::memset(row, 7, sizeof row);
      ASSERT_EQ(GetLine(file, h, c, 1, 21001001, 20995001, row, 101), 0);
      for (std::uint8_t v : row) EXPECT_EQ(v, 0);
    }
    kifutil::CloseFileHandle(file);
  }
  // Neither library raised a message box while opening or reading the files.
  EXPECT_TRUE(boxes_.calls().empty());
}

TEST_F(MosaicFileTest, ThePaintersHandleOpensTheOutputAndClosesWithATrace) {
  const std::string path = dir_.file("paint.ZRB_QIF");
  ASSERT_EQ(CreateMosaicKif(path.c_str(), MakeSetup(1.0f).get(), 2, nullptr), 0);
  plat::ScopedTraceCapture traces;
  // An arbitrary value, so that a successful open has to store a descriptor of its own.
  int fd = 12345;
  // First argument 0 opens and 1 closes; the descriptor goes through the same pointer in both
  // directions.
  ASSERT_EQ(mosaic::OpenMosaicOutputHandle(0, path.c_str(), &fd), 0);
  ASSERT_GE(fd, 0);
  // Offset 16384 is the end of this empty mosaic, so the write makes the file one byte longer.
  EXPECT_EQ(::pwrite(fd, "\x05", 1, 16384), 1);  // read and write
  EXPECT_EQ(mosaic::OpenMosaicOutputHandle(1, path.c_str(), &fd), 0);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(mosaic::OpenMosaicOutputHandle(1, path.c_str(), &fd), 0);  // closing twice is harmless
  // One line for two closing calls: the second finds -1 and leaves no trace.
  EXPECT_EQ(traces.text(), "Closing MemMap file\n");
  EXPECT_TRUE(boxes_.calls().empty());

  // A stale value that looks valid. The failed open must replace it with -1, or a caller could go
  // on to write to or close a descriptor belonging to something else.
  fd = 3;
  EXPECT_EQ(mosaic::OpenMosaicOutputHandle(0, dir_.file("missing").c_str(), &fd), -1);
  EXPECT_EQ(fd, -1);
  // The one box comes from the failed open; the empty list checked above shows that opening and
  // closing normally stay silent.
  ASSERT_EQ(boxes_.calls().size(), 1u);
  EXPECT_EQ(boxes_.calls()[0].text, "Unable to Create File ");
  EXPECT_EQ(boxes_.calls()[0].caption, "Mosaic.dll");
  EXPECT_EQ(boxes_.calls()[0].flags, MB_ICONWARNING);
  EXPECT_EQ(boxes_.calls()[0].owner, nullptr);
}

}  // namespace
