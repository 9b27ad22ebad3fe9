/*
 * Runs an edit or rich edit under an input mask. m_listData holds one CMaskData per displayed
 * character and is the master copy: editing changes it, and Update writes it back over the window
 * text. Keys, clipboard messages and WM_SETTEXT enter through WindowProc, change the list through
 * SetAt, InsertAt, DeleteRange or SetInputData, and end with the caret at an input position where
 * there is one. m_nSetTextSemaphor tells the control's own text writes from those of others.
 * Without a mask, or when read-only, editing messages fall through to the base control.
 */
#include "gui/masked_edit.h"

#include <cstring>
#include <string>

#include "platform/base/msgbox.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_paint.h"

namespace {
// Set while a rejected field takes the focus back (and while the caret is
// placed after a refused character): a masked field that loses the focus
// then validates nothing, and the caret never tabs on to the next control.
// One flag for edits and rich edits alike.
thread_local bool s_refocusing = false;
}  // namespace

template <class Base>
CMaskedEditT<Base>::CMaskedEditT(const char* mask) {
  // Read before SetMask, which copies them into the separator positions. There is no window yet,
  // so SetMask only builds the list and its Update does nothing.
  const UserSeparators separators = GetUserSeparators();
  m_chIntlDecimal = separators.decimal;
  m_chIntlThousands = separators.thousands;
  m_chIntlTime = separators.time;
  m_chIntlDate = separators.date;
  SetMask(mask);
}

template <class Base>
CMaskedEditT<Base>::~CMaskedEditT() = default;

template <class Base>
BOOL CMaskedEditT<Base>::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  const BOOL created = Base::Create(style, rect, parent, id);
  if (created && Masked()) Update(0);
  return created;
}

template <class Base>
void CMaskedEditT<Base>::PreSubclassWindow() {
  Base::PreSubclassWindow();
  if (!this->m_bCreating && Masked()) Update(0);
}

// ---- mask and content ------------------------------------------------------

template <class Base>
void CMaskedEditT<Base>::SetMask(const char* mask) {
  // Drops the old mask together with what was typed; without a mask, a window's plain text is
  // cleared instead.
  DeleteContents();
  const std::string text = mask ? mask : "";
  for (std::size_t i = 0; i < text.size(); ++i) {
    CMaskData data;
    const char c = text[i];
    switch (c) {
      case '.': data = CMaskData(MaskDataDecimalSeparator, m_chIntlDecimal); break;
      case ',': data = CMaskData(MaskDataThousandsSeparator, m_chIntlThousands); break;
      case ':': data = CMaskData(MaskDataTimeSeparator, m_chIntlTime); break;
      case '/': data = CMaskData(MaskDataDateSeparator, m_chIntlDate); break;
      // Input positions start out holding the prompt symbol, which means empty throughout this
      // class: "##/##" with prompt '_' shows "__/__".
      case '#': data = CMaskData(MaskDataDigit, m_chPromptSymbol); break;
      case 'A': data = CMaskData(MaskDataAlphaNumeric, m_chPromptSymbol); break;
      case '?': data = CMaskData(MaskDataAlpha, m_chPromptSymbol); break;
      case '>': data = CMaskData(MaskDataAlphaUpper, m_chPromptSymbol); break;
      case '<': data = CMaskData(MaskDataAlphaLower, m_chPromptSymbol); break;
      case '&': data = CMaskData(MaskDataCharacter, m_chPromptSymbol); break;
      case '\\':
        // A trailing backslash ends the mask with one NUL literal.
        if (i + 1 < text.size()) {
          // The escaped character becomes a literal of its own kind, so "\#" shows '#' and GetMask
          // can write the backslash back.
          data = CMaskData(MaskDataLiteralEscape, text[++i]);
        } else {
          data = CMaskData(MaskDataLiteral, '\0');
        }
        break;
      default: data = CMaskData(MaskDataLiteral, c); break;
    }
    m_listData.push_back(data);
  }
  Update(0);
  if (this->m_hWnd) this->SendMessage(EM_SETMODIFY, FALSE);
}

