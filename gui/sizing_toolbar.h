// A toolbar that keeps its floating layout when docked: docked, it wraps
// its buttons into the rows of its most recently used floating width
// instead of one row or column.
#pragma once

#include "gui/control_bar.h"
#include "gui/vgx_export.h"

class VGX_API CSizingToolBar : public CToolBar {
  DECLARE_DYNAMIC(CSizingToolBar)

 public:
  CSizingToolBar() = default;
  ~CSizingToolBar() override;

  SIZE CalcDynamicLayout(int length, DWORD mode) override;
};
