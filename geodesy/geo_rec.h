// GEO_REC: the 512-byte record that names the coordinate system of every map
// file (raster files, vector sets, data logs, the layer list). Files store it
// byte for byte, little-endian, and libraries pass it by pointer.
//
// The record keeps 4-byte packing: other records embed it at offsets that are
// multiples of 4 only, so its alignment must not exceed 4.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodesy/llne_export.h"

#pragma pack(push, 4)

struct GEO_REC {
  char cpf[36];                 //  1 must be all zero bytes
  char geo_proj_name[36];       //  2 projection name, NUL-padded
  std::int32_t geo_points;      //  3 must be 0
  char geo_revision[4];         //  4 "2.9 " in built records, no terminator
  std::int32_t geo_proj_type;   //  5 1 geographic, 2 projected
  std::int32_t geo_zone;        //  6 UTM zone, or state-plane zone in its family
  std::int32_t geo_datum;       //  7 state-plane datum year (1927, 1983)
  std::int32_t geo_proj_code;   //  8 family * 100 + ellipse code
  double geo_radius;            //  9 sphere radius, metres (ellipse code 0)
  double geo_meridian;          // 10 central meridian, degrees
  double geo_parallel1;         // 11 first standard parallel, degrees
  double geo_parallel2;         // 12 second standard parallel, degrees
  double geo_lat0;              // 13 latitude of the projection centre, degrees
  double geo_y0;                // 14 latitude of origin; UTM: 0 north, -1 south
  double geo_lat_line1;         // 15 central line, first point latitude
  double geo_lat_line2;         // 16 central line, second point latitude
  double geo_lon_line1;         // 17 central line, first point longitude
  double geo_lon_line2;         // 18 central line, second point longitude
  double geo_eccentricity;      // 19
  double geo_perspective;       // 20 perspective point height, metres
  double geo_center_height;     // 21 height of the centre, metres
  double geo_tilt;              // 22 degrees
  double geo_azimuth;           // 23 degrees
  double geo_height;            // 24 metres
  std::int32_t geo_flag;        // 25 aspect: 1 polar, 2 oblique, 3 equatorial
  std::int32_t geo_reserved;    // 26 must be 0
  double false_easting;         // 27 metres
  double false_northing;        // 28 metres
  std::int32_t datum_code;      // 29 a code of Datum_Table
  std::int32_t not_used;        // 30 must be 0
  // User-defined datum (datum_code 20) only.
  double major_axis;            // semi-major axis, metres
  double minor_axis;            // semi-minor axis, metres
  double translation_tx;        // shift to WGS 84, metres
  double translation_ty;
  double translation_tz;
  double rotation_rx;           // arc-seconds
  double rotation_ry;
  double rotation_rz;
  double scale_factor_ppm;      // parts per million
  std::uint8_t spare[184];      // 31 must be all zero bytes
};

// Argument of Geo_Rec_Build_Digest.
struct GEO_DIGEST {
  char el[5];
  char dt[5];
  char pr[6];
  double p1;
  double p2;
  double p3;
  double p4;
};

#pragma pack(pop)

static_assert(sizeof(GEO_REC) == 512);
static_assert(alignof(GEO_REC) == 4);
static_assert(offsetof(GEO_REC, cpf) == 0);
static_assert(offsetof(GEO_REC, geo_proj_name) == 36);
static_assert(offsetof(GEO_REC, geo_points) == 72);
static_assert(offsetof(GEO_REC, geo_revision) == 76);
static_assert(offsetof(GEO_REC, geo_proj_type) == 80);
static_assert(offsetof(GEO_REC, geo_zone) == 84);
static_assert(offsetof(GEO_REC, geo_datum) == 88);
static_assert(offsetof(GEO_REC, geo_proj_code) == 92);
static_assert(offsetof(GEO_REC, geo_radius) == 96);
static_assert(offsetof(GEO_REC, geo_meridian) == 104);
static_assert(offsetof(GEO_REC, geo_parallel1) == 112);
static_assert(offsetof(GEO_REC, geo_parallel2) == 120);
static_assert(offsetof(GEO_REC, geo_lat0) == 128);
static_assert(offsetof(GEO_REC, geo_y0) == 136);
static_assert(offsetof(GEO_REC, geo_lat_line1) == 144);
static_assert(offsetof(GEO_REC, geo_lat_line2) == 152);
static_assert(offsetof(GEO_REC, geo_lon_line1) == 160);
static_assert(offsetof(GEO_REC, geo_lon_line2) == 168);
static_assert(offsetof(GEO_REC, geo_eccentricity) == 176);
static_assert(offsetof(GEO_REC, geo_perspective) == 184);
static_assert(offsetof(GEO_REC, geo_center_height) == 192);
static_assert(offsetof(GEO_REC, geo_tilt) == 200);
static_assert(offsetof(GEO_REC, geo_azimuth) == 208);
static_assert(offsetof(GEO_REC, geo_height) == 216);
static_assert(offsetof(GEO_REC, geo_flag) == 224);
static_assert(offsetof(GEO_REC, geo_reserved) == 228);
static_assert(offsetof(GEO_REC, false_easting) == 232);
static_assert(offsetof(GEO_REC, false_northing) == 240);
static_assert(offsetof(GEO_REC, datum_code) == 248);
static_assert(offsetof(GEO_REC, not_used) == 252);
static_assert(offsetof(GEO_REC, major_axis) == 256);
static_assert(offsetof(GEO_REC, minor_axis) == 264);
static_assert(offsetof(GEO_REC, translation_tx) == 272);
static_assert(offsetof(GEO_REC, translation_ty) == 280);
static_assert(offsetof(GEO_REC, translation_tz) == 288);
static_assert(offsetof(GEO_REC, rotation_rx) == 296);
static_assert(offsetof(GEO_REC, rotation_ry) == 304);
static_assert(offsetof(GEO_REC, rotation_rz) == 312);
static_assert(offsetof(GEO_REC, scale_factor_ppm) == 320);
static_assert(offsetof(GEO_REC, spare) == 328);

static_assert(sizeof(GEO_DIGEST) == 48);
static_assert(offsetof(GEO_DIGEST, dt) == 5 && offsetof(GEO_DIGEST, pr) == 10);
static_assert(offsetof(GEO_DIGEST, p1) == 16 && offsetof(GEO_DIGEST, p4) == 40);

extern "C" {

// Fills *out from a standard code (UTM zones, geographic, state plane);
// 0, or -6 for an unknown code (then *out is untouched).
LLNE_API int Geo_Rec_Build(GEO_REC* out, int code);

// 0 when the record is valid, else the ordinal (1 to 31) of the first field
// that fails its test.
LLNE_API int Geo_Rec_Check(const GEO_REC* rec);

// 0 when both records describe the same coordinate system, else -1.
LLNE_API int Geo_Rec_Cmp(const GEO_REC* a, const GEO_REC* b);

// 32-bit fingerprint of the fields that matter; *rec is not changed.
LLNE_API unsigned int Geo_Rec_CRC(const GEO_REC* rec);

// Traces its argument and returns -6; *out is not touched.
LLNE_API int Geo_Rec_Build_Digest(GEO_REC* out, const GEO_DIGEST* digest);

}  // extern "C"
