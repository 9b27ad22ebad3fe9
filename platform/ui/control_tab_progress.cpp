// Tab control (a QTabBar over a framed panel) and progress bar.
#include <cstring>

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTabBar>

#include "platform/ui/controls.h"
#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

// ---- tab control ---------------------------------------------------------------
// The tabs sit on top of a framed panel; pages are sibling windows placed
// over the panel (TCM_ADJUSTRECT gives its area). A click on a tab sends
// TCN_SELCHANGING (a non-zero answer keeps the selection), then changes the
// selection and sends TCN_SELCHANGE. TCM_SETCURSEL notifies nobody.
class TabControl : public Control, public QObject {
 public:
  // The tab bar is a child of the panel, and this object filters the events of both: presses on
  // the tabs, to ask before a change, and resizes of the panel, to keep the tabs as wide as it is.
  explicit TabControl(HWND hwnd) : hwnd_(hwnd) {
    panel_ = new QFrame();
    panel_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    tabs_ = new QTabBar(panel_);
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->installEventFilter(this);
    setWidget(panel_);
    QObject::connect(tabs_, &QTabBar::currentChanged, &guard_, [this] {
      // Qt also emits currentChanged when code inserts, removes or selects tabs. The flag, held by
      // a Quiet, keeps those changes from reaching the parent.
      if (setting_) return;
      NMHDR header{};
      NotifyParent(hwnd_, &header, TCN_SELCHANGE);
    });
    panel_->installEventFilter(this);
  }

  bool handle(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (!tabs_) return false;
    // Going through LONG_PTR keeps the sign, so a wParam of -1 becomes index -1 and is refused.
    // Both values are worked out for every message but mean something only where wParam is a tab
    // index.
    const int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    const bool valid = index >= 0 && index < tabs_->count();
    auto* item = reinterpret_cast<TCITEM*>(lParam);
    switch (message) {
      case TCM_GETITEMCOUNT:
        *result = tabs_->count();
        return true;
      case TCM_INSERTITEM: {
        if (!item || index < 0) return fail(result);
        // An index past the end appends: with 3 tabs, index 10 becomes 3, and 3 is the answer.
        const int at = std::min(index, tabs_->count());
        // The first tab inserted becomes current by itself, which would otherwise send
        // TCN_SELCHANGE.
        const Quiet quiet(this);
        const std::string text = (item->mask & TCIF_TEXT) && item->pszText ? item->pszText : "";
        tabs_->insertTab(at, ToQt(text));
        tabs_->setTabData(at, QVariant::fromValue<qlonglong>((item->mask & TCIF_PARAM) ? item->lParam : 0));
        // texts_ must stay parallel to the tabs, so every insertion and removal changes both at
        // the same index.
        texts_.insert(texts_.begin() + at, text);
        layout();
        *result = at;
        return true;
      }
      case TCM_SETITEM:
        if (!item || !valid) return fail(result, FALSE);
        if ((item->mask & TCIF_TEXT) && item->pszText) {
          texts_[static_cast<std::size_t>(index)] = item->pszText;
          tabs_->setTabText(index, ToQt(item->pszText));
        }
        if (item->mask & TCIF_PARAM) tabs_->setTabData(index, QVariant::fromValue<qlonglong>(item->lParam));
        *result = TRUE;
        return true;
      case TCM_GETITEM:
        if (!item || !valid) return fail(result, FALSE);
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
          const std::string& text = texts_[static_cast<std::size_t>(index)];
          // The terminator needs one place: with cchTextMax 5, "General" comes back as "Gene" and
          // a null.
          const std::size_t n = std::min(text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
          std::memcpy(item->pszText, text.data(), n);
          item->pszText[n] = '\0';
        }
        if (item->mask & TCIF_PARAM) item->lParam = static_cast<LPARAM>(tabs_->tabData(index).toLongLong());
        *result = TRUE;
        return true;
      case TCM_DELETEITEM: {
        if (!valid) return fail(result, FALSE);
        // Removing the current tab makes Qt select another one, which must stay silent.
        const Quiet quiet(this);
        tabs_->removeTab(index);
        texts_.erase(texts_.begin() + index);
        *result = TRUE;
        return true;
      }
      case TCM_DELETEALLITEMS: {
        const Quiet quiet(this);
        while (tabs_->count()) tabs_->removeTab(0);
        texts_.clear();
        *result = TRUE;
        return true;
      }
      case TCM_GETCURSEL:
        *result = tabs_->currentIndex();
        return true;
      case TCM_SETCURSEL: {
        if (!valid) return fail(result);
        // Read before the change, because the answer is the former selection.
        const int previous = tabs_->currentIndex();
        const Quiet quiet(this);
        tabs_->setCurrentIndex(index);
        *result = previous;
        return true;
      }
      case TCM_GETITEMRECT: {
        if (!valid || !lParam) return fail(result, FALSE);
        // tabRect() is relative to the tab bar, so it is moved into the panel's coordinates.
        // QRect's right() and bottom() are the last pixels inside, while a RECT ends one past
        // them: a tab at 0 that is 60 wide has right() 59 and yields 60.
        const QRect r = tabs_->tabRect(index).translated(tabs_->pos());
        *reinterpret_cast<RECT*>(lParam) = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        *result = TRUE;
        return true;
      }
      case TCM_ADJUSTRECT: {
        // FALSE: window rectangle to display area; TRUE: the reverse.
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect) return fail(result, 0);
        // With a tab height of 24, top is 26, and the window rectangle {0, 0, 200, 100} becomes
        // the display area {2, 26, 198, 98}. A non-zero wParam flips the sign and leads back from
        // the second to the first.
        const int top = tabs_->sizeHint().height() + kMargin;
        const int sign = wParam ? -1 : 1;
        rect->left += sign * kMargin;
        rect->right -= sign * kMargin;
        rect->top += sign * top;
        rect->bottom -= sign * kMargin;
        *result = 0;
        return true;
      }
      default:
        return false;
    }
  }

 protected:
  // Sees a press before the tab bar does. Returning true swallows it, so the selection stays;
  // otherwise the tab bar handles the press, and its currentChanged signal sends TCN_SELCHANGE.
  // Pressing the current tab or an empty spot asks nothing.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == panel_ && event->type() == QEvent::Resize) layout();
    if (watched == tabs_ && event->type() == QEvent::MouseButtonPress && tabs_->isEnabled()) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const int hit = tabs_->tabAt(mouse->position().toPoint());
      if (mouse->button() == Qt::LeftButton && hit >= 0 && hit != tabs_->currentIndex()) {
        NMHDR header{};
        if (NotifyParent(hwnd_, &header, TCN_SELCHANGING)) return true;
      }
    }
    return false;
  }

 private:
  static constexpr int kMargin = 2;

  // Holds setting_ for one scope, early returns included. The end clears the flag instead of
  // restoring it, so these scopes must not be nested.
  struct Quiet {
    explicit Quiet(TabControl* control) : control(control) { control->setting_ = true; }
    ~Quiet() { control->setting_ = false; }
    TabControl* control;
  };

  // Returns true because a refused message still counts as handled; the failure is told only
  // through the result.
  static bool fail(LRESULT* result, LRESULT value = -1) {
    *result = value;
    return true;
  }

  // No Qt layout manages the tab bar, so its geometry is set by hand after a panel resize and
  // after an insertion. The QPointers turn null once Qt has deleted the widgets.
  void layout() {
    if (!panel_ || !tabs_) return;
    tabs_->setGeometry(0, 0, panel_->width(), tabs_->sizeHint().height());
  }

  HWND hwnd_;
  QPointer<QFrame> panel_;
  QPointer<QTabBar> tabs_;
  std::vector<std::string> texts_;
  bool setting_ = false;
};

