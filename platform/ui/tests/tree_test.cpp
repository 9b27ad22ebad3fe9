// Tree control: items by handle, navigation, selection notifications.
#include <algorithm>
#include <cstring>
#include <functional>

#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/surface.h"
#include "platform/messages/message_queue.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_pos.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;

// Exercises the tree control by messages and by mouse clicks on the Qt widget behind it, covering
// item handles, order, selection, painting and hit testing. In the Tree fixture the parent records
// selection notifications and, while veto is set, refuses a change; small helpers wrap the item
// messages. TreePainting builds on it with three items and a window procedure that counts
// WM_PAINT. Item rectangles asked from the control supply the points to click or compare, so those
// tests do not depend on the font's size.
class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    tree = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 0, 200,
                          200, parent.hwnd(), reinterpret_cast<HMENU>(1040), nullptr, nullptr);
    parent.react = [this](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message != WM_NOTIFY) return std::nullopt;
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == TVN_SELCHANGED || header->code == TVN_SELCHANGING) {
        // The code has to be checked before this cast, since other notifications carry other
        // structures behind the same header.
        const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
        selections.push_back({header->code, change->action, change->itemNew.hItem});
      }
      if (header->code == TVN_SELCHANGING && veto) return TRUE;
      return 0;
    };
  }
  // Returns the handle of the new item. The place after which it goes is a sibling's handle or one
  // of TVI_FIRST, TVI_LAST and TVI_SORT.
  HTREEITEM insert(HTREEITEM under, HTREEITEM after, const char* text, LPARAM data = 0) {
    TVINSERTSTRUCT insert{};
    insert.hParent = under;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
  }
  // The starting item can be left out for relations that need none, such as TVGN_ROOT and
  // TVGN_CARET.
  HTREEITEM next(WPARAM how, HTREEITEM from = nullptr) {
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(from)));
  }
  std::string text(HTREEITEM item) {
    char buffer[32] = "";
    TVITEM get{};
    get.mask = TVIF_TEXT;
    get.hItem = item;
    get.pszText = buffer;
    get.cchTextMax = sizeof buffer;
    return SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)) ? buffer : "<none>";
  }

  struct Selection {
    UINT code;
    UINT action;
    HTREEITEM item;
    // Lets EXPECT_EQ compare whole lists, so the number and order of notifications count as well
    // as their content.
    bool operator==(const Selection&) const = default;
  };
  // Grows through a test; clear it before the action to be checked.
  std::vector<Selection> selections;
  bool veto = false;
  LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 300, 300};
  HWND tree = nullptr;
};

