// The Qt message-box presenter: boxes on the GUI thread, also for workers.
#include <atomic>
#include <functional>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ui/qt_presenters.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::WaitFor;

QMessageBox* ShownBox() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
  return nullptr;
}

QAbstractButton* ButtonOf(QMessageBox* box, const QString& text) {
  for (QAbstractButton* button : box->buttons())
    if (button->text().remove('&') == text) return button;
  return nullptr;
}

// Clicks `text` on the next box shown and records what it saw.
struct BoxClicker {
  explicit BoxClicker(QString click) : text(std::move(click)) {}
  QString text;
  QString shownText;
  QString shownTitle;
  QStringList buttons;
  QString defaultButton;
  bool onGuiThread = false;
  void arm() {
    QTimer::singleShot(0, [this] { poll(); });
  }
  void poll() {
    QMessageBox* box = ShownBox();
    if (!box) {
      QTimer::singleShot(5, [this] { poll(); });
      return;
    }
    onGuiThread = QThread::currentThread() == qApp->thread();
    shownText = box->text();
    shownTitle = box->windowTitle();
    for (QAbstractButton* button : box->buttons()) buttons << button->text().remove('&');
    if (box->defaultButton()) defaultButton = box->defaultButton()->text().remove('&');
    ButtonOf(box, text)->click();
  }
};

TEST(QtMessagePresenter, ShowsButtonsAndDefaultAndReturnsTheClickedAnswer) {
  plat::QtMessagePresenter presenter;
  const plat::MessagePresenter* previous = plat::SetMessagePresenter(&presenter);
  struct Case {
    UINT flags;
    QString click;
    int answer;
    QStringList buttons;
    QString defaultButton;
  };
  const Case cases[] = {
      {MB_OK, "OK", IDOK, {"OK"}, "OK"},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "Yes", IDYES, {"Yes", "No"}, "No"},
      {MB_YESNOCANCEL, "Cancel", IDCANCEL, {"Yes", "No", "Cancel"}, "Yes"},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, "Retry", IDRETRY, {"Abort", "Retry", "Ignore"}, "Ignore"},
  };
  for (const Case& c : cases) {
    BoxClicker clicker{c.click};
    clicker.arm();
    // cp1252 text (0xB0 is the degree sign) is shown as such.
    EXPECT_EQ(MessageBox(nullptr, "45\xB0 north", "Caption", c.flags), c.answer);
    EXPECT_EQ(clicker.shownText, QString::fromUtf8("45\u00B0 north"));
    EXPECT_EQ(clicker.shownTitle, "Caption");
    EXPECT_EQ(clicker.defaultButton, c.defaultButton);
    QStringList sorted = clicker.buttons;
    QStringList expected = c.buttons;
    sorted.sort();
    expected.sort();
    EXPECT_EQ(sorted, expected) << c.flags;
  }
  plat::SetMessagePresenter(const_cast<plat::MessagePresenter*>(previous));
}

TEST(QtMessagePresenter, WorkerBoxIsShownOnTheGuiThreadWhichKeepsRunning) {
  plat::QtMessagePresenter presenter;
  plat::MessagePresenter* previous = plat::SetMessagePresenter(&presenter);
  uitest::LoggingWindow window;
  // The GUI thread keeps handling its messages while the box is up.
  std::atomic<int> ticks{0};
  window.react = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_TIMER) ++ticks;
    return std::nullopt;
  };
  SetTimer(window.hwnd(), 1, 10, nullptr);

  std::atomic<int> answer{0};
  std::atomic<bool> answered{false};
  // Runs inside the box's own loop on the GUI thread: once the box is up,
  // wait for three more ticks of the GUI's timer, then answer No.
  int ticksAtShow = -1;
  bool answeredWhileShown = true;
  std::function<void()> poll = [&] {
    QMessageBox* box = ShownBox();
    if (box && ticksAtShow < 0) ticksAtShow = ticks;
    if (!box || ticks < ticksAtShow + 3) {
      QTimer::singleShot(5, poll);
      return;
    }
    answeredWhileShown = answered;
    ButtonOf(box, "No")->click();
  };
  QTimer::singleShot(0, poll);
  std::thread worker([&] {
    answer = MessageBox(nullptr, "Disk full?", "Worker", MB_YESNO);
    answered = true;
  });
  ASSERT_TRUE(WaitFor([&] { return answered.load(); }));
  worker.join();
  EXPECT_GE(ticksAtShow, 0);
  EXPECT_FALSE(answeredWhileShown);
  EXPECT_EQ(answer, IDNO);
  KillTimer(window.hwnd(), 1);
  plat::SetMessagePresenter(previous);
}

TEST(QtMessagePresenter, GuiThreadWaitingForTheWorkerWhilePumpingSentMessagesShowsItsBox) {
  plat::QtMessagePresenter presenter;
  plat::MessagePresenter* previous = plat::SetMessagePresenter(&presenter);
  BoxClicker clicker{"OK"};
  clicker.arm();
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    MessageBox(nullptr, "Error Creating file!", "Worker", MB_OK);
    finished = true;
  });
  // A wait that delivers only sent messages (as a thread object's
  // destructor does), not the Qt loop.
  MSG msg;
  while (!finished) {
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  EXPECT_TRUE(clicker.onGuiThread);
  EXPECT_EQ(clicker.shownText, "Error Creating file!");
  plat::SetMessagePresenter(previous);
}

}  // namespace
