// Projection templates: the built-in list, the golden "ProjWizard.ini" of
// tools/projtools_oracle.py, value parsing, section choice, equality with
// key-by-key profile writes, failures and the default path.
#include <algorithm>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/ini.h"
#include "projtools/proj_templates.h"
#include "testing/machine_needs.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCount = 46;
using Records = std::vector<GEO_REC>;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Field access at literal offsets of the 512-byte record.
template <typename T>
T Get(const GEO_REC& rec, int offset) {
  // Copying avoids a misaligned or aliased read. The caller picks T to fit the field: a double for
  // the meridian and the axes, a 32-bit integer for the projection code.
  T v;
  std::memcpy(&v, reinterpret_cast<const char*>(&rec) + offset, sizeof v);
  return v;
}
// T comes from the argument, so the argument's type decides how many bytes change: 0.0 overwrites
// eight, while an int 0 at a double's offset would leave the other four bytes standing.
template <typename T>
void Set(GEO_REC& rec, int offset, T v) {
  std::memcpy(reinterpret_cast<char*>(&rec) + offset, &v, sizeof v);
}
constexpr int kMeridian = 104, kProjCode = 92, kRevision = 76, kMajorAxis = 256, kMinorAxis = 264;

class Templates : public ::testing::Test {
 protected:
  // Each test has a folder of its own name, emptied before the test and not after it, so nothing
  // of an earlier run is read and the last files stay to be looked at.
  void SetUp() override {
    folder_ = fs::path(KRV_BINARY_DIR) / "test-home" / "projtools_templates" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  std::string path(const char* name = "ProjWizard.ini") const { return (folder_ / name).string(); }
  static Records Read(const std::string& file) {
    Records recs(kCount);
    EXPECT_EQ(Proj_Read(file.c_str(), recs.data(), kCount), kCount);
    return recs;
  }
  // The 46 built-in records: a missing file, without the user-datum
  // defaults that a missing key gives.
  Records BuiltIn() const {
    Records recs = Read(path("missing.ini"));
    for (GEO_REC& r : recs) {
      // The defaults are 6378137.0 and 6356752.3142. Zeroed axes are what the golden file gives
      // when read, so these records can be compared with it byte for byte.
      Set(r, kMajorAxis, 0.0);
      Set(r, kMinorAxis, 0.0);
    }
    return recs;
  }
  static std::string Golden() { return ReadBytes(KRV_SOURCE_DIR "/tools/projtools_ProjWizard.ini"); }
  fs::path folder_;
};

TEST_F(Templates, MissingFileGivesTheBuiltInRecordsWithWgs84UserDatum) {
  const Records recs = Read(path("missing.ini"));
  EXPECT_FALSE(fs::exists(path("missing.ini")));
  EXPECT_STREQ(recs[1].geo_proj_name, "ALBERS EQUAL AREA CONIC");
  EXPECT_EQ(Get<double>(recs[1], kMeridian), -96.0);
  EXPECT_EQ(std::string(recs[1].geo_revision, 4), "2.9 ");
  EXPECT_EQ(Get<std::int32_t>(recs[32], kProjCode), 3501);
  // The codes are not in ascending order: 4908 stands before 4708 and 4808. The twelve records are
  // 34 to 45, the end of the list.
  const int grid_codes[12] = {3708, 3808, 3908, 4008, 4108, 4200, 4309, 4409, 4509, 4908, 4708, 4808};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Get<std::int32_t>(recs[34 + i], kProjCode), grid_codes[i]);
  for (const GEO_REC& r : recs) {
    EXPECT_EQ(Get<double>(r, kMajorAxis), 6378137.0);
    EXPECT_EQ(Get<double>(r, kMinorAxis), 6356752.3142);
    // 328 + 184 = 512, so this covers the record to its last byte.
    const auto* tail = reinterpret_cast<const unsigned char*>(&r) + 328;
    EXPECT_TRUE(std::all_of(tail, tail + 184, [](unsigned char b) { return b == 0; }));
  }
}

