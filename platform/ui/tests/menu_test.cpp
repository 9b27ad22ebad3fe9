// Menus, pop-up menus with owner-drawn items, owner-drawn buttons.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/menu.h"
#include "platform/ui/presenters.h"
#include "platform/ui/qt_presenters.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;

// Builds one context menu and checks it on three levels: as a data structure edited by position
// and by command, as a pop-up whose owner measures and draws the title, and as a real Qt menu
// operated by a key press. Most pop-up tests replace the presenter with a recording one that is
// told in advance which command to answer, so nothing has to be clicked; the Qt test installs the
// real presenter and drives the menu from a timer. The last test covers a button drawn by its
// parent.
constexpr UINT kTitle = 900;

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// The surface is locked while its image is read. The mask drops the alpha byte, so the result
// compares with a plain 0xRRGGBB value.
QRgb CentreOf(const std::shared_ptr<plat::GdiSurface>& surface) {
  std::lock_guard lock(surface->mutex());
  return surface->image().pixel(surface->width() / 2, surface->height() / 2) & 0xFFFFFF;
}

// A context menu with a title in the way the kit builds one: an owner-drawn,
// disabled title and a separator before the commands.
HMENU MakeContextMenu() {
  // The finished order is title 0, separator 1, "&Open" 2, "View" 3 and "Close" 4: the two inserts
  // at the front push the commands down by two. The tests rely on these positions. Once appended,
  // the sub-menu belongs to this menu and is destroyed with it.
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 101, "&Open");
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING | MF_CHECKED, 201, "Grid");
  AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "View");
  AppendMenu(menu, MF_STRING | MF_GRAYED, 102, "Close");
  // For an owner-drawn item the last argument is kept as item data, a bare pointer, so the text
  // has to outlive this function and is static.
  static const char title[] = "Layer";
  InsertMenu(menu, 0, MF_BYPOSITION | MF_OWNERDRAW | MF_DISABLED, kTitle, title);
  InsertMenu(menu, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  return menu;
}

TEST(Menu, ItemsByPositionAndByCommand) {
  HMENU menu = MakeContextMenu();
  ASSERT_EQ(GetMenuItemCount(menu), 5);
  EXPECT_EQ(GetMenuItemID(menu, 0), kTitle);
  EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(-1));  // the sub-menu
  HMENU sub = GetSubMenu(menu, 3);
  ASSERT_TRUE(IsMenu(sub));
  char text[16];
  EXPECT_EQ(GetMenuString(menu, 201, text, sizeof text, MF_BYCOMMAND), 4);  // found in the sub-menu
  EXPECT_STREQ(text, "Grid");
  // The result is the state before the change, so the item was checked here and the next line has
  // to look at it again to see it cleared.
  EXPECT_EQ(CheckMenuItem(menu, 201, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(GetMenuState(sub, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
  EXPECT_EQ(EnableMenuItem(menu, 102, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  // No item has this command, which is reported as -1 rather than as a state.
  EXPECT_EQ(EnableMenuItem(menu, 999, MF_BYCOMMAND), static_cast<UINT>(-1));

  // RemoveMenu only detaches a sub-menu, and the caller owns it again; DeleteMenu destroys it
  // along with the item. The handle is appended again in between so that both can be tried on the
  // same sub-menu.
  EXPECT_TRUE(RemoveMenu(menu, 3, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub));  // kept
  AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "View");
  EXPECT_TRUE(DeleteMenu(menu, GetMenuItemCount(menu) - 1, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));  // destroyed with its item
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_EQ(GetMenuItemCount(menu), -1);
}

class PopupMenu : public ::testing::Test {
 protected:
  // The owner gives its item a size of 80 by 20 and fills it blue when selected and red otherwise,
  // so a test can tell from one pixel which state a picture was drawn for. Other messages are left
  // unanswered.
  void SetUp() override {
    owner.react = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_MEASUREITEM) {
        auto* size = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        size->itemWidth = 80;
        size->itemHeight = 20;
        return TRUE;
      }
      if (message == WM_DRAWITEM) {
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        Fill(draw->hDC, draw->rcItem, (draw->itemState & ODS_SELECTED) ? RGB(0, 0, 255) : RGB(255, 0, 0));
        return TRUE;
      }
      return std::nullopt;
    };
  }
  LoggingWindow owner;
};

TEST_F(PopupMenu, OwnerMeasuresAndDrawsItsItemsAndHearsTheChoice) {
  plat::ScopedRecordingUiPresenter presenter;
  HMENU menu = MakeContextMenu();
  presenter.answerMenu(101);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 30, 40, 0, owner.hwnd(), nullptr), 101);
  // There is a single owner-drawn item, so one measurement, but two drawings: the normal and the
  // selected picture are both made before the menu is shown. WM_COMMAND is in the filter to prove
  // that it is absent with TPM_RETURNCMD.
  EXPECT_EQ(owner.messages({WM_INITMENUPOPUP, WM_MEASUREITEM, WM_DRAWITEM, WM_UNINITMENUPOPUP, WM_COMMAND}),
            (std::vector<UINT>{WM_INITMENUPOPUP, WM_MEASUREITEM, WM_DRAWITEM, WM_DRAWITEM, WM_UNINITMENUPOPUP}));
  const auto calls = presenter.menuCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].x, 30);
  ASSERT_EQ(calls[0].items.size(), 5u);
  const plat::PopupMenuItem& title = calls[0].items[0];
  ASSERT_TRUE(title.picture);
  EXPECT_EQ(title.picture->width(), 80);
  EXPECT_EQ(title.picture->height(), 20);
  // COLORREF keeps red in the low byte and QRgb in the high one, so the owner's RGB(255, 0, 0) is
  // read back as 0xFF0000.
  EXPECT_EQ(CentreOf(title.picture), 0xFF0000u);
  EXPECT_EQ(CentreOf(title.selectedPicture), 0x0000FFu);
  EXPECT_EQ(calls[0].items[2].text, "&Open");
  ASSERT_EQ(calls[0].items[3].submenu.size(), 1u);
  EXPECT_EQ(calls[0].items[3].submenu[0].id, 201u);

  // Without TPM_RETURNCMD the owner gets the command posted.
  owner.clear();
  // One answer for each of the three calls below: the first is posted as a command, the second is
  // silenced by TPM_NONOTIFY, and the third, 0, means that nothing was chosen.
  presenter.answerMenu(201);
  presenter.answerMenu(201);
  presenter.answerMenu(0);
  EXPECT_TRUE(TrackPopupMenu(menu, 0, 0, 0, 0, owner.hwnd(), nullptr));
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_NONOTIFY, 0, 0, 0, owner.hwnd(), nullptr));
  EXPECT_TRUE(TrackPopupMenu(menu, 0, 0, 0, 0, owner.hwnd(), nullptr));
  // The command is posted, not sent, so it cannot have arrived before messages are processed.
  EXPECT_TRUE(owner.commands().empty());
  ASSERT_TRUE(uitest::WaitFor([&] { return !owner.commands().empty(); }));
  // Gives a surplus command from the other two calls the chance to arrive before the exact
  // comparison.
  uitest::Pump();
  EXPECT_EQ(owner.commands(), (std::vector<std::pair<int, int>>{{201, 0}}));
  DestroyMenu(menu);
}

