// Navigation of pings: input header checks, the direct path with its
// position and heading sources and the pitch shift, channel geometry and
// malformed records, and the filtered path with fix gating, the filter's
// inputs, stored pings positioned between fixes and made-up times.
#include "mosaic/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "mosaic/tests/run_test_support.h"

namespace {

using namespace mosaictest;
using namespace mosaic;

class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The smoothing values and the conversion's shift live outside the fixture, so a value left by
    // one test would move the positions of the next.
    PitchSmoothingValues() = PitchSmoothing{};
    IdentityConversion::shift() = 0;
    // Two channels of 100 one-byte samples, the layout that At() writes into its pings. Tests that
    // need another layout replace this header before navigating.
    header_ = AsFileHeader(XvfFileHeader(0, {{1, 1, 100, 1.0f}, {2, 1, 100, 1.0f}}));
  }

  // The record is kept in ping_ rather than in a local because port_ and stbd_ point into it after
  // the call. The next Direct or Filtered call replaces it.
  int Direct(const Ping& p) {
    ping_ = p.Write();
    return NavigatePingDirect(&header_, ping_.data(), ctx_.get(), bathy_.get(), setup_.get(), &port_, &stbd_);
  }
  // One ping command of the filtered path: the fix, then positioning.
  int Filtered(const Ping& p, int* nav = nullptr) {
    // The return value is the outcome of the fix, while nav receives that of the positioning. Both
    // steps run even when the fix is refused, so a stored ping can still be positioned by a call
    // whose own fix failed.
    ping_ = p.Write();
    const int rc = FilterNavigation(&header_, ping_.data(), ctx_.get(), setup_.get());
    const int n = NavigatePingFiltered(&header_, ctx_.get(), nullptr, setup_.get(), &port_, &stbd_);
    if (nav != nullptr) *nav = n;
    return rc;
  }
  static Ping At(double x, double y, std::uint32_t t) {
    Ping p;
    p.sensor_x = x;
    p.sensor_y = y;
    // The ping's time and its fix time are the same here, so a fix applies exactly at its own
    // ping.
    p.time_tag = p.nav_fix_ms = t;
    p.status = 0;
    p.chans = TwoChannels(100, 50);
    return p;
  }

  IdentityConversion conversion_;
  RecordingKalman kalman_;
  std::unique_ptr<MOSAIC_SETUP> setup_ = MakeSetup(0.5f);
  std::unique_ptr<MosaicContext> ctx_ = std::make_unique<MosaicContext>();
  std::unique_ptr<BATHY_DATA> bathy_ = std::make_unique<BATHY_DATA>();
  XVF_FILE_HEADER header_{};
  Bytes ping_;
  const std::uint8_t* port_ = nullptr;
  const std::uint8_t* stbd_ = nullptr;
};

TEST_F(NavigationTest, InputHeadersAreCheckedAgainstTheSourceProjectionAndSampleSize) {
  struct Case {
    int nav_units;
    int geographic;
    std::vector<ChanInfo> chans;
    int rc;
    // sides is 0 for channel type 1 alone, 1 for type 2 alone and 2 for both. A refused header
    // shows 2 and 0 here whatever its channels are.
    int sides, sixteen_bit;
  };
  // Units 3 go only with a geographic source and units 0 only with a projected one; a mismatch
  // returns 16. Units 5 are taken with a projected source. A header without channels, or with
  // samples of 3 bytes, returns 11.
  const Case cases[] = {
      {3, 0, {{1, 1}}, 16, 2, 0},
      {0, 1, {{1, 1}}, 16, 2, 0},
      {3, 1, {{1, 1}}, 0, 0, 0},
      {5, 0, {{1, 1}}, 0, 0, 0},
      {0, 0, {}, 11, 2, 0},
      {0, 0, {{1, 3}}, 11, 2, 0},
      {0, 0, {{2, 2}}, 0, 1, 1},
      {0, 0, {{1, 1}, {2, 1}}, 0, 2, 0},
  };
  for (const Case& c : cases) {
    // A new context for each case, so that no case sees the sides or sample size found by the one
    // before.
    MosaicContext ctx;
    ctx.geographic = c.geographic;
    const XVF_FILE_HEADER h = AsFileHeader(XvfFileHeader(c.nav_units, c.chans));
    EXPECT_EQ(ParseXvfFileHeader(&h, &ctx, setup_.get()), c.rc) << c.nav_units << " " << c.chans.size();
    EXPECT_EQ(ctx.sides_present, c.sides);
    EXPECT_EQ(ctx.sixteen_bit, c.sixteen_bit);
  }
  MosaicContext ctx;
  const XVF_FILE_HEADER h = AsFileHeader(XvfFileHeader(0, {{1, 1, 70000}}));
  ASSERT_EQ(ParseXvfFileHeader(&h, &ctx, setup_.get()), 0);
  // The field keeps the low 16 bits of the count: 70000 - 65536 = 4464. The cast makes the
  // comparison unsigned.
  EXPECT_EQ(static_cast<std::uint16_t>(ctx.samples_per_channel), 70000 & 0xFFFF);
}

