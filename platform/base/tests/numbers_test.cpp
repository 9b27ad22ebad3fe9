/*
 * Checks that number formatting and parsing follow the C locale whatever locale the process has
 * set. One set of checks runs in the starting locale, then under a German one, and there in a
 * second thread as well. The remaining tests cover long output, truncation and strict parsing of
 * whole texts.
 */
#include "platform/base/numbers.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/cstring.h"
#include "testing/machine_needs.h"

namespace {

// Switches the whole process to a German locale (decimal comma) for one test.
class GermanLocale {
 public:
  GermanLocale() {
    // A null locale only asks for the current one. The text is copied because a later setlocale
    // call may overwrite it.
    const char* old = std::setlocale(LC_ALL, nullptr);
    old_ = old ? old : "C";
    ok_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~GermanLocale() { std::setlocale(LC_ALL, old_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

// Shared by the plain and the German test, so it must not depend on the locale in force.
void CheckLocaleFree() {
  EXPECT_EQ(plat::FormatC("%.2f|%g|%e|%.12lf", 1.5, 0.25, 1234.5, 6378137.0),
            "1.50|0.25|1.234500e+03|6378137.000000000000");
  EXPECT_EQ(plat::FormatC("%'d", 1234567), "1234567");  // no grouping in the C locale
  char buf[32];
  EXPECT_EQ(plat::SnprintfC(buf, sizeof buf, "%.3f", -2.125), 6);
  EXPECT_STREQ(buf, "-2.125");
  double d = 0;
  int i = 0;
  EXPECT_EQ(plat::SscanfC("12.75 9", "%lf %d", &d, &i), 2);
  EXPECT_EQ(d, 12.75);
  EXPECT_EQ(i, 9);
  char* end = nullptr;
  const char* text = "3.5,7";
  EXPECT_EQ(plat::StrToDoubleC(text, &end), 3.5);
  // Parsing stops at the comma, after the three characters of "3.5"; a German strtod would read
  // on.
  EXPECT_EQ(end, text + 3);
  EXPECT_EQ(plat::AtofC("  -0.125e2xyz"), -12.5);
  EXPECT_EQ(plat::AtoiC("-40"), -40);
  EXPECT_EQ(plat::ParseDouble("0.1"), 0.1);
  EXPECT_EQ(plat::DoubleToString(0.1), "0.1");
  CString s;
  s.Format("%.1f;%5.2f", 2.5, 3.25);
  // The width 5 pads "3.25" with one blank, hence the gap after the semicolon.
  EXPECT_EQ(s, "2.5; 3.25");
}

}  // namespace

TEST(NumbersTest, FormatsAndParsesInTheCLocale) { CheckLocaleFree(); }

// LC_NUMERIC with a decimal comma (de_DE.UTF-8; the entry script generates
// it) changes the C library's own results but none of ours.
TEST(NumbersTest, GermanLocaleChangesNothing) {
  KRV_NEED_LOCALE("de_DE.UTF-8", "locales");
  GermanLocale german;
  ASSERT_TRUE(german.ok()) << "locale de_DE.UTF-8 is missing (locale-gen de_DE.UTF-8)";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", 1.5);
  ASSERT_STREQ(buf, "1,5") << "the locale has no decimal comma, the test proves nothing";
  EXPECT_EQ(std::strtod("1,5", nullptr), 1.5);
  CheckLocaleFree();
  // Other threads as well.
  std::thread t([] { CheckLocaleFree(); });
  // Joined while the German locale is still set, and because destroying a joinable std::thread
  // ends the program.
  t.join();
  // The locale of the thread is restored after each call.
  std::snprintf(buf, sizeof buf, "%.1f", 1.5);
  EXPECT_STREQ(buf, "1,5");
}

TEST(NumbersTest, LongResults) {
  std::string big = plat::FormatC("%s-%0300d", "x", 7);
  // "x-" and 300 zero-padded digits make 302 characters.
  EXPECT_EQ(big.size(), 302u);
  EXPECT_EQ(big.back(), '7');
  EXPECT_EQ(plat::FormatC("%.0f", 1e300).size(), 301u);
  char small[4];
  // The result is the full length 6, although only three digits and the NUL fit.
  EXPECT_EQ(plat::SnprintfC(small, sizeof small, "%d", 123456), 6);  // C truncation rules
  EXPECT_STREQ(small, "123");
}

TEST(NumbersTest, WholeTextParsing) {
  EXPECT_EQ(plat::ParseDouble("-12.5e-1"), -1.25);
  EXPECT_EQ(plat::ParseDouble("+2"), 2.0);
  // Unlike AtofC and AtolC, ParseDouble and ParseInt refuse blanks, a second sign and trailing
  // characters instead of stopping there.
  EXPECT_EQ(plat::ParseDouble(""), std::nullopt);
  EXPECT_EQ(plat::ParseDouble("1,5"), std::nullopt);
  EXPECT_EQ(plat::ParseDouble(" 1"), std::nullopt);
  EXPECT_EQ(plat::ParseDouble("1 "), std::nullopt);
  EXPECT_EQ(plat::ParseDouble("+-1"), std::nullopt);
  EXPECT_EQ(plat::ParseInt("-2147483648"), -2147483648LL);
  EXPECT_EQ(plat::ParseInt("ff", 16), 255);
  EXPECT_EQ(plat::ParseInt("12x"), std::nullopt);
  EXPECT_EQ(plat::ParseInt("+"), std::nullopt);
  EXPECT_EQ(plat::IntToString(-42), "-42");
  EXPECT_EQ(plat::DoubleToString(6378137.0), "6378137");
  // The text must carry enough digits to give back exactly the same double.
  EXPECT_EQ(plat::ParseDouble(plat::DoubleToString(1.0 / 3.0)), 1.0 / 3.0);
  EXPECT_EQ(plat::StrToLongC("0x1F", nullptr, 16), 31);
  // 7 * 64 + 7 * 8 + 7 = 511.
  EXPECT_EQ(plat::StrToULongC("777", nullptr, 8), 511u);
  EXPECT_EQ(plat::AtolC("12abc"), 12);
}
