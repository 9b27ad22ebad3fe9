// The colour tree on a real tree control: the bands it paints over the
// tree per item and state, its fonts, its records, clicks and repaints.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QCursor>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "gui/color_tree.h"
#include "gui/tests/gui_test_support.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gui_app.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/window_pos.h"

namespace {

using guitest::CountPixels;
using guitest::Pixels;
using guitest::PumpAll;
using guitest::ScreenPixel;

// Each colour stands for one state and role and none is black, the colour of a new record, so a
// band drawn with the wrong one cannot match.
constexpr COLORREF kBkSelected = RGB(200, 30, 30);
constexpr COLORREF kBk = RGB(30, 150, 40);
constexpr COLORREF kTextSelected = RGB(250, 250, 120);
constexpr COLORREF kText = RGB(20, 20, 160);

// Both the tree's font and the expected pictures are built here, so they differ in nothing but the
// weight. Without smoothing, the two can be compared pixel by pixel.
LOGFONT TreeFont(LONG weight) {
  LOGFONT lf{};
  lf.lfHeight = -16;  // rows taller than the text cells, which then stay inside their bands
  lf.lfWeight = weight;
  lf.lfQuality = NONANTIALIASED_QUALITY;
  std::strcpy(lf.lfFaceName, "Arial");
  return lf;
}

// Counts its paints.
class CountingTree : public CColorTreeCtrl {
 public:
  int paints = 0;

