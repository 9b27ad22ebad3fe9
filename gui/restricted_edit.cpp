/*
 * Filters typed characters in an edit control: WindowProc takes WM_CHAR out of the message stream,
 * and OnChar lets a character reach the platform's control by calling Default or drops it by doing
 * nothing.
 */
#include "gui/restricted_edit.h"

#include <cstring>
#include <string>

#include "platform/ui/keyboard.h"

IMPLEMENT_DYNCREATE(CRestrictedEdit, CEdit)

void CRestrictedEdit::SetInvalidChars(const char* chars) {
  // Null or empty text leaves both lists empty, so OnChar then passes everything.
  m_strInvalidChars = chars ? chars : "";
  m_strValidChars = "";
}

void CRestrictedEdit::SetValidChars(const char* chars) {
  // The added keys keep this list non-empty: after null text only those four, and characters typed
  // with Control, pass.
  m_strValidChars = std::string(chars ? chars : "") + "\t\r\n\b";
  m_strInvalidChars = "";
}

LRESULT CRestrictedEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CHAR) return CEdit::WindowProc(message, wParam, lParam);
  OnChar(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
  return 0;
}

void CRestrictedEdit::OnChar(UINT ch, UINT, UINT) {
  const char c = static_cast<char>(ch & 0xFFu);
  const auto contains = [c](const CString& list) {
    return std::memchr(list.GetString(), c, static_cast<std::size_t>(list.GetLength())) != nullptr;
  };
  bool passes = true;
  if (GetKeyState(VK_CONTROL) & 0x8000)
    passes = true;
  else if (!m_strInvalidChars.IsEmpty())
    passes = !contains(m_strInvalidChars);
  else if (!m_strValidChars.IsEmpty())
    passes = contains(m_strValidChars);
  if (passes) Default();
}
