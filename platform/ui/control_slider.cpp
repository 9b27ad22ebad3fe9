// Slider (QSlider). The parent hears what the user does as WM_HSCROLL (a
// vertical slider: WM_VSCROLL) with the TB_ code in the low word, the
// position in the high word for TB_THUMBTRACK and TB_THUMBPOSITION, and the
// slider as lParam; every action ends with TB_ENDTRACK. The minimum of a
// vertical slider is at the top. Setting the range or position by message
// notifies nobody.
#include <QSlider>

#include "platform/ui/controls.h"
#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

// Turns a QSlider's signals into scroll messages for the parent and answers TBM_ messages straight
// from the QSlider, which holds the range, position and step sizes. A user action arrives as two
// signals in a fixed order: actionTriggered stores the cause in pending_, then valueChanged makes
// userMoved() turn that cause into a TB_ code. Releasing the thumb is reported separately.
// Messages run with the slider's signals blocked, so they never reach this path.
class SliderControl : public Control {
 public:
  SliderControl(HWND hwnd, const CREATESTRUCT& create) : hwnd_(hwnd) {
    vertical_ = (static_cast<DWORD>(create.style) & TBS_VERT) != 0;
    slider_ = new QSlider(vertical_ ? Qt::Vertical : Qt::Horizontal);
    // Qt puts a vertical slider's minimum at the bottom, so the appearance is flipped. The
    // controls are flipped with it, so that the Up key still moves the thumb up, which now lowers
    // the value.
    slider_->setInvertedAppearance(vertical_);
    slider_->setInvertedControls(vertical_);
    slider_->setRange(0, 100);
    slider_->setSingleStep(1);
    slider_->setPageStep(20);
    if (!(static_cast<DWORD>(create.style) & WS_TABSTOP)) slider_->setFocusPolicy(Qt::ClickFocus);
    setWidget(slider_);
    QObject::connect(slider_, &QAbstractSlider::actionTriggered, &guard_, [this](int action) { pending_ = action; });
    QObject::connect(slider_, &QAbstractSlider::valueChanged, &guard_, [this](int) { userMoved(); });
    QObject::connect(slider_, &QAbstractSlider::sliderReleased, &guard_, [this] {
      notify(TB_THUMBPOSITION, slider_->value());
      notify(TB_ENDTRACK, 0);
    });
  }

  bool handle(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (!slider_) return false;
    // Without the blocker a TBM_SETPOS, or a range change that pushes the value inwards, would
    // emit valueChanged and be reported as a user action.
    const QSignalBlocker quiet(slider_);
    const int value = static_cast<int>(lParam);
    switch (message) {
      case TBM_GETPOS: *result = slider_->value(); return true;
      case TBM_GETRANGEMIN: *result = slider_->minimum(); return true;
      case TBM_GETRANGEMAX: *result = slider_->maximum(); return true;
      case TBM_SETPOS: slider_->setValue(value); *result = 0; return true;
      case TBM_SETRANGE:
        // Both ends are signed 16-bit values: a low word of 0xFFF6 becomes -10, not 65526.
        slider_->setRange(static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                          static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam))));
        *result = 0;
        return true;
      case TBM_SETRANGEMIN: slider_->setMinimum(value); *result = 0; return true;
      case TBM_SETRANGEMAX: slider_->setMaximum(value); *result = 0; return true;
      case TBM_SETTICFREQ:
        slider_->setTickInterval(static_cast<int>(wParam));
        slider_->setTickPosition(QSlider::TicksBelow);
        *result = 0;
        return true;
      // The old size is read first because it is the answer.
      case TBM_SETPAGESIZE: *result = slider_->pageStep(); slider_->setPageStep(value); return true;
      case TBM_GETPAGESIZE: *result = slider_->pageStep(); return true;
      case TBM_SETLINESIZE: *result = slider_->singleStep(); slider_->setSingleStep(value); return true;
      case TBM_GETLINESIZE: *result = slider_->singleStep(); return true;
      default: return false;
    }
  }

 private:
  // The value changed through the user: report what moved it.
  void userMoved() {
    // Taken and cleared at once, so one action explains only one change of value.
    const int action = pending_;
    pending_ = QAbstractSlider::SliderNoAction;
    WORD code;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = TB_LINEDOWN; break;
      case QAbstractSlider::SliderSingleStepSub: code = TB_LINEUP; break;
      case QAbstractSlider::SliderPageStepAdd: code = TB_PAGEDOWN; break;
      case QAbstractSlider::SliderPageStepSub: code = TB_PAGEUP; break;
      case QAbstractSlider::SliderToMinimum: code = TB_TOP; break;
      case QAbstractSlider::SliderToMaximum: code = TB_BOTTOM; break;
      default:
        // A drag has no step code. It reports TB_THUMBTRACK while the thumb is held, and its
        // TB_ENDTRACK comes from sliderReleased.
        if (slider_->isSliderDown()) notify(TB_THUMBTRACK, slider_->value());
        return;
    }
    notify(code, 0);
    notify(TB_ENDTRACK, 0);
  }

  void notify(WORD code, int position) {
    // The position is cut to 16 bits, so -5 travels as 0xFFFB.
    Notify(hwnd_, vertical_ ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
           reinterpret_cast<LPARAM>(hwnd_));
  }

  HWND hwnd_;
  bool vertical_ = false;
  int pending_ = QAbstractSlider::SliderNoAction;
  QPointer<QSlider> slider_;
};

}  // namespace

std::unique_ptr<Control> MakeSlider(HWND hwnd, const CREATESTRUCT& create) {
  return std::make_unique<SliderControl>(hwnd, create);
}

}  // namespace plat::ui
