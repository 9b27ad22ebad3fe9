/*
 * Builds dialogs from registered templates and runs them, modal or modeless. Creation sizes
 * everything from the template font's base units, makes the window hidden, then its controls, then
 * sends WM_INITDIALOG and sets the focus. From then on each message goes through DialogWindowProc
 * to DefDlgProc, which asks the dialog procedure first and falls back to the defaults. The
 * per-dialog state hangs on the window's record and may vanish whenever a procedure destroys the
 * window, so it is looked up again after such calls. Ending a dialog only marks and hides it; the
 * modal caller destroys it.
 */
#include "platform/ui/dialog.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <mutex>

#include <QGuiApplication>

#include "platform/base/cp1252.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/internal.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu.h"
#include "platform/ui/presenters.h"
#include "platform/ui/qt_app.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_pos.h"

namespace plat::ui {
namespace {

// A template's font and the base units it gives: the average width of its
// letters and its cell height, in pixels.
struct DialogFont {
  // Borrowed from the cache in FontFor, so a dialog must not delete it; null when no font could be
  // made or measured.
  HFONT font = nullptr;
  int baseX = 0;
  int baseY = 0;
};

// What CreateFromTemplate hands to WM_NCCREATE through lpCreateParams. It lives on the creator's
// stack, so it is good only while CreateWindowEx runs.
struct DialogCreation {
  DLGPROC proc;
  DialogFont font;
};

// Dialog units to pixels, rounded as MulDiv rounds.
int Scale(int units, int base, int divisor) { return (units * base + divisor / 2) / divisor; }

// The base units are the font's own: the width of the 52 letters of the
// alphabet, both cases, as an average rounded to the nearest pixel, and the
// height of its character cell.
bool MeasureBaseUnits(DialogFont& f) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  const HGDIOBJ old = SelectObject(dc, f.font);
  SIZE letters{};
  TEXTMETRIC tm{};
  const bool measured = GetTextExtentPoint32(dc, kLetters, 52, &letters) && GetTextMetrics(dc, &tm);
  // The font must leave the DC before the DC goes, whether or not the measuring worked.
  SelectObject(dc, old);
  DeleteDC(dc);
  if (!measured || letters.cx <= 0 || tm.tmHeight <= 0) return false;
  // Twice the average letter width, plus one, halved: a width of 338 gives 13, then 14 / 2 = 7.
  // Adding the one before halving is what rounds to the nearest pixel.
  f.baseX = (letters.cx / 26 + 1) / 2;
  f.baseY = tm.tmHeight;
  return true;
}

// The font of a template by face and point size (at 96 pixels per inch),
// made once and kept for the process's life: the dialogs made from
// templates with the same font share it, as their controls draw with it.
// Without fonts (no Qt GUI application) there is none, and the base units
// are those of the classic 8-point dialog font, scaled by the point size.
DialogFont FontFor(const std::string& face, int pointSize) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, int>, DialogFont> fonts;
  if (pointSize <= 0) pointSize = 8;
  // Held while the font is made, so two threads asking for the same one cannot both create it.
  std::lock_guard lock(mutex);
  auto it = fonts.find({face, pointSize});
  if (it != fonts.end()) return it->second;
  LOGFONT lf{};
  // A negative height asks for the character height without the internal leading. 8 points give
  // (768 + 36) / 72 = 11, so -11.
  lf.lfHeight = -((pointSize * 96 + 36) / 72);
  lf.lfWeight = FW_NORMAL;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
  DialogFont f;
  f.font = CreateFontIndirect(&lf);
  if (!f.font || !MeasureBaseUnits(f)) {
    // Not kept: the units are measured again once fonts can be had.
    if (f.font) DeleteObject(f.font);
    // 8 points give 6 by 13; 10 points give (60 + 4) / 8 = 8 by (130 + 4) / 8 = 16.
    return DialogFont{nullptr, Scale(6, pointSize, 8), Scale(13, pointSize, 8)};
  }
  return fonts.emplace(std::pair{face, pointSize}, f).first->second;
}