template <class Base>
CString CMaskedEditT<Base>::GetMask() const {
  // Indexed by MaskDataType from 0 to 9, so the order must follow that enum. Separators come back
  // as mask characters, not as the locale's.
  static const char kPlaceHolders[] = ".,:/#A?><&";
  std::string mask;
  for (const CMaskData& data : m_listData) {
    if (data.m_eType >= MaskDataDecimalSeparator && data.m_eType <= MaskDataCharacter) {
      mask += kPlaceHolders[data.m_eType];
    } else {
      if (data.m_eType == MaskDataLiteralEscape) mask += '\\';
      mask += data.m_chValue;
    }
  }
  return CString(std::move(mask));
}

template <class Base>
CString CMaskedEditT<Base>::ShowMask() const {
  std::string text;
  for (const CMaskData& data : m_listData) text += data.m_chValue;
  return CString(std::move(text));
}

template <class Base>
CString CMaskedEditT<Base>::GetInputData() const {
  if (!Masked()) return this->GetWindowText();
  std::string input;
  for (const CMaskData& data : m_listData)
    if (data.IsInputData()) input += data.m_chValue;
  return CString(std::move(input));
}

template <class Base>
CString CMaskedEditT<Base>::GetInputData(const char* text) const {
  // Takes a text laid out like the mask and strips runs of literals that stand in the expected
  // place. With "(##) ##", the text "(12) 34" loses "(" at 0, then ") " at 3 - 1 = 2, and gives
  // "1234"; a bare "1234" matches no run and stays whole.
  const std::string source = text ? text : "";
  std::string result = source;
  std::size_t removed = 0;
  bool open = false;
  std::size_t runStart = 0;
  std::string run;
  std::size_t i = 0;
  do {
    if (i >= m_listData.size()) break;
    const CMaskData& data = m_listData[i];
    if (!data.IsInputData()) {
      if (!open) {
        open = true;
        runStart = i;
        run.clear();
      }
      run += data.m_chValue;
    } else if (open) {
      const std::size_t at = runStart - removed;
      if (at + run.size() <= result.size() && result.compare(at, run.size(), run) == 0) {
        result.erase(at, run.size());
        removed += run.size();
      }
      open = false;
    }
    ++i;
  } while (i < source.size());
  return CString(std::move(result));
}

template <class Base>
bool CMaskedEditT<Base>::SetInputData(const char* input, int beginPos, bool allowPrompt) {
  // beginPos counts input characters, not displayed ones: that many are kept and the new text
  // follows. With "##/##", beginPos 0 and "1a23", the 'a' is skipped, which leaves "12/3_" and
  // returns false. Characters left over once the positions are full are ignored and do not count
  // as a failure.
  std::string data = GetInputData().GetString();
  data.resize(std::min(data.size(), static_cast<std::size_t>(std::max(beginPos, 0))));
  for (const char* p = input ? input : ""; *p; ++p)
    if (allowPrompt || *p != m_chPromptSymbol) data += *p;
  bool complete = true;
  std::size_t cursor = 0;
  for (CMaskData& position : m_listData) {
    if (!position.IsInputData()) continue;
    if (cursor >= data.size()) {
      position.m_chValue = m_chPromptSymbol;
      continue;
    }
    while (cursor < data.size()) {
      const char ch = data[cursor++];
      if (ch == m_chPromptSymbol || position.IsValidInput(ch)) {
        position.m_chValue = position.PreProcessChar(ch);
        break;
      }
      complete = false;
    }
  }
  Update(0);
  return complete;
}

template <class Base>
void CMaskedEditT<Base>::EmptyData(bool onlyInput) {
  if (!Masked()) {
    DeleteContents();
    return;
  }
  if (onlyInput) {
    for (CMaskData& position : m_listData)
      if (position.IsInputData()) position.m_chValue = m_chPromptSymbol;
  } else {
    DeleteContents();
  }
  Update(0);
}

template <class Base>
bool CMaskedEditT<Base>::IsInputEmpty() const {
  if (!Masked()) return this->GetWindowText().IsEmpty();
  for (const CMaskData& position : m_listData)
    if (position.IsInputData() && position.m_chValue != m_chPromptSymbol) return false;
  return true;
}

