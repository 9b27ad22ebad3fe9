// A read-only label that shows one position coordinate (a latitude, a
// longitude, or a metric easting or northing) in the format the user picks
// from its right-click menu. It keeps one value per kind of coordinate and
// repeats a format change in the controls linked to it.
#pragma once

#include <vector>

#include "gui/color_static.h"
#include "gui/pos_text.h"
#include "gui/vgx_export.h"

class VGX_API CPosStatic : public CColorStatic {
 public:
  CPosStatic();
  // Writes the format to the profile ("Position Control", "Format") while
  // saving is enabled.
  ~CPosStatic() override;

  // Switches to DMS (geographic) or Metric first when `type` is not the
  // current type.
  void SetCurValue(double value, PosType type);
  double GetCurValue() const;
  PosFormat GetPosFormat() const { return m_eFormat; }
  PosType GetPosType() const { return ::GetPosType(m_eFormat); }
  // Chooses "N"/"S" (latitude) or "E"/"W" as the symbols.
  void SetLatitude(bool latitude);
  void ForcePosType(PosType type);
  // Adds a control that follows this one's format changes.
  void SynchroWith(CWnd* partner);
  UINT GetSynchroMsg() const { return m_messages.synchro; }
  void EnableSaving(bool enable) { m_bSaving = enable; }
  bool UseAllPosFormat() const { return m_bUseAll; }
  bool UseAllPosFormat(bool on) { return m_bUseAll = on; }
  void ShowFormatMenu(POINT screenPoint);

 protected:
  PosType GetPosType(PosFormat format) const { return ::GetPosType(format); }
  void SetSymbols(char positive, char negative);
  void ChangeFormat(PosFormat format, bool force);
  void SetCurValue(double value);
  void OnContextMenu(HWND window, POINT point);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  double m_value[2] = {0.0, 0.0};
  bool m_bLatitude = true;
  PosType m_eForcedType = PosTypeNone;
  CString m_strNegative = "S";
  CString m_strPositive = "N";
  PosFormat m_eFormat = DMS;
  PosMessages m_messages;
  std::vector<CWnd*> m_partners;
  bool m_bSaving = true;
  bool m_bUseAll = false;

 private:
  double& StoredValue(PosType type) { return m_value[type == PosTypeMetric ? 1 : 0]; }
};
