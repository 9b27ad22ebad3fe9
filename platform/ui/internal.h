// Internal: what this layer keeps per window, and helpers shared by the
// controls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_widget.h"

class QPainter;

namespace plat::ui {

// The behaviour of a standard control. `handle` returns true when it took
// the message (with *result set); otherwise the common control handling and
// then DefWindowProc run. The control owns its Qt widget, which its host
// shows.
class Control {
 public:
  virtual ~Control() { delete widget_.data(); }
  virtual bool handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
  // Asks again for what the control's look depends on (InvalidateRect).
  virtual void refreshLook(HWND) {}
  // The Qt widget shown in the control's host (null once Qt deleted it).
  QWidget* widget() const { return widget_.data(); }

 protected:
  void setWidget(QWidget* widget) { widget_ = widget; }
  // Context of the widget's signal connections: they end with the control.
  QObject guard_;

 private:
  QPointer<QWidget> widget_;
};

struct DialogState {
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  int defaultId = 0;  // 0: none
  int baseX = 6;      // dialog base units in pixels
  int baseY = 13;
  HFONT font = nullptr;  // the dialog's font (WM_SETFONT), not owned
};

struct WindowScrollBars;

struct UiWindow {
  int x = 0;
  int y = 0;
  QPointer<HostWidget> host;
  std::unique_ptr<Control> control;
  std::unique_ptr<DialogState> dialog;
  std::shared_ptr<WindowScrollBars> scroll;  // the window's own scroll bars
  HMENU systemMenu = nullptr;
  // Controls created in this window, in creation order (dialog order).
  std::vector<HWND> children;
  bool routesInput = false;  // Qt input reaches the control as messages
  HFONT font = nullptr;      // a control's font (WM_SETFONT), not owned
};

// The record of a window (created on first use); null when there is no such
// window.
UiWindow* Record(HWND hwnd);
UiWindow* ExistingRecord(HWND hwnd);

// True on the thread of the Qt application.
bool OnGuiThread();

// The Qt widgets of every window are driven from the GUI thread, whichever
// thread owns the window (gui_thread.cpp). QtPlatformApp starts the relay
// that carries work there and stops it. OffGuiThread tells whether the
// calling thread must hand such work over. RunOnGuiThread runs `task` there
// and returns once it ran; the calling thread meanwhile runs the messages
// sent to it, so the task may send to that thread's windows. Without the
// relay, and on the GUI thread, the task runs at once. QueueOnGuiThread hands
// the task over without waiting (for threads that may be ending).
void StartGuiRelay();
void StopGuiRelay();
bool OffGuiThread();
void RunOnGuiThread(const std::function<void()>& task);
void QueueOnGuiThread(std::function<void()> task);
// A hidden window of the calling thread with a class of its own, for this
// layer's messages; the class is registered on first use.
HWND CreateHiddenWindow(const char* className, WNDPROC proc);

// RunOnGuiThread for a task with a value.
template <typename Task>
auto OnGui(Task&& task) -> decltype(task()) {
  using Value = decltype(task());
  if constexpr (std::is_void_v<Value>) {
    RunOnGuiThread(std::function<void()>(std::ref(task)));
  } else {
    Value value{};
    RunOnGuiThread([&] { value = task(); });
    return value;
  }
}

// A window procedure whose work is done on the GUI thread: the procedure of
// windows that keep their state in Qt widgets (standard controls). The
// window's own thread still receives the message first, so a subclass there
// sees it before the control does.
template <WNDPROC proc>
LRESULT GuiThreadProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!OffGuiThread()) return proc(hwnd, message, wParam, lParam);
  return OnGui([&] { return proc(hwnd, message, wParam, lParam); });
}

// Text at the Qt boundary: bytes that are valid UTF-8 are shown as UTF-8,
// anything else as cp1252. Text coming back from Qt is cp1252 when every
// character has a cp1252 byte, UTF-8 otherwise.
QString ToQt(std::string_view bytes);
std::string FromQt(const QString& text);