// Null for a window that is no dialog, one already gone, or one whose WM_NCCREATE has not been
// handled yet. Callers use it as the test for being a dialog.
DialogState* StateOf(HWND dialog) {
  UiWindow* record = ExistingRecord(dialog);
  return record ? record->dialog.get() : nullptr;
}

// EndDialog called on a thread other than the dialog's: the dialog's thread
// ends it, so that its modal loop sees the end.
UINT EndDialogMessage() {
  static const UINT message = RegisterWindowMessage("KrvEndDialog");
  return message;
}

// Window procedure of the dialog class. It sets up the state on WM_NCCREATE, ahead of DefDlgProc,
// so the dialog procedure already sees the base units and its own DWLP_DLGPROC slot from that
// message on.
LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Posted by EndDialog from another thread; here the call runs on the dialog's own thread and
  // takes the direct path.
  if (message == EndDialogMessage()) return EndDialog(hwnd, static_cast<INT_PTR>(lParam));
  if (message == WM_NCCREATE) {
    const auto& create = *reinterpret_cast<const CREATESTRUCT*>(lParam);
    const auto* creation = static_cast<const DialogCreation*>(create.lpCreateParams);
    UiWindow* record = Record(hwnd);
    // A window of this class made without a DialogCreation is refused.
    if (!record || !creation) return FALSE;
    auto state = std::make_unique<DialogState>();
    SetWindowLongPtr(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(creation->proc));
    state->baseX = creation->font.baseX;
    state->baseY = creation->font.baseY;
    record->dialog = std::move(state);
    record->x = create.x;
    record->y = create.y;
  }
  return DefDlgProc(hwnd, message, wParam, lParam);
}

// Registers the class during static initialisation; the bool exists only to give the lambda
// something to initialise.
const bool g_dialogClass = [] {
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &DialogWindowProc;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.lpszClassName = WC_DIALOG;
  RegisterClass(&wc);
  return true;
}();

std::mutex g_templatesMutex;
// Built on first use, so a registration made by another static initialiser finds a live map. Take
// g_templatesMutex before touching it.
std::map<std::pair<HINSTANCE, std::string>, DialogTemplate>& Templates() {
  static std::map<std::pair<HINSTANCE, std::string>, DialogTemplate> templates;
  return templates;
}

// Pointer values below 0x10000 are integer ids from MAKEINTRESOURCE and are never read as text: id
// 101 becomes "#101", the same key as the string "#101". Null becomes "#0".
std::string TemplateKey(const char* name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  if (value < 0x10000) return "#" + std::to_string(value);
  return name;
}

