// Library-wide facts of krv_main.
#include "gis/krv_export.h"
