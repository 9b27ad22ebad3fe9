// QAF renderer: one channel of a QAF file drawn into an image window, each
// window pixel showing the nearest cell, samples turned into display values
// 1..255 through the channel's valid range and the window's lines written
// through IMAGE_IO op 2. On the file's rows, window columns beside the file
// show the sample type's background sample.
#pragma once

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"

extern "C" {

// 0 when done (also when nothing is visible); -1/-2 stop requests of
// STOPIT, -3 no memory, -5 IMAGE_IO refused a line, -6 bad channel or work
// buffer (it must hold two samples), -121 cannot open, -122 file I/O, -123
// not a QAF file. The draw area of the context is recomputed.
KRV_API int QAF_DISP(IMAGE_CONTEXT* ctx, int planes, const char* path, int channel, int entry, void* buf, int size);

}  // extern "C"
