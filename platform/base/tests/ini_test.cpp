/*
 * Checks the Win32-style profile calls on ini files, the plat helpers around them, and the
 * in-memory IniText. Most tests write a file byte for byte, then read through the calls, or change
 * it through the calls and compare the resulting bytes. Together they fix the rules for matching
 * names, trimming values, cutting results to the buffer and keeping a file's layout. The last part
 * runs the same series of changes through IniText and through single file writes, and expects
 * equal bytes from both.
 */
#include "platform/base/ini.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/tests/test_support.h"

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Wraps the buffer call for the tests. The buffer is one byte longer than the size passed on and
// filled with 'Z', so the NUL found at the returned length must have been written by the call. The
// size has to be at least 1 to leave room for it.
std::string GetString(const char* section, const char* key, const char* def, const std::string& file,
                      DWORD size = 256) {
  std::vector<char> buf(size + 1, 'Z');
  DWORD n = GetPrivateProfileString(section, key, def, buf.data(), size, file.c_str());
  EXPECT_EQ(buf[n], '\0');
  return std::string(buf.data(), n);
}

// A double-NUL list as a vector.
std::vector<std::string> List(const char* buf) {
  std::vector<std::string> out;
  // An empty string ends the list. Each step skips the text and its NUL: in "a\0b\0\0" the pointer
  // goes from 0 to 2 to 4, where it stops.
  while (*buf) {
    out.emplace_back(buf);
    buf += out.back().size() + 1;
  }
  return out;
}

}  // namespace

TEST(IniTest, MissingFileSectionOrKeyGivesTheDefault) {
  TempDir dir;
  std::string f = dir.file("settings.ini");
  // A file that does not exist is treated like a missing key, not as a failure.
  EXPECT_EQ(GetString("Appli Settings", "Darkness", "33", f), "33");
  EXPECT_EQ(GetPrivateProfileInt("Appli Settings", "Darkness", 33, f.c_str()), 33);
  WriteBytes(f, "[Appli Settings]\nDarkness=40\n");
  EXPECT_EQ(GetString("Tvg Settings", "Darkness", "def", f), "def");
  EXPECT_EQ(GetString("Appli Settings", "Contrast", "def", f), "def");
  // A null default reads as empty text.
  EXPECT_EQ(GetString("Appli Settings", "Contrast", nullptr, f), "");
  EXPECT_EQ(GetString("Appli Settings", "Contrast", "trailing   ", f), "trailing");  // default cut too
  EXPECT_EQ(GetPrivateProfileInt("Appli Settings", "Contrast", -7, f.c_str()), -7);
}

TEST(IniTest, IntegersReadAsWin32Does) {
  TempDir dir;
  std::string f = dir.file("i.ini");
  WriteBytes(f,
             "[N]\n"
             "neg=-40\n"
             "pos=+12\n"
             "text=abc\n"
             "mixed=12abc\n"
             "blank=\n"
             "spaces=   \n"
             "hex=0x1F\n"
             "big=4294967295\n"
             "wrap=4294967336\n"
             "quoted=\"25\"\n"
             "noequals\n");
  const char* p = f.c_str();
  EXPECT_EQ(GetPrivateProfileInt("N", "neg", 5, p), -40);
  EXPECT_EQ(GetPrivateProfileInt("N", "pos", 5, p), 12);
  EXPECT_EQ(GetPrivateProfileInt("N", "text", 5, p), 0);    // present, not a number
  EXPECT_EQ(GetPrivateProfileInt("N", "mixed", 5, p), 12);
  EXPECT_EQ(GetPrivateProfileInt("N", "blank", 5, p), 5);   // empty: the default
  EXPECT_EQ(GetPrivateProfileInt("N", "spaces", 5, p), 5);
  EXPECT_EQ(GetPrivateProfileInt("N", "hex", 5, p), 31);
  // 4294967295 is 2^32 - 1, which becomes -1 as a signed 32-bit number.
  EXPECT_EQ(GetPrivateProfileInt("N", "big", 5, p), -1);    // 32-bit wrap
  // 4294967336 is 2^32 + 40, so 40 is left after the wrap.
  EXPECT_EQ(GetPrivateProfileInt("N", "wrap", 5, p), 40);
  // The quotes are taken off before the number is read; otherwise the text would start with a
  // non-digit and give 0.
  EXPECT_EQ(GetPrivateProfileInt("N", "quoted", 5, p), 25);
  // A line without an equals sign gives no value, so the default is used as for a missing key.
  EXPECT_EQ(GetPrivateProfileInt("N", "noequals", 5, p), 5);
  EXPECT_EQ(GetPrivateProfileInt("N", "missing", 5, p), 5);
}

