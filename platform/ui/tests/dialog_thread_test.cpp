// Modal dialogs run by worker threads: the dialog and its controls belong to
// the worker, whose modal loop runs its own queue, while their Qt widgets
// are shown and driven on the GUI thread.
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/presenters.h"
#include "platform/ui/scroll.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_pos.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;

constexpr int kEdit = 100;
constexpr int kStop = 101;
constexpr INT_PTR kStopResult = 42;
// Asks the worker's procedure to place the edit and show a scroll bar.
constexpr UINT kArrange = WM_APP + 1;

// Kept under 96 pixels high: Qt spreads fills of more lines over threads of
// its own, whose hand-overs the thread checker cannot see in Qt's
// uninstrumented code.
plat::DialogTemplate WorkerTemplate() {
  plat::DialogTemplate t;
  t.caption = "Worker";
  t.cx = 200;
  t.cy = 40;
  t.items = {
      {WC_EDIT, "", kEdit, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 7, 90, 14},
      {WC_BUTTON, "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 103, 7, 40, 14},
      {WC_BUTTON, "Stop", kStop, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 150, 7, 40, 14},
      {WC_BUTTON, "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 103, 23, 40, 14},
  };
  return t;
}

struct Seen {
  UINT message;
  WPARAM wParam;
  bool operator==(const Seen&) const = default;
};
using Sequence = std::vector<Seen>;

void PrintTo(const Seen& seen, std::ostream* os) {
  *os << "{0x" << std::hex << seen.message << ", 0x" << seen.wParam << std::dec << "}";
}

// What the procedures of a worker's dialog saw, and on which thread.
struct Recorder {
  std::mutex mutex;
  Sequence seen;
  bool allOnDialogThread = true;
  std::string text;  // the edit's text when OK or Stop was pressed
  RECT editRect{};   // GetWindowRect of the edit after kArrange, on the worker
  std::atomic<WNDPROC> editProc{nullptr};

  void add(HWND hwnd, UINT message, WPARAM wParam) {
    std::lock_guard lock(mutex);
    seen.push_back({message, wParam});
    if (GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) allOnDialogThread = false;
  }
};
Recorder* g_recorder = nullptr;

// The edit's subclass, on the dialog's thread: logs the typed characters and
// swallows '5'.
LRESULT EditSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR) {
    g_recorder->add(hwnd, message, wParam);
    if (wParam == '5') return 0;
  }
  return CallWindowProc(g_recorder->editProc.load(), hwnd, message, wParam, lParam);
}

