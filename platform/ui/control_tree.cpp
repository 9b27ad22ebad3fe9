// Tree (QTreeWidget). Items are named by handles that stay valid until the
// item is deleted; each keeps the exact bytes of its text and its data.
// A change of the selected item sends TVN_SELCHANGING (non-zero keeps the
// old one) and TVN_SELCHANGED, with TVC_BYMOUSE for a click and
// TVC_UNKNOWN for TVM_SELECTITEM; a left click anywhere sends NM_CLICK
// after the tree acted on it, a double click NM_DBLCLK, and expanding or
// collapsing TVN_ITEMEXPANDED. A subclass may paint over the tree (see
// controls.h): every change of the tree's look asks the window for WM_PAINT.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

#include "platform/base/cp1252.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/surface.h"
#include "platform/messages/message_queue.h"
#include "platform/ui/controls.h"
#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

// Presents a QTreeWidget as a Win32-style tree window. Window messages enter through handle, which
// turns handles into items, reads or changes the Qt tree and writes the answer; Qt signals travel
// the other way, becoming notifications to the parent and paint requests. Each item carries its
// handle, raw text and parameter in its data roles, while items_ maps handles back to items, so
// the two must change together. A counter mutes selection and expansion notifications while the
// control restructures the tree itself.
constexpr int kHandleRole = Qt::UserRole;
// The text as the caller passed it. Reads and sorting use these bytes, not the converted text the
// tree displays, so nothing is lost in a round trip through Unicode.
constexpr int kBytesRole = Qt::UserRole + 1;
constexpr int kParamRole = Qt::UserRole + 2;

// The Qt tree, telling its control of left clicks (after it acted on them)
// and of size changes.
class TreeWidget : public QTreeWidget {
 public:
  std::function<void()> clicked;
  std::function<void()> resized;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The base class goes first, so a handler of the click already sees the new selection or
    // expansion.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && clicked) clicked();
  }
  void resizeEvent(QResizeEvent* event) override {
    QTreeWidget::resizeEvent(event);
    if (resized) resized();
  }
};

