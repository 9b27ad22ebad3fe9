// The converter's settings: defaults of a first start, the INI keys with
// their sections, order and spelling, and values read back.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "converter/app_params.h"
#include "converter/conversion_run.h"
#include "converter/tests/mst_builder.h"

namespace {

using mst_test::TempDir;
using sonvert::CAppParams;

// The start-up steps before the settings are read.
void StartUp(CAppParams& params) {
  // These values go in before LoadSettings because a key missing from the INI file leaves its
  // field as it was, so anything set here acts as the default.
  params.m_run.createMosaic = 0;
  params.m_run.timeFromRange = 1;
  sonvert::CMstProcessThread::SetDefaultTvgSettings(params.m_run.tvg);
  params.m_run.slantCorrect = 1;
  params.m_run.multiMosaic = 0;
}

TEST(AppParams, FirstStartWithoutAnIniFileTakesTheDefaults) {
  TempDir dir;
  CAppParams params;
  StartUp(params);
  // A value other than zero, so that the check for 0 below proves the load itself resets the
  // window position, even without a file.
  params.m_run.windowLeft = 40;
  params.LoadSettings(dir.file("none.ini").c_str());
  const sonvert::MstRunSettings& r = params.m_run;
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  // Without a stored folder, both folders fall back to the process's current directory plus a
  // separator, not to the INI file's directory.
  EXPECT_EQ(r.outputFolder, std::string(cwd) + "/");
  EXPECT_EQ(r.mosaicProgramFolder, r.outputFolder);
  EXPECT_EQ(r.windowLeft, 0);
  EXPECT_EQ(r.windowTop, 0);
  EXPECT_EQ(r.tvg.darkness, 33);
  EXPECT_EQ(r.tvg.contrast, 10);
  EXPECT_EQ(r.tvg.strength, 5);
  EXPECT_EQ(r.tvg.minValue, 0);
  EXPECT_EQ(r.tvg.normalisation, 1);
  EXPECT_EQ(r.slantCorrect, 1);
  EXPECT_EQ(r.timeFromRange, 1);
  EXPECT_EQ(r.createMosaic, 0);
  EXPECT_EQ(r.multiMosaic, 0);
  EXPECT_EQ(r.selectProjection, 0);
}

TEST(AppParams, SaveWritesEveryKeyAsStoredFilesHaveIt) {
  TempDir dir;
  const std::string ini = dir.file("Sonvert.ini");
  CAppParams params;
  StartUp(params);
  params.m_run.outputFolder = "/data/out/";
  params.m_run.mosaicProgramFolder = "/opt/map/";
  params.m_run.tvg.minValue = -12;
  params.m_run.selectProjection = 1;
  // The position is passed left first, then top, while the file lists Top first: 120 must land in
  // Left and 80 in Top.
  params.SaveSettings(ini.c_str(), 120, 80);
  // The whole file is compared byte for byte, so section order and odd key spellings count as part
  // of the format; a corrected key would no longer match settings already saved.
  EXPECT_EQ(testsupport::ReadBytes(ini),
            "[Window Position]\n"
            "Top=80\n"
            "Left=120\n"
            "[Appli Settings]\n"
            "Slant Correct=1\n"
            "Multi ZRB_QIF=0\n"
            "Create ZRB_QIF=0\n"
            "TimeFromRange=1\n"
            "Working folder=/data/out/\n"
            "Norvamap folder=/opt/map/\n"
            "[Tvg Settings]\n"
            "Min Value=-12\n"
            "Darkness Value=33\n"
            "Contrast Value=10\n"
            "Strenght Value=5\n"
            "Type of normaliszation=1\n"
            "[Projection Settings]\n"
            "Select Proj=1\n");

  // Read back into a fresh object.
  CAppParams again;
  // StartUp is skipped for this object, so values such as strength 5 have to come from the file.
  again.LoadSettings(ini.c_str());
  EXPECT_EQ(again.m_run.windowLeft, 120);
  EXPECT_EQ(again.m_run.windowTop, 80);
  EXPECT_EQ(again.m_run.outputFolder, "/data/out/");
  EXPECT_EQ(again.m_run.mosaicProgramFolder, "/opt/map/");
  EXPECT_EQ(again.m_run.tvg.minValue, -12);
  EXPECT_EQ(again.m_run.tvg.strength, 5);
  EXPECT_EQ(again.m_run.slantCorrect, 1);
  EXPECT_EQ(again.m_run.selectProjection, 1);
}

TEST(AppParams, FoldersAreReadAsTheyStandUpToTheirLengthLimit) {
  TempDir dir;
  const std::string ini = dir.file("Sonvert.ini");
  // The path has 302 characters; the load keeps the first 259, which are the leading slash and 258
  // x's, so the closing slash is lost.
  const std::string longFolder = "/" + std::string(300, 'x') + "/";
  testsupport::WriteBytes(ini, "[Appli Settings]\nWorking folder=/data/out\nNorvamap folder=" + longFolder +
                                   "\n[Tvg Settings]\nContrast Value=0\n");
  CAppParams params;
  StartUp(params);
  params.LoadSettings(ini.c_str());
  // A stored folder gets no separator added, unlike the current-directory default.
  EXPECT_EQ(params.m_run.outputFolder, "/data/out");
  EXPECT_EQ(params.m_run.mosaicProgramFolder, longFolder.substr(0, 259));
  // A stored 0 counts as a value and replaces the default of 10.
  EXPECT_EQ(params.m_run.tvg.contrast, 0);
  EXPECT_EQ(params.m_run.tvg.darkness, 33);  // missing keys keep the value they had
}

TEST(AppParams, MergeFileNameIsTheFirstFreeNumber) {
  TempDir dir;
  EXPECT_EQ(sonvert::FirstFreeMergeFileName(dir.path()), dir.file("Merge1.ZRB_QIF"));
  testsupport::WriteBytes(dir.file("Merge1.ZRB_QIF"), "");
  // Taking 1 and 3 leaves a gap at 2, which tells the lowest free number from the highest plus
  // one; empty files count as taken.
  testsupport::WriteBytes(dir.file("Merge3.ZRB_QIF"), "");
  EXPECT_EQ(sonvert::FirstFreeMergeFileName(dir.path()), dir.file("Merge2.ZRB_QIF"));
}

}  // namespace