INT_PTR WorkerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      g_recorder->add(dialog, message, 0);
      const HWND edit = GetDlgItem(dialog, kEdit);
      g_recorder->editProc =
          reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditSubclass)));
      SetDlgItemText(dialog, kEdit, "1");
      return TRUE;
    }
    case WM_COMMAND: {
      const WORD code = HIWORD(wParam);
      if (code == EN_SETFOCUS || code == EN_KILLFOCUS) return TRUE;  // depend on Qt's window activation
      g_recorder->add(dialog, message, wParam);
      const int id = LOWORD(wParam);
      if (id == IDOK || id == kStop) {
        char text[64];
        GetDlgItemText(dialog, kEdit, text, sizeof text);
        std::lock_guard lock(g_recorder->mutex);
        g_recorder->text = text;
        EndDialog(dialog, id == kStop ? kStopResult : IDOK);
      }
      if (id == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    case WM_CLOSE:
      g_recorder->add(dialog, message, 0);
      return FALSE;  // the default handling: IDCANCEL
    case WM_APP:
      g_recorder->add(dialog, message, wParam);
      EndDialog(dialog, static_cast<INT_PTR>(wParam));
      return TRUE;
    case WM_SETCURSOR:
      SetCursor(LoadCursor(nullptr, IDC_CROSS));
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case kArrange: {
      const HWND edit = GetDlgItem(dialog, kEdit);
      MoveWindow(edit, 10, 40, 120, 20, TRUE);
      SetScrollRange(dialog, SB_VERT, 0, 100, TRUE);
      std::lock_guard lock(g_recorder->mutex);
      GetWindowRect(edit, &g_recorder->editRect);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// A worker thread that runs the dialog modally and ends once it returns.
class WorkerDialog {
 public:
  explicit WorkerDialog(HWND owner) : template_(WorkerTemplate()) {
    thread_ = std::thread([this, owner] {
      result_ = DialogBoxIndirectParam(nullptr, &template_, owner, &WorkerProc, 0);
      done_ = true;
    });
  }
  ~WorkerDialog() {
    if (thread_.joinable()) {
      uitest::WaitFor([this] { return done_.load(); });
      thread_.join();
    }
  }
  WorkerDialog(const WorkerDialog&) = delete;
  WorkerDialog& operator=(const WorkerDialog&) = delete;

  // The dialog once its host shows it on the GUI thread; null when it did
  // not come up.
  HWND shown(const char* caption = "Worker") {
    HWND dialog = nullptr;
    uitest::WaitFor([&] {
      dialog = FindWindow(WC_DIALOG, caption);
      const plat::HostWidget* host = dialog ? plat::ExistingHostOf(dialog) : nullptr;
      return host && host->isVisible();
    });
    return dialog;
  }
  // The dialog's result once the worker's DialogBox returned; -2 when it
  // did not return.
  INT_PTR result() {
    if (!uitest::WaitFor([this] { return done_.load(); })) return -2;
    thread_.join();
    return result_;
  }

 private:
  plat::DialogTemplate template_;
  std::thread thread_;
  std::atomic<bool> done_{false};
  INT_PTR result_ = 0;
};

QWidget* Shown(HWND hwnd) {
  plat::HostWidget* host = plat::ExistingHostOf(hwnd);
  return host && host->content() ? host->content() : host;
}

struct Case {
  const char* name;
  std::function<void(HWND dialog)> act;  // on the GUI thread, once the dialog shows
  INT_PTR result;
  Sequence expected;  // after WM_INITDIALOG and the edit's first text
  std::string text;
};

constexpr WPARAM Command(int id, WORD code) { return MAKEWPARAM(static_cast<WORD>(id), code); }

const Sequence kInitial = {
    {WM_INITDIALOG, 0}, {WM_COMMAND, Command(kEdit, EN_UPDATE)}, {WM_COMMAND, Command(kEdit, EN_CHANGE)}};

const Case kCases[] = {
    {"ClickOnAButton", [](HWND d) { QTest::mouseClick(Shown(GetDlgItem(d, kStop)), Qt::LeftButton); },
     kStopResult, {{WM_COMMAND, Command(kStop, BN_CLICKED)}}, "1"},
    {"KeysPassTheWorkersSubclassAndEnterPressesTheDefaultButton",
     [](HWND d) {
       QWidget* edit = Shown(GetDlgItem(d, kEdit));
       QTest::keyClicks(edit, "a5b");
       QTest::keyClick(edit, Qt::Key_Return);
     },
     IDOK,
     {{WM_CHAR, 'a'},
      {WM_COMMAND, Command(kEdit, EN_UPDATE)},
      {WM_COMMAND, Command(kEdit, EN_CHANGE)},
      {WM_CHAR, '5'},
      {WM_CHAR, 'b'},
      {WM_COMMAND, Command(kEdit, EN_UPDATE)},
      {WM_COMMAND, Command(kEdit, EN_CHANGE)},
      {WM_CHAR, '\r'},
      {WM_COMMAND, Command(IDOK, BN_CLICKED)}},
     "ab1"},  // typed before the text the dialog set, where that left the caret
    {"EscapeCancels", [](HWND d) { QTest::keyClick(Shown(d), Qt::Key_Escape); }, IDCANCEL,
     {{WM_COMMAND, Command(IDCANCEL, BN_CLICKED)}}, ""},
    {"CloseBoxCancels", [](HWND d) { Shown(d)->close(); }, IDCANCEL,
     {{WM_CLOSE, 0}, {WM_COMMAND, Command(IDCANCEL, BN_CLICKED)}}, ""},
    {"PostedMessageRunsInTheWorkersLoop", [](HWND d) { PostMessage(d, WM_APP, 5, 0); }, 5, {{WM_APP, 5}}, ""},
    {"EndDialogFromTheGuiThread", [](HWND d) { EndDialog(d, 9); }, 9, {}, ""},
};

// Every test records afresh, with no UI presenter: a dialog runs its own
// modal loop.
template <typename Base>
class Recording : public Base {
 protected:
  void SetUp() override {
    previous_ = plat::SetUiPresenter(nullptr);
    g_recorder = &recorder_;
  }
  void TearDown() override {
    g_recorder = nullptr;
    plat::SetUiPresenter(previous_);
  }
  Recorder recorder_;
  plat::UiPresenter* previous_ = nullptr;
};
using WorkerDialogs = Recording<::testing::TestWithParam<Case>>;
using WorkerDialogWindows = Recording<::testing::Test>;

TEST_P(WorkerDialogs, RunsItsModalLoopOnTheWorkerAndReturnsTheEndDialogValue) {
  const Case& c = GetParam();
  LoggingWindow owner(WS_OVERLAPPED);
  WorkerDialog worker(owner.hwnd());
  const HWND dialog = worker.shown();
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(GetWindowThreadProcessId(dialog, nullptr), GetCurrentThreadId());
  EXPECT_EQ(GetWindowThreadProcessId(GetDlgItem(dialog, kEdit), nullptr), GetWindowThreadProcessId(dialog, nullptr));
  EXPECT_FALSE(IsWindowEnabled(owner.hwnd()));
  const QPointer<plat::HostWidget> host = plat::ExistingHostOf(dialog);
  const QPointer<QWidget> edit = Shown(GetDlgItem(dialog, kEdit));

  c.act(dialog);
  EXPECT_EQ(worker.result(), c.result);

  Sequence expected = kInitial;
  expected.insert(expected.end(), c.expected.begin(), c.expected.end());
  EXPECT_EQ(recorder_.seen, expected);
  EXPECT_TRUE(recorder_.allOnDialogThread);
  EXPECT_EQ(recorder_.text, c.text);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  // The widgets go with the windows.
  EXPECT_TRUE(uitest::WaitFor([&] { return host.isNull() && edit.isNull(); }));
}

INSTANTIATE_TEST_SUITE_P(Table, WorkerDialogs, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the worker's procedure does to its windows shows in their widgets.
TEST_F(WorkerDialogWindows, PlacingScrollBarsAndCursorFromTheWorkerReachTheWidgets) {
  {
    WorkerDialog worker(nullptr);
    const HWND dialog = worker.shown();
    ASSERT_NE(dialog, nullptr);
    SendMessage(dialog, kArrange, 0, 0);
    plat::HostWidget* host = plat::ExistingHostOf(dialog);
    EXPECT_EQ(plat::ExistingHostOf(GetDlgItem(dialog, kEdit))->geometry(), QRect(10, 40, 120, 20));
    RECT expected{};
    GetWindowRect(GetDlgItem(dialog, kEdit), &expected);
    const RECT& placed = recorder_.editRect;
    EXPECT_EQ(placed.left, expected.left);
    EXPECT_EQ(placed.top, expected.top);
    EXPECT_EQ(placed.right - placed.left, 120);
    EXPECT_EQ(placed.bottom - placed.top, 20);
    EXPECT_EQ(expected.left - host->geometry().x(), 10);
    bool barShown = false;
    for (const QScrollBar* bar : host->findChildren<QScrollBar*>())
      barShown = barShown || (bar->orientation() == Qt::Vertical && bar->isVisibleTo(host));
    EXPECT_TRUE(barShown);
    EXPECT_TRUE(GetWindowLong(dialog, GWL_STYLE) & WS_VSCROLL);

    // The cursor the worker's procedure sets for its window is shown.
    const QPointF at(5, 5);
    QMouseEvent move(QEvent::MouseMove, at, host->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(host, &move);
    EXPECT_EQ(host->cursor().shape(), Qt::CrossCursor);
    PostMessage(dialog, WM_APP, 0, 0);
    EXPECT_EQ(worker.result(), 0);
  }
  EXPECT_TRUE(recorder_.allOnDialogThread);
}

// A worker that ends with a modeless dialog still open: its windows go
// with the thread, and so do their widgets on the GUI thread.
TEST_F(WorkerDialogWindows, WidgetsGoWhenTheWorkerEndsWithItsDialogOpen) {
  const plat::DialogTemplate t = WorkerTemplate();
  std::atomic<HWND> made{nullptr};
  std::atomic<bool> leave{false};
  std::atomic<bool> ended{false};
  std::thread worker([&] {
    made = CreateDialogIndirectParam(nullptr, &t, nullptr, &WorkerProc, 0);
    ShowWindow(made, SW_SHOW);
    while (!leave) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  QPointer<plat::HostWidget> host;
  QPointer<QWidget> edit;
  ASSERT_TRUE(uitest::WaitFor([&] {
    const HWND dialog = made.load();
    host = dialog ? plat::ExistingHostOf(dialog) : nullptr;
    edit = dialog ? Shown(GetDlgItem(dialog, kEdit)) : nullptr;
    return host && host->isVisible() && edit;
  }));
  leave = true;
  std::thread joiner([&] {
    worker.join();
    ended = true;
  });
  EXPECT_TRUE(uitest::WaitFor([&] { return ended && host.isNull() && edit.isNull(); }));
  joiner.join();
  EXPECT_FALSE(IsWindow(made.load()));
}

// Two workers each run a dialog at the same time; each loop ends with its
// own dialog.
TEST_F(WorkerDialogWindows, TwoWorkersEachEndWithTheirOwnDialog) {
  {
    WorkerDialog first(nullptr);
    const HWND firstDialog = first.shown();
    ASSERT_NE(firstDialog, nullptr);
    SetWindowText(firstDialog, "First");
    WorkerDialog second(nullptr);
    const HWND secondDialog = second.shown();
    ASSERT_NE(secondDialog, nullptr);
    EXPECT_NE(GetWindowThreadProcessId(firstDialog, nullptr), GetWindowThreadProcessId(secondDialog, nullptr));

    PostMessage(secondDialog, WM_APP, 4, 0);
    EXPECT_EQ(second.result(), 4);
    EXPECT_TRUE(IsWindow(firstDialog));
    PostMessage(firstDialog, WM_APP, 3, 0);
    EXPECT_EQ(first.result(), 3);
  }
  EXPECT_TRUE(recorder_.allOnDialogThread);
}

}  // namespace
