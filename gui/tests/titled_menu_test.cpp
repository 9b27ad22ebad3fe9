// Titled pop-up menus shown through the recording presenter: the title and
// separator items, the title's measured size, what it draws and that it can
// never be chosen.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "gui/tests/gui_test_support.h"
#include "gui/titled_menu.h"
#include "gui/wnd.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/message_queue.h"
#include "platform/ui/metrics.h"
#include "platform/ui/presenters.h"

namespace {

using guitest::PumpAll;
using guitest::RecordingWindow;

// Both ids lie below 0xC000, where registered message numbers start, so neither can equal the
// title's id.
constexpr UINT kOpen = 40001;
constexpr UINT kClose = 40002;

class TestTitledMenu : public CTitledMenu {
 public:
  using CTitledMenu::m_nTitleID;
  using CTitledMenu::m_strTitle;
};

// The owner: a recording window the kit's window object takes over, so that
// menu items are measured and drawn by the menu object.
struct Owner {
  // The window member is declared before wnd, so it exists when this body subclasses it and is
  // still there when wnd is destroyed and lets go.
  Owner() { wnd.SubclassWindow(window.hwnd()); }
  RecordingWindow window;
  CWnd wnd;
};

// Measures the title independently of the menu, in the stock variable-width font made bold, so the
// expected sizes tie the menu to that font.
SIZE BoldTextSize(const char* text) {
  LOGFONT lf{};
  GetObject(GetStockObject(ANSI_VAR_FONT), sizeof lf, &lf);
  lf.lfWeight = 700;
  HFONT font = CreateFontIndirect(&lf);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  return size;
}

COLORREF SurfacePixel(plat::GdiSurface& surface, int x, int y) {
  // The lock keeps the surface from being changed while the pixel is read. QRgb and COLORREF order
  // red and blue differently, hence the rebuild with RGB.
  std::lock_guard lock(surface.mutex());
  const QRgb rgb = surface.image().pixel(x, y);
  return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

plat::PopupMenuCall Show(CMenu& menu, HWND owner, plat::ScopedRecordingUiPresenter& presenter, UINT_PTR answer = 0) {
  // The answer has to be set before the call, since TrackPopupMenu returns only when the menu is
  // finished; the pump then delivers what was posted.
  presenter.answerMenu(answer);
  menu.TrackPopupMenu(TPM_LEFTALIGN, 40, 50, owner);
  PumpAll();
  return presenter.menuCalls().back();
}

class TitledMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(menu_.CreatePopupMenu());
    menu_.AppendMenu(MF_STRING, kOpen, "Open");
    menu_.AppendMenu(MF_STRING, kClose, "Close");
  }
  Owner owner_;
  plat::ScopedRecordingUiPresenter presenter_;
  TestTitledMenu menu_;
};

TEST_F(TitledMenuTest, TitleComesFirstDisabledAndOwnerDrawnOverASeparator) {
  // The two ordinary items are already in the menu, so finding the title first shows that it goes
  // in at the top rather than at the end.
  menu_.AddMenuTitle("Track line");
  const plat::PopupMenuCall call = Show(menu_, owner_.wnd.GetSafeHwnd(), presenter_);
  ASSERT_EQ(call.items.size(), 4u);
  EXPECT_EQ(call.items[0].id, RegisterWindowMessage("Pop Up Menu Title"));
  EXPECT_EQ(call.items[0].flags & (MF_OWNERDRAW | MF_DISABLED), MF_OWNERDRAW | MF_DISABLED);
  EXPECT_TRUE(call.items[1].flags & MF_SEPARATOR);
  EXPECT_EQ(call.items[2].id, kOpen);
  EXPECT_EQ(call.items[3].id, kClose);
}

