// What a dialog answers: the value its procedure stores as DWLP_MSGRESULT,
// the return value for the messages that answer with it, the dialog's own
// extra bytes, and a tab control that asks a dialog before it changes pages.
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_widget.h"
#include "testing/ui_test_support.h"

namespace {

// Sends messages to a dialog and checks which answer gets back to the sender. The table tests fill
// in the fixture's Probe, ProbeProc finds it through g_probe and answers as it says, and the test
// compares what SendMessage or the tab control then reports. DialogResults opens a fresh dialog
// with one tab control for each test. ProbeProc reads g_probe without a check, so the pointer must
// be set for as long as the dialog exists.
constexpr UINT kAsk = WM_USER + 40;
constexpr UINT kCtlColorStatic = 0x0138;
constexpr int kTabs = 300;

// What the dialog procedure does with the message of a case.
struct Answer {
  INT_PTR returned;
  // When false, DWLP_MSGRESULT is left as it was and stored is not used.
  bool stores;
  LONG_PTR stored;
};

struct Probe {
  Answer answer{};
  UINT message = 0;
  std::vector<uitest::Entry> notifications;  // WM_NOTIFY: code in notifyCode
  std::optional<LONG_PTR> selChangingResult;  // stored for TCN_SELCHANGING
};
Probe* g_probe = nullptr;

INT_PTR ProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtr(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    g_probe->notifications.push_back(uitest::Entry{message, wParam, 0, header->code});
    // An empty optional stores nothing, which is not the same as storing FALSE; each has its own
    // tab case.
    if (header->code == TCN_SELCHANGING && g_probe->selChangingResult)
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, *g_probe->selChangingResult);
    return TRUE;
  }
  if (message != g_probe->message) return FALSE;
  // For kAsk a non-zero return makes the dialog answer with the stored value: 7 returned with -2
  // stored gives -2. FALSE returned with 99 stored gives 0, because the default handling answers
  // instead.
  if (g_probe->answer.stores) SetWindowLongPtr(dialog, DWLP_MSGRESULT, g_probe->answer.stored);
  return g_probe->answer.returned;
}

plat::DialogTemplate ProbeTemplate() {
  plat::DialogTemplate t;
  t.caption = "Probe";
  t.style |= WS_VISIBLE;
  t.cx = 200;
  t.cy = 120;
  t.items = {{WC_TABCONTROL, "", kTabs, WS_VISIBLE | WS_TABSTOP, 5, 5, 190, 100}};
  return t;
}

class DialogResults : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the dialog is created, because creation already sends messages to ProbeProc.
    g_probe = &probe;
    dialog = CreateDialogIndirectParam(nullptr, &tmpl, nullptr, &ProbeProc, 0x5150);
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override {
    // Destroyed before the pointer is cleared, as messages sent during destruction still reach
    // ProbeProc.
    DestroyWindow(dialog);
    g_probe = nullptr;
  }
  plat::DialogTemplate tmpl = ProbeTemplate();
  Probe probe;
  HWND dialog = nullptr;
};

struct ResultCase {
  const char* name;
  UINT message;
  Answer answer;
  LRESULT expected;
};

// In the colour case the 5 in the slot is passed over and the returned 0x7F00 is the answer
// itself.
const ResultCase kResultCases[] = {
    {"TrueWithStoredValue", kAsk, {TRUE, true, 1234}, 1234},
    {"TrueWithoutStoring", kAsk, {TRUE, false, 0}, 0},
    {"AnyNonZeroReturnMeansHandled", kAsk, {7, true, -2}, -2},
    {"FalseRunsTheDefaultHandling", kAsk, {FALSE, true, 99}, 0},
    {"DefaultIdAnsweredThroughTheStore", DM_GETDEFID, {TRUE, true, MAKELRESULT(42, DC_HASDEFID)},
     MAKELRESULT(42, DC_HASDEFID)},
    {"ColourMessageAnswersWithTheReturnValue", kCtlColorStatic, {0x7F00, true, 5}, 0x7F00},
    {"InitDialogAnswersWithTheReturnValue", WM_INITDIALOG, {FALSE, true, 5}, TRUE},
};

