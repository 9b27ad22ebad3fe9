// Static and button controls.
#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "platform/base/cp1252.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/capture.h"
#include "platform/ui/controls.h"
#include "platform/ui/internal.h"
#include "platform/ui/keyboard.h"

namespace plat::ui {
namespace {

constexpr UINT kCtlColorStatic = 0x0138;  // WM_CTLCOLORSTATIC

// ---- static ----------------------------------------------------------------
// The label asks for its colours before it paints; with SS_NOTIFY a click
// and a double click reach the parent as STN_CLICKED and STN_DBLCLK. Mouse
// moves ask the control for its cursor.
class StaticLabel : public QLabel {
 public:
  StaticLabel(HWND hwnd, bool ownerDrawn) : hwnd_(hwnd), ownerDrawn_(ownerDrawn) {
    setMouseTracking(true);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (ownerDrawn_) {
      RECT client{};
      GetClientRect(hwnd_, &client);
      DrawOwnerItem(hwnd_, ODT_STATIC, 0, ODA_DRAWENTIRE, isEnabled() ? 0 : ODS_DISABLED, client, 0);
      ControlRedrawn(hwnd_);
      ShowOwnerDrawing(hwnd_, this, rect());
      return;
    }
    if (ApplyControlColours(hwnd_, this, kCtlColorStatic)) update();
    QLabel::paintEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    SendSetCursor(hwnd_, this, WM_MOUSEMOVE);
    QLabel::mouseMoveEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (notifies() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      NotifyParent(hwnd_, STN_CLICKED);
    QLabel::mouseReleaseEvent(event);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (notifies() && event->button() == Qt::LeftButton) NotifyParent(hwnd_, STN_DBLCLK);
    QLabel::mouseDoubleClickEvent(event);
  }

 private:
  // SS_NOTIFY as the style holds it now: a subclass may add it late.
  bool notifies() const { return (Style(hwnd_) & SS_NOTIFY) != 0; }
  HWND hwnd_;
  bool ownerDrawn_;  // SS_OWNERDRAW: the parent draws it with WM_DRAWITEM (ODT_STATIC)
};

class StaticControl : public Control {
 public:
  StaticControl(HWND hwnd, const CREATESTRUCT& create) {
    const DWORD style = static_cast<DWORD>(create.style);
    const DWORD type = style & SS_TYPEMASK;
    label_ = new StaticLabel(hwnd, type == SS_OWNERDRAW);
    setWidget(label_);
    label_->setText(ToQt(create.lpszName ? create.lpszName : ""));
    Qt::Alignment align = Qt::AlignLeft;
    if (type == SS_CENTER) align = Qt::AlignHCenter;
    if (type == SS_RIGHT) align = Qt::AlignRight;
    label_->setAlignment(align | ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
    label_->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    label_->setIndent(0);  // the text starts at the border, framed or not
    if (type == SS_ETCHEDFRAME || (style & SS_SUNKEN) || (create.dwExStyle & WS_EX_STATICEDGE))
      label_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    else if (type == SS_BLACKFRAME)
      label_->setFrameStyle(QFrame::Box | QFrame::Plain);
    else if (type == SS_ETCHEDHORZ)
      label_->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  }

  void refreshLook(HWND hwnd) override {
    if (label_) ApplyControlColours(hwnd, label_, kCtlColorStatic);
  }

  bool handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_GETDLGCODE) {
      *result = DLGC_STATIC;
      return true;
    }
    if (message != WM_SETTEXT) return false;
    *result = DefWindowProc(hwnd, message, wParam, lParam);
    if (label_) label_->setText(ToQt(WindowText(hwnd)));
    return true;
  }

 private:
  QPointer<QLabel> label_;
};

// An owner-drawn button: the parent (or the button itself, through
// reflection) draws it with WM_DRAWITEM into its screen image, which the
// button then shows. The widget has no look and no input of its own: its
// mouse buttons and keys reach the button's procedure as messages, whose
// default handling (OwnerDrawnInput) presses, releases and clicks it. It
// is drawn when it is invalidated and when its state (pushed, focus,
// enabled) changes; the pointer passing over it draws nothing.
class OwnerDrawnButton : public QWidget {
 public:
  explicit OwnerDrawnButton(HWND hwnd) : hwnd_(hwnd) { setAttribute(Qt::WA_OpaquePaintEvent); }

