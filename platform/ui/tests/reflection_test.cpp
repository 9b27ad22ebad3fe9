// Notification reflection to subclassed controls, control colours, static
// notifications, cursors.
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "testing/ui_test_support.h"
#include "platform/ui/window_paint.h"

namespace {

using uitest::LoggingWindow;
using Commands = std::vector<std::pair<int, int>>;

// The subclass of the tests: white on dark blue, takes EN_CHANGE and
// TCN_SELCHANGING itself.
WNDPROC g_base = nullptr;
// Codes that Subclass got through OCM_COMMAND and OCM_NOTIFY, in order of arrival. Both kinds
// share the one list, so a test clears it before it turns to another control.
std::vector<UINT> g_reflected;
HBRUSH g_blue = nullptr;

// Answers the reflected messages ahead of the control's own procedure. The result for OCM_COMMAND
// and OCM_NOTIFY decides whether the parent still hears of the event: TRUE keeps it back, FALSE
// lets it through. The rest goes to g_base, without which the control would lose its normal
// behaviour.
LRESULT Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == OCM_CTLCOLORSTATIC) {
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
    SetBkColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 150));
    return reinterpret_cast<LRESULT>(g_blue);
  }
  if (message == OCM_COMMAND) {
    g_reflected.push_back(HIWORD(wParam));
    return HIWORD(wParam) == EN_CHANGE ? TRUE : FALSE;
  }
  if (message == OCM_NOTIFY) {
    const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
    g_reflected.push_back(code);
    return code == TCN_SELCHANGING ? TRUE : FALSE;
  }
  return CallWindowProc(g_base, hwnd, message, wParam, lParam);
}

class Reflection : public ::testing::Test {
 protected:
  HWND make(const char* cls, const char* text, DWORD style, int id, bool subclass) {
    const HWND control = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 150, 40, parent.hwnd(),
                                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    // g_base is a single slot: it holds the former procedure of the control subclassed last.
    if (subclass) g_base = reinterpret_cast<WNDPROC>(SetWindowLongPtr(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
    return control;
  }
  void SetUp() override {
    g_reflected.clear();
    g_blue = CreateSolidBrush(RGB(0, 0, 150));
    // Messages from the parent's creation must arrive before the log is cleared, or they would
    // count in the tests.
    uitest::Pump();
    parent.clear();
  }
  void TearDown() override { DeleteObject(g_blue); }
  LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 400, 300};
};

// Samples halfway across but in row 2, near the top edge, where the caption's letters are less
// likely to be hit. The mask drops alpha, so the value compares with plain 0xRRGGBB.
QRgb Centre(QWidget* widget) {
  const QImage shot = widget->grab().toImage();
  return shot.pixel(shot.width() / 2, 2) & 0xFFFFFF;
}

TEST_F(Reflection, StaticTakesItsColoursFromItselfOrItsParent) {
  const HWND title = make(WC_STATIC, "Input Files", SS_CENTER, 1025, true);
  auto* label = qobject_cast<QLabel*>(plat::HostOf(title)->content());
  InvalidateRect(title, nullptr, TRUE);
  UpdateWindow(title);
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 255, 255));
  // 150 is 0x96. QRgb keeps blue in the low byte, whereas COLORREF keeps red there.
  EXPECT_EQ(Centre(label), 0x000096u);

  // A plain static asks the parent.
  const HWND other = make(WC_STATIC, "Folder", SS_LEFT, 1026, false);
  HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
  parent.react = [&](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    // lParam is the control that asks, so the answer reaches this one static alone.
    if (message != 0x0138 /* WM_CTLCOLORSTATIC */ || reinterpret_cast<HWND>(lParam) != other) return std::nullopt;
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 200, 0));
    return reinterpret_cast<LRESULT>(red);
  };
  auto* plain = qobject_cast<QLabel*>(plat::HostOf(other)->content());
  InvalidateRect(other, nullptr, TRUE);
  EXPECT_EQ(Centre(plain), 0xC80000u);
  EXPECT_EQ(plain->palette().color(QPalette::WindowText), QColor(0, 200, 0));
  // The parent is a fixture member and outlives the locals the lambda refers to, so the lambda
  // goes before the brush is deleted.
  parent.react = nullptr;
  DeleteObject(red);
}

TEST_F(Reflection, ControlThatTakesANotificationKeepsItFromItsParent) {
  const HWND edit = make(WC_EDIT, "", ES_AUTOHSCROLL, 1030, true);
  QTest::keyClicks(qobject_cast<QLineEdit*>(plat::HostOf(edit)->content()), "x");
  // Both codes were reflected, but only EN_CHANGE was answered with TRUE, so EN_UPDATE alone goes
  // on to the parent.
  EXPECT_EQ(g_reflected, (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(parent.commands(), (Commands{{1030, EN_UPDATE}}));

  g_reflected.clear();
  const HWND tabs = make(WC_TABCONTROL, "", 0, 1007, true);
  for (const char* caption : {"One", "Two"}) {
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(caption);
    // Index 9 is past the end, so each tab is appended: One gets index 0, Two index 1.
    SendMessage(tabs, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&item));
  }
  auto* bar = plat::HostOf(tabs)->content()->findChild<QTabBar*>();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  // The TRUE for TCN_SELCHANGING also refuses the change: no further notification follows and tab
  // 0 stays current.
  EXPECT_EQ(g_reflected, (std::vector<UINT>{TCN_SELCHANGING}));
  EXPECT_TRUE(parent.notifications().empty());
  EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
}

TEST_F(Reflection, StaticWithNotifyReportsClicks) {
  const HWND link = make(WC_STATIC, "www.example.org", SS_NOTIFY, 1050, false);
  const HWND mute = make(WC_STATIC, "plain", 0, 1051, false);
  QTest::mouseClick(plat::HostOf(link)->content(), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(plat::HostOf(mute)->content(), Qt::LeftButton, {}, QPoint(5, 5));
  // The click on the static without SS_NOTIFY leaves no trace.
  EXPECT_EQ(parent.commands(), (Commands{{1050, STN_CLICKED}}));
}

TEST_F(Reflection, WindowSetsItsCursorWhileHandlingSetCursor) {
  // An unknown cursor id gives null and no substitute shape.
  EXPECT_EQ(LoadCursor(nullptr, reinterpret_cast<const char*>(12345)), nullptr);
  const HCURSOR sizing = LoadCursor(nullptr, IDC_SIZEWE);
  ASSERT_NE(sizing, nullptr);
  parent.react = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_SETCURSOR) return std::nullopt;
    SetCursor(sizing);
    return TRUE;
  };
  plat::HostWidget* host = plat::HostOf(parent.hwnd());
  QTest::mouseMove(host, QPoint(50, 50));
  EXPECT_EQ(host->cursor().shape(), Qt::SizeHorCursor);
  parent.react = nullptr;
}

}  // namespace