TEST_F(PopupMenu, DisabledOrGreyedItemIsNeverChosen) {
  plat::ScopedRecordingUiPresenter presenter;
  HMENU menu = MakeContextMenu();
  // The title (disabled) and "Close" (greyed) cannot be chosen, "Open" can.
  const std::vector<std::pair<UINT, UINT>> cases = {{kTitle, 0}, {102, 0}, {101, 101}};
  // A refused choice gives 0, the same result as a menu closed without choosing.
  for (const auto& [answer, chosen] : cases) {
    presenter.answerMenu(answer);
    EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner.hwnd(), nullptr)), chosen)
        << answer;
  }
  DestroyMenu(menu);
}

TEST_F(PopupMenu, QtMenuShowsTheItemsAndReturnsTheChosenCommand) {
  plat::QtUiPresenter qt;
  // The presenter is a local object, so the previous one has to be put back before this function
  // returns.
  plat::UiPresenter* previous = plat::SetUiPresenter(&qt);
  HMENU menu = MakeContextMenu();
  QStringList texts;
  bool titleHasPicture = false;
  bool closeEnabled = true;
  // TrackPopupMenu does not return until the menu closes, so the test acts from a timer that fires
  // while the menu is open. Until a visible menu is found it tries again every 5 ms. It captures
  // the locals, and itself, by reference, so they have to live until the call returns.
  std::function<void()> poll = [&] {
    QMenu* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) shown = m;
    if (!shown) {
      QTimer::singleShot(5, poll);
      return;
    }
    QAction* open = nullptr;
    for (QAction* action : shown->actions()) {
      texts << (action->isSeparator() ? "-" : action->text());
      // The owner-drawn title is shown as a label inside a widget action, its picture being the
      // label's pixmap.
      if (auto* widget = qobject_cast<QWidgetAction*>(action))
        titleHasPicture = !qobject_cast<QLabel*>(widget->defaultWidget())->pixmap().isNull();
      if (action->text() == "Close") closeEnabled = action->isEnabled();
      if (action->text() == "&Open") open = action;
    }
    shown->setActiveAction(open);
    QTest::keyClick(shown, Qt::Key_Return);
  };
  QTimer::singleShot(0, poll);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner.hwnd(), nullptr), 101);
  EXPECT_EQ(texts, (QStringList{"", "-", "&Open", "View", "Close"}));
  EXPECT_TRUE(titleHasPicture);
  EXPECT_FALSE(closeEnabled);
  DestroyMenu(menu);
  plat::SetUiPresenter(previous);
}

TEST(OwnerDrawnButton, ParentDrawsItAndClicksStillReachIt) {
  LoggingWindow parent(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  std::vector<DRAWITEMSTRUCT> draws;
  parent.react = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_DRAWITEM) return std::nullopt;
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // The structure is copied because the pointer is good only during the message. The copied hDC
    // must not be drawn on afterwards.
    draws.push_back(*draw);
    Fill(draw->hDC, draw->rcItem, (draw->itemState & ODS_SELECTED) ? RGB(255, 255, 0) : RGB(0, 160, 0));
    return TRUE;
  };
  const HWND button = CreateWindowEx(0, WC_BUTTON, "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 60, 30,
                                     parent.hwnd(), reinterpret_cast<HMENU>(1007), nullptr, nullptr);
  QWidget* widget = plat::HostOf(button)->content();
  const QImage shot = widget->grab().toImage();
  // The pixel is the centre of the 60 by 30 button, and RGB(0, 160, 0) reads as 0x00A000.
  EXPECT_EQ(shot.pixel(30, 15) & 0xFFFFFF, 0x00A000u);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().CtlType, ODT_BUTTON);
  EXPECT_EQ(draws.back().CtlID, 1007u);
  EXPECT_EQ(draws.back().hwndItem, button);
  // The rectangle is in the button's own coordinates: its right edge is the width 60, not 70 as it
  // would be in the parent.
  EXPECT_EQ(draws.back().rcItem.right, 60);
  QTest::mouseClick(widget, Qt::LeftButton);
  EXPECT_EQ(parent.commands(), (std::vector<std::pair<int, int>>{{1007, BN_CLICKED}}));
}

}  // namespace
