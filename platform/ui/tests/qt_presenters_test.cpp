// The Qt presenters: message boxes on the GUI thread, also for workers, and
// the folder chooser limited to a root folder.
#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include "platform/ui/qt_presenters.h"
#include "platform/ui/tests/folder_tree.h"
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

// ---- folder chooser limited to a root ------------------------------------------------

// The shown chooser: its tree, its folder line and its OK button.
struct ShownChooser {
  QDialog* dialog = nullptr;
  QTreeView* tree = nullptr;
  QLineEdit* line = nullptr;
  QPushButton* ok = nullptr;

  static ShownChooser Find() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (!dialog || !dialog->isVisible()) continue;
      auto* tree = dialog->findChild<QTreeView*>();
      auto* line = dialog->findChild<QLineEdit*>();
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      if (!tree || !line || !buttons) continue;
      for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
          return {dialog, tree, line, qobject_cast<QPushButton*>(button)};
    }
    return {};
  }
  QModelIndex child(const QModelIndex& parent, int row) const { return tree->model()->index(row, 0, parent); }
  // The folders the tree shows under `parent`, by full path.
  std::vector<std::string> pathsUnder(const QModelIndex& parent) const {
    std::vector<std::string> paths;
    for (int row = 0; row < tree->model()->rowCount(parent); ++row)
      paths.push_back(child(parent, row).data(QFileSystemModel::FilePathRole).toString().toStdString());
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  // How many folders the file system holds under `parent`, shown or not.
  int entriesUnder(const QModelIndex& parent) const {
    if (const auto* filter = qobject_cast<const QSortFilterProxyModel*>(tree->model()))
      return filter->sourceModel()->rowCount(filter->mapToSource(parent));
    return tree->model()->rowCount(parent);
  }
};

// What a run of the chooser saw before it answered.
struct ChooserRun {
  std::vector<std::string> topLevel;  // the folders at the top of the tree
  std::vector<std::string> underTop;  // the folders under the first of them
  std::string startLine;
  std::vector<std::string> refusedAndStillShown;
};

// Runs the Qt chooser limited to the tree's root. Once it is shown and has
// read the first folder of its tree, types each of `refused` and presses
// OK; `answer` does the last step.
std::optional<std::string> RunRootedChooser(const uitest::FolderTree& folders, const std::string& initial,
                                            const std::vector<std::string>& refused,
                                            const std::function<void(const ShownChooser&)>& answer, ChooserRun* run) {
  plat::QtUiPresenter presenter;
  QTimer::singleShot(0, [&] {
    ShownChooser shown;
    if (!WaitFor([&] { return (shown = ShownChooser::Find()).dialog != nullptr; })) return;
    // The model reads folders in the background (an index kept across
    // that must follow the model's changes): wait for a, b and the link.
    const QPersistentModelIndex top = shown.child(shown.tree->rootIndex(), 0);
    WaitFor([&] { return shown.entriesUnder(top) >= 3; });
    run->topLevel = shown.pathsUnder(shown.tree->rootIndex());
    run->underTop = shown.pathsUnder(top);
    run->startLine = shown.line->text().toStdString();
    for (const std::string& text : refused) {
      if (!shown.dialog->isVisible()) break;
      shown.line->setText(QString::fromStdString(text));
      shown.ok->click();
      if (shown.dialog->isVisible()) run->refusedAndStillShown.push_back(text);
    }
    if (shown.dialog->isVisible()) answer(shown);
  });
  plat::FolderChooserCall call;
  call.title = "Browse for a Folder";
  call.initialFolder = initial;
  call.root = folders.root;
  return presenter.chooseFolder(call);
}

TEST(QtFolderChooser, ShowsNothingAboveTheRootAndRefusesFoldersOutsideIt) {
  const uitest::FolderTree folders;
  const std::vector<std::string> refused = {
      folders.outside,
      folders.root + "/../outside",
      folders.root + "/escape",  // a link that leads out
      folders.root + "/escape/",
      folders.temp.path(),
      "/",
      folders.root + "/missing",
      "",
  };
  ChooserRun run;
  // A folder picked in the tree comes back as the tree names it.
  const std::optional<std::string> picked = RunRootedChooser(
      folders, folders.root + "/a", refused,
      [&](const ShownChooser& shown) {
        const QModelIndex root = shown.child(shown.tree->rootIndex(), 0);
        for (int row = 0; row < shown.tree->model()->rowCount(root); ++row)
          if (shown.child(root, row).data().toString() == "b") shown.tree->setCurrentIndex(shown.child(root, row));
        shown.ok->click();
      },
      &run);
  EXPECT_EQ(run.topLevel, std::vector<std::string>{folders.root});
  EXPECT_EQ(run.underTop, (std::vector<std::string>{folders.root + "/a", folders.root + "/b"}));
  EXPECT_EQ(run.startLine, folders.root + "/a");
  EXPECT_EQ(run.refusedAndStillShown, refused);
  EXPECT_EQ(picked, folders.root + "/b");

  // A typed folder comes back as the folder it really is; an initial folder
  // outside the root starts the chooser at the root.
  ChooserRun typedRun;
  const std::optional<std::string> typed = RunRootedChooser(
      folders, folders.outside, {},
      [](const ShownChooser& shown) {
        shown.line->setText("a/deep/../../b/");
        shown.ok->click();
      },
      &typedRun);
  EXPECT_EQ(typedRun.startLine, folders.root);
  EXPECT_EQ(typed, uitest::FolderTree::Real(folders.root + "/b"));

  // Cancel gives no folder.
  ChooserRun cancelledRun;
  const std::optional<std::string> cancelled = RunRootedChooser(
      folders, "", {}, [](const ShownChooser& shown) { shown.dialog->reject(); }, &cancelledRun);
  EXPECT_FALSE(cancelled);
}

}  // namespace