// ---- progress bar ----------------------------------------------------------------
// The position stays within the range; PBM_STEPIT wraps round to the
// minimum when a step passes the maximum.
class ProgressControl : public Control {
 public:
  ProgressControl() {
    bar_ = new QProgressBar();
    bar_->setTextVisible(false);
    setWidget(bar_);
    show();
  }

  // The range, position and step live in this object and the bar only displays them, so answers do
  // not depend on the widget still existing.
  bool handle(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case PBM_SETRANGE:
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_)));
        setRange(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        return true;
      case PBM_SETRANGE32:
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_)));
        setRange(static_cast<int>(static_cast<LONG_PTR>(wParam)), static_cast<int>(lParam));
        return true;
      case PBM_GETRANGE:
        // The structure receives both ends in full; the result carries just one, the low end when
        // wParam is non-zero.
        if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{low_, high_};
        *result = wParam ? low_ : high_;
        return true;
      case PBM_SETPOS:
        *result = pos_;
        setPos(static_cast<int>(static_cast<LONG_PTR>(wParam)));
        return true;
      case PBM_DELTAPOS:
        *result = pos_;
        setPos(pos_ + static_cast<int>(static_cast<LONG_PTR>(wParam)));
        return true;
      case PBM_SETSTEP:
        *result = step_;
        step_ = static_cast<int>(static_cast<LONG_PTR>(wParam));
        return true;
      case PBM_STEPIT:
        *result = pos_;
        pos_ += step_;
        // The excess is carried over: in 0 to 100 with step 10, 95 goes to 105 and then to 5.
        // Backwards, 5 with step -10 goes to -5 and then to 95. Landing exactly on an end does not
        // wrap, and what is still outside after one wrap is clamped by setPos().
        if (pos_ > high_) pos_ = low_ + (pos_ - high_);
        if (pos_ < low_) pos_ = high_ - (low_ - pos_);
        setPos(pos_);
        return true;
      case PBM_GETPOS:
        *result = pos_;
        return true;
      default:
        return false;
    }
  }

 private:
  void setRange(int low, int high) {
    low_ = low;
    high_ = high;
    // Pulls the old position into the new range and redraws.
    setPos(pos_);
  }
  void setPos(int pos) {
    // std::clamp needs its lower bound first, so the ends are sorted in case a caller passed them
    // reversed.
    pos_ = std::clamp(pos, std::min(low_, high_), std::max(low_, high_));
    show();
  }
  void show() {
    if (!bar_) return;
    bar_->setRange(low_, std::max(low_, high_));
    bar_->setValue(pos_);
  }

  QPointer<QProgressBar> bar_;
  int low_ = 0;
  int high_ = 100;
  int pos_ = 0;
  int step_ = 10;
};

}  // namespace

std::unique_ptr<Control> MakeTabControl(HWND hwnd, const CREATESTRUCT&) { return std::make_unique<TabControl>(hwnd); }

std::unique_ptr<Control> MakeProgressBar(HWND, const CREATESTRUCT&) { return std::make_unique<ProgressControl>(); }

}  // namespace plat::ui
