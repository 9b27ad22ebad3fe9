#include "platform/base/cp1252.h"

#include <gtest/gtest.h>

#include <string>

TEST(Cp1252Test, AllByteValuesRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string utf8 = plat::Cp1252ToUtf8(all);
  EXPECT_TRUE(plat::IsValidUtf8(utf8));
  EXPECT_EQ(plat::Utf8ToCp1252(utf8), all);
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(plat::Utf8ToCp1252(plat::Cp1252ToUtf8(one)), one) << b;
    EXPECT_EQ(plat::CodePointToCp1252(plat::Cp1252ToCodePoint(static_cast<unsigned char>(b))), b) << b;
  }
}

TEST(Cp1252Test, KnownCharacters) {
  // Written as literal UTF-8 bytes, independent of the table in the code.
  EXPECT_EQ(plat::Cp1252ToUtf8("\xB0"), "\xC2\xB0");          // degree sign
  EXPECT_EQ(plat::Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");      // euro sign
  EXPECT_EQ(plat::Cp1252ToUtf8("\x8A"), "\xC5\xA0");          // S caron
  EXPECT_EQ(plat::Cp1252ToUtf8("\x99"), "\xE2\x84\xA2");      // trade mark
  EXPECT_EQ(plat::Cp1252ToUtf8("\x9F"), "\xC5\xB8");          // Y diaeresis
  EXPECT_EQ(plat::Cp1252ToUtf8("\x81"), "\xC2\x81");          // undefined: C1 control
  EXPECT_EQ(plat::Cp1252ToUtf8("\x96\x97"), "\xE2\x80\x93\xE2\x80\x94");
  EXPECT_EQ(plat::Cp1252ToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(plat::Cp1252ToUtf8("12\xB0" "30'"), "12\xC2\xB0" "30'");
  EXPECT_EQ(plat::Cp1252ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Cp1252Test, UnmappableAndInvalidBecomeTheReplacement) {
  EXPECT_EQ(plat::Utf8ToCp1252("\xE4\xB8\xAD"), "?");          // CJK character
  EXPECT_EQ(plat::Utf8ToCp1252("\xF0\x9F\x98\x80", '_'), "_");  // emoji
  EXPECT_EQ(plat::Utf8ToCp1252("a\xFF" "b"), "a?b");           // invalid byte
  EXPECT_EQ(plat::Utf8ToCp1252("\xC0\xAF"), "??");             // overlong
  EXPECT_EQ(plat::Utf8ToCp1252("\xED\xA0\x80"), "???");        // surrogate
  EXPECT_EQ(plat::Utf8ToCp1252("\xC3"), "?");                  // cut sequence
  EXPECT_FALSE(plat::IsValidUtf8("\xB0"));
  EXPECT_TRUE(plat::IsValidUtf8("plain"));
}

TEST(Cp1252Test, DisplayTextPrefersUtf8) {
  EXPECT_EQ(plat::DisplayUtf8("r\xC3\xA9sum\xC3\xA9.mst"), "r\xC3\xA9sum\xC3\xA9.mst");
  EXPECT_EQ(plat::DisplayUtf8("12\xB0"), "12\xC2\xB0");
}

TEST(Cp1252Test, CaseMapping) {
  std::string s = "abc\xE9\xFF\x9A\xF7\xDF xyz";
  plat::MakeUpper1252(s);
  EXPECT_EQ(s, "ABC\xC9\x9F\x8A\xF7\xDF XYZ");  // division sign and sharp s stay
  plat::MakeLower1252(s);
  EXPECT_EQ(s, "abc\xE9\xFF\x9A\xF7\xDF xyz");
  EXPECT_EQ(plat::CompareNoCase1252("Section", "SECTION"), 0);
  EXPECT_EQ(plat::CompareNoCase1252("\xC9t\xC9", "\xE9T\xE9"), 0);
  EXPECT_LT(plat::CompareNoCase1252("abc", "ABD"), 0);
  EXPECT_GT(plat::CompareNoCase1252("abcd", "ABC"), 0);
  EXPECT_LT(plat::CompareNoCase1252("", "a"), 0);
}

// The classes of all 256 bytes against a list written out here: the digits,
// and the letters by their bytes.
TEST(Cp1252Test, CharacterClassesOfEveryByte) {
  std::string letters;
  for (int b = 'A'; b <= 'Z'; ++b) letters.push_back(static_cast<char>(b));
  for (int b = 'a'; b <= 'z'; ++b) letters.push_back(static_cast<char>(b));
  // f hook, modifier circumflex, S caron, OE, Z caron, s caron, oe, z caron,
  // Y diaeresis, feminine ordinal, micro sign, masculine ordinal.
  letters += "\x83\x88\x8A\x8C\x8E\x9A\x9C\x9E\x9F\xAA\xB5\xBA";
  for (int b = 0xC0; b <= 0xFF; ++b)
    if (b != 0xD7 && b != 0xF7) letters.push_back(static_cast<char>(b));  // not the multiplication and division signs
  ASSERT_EQ(letters.size(), 52u + 12u + 62u);
  int digits = 0;
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    const bool letter = letters.find(static_cast<char>(b)) != std::string::npos;
    EXPECT_EQ(plat::IsLetter1252(c), letter) << std::hex << b;
    EXPECT_EQ(plat::IsDigit1252(c), b >= '0' && b <= '9') << std::hex << b;
    digits += plat::IsDigit1252(c);
  }
  EXPECT_EQ(digits, 10);
}