class TreeControl : public Control {
 public:
  TreeControl(HWND hwnd, const CREATESTRUCT& create) : hwnd_(hwnd) {
    const DWORD style = static_cast<DWORD>(create.style);
    auto* tree = new TreeWidget();
    tree_ = tree;
    setWidget(tree_);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    // TVS_LINESATROOT is the one style bit read here; without it top-level items get no expand
    // control.
    tree_->setRootIsDecorated((style & TVS_LINESATROOT) != 0);
    tree_->setItemsExpandable(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt runs slots in the order they were connected, so this one, ahead of the repaint slot
    // below, lets the parent hear of a selection change before the paint request goes out. Each
    // connection names guard_ as its context, which is what lets the destructor cut them.
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, &guard_,
                     [this](QTreeWidgetItem* now, QTreeWidgetItem* before) { selectionMoved(now, before); });
    tree->clicked = [this] { plain(NM_CLICK); };
    tree->resized = [this] { lookChanged(); };
    QObject::connect(tree_, &QTreeWidget::itemDoubleClicked, &guard_, [this] { plain(NM_DBLCLK); });
    QObject::connect(tree_, &QTreeWidget::itemExpanded, &guard_, [this](QTreeWidgetItem* item) { expanded(item, TVE_EXPAND); });
    QObject::connect(tree_, &QTreeWidget::itemCollapsed, &guard_, [this](QTreeWidgetItem* item) { expanded(item, TVE_COLLAPSE); });
    // What changes the look: a subclass that paints over it paints again.
    const auto look = [this] { lookChanged(); };
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, &guard_, look);
    QObject::connect(tree_, &QTreeWidget::itemExpanded, &guard_, look);
    QObject::connect(tree_, &QTreeWidget::itemCollapsed, &guard_, look);
    QObject::connect(tree_->verticalScrollBar(), &QScrollBar::valueChanged, &guard_, look);
    QObject::connect(tree_->horizontalScrollBar(), &QScrollBar::valueChanged, &guard_, look);
    QAbstractItemModel* model = tree_->model();
    // The model's signals also fire while notifications are muted, so items inserted or removed by
    // message still lead to a repaint.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &guard_, look);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &guard_, look);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &guard_, look);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, &guard_, look);
  }

  // The widget goes after this object's members: nothing it signals on
  // its way out may reach them.
  ~TreeControl() override {
    auto* tree = dynamic_cast<TreeWidget*>(tree_.data());
    if (!tree) return;
    // Both callbacks capture this object, and the widget outlives it for a moment; an empty
    // function is skipped by the widget's event handlers.
    tree->clicked = nullptr;
    tree->resized = nullptr;
    // The model and the scroll bars are senders in their own right, so disconnecting the tree
    // alone would leave their connections in place.
    for (QObject* sender : {static_cast<QObject*>(tree), static_cast<QObject*>(tree->model()),
                            static_cast<QObject*>(tree->verticalScrollBar()),
                            static_cast<QObject*>(tree->horizontalScrollBar())})
      QObject::disconnect(sender, nullptr, &guard_, nullptr);
  }

  // An explicit InvalidateRect: a subclass that paints over the tree paints
  // again.
  void refreshLook(HWND hwnd) override { plat::InvalidateWindowPaint(hwnd); }

  // Returns true with the answer in result when the message is dealt with here, and false, leaving
  // result untouched, for other messages or once the Qt widget is gone.
  bool handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (!tree_) return false;
    // Only TVM_GETITEM and TVM_SETITEM use this view of lParam; for other messages it may be a
    // handle or another structure and must not be read through this pointer.
    auto* item = reinterpret_cast<TVITEM*>(lParam);
    switch (message) {
      case WM_PAINT:
        if (wParam)
          paintInto(reinterpret_cast<HDC>(wParam));
        else
          ControlRedrawn(hwnd);
        return answer(result, 0);
      case WM_GETFONT: {
        const UiWindow* record = ExistingRecord(hwnd);
        HFONT font = record && record->font ? record->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        return answer(result, reinterpret_cast<LRESULT>(font));
      }
      case TVM_INSERTITEM:
        return answer(result, reinterpret_cast<LRESULT>(insert(reinterpret_cast<const TVINSERTSTRUCT*>(lParam))));
      case TVM_DELETEITEM: {
        const auto target = reinterpret_cast<HTREEITEM>(lParam);
        if (!target || target == TVI_ROOT) {
          // Clearing takes away the current item, which would otherwise reach the parent as a
          // selection change.
          const Quiet quiet(this);
          tree_->clear();
          items_.clear();
          // Asked for by hand because clear() resets the model, and the reset signal is not among
          // those connected. It follows items_.clear() so that lookChanged finds the tree empty.
          lookChanged();
          return answer(result, TRUE);
        }
        QTreeWidgetItem* found = find(target);
        if (!found) return answer(result, FALSE);
        // Must precede the delete: the walk needs living items, and the removal signal then finds
        // items_ already up to date, so deleting the last item counts as an empty tree.
        forget(found);
        {
          const Quiet quiet(this);
          delete found;
        }
        return answer(result, TRUE);
      }
      case TVM_GETCOUNT:
        // Counts items at every depth, including those inside collapsed branches.
        return answer(result, static_cast<LRESULT>(items_.size()));
      case TVM_GETVISIBLECOUNT: {
        // The size hint is -1 when there are no rows; the lower bound of 1 prevents a division by
        // zero or a negative answer. A viewport 200 pixels high with 18-pixel rows gives 11.
        const int row = std::max(tree_->sizeHintForRow(0), 1);
        return answer(result, tree_->viewport()->height() / row);
      }
      case TVM_GETINDENT:
        return answer(result, tree_->indentation());
      case TVM_SETINDENT:
        tree_->setIndentation(static_cast<int>(wParam));
        return answer(result, 0);
      case TVM_GETNEXTITEM:
        // A null or unknown handle becomes a null item, which is enough for the flags that need no
        // starting point, such as TVGN_ROOT and TVGN_CARET; the others then answer 0.
        return answer(result, reinterpret_cast<LRESULT>(handleOf(next(wParam, find(reinterpret_cast<HTREEITEM>(lParam))))));
      case TVM_SELECTITEM: {
        if (wParam != TVGN_CARET) return answer(result, FALSE);
        QTreeWidgetItem* target = find(reinterpret_cast<HTREEITEM>(lParam));
        // A null handle is a valid request for no current item, while an unknown one is refused
        // before it can clear the selection.
        if (lParam && !target) return answer(result, FALSE);
        // Set before the call below, since the signal runs selectionMoved at once and that reports
        // this value as the cause.
        action_ = TVC_UNKNOWN;
        tree_->setCurrentItem(target);
        if (target) target->setSelected(true);
        return answer(result, TRUE);
      }
      case TVM_GETITEM:
        return answer(result, item && get(*item) ? TRUE : FALSE);
      case TVM_SETITEM:
        return answer(result, item && set(*item) ? TRUE : FALSE);
      case TVM_EXPAND: {
        QTreeWidgetItem* target = find(reinterpret_cast<HTREEITEM>(lParam));
        if (!target) return answer(result, FALSE);
        // Any flag other than TVE_EXPAND or TVE_TOGGLE closes the item. Notifications are not
        // muted here, so a real change sends TVN_ITEMEXPANDED, while opening an item that is
        // already open sends nothing.
        const bool open = wParam == TVE_EXPAND || (wParam == TVE_TOGGLE && !target->isExpanded());
        target->setExpanded(open);
        return answer(result, TRUE);
      }
      case TVM_GETITEMRECT: {
        // In: the item's handle in the first bytes of the rectangle. Out:
        // its text (wParam TRUE) or its whole row, in client coordinates.
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect) return answer(result, FALSE);
        HTREEITEM handle;
        // The same memory carries the input and the output, so the handle must be copied out
        // before the rectangle is written.
        std::memcpy(&handle, rect, sizeof handle);
        QTreeWidgetItem* target = find(handle);
        if (!target) return answer(result, FALSE);
        QRect r = wParam ? textRect(target) : tree_->visualItemRect(target);
        // An item inside a collapsed branch has no row and so no rectangle.
        if (r.isEmpty()) return answer(result, FALSE);
        // Qt's row begins after the indentation; the whole row begins at the viewport's left edge.
        if (!wParam) r.setLeft(0);
        // Moves from viewport to client coordinates. QRect's right and bottom are the last pixels
        // inside, RECT's are one past them: left 20 and width 50 give right() 69 and a RECT right
        // of 70.
        r.translate(tree_->viewport()->pos());
        *rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        return answer(result, TRUE);
      }
      case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info) return answer(result, 0);
        hitTest(*info);
        return answer(result, reinterpret_cast<LRESULT>(info->hItem));
      }
      case TVM_SORTCHILDREN: {
        const auto parent = reinterpret_cast<HTREEITEM>(lParam);
        // Top-level items are children of Qt's invisible root, so a null or TVI_ROOT parent sorts
        // them.
        QTreeWidgetItem* target = (!parent || parent == TVI_ROOT) ? tree_->invisibleRootItem() : find(parent);
        if (!target) return answer(result, FALSE);
        sortChildren(target, wParam != 0);
        return answer(result, TRUE);
      }
      case TVM_ENSUREVISIBLE:
        // Scrolling to an item opens its collapsed ancestors, so the parent may get
        // TVN_ITEMEXPANDED before this returns.
        if (QTreeWidgetItem* target = find(reinterpret_cast<HTREEITEM>(lParam))) tree_->scrollToItem(target);
        return answer(result, TRUE);
      default:
        return false;
    }
  }

 private:
  // Mutes selectionMoved and expanded for a scope. It counts rather than sets a flag, so the
  // nested scopes of a recursive sort stay muted until the outermost one ends.
  struct Quiet {
    explicit Quiet(TreeControl* control) : control(control) { ++control->quiet_; }
    ~Quiet() { --control->quiet_; }
    TreeControl* control;
  };

  // The tree's look changed by itself: the window is asked to paint. An
  // empty tree shows its own look at once, as nothing paints over it.
  void lookChanged() {
    // Does not look at quiet_: muting holds back notifications, not repaints.
    if (!IsWindow(hwnd_)) return;
    if (items_.empty()) ControlRedrawn(hwnd_);
    plat::InvalidateWindowPaint(hwnd_);
  }

  // The tree's own look, drawn into `dc` at the client origin.
  void paintInto(HDC dc) {
    const QSize size = tree_->size();
    if (size.isEmpty()) return;
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background is filled before the tree is rendered
    // onto it.
    image.fill(tree_->palette().color(QPalette::Base));
    tree_->render(&image);
    HDC source = plat::CreateSurfaceDC(plat::GdiSurface::Adopt(std::move(image)));
    if (!source) return;
    // Uses the saved size because the image has been moved away by now.
    BitBlt(dc, 0, 0, size.width(), size.height(), source, 0, 0, SRCCOPY);
    DeleteDC(source);
  }

  // The item's text in viewport coordinates: from the end of its
  // indentation, as wide as the text with the margins the tree draws it
  // with, never past its row.
  QRect textRect(QTreeWidgetItem* item) const {
    QRect row = tree_->visualItemRect(item);
    if (row.isEmpty()) return row;
    // An item has a font of its own once its bold state has been set; measuring with the tree's
    // font would then give the wrong width.
    const QVariant own = item->data(0, Qt::FontRole);
    const QFont font = own.isValid() ? own.value<QFont>() : tree_->font();
    const int margin = tree_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree_) + 1;
    // With a margin of 3, text 40 pixels wide gives 46; in a row only 30 wide it is cut to 30.
    const int width = QFontMetrics(font).horizontalAdvance(item->text(0)) + 2 * margin;
    row.setWidth(std::min(row.width(), width));
    return row;
  }

  void hitTest(TVHITTESTINFO& info) const {
    const QPoint at = QPoint(info.pt.x, info.pt.y) - tree_->viewport()->pos();
    // The bounds check keeps points on the frame or a scroll bar from matching a row that merely
    // shares their height.
    QTreeWidgetItem* hit = tree_->viewport()->rect().contains(at) ? tree_->itemAt(at) : nullptr;
    info.hItem = handleOf(hit);
    if (!hit) {
      info.flags = TVHT_NOWHERE;
      return;
    }
    const QRect text = textRect(hit);
    // With an indentation of 20 and text covering x 40 to 85, x 85 is the label, 86 is right of
    // it, 25 is the button if the item has children and indentation if not, and 15 is indentation.
    if (at.x() >= text.left() && at.x() <= text.right())
      info.flags = TVHT_ONITEMLABEL;
    else if (at.x() > text.right())
      info.flags = TVHT_ONITEMRIGHT;
    else if (at.x() >= text.left() - tree_->indentation() && hit->childCount() > 0)
      info.flags = TVHT_ONITEMBUTTON;
    else
      info.flags = TVHT_ONITEMINDENT;
  }

  static bool answer(LRESULT* result, LRESULT value) {
    *result = value;
    return true;
  }

  QTreeWidgetItem* find(HTREEITEM handle) const {
    // A handle is a number to look up, not a pointer to follow, so a stale one yields null instead
    // of reaching a deleted item.
    auto it = items_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == items_.end() ? nullptr : it->second;
  }

  static HTREEITEM handleOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(item->data(0, kHandleRole).toULongLong()))
                : nullptr;
  }

  static std::string bytesOf(const QTreeWidgetItem* item) {
    return item->data(0, kBytesRole).toByteArray().toStdString();
  }

  // Drops the handles of an item and its descendants.
  void forget(QTreeWidgetItem* item) {
    // Deleting a Qt item deletes its children too, so any descendant left in the map would point
    // at freed memory.
    items_.erase(reinterpret_cast<std::uintptr_t>(handleOf(item)));
    for (int i = 0; i < item->childCount(); ++i) forget(item->child(i));
  }

  HTREEITEM insert(const TVINSERTSTRUCT* insert) {
    if (!insert) return nullptr;
    QTreeWidgetItem* parent =
        (!insert->hParent || insert->hParent == TVI_ROOT) ? tree_->invisibleRootItem() : find(insert->hParent);
    if (!parent) return nullptr;
    const std::string bytes = (insert->item.mask & TVIF_TEXT) && insert->item.pszText ? insert->item.pszText : "";
    // Appending is the default, and also the outcome when hInsertAfter is unknown or sits under a
    // different parent.
    int at = parent->childCount();
    if (insert->hInsertAfter == TVI_FIRST) {
      at = 0;
    } else if (insert->hInsertAfter == TVI_SORT) {
      // Stops at the first child that compares greater, which relies on the siblings being in
      // order already. Equal texts keep their order of arrival: inserting "d" among "b", "d", "f"
      // gives position 2.
      at = 0;
      while (at < parent->childCount() && CompareNoCase1252(bytesOf(parent->child(at)), bytes) <= 0) ++at;
    } else if (insert->hInsertAfter && insert->hInsertAfter != TVI_LAST) {
      QTreeWidgetItem* after = find(insert->hInsertAfter);
      // parent() is null for a top-level item, whereas parent here is the invisible root, so the
      // root is mapped to null before comparing.
      if (after && after->parent() == (parent == tree_->invisibleRootItem() ? nullptr : parent))
        at = parent->indexOfChild(after) + 1;
    }
    auto* item = new QTreeWidgetItem();
    // The counter only moves forward, so a deleted item's handle is not passed on to a later one.
    const std::uintptr_t handle = nextHandle_++;
    item->setData(0, kHandleRole, QVariant::fromValue<qulonglong>(handle));
    item->setData(0, kBytesRole, QByteArray::fromStdString(bytes));
    item->setData(0, kParamRole, QVariant::fromValue<qlonglong>((insert->item.mask & TVIF_PARAM) ? insert->item.lParam : 0));
    item->setText(0, ToQt(bytes));
    {
      const Quiet quiet(this);
      parent->insertChild(at, item);
    }
    items_[handle] = item;
    // Comes after insertion because Qt ignores expansion of an item that is not in a tree, and
    // after registration so that a handler of the resulting notification can use the handle.
    if (insert->item.mask & TVIF_STATE) applyState(item, insert->item.state, insert->item.stateMask);
    return reinterpret_cast<HTREEITEM>(handle);
  }

  void applyState(QTreeWidgetItem* item, UINT state, UINT mask) {
    // The mask chooses which bits change and the state gives their values: mask 0x30 with state
    // 0x20 removes bold and expands. TVIS_SELECTED has no effect here.
    if (mask & TVIS_BOLD) {
      QFont font = item->font(0);
      font.setBold((state & TVIS_BOLD) != 0);
      item->setFont(0, font);
    }
    if (mask & TVIS_EXPANDED) item->setExpanded((state & TVIS_EXPANDED) != 0);
  }

  UINT stateOf(const QTreeWidgetItem* item) const {
    UINT state = 0;
    if (item->font(0).bold()) state |= TVIS_BOLD;
    if (item->isExpanded()) state |= TVIS_EXPANDED;
    // Selected here means being Qt's current item.
    if (tree_->currentItem() == item) state |= TVIS_SELECTED;
    return state;
  }

  bool get(TVITEM& out) const {
    const QTreeWidgetItem* item = find(out.hItem);
    if (!item) return false;
    // cchTextMax includes the terminator: "folder" with room for 4 comes back as "fol". Zero or
    // less must be kept out, as the subtraction below would turn into a huge size.
    if ((out.mask & TVIF_TEXT) && out.pszText && out.cchTextMax > 0) {
      const std::string bytes = bytesOf(item);
      const std::size_t n = std::min(bytes.size(), static_cast<std::size_t>(out.cchTextMax - 1));
      std::memcpy(out.pszText, bytes.data(), n);
      out.pszText[n] = '\0';
    }
    if (out.mask & TVIF_PARAM) out.lParam = static_cast<LPARAM>(item->data(0, kParamRole).toLongLong());
    // A zero stateMask asks for all bits; with mask 0x10 a bold, expanded item answers 0x10 rather
    // than 0x30.
    if (out.mask & TVIF_STATE) out.state = stateOf(item) & (out.stateMask ? out.stateMask : 0xFFFFFFFF);
    if (out.mask & TVIF_CHILDREN) out.cChildren = item->childCount() > 0 ? 1 : 0;
    return true;
  }

  bool set(const TVITEM& in) {
    QTreeWidgetItem* item = find(in.hItem);
    if (!item) return false;
    if ((in.mask & TVIF_TEXT) && in.pszText) {
      // The bytes and the displayed text must change together, or reads and sorting would disagree
      // with what is drawn.
      item->setData(0, kBytesRole, QByteArray(in.pszText));
      item->setText(0, ToQt(in.pszText));
    }
    if (in.mask & TVIF_PARAM) item->setData(0, kParamRole, QVariant::fromValue<qlonglong>(in.lParam));
    if (in.mask & TVIF_STATE) applyState(item, in.state, in.stateMask);
    return true;
  }

  QTreeWidgetItem* next(WPARAM flag, QTreeWidgetItem* item) const {
    switch (flag) {
      case TVGN_ROOT: return tree_->topLevelItem(0);
      case TVGN_CARET: return tree_->currentItem();
      case TVGN_FIRSTVISIBLE: return tree_->itemAt(0, 0);
      case TVGN_LASTVISIBLE: {
        // In an empty tree the index is -1, which yields null. Otherwise the walk follows the last
        // child of each open branch, so the result may lie below the part scrolled into view.
        QTreeWidgetItem* last = tree_->topLevelItem(tree_->topLevelItemCount() - 1);
        while (last && last->isExpanded() && last->childCount()) last = last->child(last->childCount() - 1);
        return last;
      }
      default: break;
    }
    if (!item) return nullptr;
    // Top-level items report no parent, so the invisible root supplies their siblings.
    QTreeWidgetItem* parent = item->parent() ? item->parent() : tree_->invisibleRootItem();
    const int index = parent->indexOfChild(item);
    switch (flag) {
      case TVGN_NEXT: return index + 1 < parent->childCount() ? parent->child(index + 1) : nullptr;
      case TVGN_PREVIOUS: return index > 0 ? parent->child(index - 1) : nullptr;
      case TVGN_PARENT: return item->parent();
      case TVGN_CHILD: return item->childCount() ? item->child(0) : nullptr;
      // Follows the rows as displayed, entering open branches and stepping over the contents of
      // closed ones.
      case TVGN_NEXTVISIBLE: return tree_->itemBelow(item);
      case TVGN_PREVIOUSVISIBLE: return tree_->itemAbove(item);
      default: return nullptr;
    }
  }

  void sortChildren(QTreeWidgetItem* parent, bool recurse) {
    std::vector<QTreeWidgetItem*> children;
    // Taking children out detaches them without deleting them, so their handles stay valid; the
    // current item may move meanwhile, and the parent is not told.
    const Quiet quiet(this);
    while (parent->childCount()) children.push_back(parent->takeChild(0));
    // Stable, so children with equal texts keep their relative order.
    std::stable_sort(children.begin(), children.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
      return CompareNoCase1252(bytesOf(a), bytesOf(b)) < 0;
    });
    for (QTreeWidgetItem* child : children) {
      parent->addChild(child);
      if (recurse) sortChildren(child, true);
    }
  }

  TVITEM describe(QTreeWidgetItem* item) const {
    // A null item gives a null handle with zero parameter and state, which is how "no selection"
    // appears in a notification.
    TVITEM out{};
    out.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    out.hItem = handleOf(item);
    if (item) {
      out.lParam = static_cast<LPARAM>(item->data(0, kParamRole).toLongLong());
      out.state = stateOf(item);
    }
    return out;
  }

  void selectionMoved(QTreeWidgetItem* now, QTreeWidgetItem* before) {
    // Without the second test, putting the old item back after a refusal would notify the parent
    // again.
    if (quiet_ || reverting_) return;
    NMTREEVIEW payload{};
    payload.action = action_;
    payload.itemOld = describe(before);
    // Qt has already moved the current item at this point, so the new item is the one that carries
    // TVIS_SELECTED.
    payload.itemNew = describe(now);
    if (NotifyParent(hwnd_, &payload, TVN_SELCHANGING)) {
      reverting_ = true;
      tree_->setCurrentItem(before);
      reverting_ = false;
      action_ = TVC_BYMOUSE;
      return;
    }
    // Built afresh so that it shows item data or state altered by the parent while it handled
    // TVN_SELCHANGING.
    NMTREEVIEW changed{};
    changed.action = action_;
    changed.itemOld = describe(before);
    changed.itemNew = describe(now);
    NotifyParent(hwnd_, &changed, TVN_SELCHANGED);
    action_ = TVC_BYMOUSE;
  }

  void plain(UINT code) {
    // Carries only the common header, and the parent's answer is ignored.
    NMHDR header{};
    NotifyParent(hwnd_, &header, code);
  }

  void expanded(QTreeWidgetItem* item, UINT how) {
    if (quiet_) return;
    NMTREEVIEW payload{};
    payload.action = how;
    payload.itemNew = describe(item);
    NotifyParent(hwnd_, &payload, TVN_ITEMEXPANDED);
  }

  HWND hwnd_;
  // Becomes null by itself if Qt deletes the widget first, which handle and the destructor check
  // for.
  QPointer<QTreeWidget> tree_;
  // Does not own the items; the Qt tree does. An entry must be dropped no later than its item.
  std::map<std::uintptr_t, QTreeWidgetItem*> items_;
  // Starts at 1 because 0 is the null handle.
  std::uintptr_t nextHandle_ = 1;
  // The cause reported for the next selection change. TVC_BYMOUSE is the resting value, so
  // keyboard moves are reported with it too.
  UINT action_ = TVC_BYMOUSE;
  int quiet_ = 0;
  bool reverting_ = false;
};

}  // namespace

std::unique_ptr<Control> MakeTree(HWND hwnd, const CREATESTRUCT& create) {
  return std::make_unique<TreeControl>(hwnd, create);
}

}  // namespace plat::ui
