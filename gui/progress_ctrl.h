// The kit's wrapper of the platform's progress bar.
#pragma once

#include "gui/vgx_export.h"
#include "gui/wnd.h"
#include "platform/ui/controls.h"

// Forwards each call as one progress bar message to the attached window and keeps no state itself,
// so a window has to be attached first. Where the setters and steps return a value, it is the
// control's previous one.
class VGX_API CProgressCtrl : public CWnd {
 public:
  void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
  int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
  int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
  int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
  int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};
