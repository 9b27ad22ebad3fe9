// The projection frame: LL_NE_DATA and its error box, the common fields of
// the blocks, and the conventions of LL_2_NE and NE_2_LL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <array>
#include <limits>

#include "geodesy/geo_rec.h"
#include "geodesy/llne_library.h"
#include "geodesy/projection.h"
#include "platform/base/le.h"
#include "platform/base/msgbox.h"
#include "platform/base/strtable.h"

namespace {

// A projected record (type 2) whose unset fields are 0 rather than stack contents. The code
// carries two numbers, family times 100 plus ellipse: 3409 is family 34 with ellipse 9. Tests that
// want other axes or a sphere change datum_code afterwards.
GEO_REC Record(int proj_code) {
  GEO_REC r;
  std::memset(&r, 0, sizeof r);
  r.geo_proj_type = 2;
  r.geo_proj_code = proj_code;
  r.datum_code = 47;
  return r;
}

// Compares raw bytes, so bytes that belong to no named field count too.
bool AllBytes(const LLNE_PARAMS& p, unsigned char v) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&p);
  for (std::size_t i = 0; i < sizeof p; ++i)
    if (b[i] != v) return false;
  return true;
}

// Slot n of a block, read at its byte offset.
double Slot(const LLNE_PARAMS& p, int n) { return le::f64(&p, 8 * n); }
// Slots are 8 bytes wide, and an integer slot can hold two 32-bit values: slot 44 has half 0 at
// byte 352 and half 1 at byte 356.
std::int32_t IntSlot(const LLNE_PARAMS& p, int n, int half = 0) { return le::i32(&p, 8 * n + 4 * half); }

TEST(LlNeData, UnprojectedRecordLeavesZeroBlocks) {
  plat::ScopedRecordingPresenter boxes;
  GEO_REC r = Record(3);
  r.geo_proj_type = 1;
  LLNE_PARAMS fwd, inv;
  // Filled with a non-zero pattern so that the zeros checked below can come only from the call.
  std::memset(&fwd, 0xCC, sizeof fwd);
  std::memset(&inv, 0xCC, sizeof inv);
  EXPECT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0);
  EXPECT_TRUE(AllBytes(fwd, 0));
  EXPECT_TRUE(AllBytes(inv, 0));
  EXPECT_TRUE(boxes.calls().empty());
}

TEST(LlNeData, FailedSetUpShowsTheBoxAndReturnsOne) {
  // Divided by 100, 3421 leaves ellipse 21, and 4603 is family 46 with an acceptable ellipse.
  // -3503 leaves -3, because C++ remainders keep the sign; its family is negative as well, yet the
  // ellipse text is expected. -500 leaves ellipse 0, so only its family can be refused.
  struct Case {
    int proj_code;
    const char* text;
  } const cases[] = {
      {3421, "Invalid Ellipse Code"},    {-3503, "Invalid Ellipse Code"},
      {4603, "Invalid Projection Code"}, {5203, "Invalid Projection Code"},
      {3, "Invalid Projection Code"},    {-500, "Invalid Projection Code"},
  };
  for (const Case& c : cases) {
    // A new presenter for each case, so the count of one box covers this call alone.
    plat::ScopedRecordingPresenter boxes;
    GEO_REC r = Record(c.proj_code);
    LLNE_PARAMS fwd, inv;
    std::memset(&inv, 0xCC, sizeof inv);
    EXPECT_EQ(LL_NE_DATA(&r, &fwd, &inv), 1) << c.proj_code;
    const auto calls = boxes.calls();
    ASSERT_EQ(calls.size(), 1u) << c.proj_code;
    EXPECT_EQ(calls[0].text, c.text) << c.proj_code;
    EXPECT_EQ(calls[0].caption, "LL_NE_DATA Error");
    EXPECT_EQ(calls[0].flags, MB_OK | MB_ICONSTOP);
    EXPECT_TRUE(AllBytes(inv, 0)) << "the inverse set-up does not run after the forward one failed";
  }
}

