// Tree control: items by handle, navigation, selection notifications.
#include <cstring>

#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;

class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    tree = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 0, 200,
                          200, parent.hwnd(), reinterpret_cast<HMENU>(1040), nullptr, nullptr);
    parent.react = [this](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message != WM_NOTIFY) return std::nullopt;
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == TVN_SELCHANGED || header->code == TVN_SELCHANGING) {
        const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
        selections.push_back({header->code, change->action, change->itemNew.hItem});
      }
      if (header->code == TVN_SELCHANGING && veto) return TRUE;
      return 0;
    };
  }
  HTREEITEM insert(HTREEITEM under, HTREEITEM after, const char* text, LPARAM data = 0) {
    TVINSERTSTRUCT insert{};
    insert.hParent = under;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
  }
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
    bool operator==(const Selection&) const = default;
  };
  std::vector<Selection> selections;
  bool veto = false;
  LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 300, 300};
  HWND tree = nullptr;
};

TEST_F(Tree, ItemsByHandleInSortedOrder) {
  const HTREEITEM b = insert(TVI_ROOT, TVI_LAST, "Bravo", 2);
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
  EXPECT_EQ(next(TVGN_PARENT, a), nullptr);
  EXPECT_EQ(text(b), "Bravo");

  TVITEM bold{};
  bold.mask = TVIF_STATE | TVIF_TEXT;
  bold.hItem = b;
  bold.state = TVIS_BOLD;
  bold.stateMask = TVIS_BOLD;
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
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(text(child), "<none>");
  EXPECT_FALSE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  EXPECT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(Tree, SelectionByMessageAndByClickIsReported) {
  const HTREEITEM a = insert(TVI_ROOT, TVI_LAST, "one");
  const HTREEITEM b = insert(TVI_ROOT, TVI_LAST, "two");
  const HTREEITEM sub = insert(a, TVI_LAST, "sub");
  EXPECT_TRUE(SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a)));
  EXPECT_EQ(selections, (std::vector<Selection>{{TVN_SELCHANGING, TVC_UNKNOWN, a}, {TVN_SELCHANGED, TVC_UNKNOWN, a}}));
  EXPECT_EQ(next(TVGN_CARET), a);

  // Where an item is, the hit test finds it; a click there selects it.
  RECT rect{};
  std::memcpy(&rect, &b, sizeof b);
  ASSERT_TRUE(SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)));
  TVHITTESTINFO hit{POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, 0, nullptr};
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), b);
  EXPECT_EQ(hit.flags, TVHT_ONITEM);
  selections.clear();
  auto* widget = qobject_cast<QTreeWidget*>(plat::HostOf(tree)->content());
  const QPoint inViewport = QPoint(hit.pt.x, hit.pt.y) - widget->viewport()->pos();
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, inViewport);
  EXPECT_EQ(selections, (std::vector<Selection>{{TVN_SELCHANGING, TVC_BYMOUSE, b}, {TVN_SELCHANGED, TVC_BYMOUSE, b}}));
  EXPECT_EQ(parent.notifications().back(), NM_CLICK);

  // A parent that answers TVN_SELCHANGING keeps the selection.
  veto = true;
  selections.clear();
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
  EXPECT_EQ(next(TVGN_CARET), b);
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

}  // namespace
