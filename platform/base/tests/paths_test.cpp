/*
 * Checks path splitting and joining, the search for companion files, and the choice of the user's
 * folders. The text functions accept both separators and return forward slashes, without needing
 * the files to exist. The other tests work in a temporary folder, and the folder test also points
 * the environment there, so the account's own settings don't affect the results.
 */
#include "platform/base/paths.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/base/file.h"
#include "platform/base/tests/test_support.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteBytes;

TEST(PathsTest, SplitOnBothSeparators) {
  plat::PathParts p = plat::SplitPath("C:\\data\\run1.mst");
  EXPECT_EQ(p.drive, "C:");
  EXPECT_EQ(p.folder, "/data/");
  EXPECT_EQ(p.title, "run1");
  EXPECT_EQ(p.extension, ".mst");
  // The dot in "a.b" belongs to the folder, since the backslash after it also separates. The
  // extension starts at the last dot of the name, so ".tar" stays in the title.
  p = plat::SplitPath("/home/u/a.b\\c.tar.gz");
  EXPECT_EQ(p.drive, "");
  EXPECT_EQ(p.folder, "/home/u/a.b/");
  EXPECT_EQ(p.title, "c.tar");
  EXPECT_EQ(p.extension, ".gz");
  p = plat::SplitPath("run1");
  EXPECT_EQ(p.folder, "");
  EXPECT_EQ(p.title, "run1");
  EXPECT_EQ(p.extension, "");
  // A dot at the start of a name begins no extension.
  p = plat::SplitPath("/x/.hidden");
  EXPECT_EQ(p.title, ".hidden");
  EXPECT_EQ(p.extension, "");
  p = plat::SplitPath("/x/name.");
  // A dot at the end is kept as the extension ".", so title and extension together still give the
  // full name.
  EXPECT_EQ(p.title, "name");
  EXPECT_EQ(p.extension, ".");
  p = plat::SplitPath("/folder.d/file");
  EXPECT_EQ(p.title, "file");
  EXPECT_EQ(p.extension, "");
  // The folder ends in a backslash, which becomes the one slash before the title; no second one is
  // added.
  EXPECT_EQ(plat::MakePath({"", "/data\\", "run1", ".ini"}), "/data/run1.ini");
}

TEST(PathsTest, PartsAndJoins) {
  EXPECT_EQ(plat::FileNameOf("C:\\data\\run1.mst"), "run1.mst");
  EXPECT_EQ(plat::FolderOf("C:\\data\\run1.mst"), "C:/data/");
  EXPECT_EQ(plat::FolderOf("/data/run1.mst"), "/data/");
  EXPECT_EQ(plat::TitleOf("/data/run1.mst"), "run1");
  EXPECT_EQ(plat::ExtensionOf("/data/run1.mst"), ".mst");
  EXPECT_EQ(plat::ChangeExtension("/data/run1.mst", ".ini"), "/data/run1.ini");
  // Without an old extension the new one is simply appended.
  EXPECT_EQ(plat::ChangeExtension("run1", ".ini"), "run1.ini");
  EXPECT_EQ(plat::ChangeExtension("\\data\\run1.mst", ""), "/data/run1");
  EXPECT_EQ(plat::JoinPath("/docs", "Veltracorp\\Sonvert"), "/docs/Veltracorp/Sonvert");
  // The separators on both sides of the joint merge into one, so an absolute second part does not
  // replace the first.
  EXPECT_EQ(plat::JoinPath("/docs/", "/x"), "/docs/x");
  EXPECT_EQ(plat::JoinPath("/", "x"), "/x");
  EXPECT_EQ(plat::JoinPath("", "x"), "x");
  EXPECT_EQ(plat::JoinPath("a", ""), "a");
  EXPECT_EQ(plat::WithTrailingSeparator("C:\\out"), "C:/out/");
  EXPECT_EQ(plat::WithTrailingSeparator("/out/"), "/out/");
  // An empty path stays empty; a slash added here would turn it into the root folder.
  EXPECT_EQ(plat::WithTrailingSeparator(""), "");
  EXPECT_EQ(plat::NormalizeSeparators("\\a\\b/c"), "/a/b/c");
  EXPECT_TRUE(plat::EqualNoCase("Run1.ZRB_VTX", "run1.zrb_vtx"));
  EXPECT_FALSE(plat::EqualNoCase("run1.zrb", "run1.zrb_"));
}

