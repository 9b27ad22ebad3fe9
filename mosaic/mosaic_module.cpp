// Library-wide facts of Mosaic.
#include "mosaic/mosaic_export.h"
