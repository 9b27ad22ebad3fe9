// Batch painting: cell averaging, the first tile of a new mosaic, samples
// that share a cell, pings without a position, gap lines, the 5 x 5 hole
// fill, tiles that grow and close, merges that link to the file's last tile,
// and write failures that are reported.
#include "mosaic/batch_paint.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

#include "gis/raster/kif_access.h"
#include "gis/raster/kif_chain.h"
#include "mosaic/navigation.h"
#include "mosaic/ping_batch.h"
#include "mosaic/tests/run_test_support.h"
#include "platform/base/file.h"
#include "platform/base/msgbox.h"
#include "platform/messages/sync_event.h"
#include "platform/messages/window.h"
#include "testing/temp_folder.h"

namespace {

using namespace mosaictest;
using namespace mosaic;

TEST(AccumulateCell, HitsAreAveragedRoundingHalfUpUntil255) {
  struct Case {
    std::vector<int> values;
    int grid, hits;
  };
  std::vector<int> many(255, 10);
  many.push_back(200);
  const Case cases[] = {
      {{100, 200}, 150, 2},
      {{100, 101}, 101, 2},
      {{10, 20, 30}, 20, 3},
      {many, 10, 255},
  };
  for (const Case& c : cases) {
    std::uint8_t grid[6] = {}, hits[6] = {};
    for (int v : c.values) AccumulateCell(grid, hits, 1, 1, 3, static_cast<std::uint8_t>(v));
    EXPECT_EQ(grid[4], c.grid) << c.values.size();
    EXPECT_EQ(hits[4], c.hits);
    EXPECT_EQ(grid[0] + grid[1] + grid[2] + grid[3] + grid[5], 0);
  }
}

class PaintTest : public ::testing::Test {
 protected:
  // Cell centres near (1000, 2000) on the 0.5 m grid.
  static constexpr double kX = 1000.25, kY = 2000.25;

  void SetUp() override {
    path_ = dir_.file("mosaic.ZRB_QIF");
    ASSERT_EQ(CreateMosaicKif(path_.c_str(), setup_.get(), 2, &painter_.header_image), 0);
    ASSERT_EQ(OpenMosaicOutputHandle(0, path_.c_str(), &painter_.paint_file), 0);
    ctx_->grid.assign(1 << 22, 0);
    ctx_->hits.assign(1 << 22, 0);
    ctx_->process_batch.assign(1 << 21, 0);
    ctx_->samples_per_channel = 500;
    ctx_->sample_spacing = 0.2f;
    ctx_->processed_swath = 2.0 * 500 * static_cast<double>(0.2f);
  }
  void TearDown() override { OpenMosaicOutputHandle(1, nullptr, &painter_.paint_file); }

  // Puts the entries into the processed batch as the batching would: their
  // footprints make the window, the sort orders them.
  void Batch(const std::vector<EntryFields>& entries) {
    Bytes all;
    std::int16_t first = 1;
    BatchBox box;
    for (const EntryFields& e : entries) {
      const Bytes b = BatchEntry(e);
      PING_BATCH_ENTRY head = EntryAt(b.data(), 0);
      ComputePingFootprint(0, &head, &box, &first, setup_.get());
      all.insert(all.end(), b.begin(), b.end());
    }
    std::memcpy(ctx_->process_batch.data(), all.data(), all.size());
    ctx_->process_bytes = static_cast<std::int32_t>(all.size());
    ctx_->processed_box = box;
    SortBatchAlongTrack(ctx_.get());
  }
  int Paint() {
    x_min_ = x_max_ = y_min_ = y_max_ = 0;
    return PaintBatch(ctx_.get(), setup_.get(), &painter_, &x_min_, &x_max_, &y_min_, &y_max_);
  }
  // The painter of a new run on the same file.
  void FreshPainter() {
    MosaicPainter p;
    p.paint_file = painter_.paint_file;
    p.header_image = painter_.header_image;
    painter_ = std::move(p);
  }
  // Window cell (c, r) of the last painted batch.
  int Cell(int c, int r) const {
    return ctx_->grid[static_cast<std::size_t>(c + r * ctx_->processed_box.cols)];
  }
  static int Col(double x) { return static_cast<int>(std::trunc((x + 21000000.25) / 0.5 + 0.5)); }
  static int Row(double y) { return static_cast<int>(std::trunc((21000000.25 - y) / 0.5 + 0.5)); }

