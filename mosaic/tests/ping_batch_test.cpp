// Ping resampling and batching: buffer sizes and entry lengths, value
// mapping, averaging and stretching, footprints, batches of 25 pings with the
// carried-over ping, the order along the mean heading and the hand-over to
// the painter's window.
#include "mosaic/ping_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "mosaic/tests/run_test_support.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/sync_event.h"
#include "platform/messages/window.h"

namespace {

using namespace mosaictest;
using namespace mosaic;

// Two-byte samples as raw bytes.
Bytes TwoByte(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) {
    b.push_back(static_cast<std::uint8_t>(x & 0xFF));
    b.push_back(static_cast<std::uint8_t>((x >> 8) & 0xFF));
  }
  return b;
}

TEST(ResamplePing, ValuesAreMappedAveragedAndStretched) {
  struct Case {
    const char* what;
    Bytes port, stbd;
    int sides;
    // Output pixels per input sample: 0.25 averages four samples into one pixel, 2 makes two
    // pixels of each sample.
    float ratio;
    // Length of the whole output. With both sides, port fills the first half and starboard the
    // second.
    int length;
    int sixteen_bit;
    int in_count;
    Bytes expected;
  };
  // A 0 means no data and is left out of averages: 0, 0, 10, 20 gives (10 + 20) / 2 = 15. It isn't
  // blended when stretching either, so a 10 beside a 0 stays 10 rather than 5. Positive two-byte
  // samples come out as 1 to 254 and negative ones as 0. Halves round up: for port 1 to 5 at ratio
  // 0.5, counted from the nadir, 5 and 4 give 5, 3 and 2 give 3, and the 1 is dropped.
  const Case cases[] = {
      {"copy, one byte", OneBytes({0, 1, 128, 255}), {}, 0, 1.0f, 4, 0, 4, OneBytes({0, 1, 128, 255})},
      {"copy, two bytes", TwoByte({0, 1, 16384, -5, 32767}), {}, 0, 1.0f, 5, 1, 5, OneBytes({0, 1, 128, 0, 254})},
      {"starboard side", {}, OneBytes({7, 8}), 1, 1.0f, 2, 0, 2, OneBytes({7, 8})},
      {"four inputs a pixel", OneBytes({0, 0, 10, 20}), {}, 0, 0.25f, 1, 0, 4, OneBytes({15})},
      {"all inputs 0", OneBytes({0, 0, 0, 0}), {}, 0, 0.25f, 1, 0, 4, OneBytes({0})},
      {"averaging stops at the last input", OneBytes({9, 9, 9, 9, 9, 9, 9}), {}, 0, 0.3f, 3, 0, 7, OneBytes({9, 9, 9})},
      // Port samples run from the far end to the nadir and are resampled
      // from the nadir outwards: what is cut off is at the far end.
      {"stretch by 2, far tail 0", OneBytes({10, 20}), {}, 0, 2.0f, 4, 0, 2, OneBytes({0, 0, 15, 20})},
      {"starboard stretch by 2, far tail 0", {}, OneBytes({20, 10}), 1, 2.0f, 4, 0, 2, OneBytes({20, 15, 0, 0})},
      {"stretch into no data", OneBytes({0, 0, 10}), {}, 0, 2.0f, 6, 0, 3, OneBytes({0, 0, 0, 0, 10, 10})},
      {"stretch out of no data", OneBytes({10, 10, 0}), {}, 0, 2.0f, 6, 0, 3, OneBytes({0, 0, 10, 10, 0, 0})},
      {"port remainder dropped at the far end", OneBytes({1, 2, 3, 4, 5}), {}, 0, 0.5f, 2, 0, 5, OneBytes({3, 5})},
      {"both sides averaged", OneBytes({0, 0, 10, 20}), OneBytes({4, 4, 4, 4}), 2, 0.25f, 2, 0, 4, OneBytes({15, 4})},
      {"both sides mirror each other about the nadir", OneBytes({1, 2, 3, 4, 5}), OneBytes({5, 4, 3, 2, 1}), 2, 0.5f,
       4, 0, 5, OneBytes({3, 5, 5, 3})},
      {"both sides stretched, each in its half", OneBytes({10, 20}), OneBytes({30, 40}), 2, 2.0f, 8, 0, 2,
       OneBytes({0, 0, 15, 20, 30, 35, 0, 0})},
  };
  for (const Case& c : cases) {
    // Inputs exactly as long as given, so that a read past them is caught.
    std::vector<std::uint8_t> port(c.port.begin(), c.port.end()), stbd(c.stbd.begin(), c.stbd.end());
    // The filler appears in no expected row, so an output byte left unwritten makes the comparison
    // fail.
    Bytes out(static_cast<std::size_t>(c.length), 0xEE);
    // A side without input is passed as null, which also shows that a one-sided run doesn't touch
    // the other side.
    ResamplePing(port.empty() ? nullptr : port.data(), stbd.empty() ? nullptr : stbd.data(), c.sides, c.ratio,
                 out.data(), c.length, c.sixteen_bit, c.in_count);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

class BatchTest : public ::testing::Test {
 protected:
  // 1000 samples of 0.1 give each side a reach of 100 units, the figure behind the entry lengths
  // in the tests below. The window receives the paint messages of FlushBatch, and the paint count
  // is reset because it is static and shared by the tests.
  void SetUp() override {
    setup_->origin_x = mosaic::GridOriginX(0.5);
    setup_->origin_y = mosaic::GridOriginY(0.5);
    ctx_->samples_per_channel = 1000;
    ctx_->sample_spacing = 0.1f;
    ctx_->beam_angle = 0;  // footprints of exact lines
    WNDCLASS wc{};
    wc.lpfnWndProc = &PainterProc;
    wc.lpszClassName = "MosaicBatchTestPainter";
    RegisterClass(&wc);
    window_ = CreateWindow("MosaicBatchTestPainter", "GEOWINDOW", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    paints() = 0;
  }
  void TearDown() override { DestroyWindow(window_); }

  static int& paints() {
    static int n = 0;
    return n;
  }
  static LRESULT PainterProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Only counts the message. Since nothing is drawn, the tests can read the processed batch
    // afterwards.
    if (m == kMsgMosaicPaint) {
      ++paints();
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  }
  // Runs the messages posted to this thread.
  static void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }

  // A positioned ping of both sides at (x, y) with heading h.
  void Add(double x, double y, float h) {
    ctx_->entry.x = x;
    ctx_->entry.y = y;
    ctx_->entry.heading = h;
    ctx_->entry.altitude = 10;
    AddPingToBatch(ctx_.get(), nullptr, setup_.get(), samples_.data(), samples_.data());
  }

  std::unique_ptr<MOSAIC_SETUP> setup_ = MakeSetup(0.5f);
  std::unique_ptr<MosaicContext> ctx_ = std::make_unique<MosaicContext>();
  Bytes samples_ = Bytes(1000, 100);
  HWND window_ = nullptr;
};

TEST_F(BatchTest, BuffersAndEntriesFollowTheGeometryOfTheFirstPing) {
  ASSERT_EQ(AllocPingBuffers(ctx_.get(), setup_.get()), 0);
  EXPECT_EQ(ctx_->buffer_size, 4194304);
  EXPECT_EQ(ctx_->grid.size(), 4194304u);
  EXPECT_EQ(ctx_->fill_batch.size(), 2097152u);
  EXPECT_EQ(ctx_->buffers_allocated, 1);

  struct Case {
    int sides_setting, sides_present, samples, length;
  };
  // The narrower of the setting and the sides present decides: 0 and 2 give port alone, 2 and 1
  // starboard alone. At half a cell per pixel, 100 units make 400 samples a side. An entry is 54
  // bytes of header, ending with the sides at offset 52, plus its samples: 454 or 854.
  for (const Case& c : {Case{0, 2, 400, 454}, Case{2, 1, 400, 454}, Case{2, 2, 800, 854}}) {
    ctx_->sides_setting = static_cast<std::int16_t>(c.sides_setting);
    ctx_->sides_present = static_cast<std::int16_t>(c.sides_present);
    // Emptying the batch makes the next ping a first one again, so its geometry is worked out anew
    // for each case.
    ctx_->fill_bytes = 0;
    ctx_->first_footprint = 1;
    ctx_->batch_count = 0;
    Add(1000, 2000, 0);
    ASSERT_EQ(ctx_->fill_bytes, c.length);
    const PING_BATCH_ENTRY e = EntryAt(ctx_->fill_batch.data(), 0);
    EXPECT_EQ(e.samples, c.samples);
    EXPECT_EQ(e.length, c.length);
    EXPECT_EQ(e.pixel_spacing, 0.25f);
    EXPECT_EQ(le::i16(ctx_->fill_batch.data(), 52), std::min(c.sides_setting, c.sides_present));
  }

  // A geometry whose grid would not fit 32 bits is refused.
  MosaicContext huge;
  // 30000 samples of 10 units reach 300000 units, or 600000 cells of 0.5, on one side alone. The
  // square of that is far beyond 32 bits.
  huge.samples_per_channel = 30000;
  huge.sample_spacing = 10;
  EXPECT_EQ(AllocPingBuffers(&huge, setup_.get()), kNoMemory);
  // The flag stays 0, so the refused context doesn't pass for one with buffers.
  EXPECT_EQ(huge.buffers_allocated, 0);
}

TEST_F(BatchTest, APingLackingASideItNeedsOrUnplaceableIsNotTaken) {
  ASSERT_EQ(AllocPingBuffers(ctx_.get(), setup_.get()), 0);
  ctx_->entry.x = 1000;
  ctx_->entry.y = 2000;
  // Both sides are wanted here, so a missing starboard pointer turns the ping away.
  AddPingToBatch(ctx_.get(), nullptr, setup_.get(), samples_.data(), nullptr);
  EXPECT_EQ(ctx_->fill_bytes, 0);
  Add(std::nan(""), 2000, 0);
  EXPECT_EQ(ctx_->fill_bytes, 0);
  // The refused ping has not started the box; the next good ping still does, with its own extent.
  EXPECT_EQ(ctx_->first_footprint, 1);
  Add(1000, 2000, 0);
  EXPECT_EQ(ctx_->fill_bytes, 854);
}

TEST_F(BatchTest, FootprintsCoverTheWedgeOfThePing) {
  PING_BATCH_ENTRY e{};
  e.x = 1000;
  e.y = 2000;
  e.pixel_spacing = 0.5f;
  e.samples = 5;
  e.heading = 0;
  struct Case {
    int sides;
    double x_min, x_max;
  };
  // Five pixels of 0.5 span four steps, 2 units. With heading 0, both sides reach 1 unit each way,
  // port alone 2 units to the west and starboard alone 2 to the east.
  for (const Case& c : {Case{2, 999, 1001}, Case{0, 998, 1000}, Case{1, 1000, 1002}}) {
    e.sides = static_cast<std::int16_t>(c.sides);
    BatchBox box;
    // A first of 1 starts a new box. The call sets it to 0, so that later footprints widen the box
    // instead of replacing it.
    std::int16_t first = 1;
    ASSERT_EQ(ComputePingFootprint(0, &e, &box, &first, setup_.get()), 0);
    EXPECT_EQ(first, 0);
    EXPECT_NEAR(box.x_min, c.x_min, 1e-9);
    EXPECT_NEAR(box.x_max, c.x_max, 1e-9);
    // Adding 0.5 before truncating rounds to the nearest cell. Rows are counted downwards from
    // origin_y, hence the reversed difference there.
    EXPECT_EQ(box.first_col, static_cast<int>(std::trunc((c.x_min - setup_->origin_x) / 0.5 + 0.5)));
    EXPECT_EQ(box.last_col, static_cast<int>(std::trunc((c.x_max - setup_->origin_x) / 0.5 + 0.5)));
    EXPECT_EQ(box.cols, box.last_col - box.first_col + 1);
    EXPECT_EQ(box.rows, 1);
    EXPECT_EQ(box.first_row, static_cast<int>(std::trunc((setup_->origin_y - 2000) / 0.5 + 0.5)));
  }
  // A second footprint widens the box.
  BatchBox box;
  std::int16_t first = 1;
  e.sides = 2;
  ASSERT_EQ(ComputePingFootprint(0, &e, &box, &first, setup_.get()), 0);
  e.y = 2010;
  ASSERT_EQ(ComputePingFootprint(0, &e, &box, &first, setup_.get()), 0);
  // 10 units at 0.5 a cell are 20 steps, so 21 rows with both ends included.
  EXPECT_EQ(box.rows, 21);
  EXPECT_EQ(box.y_min, 2000);
  EXPECT_EQ(box.y_max, 2010);
  // Positions that are not numbers or lie off the grid give no footprint.
  const BatchBox before = box;
  // 1e15 is an ordinary number but lies far off the grid. Each of these returns 1 and leaves the
  // box as it was.
  for (double x : {std::nan(""), std::numeric_limits<double>::infinity(), 1e15}) {
    e.x = x;
    EXPECT_EQ(ComputePingFootprint(0, &e, &box, &first, setup_.get()), 1) << x;
    EXPECT_EQ(box.cols, before.cols);
  }
}

TEST_F(BatchTest, TheTwentySixthPingFillsTheBatchAndStartsTheNextAfterTheCarriedOverPing) {
  ASSERT_EQ(AllocPingBuffers(ctx_.get(), setup_.get()), 0);
  for (int i = 0; i < 25; ++i) Add(1000, 2000 + 0.2 * i, 0);
  EXPECT_EQ(ctx_->batch_state, kBatchFilling);
  EXPECT_EQ(ctx_->fill_bytes, 25 * 854);
  // Saved before the flush, to be compared with the entry that opens the next batch.
  const Bytes last(ctx_->fill_batch.begin() + 24 * 854, ctx_->fill_batch.begin() + 25 * 854);

  Add(1000, 2005, 0);
  EXPECT_EQ(ctx_->batch_state, kBatchFull);
  // The 26th ping only marks the batch as full. It is not stored yet, and the box still ends at
  // 2004.8, the 25th ping.
  EXPECT_EQ(ctx_->fill_bytes, 25 * 854);
  const BatchBox box = ctx_->fill_box;
  EXPECT_EQ(box.y_max, 2000 + 0.2 * 24);

  // The samples are passed again because the 26th ping, still in ctx_->entry, is added to the new
  // batch in this call.
  ASSERT_EQ(FlushBatch(window_, ctx_.get(), nullptr, setup_.get(), samples_.data(), samples_.data()), 0);
  EXPECT_EQ(ctx_->batch_state, kBatchFilling);
  EXPECT_EQ(ctx_->process_bytes, 25 * 854);
  EXPECT_EQ(ctx_->sorted_count, 25);
  EXPECT_EQ(ctx_->processed_box.first_row, box.first_row);
  EXPECT_EQ(ctx_->processed_box.rows, box.rows);
  // The new batch: the last ping along the track, then the 26th.
  EXPECT_EQ(ctx_->batch_count, 2);
  // The 25th ping is in both batches, which leaves no gap along the track between them. The new
  // box starts at its 2004.8.
  ASSERT_EQ(ctx_->fill_bytes, 2 * 854);
  EXPECT_EQ(Bytes(ctx_->fill_batch.begin(), ctx_->fill_batch.begin() + 854), last);
  EXPECT_EQ(+EntryAt(ctx_->fill_batch.data(), 854).y, 2005);
  EXPECT_NEAR(ctx_->fill_box.y_min, 2000 + 0.2 * 24, 1e-9);
  EXPECT_EQ(ctx_->fill_box.y_max, 2005);

  // A full batch is posted; the host thread goes on.
  EXPECT_EQ(paints(), 0);
  Pump();
  EXPECT_EQ(paints(), 1);

  // A flush is sent: painted before the call returns.
  ctx_->batch_state = kBatchFlush;
  // No ping is pending at a flush, so both sample pointers may be null.
  ASSERT_EQ(FlushBatch(window_, ctx_.get(), nullptr, setup_.get(), nullptr, nullptr), 0);
  EXPECT_EQ(paints(), 2);
  EXPECT_EQ(ctx_->process_bytes, 2 * 854);
  // Nothing is carried over after a flush, and the next ping starts a batch of its own.
  EXPECT_EQ(ctx_->fill_bytes, 0);
  EXPECT_EQ(ctx_->batch_count, 0);
}

TEST_F(BatchTest, BatchesAreOrderedAlongTheMeanHeading) {
  ASSERT_EQ(AllocPingBuffers(ctx_.get(), setup_.get()), 0);
  // Heading east, added west to east out of order.
  for (double x : {1002.0, 1000.0, 1003.0, 1001.0}) Add(x, 2000, 90);
  // Set by the caller: four pings don't fill a batch, and this state has them painted at once.
  ctx_->batch_state = kBatchFlush;
  FlushBatch(window_, ctx_.get(), nullptr, setup_.get(), nullptr, nullptr);
  ASSERT_EQ(ctx_->sorted_count, 4);
  double xs[4];
  // The sort table holds byte offsets into the processed batch. The entries themselves stay where
  // they were added, and only the table is in order.
  for (int i = 0; i < 4; ++i) xs[i] = EntryAt(ctx_->process_batch.data(), ctx_->sort_table[i].offset).x;
  EXPECT_EQ(xs[0], 1000);
  EXPECT_EQ(xs[1], 1001);
  EXPECT_EQ(xs[2], 1002);
  EXPECT_EQ(xs[3], 1003);
  // Keys are distances along the mean heading from the first ping added, x = 1002. The ping at
  // 1003 gets 1, and the one at 1000 gets -2 and comes first.
  EXPECT_NEAR(ctx_->sort_table[3].key, 1, 1e-9);  // from the first entry, along the heading

  // Opposite headings give no direction: the pings keep their order.
  Add(1005, 2000, 0);
  // Headings 0 and 180 cancel out, leaving no mean direction to sort by.
  Add(1004, 2000, 180);
  ctx_->batch_state = kBatchFlush;
  FlushBatch(window_, ctx_.get(), nullptr, setup_.get(), nullptr, nullptr);
  ASSERT_EQ(ctx_->sorted_count, 2);
  EXPECT_EQ(ctx_->sort_table[0].offset, 0);
  EXPECT_EQ(ctx_->sort_table[1].offset, 854);
}

TEST(MosaicContext, AResetTakesTheRunSettingsAndCreatesTheSignalledEvent) {
  auto run = std::make_unique<MosaicRun>();
  run->sides_setting = 1;
  run->gap_fill = 1;
  run->pitch_enabled = 1;
  run->setup.source_georec.geo_proj_type = 1;
  // Values that differ from a fresh context, so that the reset is seen to replace them.
  run->context.batch_state = kBatchFull;
  run->context.sides_present = 0;
  ASSERT_EQ(ResetMosaicContext(run.get()), 0);
  const MosaicContext& c = run->context;
  EXPECT_EQ(c.sides_setting, 1);
  EXPECT_EQ(c.sides_present, 2);
  EXPECT_EQ(c.gap_fill, 1);
  EXPECT_EQ(c.pitch_enabled, 1);
  // Taken from the projection type of the source georeference, not from a setting of the run.
  EXPECT_EQ(c.geographic, 1);
  EXPECT_EQ(c.batch_state, kBatchFilling);
  EXPECT_EQ(c.painter_idle, 1);
  EXPECT_EQ(c.beam_angle, 1.0f);
  EXPECT_EQ(c.nav.filter_id, -1);
  ASSERT_NE(c.event, nullptr);
  // A wait of 0 ms only succeeds on an event that is already signalled, so the first wait on it
  // after a reset doesn't block.
  EXPECT_EQ(WaitForSingleObject(c.event, 0), WAIT_OBJECT_0);
  FreePingBuffers(&run->context);
  // The event is no longer signalled but its handle is still valid, so closing it is left to the
  // test.
  EXPECT_EQ(WaitForSingleObject(c.event, 0), WAIT_TIMEOUT);
  CloseHandle(run->context.event);
}

}  // namespace