TEST_F(NavigationTest, DirectPathTakesSensorThenShipPositionAndSensorThenShipHeading) {
  Ping p;
  p.chans = TwoChannels(100, 50);
  p.sensor_x = 0;  // a sensor position needs both coordinates
  p.sensor_y = 500000;
  p.ship_x = 1000;
  p.ship_y = 2000;
  p.heading = 0;
  p.gyro = 45;
  p.altitude = 12;
  // Each conversion adds 1 to both coordinates, so a result shows how many conversions it went
  // through.
  IdentityConversion::shift() = 1;
  ASSERT_EQ(Direct(p), 0);
  // With sensor x at 0 the whole sensor pair is passed over, including its valid y, and the ship's
  // 1000, 2000 is converted once. The unary plus hands the macro a copy of the value instead of a
  // reference to the struct's field.
  EXPECT_EQ(+ctx_->entry.x, 1001);
  EXPECT_EQ(+ctx_->entry.y, 2001);
  // A heading of 0 counts as missing, so the gyro's 45 is taken.
  EXPECT_EQ(+ctx_->entry.heading, 45.0f);
  EXPECT_EQ(+ctx_->entry.altitude, 12.0f);
  EXPECT_EQ(+ctx_->entry.dtm_x, 0);
  // One call only: without the correction the terrain position is not computed and stays 0.
  EXPECT_EQ(IdentityConversion::calls(), 1);

  // With the slant-range correction on, the position is converted into the
  // terrain model's projection too.
  ctx_->bathy_on = 1;
  ASSERT_EQ(Direct(p), 0);
  // The terrain position is converted from the already converted one, hence 1000 + 1 + 1.
  EXPECT_EQ(+ctx_->entry.dtm_x, 1002);
  EXPECT_EQ(+ctx_->entry.dtm_y, 2002);
  ctx_->bathy_on = 0;

  p.gyro = 0;
  // With heading and gyro both 0 there is no direction, and the ping is refused even though its
  // position is good.
  EXPECT_EQ(Direct(p), kNoPosition);
  p.gyro = 45;
  p.ship_x = 0;
  IdentityConversion::calls() = 0;
  EXPECT_EQ(Direct(p), kNoPosition);
  // A ping without a position is turned away before any conversion.
  EXPECT_EQ(IdentityConversion::calls(), 0);
}