// Shared by the modal and modeless calls. Returns null if a window could not be made, or if the
// dialog was destroyed during WM_INITDIALOG.
HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM init) {
  DialogCreation creation{proc, FontFor(t.fontName, t.pointSize)};
  const int baseX = creation.font.baseX;
  const int baseY = creation.font.baseY;
  DWORD style = t.style;
  // A page sits inside its owner, so it must be a child window without a frame of its own.
  if (style & DS_CONTROL) style = (style & ~(WS_POPUP | WS_CAPTION)) | WS_CHILD;
  // Corners map separately, so a size is the difference of mapped corners.
  const auto place = [&](int x, int y, int cx, int cy) {
    // With baseX 6, x 3 and cx 3 give edges at 5 and 9, a width of 4, where 3 units scaled alone
    // would give 5. Controls that touch in the template therefore touch in pixels.
    return RECT{Scale(x, baseX, 4), Scale(y, baseY, 8), Scale(x + cx, baseX, 4), Scale(y + cy, baseY, 8)};
  };
  const RECT frame = place(t.x, t.y, t.cx, t.cy);
  // Kept hidden whatever the template says, so that nothing shows before the controls exist and
  // WM_INITDIALOG has run.
  const HWND dialog = CreateWindowEx(t.exStyle, WC_DIALOG, t.caption.c_str(), style & ~WS_VISIBLE, frame.left,
                                     frame.top, frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                                     instance, &creation);
  if (!dialog) return nullptr;
  // The dialog and each of its controls hear of the font, as they are made.
  const auto font = reinterpret_cast<WPARAM>(creation.font.font);
  if (font) SendMessage(dialog, WM_SETFONT, font, FALSE);
  HWND focus = nullptr;
  for (const DialogItem& item : t.items) {
    const DWORD itemStyle = item.style | WS_CHILD;
    const RECT r = place(item.x, item.y, item.cx, item.cy);
    const int x = r.left;
    const int y = r.top;
    // For a child window the menu argument carries the control id, which GetDlgItem later finds it
    // by.
    const HWND control = CreateWindowEx(item.exStyle, item.className, item.text, itemStyle, x, y, r.right - r.left,
                                        r.bottom - r.top, dialog,
                                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), instance, nullptr);
    // One control that fails gives up the whole dialog; destroying it takes the controls already
    // made with it.
    if (!control) {
      DestroyWindow(dialog);
      return nullptr;
    }
    if (font) SendMessage(control, WM_SETFONT, font, FALSE);
    // Controls of other classes keep their place too.
    OnGui([&] {
      // The children list is what GetNextDlgTabItem and DialogGroup walk, so its order decides how
      // Tab and the arrow keys move. It is touched only on the GUI thread.
      if (UiWindow* record = Record(control); record && !record->control) {
        record->x = x;
        record->y = y;
        Record(dialog)->children.push_back(control);
        plat::HostOf(control);
      }
    });
    // The first control that can take the focus wins; it stays null if none can.
    if (!focus && (itemStyle & WS_TABSTOP) && (itemStyle & WS_VISIBLE) && !(itemStyle & WS_DISABLED)) focus = control;
    const DWORD type = item.style & BS_TYPEMASK;
    char className[16];
    GetClassName(control, className, sizeof className);
    // The low style bits mean a button type only for the button class; other classes use the same
    // bits for their own styles, hence the check of the name. With several default buttons the
    // last one counts.
    if (type == BS_DEFPUSHBUTTON && CompareNoCase1252(className, WC_BUTTON) == 0)
      StateOf(dialog)->defaultId = item.id;
  }
  // Sent only now, so the procedure can reach every control by id. It may destroy the dialog or
  // the focus control, which is why both are checked again below.
  const LRESULT defaultFocus = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), init);
  // TRUE asks for the focus on that first tab stop; a child dialog created
  // hidden (a page not yet shown) leaves the focus where it is.
  const bool hiddenChild = (t.style & DS_CONTROL) && !(t.style & WS_VISIBLE);
  if (defaultFocus && !hiddenChild && IsWindow(dialog) && focus && IsWindow(focus)) SetFocus(focus);
  if (IsWindow(dialog) && (t.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
  return IsWindow(dialog) ? dialog : nullptr;
}

const DialogTemplate* FindTemplate(HINSTANCE instance, const char* name) {
  std::lock_guard lock(g_templatesMutex);
  auto it = Templates().find({instance, TemplateKey(name)});
  // The pointer is used after the lock is released: a std::map keeps its entries in place as
  // others are added, and none is erased here.
  return it == Templates().end() ? nullptr : &it->second;
}

// Messages whose answer is the dialog procedure's return value itself.
bool AnswersWithReturnValue(UINT message) {
  constexpr UINT kCtlColorFirst = 0x0132;  // WM_CTLCOLORMSGBOX
  constexpr UINT kCtlColorLast = 0x0138;   // WM_CTLCOLORSTATIC
  constexpr UINT kVKeyToItem = 0x002E, kCharToItem = 0x002F, kQueryDragIcon = 0x0037, kCompareItem = 0x0039;
  return message == WM_INITDIALOG || (message >= kCtlColorFirst && message <= kCtlColorLast) ||
         message == kVKeyToItem || message == kCharToItem || message == kQueryDragIcon || message == kCompareItem;
}

}  // namespace

// The test that RunModalLoop is given. A dialog without state counts as ended, so the loop also
// stops when the window was destroyed without EndDialog.
bool DialogEnded(void* dialog) {
  const DialogState* state = StateOf(static_cast<HWND>(dialog));
  return !state || state->ended;
}

// What `control` takes of the key `vk` (WM_GETDLGCODE, asked through its
// procedure so that a subclass may answer).
LRESULT DialogCode(HWND control, WPARAM vk) {
  // The control sees a made-up key press, not a real queued message, and may read it only during
  // the call.
  MSG msg{control, WM_KEYDOWN, vk, 0, 0, POINT{0, 0}};
  return SendMessage(control, WM_GETDLGCODE, vk, reinterpret_cast<LPARAM>(&msg));
}