TEST(IniTest, NamesWithoutCaseValuesTrimmed) {
  TempDir dir;
  std::string f = dir.file("c.ini");
  WriteBytes(f,
             "; a comment\n"
             "orphan=before any section\n"
             "  [ Window Position ]  \n"
             "  Left = 120   \t\n"
             "Title=  Veltra MST  \n"
             "Quoted=\"  padded  \"\n"
             "Half=\"open\n"
             "Eq=a=b\n"
             "[window position]\n"
             "Left=999\n"
             "Top=77\n");
  EXPECT_EQ(GetString("WINDOW POSITION", "left", "", f), "120");  // first section, first key
  EXPECT_EQ(GetString("Window Position", "TITLE", "", f), "Veltra MST");
  // One pair of quotes around the value is removed after trimming, which is how a value can keep
  // blanks at its ends.
  EXPECT_EQ(GetString("Window Position", "Quoted", "", f), "  padded  ");
  // A quote without its partner is part of the value.
  EXPECT_EQ(GetString("Window Position", "Half", "", f), "\"open");
  // The first equals sign separates key and value; later ones belong to the value.
  EXPECT_EQ(GetString("Window Position", "Eq", "", f), "a=b");
  EXPECT_EQ(GetString("Window Position", "Top", "none", f), "none");  // only the first section counts
  EXPECT_EQ(GetString("Window Position", "; a comment", "none", f), "none");
  // Lines before the first header belong to no section, and an empty section name does not reach
  // them either.
  EXPECT_EQ(GetString("", "orphan", "none", f), "none");
}

TEST(IniTest, CrlfAndLfFilesReadAlike) {
  TempDir dir;
  WriteBytes(dir.file("lf.ini"), "[S]\nA=1\nB=two\n");
  WriteBytes(dir.file("crlf.ini"), "[S]\r\nA=1\r\nB=two\r\n");
  // The byte order mark has to be skipped, or the first line would not start with a bracket and
  // the section would be lost.
  WriteBytes(dir.file("bom.ini"), "\xEF\xBB\xBF[S]\r\nA=1\r\nB=two");  // no final line ending
  for (const char* name : {"lf.ini", "crlf.ini", "bom.ini"}) {
    std::string f = dir.file(name);
    EXPECT_EQ(GetString("S", "B", "", f), "two") << name;
    EXPECT_EQ(GetPrivateProfileInt("S", "A", 0, f.c_str()), 1) << name;
  }
}

TEST(IniTest, CopiesAtMostSizeMinusOne) {
  TempDir dir;
  std::string f = dir.file("t.ini");
  WriteBytes(f, "[S]\nK=abcdefgh\n");
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  // A size of 4 leaves room for 3 characters and the NUL. The return value counts the characters
  // copied, not the length of the full value, 8.
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", buf, 4, f.c_str()), 3u);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(buf[4], 'x');
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", buf, 1, f.c_str()), 0u);
  EXPECT_STREQ(buf, "");
  // With a size of 0 or a null buffer there is nowhere to put even the NUL, so the call reports 0
  // characters.
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", buf, 0, f.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", nullptr, 8, f.c_str()), 0u);
}