TEST_F(NavigationTest, PitchMovesThePingAlongItsHeadingAndIsSmoothed) {
  ctx_->pitch_enabled = 1;
  Ping p;
  p.chans = TwoChannels(100, 50);
  p.sensor_x = 1000;
  p.sensor_y = 2000;
  p.heading = 90;
  p.altitude = 20;
  p.pitch = 10;
  ASSERT_EQ(Direct(p), 0);
  // The shift is the altitude times the sine of the pitch: 20 * sin(10°) = 3.473. Heading 90 puts
  // all of it in x and leaves y alone. The first pitch counts in full, with nothing yet to average
  // it with.
  EXPECT_NEAR(+ctx_->entry.x, 1000 + 20 * std::sin(10 * M_PI / 180), 1e-9);
  EXPECT_NEAR(+ctx_->entry.x - 1000, 3.473, 5e-4);
  EXPECT_NEAR(+ctx_->entry.y, 2000, 1e-9);
  EXPECT_NEAR(+ctx_->entry.heading, 90, 1e-4);
  EXPECT_EQ(+ctx_->entry.altitude, 20.0f);

  // The next pitch weighs a quarter; the offset is added after smoothing.
  p.pitch = 0;
  ctx_->pitch_offset = 2;
  ASSERT_EQ(Direct(p), 0);
  // The smoothed pitch is 0.75 * 10 + 0.25 * 0 = 7.5, and the offset of 2 makes it 9.5. The stored
  // value stays 7.5, so the offset doesn't build up from ping to ping.
  EXPECT_NEAR(+ctx_->entry.x, 1000 + 20 * std::sin(9.5 * M_PI / 180), 1e-9);
  EXPECT_EQ(PitchSmoothingValues().direct, 7.5);

  // A ping without pitch correction forgets the smoothing of its path.
  ctx_->pitch_enabled = 0;
  ASSERT_EQ(Direct(p), 0);
  EXPECT_EQ(+ctx_->entry.x, 1000);
  // The 7.5 is gone, so it can't leak into a later ping once the correction is switched on again.
  EXPECT_EQ(PitchSmoothingValues().direct, 0);
}

TEST_F(NavigationTest, ChannelGeometryGivesSpacingBeamAndSamplePointers) {
  struct Case {
    float ground, slant, altitude, beam;
    int rc;
    float spacing;
  };
  // Without a ground range it is derived from slant range and altitude: sqrt(50² - 30²) = 40,
  // spread over 100 samples. Altitude equal to slant range leaves no ground range, and a ground
  // range of 2 is refused as well. The last row uses its ground range of 50 directly, giving 0.5,
  // and its beam of 0 is replaced by 0.1.
  const Case cases[] = {
      {0, 50, 30, 1.0f, 0, 40.0f / 100},
      {0, 50, 50, 1.0f, kBadChannels, 0},
      {2, 2, 1, 1.0f, kBadChannels, 0},
      {50, 0, 10, 0.0f, 0, 0.5f},
  };
  for (const Case& c : cases) {
    header_ = AsFileHeader(XvfFileHeader(0, {{1, 1, 100, c.beam}, {2, 1, 100, c.beam}}));
    Ping p;
    p.chans = TwoChannels(100, 50, c.ground);
    for (auto& ch : p.chans) ch.slant = c.slant;
    p.altitude = c.altitude;
    ASSERT_EQ(Direct(p), c.rc) << c.ground << " " << c.slant << " " << c.altitude;
    // A refused ping has no geometry to compare, so the checks below are only for accepted ones.
    if (c.rc != 0) continue;
    EXPECT_EQ(ctx_->sample_spacing, c.spacing);
    EXPECT_EQ(ctx_->beam_angle, c.beam == 0 ? 0.1f : c.beam);
    EXPECT_EQ(ctx_->samples_per_channel, 100);
    // The port samples start after the 256-byte ping header and a 64-byte channel header, at 320.
    // The starboard samples follow 100 port bytes and another 64-byte header, at 484.
    EXPECT_EQ(port_, ping_.data() + 256 + 64);
    EXPECT_EQ(stbd_, ping_.data() + 256 + 64 + 100 + 64);
  }
}

