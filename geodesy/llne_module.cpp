// Library-wide facts of krv_llne.
#include "geodesy/llne_export.h"
