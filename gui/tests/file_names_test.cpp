// File-name helpers and the program's folders.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "gui/file_names.h"
#include "gui/tests/gui_test_support.h"
#include "platform/base/cp1252.h"
#include "platform/base/module.h"
#include "platform/base/paths.h"

namespace {

namespace fs = std::filesystem;

using guitest::ScopedEnv;

// The folder keeps its closing slash, the drive its colon and the extension its dot, so the parts
// can be put together again without adding anything.
TEST(PathParts, SplitsBothSeparatorsAndWritesSlashes) {
  struct Case {
    const char* path;
    const char* drive;
    const char* folder;
    const char* title;
    const char* ext;
  };
  // Only the last dot starts an extension: "archive.tar.gz" gives "archive.tar" and ".gz". A dot
  // that opens the name does not count, so ".hidden" is all title. A bare drive root gives the
  // folder "/" and empty names.
  const Case cases[] = {
      {"C:\\data\\run1.mst", "C:", "/data/", "run1", ".mst"},
      {"/data/sonar/run1.mst", "", "/data/sonar/", "run1", ".mst"},
      {"run1", "", "", "run1", ""},
      {"/data/archive.tar.gz", "", "/data/", "archive.tar", ".gz"},
      {"/data/.hidden", "", "/data/", ".hidden", ""},
      {"C:\\", "C:", "/", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CString drive, folder, title, ext;
    SplitPath(c.path, &drive, &folder, &title, &ext);
    EXPECT_EQ(drive, c.drive);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(ext, c.ext);
    // Null outputs are skipped, the others still filled.
    CString onlyTitle;
    SplitPath(c.path, nullptr, nullptr, &onlyTitle, nullptr);
    EXPECT_EQ(onlyTitle, c.title);
  }
}

// Unlike the folder output of SplitPath, the folder from GetPathFolder and PathFolderOf includes
// the drive: "C:/data/" rather than "/data/".
TEST(PathParts, SingleParts) {
  const CString path = "C:\\data\\run1.mst";
  CString part;
  GetPathFolder(path, &part);
  EXPECT_EQ(part, "C:/data/");
  GetPathTitle(path, &part);
  EXPECT_EQ(part, "run1");
  GetPathExt(path, &part);
  EXPECT_EQ(part, ".mst");
  GetPathDrive(path, &part);
  EXPECT_EQ(part, "C:");
  // The output comes first here, while the Get functions take it last. The letter case of the
  // extension is kept.
  CopyPathExt(&part, "/x/y.ZRB_QIF");
  EXPECT_EQ(part, ".ZRB_QIF");
  EXPECT_EQ(PathTitleOf(path), "run1");
  EXPECT_EQ(PathExtOf(path), ".mst");
  EXPECT_EQ(PathFolderOf(path), "C:/data/");
  EXPECT_EQ(PathFolderOf("run1.mst"), "");
  GetPathFolder(path, nullptr);  // a null output is allowed
}

// Null parts are left out and backslashes become slashes. The caller must close the folder with a
// separator: "/data" and "run1" run together as "/datarun1".
TEST(PathParts, MakePathJoinsGivenPartsWithoutAddingSeparators) {
  CString path;
  MakePath(&path, "C:", "\\data\\", "run1", ".mst");
  EXPECT_EQ(path, "C:/data/run1.mst");
  MakePath(&path, nullptr, "/data/", "run1", nullptr);
  EXPECT_EQ(path, "/data/run1");
  MakePath(&path, nullptr, "/data", "run1", ".x");
  EXPECT_EQ(path, "/datarun1.x");
  // There is no result to compare. The call only has to return when the output is null.
  MakePath(nullptr, "C:", nullptr, nullptr, nullptr);
}

// These functions edit the path in place and write its separators as slashes too. The new
// extension carries its own dot, is added where there was none, and removes the old one when
// empty.
TEST(PathParts, ChangeExtensionAndTitle) {
  CString path = "C:\\data\\run1.mst";
  ChangePathExt(path, ".ini");
  EXPECT_EQ(path, "C:/data/run1.ini");
  CString bare = "run1";
  ChangePathExt(bare, ".ini");
  EXPECT_EQ(bare, "run1.ini");

  path = "/data/run1.mst";
  // The addition goes between title and extension, so "run1.mst" becomes "run1_b.mst".
  AppendPathTitle(path, "_b");
  EXPECT_EQ(path, "/data/run1_b.mst");
  ChangePathTitle(path, "merge");
  EXPECT_EQ(path, "/data/merge.mst");
  ChangePathExt(path, "");
  EXPECT_EQ(path, "/data/merge");

  // Long names are kept whole.
  const std::string longTitle(400, 't');
  // A title of 400 characters is longer than the classic Windows path limit of 260, so a fixed
  // buffer of that size would cut it.
  path = CString("/data/") + longTitle.c_str() + ".mst";
  ChangePathExt(path, ".xvf");
  EXPECT_EQ(path, CString("/data/") + longTitle.c_str() + ".xvf");
}

TEST(PathParts, ExtractNumber) {
  // Digits before the first dot are joined across other characters, so "a1b2c3" gives 123 and
  // "1.2.3" gives 1. Nothing before the dot gives 0, and a number too large for long stops at
  // LONG_MAX.
  const std::pair<const char*, long> cases[] = {
      {"Version 7.6", 7}, {"v12", 12}, {"a1b2c3", 123}, {"", 0}, {".7", 0}, {"no digits", 0},
      {"1.2.3", 1},       {"99999999999999999999999", LONG_MAX},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ExtractNumber(text), expected) << text;
}

TEST(AppFolders, DocumentsFolderIsCreatedUnderTheCompanyAndProgramTitle) {
  const std::string documents = guitest::FreshFolder("docs-a");
  // The variable takes the place of the user's documents folder, which keeps the test inside its
  // own fresh folder.
  ScopedEnv env("KRV_DOCUMENTS_DIR", documents + "/My Documents");
  const CAppFolders folders;
  const std::string title = plat::TitleOf(plat::ProgramPath());
  EXPECT_EQ(folders.company, "/Veltracorp/");
  EXPECT_EQ(folders.title, title + "/");
  const std::string expected = documents + "/My Documents/Veltracorp/" + title + "/";
  // Constructing CAppFolders creates nothing on disk. The folder appears with the first
  // GetDocumentsFolder call.
  EXPECT_FALSE(fs::exists(expected));
  EXPECT_EQ(folders.GetDocumentsFolder(), expected.c_str());
  EXPECT_TRUE(fs::is_directory(expected));

  // The subfolder is created along with the path, but the file is not. A null subfolder puts the
  // file directly in the documents folder.
  const CString file = folders.GetDocumentsFile("Sets\\Old", "a.ini");
  EXPECT_EQ(file, (expected + "Sets/Old/a.ini").c_str());
  EXPECT_TRUE(fs::is_directory(expected + "Sets/Old"));
  EXPECT_FALSE(fs::exists(expected + "Sets/Old/a.ini"));
  EXPECT_EQ(folders.GetDocumentsFile(nullptr, "b.ini"), (expected + "b.ini").c_str());
}

TEST(AppFolders, DataFoldersFollowTheUserAndSharedDataFolders) {
  const std::string root = guitest::FreshFolder("data-a");
  ScopedEnv user("XDG_DATA_HOME", root + "/user");
  // The list is separated by colons and its first entry is the one used, so the shared results lie
  // under root and not under /usr/share.
  ScopedEnv shared("XDG_DATA_DIRS", root + "/shared:/usr/share");
  const CAppFolders folders;
  const std::string title = folders.title;
  EXPECT_EQ(folders.GetLocalAppDataFolder(), (root + "/user/Veltracorp/" + title).c_str());
  EXPECT_TRUE(fs::is_directory(root + "/user/Veltracorp/" + title));
  EXPECT_EQ(folders.GetLocalAppDataFile("cache", "x.bin"), (root + "/user/Veltracorp/" + title + "cache/x.bin").c_str());

  // The flag decides whether the program title follows the company folder.
  EXPECT_EQ(folders.GetCommonAppDataFolder(false), (root + "/shared/Veltracorp/").c_str());
  EXPECT_EQ(folders.GetCommonAppDataFolder(true), (root + "/shared/Veltracorp/" + title).c_str());
  EXPECT_EQ(folders.GetCommonDocumentsFolder(true), (root + "/shared/Veltracorp/" + title).c_str());
  EXPECT_TRUE(fs::is_directory(root + "/shared/Veltracorp/" + title));
}

TEST(AppFolders, CreateFolderMakesParentsAndRefusesWhatItCannotMake) {
  const std::string root = guitest::FreshFolder("create");
  EXPECT_TRUE(CAppFolders::CreateFolder((root + "\\a\\b\\c").c_str()));
  EXPECT_TRUE(fs::is_directory(root + "/a/b/c"));
  EXPECT_TRUE(CAppFolders::CreateFolder((root + "/a/b/c").c_str()));  // exists already
  // A plain file where a parent folder is needed makes the creation fail below.
  std::FILE* f = std::fopen((root + "/file").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_FALSE(CAppFolders::CreateFolder((root + "/file/sub").c_str()));
  EXPECT_FALSE(CAppFolders::CreateFolder(nullptr));
}

TEST(ExeFolderPath, JoinsWithTheProgramFolderWithinTheCallersLimit) {
  const std::string folder = plat::FolderOf(plat::ProgramPath());
  CString out;
  EXPECT_TRUE(MakeExeFolderPath("help.txt", out, 4096));
  EXPECT_EQ(out, (folder + "help.txt").c_str());
  // "help.txt" has 8 characters, so this is the exact length of the joined path without a
  // terminator. With a folder of 20 characters, a limit of 28 succeeds and 27 fails.
  const int exact = static_cast<int>(folder.size() + 8);
  EXPECT_TRUE(MakeExeFolderPath("help.txt", out, exact));
  EXPECT_FALSE(MakeExeFolderPath("help.txt", out, exact - 1));
  // On failure the output holds the bare file name, not a shortened path.
  EXPECT_EQ(out, "help.txt");
}

TEST(SystemPath, RecognisesMarkersAsWritten) {
  // The program's folder is expected in lower case, like the other markers, so it is lowered
  // before the case is built from it.
  std::string exeFolder = plat::FolderOf(plat::ProgramPath());
  plat::MakeLower1252(exeFolder);
  struct Case {
    std::string path;
    bool system;
  };
  // A path that starts with a dot counts as a system path, as do the lower-case Windows folders
  // with either separator. An empty path does not.
  const Case cases[] = {
      {"C:\\Program Files\\Tool\\x.ini", false},  // capitals are not recognised
      {"c:\\program files\\tool\\x.ini", true},
      {"c:\\windows\\system32", true},
      {"c:/winnt/x", true},
      {"./relative/x", true},
      {".", true},
      {exeFolder + "settings.ini", true},
      {"/home/user/Documents/x.ini", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSystemPath(c.path.c_str()), c.system) << c.path;
  EXPECT_FALSE(IsSystemPath(nullptr));
}

TEST(FormatPathTest, FormatsWholeStrings) {
  CString out;
  // The 300 characters make sure that the result is not cut at a path-sized buffer.
  const std::string longName(300, 'n');
  FormatPath(out, "%s/%s_%d.%s", "/data", longName.c_str(), 3, "xvf");
  EXPECT_EQ(out, ("/data/" + longName + "_3.xvf").c_str());
}

}  // namespace