TEST_F(Tree, ItemsByHandleInSortedOrder) {
  const HTREEITEM b = insert(TVI_ROOT, TVI_LAST, "Bravo", 2);
  // TVI_SORT puts this item ahead of "Bravo" though it comes later. The order ignores case: by
  // byte value "B" (0x42) would precede "a" (0x61).
  const HTREEITEM a = insert(TVI_ROOT, TVI_SORT, "alpha", 1);
  const HTREEITEM child = insert(a, TVI_LAST, "child");
  const HTREEITEM first = insert(a, TVI_FIRST, "first");
  ASSERT_TRUE(a && b && child && first);
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(next(TVGN_ROOT), a);
  EXPECT_EQ(next(TVGN_NEXT, a), b);
  EXPECT_EQ(next(TVGN_PREVIOUS, b), a);
  EXPECT_EQ(next(TVGN_CHILD, a), first);
  EXPECT_EQ(next(TVGN_NEXT, first), child);
  EXPECT_EQ(next(TVGN_PARENT, child), a);
  // A top-level item answers null here, not TVI_ROOT.
  EXPECT_EQ(next(TVGN_PARENT, a), nullptr);
  EXPECT_EQ(text(b), "Bravo");

  TVITEM bold{};
  bold.mask = TVIF_STATE | TVIF_TEXT;
  bold.hItem = b;
  bold.state = TVIS_BOLD;
  // Only the bits in stateMask change, so the item's other states stay as they are.
  bold.stateMask = TVIS_BOLD;
  // A single byte above 0x7F must survive the way into Qt's Unicode text and back, as the last
  // check on this item shows.
  bold.pszText = const_cast<char*>("Caf\xE9");
  EXPECT_TRUE(SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&bold)));
  TVITEM get{};
  get.mask = TVIF_STATE | TVIF_PARAM | TVIF_CHILDREN;
  get.hItem = b;
  get.stateMask = TVIS_BOLD;
  ASSERT_TRUE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(get.state, TVIS_BOLD);
  EXPECT_EQ(get.lParam, 2);
  EXPECT_EQ(get.cChildren, 0);
  EXPECT_EQ(text(b), "Caf\xE9");

  // Deleting an item deletes its children and their handles.
  EXPECT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  // Its two children went along with the item, so of four only "Bravo" is left.
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(text(child), "<none>");
  // A used-up handle makes the message fail. TVI_ROOT in its place, as in the next call, empties
  // the whole tree.
  EXPECT_FALSE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  EXPECT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(Tree, SelectionByMessageAndByClickIsReported) {
  const HTREEITEM a = insert(TVI_ROOT, TVI_LAST, "one");
  const HTREEITEM b = insert(TVI_ROOT, TVI_LAST, "two");
  const HTREEITEM sub = insert(a, TVI_LAST, "sub");
  EXPECT_TRUE(SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a)));
  // A change is first asked for, then reported. TVC_UNKNOWN marks one that came from a message and
  // not from mouse or keyboard.
  EXPECT_EQ(selections, (std::vector<Selection>{{TVN_SELCHANGING, TVC_UNKNOWN, a}, {TVN_SELCHANGED, TVC_UNKNOWN, a}}));
  EXPECT_EQ(next(TVGN_CARET), a);

  // Where an item is, the hit test finds it; a click there selects it.
  RECT rect{};
  // TVM_GETITEMRECT reads the item's handle from the start of the very RECT it then fills. Copying
  // bytes is needed because a 64-bit handle is wider than the left field.
  std::memcpy(&rect, &b, sizeof b);
  ASSERT_TRUE(SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)));
  TVHITTESTINFO hit{POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, 0, nullptr};
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), b);
  EXPECT_EQ(hit.flags, TVHT_ONITEMLABEL);
  selections.clear();
  auto* widget = qobject_cast<QTreeWidget*>(plat::HostOf(tree)->content());
  // The hit test works in the tree's client coordinates, QTest in those of the viewport, so the
  // viewport's offset is taken off.
  const QPoint inViewport = QPoint(hit.pt.x, hit.pt.y) - widget->viewport()->pos();
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, inViewport);
  EXPECT_EQ(selections, (std::vector<Selection>{{TVN_SELCHANGING, TVC_BYMOUSE, b}, {TVN_SELCHANGED, TVC_BYMOUSE, b}}));
  EXPECT_EQ(parent.notifications().back(), NM_CLICK);

  // A parent that answers TVN_SELCHANGING keeps the selection.
  veto = true;
  selections.clear();
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
  EXPECT_EQ(next(TVGN_CARET), b);
  // Only TVN_SELCHANGING arrived; a refused change is not followed by TVN_SELCHANGED.
  EXPECT_EQ(selections.size(), 1u);
  veto = false;

  EXPECT_EQ(next(TVGN_NEXTVISIBLE, a), b);  // collapsed
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a));
  EXPECT_EQ(parent.notifications().back(), TVN_ITEMEXPANDED);
  EXPECT_EQ(next(TVGN_NEXTVISIBLE, a), sub);
  EXPECT_EQ(next(TVGN_FIRSTVISIBLE), a);
  EXPECT_EQ(next(TVGN_LASTVISIBLE), b);
  EXPECT_GE(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0), 3);
}

