// EPSG codes of the GeoTIFF export: the projected coordinate system of a
// GEO_REC and the geographic coordinate system of a datum.
#pragma once

#include <cstdint>

#include "geodesy/geo_rec.h"

namespace kifutil {

inline constexpr int kUserDefined = 32767;

struct UtmEpsgRow {
  std::int32_t datum_code;
  std::int32_t southern;
  std::int32_t zone;
  std::int32_t code;
};

struct StatePlaneEpsgRow {
  std::int32_t zone;
  std::int32_t proj_code;
  std::int32_t datum_year;
  std::int32_t code;
};

// The ProjectedCSType of a record: an EPSG code, kUserDefined for the
// Mercator and transverse Mercator families written with their own
// parameters, or 0 when the export cannot describe the projection.
int ProjectedCsType(const GEO_REC& rec);

// The EPSG geographic coordinate system of a datum code, or 0.
int GeographicCsType(int datum_code);

}  // namespace kifutil
