// The hyperlink on a real static: its target, size, colours, a click and
// what follows a failed open (the ".htm" command, the error box).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "gui/hyperlink.h"
#include "gui/tests/gui_test_support.h"
#include "platform/base/msgbox.h"
#include "platform/base/registry.h"
#include "platform/gdi/gui_app.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/shell.h"
#include "platform/ui/window_pos.h"

namespace {

using guitest::CountPixels;
using guitest::PumpAll;
using Words = std::vector<std::string>;

// Sends synthetic mouse clicks to a subclassed static control and checks what reaches the
// recording presenters for the shell and the message box, plus what is painted. The fixture
// creates the window under a recording parent and subclasses it, so a test starts with kUrl as
// window text and link target. Failure tests pick a path with the codes given to answerOpen and
// answerRun and with default values written under HKEY_CLASSES_ROOT. Those values must be in place
// before the click, since the fallback command is looked up while the click is handled.
constexpr const char* kUrl = "http://example.org/survey";

// Makes two inherited members public, so a test can query the tooltip directly and report an error
// code without a click.
class TestLink : public CHyperLink {
 public:
  using CHyperLink::m_ToolTip;
  using CHyperLink::ReportError;
};

// Writes the unnamed default value of a key and creates the key if it does not exist. A failing
// ASSERT returns from this helper but not from the calling test, which runs on with the failure
// recorded.
void SetDefault(const char* subkey, const char* value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, subkey, &key), ERROR_SUCCESS);
  // The length is that of the text without its terminating NUL, so an empty command is written
  // with length 0.
  ASSERT_EQ(RegSetValue(key, nullptr, REG_SZ, value, static_cast<DWORD>(std::strlen(value))), ERROR_SUCCESS);
  RegCloseKey(key);
}

class HyperLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The style leaves out SS_NOTIFY and the size is a plain 300 by 40, so the first test can tell
    // that subclassing changed both.
    hwnd_ = CreateWindowEx(0, WC_STATIC, kUrl, WS_CHILD | WS_VISIBLE | SS_LEFT, 20, 30, 300, 40, parent_.hwnd(),
                           reinterpret_cast<HMENU>(std::intptr_t{500}), nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    ASSERT_TRUE(link_.SubclassWindow(hwnd_));
    PumpAll();
  }
  // Sends press and release straight to the widget that draws the control, then pumps so that
  // posted work is done before the caller checks results.
  void Click() {
    plat::HostWidget* host = plat::HostOf(hwnd_);
    ASSERT_NE(host, nullptr);
    // A host without a content widget receives the mouse events itself.
    QWidget* target = host->content() ? host->content() : host;
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // By the time of a release no button is held, so the button state is NoButton while the event
    // still names the left one.
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    PumpAll();
  }

  // Constructed before and destroyed after the other members, so the registry root is redirected
  // for the whole life of the link. link_ stands last and is therefore destroyed first, while its
  // parent window still exists.
  guitest::ScopedEnv registry_{"KRV_REGISTRY_ROOT", guitest::FreshFolder("hyperlink-registry")};
  plat::ScopedRecordingPresenter boxes_;
  plat::RecordingShellPresenter shell_;
  guitest::RecordingWindow parent_{400, 200};
  HWND hwnd_ = nullptr;
  TestLink link_;
};