TEST_F(NavigationTest, MalformedPingRecordsAreDroppedWithoutReadingPastThem) {
  struct Case {
    const char* what;
    void (*mutate)(Ping&);
  };
  const Case cases[] = {
      {"channel number beyond the six entries", [](Ping& p) { p.chans[1].number = 6; }},
      {"record shorter than its ping header", [](Ping& p) { p.record_bytes = 200; }},
      {"record cut inside the last channel", [](Ping& p) { p.record_bytes = 256 + 64 + 100 + 64 + 50; }},
      {"sample count beyond the record", [](Ping& p) { p.chans[0].num_samples = 100000; }},
      {"more channels announced than present",
       [](Ping& p) {
         p.chans.push_back(PingChan{0, 0, 50, 0.1f, 0, {}});
         // 584 bytes hold exactly two channels, so the third one announced would start at the
         // record's end.
         p.record_bytes = 256 + 2 * (64 + 100);
       }},
  };
  for (const Case& c : cases) {
    Ping p = At(1000, 2000, 1000);
    c.mutate(p);
    Bytes bytes = p.Write();
    // Compared at the end of the case to show that neither path writes into the caller's record.
    const Bytes copy = bytes;
    EXPECT_EQ(NavigatePingDirect(&header_, bytes.data(), ctx_.get(), nullptr, setup_.get(), &port_, &stbd_),
              kBadChannels)
        << c.what;
    // Restarting the filter for each case puts the store back to empty. A write index still at -1
    // afterwards proves that the refused ping was not stored.
    ResetNavigation(ctx_.get(), 1);
    EXPECT_EQ(FilterNavigation(&header_, bytes.data(), ctx_.get(), setup_.get()), kBadChannels) << c.what;
    EXPECT_EQ(ctx_->nav.store_write, -1) << c.what;
    EXPECT_EQ(bytes, copy);
  }
  // Two-byte samples that the file header announces but the ping lacks.
  header_ = AsFileHeader(XvfFileHeader(0, {{1, 2, 100}, {2, 2, 100}}));
  Bytes bytes = At(1000, 2000, 1000).Write();
  EXPECT_EQ(NavigatePingDirect(&header_, bytes.data(), ctx_.get(), nullptr, setup_.get(), &port_, &stbd_),
            kBadChannels);
}

TEST_F(NavigationTest, ResettingTheNavigationStartsAndEndsTheFilter) {
  ResetNavigation(ctx_.get(), 1);
  const auto& k = RecordingKalman::state();
  EXPECT_EQ(k.setup, (std::vector<double>{1, 1, 1, 1, 0}));
  EXPECT_EQ(k.inits, 1);
  EXPECT_EQ(k.enables, 1);
  EXPECT_EQ(ctx_->nav.filter_active, 1);
  EXPECT_EQ(ctx_->nav.filter_id, 7);
  ASSERT_EQ(Filtered(At(1000, 2000, 1000)), 0);
  // A ping has to be stored first, so that the check after the closing reset shows its memory
  // being given back.
  EXPECT_FALSE(ctx_->nav.store[0].empty());

  ResetNavigation(ctx_.get(), 0);
  EXPECT_EQ(k.disables, 1);
  EXPECT_EQ(k.terminations, 1);
  EXPECT_EQ(ctx_->nav.filter_active, 0);
  EXPECT_EQ(ctx_->nav.filter_id, -1);
  EXPECT_TRUE(ctx_->nav.store[0].empty());
}

