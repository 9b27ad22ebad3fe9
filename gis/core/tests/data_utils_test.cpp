// Byte swaps, record sorts, matrix inversion, CRC and text helpers.
#include "gis/core/data_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(ByteSwap, SwapsInPlaceAndReturnsThePointer) {
  char one[1] = {0x12};
  EXPECT_EQ(I1FIX(one), one);
  EXPECT_EQ(static_cast<unsigned char>(one[0]), 0x21);

  char two[2] = {1, 2};
  EXPECT_EQ(I2FIX(two), two);
  EXPECT_EQ(two[0], 2);
  EXPECT_EQ(two[1], 1);

  for (auto fix : {I4FIX, R4FIX}) {
    char four[4] = {1, 2, 3, 4};
    EXPECT_EQ(fix(four), four);
    EXPECT_EQ(std::string(four, 4), std::string("\x04\x03\x02\x01", 4));
  }

  char eight[9] = "ABCDEFGH";
  EXPECT_EQ(R8FIX(eight), eight);
  EXPECT_STREQ(eight, "HGFEDCBA");
}

// 12-byte records: key 0 .. 2 are the three int32s; the record's tag rides
// along in the first one so that moves of whole records can be checked.
struct Rec12 {
  std::int32_t tag;
  std::int32_t pad;
  std::int32_t key;
};

TEST(RecordSort, RejectsKeysOutsideTheRecordAndOddLengths) {
  std::vector<Rec12> recs = {{1, 0, 5}, {2, 0, 3}};
  EXPECT_EQ(I4_SORT(recs.data(), 2, 12, 3, 0), -6);   // bytes 12..15: outside
  EXPECT_EQ(I4_SORT(recs.data(), 2, 10, 0, 0), -6);   // not a multiple of 4
  EXPECT_EQ(I4_SORT(recs.data(), 2, 12, -1, 0), -6);
  EXPECT_EQ(R8_SORT(recs.data(), 1, 12, 0, 0), -6);   // not a multiple of 8
  EXPECT_EQ(R8_SORT(recs.data(), 1, 16, 2, 0), -6);   // bytes 16..23: outside
  EXPECT_EQ(recs[0].tag, 1);                          // nothing moved
  EXPECT_EQ(I4_SORT(recs.data(), 2, 12, 2, 0), 1);    // bytes 8..11: allowed
  EXPECT_EQ(recs[0].tag, 2);
}

TEST(RecordSort, SortsWholeRecordsStablyAndReportsWhetherAnythingMoved) {
  // Enough records for several gaps (40, 13, 4, 1), with repeated keys.
  std::vector<Rec12> recs;
  for (int i = 0; i < 100; ++i) recs.push_back({i, -i, (i * 37) % 11});
  EXPECT_EQ(I4_SORT(recs.data(), static_cast<unsigned>(recs.size()), 12, 2, 0), 1);
  for (std::size_t i = 1; i < recs.size(); ++i) {
    ASSERT_LE(recs[i - 1].key, recs[i].key);
    EXPECT_EQ(recs[i].pad, -recs[i].tag);  // records stayed whole
  }
  // Already in order: nothing moves.
  const std::vector<Rec12> before = recs;
  EXPECT_EQ(I4_SORT(recs.data(), static_cast<unsigned>(recs.size()), 12, 2, 0), 0);
  EXPECT_EQ(0, std::memcmp(before.data(), recs.data(), recs.size() * sizeof(Rec12)));
  // Trivial counts.
  EXPECT_EQ(I4_SORT(recs.data(), 1, 12, 2, 1), 0);
  EXPECT_EQ(I4_SORT(recs.data(), 0, 12, 2, 1), 0);
}

TEST(RecordSort, DoubleKeyDescendingPutsTheLargestFirst) {
  struct Rec16 {
    double tag;
    double key;
  };
  std::vector<Rec16> recs = {{1, 0.5}, {2, -3.0}, {3, 7.25}, {4, 7.0}, {5, 0.5}};
  EXPECT_EQ(R8_SORT(recs.data(), 5, 16, 1, 1), 1);
  const std::vector<double> keys = {7.25, 7.0, 0.5, 0.5, -3.0};
  const std::vector<double> tags = {3, 4, 1, 5, 2};
  for (std::size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i].key, keys[i]);
    EXPECT_EQ(recs[i].tag, tags[i]);
  }
}