// What a subclass painting over the tree relies on.
class TreePainting : public Tree {
 protected:
  // The base SetUp has to run first, as it creates the tree that the inserts go to.
  void SetUp() override {
    Tree::SetUp();
    root = insert(TVI_ROOT, TVI_LAST, "root");
    child = insert(root, TVI_LAST, "a longer child");
    other = insert(TVI_ROOT, TVI_LAST, "other");
    ASSERT_TRUE(root && child && other);
    uitest::WaitFor([] { return true; });
  }
  // Asks for the label alone or for the whole row. Four times -1 means that the control gave no
  // rectangle for the item.
  RECT itemRect(HTREEITEM item, BOOL textOnly) {
    RECT rect{};
    std::memcpy(&rect, &item, sizeof item);
    if (!SendMessage(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&rect))) return RECT{-1, -1, -1, -1};
    return rect;
  }
  QTreeWidget* widget() { return qobject_cast<QTreeWidget*>(plat::HostOf(tree)->content()); }
  // Counts the WM_PAINT messages that reach the subclass, for `change`.
  int paintsAfter(const std::function<void()>& change) {
    // Uses up paints left from earlier steps, so the count covers the change alone. The change may
    // set the count back to 0 again after preparations of its own.
    Pump();
    paints = 0;
    change();
    Pump();
    return paints;
  }
  // Takes turns between the test support's pump and the thread's message queue, since handling one
  // can put new work into the other. The fixed five rounds keep a window that goes on repainting
  // from holding the test forever.
  static void Pump() {
    MSG msg;
    for (int round = 0; round < 5; ++round) {
      uitest::Pump();
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
  }
  // A window procedure gets no fixture pointer, so this and the two variables it uses are static.
  // A WM_PAINT with a context in wParam asks for drawing into that context and is not counted.
  static LRESULT Counting(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && !wParam) ++paints;
    return CallWindowProc(original, hwnd, message, wParam, lParam);
  }

  HTREEITEM root = nullptr, child = nullptr, other = nullptr;
  static inline int paints = 0;
  static inline WNDPROC original = nullptr;
};

TEST_F(TreePainting, DrawsItsLookIntoTheContextGivenWithPaint) {
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(other));
  auto surface = plat::GdiSurface::Create(200, 200);
  HDC dc = plat::CreateSurfaceDC(surface);
  SendMessage(tree, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  // The pixels belong to the surface and can still be read once its context is gone.
  DeleteDC(dc);
  // The selected item's text lies on the highlight, the other rows on the
  // tree's base colour, as the Qt tree draws them itself.
  const QImage expected = widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const RECT selected = itemRect(other, TRUE);
  const RECT plain = itemRect(root, FALSE);
  // The image is read under the surface's lock, which has to last until the final comparison.
  std::lock_guard lock(surface->mutex());
  const QImage& drawn = surface->image();
  // The points lie just inside corners, where background is to be expected and not letters: two on
  // the selected label, one at the right end of the root's row.
  for (const POINT p : {POINT{selected.left + 1, selected.top + 1}, POINT{plain.right - 2, plain.top + 1},
                        POINT{selected.right - 2, selected.bottom - 2}})
    EXPECT_EQ(drawn.pixel(p.x, p.y), expected.pixel(p.x, p.y)) << p.x << "," << p.y;
  // Without this check the comparison could pass on a single flat colour, with no highlight drawn
  // at all.
  EXPECT_NE(drawn.pixel(selected.left + 1, selected.top + 1), drawn.pixel(plain.right - 2, plain.top + 1));
}

TEST_F(TreePainting, EveryChangeOfTheLookReachesASubclassAsPaint) {
  // Counting forwards to this saved procedure, and the end of the test puts it back.
  original = reinterpret_cast<WNDPROC>(SetWindowLongPtr(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Counting)));
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"expand", [&] { SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root)); }},
      {"collapse", [&] { SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(root)); }},
      {"select", [&] { SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(other)); }},
      {"insert", [&] { insert(TVI_ROOT, TVI_LAST, "more"); }},
      {"delete", [&] { SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(other)); }},
      {"invalidate", [&] { InvalidateRect(tree, nullptr, FALSE); }},
      {"resize", [&] { MoveWindow(tree, 0, 0, 180, 120, TRUE); }},
      {"scroll", [&] {
         // The bar can move only if the rows overflow the view. Inserting them paints too, so
         // those paints are pumped through and the count is reset before the scroll itself.
         for (int i = 0; i < 30; ++i) insert(TVI_ROOT, TVI_LAST, "filler");
         Pump();
         paints = 0;
         widget()->verticalScrollBar()->setValue(widget()->verticalScrollBar()->maximum());
       }},
      {"delete all", [&] { SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)); }},
  };
  // The cases share one tree and build on each other: collapse needs the root expanded before it,
  // and delete removes the item that select has chosen. One change may cause several paints, hence
  // the lower bound.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_GE(paintsAfter(c.change), 1);
  }
  // Nothing changed: no paint.
  EXPECT_EQ(paintsAfter([] {}), 0);
  SetWindowLongPtr(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
}