TEST_F(NavigationTest, FixesGoingBackInTimeOrTooFastAreRejected) {
  ResetNavigation(ctx_.get(), 1);
  ASSERT_EQ(Filtered(At(1000, 2000, 1000)), 0);
  // A new position needs a later time: 900 is before the last fix, and an equal 1000 is refused
  // just the same.
  EXPECT_EQ(Filtered(At(1005, 2000, 900)), kNoPosition);
  EXPECT_EQ(Filtered(At(1005, 2000, 1000)), kNoPosition);
  // The same position as the last fix is nothing new.
  EXPECT_EQ(Filtered(At(1000, 2000, 1000)), 0);
  // The repeat was accepted with 0 but not counted. Only the first fix stands, so the next one is
  // still the second.
  EXPECT_EQ(ctx_->nav.fix_count, 1);

  ASSERT_EQ(Filtered(At(1010, 2000, 1500)), 0);
  EXPECT_EQ(ctx_->nav.fix_count, 2);
  EXPECT_TRUE(RecordingKalman::state().calls.empty());  // the second fix is taken as it is

  // 40 units from the raw position two fixes back, 1000 ms after the fix
  // before the newest: 40 units a second.
  EXPECT_EQ(Filtered(At(1040, 2000, 2000)), kNoPosition);
  EXPECT_EQ(ctx_->nav.fix_count, 2);
  // The same time step with half the distance, 20 units in 1000 ms, passes.
  ASSERT_EQ(Filtered(At(1020, 2000, 2000)), 0);
  EXPECT_EQ(ctx_->nav.fix_count, 3);

  const auto& calls = RecordingKalman::state().calls;
  ASSERT_EQ(calls.size(), 1u);  // the fast fix was refused before filtering
  const auto& c = calls.back();
  // Time goes to the filter in seconds: the fix at 2000 ms arrives as 2.0.
  EXPECT_EQ(c.in[0], 2.0);
  EXPECT_EQ(c.in[1], 1020);
  EXPECT_EQ(c.in[2], 2000);
  EXPECT_NEAR(c.in[3], 90, 1e-9);  // the course, averaged with the ping's heading of 90
  EXPECT_EQ(c.min_step, 0.01);
  EXPECT_EQ(c.correct, 1);
  EXPECT_EQ(c.restart, 0);

  // A filter without a result rejects the fix.
  RecordingKalman::state().no_result = true;
  // This fix passes the speed check, 20 units in 1000 ms from the one at 1500 ms, so the refusal
  // comes from the filter. The count stays at 3: a refused fix leaves no trace in the list.
  EXPECT_EQ(Filtered(At(1030, 2000, 2500)), kNoPosition);
  EXPECT_EQ(ctx_->nav.fix_count, 3);
}

TEST_F(NavigationTest, StoredPingsArePositionedBetweenTheFixesAroundTheirTime) {
  ResetNavigation(ctx_.get(), 1);
  int nav = 0;
  ASSERT_EQ(Filtered(At(1000, 2000, 1000), &nav), 0);
  // One fix alone can't bracket a ping, so the ping waits in the store.
  EXPECT_EQ(nav, kNoPosition);
  ASSERT_EQ(Filtered(At(1000, 2000, 1500), &nav), 0);  // no new fix, but kept
  EXPECT_EQ(nav, kNoPosition);
  ASSERT_EQ(Filtered(At(1010, 2000, 2000), &nav), 0);
  ASSERT_EQ(nav, 0);
  // Each call hands out the oldest waiting ping, not the one just added: the second fix, at 2000
  // ms, releases the ping of 1000 ms.
  EXPECT_EQ(+ctx_->entry.x, 1000);
  EXPECT_EQ(+ctx_->entry.y, 2000);
  EXPECT_NEAR(+ctx_->entry.heading, 90, 1e-9);
  // The samples come from the stored copy.
  EXPECT_EQ(port_, ctx_->nav.store[0].data() + 256 + 64);

  ASSERT_EQ(Filtered(At(1020, 2000, 3000), &nav), 0);
  ASSERT_EQ(nav, 0);
  // 1500 ms lies halfway between the fixes at 1000 and 2000 ms, so x is 1000 + 0.5 * 10. The
  // ping's own position of 1000 is not used.
  EXPECT_NEAR(+ctx_->entry.x, 1005, 1e-9);  // the ping at 1500 ms, halfway
  EXPECT_NEAR(+ctx_->entry.y, 2000, 1e-9);
  // Positioning again without a new fix goes on to the next stored ping, the one at 2000 ms.
  EXPECT_EQ(NavigatePingFiltered(&header_, ctx_.get(), nullptr, setup_.get(), &port_, &stbd_), 0);
  EXPECT_NEAR(+ctx_->entry.x, 1010, 1e-9);
  // The ping at 3000 ms waits for a newer fix.
  EXPECT_EQ(NavigatePingFiltered(&header_, ctx_.get(), nullptr, setup_.get(), &port_, &stbd_), kNoPosition);
}

