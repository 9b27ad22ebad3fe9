// New and temporary files, folders, file-name checks, the library's folder
// and strings, and the report file.
#include "gis/core/file_utils.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "gis/core/err_code.h"
#include "gis/core/report_line.h"
#include "gis/core/tests/temp_folder.h"

namespace fs = std::filesystem;
using krv_test::ReadText;
using krv_test::TempFolder;
using krv_test::WriteText;

namespace {

// Runs the file and folder helpers on real folders and checks both the return code and what is
// left on disk. Most tests work in their own TempFolder, and failures come back as negative codes.
// Several tests touch state of the whole process: TMPDIR, the working folder, the string buffer of
// Load_DLL_String and the open report file. The report writer holds its file between calls until a
// length of -1 closes it or a write fails, so a report test has to close it before another one
// starts.
std::string Cwd() { return fs::current_path().string(); }

// Points TMPDIR at a folder for the life of the object.
class ScopedTmpDir {
 public:
  explicit ScopedTmpDir(const std::string& dir) {
    const char* old = std::getenv("TMPDIR");
    // Remembers the difference between unset and set to an empty value, so that the destructor can
    // restore either.
    had_ = old != nullptr;
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    if (had_) old_ = old;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  // Objects in one scope are destroyed in reverse order, so nested ones unwind to the original
  // value.
  ~ScopedTmpDir() {
    if (had_) ::setenv("TMPDIR", old_.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(NewFile, DefaultsToTheTemporaryFolderAndTheZrbExtension) {
  TempFolder tmp;
  ScopedTmpDir env(tmp.path());
  char out[260];
  // The buffer has to hold 260 bytes, since the call is not told its size.
  ASSERT_EQ(NEW_FILE(out, nullptr, nullptr), 0);
  const fs::path made(out);
  EXPECT_EQ(made.parent_path().string(), tmp.path());
  EXPECT_TRUE(std::regex_match(made.filename().string(), std::regex("[0-9A-F]{8}\\.ZRB")));
  EXPECT_TRUE(fs::is_regular_file(made));
  // The file already exists, empty, when the call returns; the name is not merely proposed.
  EXPECT_EQ(fs::file_size(made), 0u);
  // An empty folder and extension count as missing.
  ASSERT_EQ(NEW_FILE(out, "", ""), 0);
  EXPECT_EQ(fs::path(out).parent_path().string(), tmp.path());
  EXPECT_EQ(fs::path(out).extension().string(), ".ZRB");
}

TEST(NewFile, UsesTheFolderAndTheExtensionWithoutDoublingTheDot) {
  TempFolder tmp;
  struct Case {
    std::string folder;
    const char* ext;
    const char* expected_ext;
  };
  const Case cases[] = {
      {tmp.path(), ".txt", ".txt"},
      {tmp.path() + "/", "dat", ".dat"},
      {tmp.path(), "ab{c", ".ab"},       // cut at the first character above 'z'
      {tmp.path(), "..k.i.f", ".kif"},  // dots dropped
  };
  for (const Case& c : cases) {
    char out[260];
    ASSERT_EQ(NEW_FILE(out, c.folder.c_str(), c.ext), 0) << c.ext;
    const fs::path made(out);
    EXPECT_EQ(made.parent_path().string(), tmp.path()) << out;
    EXPECT_EQ(made.extension().string(), c.expected_ext) << out;
    // The stem runs up to the last dot, so a doubled dot as in "XXXXXXXX..txt" would make it 9
    // characters long.
    EXPECT_EQ(made.stem().string().size(), 8u) << out;
    EXPECT_TRUE(fs::exists(made));
  }
}

TEST(NewFile, MissingFolderIsABadParameterOtherFailuresAreTempFileErrors) {
  TempFolder tmp;
  // The marker text shows that a failed call leaves the caller's buffer as it was.
  char out[260] = "untouched";
  EXPECT_EQ(NEW_FILE(out, (tmp / "missing").c_str(), nullptr), -6);
  EXPECT_STREQ(out, "untouched");
  WriteText(tmp / "plain", "x");
  EXPECT_EQ(NEW_FILE(out, (tmp / "plain").c_str(), nullptr), -6);  // not a folder
  // Root may write in spite of the mode bits, so the locked folder, readable but not writable,
  // proves something only for other users.
  if (::geteuid() != 0) {
    ::mkdir((tmp / "locked").c_str(), 0500);
    EXPECT_EQ(NEW_FILE(out, (tmp / "locked").c_str(), nullptr), -70);
  }
  // A path that would not fit the caller's 260 bytes is refused.
  const std::string deep = tmp.path() + "/" + std::string(250 - tmp.path().size(), 'd');
  ASSERT_TRUE(fs::create_directory(deep));
  EXPECT_EQ(NEW_FILE(out, deep.c_str(), nullptr), -70);
  EXPECT_STREQ(out, "untouched");
  // The refusal must not leave a created file behind.
  EXPECT_TRUE(fs::is_empty(deep));
}

TEST(NewFile, NamesStayUniqueWithinTheProcessEvenWhenFilesAreRemoved) {
  TempFolder tmp;
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) {
    char out[260];
    ASSERT_EQ(NEW_FILE(out, tmp.path().c_str(), nullptr), 0);
    EXPECT_TRUE(names.insert(fs::path(out).filename().string()).second) << out;
    fs::remove(out);  // a removed file must not hand its name out again
  }
}

TEST(NewTemp, GivesAWritableFileThatLeavesNoName) {
  TempFolder tmp;
  ScopedTmpDir env(tmp.path());
  // The result is either an open descriptor, which the caller closes, or a negative error code.
  const int fd = NEW_TEMP();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::write(fd, "abc", 3), 3);
  char back[3];
  // pread takes its own offset, so the position left at 3 by the write does not matter.
  EXPECT_EQ(::pread(fd, back, 3, 0), 3);
  EXPECT_EQ(std::string(back, 3), "abc");
  // Checked while the descriptor is still open: the name is already gone, and the data lives on
  // until the close.
  EXPECT_TRUE(fs::is_empty(tmp.path()));
  ::close(fd);

  ScopedTmpDir missing(tmp / "missing");
  EXPECT_EQ(NEW_TEMP(), -70);
}

TEST(MakeDir, CreatesNestedFoldersAndKeepsTheWorkingFolder) {
  TempFolder tmp;
  const std::string before = Cwd();
  EXPECT_EQ(MakeDir((tmp.path() + "/a/b/c/").c_str()), 0);
  EXPECT_TRUE(fs::is_directory(tmp / "a/b/c"));
  // A version that walked down with chdir and did not come back would fail here.
  EXPECT_EQ(Cwd(), before);
  EXPECT_EQ(MakeDir((tmp.path() + "\\a\\b\\d").c_str()), 0);  // either separator
  EXPECT_TRUE(fs::is_directory(tmp / "a/b/d"));
  EXPECT_EQ(MakeDir((tmp / "a/b").c_str()), 0);  // already there

  WriteText(tmp / "file", "x");
  // "/" is refused although it exists, while the existing "a/b" above counts as success.
  // "file/sub" fails because a plain file cannot contain a folder.
  for (const std::string& bad : {std::string("C:"), std::string(), std::string("/"), tmp / "file/sub",
                                 "/" + std::string(300, 'x')}) {
    EXPECT_EQ(MakeDir(bad.c_str()), -8) << bad;
  }
  EXPECT_EQ(Cwd(), before);
}

TEST(MoveDir, RenamesAWholeTree) {
  TempFolder tmp;
  fs::create_directories(tmp / "from/sub");
  WriteText(tmp / "from/sub/f.txt", "one");
  // The target does not exist yet, so the tree simply takes the new name.
  EXPECT_EQ(MoveDir((tmp / "from").c_str(), (tmp / "to").c_str()), 0);
  EXPECT_FALSE(fs::exists(tmp / "from"));
  EXPECT_EQ(ReadText(tmp / "to/sub/f.txt"), "one");
  EXPECT_EQ(MoveDir((tmp / "missing").c_str(), (tmp / "other").c_str()), -8);
}

TEST(MoveDir, MergesIntoAnExistingFolderReplacingFilesOfTheSameName) {
  TempFolder tmp;
  fs::create_directories(tmp / "from/sub");
  fs::create_directories(tmp / "to/sub");
  WriteText(tmp / "from/a.txt", "new a");
  // Skipping dot entries would leave the source folder non-empty, and it could not be removed.
  WriteText(tmp / "from/.hidden", "dot file");
  WriteText(tmp / "from/sub/b.txt", "new b");
  WriteText(tmp / "to/a.txt", "old a");
  WriteText(tmp / "to/keep.txt", "kept");
  EXPECT_EQ(MoveDir((tmp / "from").c_str(), (tmp / "to").c_str()), 0);
  EXPECT_FALSE(fs::exists(tmp / "from"));
  EXPECT_EQ(ReadText(tmp / "to/a.txt"), "new a");
  EXPECT_EQ(ReadText(tmp / "to/.hidden"), "dot file");
  EXPECT_EQ(ReadText(tmp / "to/sub/b.txt"), "new b");
  EXPECT_EQ(ReadText(tmp / "to/keep.txt"), "kept");
}

TEST(MoveDir, MovesBetweenFileSystems) {
  // /dev/shm is a memory file system, so a rename from there fails and the
  // entries have to be copied.
  struct stat shm {}, tmp_stat {};
  TempFolder tmp;
  // Equal device numbers mean one file system, where a plain rename would work and the copying
  // would go untested.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(tmp.path().c_str(), &tmp_stat) != 0 ||
      shm.st_dev == tmp_stat.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm on this machine";
  }
  std::string pattern = "/dev/shm/gis_core_XXXXXX";
  // mkdtemp replaces the X characters in place, so the string holds the real folder name
  // afterwards.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  fs::create_directories(pattern + "/sub");
  // Large enough to show a copy that stops after one small block.
  WriteText(pattern + "/sub/f.bin", std::string(100000, 'z'));
  WriteText(pattern + "/g.txt", "g");
  EXPECT_EQ(MoveDir(pattern.c_str(), (tmp / "moved").c_str()), 0);
  EXPECT_FALSE(fs::exists(pattern));
  EXPECT_EQ(ReadText(tmp / "moved/sub/f.bin"), std::string(100000, 'z'));
  EXPECT_EQ(ReadText(tmp / "moved/g.txt"), "g");
  // Does nothing after a successful move; it clears the shared memory folder if an expectation
  // above failed.
  fs::remove_all(pattern);
}

TEST(RemoveDirs, RemovesATreeAndLeavesItsWorkingFolderFirst) {
  TempFolder tmp;
  fs::create_directories(tmp / "tree/a/b");
  WriteText(tmp / "tree/a/b/f", "x");
  WriteText(tmp / "tree/.dotfile", "x");
  // The link points to the parent of the tree, so following it would delete the folder that the
  // test still checks for below.
  fs::create_symlink(tmp.path(), tmp / "tree/link");  // removed, not followed
  const std::string before = Cwd();
  // The process now stands inside the tree to be deleted; the call has to move it up to the
  // parent, as the check of Cwd() shows.
  fs::current_path(tmp / "tree");
  EXPECT_EQ(RemoveDirs((tmp / "tree/").c_str()), 0);
  EXPECT_FALSE(fs::exists(tmp / "tree"));
  EXPECT_EQ(Cwd(), tmp.path());
  EXPECT_TRUE(fs::exists(tmp.path()));
  // Goes back before TempFolder ends, so that later tests do not start in a folder of this one.
  fs::current_path(before);
  EXPECT_EQ(RemoveDirs((tmp / "missing").c_str()), -8);
}

TEST(ValidateFileName, Cases) {
  struct Case {
    const char* name;
    const char* ext;
    unsigned flags;
    int expected;
  };
  // Results are 0 for a good name, 1 for a bad one and 2 for a folder where flag 1 forbids
  // folders. Device names match in either case, after a separator or a dot, but only as a whole
  // part, so "console" passes. The required extension is compared with case, so ".KIF" does not
  // satisfy ".kif".
  const Case cases[] = {
      {"map.kif", nullptr, 0, 0},
      {"con.txt", nullptr, 0, 1},           // device name, dot, extension
      {"console.txt", nullptr, 0, 0},       // only begins with a device name
      {"CON", nullptr, 0, 1},
      {"dir\\lpt1\\x", nullptr, 0, 1},
      {"dir/Clock.x", nullptr, 0, 1},
      {"map.aux", nullptr, 0, 1},           // also checked after a dot
      {"C:\\maps\\area.kif", nullptr, 0, 0},  // full path
      {"C:\\maps\\area.kif", nullptr, 1, 2},
      {"/maps/area.kif", nullptr, 1, 2},
      {"ab:c", nullptr, 0, 1},              // colon not second
      {"C:x", nullptr, 1, 1},               // colon with folders forbidden
      {"...", nullptr, 0, 1},
      {"", nullptr, 0, 1},
      {"a\"b", nullptr, 0, 1},
      {"a<b", nullptr, 0, 1},
      {"a|b", nullptr, 0, 1},
      {"a\tb", nullptr, 0, 1},
      {"caf\xE9", nullptr, 0, 1},
      {"\\\\server\\share", nullptr, 0, 0},  // doubled only at the start
      {"dir\\\\file", nullptr, 0, 1},
      {"area.kif", ".kif", 0, 0},
      {"area.KIF", ".kif", 0, 1},
      {"area", ".kif", 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValidateFileName(c.name, c.ext, c.flags), c.expected) << c.name << " flags " << c.flags;
  }
  // The length limit is inclusive: 256 characters pass and 257 do not.
  EXPECT_EQ(ValidateFileName(std::string(256, 'a').c_str(), nullptr, 0), 0);
  EXPECT_EQ(ValidateFileName(std::string(257, 'a').c_str(), nullptr, 0), 1);
}

TEST(LibraryFolder, IsTheFolderOfTheLibraryFile) {
  Dl_info info{};
  // Looks up the address of the function itself, which yields the path of the binary that contains
  // it.
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(&Get_DLL_Dir), &info), 0);
  const std::string expected = fs::path(info.dli_fname).parent_path().string() + "/";
  char out[260];
  // The returned length counts the closing slash but not the terminator.
  EXPECT_EQ(Get_DLL_Dir(out), static_cast<int>(expected.size()));
  EXPECT_EQ(std::string(out), expected);
}

