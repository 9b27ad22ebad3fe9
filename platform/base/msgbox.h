// Message boxes and beeps through a replaceable presenter.
//
// Library code calls MessageBox/MessageBeep. Programs install the Qt
// presenter, tests install a RecordingPresenter that records each call and
// answers from a script. With no presenter installed a message box writes its
// caption and text to standard error and returns the default answer, which
// for a question is the safe one (No or Cancel).
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

// Button sets, icons and default-button flags.
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x40;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0xF0;
inline constexpr UINT MB_DEFBUTTON1 = 0x000;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_TOPMOST = 0x40000;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

namespace plat {

struct MessageBoxCall {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT flags = 0;
};

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  virtual int messageBox(const MessageBoxCall& call) = 0;
  virtual void beep(UINT type) = 0;
};

// Installs a presenter (nullptr restores the default); returns the previous.
MessagePresenter* SetMessagePresenter(MessagePresenter* presenter);
MessagePresenter* GetMessagePresenter();

// Answers GetActiveWindow. The user-interface module installs its own when it
// is loaded; nullptr (the default) answers that no window is active.
// Returns the previous one.
using ActiveWindowQuery = HWND (*)();
ActiveWindowQuery SetActiveWindowQuery(ActiveWindowQuery query);

// The answer a box gives when nobody answers it: OK for a plain box, No or
// Cancel for a question, Abort for abort/retry/ignore.
int DefaultAnswer(UINT flags);

// Records every box and beep; answers from a queue of scripted answers, then
// with the default answer. Safe to use from several threads.
class RecordingPresenter : public MessagePresenter {
 public:
  int messageBox(const MessageBoxCall& call) override;
  void beep(UINT type) override;

  void answer(int id);  // queue the next answer
  std::vector<MessageBoxCall> calls() const;
  std::vector<UINT> beeps() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<MessageBoxCall> calls_;
  std::vector<UINT> beeps_;
  std::deque<int> answers_;
};

// Installs a recording presenter for the life of the object.
class ScopedRecordingPresenter : public RecordingPresenter {
 public:
  ScopedRecordingPresenter() : previous_(SetMessagePresenter(this)) {}
  ~ScopedRecordingPresenter() override { SetMessagePresenter(previous_); }
  ScopedRecordingPresenter(const ScopedRecordingPresenter&) = delete;
  ScopedRecordingPresenter& operator=(const ScopedRecordingPresenter&) = delete;

 private:
  MessagePresenter* previous_;
};

}  // namespace plat

int MessageBox(HWND owner, const char* text, const char* caption, UINT flags);
// The active top-level window, the owner a library gives a box it shows for
// no window of its own; null when none is active or there is no user
// interface. On another thread than the GUI thread: only a window of the
// calling thread.
HWND GetActiveWindow();
BOOL MessageBeep(UINT type);