TEST_F(HyperLinkTest, TakesItsTextAsTargetAndFitsItsWindowToIt) {
  EXPECT_STREQ(link_.GetURL(), kUrl);
  EXPECT_NE(GetWindowLong(hwnd_, GWL_STYLE) & SS_NOTIFY, 0);
  SIZE extent{};
  HDC dc = GetDC(hwnd_);
  GetTextExtentPoint32(dc, kUrl, static_cast<int>(std::strlen(kUrl)), &extent);
  ReleaseDC(hwnd_, dc);
  RECT client{};
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(client.right, extent.cx);
  EXPECT_EQ(client.bottom, extent.cy);
  EXPECT_EQ(link_.m_ToolTip.GetToolCount(), 1);

  char tip[128] = {};
  TOOLINFO info{};
  info.cbSize = sizeof info;
  info.hwnd = hwnd_;
  info.uId = 1;
  info.lpszText = tip;
  // Changing the target after subclassing must reach the registered tool as well, so the text is
  // read back from the tooltip and not from the link.
  link_.SetURL("https://example.net/");
  link_.m_ToolTip.SendMessage(TTM_GETTEXT, sizeof tip, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(tip, "https://example.net/");
}

TEST_F(HyperLinkTest, ClickOpensTheTargetAndPaintsTheVisitedColour) {
  EXPECT_GT(CountPixels(hwnd_, link_.GetLinkColour()), 0);
  // Checking both colours before and after the click shows that one replaces the other.
  EXPECT_EQ(CountPixels(hwnd_, link_.GetVisitedColour()), 0);
  Click();
  EXPECT_EQ(shell_.opens(), Words{kUrl});
  EXPECT_TRUE(link_.GetVisited());
  EXPECT_TRUE(boxes_.calls().empty());
  EXPECT_GT(CountPixels(hwnd_, link_.GetVisitedColour()), 0);
  EXPECT_EQ(CountPixels(hwnd_, link_.GetLinkColour()), 0);
  // For people to look at.
  EXPECT_TRUE(plat::SaveScreenImage(hwnd_, KRV_BINARY_DIR "/hyperlink.png"));
}

TEST_F(HyperLinkTest, FailedOpenRunsTheHtmCommandWithTheTargetAsOneWord) {
  // The lookup takes two steps: the default of ".htm" names a class, and that class's
  // shell\open\command holds the command line. In the rows, "%1" is replaced by the target, text
  // behind it is dropped ("--tail"), and a command without it gets the target appended.
  SetDefault(".htm", "htmlfile");
  struct Row {
    const char* command;
    Words run;
  } rows[] = {
      {"\"/opt/web browser/run\" -new \"%1\"", {"/opt/web browser/run", "-new", kUrl}},
      {"browser %1 --tail", {"browser", kUrl}},
      {"browser --new-tab", {"browser", "--new-tab", kUrl}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    SetDefault("htmlfile\\shell\\open\\command", row.command);
    plat::RecordingShellPresenter shell;
    // Shell open results up to 32 mean failure, so 31 forces the fallback to the command.
    shell.answerOpen(31);
    // Clears the mark left by the previous row; otherwise the visited check below would pass
    // without this click.
    link_.SetVisited(FALSE);
    Click();
    ASSERT_EQ(shell.runs().size(), 1u);
    EXPECT_EQ(shell.runs()[0], row.run);
    EXPECT_TRUE(link_.GetVisited());
  }
  EXPECT_TRUE(boxes_.calls().empty());
}

TEST_F(HyperLinkTest, FailureBeepsAndReportsTheLastError) {
  struct Row {
    const char* htm;      // null: no ".htm" key
    const char* command;  // null: no command key
    int openResult;
    int runResult;
    bool runs;
    std::string text;
  } rows[] = {
      {nullptr, nullptr, 2, 0, false, "The specified file was not found."},
      {"htmlfile", nullptr, 26, 0, false, "A sharing violation occurred. "},
      // The command's own failure is the one reported.
      {"htmlfile", "browser", 31, 0, true, "The operating system is out\nof memory or resources."},
      {"htmlfile", "browser", 31, 2, true, "The specified file was not found."},
      {"htmlfile", "", 2, 0, false, "The specified file was not found."},  // no program named
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Removes the keys of the previous row, so that a null field really means a missing key.
    RegDeleteTree(HKEY_CLASSES_ROOT, nullptr);
    if (row.htm) SetDefault(".htm", row.htm);
    if (row.command) SetDefault("htmlfile\\shell\\open\\command", row.command);
    plat::RecordingShellPresenter shell;
    shell.answerOpen(row.openResult);
    // In the fourth row the open answers 31, "browser" is run and answers 2, and the box must show
    // the text for 2.
    shell.answerRun(row.runResult);
    boxes_.clear();
    Click();
    EXPECT_EQ(shell.runs().size(), row.runs ? 1u : 0u);
    EXPECT_FALSE(link_.GetVisited());
    ASSERT_EQ(boxes_.calls().size(), 1u);
    EXPECT_EQ(boxes_.calls()[0].text, "Unable to open hyperlink:\n\n" + row.text);
    EXPECT_EQ(boxes_.calls()[0].flags, MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes_.beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  }
  // A second click runs everything again; success then shows as visited.
  Click();
  // The presenters of the loop are gone, so this click went to the fixture's shell_, which was
  // given no failure code.
  EXPECT_TRUE(link_.GetVisited());
}

TEST_F(HyperLinkTest, CommandsTooLongForTheirBuffersAreNotRun) {
  SetDefault(".htm", "htmlfile");
  const std::string longCommand = "browser " + std::string(300, 'x');  // more than the value buffer
  // The command has 248 characters and the target set below 25 + 250 = 275, together 523.
  const std::string nearlyFull = "browser " + std::string(240, 'y');   // fits, but not with the target
  for (const std::string& command : {longCommand, nearlyFull}) {
    SetDefault("htmlfile\\shell\\open\\command", command.c_str());
    plat::RecordingShellPresenter shell;
    shell.answerOpen(2);
    link_.SetURL(CString(std::string(kUrl) + std::string(250, 'z')));
    boxes_.clear();
    Click();
    EXPECT_TRUE(shell.runs().empty());
    EXPECT_EQ(boxes_.calls().size(), 1u);
  }
}

TEST_F(HyperLinkTest, EveryErrorCodeHasItsText) {
  struct Row {
    int error;
    const char* text;
  } rows[] = {
      {0, "The operating system is out\nof memory or resources."},
      {2, "The specified file was not found."},
      {3, "The specified path was not found."},
      {5, "The operating system denied\naccess to the specified file."},
      {8, "There was not enough memory to complete the operation."},
      {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
      {26, "A sharing violation occurred. "},
      {27, "The filename association is\nincomplete or invalid."},
      {28, "The DDE transaction could not\nbe completed because the request timed out."},
      {29, "The DDE transaction failed."},
      {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
      {31, "There is no application associated\nwith the given filename extension."},
      {32, "The specified dynamic-link library was not found."},
      {1, "Unknown Error (1) occurred."},
      {-7, "Unknown Error (-7) occurred."},
  };
  // Texts are compared exactly, with their line breaks and the trailing space of code 26. Codes
  // without a text of their own, here 1 and -7, appear as a number in the message.
  for (const Row& row : rows) {
    boxes_.clear();
    link_.ReportError(row.error);
    ASSERT_EQ(boxes_.calls().size(), 1u);
    EXPECT_EQ(boxes_.calls()[0].text, std::string("Unable to open hyperlink:\n\n") + row.text);
  }
}

}  // namespace
