/*
 * Implements Win32 scroll bars on top of QScrollBar, both those along a window's edges and those
 * that are controls. A user's action on the Qt widget becomes a WM_HSCROLL or WM_VSCROLL message;
 * the owner answers by setting a position, which is clamped, stored and written back to the
 * widget. The stored numbers are the authority and the widget only a view of them, so a window's
 * bar can be given its range before its widget exists. PlaceScrollBars creates that widget the
 * first time the bar is to be shown.
 */
#include "platform/ui/scroll.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>

#include "platform/ui/controls.h"
#include "platform/ui/internal.h"
#include "platform/ui/window_paint.h"

namespace plat::ui {

// One scroll bar: Win32 state, shown by a QScrollBar that the user's
// actions do not move (the owner sets the position).
class ScrollBarState {
 public:
  // `window` hears the actions; `control` is the lParam (null for a
  // window's own bar).
  ScrollBarState(HWND window, HWND control, bool vertical) : window_(window), control_(control), vertical_(vertical) {}

  // The first apply() runs before the connections are made, so filling the widget with the stored
  // state triggers no handler. The handlers capture `this` and use guard_ as their context, which
  // ends them together with this object.
  void attach(QScrollBar* bar) {
    bar_ = bar;
    apply();
    QObject::connect(bar, &QAbstractSlider::actionTriggered, &guard_, [this](int action) { acted(action); });
    QObject::connect(bar, &QAbstractSlider::valueChanged, &guard_, [this] {
      // Qt moves the value itself after an action; writing pos_ back undoes that unless the owner
      // has set a new position. During a drag the thumb is left to follow the mouse, and applying_
      // keeps apply() from calling itself through this signal.
      if (!applying_ && bar_ && !bar_->isSliderDown()) apply();
    });
    // The owner gets its chance to take the dragged position in SB_THUMBPOSITION. The apply() at
    // the end then moves the thumb to whatever pos_ is, so it jumps back if the owner did nothing.
    QObject::connect(bar, &QAbstractSlider::sliderReleased, &guard_, [this] {
      notify(SB_THUMBPOSITION, track_);
      notify(SB_ENDSCROLL, 0);
      apply();
    });
  }

  // Only the fields named in fMask change, but the position is clamped each time, because a new
  // range or page can leave the old one outside. With range 0..100 and page 11 the limit is 90, so
  // a position of 95 is stored and returned as 90.
  int set(const SCROLLINFO& info) {
    if (info.fMask & SIF_RANGE) {
      min_ = info.nMin;
      max_ = info.nMax;
    }
    if (info.fMask & SIF_PAGE) page_ = info.nPage;
    if (info.fMask & SIF_POS) pos_ = info.nPos;
    // Unlike the masked fields, this is replaced on each call: a call without SIF_DISABLENOSCROLL
    // clears it.
    disableNoScroll_ = (info.fMask & SIF_DISABLENOSCROLL) != 0;
    // A page larger than the range puts limit() below min_; the std::max keeps the upper bound
    // from falling under the lower one, which std::clamp requires, and the position becomes min_.
    pos_ = std::clamp(pos_, min_, std::max(min_, limit()));
    apply();
    return pos_;
  }

  void get(SCROLLINFO* info) const {
    if (info->fMask & SIF_RANGE) {
      info->nMin = min_;
      info->nMax = max_;
    }
    if (info->fMask & SIF_PAGE) info->nPage = page_;
    if (info->fMask & SIF_POS) info->nPos = pos_;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = track_;
  }

  // The range is larger than the page: the bar is needed.
  bool needed() const { return max_ > min_ && (page_ == 0 || static_cast<long long>(max_) - min_ + 1 > page_); }
  bool disableNoScroll() const { return disableNoScroll_; }
  QScrollBar* bar() const { return bar_; }

 private:
  // The last position that still shows a full page. A page of 0 or 1 takes nothing off, so the
  // position can then reach max_ itself.
  int limit() const { return max_ - std::max(static_cast<int>(page_) - 1, 0); }

  // Copies the stored state to the widget. setRange can already change the widget's value and emit
  // valueChanged, so applying_ is set around the whole sequence. Without a widget nothing happens;
  // attach() calls this again once there is one.
  void apply() {
    if (!bar_) return;
    applying_ = true;
    bar_->setRange(min_, std::max(min_, limit()));
    bar_->setPageStep(std::max(static_cast<int>(page_), 1));
    bar_->setValue(pos_);
    // A control's bar stays enabled here. A window's own bar is greyed only when
    // SIF_DISABLENOSCROLL asks for that instead of hiding and the range fits the page.
    if (control_ || !disableNoScroll_) bar_->setEnabled(true);
    if (!control_ && disableNoScroll_) bar_->setEnabled(needed());
    // Outside a drag the track position equals the real one, so SIF_TRACKPOS gives a sensible
    // answer at any time.
    track_ = pos_;
    applying_ = false;
  }