template <class Base>
void CMaskedEditT<Base>::SetPromptSymbol(char prompt) {
  if (prompt != 0 && prompt != '\r' && prompt != '\n' && prompt != 127) {
    // Done while m_chPromptSymbol is still the old symbol, by which empty positions are
    // recognised. For NUL, line ends and 127 the old symbol stays.
    for (CMaskData& position : m_listData)
      if (position.IsInputData() && position.m_chValue == m_chPromptSymbol) position.m_chValue = prompt;
    m_chPromptSymbol = prompt;
  }
  Update(-1);
  if (this->m_hWnd) this->SendMessage(EM_SETMODIFY, FALSE);
}

template <class Base>
void CMaskedEditT<Base>::DeleteContents() {
  if (Masked()) {
    m_listData.clear();
  } else if (this->m_hWnd) {
    this->SetWindowText("");
  }
}

// ---- positions ---------------------------------------------------------------

template <class Base>
int CMaskedEditT<Base>::LPtoRP(int logicalPos) const {
  // Logical positions count input positions only, real ones every displayed character: in "(##)
  // ##" logical 2 is real 5. RPtoLP is the inverse and gives -1 for a literal.
  if (logicalPos < 0 || logicalPos >= Count()) return -1;
  int ordinal = 0;
  for (int i = 0; i < Count(); ++i) {
    if (!m_listData[static_cast<std::size_t>(i)].IsInputData()) continue;
    if (ordinal++ == logicalPos) return i;
  }
  return -1;
}

template <class Base>
int CMaskedEditT<Base>::RPtoLP(int realPos) const {
  if (!IsInputData(realPos) || !Masked()) return -1;
  int ordinal = 0;
  for (int i = 0; i < realPos; ++i)
    if (m_listData[static_cast<std::size_t>(i)].IsInputData()) ++ordinal;
  return ordinal;
}

template <class Base>
bool CMaskedEditT<Base>::IsInputData(int position) const {
  if (!Masked()) return true;
  if (position < 0 || position >= Count()) return false;
  return m_listData[static_cast<std::size_t>(position)].IsInputData();
}

template <class Base>
int CMaskedEditT<Base>::GetNextInputLocation(int start) const {
  start = std::max(start, 0);
  if (start >= Count()) return start;
  for (int i = start; i < Count(); ++i)
    if (m_listData[static_cast<std::size_t>(i)].IsInputData()) return i;
  return Count();
}

template <class Base>
int CMaskedEditT<Base>::GetEmptyInputLocation(int start) const {
  start = std::max(start, 0);
  if (start >= Count()) return start;
  for (int i = start; i < Count(); ++i) {
    const CMaskData& position = m_listData[static_cast<std::size_t>(i)];
    if (position.IsInputData() && position.m_chValue == m_chPromptSymbol) return i;
  }
  return Count();
}

template <class Base>
int CMaskedEditT<Base>::GetPreviousInputLocation(int start) const {
  const int s = std::max(start, 0);
  if (s >= Count()) return s;
  // The caret belongs just behind the nearest input position on the left: in "(##) ##" position 4
  // gives 3. With none there, as at 0, the search turns forward and gives 1.
  for (int i = s; i >= 0; --i)
    if (m_listData[static_cast<std::size_t>(i)].IsInputData()) return i == s ? s : i + 1;
  return GetNextInputLocation(start);
}

// ---- editing primitives --------------------------------------------------------

template <class Base>
int CMaskedEditT<Base>::SetAt(int start, char ch) {
  if (!IsInputData(start) || !Masked()) return start;
  CMaskData& position = m_listData[static_cast<std::size_t>(start)];
  // The prompt symbol is accepted by every input kind, as it empties the position; -1 is kept for
  // a refused character.
  if (ch != m_chPromptSymbol && !position.IsValidInput(ch)) return -1;
  position.m_chValue = position.PreProcessChar(ch);
  return start;
}

