// Controls that wizard pages use: digit-only edits and etched separator lines.
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;
using uitest::Pump;

// Fixture that creates standard controls under one visible parent and looks at them from both
// sides: through window calls such as GetWindowText, and through the Qt widget that a control's
// host carries.
class WizardControls : public ::testing::Test {
 protected:
  // For a child window the menu parameter carries the control id, hence the cast; going through
  // intptr_t widens the int to pointer size first.
  HWND make(const char* cls, const char* text, DWORD style, int id) {
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, 120, 24, parent.hwnd(),
                          reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  }
  // Gives the control's Qt widget as `W`, or null when there is no host or the widget is of
  // another class. A null result therefore also tells that the control was built from the wrong
  // widget.
  template <typename W>
  W* qt(HWND control) {
    plat::HostWidget* host = plat::HostOf(control);
    return host ? qobject_cast<W*>(host->content()) : nullptr;
  }
  // Text longer than 63 characters is cut to fit the buffer with its terminator, so expected texts
  // must stay shorter.
  std::string text(HWND hwnd) {
    char buffer[64];
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
  }
  void SetUp() override { Pump(); }

  LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 300, 200};
};

TEST_F(WizardControls, NumberEditTakesDigitsOnlyFromTheUser) {
  struct Case {
    const char* name;
    DWORD style;
    const char* typed;
    const char* pasted;
    const char* want;
  };
  // Typing is filtered key by key, so "1a2-3." leaves "123". A paste is taken or refused as a
  // whole: "5x6" after "4" leaves "4", not "456".
  const Case cases[] = {
      {"digits typed", ES_NUMBER, "1a2-3.", "", "123"},
      {"digits pasted", ES_NUMBER, "4", "56", "456"},
      {"mixed paste refused", ES_NUMBER, "4", "5x6", "4"},
      {"plain edit takes all", 0, "1a", "-2.5", "1a-2.5"},
  };
  int id = 10;
  for (const Case& c : cases) {
    const HWND edit = make(WC_EDIT, "", ES_AUTOHSCROLL | c.style, id++);
    auto* line = qt<QLineEdit>(edit);
    ASSERT_NE(line, nullptr) << c.name;
    QTest::keyClicks(line, c.typed);
    QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
    // An empty `pasted` means that the row has no paste step. The paste goes in as a window
    // message, so the control's own handling of WM_PASTE is what gets tested.
    if (*c.pasted) SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(text(edit), c.want) << c.name;
    DestroyWindow(edit);
  }
  // The program itself may still set any text.
  const HWND edit = make(WC_EDIT, "", ES_NUMBER, 20);
  // Setting text from code bypasses the digit filter. The window text and the Qt widget are both
  // read, since they have to agree.
  SetWindowText(edit, "-7.5");
  EXPECT_EQ(text(edit), "-7.5");
  EXPECT_EQ(qt<QLineEdit>(edit)->text(), "-7.5");
}

TEST_F(WizardControls, EtchedHorizontalStaticIsASunkenLine) {
  const HWND line = make(WC_STATIC, "", SS_ETCHEDHORZ, 30);
  auto* label = qt<QLabel>(line);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->frameShape(), QFrame::HLine);
  EXPECT_EQ(label->frameShadow(), QFrame::Sunken);
  // The counterpart: a static without the etched style has no frame, so the line comes from the
  // style and not from the class.
  const HWND plainLabel = make(WC_STATIC, "Units", SS_LEFT, 31);
  EXPECT_EQ(qt<QLabel>(plainLabel)->frameShape(), QFrame::NoFrame);
}

// Radio buttons, check boxes and group boxes paint the face behind their
// text; their hosts do not.
TEST_F(WizardControls, ButtonsWithoutFaceFillTheirBackground) {
  const DWORD styles[] = {BS_AUTORADIOBUTTON, BS_AUTOCHECKBOX, BS_GROUPBOX};
  int id = 40;
  for (const DWORD style : styles) {
    const HWND button = make(WC_BUTTON, "Alaska", style, id++);
    Pump();
    const QImage shot = plat::HostOf(button)->grab().toImage();
    const QColor face = QApplication::palette().color(QPalette::Window);
    // Samples the middle row 3 pixels from the right edge, beyond the short label. For the 120 by
    // 24 control at a pixel ratio of 1 that is (117, 12), where only the background shows.
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() / 2), face) << style;
    DestroyWindow(button);
  }
}

}  // namespace
