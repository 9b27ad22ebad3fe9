// Readable descriptions of a georeference record: its projection, datum,
// earth model and the parameters of its projection family, one (label,
// value) line per item. Labels end in their tab; texts are cp1252 (0xB0 is
// the degree sign).
#pragma once

#include "geodesy/geo_rec.h"
#include "geodesy/llne_export.h"
#include "platform/messages/msg_types.h"

extern "C" {

// Adds the description lines of `rec` to the list box `list_id` of `dialog`
// (LB_ADDSTRING, label and value as one text); neither clears the list nor
// sets tab stops. angle_mode 1 shows degrees, minutes and seconds, any other
// value decimal degrees. 0 when complete, -6 when it stopped at a failure
// (the lines added so far stay).
LLNE_API int Proj_Info(HWND dialog, int list_id, int angle_mode, const GEO_REC* rec);

// Writes line i's label at labels + i * label_stride (at most 32 bytes with
// its NUL) and its value at values + i * value_stride (at most 48 bytes).
// reserved1 and reserved2 are not read. Returns the number of lines (3 to
// 15), or -6 after a failure (null arrays or record: -6, nothing written).
LLNE_API int Proj_Info_Text(char* labels, int label_stride, int reserved1, char* values, int value_stride,
                            int reserved2, int angle_mode, const GEO_REC* rec);

}  // extern "C"
