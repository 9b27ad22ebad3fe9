/*
 * Makes a static control work as a link, from the click to a started program. PreSubclassWindow
 * settles the target, sizes the window and registers the tool tip; after that a click arrives as a
 * reflected STN_CLICKED and runs OnClicked, which calls GotoURL and either marks the link visited
 * or has ReportError explain the code. Results follow the ShellExecute rule that values above 32
 * mean success. The colour, visited and underline setters store a value and invalidate the window,
 * and CtlColorReflect applies it at the next paint.
 */
#include "gui/hyperlink.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/app.h"
#include "platform/base/msgbox.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/shell.h"
#include "platform/ui/window_pos.h"

namespace {

constexpr UINT_PTR kToolId = 1;
// Limit for the fallback command, a space, the target and the terminator together: 2 * 260 = 520
// characters.
constexpr std::size_t kCommandSize = 2 * MAX_PATH;

const char* ErrorText(int error) {
  switch (error) {
    case 0: return "The operating system is out\nof memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied\naccess to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred. ";
    case 27: return "The filename association is\nincomplete or invalid.";
    case 28: return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
    case 31: return "There is no application associated\nwith the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    default: return nullptr;
  }
}

int Code(HINSTANCE result) { return static_cast<int>(reinterpret_cast<std::intptr_t>(result)); }

}  // namespace

CHyperLink::CHyperLink() = default;

CHyperLink::~CHyperLink() { m_UnderlineFont.DeleteObject(); }

void CHyperLink::PreSubclassWindow() {
  // Clicks are reported only with SS_NOTIFY.
  SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(GetStyle() | SS_NOTIFY));
  // A target given by SetURL before subclassing wins; otherwise the control's text is the target.
  // This comes before AddTool, which shows the target in the tip.
  if (m_strURL.IsEmpty()) m_strURL = GetWindowText();
  PositionWindow();
  m_hLinkCursor = ::LoadCursor(nullptr, IDC_ARROW);
  if (m_ToolTip.Create(this)) m_ToolTip.AddTool(this, m_strURL, nullptr, kToolId);
  CColorStatic::PreSubclassWindow();
}

LRESULT CHyperLink::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case OCM_COMMAND:
      if (HIWORD(static_cast<std::uintptr_t>(wParam)) == STN_CLICKED) {
        OnClicked();
        return 1;
      }
      return CColorStatic::WindowProc(message, wParam, lParam);
    case WM_SETCURSOR:
      return OnSetCursor();
    default:
      return CColorStatic::WindowProc(message, wParam, lParam);
  }
}

BOOL CHyperLink::PreTranslateMessage(MSG* msg) {
  if (m_ToolTip.m_hWnd) m_ToolTip.RelayEvent(msg);
  return FALSE;
}

BOOL CHyperLink::OnSetCursor() {
  ::SetCursor(m_hLinkCursor);
  // TRUE ends WM_SETCURSOR here, so the base class cannot put its own cursor back.
  return TRUE;
}

void CHyperLink::SetURL(CString url) {
  m_strURL = url;
  PositionWindow();
  if (m_ToolTip.m_hWnd) m_ToolTip.UpdateTipText(m_strURL, this, kToolId);
}

void CHyperLink::SetColours(COLORREF link, COLORREF visited) {
  m_crLinkColour = link;
  m_crVisitedColour = visited;
  if (m_hWnd) Invalidate(TRUE);
}

void CHyperLink::SetVisited(BOOL visited) {
  m_bVisited = visited;
  if (m_hWnd) Invalidate(TRUE);
}

void CHyperLink::SetUnderline(BOOL underline) {
  m_bUnderline = underline;
  if (m_hWnd) Invalidate(TRUE);
}

void CHyperLink::SetAutoSize(BOOL autoSize) {
  m_bAdjustToFit = autoSize;
  PositionWindow();
}