  TempDir dir_;
  plat::ScopedRecordingPresenter boxes_;
  std::string path_;
  std::unique_ptr<MOSAIC_SETUP> setup_ = MakeSetup(0.5f);
  std::unique_ptr<MosaicContext> ctx_ = std::make_unique<MosaicContext>();
  MosaicPainter painter_;
  double x_min_ = 0, x_max_ = 0, y_min_ = 0, y_max_ = 0;
};

TEST_F(PaintTest, TheFirstBatchOfANewMosaicBecomesTheFirstTileAndSetsTheExtent) {
  Batch({{kX, kY, 0.5f, 0, 10, 2, OneBytes({10, 20, 30, 40, 50})}});
  ASSERT_EQ(Paint(), 0);
  const int c0 = Col(kX - 1), r0 = Row(kY);
  EXPECT_EQ(ctx_->processed_box.first_col, c0);
  EXPECT_EQ(ctx_->processed_box.cols, 5);
  EXPECT_EQ(ctx_->processed_box.rows, 1);

  const Bytes f = ReadFile(path_);
  ASSERT_EQ(f.size(), 16384u + 108 + 5);
  EXPECT_EQ(le::i32(f.data(), 32), c0);
  EXPECT_EQ(le::i32(f.data(), 36), c0 + 4);
  EXPECT_EQ(le::i32(f.data(), 40), r0);
  EXPECT_EQ(le::i32(f.data(), 44), r0);
  EXPECT_EQ(le::i32(f.data(), 16384 + 0), c0);
  EXPECT_EQ(le::i32(f.data(), 16384 + 4), c0 + 4);
  EXPECT_EQ(le::i32(f.data(), 16384 + 8), r0);
  EXPECT_EQ(le::i32(f.data(), 16384 + 12), r0);
  EXPECT_EQ(le::i32(f.data(), 16384 + 16), 5);
  EXPECT_EQ(le::i32(f.data(), 16384 + 20), 113);
  EXPECT_EQ(le::i32(f.data(), 16384 + 24), 16384 + 113);
  EXPECT_EQ(le::i32(f.data(), 16384 + 28), 0);
  for (int i = 32; i < 108; ++i) ASSERT_EQ(f[16384 + static_cast<std::size_t>(i)], 0) << i;
  EXPECT_EQ(Bytes(f.begin() + 16384 + 108, f.end()), OneBytes({10, 20, 30, 40, 50}));

  // The painted area and the settings follow the window on the grid.
  const double ox = -21000000.25, oy = 21000000.25;
  EXPECT_EQ(x_min_, c0 * 0.5 + ox);
  EXPECT_EQ(x_max_, (c0 + 5) * 0.5 + ox);
  EXPECT_EQ(y_max_, oy - r0 * 0.5);
  EXPECT_EQ(y_min_, oy - (r0 + 1) * 0.5);
  EXPECT_EQ(setup_->first_col, c0);
  EXPECT_EQ(setup_->last_row, r0);
  EXPECT_EQ(setup_->x_min, c0 * 0.5 + ox);
  EXPECT_EQ(setup_->width, 4 * 0.5);
  EXPECT_TRUE(boxes_.calls().empty());
}

TEST_F(PaintTest, SamplesOfOnePingInOneCellCountOnceAndZerosAndUnplacedPingsNotAtAll) {
  // Starboard pings at the same place: 100 and 200 average to 150; the
  // second sample of a ping that stays in the cell of the first is skipped.
  Batch({{kX - 0.1, kY, 0.25f, 0, 10, 1, OneBytes({100, 250, 0, 0, 0})},
         {kX - 0.1, kY, 0.25f, 0, 10, 1, OneBytes({200, 0, 0, 0, 0})},
         {std::nan(""), kY, 0.25f, 0, 10, 1, OneBytes({1, 1, 1, 1, 1})}});
  ASSERT_EQ(Paint(), 0);
  const int c = Col(kX) - ctx_->processed_box.first_col;
  EXPECT_EQ(Cell(c, 0), 150);
  EXPECT_EQ(ctx_->hits[static_cast<std::size_t>(c)], 2);
  for (int k = 0; k < ctx_->processed_box.cols; ++k) {
    if (k != c) {
      EXPECT_EQ(Cell(k, 0), 0) << k;
    }
  }
}

TEST_F(PaintTest, GapLinesJoinConsecutivePingsThatLieApart) {
  for (int gap : {0, 1}) {
    ctx_->gap_fill = gap;
    FreshPainter();
    Batch({{kX, kY, 0.5f, 0, 10, 2, OneBytes({100, 100, 100, 100, 100})},
           {kX, kY + 2, 0.5f, 0, 10, 2, OneBytes({200, 200, 200, 200, 200})}});
    ASSERT_EQ(Paint(), 0);
    ASSERT_EQ(ctx_->processed_box.rows, 5);
    ASSERT_EQ(ctx_->processed_box.cols, 5);
    // Row 0 is the northern ping.
    const int with[5] = {200, 175, 150, 125, 100};
    const int without[5] = {200, 0, 0, 0, 100};
    for (int c = 0; c < 5; ++c) {
      for (int r = 0; r < 5; ++r) EXPECT_EQ(Cell(c, r), gap ? with[r] : without[r]) << gap << " " << c << " " << r;
    }
  }
}

TEST_F(PaintTest, HolesSurroundedOnThreeQuadrantsTakeTheirNeighboursMedian) {
  struct Case {
    const char* what;
    int cols, rows;
    std::vector<std::pair<int, int>> set;  // cells holding values 10, 20, 30, ...
    int expected;                          // at (3, rows / 2)
  };
  const Case cases[] = {
      {"three quadrants", 7, 7, {{1, 1}, {3, 1}, {1, 3}}, 20},
      {"median of four", 7, 7, {{1, 1}, {3, 1}, {1, 3}, {4, 4}}, 20},
      {"left only", 7, 7, {{1, 1}, {1, 3}, {2, 5}}, 0},
      {"window of four rows", 7, 4, {{1, 0}, {3, 0}, {1, 3}, {4, 3}}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> grid(static_cast<std::size_t>(c.cols * c.rows), 0), hits(grid.size());
    int v = 10;
    for (auto [col, row] : c.set) {
      grid[static_cast<std::size_t>(col + row * c.cols)] = static_cast<std::uint8_t>(v);
      v += 10;
    }
    BatchBox box;
    box.cols = c.cols;
    box.rows = c.rows;
    box.first_col = 1000;
    box.first_row = 1000;
    FreshPainter();
    ASSERT_EQ(WriteMosaicTile(setup_.get(), &painter_, grid.data(), hits.data(), box, 1, 100), 0);
    EXPECT_EQ(grid[static_cast<std::size_t>(3 + (c.rows / 2) * c.cols)], c.expected) << c.what;
  }
}

TEST_F(PaintTest, TilesGrowOverTheirBatchesUntilLargerThanTheSwathSquared) {
  // Swath 2 x 500 x 0.2 = 200: a tile of 0.5 m cells closes above 160,000.
  const Bytes samples(401, 77);
  std::int64_t size = 0;
  for (int batch = 0; batch < 6; ++batch) {
    Batch({{kX, kY + 50.0 * batch, 0.5f, 0, 10, 2, samples}});
    ASSERT_EQ(Paint(), 0) << batch;
    const Bytes f = ReadFile(path_);
    const int rows = 100 * (batch < 5 ? batch : 0) + 1;
    const std::size_t at = batch < 5 ? 16384 : 16384 + static_cast<std::size_t>(size);
    ASSERT_EQ(f.size(), at + 108 + 401u * rows) << batch;
    EXPECT_EQ(le::i32(f.data(), at + 8), Row(kY + 50.0 * batch));
    EXPECT_EQ(le::i32(f.data(), at + 12), Row(batch < 5 ? kY : kY + 250));
    EXPECT_EQ(le::i32(f.data(), at + 16), 401);
    EXPECT_EQ(le::i32(f.data(), at + 20), 108 + 401 * rows);
    EXPECT_EQ(le::i32(f.data(), at + 24), static_cast<std::int32_t>(f.size()));
    EXPECT_EQ(le::i32(f.data(), at + 28), batch < 5 ? 0 : 16384);
    // The first and last rows hold the pings, the rows between no data.
    EXPECT_EQ(f[at + 108], 77);
    EXPECT_EQ(f.back(), 77);
    if (rows > 1) {
      EXPECT_EQ(f[at + 108 + 401], 0);
    }
    EXPECT_EQ(painter_.tile_header_image.size == 0, batch == 4) << batch;
    if (batch == 4) size = le::i32(f.data(), at + 20);
  }
  // The header spans every tile.
  const Bytes f = ReadFile(path_);
  EXPECT_EQ(le::i32(f.data(), 40), Row(kY + 250));
  EXPECT_EQ(le::i32(f.data(), 44), Row(kY));

  // A later run on the same file links its first tile to the file's last.
  const std::int64_t last = 16384 + size;
  auto setup = MakeSetup(0.5f);
  MosaicPainter next;
  ASSERT_EQ(OpenMosaicKif(path_.c_str(), setup.get(), 2, &next.header_image), 0);
  ASSERT_EQ(OpenMosaicOutputHandle(0, path_.c_str(), &next.paint_file), 0);
  Batch({{kX, kY + 400, 0.5f, 0, 10, 2, samples}});
  ASSERT_EQ(PaintBatch(ctx_.get(), setup.get(), &next, &x_min_, &x_max_, &y_min_, &y_max_), 0);
  const Bytes g = ReadFile(path_);
  ASSERT_EQ(g.size(), f.size() + 108 + 401);
  EXPECT_EQ(le::i32(g.data(), f.size() + 28), last);
  EXPECT_EQ(le::i32(g.data(), 40), Row(kY + 400));
  EXPECT_EQ(le::i32(g.data(), 44), Row(kY));
  OpenMosaicOutputHandle(1, nullptr, &next.paint_file);

  // The raster library reads every tile through the chain.
  C_KIF kif;
  ASSERT_EQ(kif.Open(path_.c_str(), 1, 0, nullptr), 0);
  char line[401];
  for (double y : {kY, kY + 100, kY + 200, kY + 250, kY + 400}) {
    std::memset(line, 0, sizeof line);
    ASSERT_EQ(kif.GetLine(Col(kX - 100), Row(y), line, 401), 0) << y;
    for (char v : line) ASSERT_EQ(static_cast<std::uint8_t>(v), 77) << y;
  }
  ASSERT_EQ(kif.GetLine(Col(kX - 100), Row(kY + 25), line, 401), 0);
  for (char v : line) ASSERT_EQ(v, 0);
}

// The painter's window of the pipeline test.
MosaicRun* g_run = nullptr;
LRESULT PipelinePainter(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != kMsgMosaicPaint) return DefWindowProc(h, m, w, l);
  double x0, x1, y0, y1;
  PaintBatch(&g_run->context, &g_run->setup, &g_run->painter, &x0, &x1, &y0, &y1);
  return 0;
}

TEST_F(PaintTest, PingRecordsArePaintedPortSideLeftOfTheHeadingFarEndFirst) {
  IdentityConversion conversion;
  auto run = std::make_unique<MosaicRun>();
  run->setup = *setup_;
  run->painter.paint_file = painter_.paint_file;
  run->painter.header_image = painter_.header_image;
  ASSERT_EQ(ResetMosaicContext(run.get()), 0);
  MosaicContext& ctx = run->context;
  const XVF_FILE_HEADER header = AsFileHeader(XvfFileHeader(0, {{1, 1, 100}, {2, 1, 100}}));
  ASSERT_EQ(ParseXvfFileHeader(&header, &ctx, &run->setup), 0);
  WNDCLASS wc{};
  wc.lpfnWndProc = &PipelinePainter;
  wc.lpszClassName = "MosaicPipelinePainter";
  RegisterClass(&wc);
  HWND window = CreateWindow("MosaicPipelinePainter", "GEOWINDOW", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  g_run = run.get();

  // 100 samples over 25 m a side: 0.25 m, half a cell. Port samples run
  // from the far end to the nadir.
  for (int k = 0; k < 3; ++k) {
    Ping p;
    p.sensor_x = kX;
    p.sensor_y = kY + 0.5 * k;
    p.heading = 360;  // north; 0 would mean no heading
    p.chans = TwoChannels(100, 0, 25);
    for (int i = 0; i < 100; ++i) {
      p.chans[0].samples[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(1 + i);
      p.chans[1].samples[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(101 + i);
    }
    const Bytes rec = p.Write();
    const std::uint8_t *port = nullptr, *stbd = nullptr;
    ASSERT_EQ(NavigatePingDirect(&header, rec.data(), &ctx, nullptr, &run->setup, &port, &stbd), 0);
    ASSERT_EQ(AllocPingBuffers(&ctx, &run->setup), 0);
    AddPingToBatch(&ctx, nullptr, &run->setup, port, stbd);
  }
  ctx.batch_state = kBatchFlush;
  FlushBatch(window, &ctx, nullptr, &run->setup, nullptr, nullptr);
  EXPECT_EQ(ctx.paint_result, 0);
  DestroyWindow(window);
  CloseHandle(ctx.event);

  C_KIF kif;
  ASSERT_EQ(kif.Open(path_.c_str(), 1, 0, nullptr), 0);
  unsigned char line[101];
  ASSERT_EQ(kif.GetLine(Col(kX - 25), Row(kY + 0.5), reinterpret_cast<char*>(line), 101), 0);
  // The two sides lie symmetrically about the track: the nadir falls
  // half a pixel from each side's nearest sample, so both of them land in
  // the track's cell (50), and the outermost samples a full half swath out
  // on either side (cells 0 and 100).
  for (int c = 0; c < 100; ++c) EXPECT_LT(line[c], line[c + 1]) << c;
  EXPECT_EQ(line[0], 1);
  EXPECT_EQ(line[50], 100);
  EXPECT_EQ(line[100], 200);
  EXPECT_LE(line[49], 100);
  EXPECT_GE(line[51], 101);
}

TEST_F(PaintTest, WriteFailuresAreReportedAndKeptAsTheRunsResult) {
  // A descriptor that cannot write.
  const int writable = painter_.paint_file;
  painter_.paint_file = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  Batch({{kX, kY, 0.5f, 0, 10, 2, OneBytes({10, 20, 30})}});
  EXPECT_EQ(Paint(), kPaintWriteFailed);
  EXPECT_EQ(ctx_->paint_result, kPaintWriteFailed);
  const auto calls = boxes_.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].text, "unable to write file");
  EXPECT_EQ(calls[0].caption, "mosaic");
  EXPECT_EQ(calls[0].owner, nullptr);
  EXPECT_EQ(ReadFile(path_).size(), 16384u);
  ::close(painter_.paint_file);

  // Painting goes on; the failure stays the run's result.
  painter_.paint_file = writable;
  EXPECT_EQ(Paint(), 0);
  EXPECT_EQ(ReadFile(path_).size(), 16384u + 108 + 3);
  EXPECT_EQ(ctx_->paint_result, kPaintWriteFailed);

  // A tile that would end beyond 2 GiB is refused without writing.
  painter_.tile_header_image.size = 0;
  painter_.chain_end = std::numeric_limits<std::int32_t>::max() - 100;
  boxes_.clear();
  EXPECT_EQ(Paint(), kPaintWriteFailed);
  EXPECT_EQ(boxes_.calls().size(), 1u);
  EXPECT_EQ(ReadFile(path_).size(), 16384u + 108 + 3);
}

// A new tile goes where the file's chain ends, and the file itself says
// where that is: a strip mosaic has no chain, and a chain that would start
// inside the channel block or past the end of the file (as the header the
// painter keeps declares it, or because the file was cut short since it was
// opened) takes no tile. Nor does a window whose line of samples, at the
// header's sample size, overflows a tile's line length, nor one that would
// grow the current tile past 2 GiB or whose tile the file was cut short of.
// Each is refused before anything is written: every file keeps its length
// and its bytes, and the header the painter keeps claims no more extent.
TEST_F(PaintTest, AFileWhoseChainCannotTakeATileIsLeftAsItWas) {
  using Make = std::function<void(const std::string& path, KIF_HEAD* image)>;
  // A run's mosaic as created, then changed by `change`.
  auto run_mosaic = [](Make change) -> Make {
    return [change](const std::string& path, KIF_HEAD* image) {
      ASSERT_EQ(CreateMosaicKif(path.c_str(), MakeSetup(0.5f).get(), 2, image), 0);
      change(path, image);
    };
  };
  const Make as_created = run_mosaic([](const std::string&, KIF_HEAD*) {});
  constexpr std::int32_t kCol = 42000100, kRow = 37999000;
  // Painted before the refused window: nothing, or one cell that opens a
  // tile (then `after` runs on the file).
  struct Tile {
    bool open = false;
    std::function<void(const std::string& path)> after = [](const std::string&) {};
  };
  struct Case {
    const char* name;
    Make make;  // writes the file and sets the header image the painter keeps
    std::int32_t cols;  // of the painted window (one row)
    Tile tile{};
    std::int32_t away = 0;  // rows and columns between the open tile and the window
  } cases[] = {
      {"a strip mosaic",
       [](const std::string& path, KIF_HEAD* image) {
         auto s = MakeSetup(0.5f);
         s->extent_mode = 0;
         s->x_min = 1000;
         s->width = 10;
         s->y_max = 2000;
         s->height = 10;
         ASSERT_EQ(CreateMosaicKif(path.c_str(), s.get(), 2, nullptr), 0);
         auto merge = MakeSetup(0.5f);
         ASSERT_EQ(OpenMosaicKif(path.c_str(), merge.get(), 2, image), 0);
       },
       5},
      {"a chain declared past the end of the file",
       run_mosaic([](const std::string&, KIF_HEAD* image) { image->data_offset = 2000000000; }), 5},
      {"a chain declared inside the channel block",
       run_mosaic([](const std::string&, KIF_HEAD* image) { image->data_offset = 3072; }), 5},
      {"a file cut short of its chain since it was opened",
       run_mosaic([](const std::string& path, KIF_HEAD*) { ASSERT_EQ(::truncate(path.c_str(), 16000), 0); }), 5},
      {"samples too wide for a tile's line",
       run_mosaic([](const std::string&, KIF_HEAD* image) { image->bytes_per_sample = 32767; }), 65540},
      {"an open tile that the window would grow past 2 GiB", as_created, 5, {true}, 50000},
      {"an open tile that the file was cut short of", as_created, 5,
       {true, [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 16000), 0); }}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file("refused.ZRB_QIF");
    MosaicPainter p;
    c.make(path, &p.header_image);
    ASSERT_EQ(OpenMosaicOutputHandle(0, path.c_str(), &p.paint_file), 0);
    BatchBox box;
    box.rows = 1;
    box.first_col = kCol;
    box.first_row = kRow;
    if (c.tile.open) {
      std::uint8_t cell = 7, hit = 1;
      box.cols = 1;
      ASSERT_EQ(WriteMosaicTile(setup_.get(), &p, &cell, &hit, box, 0, 100), 0);
      ASSERT_NE(p.tile_header_image.size, 0);
      c.tile.after(path);
    }
    const krv_testing::FolderFiles before = krv_testing::SnapshotFolder(dir_.path());
    const KIF_HEAD kept = p.header_image;
    std::vector<std::uint8_t> grid(static_cast<std::size_t>(c.cols), 9), hits(grid.size(), 1);
    box.cols = c.cols;
    box.first_col += c.away;
    box.first_row += c.away;
    boxes_.clear();
    EXPECT_EQ(WriteMosaicTile(setup_.get(), &p, grid.data(), hits.data(), box, 0, 100), kPaintWriteFailed);
    EXPECT_EQ(boxes_.calls().size(), 1u);
    EXPECT_EQ(p.tile_header_image.size, 0);
    EXPECT_EQ(std::memcmp(&p.header_image, &kept, sizeof kept), 0);
    OpenMosaicOutputHandle(1, nullptr, &p.paint_file);
    const krv_testing::FolderFiles after = krv_testing::SnapshotFolder(dir_.path());
    EXPECT_TRUE(after == before) << "refused file of " << before.at("refused.ZRB_QIF").first << " bytes, now "
                                 << after.at("refused.ZRB_QIF").first;
    std::remove(path.c_str());
  }
}

// Injected faults on the n-th write of painting the first batch (1: the
// main header, 2: the new tile's samples, 3: its header). The failure is
// reported, the file's chain holds no record with samples missing, and the
// next batch is painted into a sound chain.
struct PaintFault {
  const char* name;
  int nth;
  plat::IoFault fault;
};

class PaintFaultTest : public PaintTest, public ::testing::WithParamInterface<PaintFault> {
 protected:
  // The samples of every whole record of the file's chain.
  std::vector<Bytes> ChainSamples() {
    const Bytes f = ReadFile(path_);
    std::vector<Bytes> out;
    kif::TileChain chain(painter_.paint_file, 16384, static_cast<std::int64_t>(f.size()));
    while (chain.Next()) {
      const auto at = static_cast<std::size_t>(chain.pos());
      out.emplace_back(f.begin() + static_cast<std::ptrdiff_t>(at + 108),
                       f.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(chain.head().size)));
    }
    EXPECT_FALSE(chain.failed());
    return out;
  }
};

