// List box (QListWidget).
//
// Items keep their exact bytes and a data value. LBS_SORT inserts added
// strings in order without regard to case; LB_FINDSTRING matches a prefix
// and LB_FINDSTRINGEXACT a whole string, both without regard to case,
// searching from the item after `start` round to it. Tabs in an item are
// drawn at the tab stops (LBS_USETABSTOPS, LB_SETTABSTOPS; see
// TabbedTextDelegate). LBN_SELCHANGE and LBN_DBLCLK (LBS_NOTIFY) report the
// user's actions only.
// Owner-drawn list boxes (LBS_OWNERDRAWFIXED / VARIABLE) ask their parent
// for the item height with WM_MEASUREITEM (a fixed one once, when it is
// made; a variable one for each item added) and have it draw each item
// with WM_DRAWITEM (ODT_LISTBOX). Without LBS_HASSTRINGS their items have
// no text: the value added is the item's data, and LB_GETTEXT copies it.
#include <algorithm>
#include <cstring>

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/base/cp1252.h"
#include "platform/ui/controls.h"
#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

// The item's display text is a converted QString, so the exact bytes are kept beside it under a
// role of their own; textOf reads these and not the display text.
constexpr int kBytesRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;
// Set by insert for owner-drawn items only; OwnerDrawDelegate::sizeHint reads it back.
constexpr int kHeightRole = Qt::UserRole + 3;
constexpr UINT kDefaultItemHeight = 16;

// Draws each item of an owner-drawn list box through its owner.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  OwnerDrawDelegate(HWND hwnd, QObject* parent) : QStyledItemDelegate(parent), hwnd_(hwnd) {}

  // Translates Qt's state flags into ODS_ flags and passes the owner the row, its data value and
  // its rectangle. QRect::right() and bottom() name the last pixel inside, while a RECT ends one
  // past it, hence the + 1: an item at left 0 and 100 wide has right() 99 and RECT right 100.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect& r = option.rect;
    UINT state = 0;
    if (option.state & QStyle::State_Selected) state |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
    if (!(option.state & QStyle::State_Enabled)) state |= ODS_DISABLED;
    const auto data = static_cast<ULONG_PTR>(index.data(kDataRole).toLongLong());
    DrawOwnerItem(hwnd_, ODT_LISTBOX, static_cast<UINT>(index.row()), ODA_DRAWENTIRE, state,
                  RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, data);
    ShowOwnerDrawing(hwnd_, *painter, r);
  }

  // Answers from the height stored with the item, so a new layout by Qt does not ask the owner
  // again.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(option.rect.width(), index.data(kHeightRole).toInt());
  }

 private:
  HWND hwnd_;
};

