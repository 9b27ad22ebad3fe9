// Tabs in list box and list view texts are drawn at their tab stops: the
// pixels of each column start where the stop, in the dialog's units, says.
#include <QAbstractItemView>
#include <QImage>
#include <QListWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_widget.h"
#include "testing/ui_test_support.h"

namespace {

constexpr int kList = 50;

INT_PTR Proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// The x of the first dark pixel of each run of ink in the row of `item`,
// runs being parted by at least `gap` blank columns.
std::vector<int> InkRuns(QAbstractItemView* view, const QRect& item, int gap = 6) {
  const QImage image = view->viewport()->grab().toImage();
  std::vector<int> starts;
  int blank = gap;
  for (int x = item.left(); x <= item.right() && x < image.width(); ++x) {
    bool ink = false;
    for (int y = item.top(); y <= item.bottom() && y < image.height() && !ink; ++y)
      ink = qGray(image.pixel(x, y)) < 128;
    if (ink && blank >= gap) starts.push_back(x);
    blank = ink ? 0 : blank + 1;
  }
  return starts;
}

// A shown dialog whose one control, of class `cls`, fills it.
HWND OneControlDialog(const char* cls, DWORD style, int pointSize = 8) {
  plat::DialogTemplate t;
  t.style |= WS_VISIBLE;
  t.pointSize = pointSize;
  t.cx = 300;
  t.cy = 80;
  t.items = {{cls, "", kList, WS_VISIBLE | WS_BORDER | style, 4, 4, 290, 70}};
  return CreateDialogIndirectParam(nullptr, &t, nullptr, &Proc, 0);
}

// Dialog units to pixels in `dialog`.
int Pixels(HWND dialog, int units) {
  RECT r{units, 0, 0, 0};
  MapDialogRect(dialog, &r);
  return r.left;
}

struct StopCase {
  const char* name;
  int pointSize;             // the dialog's font
  std::vector<int> stops;    // LB_SETTABSTOPS; none sent when `send` is false
  bool send;
  const char* text;          // columns of the same letter, so that glyph starts compare
  std::vector<int> columns;  // where the second and further columns start, dialog units
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

const StopCase kCases[] = {
    {"StopsAtZeroAnd120", 8, {0, 120}, true, "M\tM", {120}},
    {"FirstStopPastTheText", 8, {8, 60}, true, "MMMMMM\tM", {60}},
    {"OneStopIsAnInterval", 8, {40}, true, "M\tM\tM", {40, 80}},
    {"NoStopsAreEvery32", 8, {}, true, "M\tM", {32}},
    {"UnsetAreEvery32", 8, {}, false, "M\tM", {32}},
    {"LargerDialogFontWidensTheStops", 12, {0, 120}, true, "M\tM", {120}},
};

class ListTabStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(ListTabStops, ColumnsStartAtTheStops) {
  const StopCase& c = GetParam();
  const HWND dialog = OneControlDialog(WC_LISTBOX, LBS_USETABSTOPS, c.pointSize);
  ASSERT_NE(dialog, nullptr);
  const HWND list = GetDlgItem(dialog, kList);
  if (c.send) {
    EXPECT_EQ(SendMessage(list, LB_SETTABSTOPS, c.stops.size(), reinterpret_cast<LPARAM>(c.stops.data())), TRUE);
  }
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.text));
  uitest::Pump();
  auto* view = qobject_cast<QListWidget*>(plat::HostOf(list)->content());
  ASSERT_NE(view, nullptr);
  const std::vector<int> runs = InkRuns(view, view->visualItemRect(view->item(0)));
  ASSERT_EQ(runs.size(), c.columns.size() + 1);
  for (std::size_t i = 0; i < c.columns.size(); ++i)
    EXPECT_EQ(runs[i + 1] - runs[0], Pixels(dialog, c.columns[i])) << "column " << i + 1;
  char text[32];
  SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, c.text) << "the item keeps its tabs";
  DestroyWindow(dialog);
}

INSTANTIATE_TEST_SUITE_P(Stops, ListTabStops, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A list view cell's tab goes to the default stop.
TEST(ListViewTabStops, ACellsTabGoesToTheDefaultStop) {
  const HWND dialog = OneControlDialog(WC_LISTVIEW, LVS_REPORT);
  ASSERT_NE(dialog, nullptr);
  const HWND list = GetDlgItem(dialog, kList);
  LVCOLUMN column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<char*>("Name");
  column.cx = 300;
  SendMessage(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
  LVITEM item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<char*>("M\tM");
  SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
  uitest::Pump();
  auto* view = qobject_cast<QTableWidget*>(plat::HostOf(list)->content());
  ASSERT_NE(view, nullptr);
  const std::vector<int> runs = InkRuns(view, view->visualItemRect(view->item(0, 0)));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1] - runs[0], Pixels(dialog, 32));
  DestroyWindow(dialog);
}

}  // namespace
