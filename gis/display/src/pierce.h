// The parts of the point queries that work on files. Internal to the
// library.
#pragma once

#include <cstdint>

#include "gis/display/gis_records.h"

namespace krv::display {

// A raster cell read at a map point.
struct CellValue {
  double sample = 0;   // the stored sample, read by its type
  int data_type = 0;   // KIF data type 1..8 (QAF cells: 0)
  double valid_min = 0, valid_max = 0;
};

// Reads the sample of the entry's channel in the KIF cell that holds map
// point (x, y), on the file's own grid. 1 with the sample; 0 when the point
// lies outside the stored cells, the channel's type has no values, or the
// cell holds no data (no tile covers it, or its sample lies outside the
// valid range); the error of opening the file or reading its channel
// header.
int ReadKifCell(const GIS_ENTRY& e, double x, double y, CellValue* out);

// The same for a QAF image: 1 with the sample of the entry's channel, 0
// outside the cells or for an unknown sample type, or the error of the open.
int ReadQafCell(const GIS_ENTRY& e, double x, double y, CellValue* out);

// The ids of the objects of the vector set that contain (x, y) or lie
// within radius of it, those containing it first, then by ascending
// distance; at most max of them into out. Their number, or a code.
int PierceVectorSet(const char* object_path, int* out, int max, double x, double y, double radius);

}  // namespace krv::display
