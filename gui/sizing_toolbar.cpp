/*
 * Swaps the two docking flags for LM_MRUWIDTH before the base computes the layout; other requests
 * pass unchanged.
 */
#include "gui/sizing_toolbar.h"

IMPLEMENT_DYNAMIC(CSizingToolBar, CToolBar)

CSizingToolBar::~CSizingToolBar() = default;

SIZE CSizingToolBar::CalcDynamicLayout(int length, DWORD mode) {
  if (mode & (LM_HORZDOCK | LM_VERTDOCK))
    return CToolBar::CalcDynamicLayout(length, (mode & ~(LM_HORZDOCK | LM_VERTDOCK)) | LM_MRUWIDTH);
  return CToolBar::CalcDynamicLayout(length, mode);
}