TEST_P(PaintFaultTest, FailureIsReportedAndNoRecordLacksItsSamples) {
  const PaintFault& c = GetParam();
  const Bytes samples = OneBytes({10, 20, 30, 40, 50});
  Batch({{kX, kY, 0.5f, 0, 10, 2, samples}});
  {
    plat::ScopedIoFault fault(plat::IoDirection::Write, c.nth, c.fault, ENOSPC);
    EXPECT_EQ(Paint(), kPaintWriteFailed);
    ASSERT_TRUE(fault.fired()) << "the case must reach its fault";
  }
  for (const Bytes& s : ChainSamples()) EXPECT_EQ(s, samples);

  Batch({{kX, kY + 100, 0.5f, 0, 10, 2, samples}});
  EXPECT_EQ(Paint(), 0);
  const std::vector<Bytes> after = ChainSamples();
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back().size() % samples.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaintFaultTest,
    ::testing::Values(PaintFault{"main_header_fails", 1, plat::IoFault::Fail},
                      PaintFault{"tile_samples_fail", 2, plat::IoFault::Fail},
                      PaintFault{"tile_samples_half_written", 2, plat::IoFault::ShortThenFail},
                      PaintFault{"tile_header_fails", 3, plat::IoFault::Fail},
                      PaintFault{"tile_header_half_written", 3, plat::IoFault::ShortThenFail}),
    [](const ::testing::TestParamInfo<PaintFault>& info) { return std::string(info.param.name); });

}  // namespace