TEST(IniTest, ListsOfSectionsAndKeys) {
  TempDir dir;
  std::string f = dir.file("l.ini");
  WriteBytes(f, "[One]\na=1\nb=2\n[Two]\n[one]\nc=3\n");
  char buf[64];
  // A null section asks for the section names. "[one]" repeats "[One]" in other case and is listed
  // once, so the count is 4 + 4, without the NUL that closes the list.
  DWORD n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, f.c_str());
  EXPECT_EQ(n, 8u);  // "One\0Two\0"
  EXPECT_EQ(List(buf), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(GetPrivateProfileSectionNames(buf, sizeof buf, f.c_str()), 8u);
  // A null key asks for the key names of the section. The key c stands under the repeated header
  // and is left out, in line with lookups using the first section of a name.
  n = GetPrivateProfileString("ONE", nullptr, "", buf, sizeof buf, f.c_str());
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(List(buf), (std::vector<std::string>{"a", "b"}));
  // A cut list ends with two NULs and reports size-2.
  n = GetPrivateProfileString(nullptr, nullptr, "", buf, 6, f.c_str());
  EXPECT_EQ(n, 4u);
  // Six bytes hold "One" with its NUL and the two closing NULs. No part of "Two" fits in front of
  // them.
  EXPECT_EQ(std::string(buf, 6), std::string("One\0T\0", 6).substr(0, 4) + std::string("\0\0", 2));
  // This call gives whole lines instead of names: "a=1" and "b=2" take 4 bytes each with their
  // NULs.
  n = GetPrivateProfileSection("one", buf, sizeof buf, f.c_str());
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(List(buf), (std::vector<std::string>{"a=1", "b=2"}));
  n = GetPrivateProfileSection("none", buf, sizeof buf, f.c_str());
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(buf[0], '\0');
  // An empty list also ends with two NULs, so a reader that looks for the pair stops at once.
  EXPECT_EQ(buf[1], '\0');
  EXPECT_EQ(GetString("Two", nullptr, "empty", f), "empty");  // no keys: the default
}

TEST(IniTest, WriteCreatesFileAndSectionAndKeepsOrder) {
  TempDir dir;
  std::string f = dir.file("w.ini");
  const char* p = f.c_str();
  // A new file gets its header and key with bare line feeds.
  EXPECT_TRUE(WritePrivateProfileString("Appli Settings", "Working folder", "/data/out/", p));
  EXPECT_EQ(ReadBytes(f), "[Appli Settings]\nWorking folder=/data/out/\n");
  EXPECT_TRUE(WritePrivateProfileString("Appli Settings", "Darkness", "33", p));
  EXPECT_TRUE(WritePrivateProfileString("Tvg Settings", "Strength", "5", p));
  // The names match without case. The value changes where it stands, and the spelling already in
  // the file is kept.
  EXPECT_TRUE(WritePrivateProfileString("appli settings", "WORKING FOLDER", "/data/new/", p));  // in place
  // The key goes to the end of its own section, not of the file, so it lands before "[Tvg
  // Settings]".
  EXPECT_TRUE(plat::WriteProfileInt("Appli Settings", "Offset", -3, p));
  EXPECT_EQ(ReadBytes(f),
            "[Appli Settings]\n"
            "Working folder=/data/new/\n"
            "Darkness=33\n"
            "Offset=-3\n"
            "[Tvg Settings]\n"
            "Strength=5\n");
  EXPECT_EQ(GetPrivateProfileInt("Appli Settings", "offset", 0, p), -3);
  // Deleting a key, then a section.
  EXPECT_TRUE(WritePrivateProfileString("Appli Settings", "Darkness", nullptr, p));
  // A null key removes the header together with all keys below it.
  EXPECT_TRUE(WritePrivateProfileString("Tvg Settings", nullptr, nullptr, p));
  EXPECT_EQ(ReadBytes(f), "[Appli Settings]\nWorking folder=/data/new/\nOffset=-3\n");
  // Removing something that is not there counts as success, since the wanted state already holds.
  EXPECT_TRUE(WritePrivateProfileString("Missing", "Key", nullptr, p));   // nothing to delete
  EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, p));    // flush
  // The folder is not created.
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "V", dir.file("no/such/x.ini").c_str()));
}

