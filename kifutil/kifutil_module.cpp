// Library-wide facts of kifutil.
#include "kifutil/kifutil_export.h"