 protected:
  void OnPaint() override {
    // Counted before the base class runs, so a paint that draws nothing counts too; the empty tree
    // test needs that.
    ++paints;
    CColorTreeCtrl::OnPaint();
  }
};

// What an item should look like.
struct Look {
  // The expected result of one case, which Expected turns into pixels.
  COLORREF bk;
  COLORREF text;
  bool bold;
  bool frame;  // a 3-D frame in the background and shadow colours
};

// The button face the tests choose.
COLORREF g_face = RGB(0xC0, 0xC0, 0xC0);
bool Face(int index, COLORREF* colour) {
  // For other indexes the colour is left untouched and false is returned. As a plain function it
  // carries no state of its own, so the face comes from a global.
  if (index != COLOR_BTNFACE) return false;
  *colour = g_face;
  return true;
}

class ColorTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One test changes the face, so each test starts from the same grey again. The former colour
    // source is kept and put back in TearDown.
    g_face = RGB(0xC0, 0xC0, 0xC0);
    previousColours_ = plat::SetSysColorSource(&Face);
    ASSERT_TRUE(parentWnd_.Attach(parent_.hwnd()));
    // Lines at the root give root items an expand button, which the click test has to hit.
    ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                             RECT{0, 0, 240, 160}, &parentWnd_, 500));
    const LOGFONT lf = TreeFont(FW_NORMAL);
    font_ = CreateFontIndirect(&lf);
    tree_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    PumpAll();
  }
  void TearDown() override {
    plat::SetSysColorSource(previousColours_);
    // The tree goes before its font is deleted, because it uses font_ without owning it.
    tree_.DestroyWindow();
    parentWnd_.Detach();
    DeleteObject(font_);
  }

  // A root with a child (expanded) and a second root.
  void Build() {
    // Clearing first lets a test call this repeatedly and get new items with new records each
    // time.
    tree_.DeleteAllItems();
    root_ = tree_.InsertItem("Root item");
    child_ = tree_.InsertItem("Child", root_);
    second_ = tree_.InsertItem("Second", TVI_ROOT);
    // Expanding comes after the child is inserted, since an item without children cannot expand.
    // An unexpanded root would hide the child and leave it no rectangle.
    tree_.Expand(root_, TVE_EXPAND);
  }
  RECT TextRect(HTREEITEM item) {
    RECT rect{};
    // The message expects the item handle in the first bytes of the rectangle that it then fills.
    // The copy puts it there whatever the size of a handle, and TRUE asks for the text part alone.
    std::memcpy(&rect, &item, sizeof item);
    EXPECT_TRUE(::SendMessage(tree_.m_hWnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)));
    return rect;
  }
  RECT Client() {
    RECT client{};
    GetClientRect(tree_.m_hWnd, &client);
    return client;
  }
  // The band of an item: from 3 pixels left of its text (a root item) or
  // from its text (a child) to the right edge.
  RECT Band(HTREEITEM item, bool root) {
    const RECT text = TextRect(item);
    // A root's band ends one pixel past the client. In a client 240 wide it ends at 241, so the
    // right edge of its frame falls in column 240, out of sight. The left side is clamped so that
    // it cannot go below 0.
    return root ? RECT{std::max<LONG>(text.left - 3, 0), text.top, Client().right + 1, text.bottom}
                : RECT{text.left, text.top, Client().right, text.bottom};
  }
  // The pixels of an item's band drawn on their own, text in the expected
  // font vertically centred by the height of a fresh context's font.
  std::vector<unsigned int> Expected(HTREEITEM item, bool root, const char* text, const Look& look) {
    const RECT client = Client();
    const RECT band = Band(item, root);
    const RECT textRect = TextRect(item);
    // The surface is as large as the client and the item is drawn at its place in the tree, so
    // both pixel arrays share the same indexes.
    auto surface = plat::GdiSurface::Create(client.right, client.bottom);
    HDC dc = plat::CreateSurfaceDC(surface);
    // Text is centred by the height of the context's default font, not of the font it is drawn in.
    // In a row 20 high with a default height of 16 it would start 2 pixels down, whatever the
    // item's weight.
    HDC fresh = CreateCompatibleDC(nullptr);
    SIZE extent{};
    GetTextExtentPoint32(fresh, text, static_cast<int>(std::strlen(text)), &extent);
    DeleteDC(fresh);
    HBRUSH brush = CreateSolidBrush(look.bk);
    FillRect(dc, &band, brush);
    DeleteObject(brush);
    const LOGFONT lf = TreeFont(look.bold ? FW_BOLD : FW_NORMAL);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkColor(dc, look.bk);
    SetTextColor(dc, look.text);
    // With the text rectangle at 40, a root's band starts at 37 and its text at 39, while a
    // child's text starts at 42.
    const int x = (root ? band.left : textRect.left) + 2;
    TextOut(dc, x, textRect.top + (textRect.bottom - textRect.top - extent.cy) / 2, text,
            static_cast<int>(std::strlen(text)));
    // The old font goes back first, because a font must not be deleted while a context has it
    // selected.
    SelectObject(dc, old);
    DeleteObject(font);
    if (look.frame) {
      const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
      // The shadow edges are drawn last and run the full length, so they own the top right and
      // bottom left corners. The light edges match the fill and show only where they would cover
      // text.
      const struct {
        RECT r;
        COLORREF c;
      } edges[] = {{{band.left, band.top, band.right - 1, band.top + 1}, look.bk},
                   {{band.left, band.top, band.left + 1, band.bottom - 1}, look.bk},
                   {{band.right - 1, band.top, band.right, band.bottom}, shadow},
                   {{band.left, band.bottom - 1, band.right, band.bottom}, shadow}};
      for (const auto& e : edges) {
        HBRUSH b = CreateSolidBrush(e.c);
        FillRect(dc, &e.r, b);
        DeleteObject(b);
      }
    }
    DeleteDC(dc);
    return Pixels(surface);
  }
  // Pixels of the band (inside the client) where the screen differs.
  int Mismatches(HTREEITEM item, bool root, const std::vector<unsigned int>& expected) {
    const RECT client = Client();
    const RECT band = Band(item, root);
    const std::vector<unsigned int> shown = Pixels(tree_.m_hWnd);
    // A size mismatch gives -1, which fails both kinds of check: those that expect 0 and those
    // that expect more than 0.
    if (shown.size() != expected.size()) return -1;
    int n = 0;
    // The band is clipped to the client, since a root's band reaches one column beyond it and the
    // index would run into the next row.
    for (int y = band.top; y < std::min(band.bottom, client.bottom); ++y)
      for (int x = band.left; x < std::min(band.right, client.right); ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(client.right) + x;
        // Only the three colour channels count; the top byte is masked off.
        if ((shown[i] & 0xFFFFFFu) != (expected[i] & 0xFFFFFFu)) ++n;
      }
    return n;
  }

  guitest::RecordingWindow parent_{300, 200};
  CWnd parentWnd_;
  CountingTree tree_;
  HFONT font_ = nullptr;
  plat::SysColorSource previousColours_ = nullptr;
  HTREEITEM root_ = nullptr;
  HTREEITEM child_ = nullptr;
  HTREEITEM second_ = nullptr;
};