TEST(IniTest, WriteKeepsCommentsBlankLinesAndLineEndings) {
  TempDir dir;
  std::string f = dir.file("k.ini");
  WriteBytes(f,
             "; settings\r\n"
             "[A]\r\n"
             "x=1\r\n"
             "; about y\r\n"
             "y=2\r\n"
             "\r\n"
             "[B]\r\n"
             "z=3\r\n");
  // The new key goes after the last key of its section and before the blank line, so the gap in
  // front of "[B]" stays. It takes the file's CRLF ending.
  EXPECT_TRUE(WritePrivateProfileString("A", "new", "n", f.c_str()));
  // The blanks are written as given; they are cut when the value is read.
  EXPECT_TRUE(WritePrivateProfileString("A", "x", "  spaced  ", f.c_str()));
  EXPECT_EQ(ReadBytes(f),
            "; settings\r\n"
            "[A]\r\n"
            "x=  spaced  \r\n"
            "; about y\r\n"
            "y=2\r\n"
            "new=n\r\n"
            "\r\n"
            "[B]\r\n"
            "z=3\r\n");
  EXPECT_EQ(GetString("A", "x", "", f), "spaced");  // trailing blanks cut on read
}

TEST(IniTest, ManyKeysRoundTrip) {
  // The projection templates: 46 sections of 39 keys, written key by key.
  TempDir dir;
  std::string f = dir.file("ProjWizard.ini");
  for (int s = 0; s < 46; ++s) {
    std::string section = "Projection " + std::to_string(s * 100);
    for (int k = 0; k < 39; ++k) {
      std::string key = "Key " + std::to_string(k);
      // Makes 46 * 39 = 1794 separate calls. The stored number names its place: section 5 and key
      // 7 give 5007, so a value filed under the wrong name is noticed.
      ASSERT_TRUE(plat::WriteProfileInt(section.c_str(), key.c_str(), s * 1000 + k, f.c_str()));
    }
  }
  for (int s = 0; s < 46; s += 5) {
    std::string section = "projection " + std::to_string(s * 100);
    for (int k = 0; k < 39; k += 7) {
      std::string key = "KEY " + std::to_string(k);
      // The lookups use another case than the writes, on a sample of every fifth section and every
      // seventh key.
      EXPECT_EQ(GetPrivateProfileInt(section.c_str(), key.c_str(), -1, f.c_str()), s * 1000 + k);
    }
  }
}

TEST(IniTest, WritersInSeveralThreadsKeepEveryKey) {
  TempDir dir;
  std::string f = dir.file("threads.ini");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop goes on changing it while the threads run. f can be shared, as
    // it outlives the join below.
    threads.emplace_back([t, &f] {
      for (int k = 0; k < 20; ++k) {
        std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
        // Every call reads the file, changes it and writes it back. Two overlapping calls would
        // lose one thread's key unless the whole sequence excludes other writers.
        plat::WriteProfileInt("S", key.c_str(), k, f.c_str());
      }
    });
  }
  for (auto& th : threads) th.join();
  // No key name is used twice, so 4 threads with 20 keys each must leave 80; a lost update would
  // lower the count.
  EXPECT_EQ(plat::GetProfileKeys("S", f.c_str()).size(), 80u);
}

TEST(IniTest, BackslashPathsAndHelpers) {
  TempDir dir;
  // The backslash must work as a folder separator. Taken literally, it would become part of the
  // file name, and b.ini would not be found in the folder.
  std::string winPath = dir.path() + "\\b.ini";
  EXPECT_TRUE(WritePrivateProfileString("S", "K", "V", winPath.c_str()));
  EXPECT_EQ(ReadBytes(dir.file("b.ini")), "[S]\nK=V\n");
  EXPECT_EQ(plat::GetProfileString("s", "k", "d", winPath.c_str()), "V");
  // GetProfileValue returns an optional, so a missing key can be told from an empty value without
  // choosing a default.
  EXPECT_EQ(plat::GetProfileValue("s", "x", winPath.c_str()), std::nullopt);
  // The key exists with the text "V", which is not a number, so the result is 0 and not the
  // default 3.
  EXPECT_EQ(plat::GetProfileInt("s", "k", 3, winPath.c_str()), 0);
  // Leading blanks are skipped, then the sign is read, then the base prefix: 0x10 is 16, negated
  // to -16.
  EXPECT_EQ(plat::ParseProfileInt("  -0x10"), -16);
  EXPECT_EQ(plat::ParseProfileInt("0b101"), 5);
  EXPECT_EQ(plat::ParseProfileInt(""), std::nullopt);
  // Empty text has no value at all, but a lone sign is text without digits and reads as 0.
  EXPECT_EQ(plat::ParseProfileInt("-"), 0);
}

