// The kit's standard controls: CEdit on the platform's edit control,
// CRichEditCtrl on its rich edit control and CButton on its button. Each is
// created by the object (Create) or attached to a dialog item
// (SubclassDlgItem). The selection calls of the two edits differ, which is
// what the masked controls build on.
#pragma once

#include "gui/vgx_export.h"
#include "gui/wnd.h"

class VGX_API CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)

 public:
  // Creates the control as a child of `parent` and subclasses it.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void GetSel(int& start, int& end) const;
  void SetSel(int start, int end);
  BOOL SetReadOnly(BOOL readOnly = TRUE);

 protected:
  // An empty selection at `position` with the caret scrolled into view.
  void PlaceCaret(int position);
  // True while Create runs (the window is made by this object, not attached).
  bool m_bCreating = false;
};

class VGX_API CRichEditCtrl : public CWnd {
  DECLARE_DYNAMIC(CRichEditCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void GetSel(long& start, long& end) const;
  void GetSel(int& start, int& end) const;
  void SetSel(long start, long end);
  DWORD SetEventMask(DWORD mask);
  BOOL SetReadOnly(BOOL readOnly = TRUE);

 protected:
  // An empty selection at `position`; the rich edit keeps its caret in view.
  void PlaceCaret(int position);
  bool m_bCreating = false;
};

class VGX_API CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)

 public:
  BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The bitmap the button shows (BM_SETIMAGE); the previous one.
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
};

// Creates a child control of a platform class and subclasses it with
// `object`; false when either step fails.
VGX_API BOOL CreateChildControl(CWnd& object, const char* className, DWORD exStyle, DWORD style,
                                const RECT& rect, CWnd* parent, UINT id, const char* text = "");