TEST_F(ColorTreeTest, PaintsEachItemAsABandByStateColourAndWeight) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Shared by the plain case and by the one with weight 2, which must look alike.
  const Look ownRoot{kBk, kText, true, true};
  // A case without a setup shows a new record: black text on a black band, bold for a root and
  // normal for a child. A null setup is skipped in the loop.
  const struct Case {
    const char* name;
    bool root;
    bool selected;
    std::function<void()> setup;
    Look look;
  } cases[] = {
      {"new root: black bold band", true, false, nullptr, {0, 0, true, true}},
      {"new child: black normal band", false, false, nullptr, {0, 0, false, false}},
      {"root, system colours", true, false,
       [this] { tree_.SetItemColors(root_, CLR_NONE, CLR_NONE, CLR_NONE, CLR_NONE); },
       {face, GetSysColor(COLOR_BTNTEXT), true, true}},
      {"root selected, system colours", true, true,
       [this] { tree_.SetItemColors(root_, CLR_NONE, CLR_NONE, CLR_NONE, CLR_NONE); },
       {RGB(0xE0, 0xE0, 0xE0), GetSysColor(COLOR_BTNTEXT), true, true}},
      {"child, system colours", false, false,
       [this] { tree_.SetItemColors(child_, CLR_NONE, CLR_NONE, CLR_NONE, CLR_NONE); },
       {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT), false, false}},
      {"child selected, system colours", false, true,
       [this] { tree_.SetItemColors(child_, CLR_NONE, CLR_NONE, CLR_NONE, CLR_NONE); },
       {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT), false, false}},
      {"root, own colours", true, false,
       [this] { tree_.SetItemColors(root_, kBkSelected, kBk, kTextSelected, kText); }, ownRoot},
      {"root selected, own colours", true, true,
       [this] { tree_.SetItemColors(root_, kBkSelected, kBk, kTextSelected, kText); },
       {kBkSelected, kTextSelected, true, true}},
      {"child selected, own colours", false, true,
       [this] { tree_.SetItemColors(child_, kBkSelected, kBk, kTextSelected, kText); },
       {kBkSelected, kTextSelected, false, false}},
      {"root set normal", true, false,
       [this] {
         tree_.SetItemColors(root_, kBkSelected, kBk, kTextSelected, kText);
         // Only 0 turns a root's bold off; the unset weight and 2 leave it on.
         tree_.SetItemBold(root_, 0);
       },
       {kBk, kText, false, true}},
      {"root with weight 2 stays bold", true, false,
       [this] {
         tree_.SetItemColors(root_, kBkSelected, kBk, kTextSelected, kText);
         tree_.SetItemBold(root_, 2);
       },
       ownRoot},
      {"child set bold", false, false,
       [this] {
         tree_.SetItemColors(child_, kBkSelected, kBk, kTextSelected, kText);
         // A child works the other way round: only 1 makes it bold, so the weight of 2 in the next
         // case leaves it normal.
         tree_.SetItemBold(child_, 1);
       },
       {kBk, kText, true, false}},
      {"child with weight 2 is normal", false, false,
       [this] {
         tree_.SetItemColors(child_, kBkSelected, kBk, kTextSelected, kText);
         tree_.SetItemBold(child_, 2);
       },
       {kBk, kText, false, false}},
      {"root without frame", true, false,
       [this] {
         // The flag is changed before the colours are set, so the repaint that follows already
         // leaves the frame out.
         tree_.m_bFrameRoots = false;
         tree_.SetItemColors(root_, kBkSelected, kBk, kTextSelected, kText);
       },
       {kBk, kText, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One case switches the frames off, so every round switches them on again before it builds the
    // tree.
    tree_.m_bFrameRoots = true;
    Build();
    if (c.setup) c.setup();
    const HTREEITEM item = c.root ? root_ : child_;
    // Selecting comes after the setup and before the pump, so the one picture compared shows the
    // final state.
    if (c.selected) tree_.SelectItem(item);
    PumpAll();
    const char* text = c.root ? "Root item" : "Child";
    EXPECT_EQ(Mismatches(item, c.root, Expected(item, c.root, text, c.look)), 0);
    // The other weight would show (where the text can be seen at all).
    Look other = c.look;
    other.bold = !other.bold;
    // Text in the band's own colour cannot show its weight, so the black cases skip this. For the
    // others the check proves that the comparison is sharp enough to tell bold from normal.
    if (c.look.text != c.look.bk) {
      EXPECT_GT(Mismatches(item, c.root, Expected(item, c.root, text, other)), 0);
    }
  }
}

