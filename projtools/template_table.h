// The built-in projection templates and the keys of their file sections.
#pragma once

#include <cstddef>

#include "geodesy/geo_rec.h"

namespace projtools {

// Describes how a GEO_REC maps to text: each row of the key table ties a key name to a byte
// offset, a width and a kind, so that code can walk one list instead of naming the fields one by
// one. The macros build the rows from the members, and compile-time checks compare the resulting
// offsets and text widths with fixed numbers. A change to GEO_REC that moves a listed field
// therefore stops the build. TemplateSection supplies the section name that goes with a record.
inline constexpr int kTemplateCount = 46;       // records of the template list
inline constexpr int kBuiltInTemplateCount = 34;  // records before the national grids
// Must equal the number of rows below: more rows do not compile, and fewer leave a last row with
// offset 0, which fails the check against 320.
inline constexpr int kTemplateKeyCount = 39;

// The built-in records, national-grid slots included (only their codes set).
extern const GEO_REC kBuiltInTemplates[kTemplateCount];

enum class KeyKind : unsigned char { Text, Int, Double };

// One key of a template section: its name, the field it holds and how.
struct TemplateKey {
  const char* name;
  std::size_t offset;
  std::size_t width;  // bytes of a text field
  KeyKind kind;
};
// The width comes from the member itself. The int and double rows use the literals 4 and 8
// instead, so their members must have just those sizes.
#define KRV_TEMPLATE_TEXT(key, member) {key, offsetof(GEO_REC, member), sizeof(GEO_REC::member), KeyKind::Text}
#define KRV_TEMPLATE_INT(key, member) {key, offsetof(GEO_REC, member), 4, KeyKind::Int}
#define KRV_TEMPLATE_DOUBLE(key, member) {key, offsetof(GEO_REC, member), 8, KeyKind::Double}

inline constexpr TemplateKey kTemplateKeys[kTemplateKeyCount] = {
    KRV_TEMPLATE_TEXT("CPF", cpf),
    KRV_TEMPLATE_TEXT("Geo proj name", geo_proj_name),
    KRV_TEMPLATE_INT("Geo points", geo_points),
    KRV_TEMPLATE_TEXT("Geo revision", geo_revision),
    KRV_TEMPLATE_INT("Geo proj type", geo_proj_type),
    KRV_TEMPLATE_INT("Geo zone", geo_zone),
    KRV_TEMPLATE_INT("Geo datum", geo_datum),
    KRV_TEMPLATE_INT("Geo Proj code", geo_proj_code),
    KRV_TEMPLATE_DOUBLE("Geo radius", geo_radius),
    KRV_TEMPLATE_DOUBLE("Geo meridian", geo_meridian),
    KRV_TEMPLATE_DOUBLE("Geo parallel1", geo_parallel1),
    KRV_TEMPLATE_DOUBLE("Geo parallel2", geo_parallel2),
    KRV_TEMPLATE_DOUBLE("Geo Lat0", geo_lat0),
    KRV_TEMPLATE_DOUBLE("Geo Y0", geo_y0),
    KRV_TEMPLATE_DOUBLE("Geo Lat line1", geo_lat_line1),
    KRV_TEMPLATE_DOUBLE("Geo Lat line2", geo_lat_line2),
    KRV_TEMPLATE_DOUBLE("Geo Lon line1", geo_lon_line1),
    KRV_TEMPLATE_DOUBLE("Geo Lon line2", geo_lon_line2),
    KRV_TEMPLATE_DOUBLE("Geo eccentricity", geo_eccentricity),
    KRV_TEMPLATE_DOUBLE("Geo perspective", geo_perspective),
    KRV_TEMPLATE_DOUBLE("Geo center height", geo_center_height),
    KRV_TEMPLATE_DOUBLE("Geo tilt", geo_tilt),
    KRV_TEMPLATE_DOUBLE("Geo azimuth", geo_azimuth),
    KRV_TEMPLATE_DOUBLE("Geo height", geo_height),
    KRV_TEMPLATE_INT("Geo flag", geo_flag),
    KRV_TEMPLATE_INT("Geo reserved", geo_reserved),
    KRV_TEMPLATE_DOUBLE("False easting", false_easting),
    KRV_TEMPLATE_DOUBLE("False northing", false_northing),
    KRV_TEMPLATE_INT("Not used", not_used),
    KRV_TEMPLATE_INT("Datum code", datum_code),
    KRV_TEMPLATE_DOUBLE("Major Axis", major_axis),
    KRV_TEMPLATE_DOUBLE("Minor Axis", minor_axis),
    KRV_TEMPLATE_DOUBLE("Translation Tx", translation_tx),
    KRV_TEMPLATE_DOUBLE("Translation Ty", translation_ty),
    KRV_TEMPLATE_DOUBLE("Translation Tz", translation_tz),
    KRV_TEMPLATE_DOUBLE("Rotation Rx", rotation_rx),
    KRV_TEMPLATE_DOUBLE("Rotation Ry", rotation_ry),
    KRV_TEMPLATE_DOUBLE("Rotation Rz", rotation_rz),
    KRV_TEMPLATE_DOUBLE("Scale factor ppm", scale_factor_ppm),
};

#undef KRV_TEMPLATE_TEXT
#undef KRV_TEMPLATE_INT
#undef KRV_TEMPLATE_DOUBLE

// The offsets of the file's record layout, key by key.
constexpr bool KeyOffsetsAre(const std::size_t (&offsets)[kTemplateKeyCount]) {
  for (int i = 0; i < kTemplateKeyCount; ++i)
    if (kTemplateKeys[i].offset != offsets[i]) return false;
  return true;
}
// Key order is not quite field order: "Not used" lies at 252 and "Datum code", the next key,
// before it at 248. The last key, at 320, is a double, so the listed fields end at byte 328.
static_assert(KeyOffsetsAre({
    0, 36, 72, 76, 80, 84, 88, 92, 96, 104, 112, 120, 128,
    136, 144, 152, 160, 168, 176, 184, 192, 200, 208, 216, 224, 228,
    232, 240, 252, 248, 256, 264, 272, 280, 288, 296, 304, 312, 320}));
// Rows 0, 1 and 3 are the text rows, so reordering the table means changing these indices too.
static_assert(kTemplateKeys[0].width == 36 && kTemplateKeys[1].width == 36 && kTemplateKeys[3].width == 4);

// The section of a record: "Projection <family * 100>".
void TemplateSection(char (&out)[32], int proj_code);

}  // namespace projtools