TEST(MatrixInverse, InvertsAndRejectsSingularMatrices) {
  const double diag[4] = {2, 0, 0, 4};
  double out[4] = {};
  EXPECT_EQ(MAT_INV(out, diag, 2), 0);
  EXPECT_EQ(out[0], 0.5);
  EXPECT_EQ(out[1], 0.0);
  EXPECT_EQ(out[2], 0.0);
  EXPECT_EQ(out[3], 0.25);

  const double singular[4] = {1, 2, 2, 4};
  EXPECT_EQ(MAT_INV(out, singular, 2), -6);
  const double zero_row[9] = {1, 2, 3, 0, 0, 0, 4, 5, 6};
  double out3[9];
  EXPECT_EQ(MAT_INV(out3, zero_row, 3), -6);

  // Needs a row exchange (zero in the first pivot) and gives A * inv(A) = I.
  const double a[9] = {0, 2, 1, 1, 1, 0, 3, 0, 1};
  double inv[9];
  double copy[9];
  std::memcpy(copy, a, sizeof a);
  ASSERT_EQ(MAT_INV(inv, a, 3), 0);
  EXPECT_EQ(0, std::memcmp(copy, a, sizeof a));  // input unchanged
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += a[i * 3 + k] * inv[k * 3 + j];
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12);
    }
  }
  // In place.
  double in_place[4] = {2, 0, 0, 4};
  EXPECT_EQ(MAT_INV(in_place, in_place, 2), 0);
  EXPECT_EQ(in_place[3], 0.25);
}

TEST(Crc, CoversTheTerminatingNulAndSkipsTheFinalInversion) {
  // The CRC of the single byte 0 with start 0xFFFFFFFF and no final
  // inversion is the bitwise NOT of the usual CRC-32 of "\0" (0xD202EF8D).
  EXPECT_EQ(Make_CRC(""), ~0xD202EF8Du);
  // "123456789\0": the usual CRC-32 of those ten bytes (zlib) is 0x00C49E49.
  EXPECT_EQ(Make_CRC("123456789"), ~0x00C49E49u);
}

TEST(Strdelim, PutsABlankIntoEmptyFields) {
  struct Case {
    const char* src;
    const char* delims;
    const char* expected;
  };
  const Case cases[] = {
      {"a,,b", ",", "a, ,b"},
      {"a,", ",", "a, "},
      {"a,b", ",", "a,b"},
      {",;x;", ",;", ", ;x; "},
      {"", ",", ""},
  };
  for (const Case& c : cases) {
    char dst[32];
    std::memset(dst, 'Z', sizeof dst);
    EXPECT_EQ(strdelim(c.src, dst, c.delims), 0);
    EXPECT_STREQ(dst, c.expected) << c.src;
    // In place.
    char buf[32];
    std::strcpy(buf, c.src);
    EXPECT_EQ(strdelim(buf, buf, c.delims), 0);
    EXPECT_STREQ(buf, c.expected) << c.src;
  }
}

TEST(Trimtxt, TrimsBothEndsWithinTheLength) {
  char buf[8] = "  ab  ";
  EXPECT_EQ(trimtxt(buf, 6), 1);
  EXPECT_STREQ(buf, "ab");

  char blanks[8] = "     ";
  EXPECT_EQ(trimtxt(blanks, 5), -1);
  EXPECT_STREQ(blanks, "");

  // A fixed-width field padded with NULs and blanks.
  char field[10] = {' ', 'x', ' ', 'y', '\0', ' ', '\0', '\0', '\0', 'Q'};
  EXPECT_EQ(trimtxt(field, 9), 2);
  EXPECT_STREQ(field, "x y");
  EXPECT_EQ(field[9], 'Q');  // beyond the length: untouched
}

}  // namespace
