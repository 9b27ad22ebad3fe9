// The converter's parameter object: the listed MST files, the open MST file
// with the run's packet buffer, and the settings-and-run block.
//
// The settings live in the program's INI file; LoadSettings and SaveSettings
// read and write every key with its section and spelling as stored files
// have them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "converter/mst_file.h"
#include "converter/xvf_file.h"
#include "platform/base/cstring.h"
#include "platform/base/win_types.h"

namespace sonvert {

// Most files one run converts.
inline constexpr int kMaxRunFiles = 1000;
// The INI file keeps folder paths of at most this many characters.
inline constexpr std::size_t kMaxProfilePath = 259;

// Run states.
inline constexpr std::int32_t kRunIdle = 0;
inline constexpr std::int32_t kRunPrepared = 8;
inline constexpr std::int32_t kRunWorking = 2;  // or'ed into kRunPrepared while the worker runs

// Time-varying gain settings: shown, changed and saved by the dialog; the
// conversion does not use them.
struct TvgSettings {
  std::uint16_t normalisation = 0;
  std::int16_t minValue = 0;
  std::uint16_t darkness = 0;
  std::uint16_t contrast = 0;
  std::uint16_t strength = 0;
  std::uint8_t reserved[4] = {};
};

struct MstRunSettings {
  std::int32_t state = kRunIdle;
  HWND hostWindow = nullptr;  // receives the status texts; its control 1019 shows the progress
  std::int32_t windowLeft = 0;
  std::int32_t windowTop = 0;
  // Heap copies (malloc) of the paths of the run in conversion order; a
  // taken or empty slot is null.
  std::array<char*, kMaxRunFiles> paths{};
  std::string mergeFileName;
  std::string xvfName;  // name of the XVF file being written, without folder
  std::string outputFolder;
  std::string mosaicProgramFolder;
  XvfFile xvfFile;
  std::int32_t fileCount = 0;
  TvgSettings tvg;
  std::int32_t slantCorrect = 0;
  std::int32_t multiMosaic = 0;
  std::int32_t createMosaic = 0;
  std::int32_t timeFromRange = 0;
  std::int32_t selectProjection = 0;

  // What the worker uses, taken from the settings when the run is prepared,
  // so that the dialog may change the settings while a run works.
  std::string runOutputFolder;
  bool runTimeFromRange = false;
  // The XVF file being written and the time its file gets when it is closed.
  std::string xvfPath;
  bool xvfTimePending = false;
  FILETIME xvfTime{};
};

class CAppParams {
 public:
  CAppParams();
  virtual ~CAppParams();
  CAppParams(const CAppParams&) = delete;
  CAppParams& operator=(const CAppParams&) = delete;

  // Reads every setting from `profile`; a missing key keeps the field's
  // current value, except that the window position falls back to 0 and the
  // output folder to the current folder.
  void LoadSettings(const char* profile);
  // Writes every setting; "Top" and "Left" are given by the caller (the
  // dialog's screen position).
  void SaveSettings(const char* profile, int windowLeft, int windowTop) const;
  // Frees the path copies still held in the run's slots.
  void FreePathCopies();

  CStringArray m_files;
  MstFileInfo m_mst;
  MstRunSettings m_run;
};

// The current folder followed by '/'.
std::string CurrentFolderWithSeparator();
// The first "Merge<n>.ZRB_QIF" (n = 1, 2, ...) that does not exist in `folder`
// (the current folder when empty).
std::string FirstFreeMergeFileName(const std::string& folder);

}  // namespace sonvert
