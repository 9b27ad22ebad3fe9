// File and folder choosers, modal dialog runs and pop-up menus, through a
// replaceable presenter.
//
// Programs install the Qt presenter (qt_presenters.h); tests install a
// RecordingUiPresenter that records each chooser and answers from a script,
// and that drives modal dialogs with scripted steps, so that nothing waits
// for a user. With no presenter installed a chooser answers Cancel and a
// modal dialog runs its own event loop.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/messages/msg_types.h"

// ---- GetOpenFileName / GetSaveFileName --------------------------------------------
inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// The filter is a list of NUL-terminated pairs (description, patterns
// separated by ';') ended by an empty string. On OK, lpstrFile holds the
// chosen path; with OFN_ALLOWMULTISELECT and more than one file it holds the
// folder, then each name, each NUL-terminated, and a final NUL. Paths use
// '/'. nFileOffset and nFileExtension index the (first) name and its
// extension. When the answer does not fit into nMaxFile bytes, the call
// fails and the first two bytes of lpstrFile give the size needed.
struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  const char* lpstrFilter;
  char* lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based; 0 takes the first
  char* lpstrFile;     // in: the initial name; out: the answer
  DWORD nMaxFile;
  char* lpstrFileTitle;
  DWORD nMaxFileTitle;
  const char* lpstrInitialDir;
  const char* lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  const char* lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  const char* lpTemplateName;
};
using LPOPENFILENAME = OPENFILENAME*;

BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);

namespace plat {

struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;  // "*.MST"
};

// One file chooser as the presenter sees it.
struct FileChooserCall {
  bool save = false;
  HWND owner = nullptr;
  std::string title;
  std::string initialFolder;
  std::string initialName;
  std::string defaultExtension;
  std::vector<FileFilter> filters;
  int filterIndex = 0;  // 0-based
  DWORD flags = 0;      // OFN_*
  // An extra check box under the file list; the answer sets `checked`.
  std::string checkBoxText;
  bool checked = false;
};

// One folder chooser as the presenter sees it.
struct FolderChooserCall {
  HWND owner = nullptr;
  std::string title;
  std::string initialFolder;
  // The folder browsing is limited to (empty: none): the chooser shows
  // nothing above it and gives no folder outside it.
  std::string root;
};

// One pop-up menu as the presenter sees it.
struct PopupMenuItem {
  UINT flags = 0;  // MF_ flags (menu.h)
  UINT_PTR id = 0;
  std::string text;
  // Owner-drawn items: what the owner drew, plain and selected.
  std::shared_ptr<GdiSurface> picture;
  std::shared_ptr<GdiSurface> selectedPicture;
  std::vector<PopupMenuItem> submenu;
};

struct PopupMenuCall {
  HWND owner = nullptr;
  int x = 0;
  int y = 0;
  UINT flags = 0;  // TPM_ flags
  std::vector<PopupMenuItem> items;
};

class UiPresenter {
 public:
  virtual ~UiPresenter() = default;
  // Full paths of the chosen files (empty: Cancel). May set call.checked.
  virtual std::vector<std::string> chooseFiles(FileChooserCall& call) = 0;
  // The chosen folder, nullopt for Cancel.
  virtual std::optional<std::string> chooseFolder(const FolderChooserCall& call) = 0;
  // Runs a modal dialog that is shown and initialised until EndDialog was
  // called for it (or gives up, the dialog then ends with IDCANCEL).
  virtual void runModalDialog(HWND dialog) = 0;
  // The chosen command of a pop-up menu, 0 for none.
  virtual UINT_PTR trackPopupMenu(const PopupMenuCall& call) {
    (void)call;
    return 0;
  }
};

// Installs a presenter (nullptr: none); returns the previous one.
UiPresenter* SetUiPresenter(UiPresenter* presenter);
UiPresenter* GetUiPresenter();

// The folder chooser: on OK stores the folder (without a trailing '/',
// except for "/" itself) and returns TRUE. With a root folder (null or empty:
// none) browsing is limited to it, and an answer that is not the root or a
// folder below it counts as Cancel, whatever the presenter gave.
BOOL BrowseForFolder(HWND owner, const char* title, const char* initialFolder, std::string* folder,
                     const char* root = nullptr);

// Whether `folder` is `root` or lies below it, judged on the real folders
// (symbolic links, "." and ".." resolved), so that no spelling of a folder
// outside the root passes; false when either is not an existing folder.
bool FolderWithin(const std::string& folder, const std::string& root);

// A file chooser with the presenter's call record, for callers that need
// more than OPENFILENAME carries (the extra check box).
std::vector<std::string> ChooseFiles(FileChooserCall& call);

// Records every chooser and modal run; answers choosers from queues of
// scripted answers (then Cancel, or no command for a menu) and drives each modal dialog with the next
// scripted step (then ends it with IDCANCEL). Safe to use from several
// threads.
class RecordingUiPresenter : public UiPresenter {
 public:
  std::vector<std::string> chooseFiles(FileChooserCall& call) override;
  std::optional<std::string> chooseFolder(const FolderChooserCall& call) override;
  void runModalDialog(HWND dialog) override;
  UINT_PTR trackPopupMenu(const PopupMenuCall& call) override;

  // Answers the next pop-up menu with this command (0: dismissed).
  void answerMenu(UINT_PTR id);
  std::vector<PopupMenuCall> menuCalls() const;

  // Answers the next file chooser with these paths ({} = Cancel) and the
  // check box state.
  void answerFiles(std::vector<std::string> paths, bool checked = false);
  void answerFolder(std::optional<std::string> folder);
  // The next modal dialog runs `step` once it is shown; the step clicks,
  // types or calls EndDialog. Pending messages run after the step.
  void onModalDialog(std::function<void(HWND dialog)> step);

  std::vector<FileChooserCall> fileCalls() const;
  std::vector<FolderChooserCall> folderCalls() const;
  int modalRuns() const;

 private:
  mutable std::mutex mutex_;
  std::vector<FileChooserCall> fileCalls_;
  std::vector<FolderChooserCall> folderCalls_;
  std::deque<std::pair<std::vector<std::string>, bool>> fileAnswers_;
  std::deque<std::optional<std::string>> folderAnswers_;
  std::deque<std::function<void(HWND)>> modalSteps_;
  std::vector<PopupMenuCall> menuCalls_;
  std::deque<UINT_PTR> menuAnswers_;
  int modalRuns_ = 0;
};

// Installs a recording presenter for the life of the object.
class ScopedRecordingUiPresenter : public RecordingUiPresenter {
 public:
  ScopedRecordingUiPresenter() : previous_(SetUiPresenter(this)) {}
  ~ScopedRecordingUiPresenter() override { SetUiPresenter(previous_); }
  ScopedRecordingUiPresenter(const ScopedRecordingUiPresenter&) = delete;
  ScopedRecordingUiPresenter& operator=(const ScopedRecordingUiPresenter&) = delete;

 private:
  UiPresenter* previous_;
};

}  // namespace plat