HBRUSH CHyperLink::CtlColorReflect(CDC* dc) {
  dc->SetTextColor(m_bVisited ? m_crVisitedColour : m_crLinkColour);
  if (m_bUnderline) {
    // Built at the first underlined paint from the control's font, or from the stock GUI font when
    // it has none, and kept for later paints. If that fails, the text keeps the font already
    // selected.
    if (!m_UnderlineFont.GetSafeHandle()) {
      LOGFONT lf{};
      const HFONT current = GetFont();
      const HGDIOBJ font = current ? static_cast<HGDIOBJ>(current) : GetStockObject(DEFAULT_GUI_FONT);
      if (font && ::GetObject(font, sizeof lf, &lf) > 0) {
        lf.lfUnderline = TRUE;
        m_UnderlineFont.CreateFontIndirect(&lf);
      }
    }
    if (m_UnderlineFont.GetSafeHandle()) dc->SelectObject(m_UnderlineFont);
  }
  dc->SetBkMode(TRANSPARENT);
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

// Fits the window to the extent of its text, keeping in place the edge or centre that the style
// aligns the text to. Does nothing before a window is attached, so SetURL and SetAutoSize may be
// called earlier.
void CHyperLink::PositionWindow() {
  if (!m_bAdjustToFit || !m_hWnd || !::IsWindow(m_hWnd)) return;
  RECT rect{};
  GetWindowRect(m_hWnd, &rect);
  POINT topLeft{rect.left, rect.top}, bottomRight{rect.right, rect.bottom};
  if (const HWND parent = GetParent()) {
    // GetWindowRect gives screen coordinates, while SetWindowPos places a child in its parent's
    // client coordinates.
    ScreenToClient(parent, &topLeft);
    ScreenToClient(parent, &bottomRight);
  }
  rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  // Measured with the context's own font, not the control's.
  const CString text = GetWindowText();
  SIZE extent{};
  if (HDC dc = ::GetDC(m_hWnd)) {
    GetTextExtentPoint32(dc, text, text.GetLength(), &extent);
    ::ReleaseDC(m_hWnd, dc);
  }
  const DWORD style = GetStyle();
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (style & SS_CENTERIMAGE) {
    // Taken off both ends, so the middle stays put: height 20 and text 14 give 3, leaving 14.
    const int dy = (height - extent.cy) / 2;
    rect.top += dy;
    rect.bottom -= dy;
  } else {
    rect.bottom = rect.top + extent.cy;
  }
  if ((style & SS_TYPEMASK) == SS_CENTER) {
    // Negative when the text is wider than the window, which then grows on both sides: width 60
    // and text 100 give -20.
    const int dx = (width - extent.cx) / 2;
    rect.left += dx;
    rect.right -= dx;
  } else if ((style & SS_TYPEMASK) == SS_RIGHT) {
    rect.left = rect.right - extent.cx;
  } else {
    rect.right = rect.left + extent.cx;
  }
  SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER);
}

void CHyperLink::OnClicked() {
  const int result = Code(GotoURL(m_strURL, SW_SHOW));
  m_bVisited = result > 32 ? TRUE : FALSE;
  if (!m_bVisited) {
    MessageBeep(MB_ICONEXCLAMATION);
    ReportError(result);
  } else {
    SetVisited(TRUE);
  }
}

LONG CHyperLink::GetRegKey(HKEY key, const char* subkey, char* retdata) {
  retdata[0] = '\0';
  HKEY opened = nullptr;
  LONG result = RegOpenKeyEx(key, subkey, 0, KEY_QUERY_VALUE, &opened);
  if (result != ERROR_SUCCESS) return result;
  // The caller's buffer must hold MAX_PATH characters too: the value is read here first and copied
  // over only after a successful read.
  char data[MAX_PATH] = {};
  LONG size = MAX_PATH;
  result = RegQueryValue(opened, nullptr, data, &size);
  if (result == ERROR_SUCCESS) {
    data[MAX_PATH - 1] = '\0';
    std::strcpy(retdata, data);
  }
  RegCloseKey(opened);
  return result;
}

HINSTANCE CHyperLink::GotoURL(const char* url, int showCmd) {
  const HINSTANCE result = ShellExecute(nullptr, "open", url, nullptr, nullptr, showCmd);
  if (Code(result) > 32) return result;
  // The fallback takes two lookups: the default value of ".htm" names a file type, and that type's
  // open command key holds the command line.
  char key[2 * MAX_PATH] = {};
  if (GetRegKey(HKEY_CLASSES_ROOT, ".htm", key) != ERROR_SUCCESS) return result;
  // At most 259 characters from the registry plus 19 here, so the buffer's 520 are enough.
  std::strcat(key, "\\shell\\open\\command");
  char command[MAX_PATH] = {};
  if (GetRegKey(HKEY_CLASSES_ROOT, key, command) != ERROR_SUCCESS) return result;
  std::string text = command;
  // Cuts the command at its placeholder, trying the quoted form first so that no stray quote is
  // left: prog -n "%1" -x becomes prog -n, and the target is added as the last word. What followed
  // the placeholder is dropped.
  std::size_t cut = text.find("\"%1\"");
  if (cut == std::string::npos) cut = text.find("%1");
  if (cut != std::string::npos) text.resize(cut);
  // The command's words and the target as one more word: the target never
  // becomes part of the command. A command that would not fit its buffer
  // is not run.
  if (text.size() + 1 + std::strlen(url) + 1 > kCommandSize) return result;
  std::vector<std::string> argv = plat::SplitCommandWords(text);
  if (argv.empty()) return result;  // no program named: the target is never run itself
  argv.push_back(url);
  return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(plat::RunProgram(argv, showCmd)));
}

void CHyperLink::ReportError(int error) {
  // Declared out here because text may point into it until the message is built.
  char unknown[64];
  const char* text = ErrorText(error);
  if (!text) {
    std::snprintf(unknown, sizeof unknown, "Unknown Error (%d) occurred.", error);
    text = unknown;
  }
  const std::string message = std::string("Unable to open hyperlink:\n\n") + text;
  const CWinApp* app = GetCurrentApp();
  MessageBox(nullptr, message.c_str(), app && app->m_pszAppName ? app->m_pszAppName : "", MB_ICONEXCLAMATION);
}