  // Translates a Qt slider action into its SB_ code. Steps and jumps are complete at once and are
  // followed by SB_ENDSCROLL; a drag sends SB_THUMBTRACK for each move and gets its closing codes
  // from the sliderReleased handler.
  void acted(int action) {
    if (!bar_) return;
    WORD code;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
      case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
      case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
      case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
      case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
      case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
      case QAbstractSlider::SliderMove:
        // track_ is stored before the message goes out, so an owner that asks for SIF_TRACKPOS
        // while handling it reads this position.
        track_ = bar_->sliderPosition();
        notify(SB_THUMBTRACK, track_);
        return;
      default: return;
    }
    notify(code, 0);
    notify(SB_ENDSCROLL, 0);
  }

  void notify(WORD code, int position) {
    const UINT message = vertical_ ? WM_VSCROLL : WM_HSCROLL;
    // Only 16 bits of the position fit: 70000 arrives as 4464. The full value is available through
    // SIF_TRACKPOS.
    const WPARAM wParam = MAKEWPARAM(code, static_cast<WORD>(position));
    if (control_)
      Notify(control_, message, wParam, reinterpret_cast<LPARAM>(control_));
    else
      SendMessage(window_, message, wParam, 0);
  }

  HWND window_;
  HWND control_;
  bool vertical_;
  int min_ = 0;
  int max_ = 100;
  UINT page_ = 0;
  int pos_ = 0;
  int track_ = 0;
  bool disableNoScroll_ = false;
  bool applying_ = false;
  // Becomes null by itself when the widget is deleted, for example with its host; PlaceScrollBars
  // then makes a new one from the state kept here.
  QPointer<QScrollBar> bar_;
  // Declared last and so destroyed first: the connections are gone before the other members are.
  QObject guard_;
};

// A window's own scroll bars.
struct WindowScrollBars {
  // The order matters: SB_HORZ is 0 and SB_VERT is 1, and both arrays are indexed directly with
  // these constants.
  explicit WindowScrollBars(HWND hwnd) : bars{ScrollBarState(hwnd, nullptr, false), ScrollBarState(hwnd, nullptr, true)} {}
  ScrollBarState bars[2];
  bool shown[2] = {false, false};
};

namespace {

int Extent() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

// The scroll-bar control.
class ScrollBarControl : public Control {
 public:
  ScrollBarControl(HWND hwnd, const CREATESTRUCT& create)
      : state_(GetParent(hwnd), hwnd, (static_cast<DWORD>(create.style) & SBS_VERT) != 0) {
    auto* bar = new QScrollBar((static_cast<DWORD>(create.style) & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
    setWidget(bar);
    state_.attach(bar);
  }

  bool handle(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // All fields start at zero; the cases below set fMask, so that get() and set() touch just the
    // fields they need.
    SCROLLINFO info{sizeof info, 0, 0, 0, 0, 0, 0};
    switch (message) {
      case SBM_SETSCROLLINFO:
        *result = lParam ? state_.set(*reinterpret_cast<const SCROLLINFO*>(lParam)) : 0;
        return true;
      case SBM_GETSCROLLINFO:
        if (lParam) state_.get(reinterpret_cast<SCROLLINFO*>(lParam));
        *result = TRUE;
        return true;
      case SBM_SETPOS:
        // The previous position has to be read into the result before set() replaces it.
        info.fMask = SIF_POS;
        state_.get(&info);
        *result = info.nPos;
        // Going through the signed type keeps negative positions: a wParam made from -5 becomes -5
        // again.
        info.nPos = static_cast<int>(static_cast<LONG_PTR>(wParam));
        state_.set(info);
        return true;
      case SBM_GETPOS:
        info.fMask = SIF_POS;
        state_.get(&info);
        *result = info.nPos;
        return true;
      case SBM_SETRANGE:
        info.fMask = SIF_RANGE;
        info.nMin = static_cast<int>(static_cast<LONG_PTR>(wParam));
        info.nMax = static_cast<int>(lParam);
        state_.set(info);
        *result = TRUE;
        return true;
      case SBM_GETRANGE:
        info.fMask = SIF_RANGE;
        state_.get(&info);
        if (wParam) *reinterpret_cast<int*>(wParam) = info.nMin;
        if (lParam) *reinterpret_cast<int*>(lParam) = info.nMax;
        *result = TRUE;
        return true;
      default:
        return false;
    }
  }

 private:
  ScrollBarState state_;
};

// Creates the bars on first use, with range 0..100 and both hidden, so even a query on a window
// that never had any gets these defaults. Null only when the window has no record.
WindowScrollBars* BarsOf(HWND hwnd) {
  UiWindow* record = Record(hwnd);
  if (!record) return nullptr;
  if (!record->scroll) record->scroll = std::make_shared<WindowScrollBars>(hwnd);
  return record->scroll.get();
}

// Shows or hides a window's bar; the client area gives up or takes back
// the bar's room.
void ShowBar(HWND hwnd, WindowScrollBars& scroll, int which, bool show) {
  // Without this check a repeated call would take the bar's room from the client area twice.
  if (scroll.shown[which] == show) return;
  scroll.shown[which] = show;
  const DWORD bit = which == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  const DWORD style = Style(hwnd);
  SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(show ? (style | bit) : (style & ~bit)));
  RECT client{};
  GetClientRect(hwnd, &client);
  // With an extent of 16, showing the vertical bar turns a 200 x 100 client area into 184 x 100,
  // and hiding it gives the 16 back.
  const int change = show ? -Extent() : Extent();
  if (which == SB_VERT)
    SetClientSize(hwnd, client.right + change, client.bottom);
  else
    SetClientSize(hwnd, client.right, client.bottom + change);
  SyncHost(hwnd);
}

}  // namespace

// The vertical bar costs width and the horizontal one height; a window whose bars were never
// created needs no room.
QSize ScrollBarRoom(HWND hwnd) {
  UiWindow* record = ExistingRecord(hwnd);
  if (!record || !record->scroll) return QSize(0, 0);
  return QSize(record->scroll->shown[SB_VERT] ? Extent() : 0, record->scroll->shown[SB_HORZ] ? Extent() : 0);
}

void PlaceScrollBars(HWND hwnd, QWidget* host) {
  UiWindow* record = ExistingRecord(hwnd);
  if (!record || !record->scroll) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  for (int which : {SB_HORZ, SB_VERT}) {
    ScrollBarState& state = record->scroll->bars[which];
    // A hidden bar gets no widget until it is shown. Once made, the widget is kept and merely
    // hidden, and the host owns it as its parent.
    if (!state.bar() && record->scroll->shown[which]) {
      auto* bar = new QScrollBar(which == SB_VERT ? Qt::Vertical : Qt::Horizontal, host);
      state.attach(bar);
    }
    // The client rectangle already excludes the bars, so they start exactly at its right and
    // bottom edges. With both shown, neither covers the corner between them.
    if (QScrollBar* bar = state.bar()) {
      if (which == SB_VERT)
        bar->setGeometry(client.right, 0, Extent(), client.bottom);
      else
        bar->setGeometry(0, client.bottom, client.right, Extent());
      bar->setVisible(record->scroll->shown[which]);
      bar->raise();
    }
  }
}

std::unique_ptr<Control> MakeScrollBar(HWND hwnd, const CREATESTRUCT& create) {
  if (static_cast<DWORD>(create.style) & (SBS_SIZEBOX | SBS_SIZEGRIP)) return MakeSizeBox(hwnd, create);
  return std::make_unique<ScrollBarControl>(hwnd, create);
}

}  // namespace plat::ui