class DialogResultTable : public DialogResults, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(DialogResultTable, SendMessageGetsTheDialogsAnswer) {
  probe.message = GetParam().message;
  probe.answer = GetParam().answer;
  // WM_INITDIALOG sent again still goes through the procedure first.
  if (probe.message == WM_INITDIALOG) probe.message = 0;
  // For WM_INITDIALOG the TRUE comes from the first branch of ProbeProc, which does not look at
  // the answer, so the FALSE and 5 of that row play no part. The lParam is 0x5150 again because
  // that branch rewrites DWLP_USER, which is checked next.
  EXPECT_EQ(SendMessage(dialog, GetParam().message, 0, 0x5150), GetParam().expected);
  EXPECT_EQ(GetWindowLongPtr(dialog, DWLP_USER), 0x5150) << "DWLP_USER keeps its value";
}

INSTANTIATE_TEST_SUITE_P(Answers, DialogResultTable, ::testing::ValuesIn(kResultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogResults, ExtraBytesHoldTheProcedureAndTheProgramsPointer) {
  EXPECT_EQ(GetWindowLongPtr(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&ProbeProc));
  EXPECT_EQ(GetWindowLongPtr(dialog, DWLP_USER), 0x5150) << "set in WM_INITDIALOG";
  const LONG_PTR pointer = reinterpret_cast<LONG_PTR>(&probe);
  EXPECT_EQ(SetWindowLongPtr(dialog, DWLP_USER, pointer), 0x5150);
  SendMessage(dialog, kAsk, 0, 0);
  EXPECT_EQ(GetWindowLongPtr(dialog, DWLP_USER), pointer);
  // The last slot that still fits: it starts one LONG_PTR before the end of the extra bytes.
  EXPECT_EQ(GetWindowLongPtr(dialog, DLGWINDOWEXTRA - static_cast<int>(sizeof(LONG_PTR))), 0);
  EXPECT_EQ(GetWindowLongPtr(dialog, DLGWINDOWEXTRA), 0) << "past the extra bytes";
}

// A click on the second tab of a dialog whose procedure returns TRUE for
// every WM_NOTIFY: the stored answer to TCN_SELCHANGING decides.
struct TabCase {
  const char* name;
  std::optional<LONG_PTR> selChangingResult;
  std::vector<UINT> expected;
  LRESULT selection;
};

const TabCase kTabCases[] = {
    {"NothingStoredChangesThePage", std::nullopt, {TCN_SELCHANGING, TCN_SELCHANGE}, 1},
    {"StoredFalseChangesThePage", FALSE, {TCN_SELCHANGING, TCN_SELCHANGE}, 1},
    {"StoredTrueKeepsThePage", TRUE, {TCN_SELCHANGING}, 0},
};

class DialogTabTable : public DialogResults, public ::testing::WithParamInterface<TabCase> {};

TEST_P(DialogTabTable, ClickOnATab) {
  const HWND tabs = GetDlgItem(dialog, kTabs);
  for (const char* caption : {"Files", "Settings"}) {
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(caption);
    // The current count serves as the new index, so Files becomes tab 0 and Settings tab 1.
    SendMessage(tabs, TCM_INSERTITEM, static_cast<WPARAM>(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0)),
                reinterpret_cast<LPARAM>(&item));
  }
  probe.selChangingResult = GetParam().selChangingResult;
  auto* bar = plat::HostOf(tabs)->content()->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  std::vector<UINT> codes;
  // The list has been filling since the dialog opened, so the expected codes also require that
  // inserting the tabs sent no notification.
  for (const uitest::Entry& e : probe.notifications) {
    EXPECT_EQ(e.wParam, static_cast<WPARAM>(kTabs));
    codes.push_back(e.notifyCode);
  }
  EXPECT_EQ(codes, GetParam().expected);
  EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), GetParam().selection);
}

INSTANTIATE_TEST_SUITE_P(Answers, DialogTabTable, ::testing::ValuesIn(kTabCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