// True means the key is used up, even when nothing was pressed because the button is disabled.
// False is for other keys and for child dialogs.
bool DialogHandlesKey(HWND dialog, int qtKey) {
  if (Style(dialog) & WS_CHILD) return false;  // a page: its dialog decides
  WPARAM vk;
  if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
    vk = VK_RETURN;
  else if (qtKey == Qt::Key_Escape)
    vk = VK_ESCAPE;
  else
    return false;
  // The control with the focus, anywhere in the dialog (in a page too).
  HWND focus = GetFocus();
  if (focus && !IsChild(dialog, focus)) focus = nullptr;
  const LRESULT code = focus ? DialogCode(focus, vk) : 0;
  if (code & DLGC_WANTALLKEYS) return true;  // the control keeps the key
  int id = IDCANCEL;
  if (vk == VK_RETURN) {
    // A focused push button takes Enter itself.
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
      // The command goes to the button's own parent, which may be a page inside this dialog.
      if (IsWindowEnabled(focus))
        SendMessage(GetParent(focus), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(focus)), BN_CLICKED),
                    reinterpret_cast<LPARAM>(focus));
      return true;
    }
    // Asked by message so that the dialog procedure can answer. Without DC_HASDEFID in the high
    // word the id falls back to IDOK.
    const LRESULT defId = SendMessage(dialog, DM_GETDEFID, 0, 0);
    id = HIWORD(static_cast<std::uintptr_t>(defId)) == DC_HASDEFID ? LOWORD(static_cast<std::uintptr_t>(defId)) : IDOK;
  }
  const HWND control = GetDlgItem(dialog, id);
  // A disabled button blocks its key. A missing one does not: the command is still sent with a
  // null handle, so Escape gives IDCANCEL in a dialog without a Cancel button.
  if (control && !IsWindowEnabled(control)) return true;
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(control));
  return true;
}

// Climbs past plain parents and pages to the first dialog that is not a child window, and presses
// Enter there. False if there is none.
bool PressDefaultButton(HWND control) {
  for (HWND w = GetParent(control); w; w = GetParent(w)) {
    if (!StateOf(w)) continue;
    if (!(Style(w) & WS_CHILD)) return DialogHandlesKey(w, Qt::Key_Return);
  }
  return false;
}

std::vector<HWND> DialogGroup(HWND control) {
  // The children lists belong to the GUI thread, so a call from elsewhere is repeated there.
  if (OffGuiThread()) return OnGui([&] { return DialogGroup(control); });
  const UiWindow* parent = ExistingRecord(GetParent(control));
  if (!parent) return {};
  const std::vector<HWND>& siblings = parent->children;
  const auto self = std::find(siblings.begin(), siblings.end(), control);
  if (self == siblings.end()) return {};
  // A group runs from the nearest WS_GROUP control at or before this one up to the next one that
  // has the style. With WS_GROUP on items 0 and 3, item 2 gives items 0 to 2. Without any, the
  // group is all the siblings.
  auto first = self;
  while (first != siblings.begin() && !(Style(*first) & WS_GROUP)) --first;
  auto end = self + 1;
  while (end != siblings.end() && !(Style(*end) & WS_GROUP)) ++end;
  return {first, end};
}