  bool down() const { return down_; }
  void setDown(bool down) {
    if (down == down_) return;
    down_ = down;
    draw(ODA_SELECT);
    drawn_ = true;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!drawn_) draw(ODA_DRAWENTIRE);
    drawn_ = false;
    ControlRedrawn(hwnd_);  // what was just drawn shows here, not over it
    ShowOwnerDrawing(hwnd_, this, rect());
  }

 private:
  void draw(UINT action) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    UINT state = 0;
    if (down_) state |= ODS_SELECTED;
    if (!isEnabled()) state |= ODS_DISABLED;
    if (hasFocus()) state |= ODS_FOCUS;
    DrawOwnerItem(hwnd_, ODT_BUTTON, 0, action, state, client, 0);
  }

  HWND hwnd_;
  bool down_ = false;
  bool drawn_ = false;  // the image is up to date for the next paint
};

// ---- button ----------------------------------------------------------------
// Push buttons (also push-like check boxes and owner-drawn buttons), check
// boxes, radio buttons and group boxes. The check state is kept here; the
// Qt widget only shows it, so that a click on a button that does not check
// itself (BS_CHECKBOX, BS_RADIOBUTTON) leaves the state to the parent.
class ButtonControl : public Control {
 public:
  ButtonControl(HWND hwnd, const CREATESTRUCT& create) : hwnd_(hwnd), style_(static_cast<DWORD>(create.style)) {
    const QString text = ToQt(create.lpszName ? create.lpszName : "");
    const DWORD type = style_ & BS_TYPEMASK;
    if (type == BS_GROUPBOX) {
      auto* box = new QGroupBox(text);
      box->setAttribute(Qt::WA_TransparentForMouseEvents);
      box->setAutoFillBackground(true);  // its host does not paint behind it
      setWidget(box);
      return;
    }
    if (type == BS_OWNERDRAW) {
      makeOwnerDrawn();
      return;
    }
    QAbstractButton* button;
    if (isCheck() && !(style_ & BS_PUSHLIKE)) {
      auto* check = new QCheckBox(text);
      check->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
      button = check;
    } else if (isRadio() && !(style_ & BS_PUSHLIKE)) {
      auto* radio = new QRadioButton(text);
      radio->setAutoExclusive(false);
      button = radio;
    } else {
      auto* push = new QPushButton(text);
      push->setAutoDefault(false);
      push->setCheckable(isCheck() || isRadio());
      push->setDefault(type == BS_DEFPUSHBUTTON);
      button = push;
    }
    if (!(style_ & WS_TABSTOP)) button->setFocusPolicy(Qt::ClickFocus);
    // Check boxes and radio buttons draw no background of their own.
    if ((isCheck() || isRadio()) && !(style_ & BS_PUSHLIKE)) button->setAutoFillBackground(true);
    QObject::connect(button, &QAbstractButton::clicked, &guard_, [this] { clicked(); });
    setWidget(button);
    show();
  }