using namespace plat::ui;

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  if (!info) return 0;
  if (OffGuiThread()) return OnGui([&] { return SetScrollInfo(hwnd, bar, info, redraw); });
  if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  WindowScrollBars* scroll = BarsOf(hwnd);
  if (!scroll) return 0;
  const int pos = scroll->bars[bar].set(*info);
  // A call that changes only the position leaves visibility alone, so an earlier ShowScrollBar
  // stays in force until a range or page is set.
  if (info->fMask & SIF_RANGE || info->fMask & SIF_PAGE)
    ShowBar(hwnd, *scroll, bar, scroll->bars[bar].needed() || scroll->bars[bar].disableNoScroll());
  SyncHost(hwnd);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  if (!info) return FALSE;
  if (OffGuiThread()) return OnGui([&] { return GetScrollInfo(hwnd, bar, info); });
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_HORZ && bar != SB_VERT) return FALSE;
  WindowScrollBars* scroll = BarsOf(hwnd);
  if (!scroll) return FALSE;
  scroll->bars[bar].get(info);
  return TRUE;
}

// Returns the old position, not the clamped new one; it is 0 if the query fails, since info starts
// zeroed.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, bar, &info);
  const int previous = info.nPos;
  info.nPos = pos;
  SetScrollInfo(hwnd, bar, &info, redraw);
  return previous;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

// Goes through SetScrollInfo, so a new range also clamps the position and may show or hide a
// window's bar: 0..0 hides it.
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  SCROLLINFO info{sizeof info, SIF_RANGE, min, max, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &info, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
  SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &info)) return FALSE;
  if (min) *min = info.nMin;
  if (max) *max = info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (OffGuiThread()) return OnGui([&] { return ShowScrollBar(hwnd, bar, show); });
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  WindowScrollBars* scroll = BarsOf(hwnd);
  if (!scroll) return FALSE;
  if (bar == SB_HORZ || bar == SB_BOTH) ShowBar(hwnd, *scroll, SB_HORZ, show != FALSE);
  if (bar == SB_VERT || bar == SB_BOTH) ShowBar(hwnd, *scroll, SB_VERT, show != FALSE);
  return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip) {
  if (OffGuiThread()) return OnGui([&] { return ScrollWindow(hwnd, dx, dy, rect, clip); });
  UiWindow* record = Record(hwnd);
  if (!record) return FALSE;
  for (HWND child : record->children) {
    UiWindow* moved = Record(child);
    if (!moved) continue;
    moved->x += dx;
    moved->y += dy;
    // The words carry coordinates modulo 65536; -5 travels as 0xFFFB and reads as -5 when taken as
    // a signed 16-bit value.
    SendMessage(child, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(moved->x), static_cast<WORD>(moved->y)));
    SyncHost(child);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}
