// The application calls that code outside the platform uses instead of Qt:
// the application's loop, the button face from the palette, the colour a
// host shows, filled control backgrounds and pictures of windows.
#include <cstdio>
#include <string>
#include <thread>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

#include "platform/gdi/colour.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "testing/ui_test_support.h"
#include "platform/ui/window_look.h"

namespace {

using uitest::LoggingWindow;

COLORREF Colorref(const QColor& c) {
  return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// The quit code is posted before the loop starts, so each loop finds it waiting and ends. The
// worker posts its own code 3 and gets it back, apart from the 7 used on the GUI thread.
TEST(Application, LoopEndsWithTheQuitCodeOnTheGuiThreadAndOnOthers) {
  // The existing application stays; a second scope makes none.
  QCoreApplication* const before = QCoreApplication::instance();
  { plat::ApplicationScope again("second"); }
  // Compared after the inner scope has ended: it must neither replace the application nor take it
  // away.
  EXPECT_EQ(QCoreApplication::instance(), before);

  PostQuitMessage(7);
  EXPECT_EQ(plat::RunApplicationLoop(), 7);

  int workerCode = -1;
  std::thread worker([&] {
    PostQuitMessage(3);
    workerCode = plat::RunApplicationLoop();
  });
  worker.join();
  EXPECT_EQ(workerCode, 3);
}

TEST(Application, ButtonFaceFollowsThePaletteOnEveryThread) {
  // The palette belongs to the whole application, so it is kept here and put back at the end for
  // the tests that follow.
  const QPalette original = QApplication::palette();
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), Colorref(original.color(QPalette::Window)));
  EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));  // others keep their fixed colours
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));

  QPalette changed = original;
  changed.setColor(QPalette::Window, QColor(10, 20, 30));
  QApplication::setPalette(changed);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(10, 20, 30));
  COLORREF fromWorker = 0;
  // The temporary thread is joined within the statement, so fromWorker is written before it is
  // compared.
  std::thread([&] { fromWorker = GetSysColor(COLOR_BTNFACE); }).join();
  EXPECT_EQ(fromWorker, RGB(10, 20, 30));
  QApplication::setPalette(original);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), Colorref(original.color(QPalette::Window)));
}

// Each call is tried with a null window, which must fail in its own way (CLR_INVALID or false),
// and with a real one.
TEST(WindowLook, HostColourFilledBackgroundsAndPictures) {
  LoggingWindow window(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 120, 80);
  const HWND check = CreateWindowEx(0, WC_BUTTON, "Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 5, 5, 80, 20,
                                    window.hwnd(), nullptr, nullptr, nullptr);
  ASSERT_TRUE(check);
  uitest::Pump();

  EXPECT_EQ(plat::HostBackgroundColor(nullptr), CLR_INVALID);
  const plat::HostWidget* host = plat::ExistingHostOf(window.hwnd());
  ASSERT_NE(host, nullptr);
  // Compared with the host's own palette instead of a fixed colour, so the test holds under any
  // desktop theme.
  EXPECT_EQ(plat::HostBackgroundColor(window.hwnd()), Colorref(host->palette().color(QPalette::Window)));

  EXPECT_FALSE(plat::FillHostBackground(nullptr));
  ASSERT_TRUE(plat::FillHostBackground(check));
  EXPECT_TRUE(plat::HostOf(check)->content()->autoFillBackground());

  const std::string path = testing::TempDir() + "ui_window_picture.png";
  // A picture left by an earlier run would let the loading check below pass, so it is removed
  // first.
  std::remove(path.c_str());
  EXPECT_FALSE(plat::SaveWindowPicture(nullptr, path.c_str()));
  ASSERT_TRUE(plat::SaveWindowPicture(window.hwnd(), path.c_str()));
  // Reading the file back shows that it holds a decodable image, not merely that a file was
  // written.
  const QImage saved(QString::fromStdString(path));
  EXPECT_FALSE(saved.isNull());
  EXPECT_GT(saved.width(), 0);
  std::remove(path.c_str());
}

}  // namespace
