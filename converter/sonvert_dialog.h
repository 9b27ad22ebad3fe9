// The converter's main dialog and its two tab pages.
//
// The main dialog hosts the conversion run: it prepares it, creates and
// deletes the worker-thread object, shows the worker's status texts and
// hears its start and finish messages. The first page lists the MST files
// and the output folder; the second holds options that are saved with the
// settings but do not change the output, and stays switched off.
#pragma once

#include <string>

#include "converter/app_params.h"
#include "converter/conversion_run.h"
#include "gui/color_static.h"
#include "gui/wnd.h"
#include "platform/messages/msg_types.h"

namespace sonvert {

// Control ids.
inline constexpr int IDC_TAB = 1007;
inline constexpr int IDC_TAB_FRAME = 1008;
inline constexpr int IDC_START = 1029;
inline constexpr int IDC_STATUS_MST = 1030;
inline constexpr int IDC_STATUS_XVF = 1031;
inline constexpr int IDC_STATUS_MAP = 1032;
inline constexpr int IDC_STATUS_COUNT = 1033;
inline constexpr int IDC_PROGRESS = kProgressBarId;

inline constexpr int IDC_ADD_FILES = 1007;
inline constexpr int IDC_REMOVE_FILES = 1008;
inline constexpr int IDC_FILE_LIST = 1009;
inline constexpr int IDC_OUTPUT_FOLDER = 1010;
inline constexpr int IDC_MERGE_FILE = 1011;
inline constexpr int IDC_BROWSE_OUTPUT = 1012;
inline constexpr int IDC_BROWSE_MERGE = 1013;
inline constexpr int IDC_MERGE_CHECK = 1014;
inline constexpr int IDC_INPUT_TITLE = 1025;
inline constexpr int IDC_OUTPUT_TITLE = 1026;
inline constexpr int IDC_CREATE_MOSAIC = 1040;
inline constexpr int IDC_TIME_FROM_RANGE = 1041;

inline constexpr int IDC_SLANT = 1016;
inline constexpr int IDC_DARKNESS = 1017;
inline constexpr int IDC_CONTRAST = 1018;
inline constexpr int IDC_STRENGTH = 1019;
inline constexpr int IDC_OFFSET = 1020;
inline constexpr int IDC_DARKNESS_VALUE = 1021;
inline constexpr int IDC_CONTRAST_VALUE = 1022;
inline constexpr int IDC_STRENGTH_VALUE = 1023;
inline constexpr int IDC_OFFSET_VALUE = 1024;
inline constexpr int IDC_SLANT_TITLE = 1027;
inline constexpr int IDC_TVG_TITLE = 1028;
inline constexpr int IDC_SELECT_PROJECTION = 1034;
inline constexpr int IDC_SELECT = 1035;
inline constexpr int IDC_PROGRAM_FOLDER = 1037;
inline constexpr int IDC_BROWSE_PROGRAM = 1038;

// Posted to the main window with wParam 0 (off) or 1 (on).
inline constexpr UINT WM_MOSAIC_STATE = WM_USER + 201;
inline constexpr UINT IDM_ABOUTBOX = 16;

// The most files the list takes.
inline constexpr int kMaxListedFiles = 1000;

class CJyrMSTDlg;

// A dialog object bound to its window by the dialog procedure.
class DialogObject : public CWnd {
 public:
  ~DialogObject() override;

 protected:
  static INT_PTR Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The dialog's own handling; FALSE hands the message to the default.
  virtual INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  CString ItemText(int id) const;
};

class CTab01Dlg : public DialogObject {
 public:
  explicit CTab01Dlg(CAppParams& params) : params_(params) {}
  HWND Create(HWND parent);
  void UpdateControls();

  void OnAddFiles();
  void OnRemoveFiles();
  void OnBrowseOutputFolder();
  void OnBrowseMergeFile();

 protected:
  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnInitDialog();
  void AddFile(const std::string& path);
  void AutoSizeColumns();

  CAppParams& params_;
  CColorStatic inputTitle_;
  CColorStatic outputTitle_;
};

class CTab02Dlg : public DialogObject {
 public:
  explicit CTab02Dlg(CAppParams& params) : params_(params) {}
  HWND Create(HWND parent);
  void SetSliders(const TvgSettings& tvg);
  void ReadControls();

 protected:
  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnInitDialog();
  void OnBrowseProgramFolder();

  CAppParams& params_;
  CColorStatic slantTitle_;
  CColorStatic tvgTitle_;
};

class CJyrMSTDlg : public DialogObject {
 public:
  // `profile` is the INI file of the settings.
  CJyrMSTDlg(CAppParams& params, std::string profile, HINSTANCE instance = nullptr);
  ~CJyrMSTDlg() override;

  // Runs the dialog modally; returns how it ended.
  INT_PTR DoModal();

  CTab01Dlg& page0() { return tab01_; }
  CTab02Dlg& page1() { return tab02_; }
  CMstProcessThread* runningThread() const { return thread_; }

 protected:
  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnInitDialog();
  void OnStartProcessing();
  void OnShowStatus(int field);
  void OnThreadMessage(UINT message);
  void OnMosaicStateChanged(bool on);
  void OnClose();
  void ShowTabPage(int page);
  void DeleteThread();

  CAppParams& params_;
  std::string profile_;
  HINSTANCE instance_;
  CTab01Dlg tab01_;
  CTab02Dlg tab02_;
  CMstProcessThread* thread_ = nullptr;
  UINT threadMessages_[3] = {};
};

// Draws the worker's progress pictures into the window's screen image.
class GdiProgressCanvas : public ProgressCanvas {
 public:
  void paint(HWND window, const ProgressPicture& picture) override;
};

}  // namespace sonvert