template <class Base>
int CMaskedEditT<Base>::InsertAt(int start, char ch) {
  // Rebuilds the whole input with ch in front of position at, so later characters move one input
  // position on: '9' at 1 turns "12/3_" into "19/23". The moved characters must fit their new
  // kinds; with "#?" holding "1a", '2' at 0 is refused because '1' would land on a letter.
  const int at = GetNextInputLocation(start);
  if (at >= Count()) return -1;
  std::string input;
  std::size_t inputs = 0;
  for (int i = 0; i < Count(); ++i) {
    const CMaskData& position = m_listData[static_cast<std::size_t>(i)];
    if (!position.IsInputData()) continue;
    if (i == at) input += ch;
    input += position.m_chValue;
    ++inputs;
  }
  input.resize(inputs);  // the last input character falls off
  const CString previous = GetInputData();
  if (!SetInputData(input.c_str(), 0, true)) {
    // SetInputData may have changed positions by the time it fails, so the earlier content is put
    // back whole.
    SetInputData(previous, 0, true);
    return -1;
  }
  return at;
}

template <class Base>
int CMaskedEditT<Base>::DeleteRange(int start, int end) {
  // Covers displayed positions from start up to but not including end. The input behind the gap
  // moves up: taking 1 to 2 out of "12/34" gives "13/4_". The count includes empty input
  // positions, so 0 means the range held only literals, which lets Delete and Backspace step past
  // them.
  std::string kept;
  int inside = 0;
  for (int i = 0; i < Count(); ++i) {
    const CMaskData& position = m_listData[static_cast<std::size_t>(i)];
    if (!position.IsInputData()) continue;
    if (i >= start && i < end)
      ++inside;
    else
      kept += position.m_chValue;
  }
  // A range of literals changes nothing: the text is not written again.
  if (inside > 0) SetInputData(kept.c_str(), 0, true);
  return inside;
}

// ---- display and caret ------------------------------------------------------------

template <class Base>
void CMaskedEditT<Base>::Update(int start) {
  if (!this->m_hWnd) return;
  // Makes OnSetText pass this text straight on; otherwise it would parse it and come back here
  // without end.
  ++m_nSetTextSemaphor;
  this->SetWindowText(ShowMask());
  --m_nSetTextSemaphor;
  // Setting the text clears the modify flag, so it is set again; SetMask and SetPromptSymbol,
  // which are no edits, reset it afterwards.
  this->SendMessage(EM_SETMODIFY, TRUE);
  if (start >= 0) UpdateInsertionPointForward(start);
}

template <class Base>
void CMaskedEditT<Base>::UpdateInsertionPointForward(int start) {
  const int at = GetNextInputLocation(start);
  // No input position is left, so the focus moves on, unless there is no other tab stop.
  if (m_bAutoTab && at == Count() && !s_refocusing) {
    const HWND next = GetNextDlgTabItem(this->GetParent(), this->m_hWnd, FALSE);
    if (next && next != this->m_hWnd) {
      ::SetFocus(next);
      return;
    }
  }
  this->PlaceCaret(at);
}

template <class Base>
void CMaskedEditT<Base>::UpdateInsertionPointBackward(int start) {
  this->PlaceCaret(GetPreviousInputLocation(start));
}

template <class Base>
int CMaskedEditT<Base>::NotifyParent(UINT notification) {
  const HWND parent = this->GetParent();
  if (!parent) return 0;
  ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(this->GetDlgCtrlID()), notification),
                reinterpret_cast<LPARAM>(this->m_hWnd));
  return 1;
}

template <class Base>
void CMaskedEditT<Base>::ValidationError() {
  MessageBeep(MB_ICONEXCLAMATION);
}

template <class Base>
BOOL CMaskedEditT<Base>::OnValidate() {
  return TRUE;
}

template <class Base>
bool CMaskedEditT<Base>::Editable() const {
  return Masked() && !(this->GetStyle() & ES_READONLY);
}

template <class Base>
void CMaskedEditT<Base>::Selection(int& start, int& end) const {
  this->GetSel(start, end);
}

// ---- messages ----------------------------------------------------------------------

