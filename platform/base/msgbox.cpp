/*
 * Routes message boxes, beeps and the active-window query through two process-wide atomic pointers
 * that can be swapped at run time. With nothing installed, a box goes to standard error and gets
 * its default answer, a beep does nothing and no window is active. The recording presenter keeps
 * its calls and scripted answers under one mutex.
 */
#include "platform/base/msgbox.h"

#include <atomic>
#include <cstdio>

namespace plat {
namespace {
// Not owned: a swap hands back the old pointer and deletes nothing, so a presenter must outlive
// its installation.
std::atomic<MessagePresenter*> g_presenter{nullptr};
std::atomic<ActiveWindowQuery> g_activeWindow{nullptr};
}  // namespace

MessagePresenter* SetMessagePresenter(MessagePresenter* presenter) { return g_presenter.exchange(presenter); }
MessagePresenter* GetMessagePresenter() { return g_presenter.load(); }
ActiveWindowQuery SetActiveWindowQuery(ActiveWindowQuery query) { return g_activeWindow.exchange(query); }

int DefaultAnswer(UINT flags) {
  // The mask drops icon and default-button bits: MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is
  // 0x124, which masks to 0x4 and gives IDNO.
  switch (flags & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNO: return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
    default: return IDCANCEL;
  }
}

int RecordingPresenter::messageBox(const MessageBoxCall& call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(call);
  if (answers_.empty()) return DefaultAnswer(call.flags);
  int id = answers_.front();
  answers_.pop_front();
  return id;
}

void RecordingPresenter::beep(UINT type) {
  std::lock_guard lock(mutex_);
  beeps_.push_back(type);
}

void RecordingPresenter::answer(int id) {
  std::lock_guard lock(mutex_);
  answers_.push_back(id);
}

std::vector<MessageBoxCall> RecordingPresenter::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<UINT> RecordingPresenter::beeps() const {
  std::lock_guard lock(mutex_);
  return beeps_;
}

void RecordingPresenter::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  beeps_.clear();
  answers_.clear();
}

}  // namespace plat

int MessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
  // Null text or caption becomes "", since a std::string cannot be built from a null pointer.
  plat::MessageBoxCall call{owner, text ? text : "", caption ? caption : "", flags};
  if (plat::MessagePresenter* p = plat::GetMessagePresenter()) return p->messageBox(call);
  std::fprintf(stderr, "[%s] %s\n", call.caption.c_str(), call.text.c_str());
  return plat::DefaultAnswer(flags);
}

BOOL MessageBeep(UINT type) {
  if (plat::MessagePresenter* p = plat::GetMessagePresenter()) p->beep(type);
  return TRUE;
}

HWND GetActiveWindow() {
  // Loaded once, so the pointer tested is the one called even if another thread swaps it.
  const plat::ActiveWindowQuery query = plat::g_activeWindow.load();
  return query ? query() : nullptr;
}