TEST_F(TreePainting, AnswersItsFontAndTextRectangles) {
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessage(tree, WM_GETFONT, 0, 0)), GetStockObject(DEFAULT_GUI_FONT));
  // The LOGFONT is static so that the pointer stays valid after the lambda returns. A negative
  // height asks for the height of the characters, not of the cell.
  HFONT font = CreateFontIndirect([] {
    static LOGFONT lf{};
    lf.lfHeight = -14;
    return &lf;
  }());
  SendMessage(tree, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(tree, WM_GETFONT, 0, 0)), font);

  // The child has a row to measure only while the root is expanded.
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  const RECT rootText = itemRect(root, TRUE), rootRow = itemRect(root, FALSE);
  const RECT childText = itemRect(child, TRUE), otherText = itemRect(other, TRUE);
  EXPECT_EQ(rootRow.left, widget()->viewport()->x());  // the whole row
  EXPECT_EQ(rootText.top, rootRow.top);
  EXPECT_EQ(rootText.bottom, rootRow.bottom);
  EXPECT_GT(rootText.left, 0);  // past the expand button
  EXPECT_LT(rootText.right, rootRow.right);
  // One level deeper means exactly one indentation further right.
  EXPECT_EQ(childText.left - rootText.left, widget()->indentation());
  EXPECT_GT(childText.right - childText.left, otherText.right - otherText.left);  // as wide as its text
  // Rows follow each other without a gap.
  EXPECT_EQ(childText.top, rootText.bottom);
  // The tree has to let go of the font before it is deleted, or it would keep a dead handle.
  SendMessage(tree, WM_SETFONT, 0, FALSE);
  DeleteObject(font);
}

TEST_F(TreePainting, HitTestTellsWhereInTheRow) {
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  const RECT rootText = itemRect(root, TRUE), childText = itemRect(child, TRUE);
  // The button sits in the indentation just left of a label, so half an indentation to the left
  // hits its middle. For the child that spot is plain indent, and more than a whole indentation to
  // the left lies in its parent's column.
  const int indent = widget()->indentation();
  const int rootMid = (rootText.top + rootText.bottom) / 2, childMid = (childText.top + childText.bottom) / 2;
  const struct {
    POINT at;
    HTREEITEM item;
    UINT flags;
  } cases[] = {
      {{rootText.left + 2, rootMid}, root, TVHT_ONITEMLABEL},
      {{rootText.left - indent / 2, rootMid}, root, TVHT_ONITEMBUTTON},
      {{rootText.right + 5, rootMid}, root, TVHT_ONITEMRIGHT},
      {{childText.left - indent / 2, childMid}, child, TVHT_ONITEMINDENT},  // no children: no button
      {{childText.left - indent - 2, childMid}, child, TVHT_ONITEMINDENT},
      {{childText.left + 1, childMid}, child, TVHT_ONITEMLABEL},
      {{5, 190}, nullptr, TVHT_NOWHERE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    TVHITTESTINFO hit{c.at, 0, nullptr};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), c.item);
    // The item comes back twice, as the result and in the structure, and both must agree.
    EXPECT_EQ(hit.hItem, c.item);
    EXPECT_EQ(hit.flags, c.flags);
  }
}

TEST_F(TreePainting, AClickOnTheExpandButtonIsReportedAfterItExpands) {
  const RECT rootText = itemRect(root, TRUE);
  const QPoint button(rootText.left - widget()->indentation() / 2, (rootText.top + rootText.bottom) / 2);
  bool expandedAtClick = false;
  // Takes the place of the handler from SetUp, so selections records nothing here. It asks the
  // tree from inside the notification, which shows whether the root was already expanded at that
  // moment.
  parent.react = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == NM_CLICK)
      expandedAtClick = next(TVGN_NEXTVISIBLE, root) == child;
    return std::nullopt;
  };
  parent.clear();
  QTest::mouseClick(widget()->viewport(), Qt::LeftButton, {}, button - widget()->viewport()->pos());
  const std::vector<UINT> codes = parent.notifications();
  // Expanding must neither swallow the click notification nor send it twice.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), NM_CLICK), 1);
  EXPECT_TRUE(expandedAtClick);
  EXPECT_EQ(next(TVGN_CARET), nullptr);  // the tree itself selects nothing there
}

}  // namespace