// The box of a failed set-up belongs to the window active at the call, and
// has no owner when none is.
TEST(LlNeData, ErrorBoxIsOwnedByTheActiveWindow) {
  // Static because the lambda below captures nothing and can reach only a variable with static
  // storage.
  static HWND active = nullptr;
  // Installing the query returns the previous one, which the destructor puts back. This also holds
  // when an ASSERT leaves the test early; otherwise later tests would still see this window.
  struct Restore {
    plat::ActiveWindowQuery previous;
    ~Restore() { plat::SetActiveWindowQuery(previous); }
  } restore{plat::SetActiveWindowQuery([] { return active; })};
  // The handle is an arbitrary number that the test only compares; no such window needs to exist.
  for (const HWND window : {reinterpret_cast<HWND>(0x2A17), static_cast<HWND>(nullptr)}) {
    active = window;
    plat::ScopedRecordingPresenter boxes;
    GEO_REC r = Record(4603);
    LLNE_PARAMS fwd, inv;
    EXPECT_EQ(LL_NE_DATA(&r, &fwd, &inv), 1);
    const auto calls = boxes.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, window);
  }
}

TEST(LlNeData, ErrorTextsOfTheLibrary) {
  // The caption and the text of every set-up result, including those of the
  // zone, datum and aspect tests that no family built so far can reach.
  struct Text {
    UINT id;
    const char* text;
  } const texts[] = {{8014, "LL_NE_DATA Error"},    {8015, "Invalid Projection Code"}, {8016, "Invalid Ellipse Code"},
                     {8017, "Invalid Zone Number"}, {8018, "Invalid Datum Code"},      {8019, "Invalid Aspect Code"}};
  for (const Text& t : texts) {
    char buf[64];
    // LoadString returns the number of characters copied, and 0 when the string is not found.
    EXPECT_GT(LoadString(LLNE_Instance(), t.id, buf, sizeof buf), 0) << t.id;
    EXPECT_STREQ(buf, t.text) << t.id;
  }
}

TEST(LlNeData, CommonFieldsOfBothBlocks) {
  // The fields below get distinct values so that two slots exchanged by mistake show up.
  GEO_REC r = Record(3409);  // transverse Mercator on Airy 1830
  r.geo_zone = 7;
  r.geo_datum = 1983;
  r.geo_flag = 3;
  r.geo_radius = 1234.5;
  r.geo_meridian = -2;
  r.geo_parallel1 = 30;
  r.geo_parallel2 = 60;
  r.geo_lat0 = 45;
  r.geo_y0 = 49;
  r.geo_lat_line1 = 11;
  r.geo_lat_line2 = 12;
  r.geo_lon_line1 = 13;
  r.geo_lon_line2 = 14;
  r.geo_perspective = 15;
  r.geo_center_height = 16;
  r.geo_tilt = 17;
  r.geo_azimuth = 18;
  r.geo_height = 19;
  LLNE_PARAMS fwd, inv;
  ASSERT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0);
  const double a = 6377563.396, b = 6356256.91;
  // The squared eccentricity, about 0.00667054 for these axes. The slots derived from it are
  // compared within tolerances that shrink with their size.
  const double e2 = (a * a - b * b) / (a * a);
  for (const LLNE_PARAMS* p : {&fwd, &inv}) {
    // Code 3409 is stored split: ellipse 9 here, beside the zone, and family 34 in slot 47.
    EXPECT_EQ(IntSlot(*p, 44, 0), 9);
    EXPECT_EQ(IntSlot(*p, 44, 1), 7);
    EXPECT_EQ(IntSlot(*p, 47), 34);
    EXPECT_EQ(IntSlot(*p, 65), 3);
    EXPECT_EQ(IntSlot(*p, 66), 1983);
    EXPECT_EQ(Slot(*p, 46), a);
    EXPECT_NEAR(Slot(*p, 3), std::sqrt(e2), 1e-15);
    EXPECT_NEAR(Slot(*p, 49), e2, 1e-16);
    EXPECT_NEAR(Slot(*p, 1), e2 * e2, 1e-18);
    EXPECT_NEAR(Slot(*p, 2), e2 * e2 * e2, 1e-20);
    EXPECT_NEAR(Slot(*p, 4), e2 / (1 - e2), 1e-16);
    // The record's radius is kept as given, even though the ellipse supplies the axis in slot 46.
    EXPECT_EQ(Slot(*p, 50), 1234.5);
    EXPECT_NEAR(Slot(*p, 51), -2 * M_PI / 180, 1e-15);
    EXPECT_NEAR(Slot(*p, 52), 30 * M_PI / 180, 1e-15);
    EXPECT_NEAR(Slot(*p, 53), 60 * M_PI / 180, 1e-15);
    EXPECT_NEAR(Slot(*p, 54), 45 * M_PI / 180, 1e-15);
    EXPECT_NEAR(Slot(*p, 55), 49 * M_PI / 180, 1e-15);
    // Fields 11 to 19 were assigned in slot order, so slot 56 holds 11 and slot 64 holds 19. Exact
    // equality also shows that they are not turned into radians, unlike slots 51 to 55.
    for (int n = 56; n <= 64; ++n) EXPECT_EQ(Slot(*p, n), n - 45) << n;
  }
}