TEST(PathsTest, CompanionFileExactFirstThenWithoutCase) {
  TempDir dir;
  WriteBytes(dir.file("Survey.ZRB_VOB"), "o");
  WriteBytes(dir.file("survey.zrb_vtx"), "v");
  WriteBytes(dir.file("Survey.MDB"), "m1");
  // Differs from "Survey.MDB" only in case, which needs a file system that keeps both. In byte
  // order this name comes first, as 'U' (0x55) is below 'u' (0x75).
  WriteBytes(dir.file("SURVEY.mdb"), "m2");
  ::mkdir(dir.file("survey.zrb_vlb").c_str(), 0700);  // a folder is no companion

  EXPECT_EQ(plat::FindCompanionFile(dir.file("Survey.ZRB_VOB")), dir.file("Survey.ZRB_VOB"));
  EXPECT_EQ(plat::FindCompanionFile(dir.file("Survey.ZRB_VTX")), dir.file("survey.zrb_vtx"));
  // The second argument replaces the extension before the search, so one data file leads to its
  // neighbours.
  EXPECT_EQ(plat::FindCompanionFile(dir.file("Survey.ZRB_VOB"), ".ZRB_VTX"), dir.file("survey.zrb_vtx"));
  // The exact name wins over other spellings.
  EXPECT_EQ(plat::FindCompanionFile(dir.file("SURVEY.mdb")), dir.file("SURVEY.mdb"));
  EXPECT_EQ(plat::FindCompanionFile(dir.file("Survey.MDB")), dir.file("Survey.MDB"));
  // Without an exact match the first in name order.
  EXPECT_EQ(plat::FindCompanionFile(dir.file("survey.Mdb")), dir.file("SURVEY.mdb"));
  EXPECT_EQ(plat::FindCompanionFile(dir.file("Survey.ZRB_VLB")), std::nullopt);
  EXPECT_EQ(plat::FindCompanionFile(dir.file("other.mdb")), std::nullopt);
  // A folder that does not exist counts as no match, not as an error.
  EXPECT_EQ(plat::FindCompanionFile(dir.file("nofolder/x.mdb")), std::nullopt);
  // Backslashes are separators.
  std::string back = dir.path() + "\\SURVEY.ZRB_VTX";
  EXPECT_EQ(plat::FindCompanionFile(back), dir.file("survey.zrb_vtx"));
}

TEST(PathsTest, DocumentsFolderFromTheEnvironment) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path());
  ScopedEnv config("XDG_CONFIG_HOME", dir.file("cfg"));
  // nullopt removes the variable, so a value from the calling shell can't decide the result.
  ScopedEnv docs("XDG_DOCUMENTS_DIR", std::nullopt);
  ScopedEnv override("KRV_DOCUMENTS_DIR", std::nullopt);
  // No user-dirs.dirs: ~/Documents.
  EXPECT_EQ(plat::DocumentsFolder(), dir.file("Documents"));
  // Asking for the folder does not create it; only the call with true does.
  EXPECT_FALSE(plat::DirectoryExists(dir.file("Documents")));
  EXPECT_EQ(plat::DocumentsFolder(true), dir.file("Documents"));
  EXPECT_TRUE(plat::DirectoryExists(dir.file("Documents")));
  // user-dirs.dirs with $HOME.
  ASSERT_EQ(plat::CreateDirectories(dir.file("cfg")), plat::FileStatus::Ok);
  WriteBytes(dir.file("cfg/user-dirs.dirs"),
             "# written by xdg-user-dirs-update\n"
             "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
             "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(plat::DocumentsFolder(), dir.file("Dokumente"));
  // An absolute path.
  WriteBytes(dir.file("cfg/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n");
  // The slash at the end of the configured path is dropped.
  EXPECT_EQ(plat::DocumentsFolder(), "/srv/docs");
  // A relative path is not valid: the default.
  WriteBytes(dir.file("cfg/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"docs\"\n");
  EXPECT_EQ(plat::DocumentsFolder(), dir.file("Documents"));
  {
    ScopedEnv env("XDG_DOCUMENTS_DIR", dir.file("fromenv"));
    // The variable is used in place of the default that the invalid file entry led to.
    EXPECT_EQ(plat::DocumentsFolder(), dir.file("fromenv"));
  }
  {
    ScopedEnv env("KRV_DOCUMENTS_DIR", dir.file("tests"));
    // The program's own variable is enough by itself, whatever the user-dirs file holds.
    EXPECT_EQ(plat::DocumentsFolder(), dir.file("tests"));
  }
  EXPECT_EQ(plat::ConfigFolder(), dir.file("cfg"));
  EXPECT_EQ(plat::HomeFolder(), dir.path());
  {
    ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
    // Without the XDG variables the folders are the usual ones below HOME.
    EXPECT_EQ(plat::ConfigFolder(), dir.file(".config"));
    ScopedEnv noData("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(plat::DataFolder(), dir.file(".local/share"));
  }
}
