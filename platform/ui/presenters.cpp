/*
 * Turns C-style chooser calls into records for one process-wide presenter and its answers back
 * into what the callers expect. Both file functions go through RunFileChooser, which fills a
 * FileChooserCall, asks ChooseFiles and packs the paths into the caller's buffer. BrowseForFolder
 * does the like for folders but checks the root limit itself. RecordingUiPresenter stands in for
 * the user: answers and steps are queued beforehand and used up in order, with one mutex guarding
 * queues and records.
 */
#include "platform/ui/presenters.h"

#include <atomic>
#include <cstring>
#include <filesystem>

#include "platform/ui/dialog.h"
#include "platform/ui/internal.h"
#include "platform/ui/qt_app.h"

namespace plat {
namespace {

// Not owned: an installed presenter must outlive its installation and any call still running
// through it.
std::atomic<UiPresenter*> g_presenter{nullptr};

// "desc\0*.a;*.b\0desc\0*.c\0\0"
std::vector<FileFilter> ParseFilter(const char* filter) {
  std::vector<FileFilter> filters;
  if (!filter) return filters;
  while (*filter) {
    FileFilter f;
    f.description = filter;
    filter += f.description.size() + 1;
    // A description with no patterns after it ends the list and is dropped.
    if (!*filter) break;
    const std::string patterns = filter;
    filter += patterns.size() + 1;
    std::size_t start = 0;
    // The last pattern has no ';', so its end is the string's size and the next start lies past
    // it, which stops the loop. Empty pieces are skipped: "*.a;;*.b" gives two patterns.
    while (start <= patterns.size()) {
      const std::size_t end = std::min(patterns.find(';', start), patterns.size());
      if (end > start) f.patterns.push_back(patterns.substr(start, end - start));
      start = end + 1;
    }
    filters.push_back(std::move(f));
  }
  return filters;
}

std::string DefaultExtension(const char* extension) {
  std::string ext = extension ? extension : "";
  while (!ext.empty() && (ext.front() == '*' || ext.front() == '.')) ext.erase(ext.begin());
  return ext;
}

// Index of the first character after the last separator: 3 for "/d/plan.txt", 0 for a bare name.
std::size_t NameOffset(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

BOOL RunFileChooser(OPENFILENAME* ofn, bool save) {
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  FileChooserCall call;
  call.save = save;
  call.owner = ofn->hwndOwner;
  call.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
  call.initialFolder = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
  call.initialName = ofn->lpstrFile;
  call.defaultExtension = DefaultExtension(ofn->lpstrDefExt);
  call.filters = ParseFilter(ofn->lpstrFilter);
  // Converts the 1-based index to 0-based; 0 and 1 both select the first filter.
  call.filterIndex = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
  call.flags = ofn->Flags;
  std::vector<std::string> paths = ChooseFiles(call);
  if (paths.empty()) return FALSE;
  // A presenter may return more paths than were asked for; without the multi-select flag only the
  // first counts.
  if (!(ofn->Flags & OFN_ALLOWMULTISELECT)) paths.resize(1);
  // The dot is searched for in the name alone, so "/a.b/plan" gets the extension although its
  // folder contains a dot, while "/a/plan.old" stays as it is.
  if (save && !call.defaultExtension.empty() &&
      paths[0].find('.', NameOffset(paths[0])) == std::string::npos)
    paths[0] += "." + call.defaultExtension;

  // One path as it is; several as the folder followed by the names.
  std::string answer;
  std::size_t nameOffset;
  if (paths.size() == 1) {
    answer = paths[0];
    nameOffset = NameOffset(answer);
    answer += '\0';
  } else {
    const std::size_t folderEnd = NameOffset(paths[0]);
    // Drops the separator after the folder ("/d/a.txt" gives "/d") but keeps it for the root "/".
    // The folder comes from the first path only, so all chosen files must lie in the same one.
    answer = paths[0].substr(0, folderEnd > 1 ? folderEnd - 1 : folderEnd);
    answer += '\0';
    nameOffset = answer.size();
    for (const std::string& path : paths) {
      answer += path.substr(NameOffset(path));
      answer += '\0';
    }
  }
  // This closing NUL ends the list and counts towards the size: a single "/d/a.txt" needs 8 + 2 =
  // 10 bytes.
  answer += '\0';
  if (answer.size() > ofn->nMaxFile) {
    const std::size_t needed = answer.size();
    if (ofn->nMaxFile >= 2) {
      // The size goes out low byte first: 300 is stored as 0x2C, 0x01.
      ofn->lpstrFile[0] = static_cast<char>(needed & 0xFF);
      ofn->lpstrFile[1] = static_cast<char>((needed >> 8) & 0xFF);
    }
    return FALSE;
  }
  std::memcpy(ofn->lpstrFile, answer.data(), answer.size());
  ofn->nFileOffset = static_cast<WORD>(nameOffset);
  const std::string first = ofn->lpstrFile + nameOffset;
  const std::size_t dot = first.rfind('.');
  // For "/d/plan.txt" the name starts at 3 and the extension at 8. Without a dot the index points
  // at the NUL that ends the name.
  ofn->nFileExtension = static_cast<WORD>(nameOffset + (dot == std::string::npos ? first.size() : dot + 1));
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    // A title that is too long is cut to leave room for its NUL; the call still succeeds.
    const std::size_t n = std::min<std::size_t>(first.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, first.data(), n);
    ofn->lpstrFileTitle[n] = '\0';
  }
  return TRUE;
}

}  // namespace

UiPresenter* SetUiPresenter(UiPresenter* presenter) { return g_presenter.exchange(presenter); }
UiPresenter* GetUiPresenter() { return g_presenter.load(); }

std::vector<std::string> ChooseFiles(FileChooserCall& call) {
  UiPresenter* presenter = GetUiPresenter();
  return presenter ? presenter->chooseFiles(call) : std::vector<std::string>{};
}

bool FolderWithin(const std::string& folder, const std::string& root) {
  if (folder.empty() || root.empty()) return false;
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(folder, error);
  if (error || !std::filesystem::is_directory(real, error)) return false;
  const std::filesystem::path realRoot = std::filesystem::canonical(root, error);
  if (error || !std::filesystem::is_directory(realRoot, error)) return false;
  // Both are absolute, without "." or ".." and without a trailing
  // separator: the root's parts must begin the folder's.
  auto part = real.begin();
  // Comparing whole parts instead of characters keeps "/data/ab" from passing as inside "/data/a".
  // Equal folders pass, because the loop simply runs out of root parts.
  for (const std::filesystem::path& rootPart : realRoot) {
    if (part == real.end() || *part != rootPart) return false;
    ++part;
  }
  return true;
}

BOOL BrowseForFolder(HWND owner, const char* title, const char* initialFolder, std::string* folder,
                     const char* root) {
  UiPresenter* presenter = GetUiPresenter();
  if (!presenter || !folder) return FALSE;
  FolderChooserCall call{owner, title ? title : "", initialFolder ? initialFolder : "", root ? root : ""};
  std::optional<std::string> chosen = presenter->chooseFolder(call);
  if (!chosen || chosen->empty()) return FALSE;
  if (!call.root.empty() && !FolderWithin(*chosen, call.root)) return FALSE;
  while (chosen->size() > 1 && (chosen->back() == '/' || chosen->back() == '\\')) chosen->pop_back();
  *folder = *chosen;
  return TRUE;
}

// ---- recording presenter -------------------------------------------------------------

std::vector<std::string> RecordingUiPresenter::chooseFiles(FileChooserCall& call) {
  std::lock_guard lock(mutex_);
  std::pair<std::vector<std::string>, bool> answer;
  if (!fileAnswers_.empty()) {
    answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
  }
  // A scripted Cancel leaves the caller's check box untouched. The call is recorded after this
  // line, so fileCalls() shows the answered state.
  if (!answer.first.empty()) call.checked = answer.second;
  fileCalls_.push_back(call);
  return answer.first;
}

std::optional<std::string> RecordingUiPresenter::chooseFolder(const FolderChooserCall& call) {
  std::lock_guard lock(mutex_);
  folderCalls_.push_back(call);
  // An empty queue and a scripted nullopt both mean Cancel, but the call has been recorded either
  // way.
  if (folderAnswers_.empty()) return std::nullopt;
  std::optional<std::string> answer = std::move(folderAnswers_.front());
  folderAnswers_.pop_front();
  return answer;
}

void RecordingUiPresenter::runModalDialog(HWND dialog) {
  std::function<void(HWND)> step;
  {
    // The lock covers only taking the step from the queue. The step may open a chooser or menu
    // through this same presenter, which would deadlock on the non-recursive mutex if it were
    // still held.
    std::lock_guard lock(mutex_);
    ++modalRuns_;
    if (!modalSteps_.empty()) {
      step = std::move(modalSteps_.front());
      modalSteps_.pop_front();
    }
  }
  if (step) step(dialog);
  // Messages the step posted are handled before the check below, so a dialog they end keeps its
  // own result instead of IDCANCEL.
  PumpPlatformMessages();
  if (!ui::DialogEnded(dialog)) EndDialog(dialog, IDCANCEL);
}

UINT_PTR RecordingUiPresenter::trackPopupMenu(const PopupMenuCall& call) {
  std::lock_guard lock(mutex_);
  menuCalls_.push_back(call);
  if (menuAnswers_.empty()) return 0;
  const UINT_PTR id = menuAnswers_.front();
  menuAnswers_.pop_front();
  return id;
}

void RecordingUiPresenter::answerMenu(UINT_PTR id) {
  std::lock_guard lock(mutex_);
  menuAnswers_.push_back(id);
}

// Returns a copy made under the lock, so the caller can inspect it while other threads go on
// recording.
std::vector<PopupMenuCall> RecordingUiPresenter::menuCalls() const {
  std::lock_guard lock(mutex_);
  return menuCalls_;
}

void RecordingUiPresenter::answerFiles(std::vector<std::string> paths, bool checked) {
  std::lock_guard lock(mutex_);
  fileAnswers_.emplace_back(std::move(paths), checked);
}

void RecordingUiPresenter::answerFolder(std::optional<std::string> folder) {
  std::lock_guard lock(mutex_);
  folderAnswers_.push_back(std::move(folder));
}

void RecordingUiPresenter::onModalDialog(std::function<void(HWND)> step) {
  std::lock_guard lock(mutex_);
  modalSteps_.push_back(std::move(step));
}

std::vector<FileChooserCall> RecordingUiPresenter::fileCalls() const {
  std::lock_guard lock(mutex_);
  return fileCalls_;
}

std::vector<FolderChooserCall> RecordingUiPresenter::folderCalls() const {
  std::lock_guard lock(mutex_);
  return folderCalls_;
}

int RecordingUiPresenter::modalRuns() const {
  std::lock_guard lock(mutex_);
  return modalRuns_;
}

}  // namespace plat

BOOL GetOpenFileName(OPENFILENAME* ofn) { return plat::RunFileChooser(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return plat::RunFileChooser(ofn, true); }