TEST(LlNeData, EarthModels) {
  LLNE_PARAMS fwd, inv;
  // A user-defined datum brings its own axes to every ellipse code.
  GEO_REC user = Record(3403);
  // Ellipse 3 alone would give a major axis of 6378137. The ratio of the axes here is 6300000 /
  // 6400000 = 0.984375, so the squared eccentricity is about 0.031006.
  user.datum_code = 20;
  user.major_axis = 6400000.0;
  user.minor_axis = 6300000.0;
  ASSERT_EQ(LL_NE_DATA(&user, &fwd, &inv), 0);
  EXPECT_EQ(Slot(fwd, 46), 6400000.0);
  EXPECT_NEAR(Slot(inv, 49), 1 - 0.984375 * 0.984375, 1e-15);
  // The sphere: no axes, no eccentricity.
  GEO_REC sphere = Record(3400);
  sphere.datum_code = 0;
  sphere.geo_radius = 6378137.0;
  ASSERT_EQ(LL_NE_DATA(&sphere, &fwd, &inv), 0);
  for (const LLNE_PARAMS* p : {&fwd, &inv}) {
    // Every slot derived from the axes stays 0; the size of the sphere comes from slot 50 alone.
    for (int n : {1, 2, 3, 4, 46, 49}) EXPECT_EQ(Slot(*p, n), 0.0) << n;
    EXPECT_EQ(Slot(*p, 50), 6378137.0);
  }
}

TEST(LlNeData, EllipseTableRows) {
  struct Row {
    int code;
    double a, b;
  } const rows[] = {{1, 6378206.4, 6356583.8},      {2, 6378388.0, 6356911.9},
                    {3, 6378137.0, 6356752.31414},  {7, 6378388.0, 6356911.94613},
                    {11, 6377276.3452, 6356075.4133}, {20, 6378150.0, 6356768.337303}};
  for (const Row& r : rows) {
    GEO_REC rec = Record(3400 + r.code);
    LLNE_PARAMS fwd, inv;
    ASSERT_EQ(LL_NE_DATA(&rec, &fwd, &inv), 0) << r.code;
    EXPECT_EQ(Slot(fwd, 46), r.a) << r.code;
    // The minor axis is checked through the squared eccentricity, the major axis directly.
    EXPECT_NEAR(Slot(fwd, 49), (r.a * r.a - r.b * r.b) / (r.a * r.a), 1e-17) << r.code;
  }
}

TEST(LlNeData, ObliqueMercatorParallelsStayAsGiven) {
  // Codes 2601 to 2699 keep their parallels (a false origin in metres)
  // unconverted in both blocks.
  plat::ScopedRecordingPresenter boxes;
  GEO_REC r = Record(2603);
  r.geo_parallel1 = 30;
  r.geo_parallel2 = 60;
  LLNE_PARAMS fwd, inv;
  EXPECT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0);
  // A conversion to radians would have left about 0.5236 here.
  EXPECT_EQ(Slot(fwd, 52), 30.0);
  EXPECT_EQ(Slot(fwd, 53), 60.0);
  EXPECT_EQ(Slot(inv, 52), 30.0);
  EXPECT_EQ(Slot(inv, 53), 60.0);
}