TEST_F(ColorTreeTest, ASelectedRootIsALighterButtonFace) {
  // Each channel is raised by 0x20 and stops at 0xFF: 0xC0 becomes 0xE0, 0xDF just reaches 0xFF,
  // and 0xEF would be 0x10F but stays at 0xFF.
  const struct {
    COLORREF face;
    COLORREF band;
  } cases[] = {
      {RGB(0xC0, 0xC0, 0xC0), RGB(0xE0, 0xE0, 0xE0)},
      {RGB(0x00, 0x10, 0xDF), RGB(0x20, 0x30, 0xFF)},
      {RGB(0xEF, 0xEF, 0xEF), RGB(0xFF, 0xFF, 0xFF)},  // no carry into the next channel
      {RGB(0x10, 0xF0, 0x30), RGB(0x30, 0xFF, 0x50)},
  };
  Build();
  tree_.SetItemColors(root_, CLR_NONE, CLR_NONE, CLR_NONE, CLR_NONE);
  tree_.SelectItem(root_);
  for (const auto& c : cases) {
    g_face = c.face;
    // The colours were set once, before the loop. A repaint alone must pick up the new face, so
    // the band's colour has to be worked out while painting.
    tree_.Invalidate();
    PumpAll();
    // This point lies right of the text and inside the frame, so it shows nothing but the band.
    EXPECT_EQ(ScreenPixel(tree_.m_hWnd, Client().right - 3, TextRect(root_).top + 2), c.band) << std::hex << c.face;
  }
}

TEST_F(ColorTreeTest, ItemsWithoutTheirRecordKeepTheTreesLook) {
  Build();
  tree_.SetItemColors(second_, kBkSelected, kBk, kTextSelected, kText);
  // Calling the base class goes round the control's own insert, so this item never gets a record.
  const HTREEITEM plain = tree_.CTreeCtrl::InsertItem("plain");
  const HTREEITEM foreign = tree_.InsertItem("foreign");
  // Readable memory that is not a record. Together with the bare number 0x1234 it covers both
  // kinds of wrong item data: the control has to look for the value among its own records, not
  // follow it as a pointer.
  static int notARecord[16] = {};
  const HTREEITEM stranger = tree_.InsertItem("stranger");
  ASSERT_TRUE(plain && foreign && stranger);
  tree_.SetItemData(foreign, 0x1234);
  tree_.SetItemData(stranger, reinterpret_cast<DWORD_PTR>(notARecord));
  PumpAll();

  const RECT client = Client();
  const RECT empty = TextRect(second_);  // below the last item: the tree's own background
  // The corner lies below the few rows of the tree, so it gives the plain background to compare
  // with.
  const COLORREF background = ScreenPixel(tree_.m_hWnd, client.right - 3, client.bottom - 3);
  EXPECT_EQ(ScreenPixel(tree_.m_hWnd, client.right - 3, empty.top + 2), kBk);  // items with records are painted
  for (const HTREEITEM item : {plain, foreign, stranger}) {
    SCOPED_TRACE(tree_.GetItemText(item).GetString());
    EXPECT_EQ(tree_.GetItemDatas(item), nullptr);
    const RECT row = TextRect(item);
    EXPECT_EQ(ScreenPixel(tree_.m_hWnd, client.right - 3, (row.top + row.bottom) / 2), background);
    // The count is taken before the calls; without a record there is nothing to change, so they
    // must not cause a paint either.
    const int before = tree_.paints;
    tree_.SetItemColors(item, kBkSelected, kBk, kTextSelected, kText);
    tree_.SetItemBold(item, 1);
    PumpAll();
    EXPECT_EQ(tree_.paints, before);
    EXPECT_FALSE(tree_.SetUserData(item, 7));
    EXPECT_EQ(tree_.GetUserData(item), 0u);
  }
  // Deleting goes by the control's own records: the item inserted past the
  // control stays, the two whose data was replaced still have theirs.
  const struct {
    HTREEITEM item;
    UINT left;
  } deletions[] = {{plain, 6}, {foreign, 5}, {stranger, 4}};
  for (const auto& d : deletions) {
    tree_.DeleteItem(d.item);
    EXPECT_EQ(tree_.GetCount(), d.left);
  }
  // Replacing the item data must not lead the control to treat this array as a record and write
  // into it.
  EXPECT_EQ(notARecord[0], 0);
}