// False leaves the key to the control: its parent is no dialog, it wants arrows itself, or it is
// in no group. True means the key is used up, also when no other control can take the focus.
bool DialogArrowKey(HWND control, WPARAM vk) {
  const HWND dialog = GetParent(control);
  if (!StateOf(dialog) || (DialogCode(control, vk) & DLGC_WANTARROWS)) return false;
  // The next (Right, Down) or previous (Left, Up) control of the group that
  // is shown, enabled and not a label, round within the group.
  const std::vector<HWND> group = DialogGroup(control);
  const auto self = std::find(group.begin(), group.end(), control);
  if (self == group.end()) return false;
  const std::size_t n = group.size(), at = static_cast<std::size_t>(self - group.begin());
  const bool previous = vk == VK_LEFT || vk == VK_UP;
  HWND next = nullptr;
  LRESULT code = 0;
  for (std::size_t step = 1; step < n && !next; ++step) {
    // Adding n first keeps the unsigned index from going below zero: from item 0 of 3, one step
    // back is (0 + 3 - 1) % 3 = 2. Stopping before step n leaves out the control itself.
    const HWND candidate = group[previous ? (at + n - step) % n : (at + step) % n];
    const DWORD style = Style(candidate);
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
    // Kept after the loop, where it describes the control chosen, as the loop ends once one is
    // found.
    code = DialogCode(candidate, vk);
    if (!(code & DLGC_STATIC)) next = candidate;
  }
  if (!next) return true;
  if (code & DLGC_RADIOBUTTON) {
    // A radio button is checked as it is reached, as a click would.
    SetFocus(next);
    // One already checked is not clicked, so the dialog gets no needless BN_CLICKED.
    if ((Style(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON && SendMessage(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
      SendMessage(next, BM_CLICK, 0, 0);
  } else {
    // Sent to the dialog rather than set directly, so its procedure can see or change the move;
    // TRUE says that wParam is a window.
    SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
  }
  return true;
}

}  // namespace plat::ui

using namespace plat::ui;

namespace plat {

void RegisterDialogTemplate(HINSTANCE instance, int id, const DialogTemplate& dialogTemplate) {
  std::lock_guard lock(g_templatesMutex);
  // Stores a copy; registering the same instance and id again replaces it.
  Templates()[{instance, TemplateKey(MAKEINTRESOURCE(id))}] = dialogTemplate;
}

}  // namespace plat

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read afresh for each message, so a procedure changed through DWLP_DLGPROC takes over from the
  // next one.
  if (const auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC))) {
    // Cleared first, so a procedure that returns TRUE without setting a result answers 0 and not a
    // value left from an earlier message.
    SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
    // Once the procedure has destroyed the window its result slot cannot be read, so the return
    // value stands in for it.
    if (const INT_PTR handled = proc(dialog, message, wParam, lParam))
      return AnswersWithReturnValue(message) || !IsWindow(dialog) ? handled
                                                                   : GetWindowLongPtr(dialog, DWLP_MSGRESULT);
    // FALSE from WM_INITDIALOG: the procedure placed the focus itself.
    if (message == WM_INITDIALOG) return FALSE;
  }
  // Looked up after the procedure has run, as that may have destroyed the dialog.
  DialogState* state = StateOf(dialog);
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_CLOSE: {
      const HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) return 0;
      // Closing only reports IDCANCEL; the dialog goes away when its procedure acts on that.
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a command itself, so they are masked off. Other
      // commands do nothing.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(dialog, WM_CLOSE, 0, 0);
      return 0;
    case WM_SETFONT:
      if (state) state->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    case DM_GETDEFID:
      // An id of 0 stands for no default button.
      return state && state->defaultId ? MAKELRESULT(static_cast<WORD>(state->defaultId), DC_HASDEFID) : 0;
    case DM_SETDEFID: {
      if (!state) return FALSE;
      // The old button loses its default look before the new one gains it, so setting the same id
      // again still leaves it marked as default.
      const int old = state->defaultId;
      state->defaultId = static_cast<int>(wParam);
      if (const HWND previous = old ? GetDlgItem(dialog, old) : nullptr)
        SendMessage(previous, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      if (const HWND next = GetDlgItem(dialog, state->defaultId))
        SendMessage(next, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      // With lParam 0 the focus moves to the next (wParam 0) or previous tab
      // stop; otherwise wParam names the control.
      const HWND target = LOWORD(static_cast<DWORD>(lParam))
                              ? reinterpret_cast<HWND>(wParam)
                              : GetNextDlgTabItem(dialog, GetFocus(), wParam ? TRUE : FALSE);
      if (target) SetFocus(target);
      return 0;
    }
    case WM_SHOWWINDOW:
    case WM_ENABLE:
    case WM_SIZE:
    case WM_MOVE:
    case WM_SETTEXT: {
      // Default handling runs first, so that SyncHost comes after the change and not before it.
      const LRESULT result = DefWindowProc(dialog, message, wParam, lParam);
      OnGui([&] {
        if (message == WM_SHOWWINDOW && wParam) plat::HostOf(dialog);
        SyncHost(dialog);
      });
      return result;
    }
    default:
      return DefWindowProc(dialog, message, wParam, lParam);
  }
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const plat::DialogTemplate* dialogTemplate, HWND owner,
                               DLGPROC proc, LPARAM init) {
  // A name that FindTemplate does not know arrives here as null and gives null.
  return dialogTemplate ? CreateFromTemplate(instance, *dialogTemplate, owner, proc, init) : nullptr;
}

HWND CreateDialogParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM init) {
  return CreateDialogIndirectParam(instance, FindTemplate(instance, templateName), owner, proc, init);
}