TEST_F(NavigationTest, LaybackPutsTheSonarBehindTheCourse) {
  ResetNavigation(ctx_.get(), 1);
  Ping a = At(1000, 2000, 1000), b = At(1010, 2000, 2000);
  a.layback = b.layback = 10;
  // Both pings carry the layback, so it shifts the fixes alike and doesn't change the course
  // between them.
  ASSERT_EQ(Filtered(a), 0);
  int nav = 0;
  ASSERT_EQ(Filtered(b, &nav), 0);
  ASSERT_EQ(nav, 0);
  EXPECT_NEAR(+ctx_->entry.x, 990, 1e-9);  // course 90: layback points west
  EXPECT_NEAR(+ctx_->entry.y, 2000, 1e-9);
}

TEST_F(NavigationTest, ARecordingWithoutTimesGetsMadeUpTimesInTheStoredCopyOnly) {
  ResetNavigation(ctx_.get(), 1);
  Ping a = At(1000, 2000, 0), b = At(1010, 2000, 0);
  ASSERT_EQ(Filtered(a), 0);
  // A time of 0 in the first ping switches to made-up times.
  EXPECT_EQ(ctx_->nav.synthetic_time, 1);
  ping_ = b.Write();
  const Bytes before = ping_;
  // Called without the positioning step, so that the stored copies can be looked at as the fix
  // left them.
  ASSERT_EQ(FilterNavigation(&header_, ping_.data(), ctx_.get(), setup_.get()), 0);
  EXPECT_EQ(ping_, before);
  // The first channel lasts 0.1 s.
  EXPECT_EQ(le::u32(ctx_->nav.store[1].data(), 224), 100u);
  EXPECT_EQ(ctx_->nav.fixes[1].time, 100u);
}

}  // namespace

namespace {

TEST(FilteredNavigation, TheKalmanLibrarySmoothsASteadyLineOntoItself) {
  IdentityConversion conversion;
  auto setup = MakeSetup(0.5f);
  auto ctx = std::make_unique<MosaicContext>();
  const XVF_FILE_HEADER header = AsFileHeader(XvfFileHeader(0, {{1, 1, 100}, {2, 1, 100}}));
  ResetNavigation(ctx.get(), 1);
  ASSERT_EQ(ctx->nav.filter_active, 1);
  int positioned = 0;
  // East at 2 m/s, a fix every second.
  for (int k = 0; k < 12; ++k) {
    Ping p;
    p.status = 0;
    p.sensor_x = 1000 + 2.0 * k;
    p.sensor_y = 2000;
    // Times start at 1000, since a first time of 0 would switch to made-up times.
    p.time_tag = p.nav_fix_ms = 1000 + 1000u * static_cast<std::uint32_t>(k);
    p.chans = TwoChannels(100, 50);
    const Bytes rec = p.Write();
    ASSERT_EQ(FilterNavigation(&header, rec.data(), ctx.get(), setup.get()), 0) << k;
    const std::uint8_t *port = nullptr, *stbd = nullptr;
    // The first ping has just one fix and is skipped here; from the second on, each round
    // positions the ping of the round before.
    if (NavigatePingFiltered(&header, ctx.get(), nullptr, setup.get(), &port, &stbd) != 0) continue;
    ++positioned;
    EXPECT_NEAR(+ctx->entry.y, 2000, 0.5) << k;
    EXPECT_NEAR(+ctx->entry.heading, 90, 5) << k;
    EXPECT_GE(+ctx->entry.x, 999.5);
    EXPECT_LE(+ctx->entry.x, 1000 + 2.0 * k + 0.5);
  }
  // Twelve fixes were accepted, but the count stops at 5. The 11 positioned pings are all but the
  // last, which still waits for a newer fix.
  EXPECT_EQ(ctx->nav.fix_count, 5);
  EXPECT_EQ(positioned, 11);
  // Ends the filter that the first reset opened, so that it doesn't outlive the test.
  ResetNavigation(ctx.get(), 0);
}

}  // namespace
