// Dialogs built from templates written in code.
//
// A template gives the dialog's caption, style and size and its controls
// with their class names, ids, styles and positions in dialog units. A
// dialog unit is a quarter of the dialog font's average character width
// horizontally and an eighth of its height vertically. The dialog font is
// the template's face at its point size (96 pixels per inch), drawn in the
// family that text output maps the face to; its base units are measured
// from it: the width of the 52 letters A-Z and a-z divided by 52, rounded
// to the nearest pixel, and the height of its character cell. So a layout
// in dialog units is sized to the font its texts are drawn in. The dialog
// and each of its controls are given the font with WM_SETFONT as they are
// made (before WM_INITDIALOG), and the dialog answers WM_GETFONT with it.
//
// The dialog window (class "#32770") runs the dialog procedure first; when
// it returns FALSE the default dialog handling applies: WM_CLOSE becomes
// WM_COMMAND IDCANCEL, DM_GETDEFID / DM_SETDEFID keep the default button,
// Enter clicks the default button (IDOK when there is none) and Escape
// sends IDCANCEL. When it returns TRUE the answer to the message is what
// the procedure stored with SetWindowLongPtr(DWLP_MSGRESULT) (0 when it
// stored nothing), except for WM_INITDIALOG and the WM_CTLCOLOR* messages,
// whose answer is the value returned. The dialog window has DLGWINDOWEXTRA
// extra bytes: the answer, the procedure and a pointer-sized DWLP_USER that
// is the program's.
#pragma once

#include <string>
#include <vector>

#include "platform/base/msgbox.h"  // IDOK, IDCANCEL
#include "platform/messages/msg_types.h"
#include "platform/ui/controls.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr DWORD DS_3DLOOK = 0x0004;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;

// Extra bytes of a dialog window.
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT));
inline constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));
inline constexpr int DLGWINDOWEXTRA = 48;

inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;

// Answers to WM_GETDLGCODE (wParam the key, lParam the MSG or null): what a
// control takes of the dialog keys. A control that wants all keys keeps
// Enter and Escape from its dialog, one that wants the arrows keeps them;
// buttons say which kind they are.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

namespace plat {

struct DialogItem {
  const char* className;  // "Button", "Edit", ... (any registered class)
  const char* text;
  int id;  // -1 for controls nobody addresses
  DWORD style;  // WS_CHILD is added; WS_VISIBLE shows the control
  int x, y, cx, cy;  // dialog units
  DWORD exStyle = 0;
};

struct DialogTemplate {
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::string caption;
  std::string fontName = "MS Sans Serif";
  int pointSize = 8;
  std::vector<DialogItem> items;
};

// Templates that DialogBoxParam and CreateDialogParam find by module and id
// (the program's resources).
void RegisterDialogTemplate(HINSTANCE instance, int id, const DialogTemplate& dialogTemplate);

}  // namespace plat

// Creates the dialog (hidden unless the template has WS_VISIBLE) and its
// controls, sends WM_INITDIALOG (wParam the first control with WS_TABSTOP,
// lParam `init`); returns the dialog. When the procedure answers TRUE, that
// control takes the keyboard focus; FALSE leaves the focus to the
// procedure. A DS_CONTROL / WS_CHILD template makes a child dialog of
// `owner` (a tab page), which takes the focus only when it is created
// visible.
HWND CreateDialogIndirectParam(HINSTANCE instance, const plat::DialogTemplate* dialogTemplate, HWND owner,
                               DLGPROC proc, LPARAM init);
HWND CreateDialogParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM init);
// Creates the dialog, disables `owner`, shows the dialog and runs it
// modally (through the UI presenter) until EndDialog; destroys it, enables
// the owner again and returns the EndDialog value (-1 when the dialog could
// not be created). Any thread may run a dialog: the dialog and its controls
// belong to that thread, their procedures run there and the modal loop
// runs that thread's queue, while their Qt widgets are shown and driven
// from the GUI thread. A dialog of the GUI thread is modal to the whole
// application; one of another thread disables only its owner.
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const plat::DialogTemplate* dialogTemplate, HWND owner,
                               DLGPROC proc, LPARAM init);
INT_PTR DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM init);

// Integer template ids as names, as resources are named.
inline const char* MAKEINTRESOURCE(int id) {
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}

// Ends a modal dialog with `result` once its handler returns (a modeless
// dialog is only hidden). Called on another thread than the dialog's, it
// posts the end to the dialog's thread.
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Dialog units to pixels for this dialog, in its own base units.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// The base units (width in the low word, height in the high word) of the
// default template font, "MS Sans Serif" at 8 points.
LONG GetDialogBaseUnits();

// The next (or previous) control after `control` among the dialog's
// visible, enabled controls with WS_TABSTOP, in creation order and round;
// with no `control`, the first (or last) one.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// For a message loop that runs a modeless dialog: a message for the dialog
// or one of its controls is handled here (Tab and Shift+Tab move the focus,
// Enter and Escape act as the dialog keys, anything else is dispatched) and
// gives TRUE; any other message gives FALSE and is left to the loop.
BOOL IsDialogMessage(HWND dialog, MSG* msg);

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