// Proj_Write of the built-in records into an empty folder gives the golden
// file byte for byte, in the C locale and under a decimal-comma locale.
TEST_F(Templates, WritesTheGoldenFileInAnyLocale) {
  KRV_NEED_LOCALE("de_DE.UTF-8", "locales");
  const Records recs = BuiltIn();
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    // LC_ALL includes the decimal point that printf and strtod use; under de_DE a locale-bound
    // writer would give "-96,5" for -96.5.
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << "locale missing";
    // Without this the second round would rewrite the first round's file and could pass on what
    // was left there.
    fs::remove(path());
    EXPECT_EQ(Proj_Write(path().c_str(), recs.data(), kCount), 0);
    EXPECT_EQ(ReadBytes(path()), Golden());
    // Reading is locale-free too.
    const Records back = Read(path());
    EXPECT_EQ(std::memcmp(back.data(), recs.data(), sizeof(GEO_REC) * kCount), 0);
  }
  // The locale belongs to the whole process, so later tests need it put back.
  std::setlocale(LC_ALL, "C");
}

TEST_F(Templates, ReadsTheGoldenFileBackByteForByte) {
  WriteBytes(path(), Golden());
  const Records recs = Read(path());
  const Records expected = BuiltIn();
  for (int i = 0; i < kCount; ++i)
    EXPECT_EQ(std::memcmp(&recs[i], &expected[i], sizeof(GEO_REC)), 0) << "record " << i;
}

// The values of a double key: a number is read up to its end, text that is
// no number gives the template's value.
TEST_F(Templates, DoubleKeysReadTheLeadingNumberOrTheDefault) {
  struct Case {
    const char* line;
    double meridian;
  };
  // An empty value counts as 0, but a key with no equals sign gives the template's -96. "12.5x"
  // and "1e5e" stop at the last character that still makes a number, giving 12.5 and 1e5.
  // Hexadecimal, inf, nan and the overflowing 1e400 give the template's value, and so does "0x",
  // although it starts with a 0. Key names match in any case, and quotes round a value are
  // dropped.
  const Case cases[] = {
      {"Geo meridian=abc", -96.0},     {"Geo meridian=0", 0.0},          {"Geo meridian=", 0.0},
      {"Geo meridian=12.5x", 12.5},    {"Geo meridian=0x", -96.0},       {"Geo meridian=2.9 ", 2.9},
      {"Geo meridian=-0.25", -0.25},   {"Geo meridian=+7e2", 700.0},     {"Geo meridian=.5", 0.5},
      {"Geo meridian=0x1p3", -96.0},   {"Geo meridian=inf", -96.0},      {"Geo meridian=nan", -96.0},
      {"Geo meridian=1e400", -96.0},   {"Geo meridian=1e5e", 1e5},       {"Geo meridian=-", -96.0},
      {"geo MERIDIAN = \"4.5\"", 4.5}, {"Geo meridian", -96.0},          {"Other=1", -96.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteBytes(path(), std::string("[Projection 100]\n") + c.line + "\n");
    const Records recs = Read(path());
    EXPECT_EQ(Get<double>(recs[1], kMeridian), c.meridian);
  }
}

TEST_F(Templates, FiniteDoublesReadBackAsWritten) {
  Records recs = BuiltIn();
  const double values[] = {1e300, -DBL_MAX, 0.1, 123456789.123456789, -1e-3};
  // Records 5 to 9 each need a section of their own, or a later meridian would replace an earlier
  // one.
  for (int i = 0; i < 5; ++i) Set(recs[5 + i], kMeridian, values[i]);
  ASSERT_EQ(Proj_Write(path().c_str(), recs.data(), kCount), 0);
  const Records back = Read(path());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Get<double>(back[5 + i], kMeridian), values[i]);
}

