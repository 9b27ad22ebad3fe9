// List view in report mode and slider.
#include <cstring>

#include <QHeaderView>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;

// Creates list views and sliders as children of a logging parent window, drives them by window
// messages and by Qt input, and compares the message results, the Qt widget's state and the
// notifications the parent received. Tests build a control with the fixture, reach the Qt widget
// behind it through its host, and collect list notifications in the fixture's vectors or read
// scroll messages from the parent's log. Both records accumulate, so a test clears them between
// steps whose notifications it wants to see alone.
class ListAndSlider : public ::testing::Test {
 protected:
  HWND make(const char* cls, DWORD style, int id, int width = 300, int height = 150) {
    return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, width, height,
                          parent.hwnd(), reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  }
  template <typename W>
  W* qt(HWND control) {
    return qobject_cast<W*>(plat::HostOf(control)->content());
  }
  void SetUp() override { uitest::Pump(); }

  // The LVN_ITEMCHANGED the parent got: (item, old state, new state).
  std::vector<std::tuple<int, UINT, UINT>> changes;
  std::vector<UINT> codes;
  LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 400, 300};
};

// Fills the list and hands the same handle back, so that creation and filling can be nested in one
// call. The rows carry the item data 100, 101 and 102, which the tests use to tell items apart
// whatever their texts are. Both columns are inserted at the same index, beyond the existing ones,
// so the loop's order becomes the column order.
HWND MakeFileList(ListAndSlider&, HWND list) {
  for (const char* header : {"File Name", "Folder"}) {
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.pszText = const_cast<char*>(header);
    SendMessage(list, LVM_INSERTCOLUMN, 9,
                reinterpret_cast<LPARAM>(&column));
  }
  const char* rows[][2] = {{"LINE1", "/data/a/"}, {"LINE2", "/data/b/"}, {"a much longer file title", "/x/"}};
  for (int i = 0; i < 3; ++i) {
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = const_cast<char*>(rows[i][0]);
    item.lParam = 100 + i;
    EXPECT_EQ(SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), i);
    // The item data belongs to the row, not to a sub-item, so the reused structure is narrowed to
    // the text before it describes column 1.
    item.mask = LVIF_TEXT;
    item.iSubItem = 1;
    item.pszText = const_cast<char*>(rows[i][1]);
    EXPECT_EQ(SendMessage(list, LVM_SETITEMTEXT, i, reinterpret_cast<LPARAM>(&item)), TRUE);
  }
  return list;
}

// The row travels in wParam and the column in iSubItem. The buffer limits a text to 63 characters
// and its terminator, which is enough for the rows used here.
std::string ItemText(HWND list, int item, int column) {
  char buffer[64];
  LVITEM read{};
  read.iSubItem = column;
  read.pszText = buffer;
  read.cchTextMax = sizeof buffer;
  SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&read));
  return buffer;
}

