// The entry field for one position coordinate: a masked edit for the
// digits, a push button that shows and toggles the hemisphere letter and a
// label that shows the unit. The host subclasses an existing window; the
// control builds its children then. It shares the formats, messages, menu
// and linking of CPosStatic; a format change is posted to its partners.
#pragma once

#include <vector>

#include "gui/color_static.h"
#include "gui/gdi_objects.h"
#include "gui/masked_edit.h"
#include "gui/pos_text.h"
#include "gui/std_controls.h"
#include "gui/vgx_export.h"

class VGX_API CPosEditCtrl : public CWnd {
 public:
  CPosEditCtrl();
  // Writes the format to the profile ("Position Control", "Format").
  ~CPosEditCtrl() override;

  // Switches to `format` first when it is another of the four.
  void SetCurValue(double value, PosFormat format);
  // Switches to DMS or Metric first unless `type` is the current
  // geographic type.
  void SetCurValue(double value, PosType type);
  // The value typed into the control, signed by the hemisphere button.
  double GetCurValue() const;
  PosType GetPosType() const { return ::GetPosType(m_eFormat); }
  PosFormat GetPosFormat() const { return m_eFormat; }
  void ChangeFormat(PosFormat format, bool force);
  // Geographic values outside [min, max] are not shown.
  void SetRange(double min, double max);
  void SetSymbols(char positive, char negative);
  void ForcePosType(PosType type);
  void SetReadOnly(bool readOnly);
  void DisplayFeet(bool feet) { m_bFeet = feet; }
  bool DisplayedInFeet() const { return m_bFeet; }
  // false: the control's own font for the children; true: a new Arial font
  // that fits the control's height.
  void AdjustFont(bool create);
  void SynchroWith(CPosEditCtrl* partner);
  CColorStatic* GetColorStatic() { return &m_label; }
  void OnClose() {}

  // Filters the input of the inner edit: TRUE when it is taken here.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  PosType GetPosType(PosFormat format) const { return ::GetPosType(format); }
  void SetCurValue(double value);
  void RepositionControls();
  void OnContextMenu(HWND window, POINT point);
  void OnPaint() override;
  void OnSize(UINT type, int cx, int cy) override;
  void PreSubclassWindow() override;
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  double m_value[2] = {0.0, 0.0};
  bool m_bModified = false;
  bool m_bFeet = false;
  CString m_strNegative = "S";
  CString m_strPositive = "N";
  double m_dMin = -180.0;
  double m_dMax = -180.0;
  PosType m_eForcedType = PosTypeNone;
  PosFormat m_eFormat = DMS;
  PosMessages m_messages;
  std::vector<CPosEditCtrl*> m_partners;
  CMaskedEdit m_edit;
  CButton m_button;
  CColorStatic m_label;
  CFont m_font;
  bool m_bBroadcast = true;

 private:
  double& StoredValue(PosType type) { return m_value[type == PosTypeMetric ? 1 : 0]; }
  void SetHemisphere(double value);
  void NotifyParent(WORD code);
};
