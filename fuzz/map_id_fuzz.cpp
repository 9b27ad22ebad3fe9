// Map file identification: the first input byte picks the file's kind by
// its extension (KIF, QAF, vector set, data log), the rest is the file.
// Identification checks the headers and georeference against the GIS and
// upgrades a version 3.0 KIF file.
#include "fuzz/fuzz_input.h"
#include "gis/display/gis_layers.h"
#include "gis/display/map_file_id.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool gis = GIS_Create(nullptr) == 0;
  if (!gis || size < 1) return 0;
  static const char* const kNames[] = {"map.ZRB_QIF", "map.QAF", "map.ZRB_VOB", "map.ZRB_LOG"};
  const std::string path = fuzz::WriteInput(kNames[data[0] % 4], data + 1, size - 1);
  GIS_ENTRY entry;
  GEO_REC geo;
  GIS_File_Check(&entry, &geo, path.c_str(), 1 + data[0] / 4 % 3);
  return 0;
}