// Returns what EndDialog was given, IDCANCEL if the dialog vanished without it, or -1 if it could
// not be made. The call returns only when the dialog is over.
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const plat::DialogTemplate* dialogTemplate, HWND owner,
                               DLGPROC proc, LPARAM init) {
  if (!dialogTemplate) return -1;
  plat::DialogTemplate modal = *dialogTemplate;
  // Works on a copy so that CreateFromTemplate does not show the dialog before the owner is
  // disabled and the modality is set.
  modal.style &= ~WS_VISIBLE;
  const HWND dialog = CreateFromTemplate(instance, modal, owner, proc, init);
  if (!dialog) return -1;
  DialogState* state = StateOf(dialog);
  state->modal = true;
  // An owner that was already disabled, by another modal dialog for instance, must not be enabled
  // at the end.
  const bool ownerEnabled = owner && IsWindowEnabled(owner);
  if (ownerEnabled) EnableWindow(owner, FALSE);
  // WM_INITDIALOG may already have called EndDialog; then the dialog is never shown and no loop is
  // run.
  if (!state->ended) {
    // Only on the GUI thread: there is no host here for a dialog of another
    // thread, which leaves the GUI thread's other windows usable.
    if (plat::HostWidget* host = plat::HostOf(dialog)) host->setWindowModality(Qt::ApplicationModal);
    ShowWindow(dialog, SW_SHOW);
    if (plat::UiPresenter* presenter = plat::GetUiPresenter())
      presenter->runModalDialog(dialog);
    else
      plat::RunModalLoop(&DialogEnded, dialog);
  }
  // The earlier pointer may be stale after the loop, since the dialog can be destroyed while it
  // runs.
  state = StateOf(dialog);
  INT_PTR result = IDCANCEL;
  if (state && state->ended) result = state->result;
  // Enabled before the dialog is destroyed, so that the owner can take the activation back.
  if (ownerEnabled) EnableWindow(owner, TRUE);
  DestroyWindow(dialog);
  return result;
}

INT_PTR DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM init) {
  return DialogBoxIndirectParam(instance, FindTemplate(instance, templateName), owner, proc, init);
}

// Records the result and hides the window without destroying it. DialogBoxIndirectParam destroys a
// modal dialog; a modeless one is left to its creator.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  if (!StateOf(dialog)) return FALSE;
  if (GetWindowThreadProcessId(dialog, nullptr) != GetCurrentThreadId())
    return PostMessage(dialog, EndDialogMessage(), 0, static_cast<LPARAM>(result));
  DialogState* state = StateOf(dialog);
  state->ended = true;
  state->result = result;
  ShowWindow(dialog, SW_HIDE);
  // The loop may be waiting for messages and must wake to test DialogEnded again.
  if (state->modal) plat::WakeModalLoop();
  return TRUE;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  const DialogState* state = StateOf(dialog);
  if (!state || !rect) return FALSE;
  // Each edge is mapped by itself, as in CreateFromTemplate, so results match the controls. With
  // base units 6 by 13, a right edge of 50 becomes 75 and a bottom of 14 becomes 23.
  rect->left = Scale(rect->left, state->baseX, 4);
  rect->right = Scale(rect->right, state->baseX, 4);
  rect->top = Scale(rect->top, state->baseY, 8);
  rect->bottom = Scale(rect->bottom, state->baseY, 8);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  static const plat::DialogTemplate kDefault;
  const DialogFont f = FontFor(kDefault.fontName, kDefault.pointSize);
  // Width in the low word, height in the high word, for the font a default-made template names.
  return static_cast<LONG>(MAKELONG(f.baseX, f.baseY));
}