// Colours at the Qt boundary.
inline QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromColor(const QColor& c) {
  return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// Qt input in Win32 terms (host_widget.cpp): the MK_ bits of a mouse
// message, a client point as an lParam, the virtual-key code of a Qt key
// (0 for keys without one).
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
LPARAM PointParam(const QPoint& p);
WPARAM VirtualKey(int key);

// The window's stored text.
std::string WindowText(HWND hwnd);
DWORD Style(HWND hwnd);

// A notification of a control to its parent, reflected to the control
// first (see controls.h): the parent's answer, or the control's when it
// took the notification (0 for all but WM_NOTIFY).
LRESULT Notify(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
// WM_COMMAND to the parent with the control's id and `code`.
void NotifyParent(HWND control, WORD code);
// WM_NOTIFY to the parent with a payload that starts with an NMHDR.
LRESULT NotifyParent(HWND control, void* nmhdr, UINT code);

// Sends WM_SETCURSOR (HTCLIENT, mouseMessage) to the window; SetCursor
// while it runs sets the cursor of `widget`.
LRESULT SendSetCursor(HWND hwnd, QWidget* widget, UINT mouseMessage);

// Colours of a static or edit control (see controls.h): asks the control,
// then its parent, and shows the answer in `widget`. `message` is
// WM_CTLCOLORSTATIC (0x0138) or WM_CTLCOLOREDIT. True when the colours changed (the
// widget then needs another paint: its background is filled before it
// paints).
bool ApplyControlColours(HWND hwnd, QWidget* widget, UINT message);

// Shared by the edit controls: EM_GETMODIFY and EM_SETMODIFY on `modified`
// (true when `message` was one of them), and the ES_READONLY style bit.
bool HandleModifyFlag(UINT message, WPARAM wParam, bool& modified, LRESULT* result);
void SetReadOnlyStyle(HWND hwnd, bool readOnly);

// Shows the window's system menu at a screen point and sends the choice as
// WM_SYSCOMMAND (menu.cpp).
void ShowSystemMenu(HWND hwnd, int x, int y);

// Keeps a control's host in line with its window at once.
void SyncHost(HWND hwnd);
// The control showed its own state again (its text was set): what was
// drawn into its screen image before no longer shows over it.
void ControlRedrawn(HWND hwnd);

// Registers the window class `name` whose windows run `control` objects
// made by `make` on WM_CREATE.
using ControlFactory = std::unique_ptr<Control> (*)(HWND hwnd, const CREATESTRUCT& create);
void RegisterControlClass(const char* name, ControlFactory make);

std::unique_ptr<Control> MakeStatic(HWND, const CREATESTRUCT&);
std::unique_ptr<Control> MakeButton(HWND, const CREATESTRUCT&);
std::unique_ptr<Control> MakeEdit(HWND, const CREATESTRUCT&);
std::unique_ptr<Control> MakeListBox(HWND, const CREATESTRUCT&);
std::unique_ptr<Control> MakeTabControl(HWND, const CREATESTRUCT&);
std::unique_ptr<Control> MakeProgressBar(HWND, const CREATESTRUCT&);
std::unique_ptr<Control> MakeListView(HWND, const CREATESTRUCT&);
std::unique_ptr<Control> MakeSlider(HWND, const CREATESTRUCT&);
std::unique_ptr<Control> MakeTree(HWND, const CREATESTRUCT&);
std::unique_ptr<Control> MakeRichEdit(HWND, const CREATESTRUCT&);
std::unique_ptr<Control> MakeScrollBar(HWND, const CREATESTRUCT&);
std::unique_ptr<Control> MakeSizeBox(HWND, const CREATESTRUCT&);  // control_sizebox.cpp

// The room a window's shown scroll bars take beside its client area, and
// their placement in its host (scroll.cpp).
QSize ScrollBarRoom(HWND hwnd);
void PlaceScrollBars(HWND hwnd, QWidget* host);

// Input of standard controls through their procedures (control_input.cpp).
// RouteControlInput makes the control's Qt input arrive as messages;
// HandOnControlInput is the control's default handling of such a message:
// the Qt widget acts on it.
void RouteControlInput(HWND hwnd);
bool IsControlInputMessage(UINT message);
void HandOnControlInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// An edit's own handling of the clipboard characters Ctrl+X, Ctrl+C and
// Ctrl+V: WM_CUT, WM_COPY or WM_PASTE sent to the edit itself. False for
// any other character.
bool SendClipboardCommand(HWND edit, WPARAM character);

// Item texts of a list box (LBS_USETABSTOPS) or list view with their tabs
// at tab stops (control_listbox.cpp). The stops are in dialog units and
// become pixels with the base units of the dialog the control is in, from
// the start of the text: none set means one every 32 units, one means one
// every that many, more are the stops themselves (a tab goes to the first
// stop past the text before it; past the last stop, a blank's width on).
// Texts without tabs are drawn as the style draws them.
class TabbedTextDelegate : public QStyledItemDelegate {
 public:
  TabbedTextDelegate(HWND control, QObject* parent) : QStyledItemDelegate(parent), control_(control) {}
  void setTabStops(std::vector<int> dialogUnits) { stops_ = std::move(dialogUnits); }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // The x of each tab-separated piece of `text` from the text's start; the
  // last entry is where the text ends.
  std::vector<int> layout(const QStringList& pieces, const QFontMetrics& metrics) const;
  int pixels(int dialogUnits) const;
  HWND control_;
  std::vector<int> stops_;
};

// Owner drawing (owner_draw.cpp). DrawOwnerItem sends WM_DRAWITEM (to the
// control first, then its parent) with a device context on the control's
// screen image; ShowOwnerDrawing paints `area` of that image into the
// widget (or with the painter, at the same place); MeasureOwnerItem sends
// WM_MEASUREITEM and returns the height.
void DrawOwnerItem(HWND control, UINT type, UINT itemId, UINT action, UINT state, const RECT& rect, ULONG_PTR data);
void ShowOwnerDrawing(HWND control, QWidget* widget, const QRect& area);
void ShowOwnerDrawing(HWND control, QPainter& painter, const QRect& area);
UINT MeasureOwnerItem(HWND control, UINT type, UINT itemId, ULONG_PTR data, UINT height);

// Dialogs (dialog.cpp).
// The dialog keys that reached a top-level dialog because the control with
// the focus did not use them: Enter clicks the focused push button, else the
// default button (IDOK when there is none); Escape sends IDCANCEL; a control
// that wants all keys (DLGC_WANTALLKEYS) keeps both. The focus may be in a
// child dialog (a page): its keys are the top-level dialog's. False for a
// child dialog and for other keys.
bool DialogHandlesKey(HWND dialog, int qtKey);
// Enter in `control`: the dialog it is in clicks its default button. False
// when the control is in no dialog.
bool PressDefaultButton(HWND control);
// The controls of the group `control` is in, in creation order: from the
// control with WS_GROUP at or before it to the next control with WS_GROUP.
std::vector<HWND> DialogGroup(HWND control);
// An arrow key `vk` in a control of a dialog that does not want the arrows:
// the focus moves to the next (Right, Down) or previous (Left, Up) shown
// and enabled control of its group, round within the group, labels left
// out; an automatic radio button reached so is clicked (BM_CLICK) unless
// it is checked. False when the control is in no dialog or wants the
// arrows (DLGC_WANTARROWS), so that it handles them itself.
bool DialogArrowKey(HWND control, WPARAM vk);
// True once EndDialog was called for the dialog or it is gone (a modal
// loop's condition; the argument is the dialog's handle).
bool DialogEnded(void* dialog);

}  // namespace plat::ui