TEST_F(ListAndSlider, ListViewKeepsColumnsTextsAndData) {
  const HWND list = MakeFileList(*this, make(WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS, 1009));
  auto* table = qt<QTableWidget>(list);
  ASSERT_EQ(table->columnCount(), 2);
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "File Name");  // appended: index past the end
  EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(ItemText(list, 1, 0), "LINE2");
  EXPECT_EQ(ItemText(list, 1, 1), "/data/b/");
  EXPECT_EQ(table->item(1, 1)->text(), "/data/b/");
  LVITEM get{};
  get.mask = LVIF_PARAM;
  get.iItem = 2;
  ASSERT_TRUE(SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(get.lParam, 102);

  // Auto-sizing fits the texts; with the header, the header too.
  SendMessage(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
  SendMessage(list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER);
  // Column 0 holds "a much longer file title" while the longest text of column 1 is "/data/a/", so
  // the fitted widths must differ in this direction.
  const LRESULT wide = SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0);
  const LRESULT narrow = SendMessage(list, LVM_GETCOLUMNWIDTH, 1, 0);
  EXPECT_GT(wide, narrow);
  EXPECT_GE(narrow, table->horizontalHeader()->sectionSizeHint(1));
  SendMessage(list, LVM_SETCOLUMNWIDTH, 1, 40);
  EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 1, 0), 40);

  // The search starts after the index in wParam, so -1 includes the first row. The value 101 was
  // given to row 1.
  LVFINDINFO byParam{LVFI_PARAM, nullptr, 101, {}, 0};
  EXPECT_EQ(SendMessage(list, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&byParam)), 1);
  // Case is ignored: "line" is a prefix of both "LINE1" and "LINE2", but starting after row 0
  // leaves row 1 as the first match.
  LVFINDINFO byPrefix{LVFI_STRING | LVFI_PARTIAL, "line", 0, {}, 0};
  EXPECT_EQ(SendMessage(list, LVM_FINDITEM, 0, reinterpret_cast<LPARAM>(&byPrefix)), 1);
  // Without LVFI_PARTIAL the whole text has to match, and no row reads just "line".
  LVFINDINFO whole{LVFI_STRING, "line", 0, {}, 0};
  EXPECT_EQ(SendMessage(list, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&whole)), -1);

  EXPECT_EQ(SendMessage(list, LVM_DELETEITEM, 0, 0), TRUE);
  // The rows below a deleted one move up, so the former row 1 now answers at index 0.
  EXPECT_EQ(ItemText(list, 0, 0), "LINE2");
  EXPECT_EQ(SendMessage(list, LVM_DELETEITEM, 7, 0), FALSE);

  const DWORD extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
  // The result is the style before the call, here none. A zero mask in wParam means that the whole
  // of lParam is applied.
  EXPECT_EQ(SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, extended), 0);
  EXPECT_EQ(SendMessage(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), static_cast<LRESULT>(extended));
  EXPECT_TRUE(table->showGrid());
  EXPECT_TRUE(table->horizontalHeader()->sectionsMovable());
  // With a mask only the named bits change: the grid lines are switched off, the other two styles
  // stay, and the result is still the full earlier set.
  EXPECT_EQ(SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, 0), static_cast<LRESULT>(extended));
  EXPECT_FALSE(table->showGrid());
}

TEST_F(ListAndSlider, ListViewReportsStateChangesByMessageAndByUser) {
  const HWND list = MakeFileList(*this, make(WC_LISTVIEW, LVS_REPORT, 1009));
  parent.react = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_NOTIFY) return std::nullopt;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    codes.push_back(header->code);
    // Each WM_NOTIFY begins with an NMHDR, but what follows depends on the code, so the larger
    // structure is read only for the code known to carry it.
    if (header->code == LVN_ITEMCHANGED) {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
      changes.emplace_back(change->iItem, change->uOldState, change->uNewState);
    }
    return 0;
  };
  EXPECT_TRUE(codes.empty());  // inserting reports nothing
  LVITEM select{};
  // The mask limits the change to the selection bit. Row 1 is therefore selected without taking
  // the focus, and its later deselection shows LVIS_SELECTED alone as the old state.
  select.state = LVIS_SELECTED;
  select.stateMask = LVIS_SELECTED;
  SendMessage(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));
  EXPECT_EQ(changes, (std::vector<std::tuple<int, UINT, UINT>>{{1, 0, LVIS_SELECTED}}));
  EXPECT_EQ(SendMessage(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED), static_cast<LRESULT>(LVIS_SELECTED));

  changes.clear();
  codes.clear();
  auto* table = qt<QTableWidget>(list);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(2, 0)).center());
  // The row losing the selection is reported before the one gaining it, and the clicked row gets
  // selection and focus in a single notification.
  EXPECT_EQ(changes, (std::vector<std::tuple<int, UINT, UINT>>{{1, LVIS_SELECTED, 0},
                                                                {2, 0, LVIS_SELECTED | LVIS_FOCUSED}}));
  // The click itself is reported after the state changes it caused.
  EXPECT_EQ(codes.back(), NM_CLICK);
  // The start index is excluded: from -1 row 2 is found, from row 2 nothing follows, and with
  // LVNI_ALL the item after 0 is 1.
  EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, 2, LVNI_SELECTED), -1);
  EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, 0, LVNI_ALL), 1);

  // Select all, then take the first selected item until none is left.
  SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&select));
  EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 3);
  changes.clear();
  int removed = 0;
  // Each deletion renumbers the rows below it, so the search restarts from -1 every time and
  // deletes index 0 three times. Going on from the last index would skip rows.
  for (LRESULT i; (i = SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) != -1; ++removed)
    SendMessage(list, LVM_DELETEITEM, static_cast<WPARAM>(i), 0);
  EXPECT_EQ(removed, 3);
  EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_TRUE(changes.empty());  // deleting reports no state change
}