  bool handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (ownerDrawn_ && OwnerDrawnInput(message, wParam, lParam)) {
      *result = 0;
      return true;
    }
    auto* button = dynamic_cast<QAbstractButton*>(widget());
    switch (message) {
      case WM_SETTEXT:
        *result = DefWindowProc(hwnd, message, wParam, lParam);
        if (button) button->setText(ToQt(WindowText(hwnd)));
        if (auto* box = dynamic_cast<QGroupBox*>(widget())) box->setTitle(ToQt(WindowText(hwnd)));
        return true;
      case BM_GETCHECK:
        *result = (isCheck() || isRadio()) ? check_ : BST_UNCHECKED;
        return true;
      case BM_SETCHECK:
        if (isCheck() || isRadio()) {
          check_ = static_cast<UINT>(wParam) & (BST_CHECKED | BST_INDETERMINATE);
          show();
        }
        *result = 0;
        return true;
      case BM_GETSTATE:
        *result = check_ | (isDown() ? BST_PUSHED : 0);
        return true;
      case BM_SETSTATE:
        if (ownerDrawn_) ownerDrawn_->setDown(wParam != 0);
        if (button) button->setDown(wParam != 0);
        *result = 0;
        return true;
      case BM_SETSTYLE: {
        const DWORD type = static_cast<DWORD>(wParam) & BS_TYPEMASK;
        style_ = (style_ & ~BS_TYPEMASK) | type;
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & ~BS_TYPEMASK) | type));
        if (auto* push = dynamic_cast<QPushButton*>(widget())) push->setDefault(type == BS_DEFPUSHBUTTON);
        if (type == BS_OWNERDRAW && !ownerDrawn_) replaceByOwnerDrawn();
        *result = 0;
        return true;
      }
      case BM_CLICK:
        if ((button || ownerDrawn_) && IsWindowEnabled(hwnd)) clicked();
        *result = 0;
        return true;
      case WM_GETDLGCODE:
        *result = dialogCode();
        return true;
      case WM_KEYDOWN:
        // A button takes no arrows: in a dialog they move through its group.
        if (wParam < VK_LEFT || wParam > VK_DOWN || !DialogArrowKey(hwnd, wParam)) return false;
        *result = 0;
        return true;
      case BM_GETIMAGE:
        *result = wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(image_) : 0;
        return true;
      case BM_SETIMAGE:
        *result = 0;
        if (wParam != IMAGE_BITMAP) return true;
        *result = reinterpret_cast<LRESULT>(image_);
        image_ = reinterpret_cast<HBITMAP>(lParam);
        showImage();
        return true;
      default:
        return false;
    }
  }

 private:
  bool isCheck() const {
    const DWORD type = style_ & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
  }
  bool isRadio() const {
    const DWORD type = style_ & BS_TYPEMASK;
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  }

  // What the dialog keys are to this kind of button.
  LRESULT dialogCode() const {
    switch (style_ & BS_TYPEMASK) {
      case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
      case BS_GROUPBOX: return DLGC_STATIC;
      default: return DLGC_BUTTON;
    }
  }

  void show() {
    auto* button = dynamic_cast<QAbstractButton*>(widget());
    if (!button) return;
    const QSignalBlocker block(button);
    if (auto* check = dynamic_cast<QCheckBox*>(button))
      check->setCheckState(check_ == BST_INDETERMINATE ? Qt::PartiallyChecked
                           : check_ == BST_CHECKED     ? Qt::Checked
                                                       : Qt::Unchecked);
    else if (button->isCheckable())
      button->setChecked(check_ != BST_UNCHECKED);
  }

  // A push button with a bitmap shows a copy of its pixels as its icon,
  // taken when the bitmap is given (again).
  void showImage() {
    auto* push = dynamic_cast<QPushButton*>(widget());
    if (!push) return;
    const std::shared_ptr<GdiSurface> surface = image_ ? SurfaceOfBitmap(image_) : nullptr;
    if (!surface) {
      push->setIcon(QIcon());
      push->setText(ToQt(WindowText(hwnd_)));
      return;
    }
    QImage copy;
    {
      std::lock_guard lock(surface->mutex());
      copy = surface->image().copy();
    }
    push->setText(QString());
    push->setIconSize(copy.size());
    push->setIcon(QIcon(QPixmap::fromImage(copy)));
  }

  // A click by the user or by BM_CLICK: automatic buttons change their state
  // first, then the parent hears BN_CLICKED.
  void clicked() {
    const DWORD type = style_ & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX) check_ = check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTO3STATE)
      check_ = check_ == BST_UNCHECKED ? BST_CHECKED : check_ == BST_CHECKED ? BST_INDETERMINATE : BST_UNCHECKED;
    if (type == BS_AUTORADIOBUTTON) checkInGroup();
    show();
    const HWND self = hwnd_;
    NotifyParent(self, BN_CLICKED);
  }

  // An automatic radio button checks itself and clears the other automatic
  // radio buttons of its group (from the control with WS_GROUP at or before
  // it to the next control with WS_GROUP).
  void checkInGroup() {
    for (const HWND other : DialogGroup(hwnd_)) {
      if (other == hwnd_ || (Style(other) & BS_TYPEMASK) != BS_AUTORADIOBUTTON) continue;
      char name[16];
      GetClassName(other, name, sizeof name);
      if (CompareNoCase1252(name, WC_BUTTON) == 0) SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    check_ = BST_CHECKED;
  }

  bool isDown() const {
    if (ownerDrawn_) return ownerDrawn_->down();
    auto* button = dynamic_cast<QAbstractButton*>(widget());
    return button && button->isDown();
  }

  void makeOwnerDrawn() {
    ownerDrawn_ = new OwnerDrawnButton(hwnd_);
    ownerDrawn_->setFocusPolicy((style_ & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    setWidget(ownerDrawn_);
  }

  // A push button that becomes owner-drawn (BM_SETSTYLE) is shown by an
  // owner-drawn widget from then on.
  void replaceByOwnerDrawn() {
    QPointer<QWidget> old = widget();
    makeOwnerDrawn();
    if (HostWidget* host = HostOf(hwnd_)) host->setContent(ownerDrawn_);
    if (old) {
      old->hide();
      old->deleteLater();
    }
  }

  // The default handling of the owner-drawn button's input: a left press
  // takes the focus and the capture and pushes it; moves with the capture
  // push it while the pointer is inside; the release lets go and clicks
  // when it was pushed. A double click reports BN_DOUBLECLICKED (and does
  // not press). Space pushes and clicks as well. True when the message was
  // taken.
  bool OwnerDrawnInput(UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT client{};
    GetClientRect(hwnd_, &client);
    const bool inside = at.x >= 0 && at.y >= 0 && at.x < client.right && at.y < client.bottom;
    switch (message) {
      case WM_LBUTTONDOWN:
        if (ownerDrawn_->focusPolicy() != Qt::NoFocus) ownerDrawn_->setFocus(Qt::MouseFocusReason);
        tracking_ = true;
        SetCapture(hwnd_);
        ownerDrawn_->setDown(true);
        return true;
      case WM_MOUSEMOVE:
        if (tracking_ && (wParam & MK_LBUTTON)) ownerDrawn_->setDown(inside);
        return false;
      case WM_LBUTTONUP: {
        if (!tracking_) return true;
        const bool pushed = ownerDrawn_->down();
        tracking_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        if (ownerDrawn_) ownerDrawn_->setDown(false);
        if (pushed && inside && IsWindow(hwnd_)) clicked();
        return true;
      }
      case WM_LBUTTONDBLCLK:
        NotifyParent(hwnd_, BN_DOUBLECLICKED);
        return true;
      case WM_CAPTURECHANGED:
        if (tracking_ && reinterpret_cast<HWND>(lParam) != hwnd_) {
          tracking_ = false;
          ownerDrawn_->setDown(false);
        }
        return false;
      case WM_KEYDOWN:
        if (wParam != kSpace) return false;
        ownerDrawn_->setDown(true);
        return true;
      case WM_CHAR:
        return wParam == ' ';
      case WM_KEYUP:
        if (wParam != kSpace || !ownerDrawn_->down()) return false;
        ownerDrawn_->setDown(false);
        clicked();
        return true;
      default:
        return false;
    }
  }

  static constexpr WPARAM kSpace = 0x20;  // VK_SPACE
  HWND hwnd_;
  DWORD style_;
  UINT check_ = BST_UNCHECKED;
  HBITMAP image_ = nullptr;  // BM_SETIMAGE; the caller's
  QPointer<OwnerDrawnButton> ownerDrawn_;  // owner-drawn buttons: their widget
  bool tracking_ = false;                   // a left press is being followed
};

}  // namespace

std::unique_ptr<Control> MakeStatic(HWND hwnd, const CREATESTRUCT& create) {
  return std::make_unique<StaticControl>(hwnd, create);
}

std::unique_ptr<Control> MakeButton(HWND hwnd, const CREATESTRUCT& create) {
  return std::make_unique<ButtonControl>(hwnd, create);
}

}  // namespace plat::ui
