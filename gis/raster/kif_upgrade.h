// Version upgrade of KIF files and the classification of their channels.
#pragma once

#include "gis/krv_export.h"

extern "C" {

// Rewrites a version 3.0 file as version 3.1: 0 when the file is (now) 3.1;
// -21 cannot open, -22 I/O, -23 not a KIF file or a version other than 3.0
// and 3.1, -3 no memory, -1/-2 quit or cancel. The new file is built beside
// the original and replaces it only when complete, so a failure leaves the
// original as it was.
KRV_API int KIF_30_To_31(const char* path);

// Stores the kind code of a channel (0 when unclassified or on failure):
// 0, or -6 (channel), -21, -22, -23.
KRV_API int KIF_CHAN_INFO(int* kind, int channel, const char* path);

// The display class of a kind code: 0 image, 1 surface, 2 reflector,
// 3 volume, 5 seismic profile, 4 anything else.
KRV_API int KIF_GET_DATATYPE(int kind);

}  // extern "C"