namespace {

// One profile change: a null key removes the section, a null value the key.
struct IniChange {
  const char* section;
  const char* key;
  const char* value;
};

// One series of changes with the bytes it starts from. No expected text is stored, because the
// file written call by call serves as the reference.
struct IniSeriesCase {
  const char* name;
  const char* before;  // the file's bytes; nullptr: no file
  std::vector<IniChange> changes;
};

class IniTextSeriesTest : public ::testing::TestWithParam<IniSeriesCase> {};

}  // namespace

// A series of changes on one IniText gives the bytes the same series of
// WritePrivateProfileString calls leaves, each of which reads back the file
// the previous one wrote.
TEST_P(IniTextSeriesTest, GivesTheBytesOfCallByCallWrites) {
  const IniSeriesCase& c = GetParam();
  TempDir dir;
  std::string f = dir.file("series.ini");
  if (c.before) WriteBytes(f, c.before);
  // No file and an empty text are the same starting point for IniText.
  plat::IniText ini(c.before ? c.before : "");
  for (const IniChange& ch : c.changes) {
    ASSERT_TRUE(WritePrivateProfileString(ch.section, ch.key, ch.value, f.c_str()));
    // The key is tested first because a section removal carries a null value as well, and would
    // otherwise be taken for the removal of a key.
    if (!ch.key) ini.RemoveSection(ch.section);
    else if (!ch.value) ini.RemoveKey(ch.section, ch.key);
    else ini.Set(ch.section, ch.key, ch.value);
  }
  // Compared once, after the whole series: the file went through a read and a write between
  // changes, while IniText stayed in memory and must show the same effects. In the NoFile case the
  // third change matches "[A]" and "k" without case, so both sides end with k=3 in the first
  // section and K=2 in "[b]".
  EXPECT_EQ(ini.Text(), ReadBytes(f));
}

INSTANTIATE_TEST_SUITE_P(
    Series, IniTextSeriesTest,
    ::testing::Values(
        // Each write of a bare-LF file drops one carriage return ending a line.
        IniSeriesCase{"ExtraCarriageReturns",
                      "[S]\na=1\r\r\r\n; note\r\r\n[T]\nb=2\n",
                      {{"S", "x", "1"}, {"T", "y", "2"}, {"S", "z", "3"}, {"T", "b", "4"}}},
        // A removal that finds nothing writes nothing: the next change
        // reads back the same bytes.
        IniSeriesCase{"RemovalsOfNothing",
                      "[S]\na=1\r\r\n",
                      {{"S", "x", "1"}, {"S", "none", nullptr}, {"None", nullptr, nullptr}, {"S", "y", "2"}}},
        // Removing the first section makes a line with a carriage return
        // the first one: the file reads back as CRLF.
        IniSeriesCase{"FirstLineDecidesLineEndingAnew",
                      "[A]\nk=1\n[B]\r\r\r\nm=2\n",
                      {{"B", "n", "3"}, {"A", nullptr, nullptr}, {"B", "o", "4"}, {"C", "p", "5"}}},
        // A CRLF file emptied reads back as a new file, with bare LFs.
        IniSeriesCase{"EmptiedCrlfFile",
                      "[A]\r\nk=1\r\n",
                      {{"A", "k", nullptr}, {"A", nullptr, nullptr}, {"B", "k", "2"}, {"B", "m", "3"}}},
        // A value holding a line break becomes two lines when read back.
        IniSeriesCase{"ValueWithLineBreak",
                      "[A]\nk=1\n",
                      {{"A", "k", "one\n[B]"}, {"A", "m", "2"}, {"B", "n", "3"}}},
        // A first line that starts with a second byte order mark loses it
        // when read back, and becomes a section header.
        IniSeriesCase{"SecondByteOrderMark",
                      "\xEF\xBB\xBF\xEF\xBB\xBF[A]\nk=1\n",
                      {{"A", "k", "2"}, {"A", "m", "3"}, {"A", "n", "4"}}},
        IniSeriesCase{"NoFile", nullptr, {{"A", "k", "1"}, {"b", "K", "2"}, {"a", "K", "3"}}}),
    [](const ::testing::TestParamInfo<IniSeriesCase>& info) { return std::string(info.param.name); });
