// Map, file and sonar-waterfall coordinates on a KIF main header held by the
// caller; no file is touched.
//
// The centre of cell (col, row) lies at map x = origin_x + col x cell_x and
// map y = origin_y - row x cell_y. A waterfall image keeps one ping per
// column (cell_x = seconds between pings) and one range sample per row
// (cell_y = metres per sample), its range measured down from map y
// 5,000,000, which stands for travel time 0; with sound at 1500 m/s and
// two-way travel, 1 ms of travel time is 0.75 m of range.
#pragma once

#include "gis/krv_export.h"
#include "gis/raster/kif_file.h"
#include "platform/base/win_types.h"

extern "C" {

// Map x of the centre of column `col`.
KRV_API double FileX_2_MapX(const KIF_HEAD* head, LONG col);
// Map y of the centre of row `row`.
KRV_API double FileY_2_MapY(const KIF_HEAD* head, LONG row);
// Column whose cell holds map x (truncating toward zero after adding a half).
KRV_API LONG MapX_2_FileX(const KIF_HEAD* head, double x);
// Row whose cell holds map y.
KRV_API LONG MapY_2_FileY(const KIF_HEAD* head, double y);

// Samples per ping: the stored row count.
KRV_API int GetNumSamples(const KIF_HEAD* head);
// Pings per second.
KRV_API double GetPingFreq(const KIF_HEAD* head);
// Samples per second.
KRV_API double GetSamplingFreq(const KIF_HEAD* head);
// Travel time in ms of the first stored row.
KRV_API double GetTimeOffsetMs(const KIF_HEAD* head);
// Map x of ping `ping` (ping 0 is the first stored column).
KRV_API double Ping_2_MapX(const KIF_HEAD* head, int ping);
// Ping whose column holds map x.
KRV_API int MapX_2_Ping(const KIF_HEAD* head, double x);
// Map y of travel time t (ms); the header is not used.
KRV_API double Time_2_MapY(const KIF_HEAD* head, double t);
// Travel time (ms) of map y; the header is not used.
KRV_API double MapY_2_Time(const KIF_HEAD* head, double y);
// 1 when 0 <= ping <= last_col - first_col, with *out = ping; otherwise 0
// with *out clamped into that range. `out` may be null.
KRV_API int CheckPingRange(const KIF_HEAD* head, int ping, int* out);

}  // extern "C"