TEST_F(TitledMenuTest, TitleIsMeasuredFromTheBoldTextAndPaintedAsACaption) {
  const char* titles[] = {"Fix", "Survey line 12 of the northern block"};
  int previousWidth = 0;
  for (const char* title : titles) {
    SCOPED_TRACE(title);
    TestTitledMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, kOpen, "Open");
    menu.AddMenuTitle(title);
    const plat::PopupMenuCall call = Show(menu, owner_.wnd.GetSafeHwnd(), presenter_);
    ASSERT_FALSE(call.items.empty());
    ASSERT_TRUE(call.items[0].picture);
    plat::GdiSurface& picture = *call.items[0].picture;
    const SIZE text = BoldTextSize(title);
    EXPECT_EQ(picture.width(), text.cx + GetSystemMetrics(SM_CXMENUCHECK) + 10);
    EXPECT_EQ(picture.height(), text.cy + 8);
    EXPECT_GT(picture.width(), previousWidth);
    previousWidth = picture.width();
    // The sunken outer edge and the caption-coloured inside.
    const int w = picture.width();
    const int h = picture.height();
    // Shadow runs along the top and left, highlight along the bottom and right. The top right and
    // bottom left corners belong to the highlight, so the shadow is probed one pixel short of
    // them.
    EXPECT_EQ(SurfacePixel(picture, 0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(SurfacePixel(picture, w - 2, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(SurfacePixel(picture, 0, h - 2), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(SurfacePixel(picture, w - 1, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(SurfacePixel(picture, w - 1, h - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(SurfacePixel(picture, 1, h - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(SurfacePixel(picture, 2, 2), GetSysColor(COLOR_ACTIVECAPTION));
    // The text starts 8 pixels after the check-mark width, so 4 pixels after it, at half height,
    // only the caption colour can be there.
    EXPECT_EQ(SurfacePixel(picture, GetSystemMetrics(SM_CXMENUCHECK) + 4, h / 2), GetSysColor(COLOR_ACTIVECAPTION));
  }
}

TEST_F(TitledMenuTest, TitleTextIsBoldCentredAndInTheCaptionTextColour) {
  menu_.AddMenuTitle("Track line");
  HDC dc = GetDC(owner_.window.hwnd());
  plat::EnableTextLog(dc, true);
  // The rectangle starts away from the origin, so drawing that left out item.left or item.top
  // would show up.
  const RECT item{10, 20, 150, 44};
  DRAWITEMSTRUCT draw{ODT_MENU, 0, menu_.m_nTitleID, ODA_DRAWENTIRE, ODS_DISABLED,
                      reinterpret_cast<HWND>(menu_.GetSafeHmenu()), dc, item,
                      reinterpret_cast<ULONG_PTR>(menu_.m_strTitle.GetString())};
  // Unusual colours, so that the checks at the end can tell restored values from values the
  // drawing left behind.
  SetTextColor(dc, RGB(1, 2, 3));
  SetBkColor(dc, RGB(4, 5, 6));
  menu_.DrawItem(&draw);
  const auto log = plat::TextLog(dc);
  ASSERT_EQ(log.size(), 2u);  // the opaque fill, then the title
  EXPECT_EQ(log[0].call, "ExtTextOut");
  EXPECT_EQ(log[0].bkColour, GetSysColor(COLOR_ACTIVECAPTION));
  const plat::TextLogEntry& title = log[1];
  EXPECT_EQ(title.call, "DrawText");
  EXPECT_EQ(title.text, "Track line");
  EXPECT_EQ(title.font.lfWeight, 700);
  EXPECT_EQ(title.textColour, GetSysColor(COLOR_CAPTIONTEXT));
  EXPECT_EQ(title.bkMode, TRANSPARENT);
  // There is no DT_CENTER: the title is centred only from top to bottom and starts at the left.
  EXPECT_EQ(title.options, DT_SINGLELINE | DT_VCENTER);
  EXPECT_EQ(title.rect.left, item.left + GetSystemMetrics(SM_CXMENUCHECK) + 8);
  EXPECT_EQ(title.x, item.left + GetSystemMetrics(SM_CXMENUCHECK) + 8);
  const SIZE text = BoldTextSize("Track line");
  EXPECT_EQ(title.y, item.top + (item.bottom - item.top - text.cy) / 2);
  // The context is left as it was.
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(GetBkColor(dc), RGB(4, 5, 6));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  ReleaseDC(owner_.window.hwnd(), dc);
}

TEST_F(TitledMenuTest, TitleIsNeverSentAsACommand) {
  menu_.AddMenuTitle("Track line");
  // The first menu is answered with the title, the second with Open. The second shows that a
  // command does reach the owner, so the single one counted proves that the title's was held back.
  Show(menu_, owner_.wnd.GetSafeHwnd(), presenter_, menu_.m_nTitleID);
  Show(menu_, owner_.wnd.GetSafeHwnd(), presenter_, kOpen);
  const auto commands = owner_.window.received(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(static_cast<DWORD>(commands[0].wParam)), kOpen);
}

TEST(TitledMenu, EveryMenuOfTheProgramSharesTheTitleId) {
  TestTitledMenu first;
  TestTitledMenu second;
  EXPECT_EQ(first.m_nTitleID, second.m_nTitleID);
  // RegisterWindowMessage gives the same number for the same string and, when it succeeds, one
  // from 0xC000 to 0xFFFF; failure gives 0.
  EXPECT_GE(first.m_nTitleID, 0xC000u);
}

TEST(TitledMenu, MenuWithoutHandleGetsNoTitleItem) {
  TestTitledMenu menu;
  menu.AddMenuTitle("Nothing");
  EXPECT_EQ(menu.GetSafeHmenu(), nullptr);
  EXPECT_STREQ(menu.m_strTitle.GetString(), "Nothing");
}

TEST(TitledMenuPicture, TitlePicture) {
  RecordingWindow window;
  CWnd owner;
  owner.SubclassWindow(window.hwnd());
  plat::ScopedRecordingUiPresenter presenter;
  TestTitledMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, kOpen, "Open");
  menu.AddMenuTitle("Side-scan track 7");
  const plat::PopupMenuCall call = Show(menu, owner.GetSafeHwnd(), presenter);
  ASSERT_TRUE(call.items.at(0).picture);
  std::lock_guard lock(call.items[0].picture->mutex());
  EXPECT_TRUE(call.items[0].picture->image().save(KRV_BINARY_DIR "/gui_titled_menu.png"));
}

}  // namespace