template <class Base>
LRESULT CMaskedEditT<Base>::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
      return 0;
    case WM_CHAR:
      OnChar(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
      return 0;
    case WM_SETFOCUS:
      OnSetFocus(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(wParam),
                    POINT{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                          static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))});
      return 0;
    case WM_CUT: return OnCut(wParam, lParam);
    case WM_COPY: return OnCopy(wParam, lParam);
    case WM_PASTE: return OnPaste(wParam, lParam);
    case WM_CLEAR: return OnClear(wParam, lParam);
    case WM_SETTEXT: return OnSetText(wParam, lParam);
    case OCM_COMMAND: {
      const WORD code = HIWORD(static_cast<DWORD>(wParam));
      if (code == EN_KILLFOCUS) {
        OnKillfocus();
        return 1;
      }
      // The control's own text updates are reported by OnSetText alone.
      if (m_nSetTextSemaphor > 0 && Editable() && (code == EN_UPDATE || code == EN_CHANGE)) return 1;
      return Base::WindowProc(message, wParam, lParam);
    }
    default:
      return Base::WindowProc(message, wParam, lParam);
  }
}

template <class Base>
void CMaskedEditT<Base>::OnKeyDown(UINT key, UINT, UINT) {
  if (!Editable()) {
    this->Default();
    return;
  }
  const bool shift = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
  int s = 0;
  int e = 0;
  switch (static_cast<int>(key)) {
    case VK_DELETE:
      Selection(s, e);
      if (s >= Count()) return;
      if (s == e) e = s + 1;
      // Slides the range right over literals: at 2 in "12/34" the '/' counts 0, so 3 to 4 goes
      // instead and leaves "12/4_".
      while (DeleteRange(s, e) == 0) {
        if (e >= Count()) return;
        ++s;
        ++e;
      }
      Update(s);
      return;
    case VK_HOME:
    case VK_RIGHT:
    case VK_DOWN:
      this->Default();
      Selection(s, e);
      // The base control has moved the caret freely, so it is now put on an input position. With
      // Shift held that would collapse the selection being extended.
      if (!shift) UpdateInsertionPointForward(s);
      return;
    case VK_LEFT:
    case VK_UP:
      this->Default();
      Selection(s, e);
      if (!shift) UpdateInsertionPointBackward(s);
      return;
    case VK_INSERT:
      m_bInsertMode = !m_bInsertMode;
      return;
    default:
      this->Default();
      return;
  }
}

template <class Base>
void CMaskedEditT<Base>::Backspace(int s, int e) {
  if (s != e && DeleteRange(s, e) > 0) {
    Update(s);
    return;
  }
  // Steps left over literals: at 3 in "12/34" the '/' is passed and '2' goes, giving "13/4_" with
  // the caret at 1.
  for (--s; s >= 0; --s, --e) {
    if (DeleteRange(s, e) > 0) {
      Update(s);
      return;
    }
  }
}

template <class Base>
void CMaskedEditT<Base>::TypeCharacter(char ch, int s, int e) {
  const bool selection = s != e;
  // A selection is deleted first and the character then inserted; without one, the insert mode
  // chooses between InsertAt and overwriting with SetAt. The caret goes one past the position
  // used, and Update carries it over literals: '1' at 1 in "__/__" ends at 3.
  if (selection ? DeleteRange(s, e) > 0 : IsInputData(s)) {
    const int r = (selection || m_bInsertMode) ? InsertAt(s, ch) : SetAt(s, ch);
    if (r < 0)
      ValidationError();
    else
      s = r + 1;
    Update(s);
    return;
  }
  // A literal takes no input: the caret goes on to the next input position,
  // never to the next control.
  ValidationError();
  s_refocusing = true;
  UpdateInsertionPointForward(s);
  s_refocusing = false;
}

template <class Base>
void CMaskedEditT<Base>::OnChar(UINT ch, UINT, UINT) {
  if (!Editable()) {
    this->Default();
    return;
  }
  int s = 0;
  int e = 0;
  Selection(s, e);
  const unsigned code = ch & 0xFFu;
  if (code < 32) {
    if (code == 8)
      Backspace(s, e);
    else
      this->Default();
    return;
  }
  TypeCharacter(static_cast<char>(code), s, e);
}

template <class Base>
void CMaskedEditT<Base>::OnSetFocus(HWND) {
  this->Default();
  int s = 0;
  int e = 0;
  Selection(s, e);
  // The whole text is selected, as after tabbing into a dialog field; the caret at the first input
  // position keeps the next character from replacing all the input.
  if (s == 0 && e == this->GetWindowText().GetLength()) UpdateInsertionPointForward(0);
}