// Keeps no item list of its own: a message's item index is the QListWidget row, and texts, data
// and heights live in the items' roles. Everything that changes the selection for the program runs
// under a Quiet, which is what separates it from the user's actions.
class ListBoxControl : public Control {
 public:
  ListBoxControl(HWND hwnd, const CREATESTRUCT& create) : hwnd_(hwnd), style_(static_cast<DWORD>(create.style)) {
    list_ = new QListWidget();
    setWidget(list_);
    // The order of the tests decides when several styles are set: LBS_NOSEL goes before
    // LBS_EXTENDEDSEL, and that before LBS_MULTIPLESEL.
    if (style_ & LBS_NOSEL)
      list_->setSelectionMode(QAbstractItemView::NoSelection);
    else if (style_ & LBS_EXTENDEDSEL)
      list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (style_ & LBS_MULTIPLESEL)
      list_->setSelectionMode(QAbstractItemView::MultiSelection);
    else
      list_->setSelectionMode(QAbstractItemView::SingleSelection);
    if (!(style_ & WS_TABSTOP)) list_->setFocusPolicy(Qt::ClickFocus);
    // Owner drawing goes before tab stops: with both styles tabbed_ stays null, and LB_SETTABSTOPS
    // then only repaints.
    if (ownerDrawn()) {
      list_->setItemDelegate(new OwnerDrawDelegate(hwnd, list_));
      // This asks the parent while WM_CREATE is still running, before ControlProc has stored the
      // control in its record.
      if (style_ & LBS_OWNERDRAWFIXED) itemHeight_ = MeasureOwnerItem(hwnd, ODT_LISTBOX, 0, 0, kDefaultItemHeight);
    } else if (style_ & LBS_USETABSTOPS) {
      tabbed_ = new TabbedTextDelegate(hwnd, list_);
      list_->setItemDelegate(tabbed_);
    }
    // guard_ is the context object of the connection, so the lambda, which uses `this`, is no
    // longer called once guard_ is destroyed.
    QObject::connect(list_, &QListWidget::itemSelectionChanged, &guard_, [this] {
      if (!setting_ && (style_ & LBS_NOTIFY)) NotifyParent(hwnd_, LBN_SELCHANGE);
    });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, &guard_, [this] {
      if (style_ & LBS_NOTIFY) NotifyParent(hwnd_, LBN_DBLCLK);
    });
  }

  // True means the message is answered and *result is set, also when the answer is LB_ERR; false
  // lets ControlProc go on with its input routing and default handling.
  bool handle(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (!list_) return false;
    const int count = list_->count();
    // wParam is read as a signed number so that -1 survives. Its meaning depends on the message:
    // an item for most, the item to start after for the searches, the room in the caller's array
    // for LB_GETSELITEMS.
    const int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    const bool valid = index >= 0 && index < count;
    // Only a pointer to text when hasStrings(); otherwise lParam may be a plain data value, which
    // must not be dereferenced.
    const char* text = reinterpret_cast<const char*>(lParam);
    switch (message) {
      // Sorting needs texts to compare, so items without strings go to the end even with LBS_SORT.
      case LB_ADDSTRING:
        *result = insert((style_ & LBS_SORT) && hasStrings() ? sortedPosition(text) : count, lParam);
        return true;
      // Ignores LBS_SORT. With 3 items, positions 0 to 3 are accepted, -1 appends at 3, and 4
      // gives LB_ERR.
      case LB_INSERTSTRING:
        *result = (index == -1 || valid || index == count) ? insert(index == -1 ? count : index, lParam) : LB_ERR;
        return true;
      case LB_DELETESTRING:
        if (!valid) return error(result);
        {
          // Removing a selected row changes Qt's selection, which must not reach the parent as
          // LBN_SELCHANGE. takeItem hands the item's ownership to the caller, hence the delete.
          const Quiet quiet(this);
          delete list_->takeItem(index);
        }
        *result = list_->count();
        return true;
      case LB_RESETCONTENT: {
        const Quiet quiet(this);
        list_->clear();
        *result = 0;
        return true;
      }
      case LB_GETCOUNT:
        *result = count;
        return true;
      case LB_GETTEXT:
        if (!valid) return error(result);
        if (!hasStrings()) {
          const auto data = static_cast<ULONG_PTR>(list_->item(index)->data(kDataRole).toLongLong());
          if (lParam) std::memcpy(reinterpret_cast<void*>(lParam), &data, sizeof data);
          *result = sizeof data;
          return true;
        }
        {
          const std::string bytes = textOf(index);
          // The message carries no buffer size: the caller must have room for the length
          // LB_GETTEXTLEN reports plus the closing null, which is copied but not counted in the
          // result.
          if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), bytes.c_str(), bytes.size() + 1);
          *result = static_cast<LRESULT>(bytes.size());
        }
        return true;
      case LB_GETTEXTLEN:
        *result = !valid ? LB_ERR : hasStrings() ? static_cast<LRESULT>(textOf(index).size()) : sizeof(ULONG_PTR);
        return true;
      case LB_GETITEMDATA:
        *result = valid ? static_cast<LRESULT>(list_->item(index)->data(kDataRole).toLongLong()) : LB_ERR;
        return true;
      case LB_SETITEMDATA:
        if (!valid) return error(result);
        list_->item(index)->setData(kDataRole, QVariant::fromValue<qlonglong>(lParam));
        *result = TRUE;
        return true;
      case LB_SETCURSEL: {
        if (multiple()) return error(result);
        const Quiet quiet(this);
        // Clearing comes before the index check on purpose: index -1 removes the selection and
        // still answers LB_ERR.
        list_->clearSelection();
        if (!valid) return error(result);
        list_->setCurrentRow(index);
        list_->item(index)->setSelected(true);
        list_->scrollToItem(list_->item(index));
        *result = index;
        return true;
      }
      case LB_GETCURSEL:
        // With multiple selection the answer is the current row, whether selected or not. With
        // single selection the selected item is asked for, because clearSelection leaves Qt's
        // current row in place, and that row would then be reported wrongly.
        if (multiple()) {
          *result = list_->currentRow() >= 0 ? list_->currentRow() : LB_ERR;
        } else {
          const auto selected = list_->selectedItems();
          *result = selected.isEmpty() ? LB_ERR : list_->row(selected.front());
        }
        return true;
      case LB_SETSEL: {
        // wParam: select or not; lParam: the item, -1 for all.
        if (!multiple()) return error(result);
        const int item = static_cast<int>(lParam);
        if (item != -1 && (item < 0 || item >= count)) return error(result);
        const Quiet quiet(this);
        for (int i = 0; i < count; ++i)
          if (item == -1 || i == item) list_->item(i)->setSelected(wParam != 0);
        *result = 0;
        return true;
      }
      case LB_GETSEL:
        *result = valid ? (list_->item(index)->isSelected() ? 1 : 0) : LB_ERR;
        return true;
      case LB_GETSELCOUNT:
        *result = multiple() ? static_cast<LRESULT>(list_->selectedItems().size()) : LB_ERR;
        return true;
      case LB_GETSELITEMS: {
        if (!multiple()) return error(result);
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // `index` is the number of ints the caller's array can hold. With rows 1, 4 and 6 selected
        // and room for 2, the array gets 1 and 4 and the result is 2.
        for (int i = 0; i < count && n < index; ++i)
          if (list_->item(i)->isSelected()) out[n++] = i;
        *result = n;
        return true;
      }
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT:
        *result = find(index, text, message == LB_FINDSTRINGEXACT);
        return true;
      case LB_SELECTSTRING: {
        const LRESULT found = find(index, text, false);
        // Selects through LB_SETCURSEL, so the parent gets no notification. A list with multiple
        // selection only gets the found index back.
        if (found != LB_ERR && !multiple()) handle(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(found), 0, result);
        *result = found;
        return true;
      }
      case LB_SETTABSTOPS: {
        const auto* stops = reinterpret_cast<const int*>(lParam);
        // wParam counts the ints at lParam; a null pointer gives an empty list, which brings back
        // the default interval. Positions are worked out at each paint, so a repaint is enough to
        // show the new stops.
        if (tabbed_) tabbed_->setTabStops(std::vector<int>(stops, stops + (stops ? wParam : 0)));
        list_->viewport()->update();
        *result = TRUE;
        return true;
      }
      case LB_GETTOPINDEX: {
        const QListWidgetItem* top = list_->itemAt(0, 0);
        *result = top ? list_->row(top) : 0;
        return true;
      }
      case LB_SETTOPINDEX:
        if (!valid) return error(result);
        list_->scrollToItem(list_->item(index), QAbstractItemView::PositionAtTop);
        *result = 0;
        return true;
      default:
        return false;
    }
  }

 private:
  // Selection changes made by the program are not reported.
  struct Quiet {
    // The flag is a plain bool, not a counter: an inner Quiet would switch reporting back on when
    // it ends, so scopes must not be nested. Qt emits the selection signal during the change
    // itself, so covering the change is enough.
    explicit Quiet(ListBoxControl* control) : control(control) { control->setting_ = true; }
    ~Quiet() { control->setting_ = false; }
    ListBoxControl* control;
  };

  static bool error(LRESULT* result) {
    *result = LB_ERR;
    return true;
  }

  bool multiple() const { return (style_ & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
  bool ownerDrawn() const { return (style_ & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
  // A list box that is not owner-drawn has strings whether or not LBS_HASSTRINGS is set.
  bool hasStrings() const { return !ownerDrawn() || (style_ & LBS_HASSTRINGS); }

  // The index must be a valid row, since item() returns null for others.
  std::string textOf(int index) const {
    return list_->item(index)->data(kBytesRole).toByteArray().toStdString();
  }

  // The value added is the item's text, or its data for an owner-drawn
  // list box without strings.
  int insert(int position, LPARAM value) {
    const char* text = hasStrings() ? reinterpret_cast<const char*>(value) : nullptr;
    const std::string bytes = text ? text : "";
    auto* item = new QListWidgetItem(ToQt(bytes));
    item->setData(kBytesRole, QByteArray::fromStdString(bytes));
    item->setData(kDataRole, QVariant::fromValue<qlonglong>(hasStrings() ? 0 : value));
    if (ownerDrawn()) {
      // A variable height is asked for with the position the item is about to take. It then stays
      // with the item when later insertions move it.
      const UINT height = (style_ & LBS_OWNERDRAWVARIABLE)
                              ? MeasureOwnerItem(hwnd_, ODT_LISTBOX, static_cast<UINT>(position),
                                                 static_cast<ULONG_PTR>(hasStrings() ? 0 : value), kDefaultItemHeight)
                              : itemHeight_;
      item->setData(kHeightRole, static_cast<int>(height));
    }
    const Quiet quiet(this);
    // Inserted last, with all roles set, because the delegate's sizeHint needs the height as soon
    // as the view lays the item out. The list owns the item from here.
    list_->insertItem(position, item);
    return position;
  }

  // Stops at the first item greater than the text, so equal strings keep the order they were added
  // in: "pear" added to "apple", "Pear" goes to position 2. The result is only in order if the
  // items before it are, which LB_INSERTSTRING can upset.
  int sortedPosition(const char* text) const {
    const std::string bytes = text ? text : "";
    int position = 0;
    while (position < list_->count() && CompareNoCase1252(textOf(position), bytes) <= 0) ++position;
    return position;
  }

  LRESULT find(int start, const char* text, bool exact) const {
    const int count = list_->count();
    if (count == 0) return LB_ERR;
    // Here `text` is the data value itself and `exact` makes no difference.
    if (!hasStrings()) {
      // Items without text are found by their data.
      const int first = (start < 0 || start >= count) ? 0 : start + 1;
      for (int n = 0; n < count; ++n)
        if (list_->item((first + n) % count)->data(kDataRole).toLongLong() == reinterpret_cast<LONG_PTR>(text))
          return (first + n) % count;
      return LB_ERR;
    }
    const std::string wanted = text ? text : "";
    // The start item is looked at last: with 5 items and start 3 the order is 4, 0, 1, 2, 3. A
    // start of -1 or out of range begins at item 0.
    const int first = (start < 0 || start >= count) ? 0 : start + 1;
    for (int n = 0; n < count; ++n) {
      const int i = (first + n) % count;
      std::string item = textOf(i);
      // Cutting the item to the wanted length turns the prefix test into a comparison of wholes:
      // "Pear tree" becomes "Pear" and matches "pear". A shorter item such as "Pe" keeps its
      // length and does not match.
      if (!exact) item.resize(std::min(item.size(), wanted.size()));
      if (CompareNoCase1252(item, wanted) == 0) return i;
    }
    return LB_ERR;
  }

  HWND hwnd_;
  DWORD style_;
  // Becomes null when Qt destroys the widget; handle() then leaves every message alone.
  QPointer<QListWidget> list_;
  bool setting_ = false;
  QPointer<TabbedTextDelegate> tabbed_;  // LBS_USETABSTOPS: draws the tabs at the stops
  UINT itemHeight_ = kDefaultItemHeight;  // LBS_OWNERDRAWFIXED
};

}  // namespace

// ---- texts with tab stops --------------------------------------------------------------

namespace {

// Whether an item's text holds a tab, asked of the model alone: most items
// have none and are drawn as the style draws them.
bool HasTab(const QModelIndex& index) { return index.data(Qt::DisplayRole).toString().contains(QLatin1Char('\t')); }

const QStyle* StyleOf(const QStyleOptionViewItem& opt) {
  return opt.widget ? opt.widget->style() : QApplication::style();
}

// The margin the style keeps on either side of an item's text.
int TextMargin(const QStyleOptionViewItem& opt) {
  // Both paint and sizeHint use this margin; if they differed, the measured width would not fit
  // the drawn text.
  return StyleOf(opt)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
}

}  // namespace

// Converts a horizontal distance by the nearest ancestor that MapDialogRect accepts as a dialog,
// passing it through the rectangle's left edge.
int TabbedTextDelegate::pixels(int dialogUnits) const {
  for (HWND w = GetParent(control_); w; w = GetParent(w)) {
    RECT r{dialogUnits, 0, 0, 0};
    if (MapDialogRect(w, &r)) return r.left;
  }
  // Outside any dialog: the system's base units.
  const int base = LOWORD(static_cast<DWORD>(GetDialogBaseUnits()));
  // A dialog unit is a quarter of the base width; the + 2 rounds to the nearest pixel. With base
  // 7, 10 units give 72 / 4 = 18.
  return (dialogUnits * base + 2) / 4;
}

// Returns the x offset of each piece, then the total width as one extra last entry, which callers
// read with back(). Offsets count from the start of the text.
std::vector<int> TabbedTextDelegate::layout(const QStringList& pieces, const QFontMetrics& metrics) const {
  constexpr int kDefaultInterval = 32;  // dialog units
  // More than one stop: the stops themselves; else a stop every `interval`.
  std::vector<int> stops;
  int interval = 1;
  // A single stop is a repeating interval, not a position; none, or one that is not positive,
  // means the default. The lower limit of 1 keeps the division below from dividing by zero.
  if (stops_.size() > 1)
    for (int stop : stops_) stops.push_back(pixels(stop));
  else
    interval = std::max(pixels(stops_.size() == 1 && stops_[0] > 0 ? stops_[0] : kDefaultInterval), 1);
  std::vector<int> at;
  int x = 0;
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if (i > 0) {
      if (stops.size() > 1) {
        // Takes the first stop in list order beyond x, so the stops are expected in ascending
        // order. With stops at 30 and 100 pixels, a first piece 40 wide sends the next to 100.
        // Past the last stop a tab is as wide as a space.
        const auto next = std::find_if(stops.begin(), stops.end(), [x](int stop) { return stop > x; });
        x = next != stops.end() ? *next : x + metrics.horizontalAdvance(QLatin1Char(' '));
      } else {
        // Moves strictly forward: with interval 64, x = 40 goes to 64, and x = 64 goes to 128.
        x = (x / interval + 1) * interval;
      }
    }
    at.push_back(x);
    x += metrics.horizontalAdvance(pieces[i]);
  }
  at.push_back(x);
  return at;
}

void TabbedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!HasTab(index)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const QWidget* widget = opt.widget;
  const QStyle* style = StyleOf(opt);
  // The text's room as the style lays it out, less the margin it keeps.
  const int margin = TextMargin(opt);
  // Must be asked before opt.text is cleared below, because the style lays out the text's room
  // from the text in the option.
  const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
  const QStringList pieces = opt.text.split(QLatin1Char('\t'));
  // With no text left, the style draws all of the item but its text, which is drawn piece by piece
  // below.
  opt.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);  // background, selection, focus
  const QFontMetrics metrics(opt.font);
  const std::vector<int> at = layout(pieces, metrics);
  int origin = area.left();
  // For an area from 4 that is 100 wide and a text 60 wide, right alignment starts at 104 - 60 =
  // 44, and centring at 4 + 40 / 2 = 24.
  if (opt.displayAlignment & Qt::AlignRight) origin = area.right() + 1 - at.back();
  if (opt.displayAlignment & Qt::AlignHCenter) origin = area.left() + (area.width() - at.back()) / 2;
  // drawText at a point takes the baseline, not the top. In an area 20 high at top 0, a font of
  // height 16 and ascent 12 gives 2 + 12 = 14.
  const int baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
  const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (opt.state & QStyle::State_Active)  ? QPalette::Normal
                                                                           : QPalette::Inactive;
  // The view uses the same painter for the other items, so clip, font and pen are put back
  // afterwards. Intersecting keeps the clip the view has already set.
  painter->save();
  painter->setClipRect(area, Qt::IntersectClip);
  painter->setFont(opt.font);
  painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
  for (qsizetype i = 0; i < pieces.size(); ++i)
    painter->drawText(QPoint(origin + at[static_cast<std::size_t>(i)], baseline), pieces[i]);
  painter->restore();
}

QSize TabbedTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (!HasTab(index)) return size;
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  // Only the width is replaced, by the laid-out total plus the margin on both sides: offsets 0, 64
  // and a total of 94 with margin 3 give 100. The height stays that of the base class.
  size.setWidth(layout(opt.text.split(QLatin1Char('\t')), QFontMetrics(opt.font)).back() + 2 * TextMargin(opt));
  return size;
}

std::unique_ptr<Control> MakeListBox(HWND hwnd, const CREATESTRUCT& create) {
  return std::make_unique<ListBoxControl>(hwnd, create);
}

}  // namespace plat::ui