TEST(LibraryStrings, LoadsIntoOneSharedBuffer) {
  const char* text = Load_DLL_String(190);
  EXPECT_STREQ(text, "The Nevira System 4.1");
  // The second load overwrites what the first pointer shows, so a caller that needs a text for
  // longer must copy it.
  EXPECT_EQ(Load_DLL_String(201), text);  // the same buffer
  EXPECT_STREQ(text, "Calculating Area");
  EXPECT_STREQ(Load_DLL_String(9999), "");
  EXPECT_STREQ(Load_DLL_String(-1), "");
}

TEST(ReportFile, WritesLinesIntoTheFirstOpenedFileUntilClosed) {
  TempFolder tmp;
  const std::string first = tmp / "report.txt";
  const std::string text(300, 'r');
  // Of the 300 characters 253 are written, followed by a newline.
  EXPECT_EQ(PF_WRITE(first.c_str(), text.c_str(), 300), 0);
  // The other path is ignored because a file is already open, and the given length of 5 is only an
  // upper bound.
  EXPECT_EQ(PF_WRITE((tmp / "other.txt").c_str(), "ab\0cd", 5), 0);  // stops at the NUL
  EXPECT_EQ(PF_WRITE(nullptr, "xyz", 2), 0);
  EXPECT_EQ(PF_WRITE(nullptr, nullptr, -1), 0);
  EXPECT_EQ(ReadText(first), std::string(253, 'r') + "\nab\nxy\n");
  EXPECT_FALSE(fs::exists(tmp / "other.txt"));

  // Closed: the next call opens its own path, appending.
  EXPECT_EQ(PF_WRITE(first.c_str(), "more", 4), 0);
  EXPECT_EQ(PF_WRITE(nullptr, nullptr, -1), 0);
  EXPECT_EQ(ReadText(first), std::string(253, 'r') + "\nab\nxy\nmore\n");

  // Nothing was opened, so no closing call is needed here.
  EXPECT_EQ(PF_WRITE((tmp / "missing/r.txt").c_str(), "x", 1), -141);
}

