// The built-in projection templates and the key table shared by the reader
// and the writer of the template file.
#include "projtools/template_table.h"

#include <cstdio>
#include <cstring>

namespace projtools {
namespace {

// The fields a built-in template sets; every other byte is zero.
struct TemplateFields {
  // Designated initializers must name the members in this order. A member left out keeps the
  // default given here, so a template lists just what differs.
  const char* geo_proj_name = "";
  int geo_proj_code = 0;
  // Among the templates built by Make, just the first overrides the 2, with 0; Make then leaves
  // its revision empty as well.
  int geo_proj_type = 2;
  int geo_zone = 0;
  // Set for the state plane template alone, to 1927. The datum page writes datum_code and leaves
  // this field as it is.
  int geo_datum = 0;
  double geo_radius = 0.0;
  // The angles are signed decimal degrees, west and south negative: the Albers template has
  // meridian -96.0 and parallels 29.5 and 45.5.
  double geo_meridian = 0.0;
  double geo_parallel1 = 0.0;
  double geo_parallel2 = 0.0;
  double geo_lat0 = 0.0;
  double geo_y0 = 0.0;
  double geo_perspective = 0.0;
  int geo_flag = 0;
  int datum_code = 0;
};

GEO_REC Make(const TemplateFields& f) {
  GEO_REC r{};
  // Cuts a name at 35 characters and terminates it, the field being 36 bytes wide.
  std::snprintf(r.geo_proj_name, sizeof r.geo_proj_name, "%s", f.geo_proj_name);
  // Copies four characters without a terminator, which fill the four-byte field, so code that
  // reads it must not treat it as a C string.
  if (f.geo_proj_type == 2) std::memcpy(r.geo_revision, "2.9 ", 4);
  r.geo_proj_type = f.geo_proj_type;
  r.geo_zone = f.geo_zone;
  r.geo_datum = f.geo_datum;
  r.geo_proj_code = f.geo_proj_code;
  r.geo_radius = f.geo_radius;
  r.geo_meridian = f.geo_meridian;
  r.geo_parallel1 = f.geo_parallel1;
  r.geo_parallel2 = f.geo_parallel2;
  r.geo_lat0 = f.geo_lat0;
  r.geo_y0 = f.geo_y0;
  r.geo_perspective = f.geo_perspective;
  r.geo_flag = f.geo_flag;
  r.datum_code = f.datum_code;
  return r;
}

// A national-grid slot: only its projection code (and the datum the grid
// is defined on where the datum page completes it).
GEO_REC Grid(int code, int datum_code = 0) {
  // Does not go through Make, so the type stays 0 instead of 2 and the name and revision stay
  // empty.
  GEO_REC r{};
  r.geo_proj_code = code;
  r.datum_code = datum_code;
  return r;
}

constexpr int kRdNesaDatum = 52;

// The templates that use this radius leave datum_code at 0. Finish on the datum page replaces it,
// by 6378137 for the sphere and by 0.0 for another datum, except that families 11 and 12 then keep
// theirs.
constexpr double kR = 6000000.0;

}  // namespace

// 34 projection templates, then 12 national grids. A code is the family in hundreds plus the
// ellipse in the last two digits, so 3501 is family 3500 with ellipse 1. Each family occurs once,
// which keeps the file sections apart. The array length is fixed: a list that is too short still
// compiles and ends in all-zero records, which would share the section of the first template.
const GEO_REC kBuiltInTemplates[kTemplateCount] = {
    Make({.geo_proj_type = 0, .datum_code = 47}),
    Make({.geo_proj_name = "ALBERS EQUAL AREA CONIC", .geo_proj_code = 103, .geo_meridian = -96.0,
          .geo_parallel1 = 29.5, .geo_parallel2 = 45.5, .geo_y0 = 23.0, .datum_code = 147}),
    Make({.geo_proj_name = "AZIMUTHAL EQUIDISTANT", .geo_proj_code = 201, .geo_zone = 3, .geo_flag = 3,
          .datum_code = 25}),
    Make({.geo_proj_name = "BIPOLAR OBLIQUE CONIC CONFORMAL", .geo_proj_code = 300, .geo_radius = kR}),
    Make({.geo_proj_name = "BONNE", .geo_proj_code = 400, .geo_radius = kR}),
    Make({.geo_proj_name = "CASSINI", .geo_proj_code = 500, .geo_radius = kR}),
    Make({.geo_proj_name = "CYLINDRICAL EQUAL AREA", .geo_proj_code = 601, .geo_flag = 3, .datum_code = 25}),
    Make({.geo_proj_name = "EQUIDISTANT CONIC", .geo_proj_code = 700, .geo_radius = kR}),
    Make({.geo_proj_name = "EQUIDISTANT CYLINDRICAL", .geo_proj_code = 800, .geo_radius = kR}),
    Make({.geo_proj_name = "ECKERT IV", .geo_proj_code = 900, .geo_radius = kR}),
    Make({.geo_proj_name = "ECKERT VI", .geo_proj_code = 1000, .geo_radius = kR}),
    Make({.geo_proj_name = "GENERAL PERSPECTIVE TILTED", .geo_proj_code = 1100, .geo_radius = kR,
          .geo_perspective = 1.0}),
    Make({.geo_proj_name = "GENERAL PERSPECTIVE VERTICAL", .geo_proj_code = 1200, .geo_radius = kR,
          .geo_perspective = 1.0}),
    Make({.geo_proj_name = "GNOMONIC", .geo_proj_code = 1300, .geo_radius = kR}),
    Make({.geo_proj_name = "GS50", .geo_proj_code = 1400, .geo_meridian = -120.0, .geo_lat0 = 45.0,
          .datum_code = 25}),
    Make({.geo_proj_name = "LAMBERT AZIMUTHAL EQUAL AREA", .geo_proj_code = 1501, .geo_lat0 = -90.0,
          .geo_flag = 1, .datum_code = 25}),
    Make({.geo_proj_name = "LAMBERT CONFORMAL CONIC", .geo_proj_code = 1601, .datum_code = 25}),
    Make({.geo_proj_name = "LEE OBLATED", .geo_proj_code = 1700, .geo_radius = kR, .geo_meridian = -165.0,
          .geo_lat0 = -10.0}),
    Make({.geo_proj_name = "MERCATOR", .geo_proj_code = 1800, .geo_radius = kR}),
    Make({.geo_proj_name = "MILLER CYLINDRICAL", .geo_proj_code = 1900, .geo_radius = kR}),
    Make({.geo_proj_name = "MILLER OBLATED", .geo_proj_code = 2000, .geo_radius = kR, .geo_meridian = 20.0,
          .geo_lat0 = 18.0}),
    Make({.geo_proj_name = "MODIFIED POLYCONIC", .geo_proj_code = 2100, .geo_parallel1 = 2.0,
          .geo_parallel2 = -2.0, .geo_lat0 = 2.0}),
    Make({.geo_proj_name = "MODIFIED STEREOGRAPHIC CONFORMAL", .geo_proj_code = 2300, .geo_meridian = -152.0,
          .geo_lat0 = 64.0, .datum_code = 25}),
    Make({.geo_proj_name = "MODIFIED TRANSVERSE MERCATOR", .geo_proj_code = 2400, .geo_flag = 2}),
    Make({.geo_proj_name = "MOLLWEIDE", .geo_proj_code = 2500, .geo_radius = kR}),
    Make({.geo_proj_name = "OBLIQUE MERCATOR", .geo_proj_code = 2600, .geo_radius = kR}),
    Make({.geo_proj_name = "ORTHOGRAPHIC", .geo_proj_code = 2700, .geo_radius = kR, .geo_lat0 = -90.0,
          .geo_flag = 1}),
    Make({.geo_proj_name = "POLYCONIC", .geo_proj_code = 2800, .geo_radius = kR}),
    Make({.geo_proj_name = "SINUSOIDAL", .geo_proj_code = 2900, .geo_radius = kR}),
    Make({.geo_proj_name = "STATE PLANE", .geo_proj_code = 3100, .geo_zone = 15, .geo_datum = 1927,
          .datum_code = 25}),
    Make({.geo_proj_name = "STEREOGRAPHIC", .geo_proj_code = 3301, .geo_lat0 = -90.0, .geo_flag = 1,
          .datum_code = 25}),
    Make({.geo_proj_name = "TRANSVERSE MERCATOR", .geo_proj_code = 3401, .datum_code = 25}),
    Make({.geo_proj_name = "UNIVERSAL TRANSVERSE MERCATOR", .geo_proj_code = 3501, .geo_zone = 15,
          .datum_code = 47}),
    Make({.geo_proj_name = "VAN der GRINTEN", .geo_proj_code = 3600, .geo_radius = kR}),
    Grid(3708), Grid(3808), Grid(3908), Grid(4008), Grid(4108), Grid(4200, kRdNesaDatum),
    Grid(4309), Grid(4409), Grid(4509), Grid(4908), Grid(4708), Grid(4808),
};


void TemplateSection(char (&out)[32], int proj_code) {
  // Integer division drops the last two digits: 3501 and 3508 both give "Projection 3500", so a
  // change of ellipse stays in one section. The longest int makes 22 characters, which fits the 32
  // bytes.
  std::snprintf(out, sizeof out, "Projection %d", proj_code / 100 * 100);
}

}  // namespace projtools
