// The colour button and the owner-drawn list box on real controls: the
// swatch bitmap's pixels and reuse, the list box's measuring and drawing
// through the messages its owner gets for it.
#include "gis/core/dialog_controls.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/gdi/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window_look.h"
#include "platform/ui/window_paint.h"
#include "testing/ui_test_support.h"

namespace {

// Drives the colour button and the owner-drawn list box through window messages and checks the
// pixels and calls that result. The fixture tests put single controls in a plain parent window,
// and BitmapReader reads back what was drawn. RecordPaint stands in as the list box's painting
// routine and logs its arguments in g_painted, which a test must clear before it draws. The last
// test builds a whole dialog, saves it as a picture and counts coloured pixels in it.
constexpr int kButton = 20, kList = 21;

// Reads pixels of a bitmap through a memory device context.
class BitmapReader {
 public:
  // The bitmap stays selected for the reader's lifetime, and the object it displaced is kept so
  // the destructor can put it back.
  explicit BitmapReader(HBITMAP bitmap) : dc_(CreateCompatibleDC(nullptr)) { old_ = SelectObject(dc_, bitmap); }
  ~BitmapReader() {
    // The old object goes back first, so the bitmap is no longer selected when the context is
    // deleted.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

HWND MakeChild(HWND parent, const char* cls, int id, DWORD style, int width, int height) {
  // For a child window the menu parameter carries the control id; the step through intptr_t widens
  // the int to pointer size before the cast.
  return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, parent,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

class DialogControls : public ::testing::Test {
 protected:
  uitest::LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 300, 300};
};

TEST_F(DialogControls, ColorButtonShowsItsColourInOneBitmap) {
  const HWND hwnd = MakeChild(parent.hwnd(), WC_BUTTON, kButton, BS_PUSHBUTTON, 60, 24);
  CColorButton button;
  ASSERT_TRUE(button.SubclassWindow(hwnd));
  // The channels of each colour all differ, so exchanged red and blue would show: 200, 30, 40
  // would read back as 40, 30, 200.
  const COLORREF red = RGB(200, 30, 40), green = RGB(10, 220, 90);
  ASSERT_EQ(button.SetColor(red), 0);
  const HBITMAP first = reinterpret_cast<HBITMAP>(SendMessage(hwnd, BM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(first, nullptr) << "the button was given no image";
  BITMAP info{};
  ASSERT_NE(GetObject(first, sizeof info, &info), 0);
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(info.bmWidth, client.right);
  EXPECT_EQ(info.bmHeight, client.bottom);
  {
    // The inner block ends this reader before the next SetColor, because a bitmap can be selected
    // into only one device context at a time.
    BitmapReader pixels(first);
    EXPECT_EQ(pixels.at(0, 0), red);
    // Together with the first pixel this opposite corner shows that the fill reaches the full
    // client size.
    EXPECT_EQ(pixels.at(info.bmWidth - 1, info.bmHeight - 1), red);
  }
  ASSERT_EQ(button.SetColor(green), 0);
  EXPECT_EQ(button.GetColor(), green);
  // The same handle must come back: the second colour is drawn into the existing bitmap, which the
  // reader below then confirms.
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessage(hwnd, BM_GETIMAGE, IMAGE_BITMAP, 0)), first)
      << "a second colour made a new bitmap";
  BitmapReader pixels(first);
  EXPECT_EQ(pixels.at(info.bmWidth / 2, info.bmHeight / 2), green);
}

TEST_F(DialogControls, ColorButtonWithoutAWindowKeepsTheColourAndFails) {
  CColorButton button;
  // The call reports failure because no window is attached, yet the colour must be stored all the
  // same.
  EXPECT_EQ(button.SetColor(RGB(1, 2, 3)), -8);
  EXPECT_EQ(button.GetColor(), RGB(1, 2, 3));
}

// What the painting routine was called with.
struct Painted {
  // A copy, since the routine only gets a pointer to the rectangle.
  RECT rect;
  int item;
  COLORREF text;
};
// Global because RecordPaint has no parameter through which a test could hand it a list.
std::vector<Painted> g_painted;

void RecordPaint(CDC*, RECT* rect, int item, COLORREF text) { g_painted.push_back({*rect, item, text}); }

struct DrawCase {
  const char* label;
  UINT itemID;
  UINT state;
  // This and the text field hold COLOR_ indexes, which are turned into colours by GetSysColor at
  // the comparison.
  int fill;  // system colour of the background
  bool painted;
  int text;  // system colour of the text
};

TEST_F(DialogControls, OwnerDrawListBoxDrawsByState) {
  // If the two colours were equal, the cases below could not tell a selected background from a
  // plain one.
  ASSERT_NE(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW));
  const HWND hwnd = MakeChild(parent.hwnd(), WC_LISTBOX, kList, LBS_OWNERDRAWFIXED, 120, 100);
  COwnerDrawListBox list;
  ASSERT_TRUE(list.SubclassWindow(hwnd));
  list.m_ItemHeight = 18;
  list.PaintItem = &RecordPaint;
  // The height starts at 5 so that the 18 expected afterwards can only come from m_ItemHeight.
  MEASUREITEMSTRUCT measure{ODT_LISTBOX, kList, 0, 120, 5, 0};
  // OCM_ messages are the reflected form of the owner's messages, so sending one straight to the
  // control leaves the parent out of the test.
  SendMessage(hwnd, OCM_MEASUREITEM, kList, reinterpret_cast<LPARAM>(&measure));
  EXPECT_EQ(measure.itemHeight, 18u);

  const DrawCase cases[] = {
      {"plain item", 2, 0, COLOR_WINDOW, true, COLOR_WINDOWTEXT},
      {"selected item", 1, ODS_SELECTED, COLOR_HIGHLIGHT, true, COLOR_HIGHLIGHTTEXT},
      {"selected item with the focus", 0, ODS_SELECTED | ODS_FOCUS, COLOR_HIGHLIGHT, true, COLOR_HIGHLIGHTTEXT},
      {"empty list with the focus", static_cast<UINT>(-1), ODS_FOCUS, COLOR_WINDOW, false, 0},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.label);
    const HBITMAP bitmap = CreateBitmap(40, 20, 1, 32, nullptr);
    BitmapReader pixels(bitmap);
    const HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    const RECT all{0, 0, 40, 20};
    // Starts from black, so whatever the control leaves undrawn stays black.
    FillRect(pixels.dc(), &all, black);
    DeleteObject(black);
    g_painted.clear();
    DRAWITEMSTRUCT draw{ODT_LISTBOX, kList, c.itemID, ODA_DRAWENTIRE, c.state, hwnd, pixels.dc(), all, 0};
    SendMessage(hwnd, OCM_DRAWITEM, kList, reinterpret_cast<LPARAM>(&draw));
    // The centre lies away from the focus rectangle, and RecordPaint draws nothing, so the
    // background fill is still visible here.
    EXPECT_EQ(pixels.at(20, 10), GetSysColor(c.fill));
    int edge_differs = 0;
    // Counts the top-row pixels that differ from the fill. With the focus one is enough, as a
    // focus rectangle is dotted; without it there must be none.
    for (int x = 0; x < 40; ++x) edge_differs += pixels.at(x, 0) != GetSysColor(c.fill);
    if (c.state & ODS_FOCUS) {
      EXPECT_GT(edge_differs, 0) << "no focus rectangle";
    } else {
      EXPECT_EQ(edge_differs, 0);
    }
    // Stops the test on a wrong count, so the entry read below exists. The empty list, item -1,
    // must get its focus rectangle but no painting call.
    ASSERT_EQ(g_painted.size(), c.painted ? 1u : 0u);
    if (c.painted) {
      // The routine gets the item rectangle drawn in by 3 on each side: 0, 0, 40, 20 becomes 3, 3,
      // 37, 17.
      EXPECT_EQ(g_painted[0].rect.left, 3);
      EXPECT_EQ(g_painted[0].rect.top, 3);
      EXPECT_EQ(g_painted[0].rect.right, 37);
      EXPECT_EQ(g_painted[0].rect.bottom, 17);
      EXPECT_EQ(g_painted[0].item, static_cast<int>(c.itemID));
      EXPECT_EQ(g_painted[0].text, GetSysColor(c.text));
    }
    DeleteObject(bitmap);
  }
  list.PaintItem = nullptr;
}

TEST_F(DialogControls, OwnerDrawListBoxPaintsItsItemsWhenShown) {
  const HWND hwnd = MakeChild(parent.hwnd(), WC_LISTBOX, kList, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 120, 100);
  COwnerDrawListBox list;
  ASSERT_TRUE(list.SubclassWindow(hwnd));
  list.m_ItemHeight = 18;
  list.PaintItem = &RecordPaint;
  g_painted.clear();
  for (const char* text : {"one", "two", "three"}) list.AddString(text);
  // Selected before the wait, because the closing loop expects highlight text in every recorded
  // drawing of item 1.
  list.SetCurSel(1);
  InvalidateRect(hwnd, nullptr, TRUE);
  // Items may be drawn in any order and more than once, so the wait ends when each of the three
  // has been seen.
  ASSERT_TRUE(uitest::WaitFor([] {
    bool seen[3] = {};
    for (const Painted& p : g_painted) {
      if (p.item >= 0 && p.item < 3) seen[p.item] = true;
    }
    return seen[0] && seen[1] && seen[2];
  })) << "the items were not drawn through the list box's class";
  for (const Painted& p : g_painted) {
    EXPECT_EQ(p.text, GetSysColor(p.item == 1 ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)) << p.item;
  }
  list.PaintItem = nullptr;
}

void PaintName(CDC* dc, RECT* rect, int item, COLORREF text) {
  static const char* const kNames[] = {"Coastline", "Soundings", "Wrecks"};
  // Keeps the index within the three names.
  if (item < 0 || item > 2) return;
  // Without this the text would be drawn on boxes of the background colour, covering part of the
  // selected item's highlight.
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(text);
  TextOut(dc->GetSafeHdc(), rect->left, rect->top, kNames[item], static_cast<int>(std::strlen(kNames[item])));
}

// TRUE for WM_INITDIALOG lets the system set the initial focus; FALSE leaves all other messages to
// the default handling.
INT_PTR QuietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// A dialog with both controls as a user sees it, saved as a picture; the
// picture holds the swatch and the selected item's highlight.
TEST(DialogControlsPicture, DialogShowsTheSwatchAndTheDrawnItems) {
  plat::DialogTemplate t;
  t.style |= WS_VISIBLE;
  // Template sizes are in dialog units, not pixels, which is why the swatch's real size is asked
  // from its bitmap further down.
  t.cx = 160;
  t.cy = 90;
  t.caption = "Layer colour";
  t.items = {{WC_BUTTON, "", kButton, WS_VISIBLE | BS_PUSHBUTTON, 110, 10, 40, 16},
             {WC_LISTBOX, "", kList, WS_VISIBLE | WS_BORDER | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 10, 10, 90, 70}};
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &QuietDialog, 0);
  ASSERT_NE(dialog, nullptr);
  CColorButton button;
  ASSERT_TRUE(button.SubclassDlgItem(kButton, dialog));
  const COLORREF swatch = RGB(30, 120, 200);
  ASSERT_EQ(button.SetColor(swatch), 0);
  COwnerDrawListBox list;
  ASSERT_TRUE(list.SubclassDlgItem(kList, dialog));
  list.m_ItemHeight = 18;
  list.PaintItem = &PaintName;
  // The strings only provide three items; the names visible in the picture come from PaintName.
  for (const char* text : {"a", "b", "c"}) list.AddString(text);
  list.SetCurSel(1);
  // Lets the waiting paint messages run before the picture is taken.
  uitest::Pump();
  const std::string path = KRV_BINARY_DIR "/gis_dialog_controls.png";
  ASSERT_TRUE(plat::SaveWindowPicture(dialog, path.c_str()));
  const QImage picture(QString::fromStdString(path));
  ASSERT_FALSE(picture.isNull());
  const auto count = [&picture](COLORREF colour) {
    // COLORREF and QRgb order their channels differently, so the colour is rebuilt by channel; the
    // masks below leave alpha out of the comparison.
    const QRgb wanted = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    int n = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) n += (picture.pixel(x, y) & 0xFFFFFFu) == (wanted & 0xFFFFFFu);
    }
    return n;
  };
  BITMAP info{};
  GetObject(button.GetBitmap(), sizeof info, &info);
  // Half the bitmap's area is enough: a 60 by 24 bitmap would need 720 matching pixels.
  EXPECT_GE(count(swatch), info.bmWidth * info.bmHeight / 2) << "the swatch is not in the button";
  // The bound is one item height of 18 times 40 pixels of width, or 720, which leaves room for the
  // text drawn over the highlight.
  EXPECT_GE(count(GetSysColor(COLOR_HIGHLIGHT)), 18 * 40) << "the selected item is not highlighted";
  list.PaintItem = nullptr;
  // The dialog is destroyed while the button and list objects attached to its controls still
  // exist.
  DestroyWindow(dialog);
}

}  // namespace