TEST_F(ColorTreeTest, RepaintsOnlyWhenColoursOrWeightChange) {
  Build();
  // Colours are set and painted beforehand, so the first case really repeats what the record
  // holds.
  tree_.SetItemColors(child_, kBkSelected, kBk, kTextSelected, kText);
  PumpAll();
  const struct {
    const char* name;
    std::function<void()> change;
    bool repaints;
  } cases[] = {
      {"same colours", [&] { tree_.SetItemColors(child_, kBkSelected, kBk, kTextSelected, kText); }, false},
      {"one colour", [&] { tree_.SetItemColors(child_, kBkSelected, kBk, kTextSelected, RGB(1, 2, 3)); }, true},
      {"unset weight", [&] { tree_.SetItemBold(child_, -1); }, false},
      {"bold", [&] { tree_.SetItemBold(child_, 1); }, true},
      {"bold again", [&] { tree_.SetItemBold(child_, 1); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tree_.paints = 0;
    c.change();
    PumpAll();
    // Only whether a paint happened is compared, since several requests may be merged into one.
    EXPECT_EQ(tree_.paints > 0, c.repaints);
  }
}

TEST_F(ColorTreeTest, RecordsFollowInsertAndDelete) {
  // Every insert call gives the item a record; a caller's item data is
  // replaced by it.
  TVINSERTSTRUCT insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  // The mask says that lParam is valid, so the 77 is a real request for item data that the record
  // has to displace.
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<char*>("by struct");
  insert.item.lParam = 77;
  const HTREEITEM parent = tree_.InsertItem(&insert);
  const HTREEITEM items[] = {
      parent,
      tree_.InsertItem("by text", parent),
      tree_.InsertItem("with images", 1, 2, parent),
      tree_.InsertItem(TVIF_TEXT | TVIF_PARAM, "by mask", 0, 0, 0, 0, 77, TVI_ROOT, TVI_LAST),
  };
  const char* texts[] = {"by struct", "by text", "with images", "by mask"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(texts[i]);
    ASSERT_NE(items[i], nullptr);
    EXPECT_EQ(tree_.GetItemText(items[i]), texts[i]);
    ASSERT_NE(tree_.GetItemDatas(items[i]), nullptr);
    // The item data is the address of the record, so a caller's own number goes through
    // SetUserData and starts at 0.
    EXPECT_EQ(tree_.GetItemData(items[i]), reinterpret_cast<DWORD_PTR>(tree_.GetItemDatas(items[i])));
    EXPECT_EQ(tree_.GetUserData(items[i]), 0u);
    EXPECT_TRUE(tree_.SetUserData(items[i], 100u + static_cast<DWORD>(i)));
    EXPECT_EQ(tree_.GetUserData(items[i]), 100u + static_cast<DWORD>(i));
  }
  EXPECT_EQ(tree_.m_arItemDatas.GetSize(), 4);

  // Deleting the parent takes its children out of the tree; their records
  // stay until everything goes.
  tree_.DeleteItem(nullptr);
  tree_.DeleteItem(parent);
  EXPECT_EQ(tree_.GetCount(), 1u);
  // Four records less the parent's own leave 3, although the tree has lost three items. The one
  // item left is "by mask".
  EXPECT_EQ(tree_.m_arItemDatas.GetSize(), 3);
  // The record for this handle is still held, so the lookup has to notice that the tree no longer
  // knows the item.
  EXPECT_EQ(tree_.GetItemDatas(items[1]), nullptr);  // the item is gone
  tree_.DeleteAllItems();
  EXPECT_EQ(tree_.GetCount(), 0u);
  EXPECT_EQ(tree_.m_arItemDatas.GetSize(), 0);
}

TEST_F(ColorTreeTest, AClickOnTheExpandButtonSelectsTheItemAndRepaintsIt) {
  Build();
  // Build leaves the root expanded; it is collapsed here so that the click has something to open.
  tree_.Expand(root_, TVE_COLLAPSE);
  tree_.SetItemColors(root_, kBkSelected, kBk, kTextSelected, kText);
  PumpAll();
  const RECT text = TextRect(root_);
  const int indent = static_cast<int>(tree_.SendMessage(TVM_GETINDENT));
  // The button is centred in the indent column just left of the text: with text at 40 and an
  // indent of 20, x is 30. The two asserts below confirm the spot before anything is clicked.
  POINT button{text.left - indent / 2, (text.top + text.bottom) / 2};
  UINT flags = 0;
  ASSERT_EQ(tree_.HitTest(button, &flags), root_);
  ASSERT_EQ(flags, TVHT_ONITEMBUTTON);
  EXPECT_EQ(ScreenPixel(tree_.m_hWnd, Client().right - 3, text.top + 2), kBk);

  POINT screen = button;
  ClientToScreen(tree_.m_hWnd, &screen);
  // The synthetic click goes to the widget without moving the real cursor, so the cursor is placed
  // there too for code that asks where it is.
  QCursor::setPos(screen.x, screen.y);
  auto* widget = qobject_cast<QTreeWidget*>(plat::HostOf(tree_.m_hWnd)->content());
  ASSERT_NE(widget, nullptr);
  // The point is in the tree's client coordinates, so the viewport's offset is taken off to get
  // the position that the widget expects.
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, QPoint(button.x, button.y) - widget->viewport()->pos());
  PumpAll();
  EXPECT_EQ(tree_.GetSelectedItem(), root_);
  // If the root had stayed collapsed, the next visible item would be the second root.
  EXPECT_EQ(tree_.GetNextVisibleItem(root_), child_);  // the button still expands
  EXPECT_EQ(ScreenPixel(tree_.m_hWnd, Client().right - 3, text.top + 2), kBkSelected);
  // The child's band shows where the expansion put it.
  const RECT childText = TextRect(child_);
  // The child was never given colours, so its band is the black of a new record.
  EXPECT_EQ(ScreenPixel(tree_.m_hWnd, Client().right - 3, childText.top + 2), RGB(0, 0, 0));
}

TEST_F(ColorTreeTest, AnEmptyTreePaintsNothing) {
  Build();
  tree_.DeleteAllItems();
  PumpAll();
  // The marker is drawn past the tree's own painting, so it survives only where the tree draws
  // nothing.
  constexpr COLORREF kMarker = RGB(12, 34, 56);
  HDC dc = GetDC(tree_.m_hWnd);
  const RECT client = Client();
  HBRUSH brush = CreateSolidBrush(kMarker);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  ReleaseDC(tree_.m_hWnd, dc);
  tree_.paints = 0;
  tree_.Invalidate();
  PumpAll();
  // Without this check the test would also pass if no paint had taken place.
  EXPECT_GT(tree_.paints, 0);
  EXPECT_EQ(CountPixels(tree_.m_hWnd, kMarker), client.right * client.bottom);
}

TEST_F(ColorTreeTest, ColouredTreeImage) {
  Build();
  const HTREEITEM more = tree_.InsertItem("More", second_);
  // The child is inserted first, because a branch without one would not open.
  tree_.Expand(second_, TVE_EXPAND);
  tree_.SetItemColors(root_, CLR_NONE, CLR_NONE, CLR_NONE, CLR_NONE);
  tree_.SetItemColors(child_, kBkSelected, kBk, kTextSelected, kText);
  tree_.SetItemColors(second_, RGB(0, 0, 128), RGB(0, 0, 96), RGB(255, 255, 255), RGB(230, 230, 0));
  tree_.SetItemColors(more, CLR_NONE, CLR_NONE, CLR_NONE, CLR_NONE);
  tree_.SetItemBold(more, 1);
  tree_.SelectItem(child_);
  PumpAll();
  // This root is not selected, so it takes the second colour given, 96, and not the first one,
  // 128, which is for the selected state.
  EXPECT_EQ(ScreenPixel(tree_.m_hWnd, Client().right - 3, TextRect(second_).top + 2), RGB(0, 0, 96));
  // The picture goes into the build directory for a look by eye; the test checks only that it
  // could be written.
  EXPECT_TRUE(plat::SaveScreenImage(tree_.m_hWnd, KRV_BINARY_DIR "/color_tree.png"));
}

}  // namespace