template <class Base>
void CMaskedEditT<Base>::OnLButtonDown(UINT, POINT) {
  // The first click into an empty field puts the caret at its first input position, wherever the
  // mouse hit; the base control does not get the click.
  if (::GetFocus() != this->m_hWnd && IsInputEmpty()) {
    ::SetFocus(this->m_hWnd);
    UpdateInsertionPointForward(0);
    return;
  }
  this->Default();
}

template <class Base>
void CMaskedEditT<Base>::OnKillfocus() {
  // A field that loses the focus to a rejected one taking it back is not
  // checked: two rejecting fields would pass the focus back and forth.
  if (s_refocusing) return;
  MASKEDIT_VALIDATE_INFO info{};
  info.hdr.hwndFrom = this->m_hWnd;
  info.hdr.idFrom = static_cast<UINT_PTR>(this->GetDlgCtrlID());
  info.hdr.code = MASKEDIT_VALIDATE;
  info.bValid = true;
  info.bDefaultValidation = true;
  info.nPosition = 0;
  if (const HWND parent = this->GetParent())
    ::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(this->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
  // The parent has answered in info during the SendMessage. bValid false rejects at once; bValid
  // true with bDefaultValidation false accepts without asking OnValidate.
  const bool accepted = info.bValid && (!info.bDefaultValidation || OnValidate());
  if (accepted) return;
  s_refocusing = true;
  ::SetFocus(this->m_hWnd);
  ValidationError();
  UpdateInsertionPointForward(info.nPosition);
  s_refocusing = false;
}

template <class Base>
LRESULT CMaskedEditT<Base>::OnCut(WPARAM, LPARAM) {
  if (!Editable()) return this->Default();
  int s = 0;
  int e = 0;
  // Read before Default, which removes the selected text from the window and collapses the
  // selection. That does not touch m_listData, so DeleteRange repeats the removal there and Update
  // brings back the literals that were cut out.
  Selection(s, e);
  this->Default();
  DeleteRange(s, e);
  Update(s);
  return 0;
}

template <class Base>
LRESULT CMaskedEditT<Base>::OnClear(WPARAM wParam, LPARAM lParam) {
  return OnCut(wParam, lParam);
}

template <class Base>
LRESULT CMaskedEditT<Base>::OnCopy(WPARAM, LPARAM) {
  return this->Default();
}

template <class Base>
LRESULT CMaskedEditT<Base>::OnPaste(WPARAM, LPARAM) {
  if (!Editable()) return this->Default();
  int s = 0;
  int e = 0;
  Selection(s, e);
  this->Default();
  // The base control has pasted into the displayed text, which is now parsed as a whole: "34" at 3
  // in "12/__" shows "12/34__", the prompts are dropped, the '/' is skipped at a digit position,
  // and "12/34" remains.
  SetInputData(this->GetWindowText(), 0, false);
  Update(-1);
  this->PlaceCaret(GetEmptyInputLocation(s));
  return 0;
}

template <class Base>
LRESULT CMaskedEditT<Base>::OnSetText(WPARAM, LPARAM lParam) {
  if (!Editable()) return this->Default();
  if (m_nSetTextSemaphor <= 0) {
    // Text from outside is fitted to the mask and written by Update, which enters this handler
    // again with the semaphore raised. m_bNotifyChange is 0 meanwhile, so the parent hears
    // EN_UPDATE but no EN_CHANGE from it.
    m_bNotifyChange = 0;
    SetInputData(GetInputData(reinterpret_cast<const char*>(lParam)), 0, true);
    m_bNotifyChange = 1;
    return TRUE;
  }
  const LRESULT result = this->Default();
  NotifyParent(EN_UPDATE);
  if (m_bNotifyChange) NotifyParent(EN_CHANGE);
  return result;
}

// The member bodies are in this source file, so each base in use must be instantiated here for
// other files to link.
template class CMaskedEditT<CEdit>;
template class CMaskedEditT<CRichEditCtrl>;

IMPLEMENT_DYNAMIC(CMaskedEdit, CEdit)
IMPLEMENT_DYNAMIC(CMaskedRichEdit, CRichEditCtrl)
