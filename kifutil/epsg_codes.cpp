// EPSG codes of the GeoTIFF export.
#include "kifutil/epsg_codes.h"

namespace kifutil {
namespace {

#include "kifutil/epsg_tables.inc"

// Maps a record's projection, zone and datum to EPSG codes by searching constant tables in order,
// with 0 for no match. ProjectedCsType reduces the projection code to its family, tries the
// Lambert list, and then lets the family choose the state plane table, the UTM table or the
// user-defined code.
struct FamilyCode {
  int family;
  int code;
};

// French Lambert zones with a code of their own.
constexpr FamilyCode kFamilyCodes[] = {
    {4700, 27581}, {4100, 27582}, {4800, 27583}, {3700, 27591}, {3800, 27592}, {3900, 27593},
};

struct DatumGcs {
  int datum_code;
  int gcs;
};

// The datums the export can name, with their geographic coordinate systems.
constexpr DatumGcs kDatumGcs[] = {
    {1, 4201},  {3, 4203},  {7, 4230},  {16, 4239}, {18, 4245},  {24, 4263},  {25, 4267},
    {42, 4239}, {45, 4326}, {46, 4322}, {47, 4326}, {49, 4247}, {101, 4202}, {147, 4269},
};

int UtmCode(const GEO_REC& rec) {
  // Any non-zero geo_y0 selects the southern rows.
  const int southern = rec.geo_y0 != 0.0 ? 1 : 0;
  for (const UtmEpsgRow& row : kUtmEpsg) {
    if (row.datum_code == rec.datum_code && row.southern == southern && row.zone == rec.geo_zone) return row.code;
  }
  return 0;
}

int StatePlaneCode(const GEO_REC& rec) {
  for (const StatePlaneEpsgRow& row : StatePlane_EPSG) {
    // The full projection code must match here, not just its family.
    if (row.zone == rec.geo_zone && row.proj_code == rec.geo_proj_code && row.datum_year == rec.geo_datum) {
      return row.code;
    }
  }
  return 0;
}

}  // namespace

int GeographicCsType(int datum_code) {
  for (const DatumGcs& d : kDatumGcs) {
    if (d.datum_code == datum_code) return d.gcs;
  }
  return 0;
}

int ProjectedCsType(const GEO_REC& rec) {
  // Integer division clears the last two digits: 3412 / 100 * 100 = 3400.
  const int family = rec.geo_proj_code / 100 * 100;
  for (const FamilyCode& f : kFamilyCodes) {
    if (f.family == family) return f.code;
  }
  switch (family) {
    case 3000:
    case 3100:
    case 3200:
      return StatePlaneCode(rec);
    case 3500:
      return UtmCode(rec);
    case 1800:
    case 3400:
      // User-defined needs a datum listed in kDatumGcs.
      return GeographicCsType(rec.datum_code) != 0 ? kUserDefined : 0;
    default:
      return 0;
  }
}

}  // namespace kifutil
