/*
 * Checks copying text into fixed-width character fields, reading such fields back, and cutting
 * text at the first control character. A table of cases drives one parameterised test of the copy,
 * which looks at the return value, the zero filling and the bytes beyond the field. The two plain
 * tests cover views, arrays, null pointers and fields without a closing NUL.
 */
#include "platform/base/fixed_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct FieldCase {
  const char* name;
  std::string text;       // the source bytes (may hold a NUL)
  std::size_t textWidth;  // how far the source may be read
  std::size_t width;      // the field's width
  std::string expected;   // the field's text
};

class CopyToFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(CopyToFieldTest, CopiesBoundedAndZeroFillsTheRest) {
  const FieldCase& c = GetParam();
  // The buffer is larger than the widest field in the table, 8, so at least 8 marker bytes remain
  // to reveal a write outside the field.
  char field[16];
  std::memset(field, 'x', sizeof field);
  // SIZE_MAX as the source width leaves the end to the NUL that std::string keeps after its text.
  // A width of 3 on "abcdef" must stop the read there, giving "abc".
  const std::size_t n = plat::CopyToField(field, c.width, c.text.data(), c.textWidth);
  EXPECT_EQ(n, c.expected.size());
  EXPECT_EQ(std::string(field, n), c.expected);
  // The whole rest of the field is cleared, not just one byte: "abc" in a width of 8 leaves five
  // zeros.
  for (std::size_t i = n; i < c.width; ++i) EXPECT_EQ(field[i], '\0') << "byte " << i;
  for (std::size_t i = c.width; i < sizeof field; ++i) EXPECT_EQ(field[i], 'x') << "byte " << i << " outside";
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyToFieldTest,
    testing::Values(FieldCase{"fits", "abc", SIZE_MAX, 8, "abc"},
                    FieldCase{"cut_to_width_minus_one", "abcdefghij", SIZE_MAX, 4, "abc"},
                    FieldCase{"exact_fit", "abcdefg", SIZE_MAX, 8, "abcdefg"},
                    FieldCase{"source_without_nul", std::string("abcdef", 6), 3, 8, "abc"},
                    FieldCase{"stops_at_nul", std::string("ab\0cd", 5), 5, 8, "ab"},
                    FieldCase{"width_one", "abc", SIZE_MAX, 1, ""},
                    FieldCase{"width_zero_writes_nothing", "abc", SIZE_MAX, 0, ""}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(FixedTextTest, ViewsNullsAndArrays) {
  char field[6];
  // The width comes from the array: 6 bytes hold 5 characters and the NUL.
  EXPECT_EQ(plat::CopyToField(field, std::string_view("hello world")), 5u);
  EXPECT_STREQ(field, "hello");
  // A null source counts as empty text and still clears the field, so nothing of "hello" may
  // remain.
  EXPECT_EQ(plat::CopyToField(field, static_cast<const char*>(nullptr)), 0u);
  EXPECT_EQ(std::string(field, sizeof field), std::string(6, '\0'));

  const char raw[4] = {'a', 'b', 'c', 'd'};  // no NUL
  // A field filled to its full width has no NUL, so the width has to end the read.
  EXPECT_EQ(plat::FieldText(raw, sizeof raw), "abcd");
  EXPECT_EQ(plat::FieldText("ab\0cd", 5), "ab");
  EXPECT_EQ(plat::FieldText(nullptr, 5), "");
}

TEST(FixedTextTest, TextBeforeControlStopsAtControlsAndTheLimit) {
  // The carriage return ends the text long before the limit of 259; the blank before it is an
  // ordinary character.
  EXPECT_EQ(plat::TextBeforeControl("/tmp/a b.kif\r\nrest", 259), "/tmp/a b.kif");
  EXPECT_EQ(plat::TextBeforeControl("abcdef", 3), "abc");
  EXPECT_EQ(plat::TextBeforeControl("\tx", 10), "");
  EXPECT_EQ(plat::TextBeforeControl(nullptr, 10), "");
  EXPECT_EQ(plat::TextBeforeControl("\xe9t\xe9", 10), "\xe9t\xe9");  // high bytes are characters
}

}  // namespace
