// Masked input controls: an edit (CMaskedEdit) or rich edit
// (CMaskedRichEdit) that only accepts input fitting a mask.
//
// Mask language, one position per character: "#" digit, "A" letter or
// digit, "?" letter, ">" letter stored in upper case, "<" letter stored in
// lower case, "&" any character from 32 up except 127; "." "," ":" "/" show
// the user's decimal, thousands, time and date separators; "\" makes the
// next character a literal; anything else is a literal showing itself.
// The window text always holds one character per position: the entered
// character or the prompt in an input position, the literal elsewhere.
//
// Both controls share one implementation (CMaskedEditT); they differ only in
// how they read the selection and place the caret, which their bases do.
// Without a mask the control behaves as its plain base.
#pragma once

#include <cstddef>
#include <vector>

#include "gui/std_controls.h"
#include "gui/mask_data.h"
#include "gui/vgx_export.h"
#include "platform/base/cstring.h"
#include "platform/ui/controls.h"

// The notification a masked control sends its parent (WM_NOTIFY) when it
// loses the focus; the parent may reject the content.
inline constexpr UINT MASKEDIT_VALIDATE = 0x8136;

struct MASKEDIT_VALIDATE_INFO {
  NMHDR hdr;
  bool bValid;              // preset true; the parent clears it to reject
  bool bDefaultValidation;  // preset true; while set the control's OnValidate also decides
  int nPosition;            // where the caret goes from when rejected
};
static_assert(offsetof(MASKEDIT_VALIDATE_INFO, bValid) == sizeof(NMHDR));
static_assert(offsetof(MASKEDIT_VALIDATE_INFO, bDefaultValidation) == sizeof(NMHDR) + 1);
static_assert(offsetof(MASKEDIT_VALIDATE_INFO, nPosition) == sizeof(NMHDR) + 4);
static_assert(sizeof(MASKEDIT_VALIDATE_INFO) == sizeof(NMHDR) + 8);

template <class Base>
class VGX_API CMaskedEditT : public Base {
 public:
  explicit CMaskedEditT(const char* mask = "");
  ~CMaskedEditT() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Replaces the mask (null: none) and shows it.
  void SetMask(const char* mask);
  CString GetMask() const;
  // The display text: every position's character.
  CString ShowMask() const;
  // Masked: the characters of the input positions (prompts included);
  // unmasked: the window text.
  CString GetInputData() const;
  // A display-like text with the mask's literal runs cut out.
  CString GetInputData(const char* text) const;
  // Fills the input positions from `input`, keeping the first `beginPos`
  // input characters; true when every character was usable.
  bool SetInputData(const char* input, int beginPos = 0, bool allowPrompt = true);
  // Prompts in every input position, or (onlyInput false) no mask at all.
  void EmptyData(bool onlyInput = false);
  bool IsInputEmpty() const;
  void SetPromptSymbol(char prompt);
  char GetPromptSymbol() const { return m_chPromptSymbol; }
  void SetInsertMode(bool insert) { m_bInsertMode = insert; }
  bool GetInsertMode() const { return m_bInsertMode; }
  void SetAutoTab(bool autoTab) { m_bAutoTab = autoTab; }
  bool GetAutoTab() const { return m_bAutoTab; }
  // Ordinal among the input positions to mask index and back; -1 outside.
  int LPtoRP(int logicalPos) const;
  int RPtoLP(int realPos) const;

  // Refused input: a beep.
  virtual void ValidationError();
  // The control's own check when it loses the focus.
  virtual BOOL OnValidate();

 protected:
  int DeleteRange(int start, int end);
  int InsertAt(int start, char ch);
  int SetAt(int start, char ch);
  int GetNextInputLocation(int start) const;
  int GetPreviousInputLocation(int start) const;
  int GetEmptyInputLocation(int start) const;
  void Update(int start);
  void UpdateInsertionPointForward(int start);
  void UpdateInsertionPointBackward(int start);
  bool IsInputData(int position) const;
  int NotifyParent(UINT notification);
  void DeleteContents();

  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnChar(UINT ch, UINT repeat, UINT flags);
  void OnSetFocus(HWND previous);
  void OnKillfocus();
  void OnLButtonDown(UINT flags, POINT point);
  LRESULT OnCut(WPARAM, LPARAM);
  LRESULT OnCopy(WPARAM, LPARAM);
  LRESULT OnPaste(WPARAM, LPARAM);
  LRESULT OnClear(WPARAM, LPARAM);
  LRESULT OnSetText(WPARAM, LPARAM);

  std::vector<CMaskData> m_listData;
  bool m_bInsertMode = true;
  char m_chPromptSymbol = ' ';
  char m_chIntlDecimal;
  char m_chIntlThousands;
  char m_chIntlTime;
  char m_chIntlDate;
  bool m_bAutoTab = false;
  int m_nSetTextSemaphor = 0;
  int m_bNotifyChange = 1;

 private:
  int Count() const { return static_cast<int>(m_listData.size()); }
  bool Masked() const { return !m_listData.empty(); }
  bool Editable() const;
  void Selection(int& start, int& end) const;
  void Backspace(int start, int end);
  void TypeCharacter(char ch, int start, int end);
};

extern template class CMaskedEditT<CEdit>;
extern template class CMaskedEditT<CRichEditCtrl>;

class VGX_API CMaskedEdit : public CMaskedEditT<CEdit> {
  DECLARE_DYNAMIC(CMaskedEdit)

 public:
  explicit CMaskedEdit(const char* mask = "") : CMaskedEditT<CEdit>(mask) {}
};

class VGX_API CMaskedRichEdit : public CMaskedEditT<CRichEditCtrl> {
  DECLARE_DYNAMIC(CMaskedRichEdit)

 public:
  explicit CMaskedRichEdit(const char* mask = "") : CMaskedEditT<CRichEditCtrl>(mask) {}
};
