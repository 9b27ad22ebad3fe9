// Raster renderers: one channel of a KIF image drawn into an image window.
// Every window pixel of the draw area shows the nearest cell of the file
// (the cell under the pixel's map point); samples become display values
// 1..255 through the channel's valid range (0 = not drawn), and whole window
// lines reach the window through IMAGE_IO op 2.
//
// Results: 0; -1/-2 stop requests of STOPIT, -3 no memory, -5 IMAGE_IO
// refused a line, -6 bad channel or work buffer, -21 cannot open, -22 file
// I/O or a corrupt record, -23 not a KIF 3.1 file. Lines written before an
// error stay in the window.
#pragma once

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"

extern "C" {

// Draws the channel with the renderer its file needs: the seismic one for
// seismic profile files, else the general one, limited to the map rectangle
// (x0..x1, y0..y1) unless all four values are 0. `buf`/`size` is the
// caller's work buffer (file bytes of one row segment at a time).
KRV_API int KIF_DISP_EXT(IMAGE_CONTEXT* ctx, int planes, const char* path, int channel, int entry, void* buf,
                         int size, double x0, double x1, double y0, double y1);

// 1 when the file is tiled and its first channel's kind name begins with
// "PR" (a seismic profile file), else 0; -21 cannot open, -22 cannot read.
KRV_API int CheckSeismicFileFormat(const char* path);

// The whole channel of a strip or tiled file.
KRV_API int KIF_DISP(IMAGE_CONTEXT* ctx, int planes, const char* path, int channel, int entry, void* buf, int size);

// The same, limited to map x in [x0, x1) and y in [y0, y1].
KRV_API int KIF_DISP2(IMAGE_CONTEXT* ctx, int planes, const char* path, int channel, int entry, void* buf, int size,
                      double x0, double x1, double y0, double y1);

// A seismic profile file (one trace per column), limited to the rectangle
// when all four values are non-zero.
KRV_API int KIF_DISP_SEIS(IMAGE_CONTEXT* ctx, int planes, const char* path, int channel, int entry, double x0,
                          double x1, double y0, double y1);

}  // extern "C"