TEST(PointRoutines, LongitudeDifferenceIsWrapped) {
  // Central meridian 170: longitude -170 lies 20 degrees east of it.
  GEO_REC r = Record(3400);
  r.datum_code = 0;
  r.geo_radius = 6378137.0;
  r.geo_meridian = 170;
  LLNE_PARAMS fwd, inv;
  ASSERT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0);
  double west[2], east[2];
  // -170 - 170 = -340, which wraps to 20, the same difference as 190 - 170. Both points must
  // therefore land on one place.
  const double p1[2] = {-170, 10}, p2[2] = {190, 10};
  ASSERT_EQ(LL_2_NE(west, p1, &fwd), 0);
  ASSERT_EQ(LL_2_NE(east, p2, &fwd), 0);
  // On this sphere at unit scale, 20 degrees at latitude 10 is about 2.24 million metres east; the
  // sign shows that the point was not placed west of the meridian.
  EXPECT_GT(west[0], 2000000);
  EXPECT_NEAR(west[0], east[0], 1e-6);
  EXPECT_NEAR(west[1], east[1], 1e-6);
  double back[2];
  ASSERT_EQ(NE_2_LL(back, west, &inv), 0);
  EXPECT_NEAR(back[0], -170, 1e-9);  // 190 normalised
  EXPECT_NEAR(back[1], 10, 1e-9);
}

TEST(PointRoutines, InverseNormalisation) {
  // A block without a projection hands the point through, so the frame's
  // normalisation shows alone.
  LLNE_PARAMS none;
  std::memset(&none, 0, sizeof none);
  // Longitudes less than a degree past 180 are clamped, but 181 itself is returned unchanged with
  // -1. Further out one turn is taken off or added: 190 becomes -170, while 600 becomes 240, still
  // out of range, hence -1. Latitudes are clamped to 90 without an error, even from -95.
  struct Case {
    double lon, lat;
    double want_lon, want_lat;
    int result;
  } const cases[] = {
      {180.5, 0, 180, 0, 0},     {-180.5, 0, -180, 0, 0}, {181.0, 0, 181, 0, -1}, {-181.0, 0, -181, 0, -1},
      {-190, 0, 170, 0, 0},      {190, 5, -170, 5, 0},    {600, 0, 240, 0, -1},   {12, 90.2, 12, 90, 0},
      {12, -95, 12, -90, 0},     {180, 0, 180, 0, 0},     {-180, -90, -180, -90, 0},
  };
  for (const Case& c : cases) {
    const double in[2] = {c.lon, c.lat};
    double out[2];
    EXPECT_EQ(NE_2_LL(out, in, &none), c.result) << c.lon;
    EXPECT_EQ(out[0], c.want_lon) << c.lon;
    EXPECT_EQ(out[1], c.want_lat) << c.lon;
  }
  // The forward direction also hands a point through when the block has no projection.
  const double in[2] = {3, 4};
  double out[2];
  EXPECT_EQ(LL_2_NE(out, in, &none), 0);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 4);
}

TEST(PointRoutines, InputThatIsNotANumberFails) {
  GEO_REC utm;
  ASSERT_EQ(Geo_Rec_Build(&utm, 231), 0);
  GEO_REC tm = Record(3403);
  GEO_REC sphere = Record(3400);
  sphere.geo_radius = 6378137.0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  LLNE_PARAMS none;
  std::memset(&none, 0, sizeof none);
  for (const GEO_REC* r : {&utm, &tm, &sphere}) {
    LLNE_PARAMS fwd, inv;
    ASSERT_EQ(LL_NE_DATA(r, &fwd, &inv), 0);
    // The zeroed block runs no projection formula, so the refusal must come from the frame itself.
    for (LLNE_PARAMS* p : {&fwd, &none}) {
      // Each input spoils one coordinate and leaves the other valid, so both need their own test.
      // NaN compares false with any limit, so a plain "greater than" range test would let it pass.
      for (const auto& in : {std::array<double, 2>{nan, 45}, {3, nan}, {inf, 0}, {3, -inf}}) {
        double out[2];
        EXPECT_EQ(LL_2_NE(out, in.data(), p), -1) << r->geo_proj_code;
      }
    }
    for (LLNE_PARAMS* p : {&inv, &none}) {
      for (const auto& in : {std::array<double, 2>{nan, 0}, {500000, nan}, {-inf, 0}, {0, inf}}) {
        double out[2];
        EXPECT_EQ(NE_2_LL(out, in.data(), p), -1) << r->geo_proj_code;
      }
    }
  }
}

}  // namespace
