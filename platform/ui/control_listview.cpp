// List view in report mode (a QTableWidget with one row per item).
//
// Each item keeps the exact bytes of its texts and its data value. A change
// of an item's selected or focused state, by the user or by
// LVM_SETITEMSTATE, is reported with LVN_ITEMCHANGED (one per item, with the
// old and new state); a click and a double click with NM_CLICK and
// NM_DBLCLK. Tabs in a text are drawn at the default tab stops (every 32
// dialog units; see TabbedTextDelegate).
#include <cstring>

#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>

#include "platform/base/cp1252.h"
#include "platform/ui/controls.h"
#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

// Model of one item, kept beside the table because the widget holds only converted text. `texts`
// has to stay as long as `headers_`, and a Row's index in `rows_` is its table row.
struct Row {
  std::vector<std::string> texts;  // one per column
  LPARAM param = 0;
  // Baseline for the next comparison only; the live state is read from Qt by stateOf().
  UINT state = 0;  // LVIS_SELECTED | LVIS_FOCUSED as last reported
};

// Answers the list view messages from two structures that are changed in step: `rows_` and
// `headers_` hold what the program stored, the table shows it and owns selection and focus.
// Messages enter through handle(), which checks indexes before calling the helpers, since textOf()
// and the table calls rely on that. User input arrives through Qt signals, and both paths meet in
// reportStates(), which compares Qt's state with the one last reported for each row and notifies
// the parent of the differences. Inserting and deleting items runs under Quiet, so that no
// comparison happens while table and `rows_` disagree.
class ListViewControl : public Control {
 public:
  ListViewControl(HWND hwnd, const CREATESTRUCT& create) : hwnd_(hwnd) {
    const DWORD style = static_cast<DWORD>(create.style);
    table_ = new QTableWidget();
    setWidget(table_);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setVisible(!(style & LVS_NOCOLUMNHEADER));
    table_->horizontalHeader()->setStretchLastSection(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                      : QAbstractItemView::ExtendedSelection);
    // Without in-place editing, a cell cannot drift away from the bytes kept in `rows_`.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setItemDelegate(new TabbedTextDelegate(hwnd, table_));
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    applyExtendedStyle();
    // `guard_` is the context object of the connections and of the timer below, so its destruction
    // ends them and no lambda runs with a dangling `this`.
    QObject::connect(table_, &QTableWidget::itemSelectionChanged, &guard_, [this] { reportStates(); });
    // Qt moves the focus before the selection; a focus change alone is
    // reported once the event that caused it is over.
    QObject::connect(table_, &QTableWidget::currentCellChanged, &guard_, [this] {
      QTimer::singleShot(0, &guard_, [this] { reportStates(); });
    });
    QObject::connect(table_, &QTableWidget::cellClicked, &guard_, [this](int row, int column) {
      activate(NM_CLICK, row, column);
    });
    QObject::connect(table_, &QTableWidget::cellDoubleClicked, &guard_, [this](int row, int column) {
      activate(NM_DBLCLK, row, column);
    });
    // Qt passes the logical section here, so the number still matches `headers_` after the user
    // has dragged columns into another order.
    QObject::connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, &guard_, [this](int column) {
      NMLISTVIEW payload{};
      payload.iItem = -1;
      payload.iSubItem = column;
      NotifyParent(hwnd_, &payload, LVN_COLUMNCLICK);
    });
  }

  bool handle(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // The QPointer turns null when Qt destroys the widget; messages arriving later are left
    // unhandled.
    if (!table_) return false;
    // The signed conversion brings back -1, which LVM_SETITEMSTATE takes as every item and the two
    // searches take as "from the first item".
    const int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    auto* item = reinterpret_cast<LVITEM*>(lParam);
    switch (message) {
      case LVM_INSERTCOLUMN:
        *result = insertColumn(index, reinterpret_cast<const LVCOLUMN*>(lParam));
        return true;
      case LVM_DELETECOLUMN:
        if (index < 0 || index >= columns()) return answer(result, FALSE);
        table_->removeColumn(index);
        headers_.erase(headers_.begin() + index);
        for (Row& row : rows_) row.texts.erase(row.texts.begin() + index);
        return answer(result, TRUE);
      case LVM_GETCOLUMN: {
        auto* column = reinterpret_cast<LVCOLUMN*>(lParam);
        if (!column || index < 0 || index >= columns()) return answer(result, FALSE);
        if (column->mask & LVCF_WIDTH) column->cx = table_->columnWidth(index);
        if (column->mask & LVCF_TEXT) CopyOut(headers_[static_cast<std::size_t>(index)], column->pszText, column->cchTextMax);
        if (column->mask & LVCF_SUBITEM) column->iSubItem = index;
        return answer(result, TRUE);
      }
      case LVM_GETCOLUMNWIDTH:
        return answer(result, index >= 0 && index < columns() ? table_->columnWidth(index) : 0);
      case LVM_SETCOLUMNWIDTH:
        if (index < 0 || index >= columns()) return answer(result, FALSE);
        // The width is the low word, sign-extended: 0xFFFF becomes -1 (LVSCW_AUTOSIZE) and 0xFFFE
        // becomes -2 (LVSCW_AUTOSIZE_USEHEADER). Without the 16-bit step they would read as 65535
        // and 65534 pixels.
        setColumnWidth(index, static_cast<int>(static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam)))));
        return answer(result, TRUE);
      case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = extended_;
        // A zero mask replaces the whole style; otherwise only masked bits change. With style
        // 0x01, mask 0x10 and value 0x10 the result is 0x11, and the answer is the old 0x01.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
        extended_ = (extended_ & ~mask) | (static_cast<DWORD>(lParam) & mask);
        applyExtendedStyle();
        return answer(result, old);
      }
      case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return answer(result, extended_);
      case LVM_GETITEMCOUNT:
        return answer(result, count());
      case LVM_INSERTITEM:
        return answer(result, item ? insertItem(*item) : -1);
      case LVM_SETITEM:
        return answer(result, item && setItem(item->iItem, *item) ? TRUE : FALSE);
      case LVM_SETITEMTEXT:
        if (!item || !valid(index)) return answer(result, FALSE);
        // This message defines only iSubItem and pszText, so whatever the caller left in the mask
        // is overwritten before setItem() reads it.
        item->mask = LVIF_TEXT;
        return answer(result, setItem(index, *item) ? TRUE : FALSE);
      case LVM_GETITEM:
        return answer(result, item && getItem(item->iItem, *item) ? TRUE : FALSE);
      case LVM_GETITEMTEXT:
        if (!item || !valid(index) || item->iSubItem < 0 || item->iSubItem >= columns()) return answer(result, 0);
        return answer(result, CopyOut(textOf(index, item->iSubItem), item->pszText, item->cchTextMax));
      case LVM_SETITEMSTATE:
        if (!item || (index != -1 && !valid(index))) return answer(result, FALSE);
        setState(index, item->state, item->stateMask);
        return answer(result, TRUE);
      case LVM_GETITEMSTATE:
        return answer(result, valid(index) ? static_cast<LRESULT>(stateOf(index) & static_cast<UINT>(lParam)) : 0);
      case LVM_GETSELECTEDCOUNT: {
        int selected = 0;
        for (int i = 0; i < count(); ++i) selected += (stateOf(i) & LVIS_SELECTED) ? 1 : 0;
        return answer(result, selected);
      }
      case LVM_GETNEXTITEM:
        return answer(result, nextItem(index, static_cast<UINT>(lParam)));
      case LVM_FINDITEM:
        return answer(result, find(index, reinterpret_cast<const LVFINDINFO*>(lParam)));
      case LVM_DELETEITEM:
        if (!valid(index)) return answer(result, FALSE);
        {
          // The block makes Quiet end after both removals. Its destructor reads the state of each
          // row, which needs the table and `rows_` to have the same length again.
          const Quiet quiet(this);
          table_->removeRow(index);
          rows_.erase(rows_.begin() + index);
        }
        return answer(result, TRUE);
      case LVM_DELETEALLITEMS: {
        const Quiet quiet(this);
        table_->setRowCount(0);
        rows_.clear();
        return answer(result, TRUE);
      }
      case LVM_ENSUREVISIBLE:
        if (!valid(index)) return answer(result, FALSE);
        table_->scrollToItem(table_->item(index, 0));
        return answer(result, TRUE);
      default:
        return false;
    }
  }

 private:
  // State changes made while items come and go are not reported.
  struct Quiet {
    explicit Quiet(ListViewControl* control) : control(control) { ++control->quiet_; }
    ~Quiet() {
      if (--control->quiet_ == 0) control->resyncStates();
    }
    ListViewControl* control;
  };

  static bool answer(LRESULT* result, LRESULT value) {
    *result = value;
    return true;
  }

  // Copies at most size - 1 bytes, always ends the buffer with a NUL and returns the length
  // without it. "Report" into a buffer of 5 gives "Repo" and 4. A null buffer or a size below 1
  // copies nothing.
  static int CopyOut(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const int n = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
  }

  int count() const { return static_cast<int>(rows_.size()); }
  int columns() const { return static_cast<int>(headers_.size()); }
  bool valid(int index) const { return index >= 0 && index < count(); }
  const std::string& textOf(int row, int column) const {
    return rows_[static_cast<std::size_t>(row)].texts[static_cast<std::size_t>(column)];
  }

  // These two bits are the ones that change the widget; the others are just stored and handed back
  // on request.
  void applyExtendedStyle() {
    table_->setShowGrid((extended_ & LVS_EX_GRIDLINES) != 0);
    table_->horizontalHeader()->setSectionsMovable((extended_ & LVS_EX_HEADERDRAGDROP) != 0);
  }

  Qt::Alignment alignment(int column) const {
    const int fmt = formats_[static_cast<std::size_t>(column)];
    return Qt::AlignVCenter | (fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
  }

  int insertColumn(int index, const LVCOLUMN* column) {
    if (!column || index < 0) return -1;
    // An index past the end appends: 9 with three columns becomes 3, which is also the returned
    // position.
    const int at = std::min(index, columns());
    const std::string header = (column->mask & LVCF_TEXT) && column->pszText ? column->pszText : "";
    headers_.insert(headers_.begin() + at, header);
    // The low two bits hold the justification; masking drops other format flags, which would
    // defeat the equality tests in alignment().
    formats_.insert(formats_.begin() + at, (column->mask & LVCF_FMT) ? column->fmt & 3 : LVCFMT_LEFT);
    // Every row gets its empty text before showText() runs below, because that reads the new
    // column from `texts`.
    for (Row& row : rows_) row.texts.insert(row.texts.begin() + at, std::string());
    table_->insertColumn(at);
    auto* headerItem = new QTableWidgetItem(ToQt(header));
    headerItem->setTextAlignment(alignment(at));
    table_->setHorizontalHeaderItem(at, headerItem);
    for (int row = 0; row < count(); ++row) showText(row, at);
    table_->setColumnWidth(at, (column->mask & LVCF_WIDTH) ? column->cx : 100);
    return at;
  }

  // LVSCW_AUTOSIZE fits the texts, LVSCW_AUTOSIZE_USEHEADER the header as well.
  void setColumnWidth(int column, int width) {
    // Both special widths are negative, so they must be recognised before the clamp to 0 at the
    // end. Texts of 40 and 90 pixels give 102 with the padding; a header hint of 120 raises that
    // to 120 for LVSCW_AUTOSIZE_USEHEADER only.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
      const QFontMetrics metrics = table_->fontMetrics();
      constexpr int kPadding = 12;
      int fit = 0;
      for (int row = 0; row < count(); ++row)
        fit = std::max(fit, metrics.horizontalAdvance(ToQt(textOf(row, column))) + kPadding);
      if (width == LVSCW_AUTOSIZE_USEHEADER)
        fit = std::max(fit, table_->horizontalHeader()->sectionSizeHint(column));
      width = fit;
    }
    table_->setColumnWidth(column, std::max(width, 0));
  }

  void showText(int row, int column) {
    auto* cell = new QTableWidgetItem(ToQt(textOf(row, column)));
    cell->setTextAlignment(alignment(column));
    // The table takes ownership of the cell and deletes the one it replaces.
    table_->setItem(row, column, cell);
  }

  // Returns the position really used, which is the item count when iItem lies beyond the end, or
  // -1 for a subitem or a negative index.
  int insertItem(const LVITEM& item) {
    if (item.iSubItem != 0 || item.iItem < 0) return -1;
    const int at = std::min(item.iItem, count());
    {
      const Quiet quiet(this);
      Row row;
      row.texts.resize(headers_.size());
      // With no columns there is no slot for a text, so it is dropped while the item itself is
      // still added.
      if ((item.mask & LVIF_TEXT) && item.pszText && !row.texts.empty()) row.texts[0] = item.pszText;
      if (item.mask & LVIF_PARAM) row.param = item.lParam;
      rows_.insert(rows_.begin() + at, std::move(row));
      table_->insertRow(at);
      for (int column = 0; column < columns(); ++column) showText(at, column);
    }
    // Runs after the Quiet scope has closed, so an initial selection or focus is reported to the
    // parent as a change from 0.
    if ((item.mask & LVIF_STATE) && item.stateMask) setState(at, item.state, item.stateMask);
    return at;
  }

  bool setItem(int index, const LVITEM& item) {
    // The max() keeps subitem 0 valid in a list without columns, so data value and state can still
    // be set there.
    if (!valid(index) || item.iSubItem < 0 || item.iSubItem >= std::max(columns(), 1)) return false;
    Row& row = rows_[static_cast<std::size_t>(index)];
    if ((item.mask & LVIF_TEXT) && item.iSubItem < columns()) {
      row.texts[static_cast<std::size_t>(item.iSubItem)] = item.pszText ? item.pszText : "";
      showText(index, item.iSubItem);
    }
    if ((item.mask & LVIF_PARAM) && item.iSubItem == 0) row.param = item.lParam;
    // State comes last: its notification then carries the new data value. The parent may alter the
    // list while handling it, so `row` must not be used after this call.
    if ((item.mask & LVIF_STATE) && item.iSubItem == 0) setState(index, item.state, item.stateMask);
    return true;
  }

  bool getItem(int index, LVITEM& item) const {
    if (!valid(index) || item.iSubItem < 0 || item.iSubItem >= std::max(columns(), 1)) return false;
    if ((item.mask & LVIF_TEXT) && item.iSubItem < columns())
      CopyOut(textOf(index, item.iSubItem), item.pszText, item.cchTextMax);
    if (item.mask & LVIF_PARAM) item.lParam = rows_[static_cast<std::size_t>(index)].param;
    if (item.mask & LVIF_STATE) item.state = stateOf(index) & item.stateMask;
    return true;
  }

  // Asks Qt each time, so the answer is current even inside a notification, when Row::state of
  // later rows may still be old.
  UINT stateOf(int row) const {
    UINT state = 0;
    if (table_->selectionModel()->isRowSelected(row, QModelIndex())) state |= LVIS_SELECTED;
    if (table_->currentRow() == row) state |= LVIS_FOCUSED;
    return state;
  }

  // Sets the selected and focused bits of one item (-1: every item); the
  // changes are reported as the user's are.
  void setState(int index, UINT state, UINT mask) {
    QItemSelectionModel* selection = table_->selectionModel();
    for (int row = (index == -1 ? 0 : index); row < (index == -1 ? count() : index + 1); ++row) {
      const QModelIndex cell = table_->model()->index(row, 0);
      if (mask & LVIS_SELECTED) {
        const bool on = (state & LVIS_SELECTED) != 0;
        // The selection model does not enforce the view's single selection mode for calls made in
        // code, so the previous selection is cleared here.
        if (on && (table_->selectionMode() == QAbstractItemView::SingleSelection))
          selection->select(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
          selection->select(cell, (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                      QItemSelectionModel::Rows);
      }
      if (mask & LVIS_FOCUSED) {
        // NoUpdate moves the current cell without altering the selection; an invalid index takes
        // the focus away altogether.
        if (state & LVIS_FOCUSED)
          selection->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
        else if (table_->currentRow() == row)
          selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
      }
    }
    // Reports focus changes before the message returns instead of leaving them to the timer.
    // States already reported through the selection signal compare equal and are skipped.
    reportStates();
  }

  // Reports every item whose state differs from what was last reported.
  void reportStates() {
    if (quiet_) return;
    for (int row = 0; row < count(); ++row) {
      const UINT now = stateOf(row);
      Row& r = rows_[static_cast<std::size_t>(row)];
      if (now == r.state) continue;
      NMLISTVIEW payload{};
      payload.iItem = row;
      payload.uNewState = now;
      payload.uOldState = r.state;
      payload.uChanged = LVIF_STATE;
      payload.lParam = r.param;
      // Stored before the parent is told, so a nested call caused by its handler does not report
      // the same change again. `r` may dangle after the notification and is fetched anew for each
      // row.
      r.state = now;
      NotifyParent(hwnd_, &payload, LVN_ITEMCHANGED);
      if (!table_ || row >= count()) return;  // the parent changed the list
    }
  }

  void resyncStates() {
    for (int row = 0; row < count(); ++row) rows_[static_cast<std::size_t>(row)].state = stateOf(row);
  }

  void activate(UINT code, int row, int column) {
    NMITEMACTIVATE payload{};
    payload.iItem = row;
    payload.iSubItem = column;
    // The row is checked because the payload reads `rows_`; a position without an item yields zero
    // state and data.
    payload.uNewState = valid(row) ? stateOf(row) : 0;
    payload.lParam = valid(row) ? rows_[static_cast<std::size_t>(row)].param : 0;
    NotifyParent(hwnd_, &payload, code);
  }

  // The search excludes `start` itself, so a caller can walk the selected items by passing each
  // result back in until -1 comes. When both flags are given, an item must satisfy both.
  LRESULT nextItem(int start, UINT flags) const {
    for (int row = start < 0 ? 0 : start + 1; row < count(); ++row) {
      const UINT state = stateOf(row);
      if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) continue;
      if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)) continue;
      return row;
    }
    return -1;
  }

  // LVFI_PARAM by data; LVFI_STRING by the first column's text without
  // regard to case (LVFI_PARTIAL: as a prefix). From the item after `start`.
  LRESULT find(int start, const LVFINDINFO* info) const {
    if (!info) return -1;
    const std::string wanted = info->psz ? info->psz : "";
    for (int row = start < 0 ? 0 : start + 1; row < count(); ++row) {
      // With LVFI_PARAM the string is ignored, even if given.
      if (info->flags & LVFI_PARAM) {
        if (rows_[static_cast<std::size_t>(row)].param == info->lParam) return row;
        continue;
      }
      if (columns() == 0) continue;
      std::string text = textOf(row, 0);
      // Cutting the text to the wanted length turns the prefix test into an equality test:
      // "Report" cut to three letters matches "rep". A text shorter than the prefix stays short
      // and does not match.
      if (info->flags & LVFI_PARTIAL) text.resize(std::min(text.size(), wanted.size()));
      if (CompareNoCase1252(text, wanted) == 0) return row;
    }
    return -1;
  }

  HWND hwnd_;
  QPointer<QTableWidget> table_;
  std::vector<Row> rows_;
  // Header bytes as given; the length of this vector is the column count used by the bounds
  // checks.
  std::vector<std::string> headers_;
  std::vector<int> formats_;
  DWORD extended_ = 0;
  // Nesting depth of Quiet scopes; reportStates() does nothing while it is above 0.
  int quiet_ = 0;
};

}  // namespace

std::unique_ptr<Control> MakeListView(HWND hwnd, const CREATESTRUCT& create) {
  return std::make_unique<ListViewControl>(hwnd, create);
}

}  // namespace plat::ui
