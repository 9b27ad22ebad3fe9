/*
 * Holds the converter's run settings from start to exit: picks a free merge file name at
 * construction, reads the settings from an ini profile, writes them back, and frees the buffers
 * and path copies at the end. LoadSettings and SaveSettings share section and key names, so a key
 * changed in one must change in the other. The window position is the exception to the shared
 * state: it is loaded into m_run but saved from the caller's arguments.
 */
#include "converter/app_params.h"

#include <cstdio>
#include <cstdlib>

#include "platform/base/file.h"
#include "platform/base/ini.h"
#include "platform/base/paths.h"

namespace sonvert {

namespace {

constexpr const char* kWindowSection = "Window Position";
constexpr const char* kAppSection = "Appli Settings";
constexpr const char* kTvgSection = "Tvg Settings";
constexpr const char* kProjectionSection = "Projection Settings";

// The current value serves as the default for a missing key. The result is cut to kMaxProfilePath
// characters, whichever of the two it came from.
std::string ProfileFolder(const char* profile, const char* key, const std::string& current) {
  std::string value = plat::GetProfileString(kAppSection, key, current.c_str(), profile);
  if (value.size() > kMaxProfilePath) value.resize(kMaxProfilePath);
  return value;
}

}  // namespace

std::string CurrentFolderWithSeparator() {
  const std::string folder = plat::WorkingFolder();
  if (folder.empty()) return "./";
  return plat::WithTrailingSeparator(folder);
}

// Counts up from 1 and takes the first name used by neither a file nor a folder, so gaps are
// filled: with Merge1 and Merge3 present it returns Merge2. Nothing is created here, so a second
// call gives the same name until the file exists.
std::string FirstFreeMergeFileName(const std::string& folder) {
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Merge%d.ZRB_QIF", n);
    const std::string path = folder.empty() ? std::string(name) : plat::JoinPath(folder, name);
    if (!plat::FileExists(path) && !plat::DirectoryExists(path)) return path;
  }
}

CAppParams::CAppParams() { m_run.mergeFileName = FirstFreeMergeFileName(m_run.outputFolder); }

// The MST file is closed while its buffers still exist. packetMemory is the pointer that gets
// freed; packetBuffer is only cleared, so it must not be freed as well.
CAppParams::~CAppParams() {
  FreePathCopies();
  CloseMstFile(m_mst);
  m_mst.packetBuffer = nullptr;
  std::free(m_mst.packetMemory);
  m_mst.packetMemory = nullptr;
}

// The loop variable is a reference, so the array's own entries become null and a second call does
// nothing. The copies must come from malloc or a relative such as strdup.
void CAppParams::FreePathCopies() {
  for (char*& path : m_run.paths) {
    std::free(path);
    path = nullptr;
  }
}

// Most settings pass their present value as the default, so a missing key leaves them unchanged.
// The window position falls back to 0 instead.
void CAppParams::LoadSettings(const char* profile) {
  MstRunSettings& r = m_run;
  r.windowTop = 0;
  r.windowTop = plat::GetProfileInt(kWindowSection, "Top", r.windowTop, profile);
  r.windowLeft = 0;
  r.windowLeft = plat::GetProfileInt(kWindowSection, "Left", r.windowLeft, profile);

  r.slantCorrect = plat::GetProfileInt(kAppSection, "Slant Correct", r.slantCorrect, profile);
  r.multiMosaic = plat::GetProfileInt(kAppSection, "Multi ZRB_QIF", r.multiMosaic, profile);
  r.createMosaic = plat::GetProfileInt(kAppSection, "Create ZRB_QIF", r.createMosaic, profile);
  r.timeFromRange = plat::GetProfileInt(kAppSection, "TimeFromRange", r.timeFromRange, profile);
  // The output folder falls back to the working folder, not to its earlier value. It must be read
  // before the next key, which uses it as its own default.
  r.outputFolder = CurrentFolderWithSeparator();
  r.outputFolder = ProfileFolder(profile, "Working folder", r.outputFolder);
  r.mosaicProgramFolder = ProfileFolder(profile, "Norvamap folder", r.outputFolder);

  TvgSettings& t = r.tvg;
  t.minValue = static_cast<std::int16_t>(plat::GetProfileInt(kTvgSection, "Min Value", t.minValue, profile));
  // The casts keep the low 16 bits: a Darkness Value of 70000 in the profile becomes 4464.
  t.darkness = static_cast<std::uint16_t>(plat::GetProfileInt(kTvgSection, "Darkness Value", t.darkness, profile));
  t.contrast = static_cast<std::uint16_t>(plat::GetProfileInt(kTvgSection, "Contrast Value", t.contrast, profile));
  // The odd spellings here and in the next key are the names stored in profiles; correcting them
  // would make values already saved unreadable.
  t.strength = static_cast<std::uint16_t>(plat::GetProfileInt(kTvgSection, "Strenght Value", t.strength, profile));
  t.normalisation =
      static_cast<std::uint16_t>(plat::GetProfileInt(kTvgSection, "Type of normaliszation", t.normalisation, profile));

  r.selectProjection = plat::GetProfileInt(kProjectionSection, "Select Proj", r.selectProjection, profile);
}

void CAppParams::SaveSettings(const char* profile, int windowLeft, int windowTop) const {
  const MstRunSettings& r = m_run;
  plat::WriteProfileInt(kWindowSection, "Top", windowTop, profile);
  plat::WriteProfileInt(kWindowSection, "Left", windowLeft, profile);

  plat::WriteProfileInt(kAppSection, "Slant Correct", r.slantCorrect, profile);
  plat::WriteProfileInt(kAppSection, "Multi ZRB_QIF", r.multiMosaic, profile);
  plat::WriteProfileInt(kAppSection, "Create ZRB_QIF", r.createMosaic, profile);
  plat::WriteProfileInt(kAppSection, "TimeFromRange", r.timeFromRange, profile);
  plat::WriteProfileString(kAppSection, "Working folder", r.outputFolder.c_str(), profile);
  plat::WriteProfileString(kAppSection, "Norvamap folder", r.mosaicProgramFolder.c_str(), profile);

  const TvgSettings& t = r.tvg;
  plat::WriteProfileInt(kTvgSection, "Min Value", t.minValue, profile);
  plat::WriteProfileInt(kTvgSection, "Darkness Value", t.darkness, profile);
  plat::WriteProfileInt(kTvgSection, "Contrast Value", t.contrast, profile);
  plat::WriteProfileInt(kTvgSection, "Strenght Value", t.strength, profile);
  plat::WriteProfileInt(kTvgSection, "Type of normaliszation", t.normalisation, profile);

  plat::WriteProfileInt(kProjectionSection, "Select Proj", r.selectProjection, profile);
}

}  // namespace sonvert