// Considers only the dialog's own children list, in its order, and wraps at both ends. A lone tab
// stop is its own neighbour; null means there is none.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (OffGuiThread()) return OnGui([&] { return GetNextDlgTabItem(dialog, control, previous); });
  const UiWindow* record = ExistingRecord(dialog);
  if (!record) return nullptr;
  std::vector<HWND> stops;
  for (HWND child : record->children) {
    const DWORD style = Style(child);
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) stops.push_back(child);
  }
  if (stops.empty()) return nullptr;
  const auto at = std::find(stops.begin(), stops.end(), control);
  // With the focus on no tab stop, forward starts at the first and backward at the last.
  if (at == stops.end()) return previous ? stops.back() : stops.front();
  const auto index = static_cast<std::size_t>(at - stops.begin());
  const std::size_t n = stops.size();
  return stops[previous ? (index + n - 1) % n : (index + 1) % n];
}

// TRUE means the message is finished with, as this has dispatched it itself where needed; the
// caller must not dispatch it again.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!msg || !dialog || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
  constexpr WPARAM kTab = 0x09, kReturn = 0x0D, kEscape = 0x1B;
  if (msg->message == WM_KEYDOWN && (msg->wParam == kTab || msg->wParam == kReturn || msg->wParam == kEscape)) {
    if (msg->wParam == kTab) {
      // Qt's modifier state is read on the GUI thread.
      const bool back = OnGui([] { return (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0; });
      if (const HWND next = GetNextDlgTabItem(dialog, GetFocus(), back ? TRUE : FALSE)) SetFocus(next);
    } else {
      DialogHandlesKey(dialog, msg->wParam == kReturn ? Qt::Key_Return : Qt::Key_Escape);
    }
    return TRUE;
  }
  // The characters of those keys were handled with their key.
  if (msg->message == WM_CHAR && (msg->wParam == kTab || msg->wParam == kReturn || msg->wParam == kEscape))
    return TRUE;
  DispatchMessage(msg);
  return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND control = GetDlgItem(dialog, id);
  // A missing control answers 0, which cannot be told from a control's own 0.
  return control ? SendMessage(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? SetWindowText(control, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
  const HWND control = GetDlgItem(dialog, id);
  if (!control) {
    // Leaves an empty string, so a caller that ignores the count does not read an unset buffer.
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowText(control, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // Room for the longest case, "-2147483648", with its terminator. The value 0xFFFFFFFF is written
  // as "-1" when signed and "4294967295" when not.
  char text[16];
  if (isSigned)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  else
    std::snprintf(text, sizeof text, "%u", value);
  return SetDlgItemText(dialog, id, text);
}

// Leading blanks are skipped; the number must run to the end of the text.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Cleared at the start so that every failure leaves it FALSE; a returned 0 alone may be a real
  // zero.
  if (translated) *translated = FALSE;
  char text[64];
  GetDlgItemText(dialog, id, text, sizeof text);
  const char* begin = text;
  while (*begin == ' ' || *begin == '\t') ++begin;
  const char* end = begin + std::char_traits<char>::length(begin);
  while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
  if (isSigned) {
    std::int32_t value = 0;
    // " 42 " gives 42, while "12a", "+5", empty text and numbers out of range fail. A minus sign
    // is taken here but not in the unsigned case below.
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || begin == end) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(value);
  }
  std::uint32_t value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || begin == end) return 0;
  if (translated) *translated = TRUE;
  return value;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  const HWND control = GetDlgItem(dialog, id);
  if (!control) return FALSE;
  SendMessage(control, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  const HWND control = GetDlgItem(dialog, id);
  // A missing control reads as unchecked.
  return control ? static_cast<UINT>(SendMessage(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  // Ids without a control are skipped, and a checkId outside the range leaves the whole range
  // unchecked.
  for (int id = firstId; id <= lastId; ++id)
    if (const HWND control = GetDlgItem(dialog, id))
      SendMessage(control, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}