TEST_F(Templates, TextKeysAreCutToTheirFieldsAndTheRevisionEndsInABlank) {
  WriteBytes(path(), "[Projection 100]\nGeo revision=abcdef\nCPF=" + std::string(50, 'c') +
                         "\nGeo proj name=  named  \n[Projection 200]\nGeo revision=\n");
  const Records recs = Read(path());
  // The revision field has four bytes: three of text and the closing blank, so "abcdef" becomes
  // "abc ".
  EXPECT_EQ(std::string(recs[1].geo_revision, 4), "abc ");
  // Fifty characters are cut to 35, and building a string from the field relies on the NUL after
  // them.
  EXPECT_EQ(std::string(recs[1].cpf), std::string(35, 'c'));
  EXPECT_EQ(std::string(recs[1].geo_proj_name, 36), "named" + std::string(31, '\0'));
  // The length 4 is passed because the literal starts with a NUL, which would otherwise end it at
  // once.
  EXPECT_EQ(std::string(recs[2].geo_revision, 4), std::string("\0\0\0 ", 4));
}

// A record finished under another family number goes to that family's
// section; the template keeps being read from the built-in family's.
TEST_F(Templates, SectionFollowsTheRecordsOwnProjectionCode) {
  struct Case {
    int index;
    int code;
    const char* section;
  };
  for (const Case& c : {Case{22, 2200, "Projection 2200"}, Case{29, 3000, "Projection 3000"},
                        Case{29, 3200, "Projection 3200"}}) {
    SCOPED_TRACE(c.section);
    fs::remove(path());
    Records recs = BuiltIn();
    const double before = Get<double>(recs[c.index], kMeridian);
    Set(recs[c.index], kProjCode, c.code);
    Set(recs[c.index], kMeridian, 11.0);
    ASSERT_EQ(Proj_Write(path().c_str(), &recs[c.index], 1), 0);
    EXPECT_EQ(GetPrivateProfileInt(c.section, "Geo Proj code", 0, path().c_str()), c.code);
    const Records back = Read(path());
    // The file holds only the other family's section, so the record comes from its template:
    // neither the 11.0 nor the new code is read back.
    EXPECT_EQ(Get<double>(back[c.index], kMeridian), before);
    EXPECT_NE(Get<std::int32_t>(back[c.index], kProjCode), c.code);
  }
}

// Proj_Write changes a file as the same writes one key at a time do.
TEST_F(Templates, OneRewriteEqualsKeyByKeyWrites) {
  // An empty file; a section twice in two spellings, with comments and a stray line; a byte order
  // mark with CRLF ends; surplus carriage returns and no final line feed; a header without its
  // closing bracket, an empty key and an empty section name.
  const std::string files[] = {
      "",
      "; settings\n[Other]\nA=1\n\n[projection 100]\ngeo MERIDIAN = 5\nextra\n; note\n[Projection 100]\nCPF=x\n",
      "\xEF\xBB\xBF[Projection 200]\r\nGeo zone=4\r\n\r\n[Tail]\r\nB=2\r\n",
      "[Projection 300]\nGeo zone=1\r\r\nlast line without end\r\r\r",
      "[Projection 3500\nGeo zone\n=\n[]\n",
  };
  // Two records (every key-by-key write replaces the file, so the set stays
  // small): one whose section the files hold in another spelling, one new.
  const Records all = BuiltIn();
  Records recs{all[1], all[32]};
  Set(recs[0], kMeridian, 1e300);
  // A profile value is one line, so a break inside a text is the awkward case. The string has 15
  // characters, within the 35 that the field holds.
  std::strcpy(recs[1].cpf, "text\nwith break");
  for (const std::string& original : files) {
    SCOPED_TRACE(original);
    WriteBytes(path("rewrite.ini"), original);
    WriteBytes(path("keys.ini"), original);
    ASSERT_EQ(Proj_Write(path("rewrite.ini").c_str(), recs.data(), 2), 0);
    // The same writes, one profile call per key.
    const std::string key_file = path("keys.ini");
    // A file of one record yields the key names, their order and the value texts as Proj_Write
    // forms them; the loop below replays them one by one into keys.ini.
    for (const GEO_REC& r : recs) {
      Records one{r};
      const std::string single = path("single.ini");
      fs::remove(single);
      ASSERT_EQ(Proj_Write(single.c_str(), one.data(), 1), 0);
      // Integer division drops the last two digits: 3501 / 100 * 100 = 3500.
      const std::string section = "Projection " + std::to_string(Get<std::int32_t>(r, kProjCode) / 100 * 100);
      std::istringstream lines(ReadBytes(single));
      std::string line;
      std::getline(lines, line);  // the section header
      while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        WritePrivateProfileString(section.c_str(), line.substr(0, eq).c_str(), line.substr(eq + 1).c_str(),
                                  key_file.c_str());
      }
    }
    EXPECT_EQ(ReadBytes(path("rewrite.ini")), ReadBytes(key_file));
  }
}