TEST(ReportFile, AWriteFailureClosesTheFile) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // This device opens normally and fails on writing, hence -142 and not the open error -141. A
  // single byte could sit in a buffer, so the call has to push the line out to notice the failure.
  EXPECT_EQ(PF_WRITE("/dev/full", "x", 1), -142);
  // Forgotten: the next call opens its own path.
  TempFolder tmp;
  EXPECT_EQ(PF_WRITE((tmp / "r.txt").c_str(), "y", 1), 0);
  EXPECT_EQ(PF_WRITE(nullptr, nullptr, -1), 0);
  EXPECT_EQ(ReadText(tmp / "r.txt"), "y\n");
}

TEST(ReportFile, DateLineUsesA12HourClock) {
  struct Case {
    int hour;
    int minute;
    const char* expected;
  };
  // Hours from 13 up lose 12, so 14:05 becomes 02:05p. Noon stays 12 with a 'p', but midnight is
  // written as 00 with an 'a', not as 12.
  const Case cases[] = {
      {14, 5, " DATE:  02-03-2026    02:05p"},
      {0, 30, " DATE:  02-03-2026    00:30a"},
      {11, 59, " DATE:  02-03-2026    11:59a"},
      {12, 0, " DATE:  02-03-2026    12:00p"},
      {23, 1, " DATE:  02-03-2026    11:01p"},
  };
  for (const Case& c : cases) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    // Months count from 0, so 1 is February.
    when.tm_mon = 1;
    when.tm_mday = 3;
    when.tm_hour = c.hour;
    when.tm_min = c.minute;
    const std::string line = krv::ReportDateLine("Survey  report", when);
    ASSERT_EQ(line.size(), 80u);
    // The title ends at its first double blank, so "report" is dropped and "Survey" is padded to
    // 50 columns.
    EXPECT_EQ(line.substr(0, 50), "Survey" + std::string(44, ' '));
    EXPECT_EQ(line.substr(50, 28), c.expected);
    EXPECT_EQ(line.substr(78), "  ");
  }
  // A long title fills the line; the date overwrites it from column 50.
  std::tm when{};
  when.tm_year = 100;
  when.tm_mday = 1;
  const std::string line = krv::ReportDateLine(std::string(100, 't').c_str(), when);
  // The date covers columns 50 to 77, so the last two letters of the 80-column title show after
  // it.
  EXPECT_EQ(line, std::string(50, 't') + " DATE:  01-01-2000    00:00att");
}

TEST(ReportFile, DateWritesABlankLineAndTheTitleLine) {
  TempFolder tmp;
  const std::string path = tmp / "dated.txt";
  std::string expected;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The writer appends, so a leftover from the previous attempt would spoil the comparison.
    fs::remove(path);
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    ASSERT_EQ(PF_DATE(path.c_str(), "Title"), 0);
    // PF_DATE leaves the file open, and the closing call has to come before the text is read back.
    ASSERT_EQ(PF_WRITE(nullptr, nullptr, -1), 0);
    // The first line is 80 blanks, not an empty one, and the date is in UTC.
    expected = std::string(80, ' ') + "\n" + krv::ReportDateLine("Title", utc) + "\n";
    if (ReadText(path) == expected) break;  // else the minute changed in between
  }
  // Repeats the comparison outside the loop so that three failed attempts are reported.
  EXPECT_EQ(ReadText(path), expected);
}

}  // namespace
