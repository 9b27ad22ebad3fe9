// The kit's wrapper of the platform's rich edit control.
#pragma once

#include "gui/vgx_export.h"
#include "gui/wnd.h"

class VGX_API CRichEditCtrl : public CWnd {};
