// Library-wide facts of VeltraGuiExt.
#include "gui/vgx_export.h"