TEST_F(Templates, FailedWriteReturnsIoErrorAndChangesNothing) {
  const Records recs = BuiltIn();
  const std::string in_missing_folder = (folder_ / "no-such-folder" / "ProjWizard.ini").string();
  EXPECT_EQ(Proj_Write(in_missing_folder.c_str(), recs.data(), kCount), -122);
  EXPECT_FALSE(fs::exists(folder_ / "no-such-folder"));
  fs::create_directory(path("is-a-folder"));
  EXPECT_EQ(Proj_Write(path("is-a-folder").c_str(), recs.data(), kCount), -122);
  EXPECT_TRUE(fs::is_directory(path("is-a-folder")));
  // A count of 0 is a success that creates no file; a null array with a count above 0 is refused
  // with -6 and leaves no file either.
  EXPECT_EQ(Proj_Write(path().c_str(), recs.data(), 0), 0);
  EXPECT_EQ(Proj_Write(path().c_str(), nullptr, 3), -6);
  EXPECT_FALSE(fs::exists(path()));
}

TEST_F(Templates, ReadFillsNoMoreThanTheCapacity) {
  std::vector<GEO_REC> ten(10);  // the sanitizer sees a write past the tenth
  EXPECT_EQ(Proj_Read(path().c_str(), ten.data(), 10), 10);
  EXPECT_STREQ(ten[9].geo_proj_name, "ECKERT IV");
  EXPECT_EQ(Proj_Read(path().c_str(), ten.data(), 0), 0);
  EXPECT_EQ(Proj_Read(path().c_str(), nullptr, 46), -6);
  std::vector<GEO_REC> more(128);
  EXPECT_EQ(Proj_Read(path().c_str(), more.data(), 128), kCount);
}

// A damaged file still gives every key it holds well and the template's
// value for the rest.
TEST_F(Templates, DamagedFileGivesTemplateValuesKeyByKey) {
  std::string bytes = Golden();
  // 18 is the length of the replaced text: 11 for "Geo radius=" and 7 digits. The value becomes
  // two bytes that are no number.
  bytes.replace(bytes.find("Geo radius=6000000"), 18, "Geo radius=\x01\xff");
  // The count 26 keeps the two leading NULs, at which a plain C string would end. The header lacks
  // its bracket and lands right before the real [Projection 400].
  bytes.insert(bytes.find("[Projection 400]"), std::string("\0\0garbage\n[Projection 400\n", 26));
  WriteBytes(path(), bytes);
  const Records recs = Read(path());
  const Records expected = BuiltIn();
  EXPECT_EQ(recs[3].geo_radius, 6e6);  // the damaged value: the template's
  EXPECT_EQ(std::memcmp(&recs[20], &expected[20], sizeof(GEO_REC)), 0);
  // The fixed seed gives the same noise on each run. Read checks that 46 records still come back.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random() % 256);
    WriteBytes(path(), noise);
    Read(path());
  }
}

TEST_F(Templates, DefaultPathIsInTheDocumentsFolder) {
  // A folder already set in the environment is kept; otherwise the test's own is used, and stays
  // set for the rest of the process.
  if (!std::getenv("KRV_DOCUMENTS_DIR")) setenv("KRV_DOCUMENTS_DIR", (folder_ / "Documents").c_str(), 1);
  const fs::path expected = fs::path(std::getenv("KRV_DOCUMENTS_DIR")) / "Veltracorp" / "projtools_tests";
  fs::remove_all(expected);
  // An empty path and, below, a null one both mean the default file. Reading alone already creates
  // its folder.
  const Records recs = Read("");
  EXPECT_TRUE(fs::is_directory(expected));
  EXPECT_EQ(Proj_Write(nullptr, recs.data(), kCount), 0);
  EXPECT_TRUE(fs::is_regular_file(expected / "ProjWizard.ini"));
}

}  // namespace