TEST_F(ListAndSlider, SliderKeepsRangeAndReportsTheUsersMoves) {
  const HWND slider = make(TRACKBAR_CLASS, TBS_HORZ, 1017, 200, 30);
  auto* qslider = qt<QSlider>(slider);
  ASSERT_NE(qslider, nullptr);
  // The low word is the minimum and the high word the maximum.
  SendMessage(slider, TBM_SETRANGE, TRUE, MAKELPARAM(1, 100));
  EXPECT_EQ(SendMessage(slider, TBM_GETRANGEMIN, 0, 0), 1);
  EXPECT_EQ(SendMessage(slider, TBM_GETRANGEMAX, 0, 0), 100);
  // A position outside the range is clamped to its end: 150 becomes 100.
  SendMessage(slider, TBM_SETPOS, TRUE, 150);
  EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), 100);
  SendMessage(slider, TBM_SETRANGEMAX, TRUE, 200);
  SendMessage(slider, TBM_SETPOS, TRUE, 33);
  // Changes made by message are not reported to the parent, so the log read below holds only the
  // user's moves.
  EXPECT_TRUE(parent.messages({WM_HSCROLL, WM_VSCROLL}).empty());

  // Unpacks the logged WM_HSCROLL messages into pairs of notification code and position. It reads
  // the whole log since the last clear, so each step below clears it first.
  auto scrolls = [&] {
    std::vector<std::pair<WORD, WORD>> out;
    for (const uitest::Entry& e : parent.log())
      if (e.message == WM_HSCROLL) {
        EXPECT_EQ(reinterpret_cast<HWND>(e.lParam), slider);
        out.emplace_back(LOWORD(e.wParam), HIWORD(e.wParam));
      }
    return out;
  };
  using Scrolls = std::vector<std::pair<WORD, WORD>>;
  // One line step takes the position from 33 to 34. The position word is 0 because only the two
  // thumb codes carry a position; for the others the parent has to ask with TBM_GETPOS.
  QTest::keyClick(qslider, Qt::Key_Right);
  EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), 34);
  EXPECT_EQ(scrolls(), (Scrolls{{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}}));
  parent.clear();
  QTest::keyClick(qslider, Qt::Key_Home);
  EXPECT_EQ(scrolls(), (Scrolls{{TB_TOP, 0}, {TB_ENDTRACK, 0}}));
  EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), 1);

  // Dragging the thumb.
  parent.clear();
  // Stands in for pressing the thumb: while the slider is down each new position is a
  // TB_THUMBTRACK, and letting go repeats the last one, 70, as TB_THUMBPOSITION before the end of
  // tracking.
  qslider->setSliderDown(true);
  qslider->setSliderPosition(60);
  qslider->setSliderPosition(70);
  qslider->setSliderDown(false);
  EXPECT_EQ(scrolls(), (Scrolls{{TB_THUMBTRACK, 60}, {TB_THUMBTRACK, 70}, {TB_THUMBPOSITION, 70}, {TB_ENDTRACK, 0}}));

  // A vertical slider reports WM_VSCROLL and has its minimum at the top.
  const HWND vertical = make(TRACKBAR_CLASS, TBS_VERT, 1018, 30, 200);
  parent.clear();
  QTest::keyClick(qt<QSlider>(vertical), Qt::Key_Down);
  EXPECT_EQ(parent.messages({WM_HSCROLL, WM_VSCROLL}), (std::vector<UINT>{WM_VSCROLL, WM_VSCROLL}));
  // The slider starts at 0 and Down raises it to 1, so values grow downwards. Qt draws a vertical
  // slider's minimum at the bottom unless its appearance is inverted.
  EXPECT_EQ(SendMessage(vertical, TBM_GETPOS, 0, 0), 1);
  EXPECT_TRUE(qt<QSlider>(vertical)->invertedAppearance());
}

}  // namespace
