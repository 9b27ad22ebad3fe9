// Dialogs that can be made smaller than their layout.
//
// CScrollDialog keeps the client size it had at OnInitDialog as its layout
// size. When the client area is smaller, it shows the dialog's own scroll
// bars (8 pixels a horizontal unit, 4 a vertical one) and scrolls its child
// controls; otherwise it shows a size grip (CGripper) in the lower right
// corner. Every size change scrolls the view back to its origin first.
//
// CResizingDialog also moves and stretches the controls registered with
// AddDlgControl when the dialog grows beyond its initial size; it shows no
// grip.
#pragma once

#include "gui/dialog.h"
#include "gui/scroll_bar.h"
#include "gui/vgx_export.h"
#include "platform/base/cstring.h"

// The control id of a size box.
inline constexpr UINT AFX_IDW_SIZE_BOX = 0xEA20;

// The size grip: it answers the hit test as the lower right sizing corner.
class VGX_API CGripper : public CScrollBar {
 public:
  CGripper() = default;
  ~CGripper() override = default;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual LRESULT OnNcHitTest(POINT point);
};

class VGX_API CScrollDialog : public CDialog {
 public:
  explicit CScrollDialog(UINT templateId, CWnd* parent = nullptr);
  ~CScrollDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;
  virtual void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar);

  // Both act on the window: before it exists they only keep the flag.
  void EnableGripper(bool enable);
  void EnableScrolling(bool enable);
  void ResetScrollbars();
  void SetupScrollbars();

  bool m_bGripper = true;
  bool m_bScrolling = true;
  int m_nHorzInc = 0;
  int m_nVertInc = 0;
  int m_nVscrollMax = 0;
  int m_nHscrollMax = 0;
  int m_nVscrollPos = 0;
  int m_nHscrollPos = 0;
  RECT m_rcOriginal{};
  BOOL m_bInitialized = FALSE;
  CGripper m_Grip;
};

// One registered control: its rectangle in dialog client coordinates at
// registration and which of its edges stay where they were.
struct VGX_API DlgControlInfo {
  UINT nID = 0;
  RECT rcInitial{};
  bool bFixTop = false;
  bool bFixBottom = false;
  bool bFixLeft = false;
  bool bFixRight = false;
};

class VGX_API CResizingDialog : public CScrollDialog {
 public:
  explicit CResizingDialog(UINT templateId = 0, CWnd* parent = nullptr);
  ~CResizingDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // Empties the list of registered controls: derived classes register
  // theirs after calling it.
  BOOL OnInitDialog() override;
  void OnSize(UINT type, int cx, int cy) override;
  // Registers the child control with the id; nothing when there is none.
  void AddDlgControl(UINT id, bool fixTop, bool fixBottom, bool fixLeft, bool fixRight);

  CPtrArray m_arControls;  // of DlgControlInfo*, owned
  RECT m_rcInitialWindow{};

 private:
  void ClearControls();
};
