// Building, checking, comparing and fingerprinting GEO_REC records.
#include "geodesy/geo_rec.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "geodesy/geo_tables.h"
#include "geodesy/llne_trace.h"
#include "platform/base/le.h"

namespace {

constexpr double kEarthRadius = 6378137.0;

void SetText(char* field, std::size_t width, const char* text) {
  std::memset(field, 0, width);
  std::memcpy(field, text, std::strlen(text));
}

// A fresh record: zeroed, with the name, the revision and the type.
void StartRecord(GEO_REC* out, const char* name, int proj_type) {
  std::memset(out, 0, sizeof *out);
  SetText(out->geo_proj_name, sizeof out->geo_proj_name, name);
  std::memcpy(out->geo_revision, "2.9 ", 4);
  out->geo_proj_type = proj_type;
}

// The SPCS zone codes that state-plane records are built for, as ranges.
struct CodeRange {
  int first;
  int last;
};
constexpr CodeRange kStatePlaneCodes[] = {
    {101, 102},   {201, 203},   {301, 302},   {401, 406},   {501, 503},   {600, 600},   {700, 700},
    {901, 903},   {1001, 1002}, {1101, 1103}, {1201, 1202}, {1301, 1302}, {1401, 1402}, {1501, 1502},
    {1601, 1602}, {1701, 1703}, {1801, 1802}, {1900, 1900}, {2001, 2002}, {2101, 2101}, {2103, 2103},
    {2111, 2113}, {2201, 2203}, {2301, 2302}, {2401, 2403}, {2500, 2500}, {2600, 2600}, {2701, 2703},
    {2800, 2800}, {2900, 2900}, {3001, 3003}, {3101, 3104}, {3200, 3200}, {3301, 3302}, {3401, 3402},
    {3501, 3502}, {3601, 3602}, {3701, 3702}, {3800, 3800}, {3900, 3900}, {4001, 4002}, {4100, 4100},
    {4201, 4205}, {4301, 4303}, {4400, 4400}, {4501, 4502}, {4601, 4602}, {4701, 4702}, {4801, 4803},
    {4901, 4904}, {5001, 5010}, {5101, 5105}, {5201, 5202}, {5400, 5400},
};

bool IsStatePlaneCode(int spcs) {
  for (const CodeRange& r : kStatePlaneCodes)
    if (spcs >= r.first && spcs <= r.last) return true;
  return false;
}

// The (family, zone) of an SPCS zone code in a datum's index; false when the
// index has no such code.
template <std::size_t N>
bool LookUpSpcs(const SPCS_INDEX<N>& index, int spcs, int* family, int* zone) {
  if (spcs <= 0) return false;  // entry 0 only opens the list
  for (std::size_t i = 0; i < N; ++i) {
    if (index.code[i] == spcs) {
      *family = index.family[i];
      *zone = index.zone[i];
      return true;
    }
  }
  return false;
}

// ---- Geo_Rec_Check: each test gives 0 or the ordinal of the failing field.

bool InRange(double v, double lo, double hi) { return v >= lo && v <= hi; }  // NaN fails

// The first non-zero ordinal of a list of tests, in order.
int First(std::initializer_list<int> results) {
  for (int r : results)
    if (r != 0) return r;
  return 0;
}

int TestM(const GEO_REC* r) { return InRange(r->geo_meridian, -180, 180) ? 0 : 10; }
int TestP1(const GEO_REC* r) { return InRange(r->geo_parallel1, -90, 90) ? 0 : 11; }
int TestP2(const GEO_REC* r) { return InRange(r->geo_parallel2, -90, 90) ? 0 : 12; }
int TestL0(const GEO_REC* r) { return InRange(r->geo_lat0, -90, 90) ? 0 : 13; }
int TestY0(const GEO_REC* r) { return InRange(r->geo_y0, -90, 90) ? 0 : 14; }
int TestLine(const GEO_REC* r) {
  return First({InRange(r->geo_lon_line1, -180, 180) ? 0 : 17, InRange(r->geo_lon_line2, -180, 180) ? 0 : 18,
                InRange(r->geo_lat_line1, -90, 90) ? 0 : 15, InRange(r->geo_lat_line2, -90, 90) ? 0 : 16});
}
int TestE0(int ellipse) { return ellipse == 0 ? 0 : 8; }
int TestRadius(const GEO_REC* r) { return r->geo_radius == kEarthRadius ? 0 : 9; }
int TestMeridianIs(const GEO_REC* r, double v) { return r->geo_meridian == v ? 0 : 10; }
int TestLat0Is(const GEO_REC* r, double v) { return r->geo_lat0 == v ? 0 : 13; }

// Aspects: polar (centre at a pole), oblique, equatorial.
int TestA1(const GEO_REC* r) { return First({TestM(r), (r->geo_lat0 == 90 || r->geo_lat0 == -90) ? 0 : 13}); }
int TestA2(const GEO_REC* r) { return First({TestM(r), TestL0(r)}); }
int TestA3(const GEO_REC* r) { return First({TestM(r), r->geo_lat0 == 0 ? 0 : 13}); }
int TestAspect(const GEO_REC* r) {
  switch (r->geo_flag) {
    case 1: return TestA1(r);
    case 2: return TestA2(r);
    case 3: return TestA3(r);
    default: return 25;
  }
}

int TailS0(const GEO_REC* r) {
  for (std::uint8_t b : r->spare)
    if (b != 0) return 31;
  return 0;
}
// Datum of the table, its ellipse, the sphere's radius.
int TailT(const GEO_REC* r, int ellipse, bool radius_test = true) {
  const DATUM_ENTRY* d = Find_Datum(r->datum_code);
  if (d == nullptr) return 29;
  if (ellipse != d->ellipse) return 8;
  if (radius_test && r->datum_code == 0 && r->geo_radius != kEarthRadius) return 9;
  return TailS0(r);
}
// Sphere only.
int TailS(const GEO_REC* r) { return First({r->datum_code == 0 ? 0 : 29, TestRadius(r), TailS0(r)}); }
// North American Datum 1927 only.
int TailN(const GEO_REC* r) { return First({r->datum_code == 25 ? 0 : 29, TailS0(r)}); }

template <std::size_t N>
bool HasZone(const SPZONE_ENTRY (&zones)[N], int zone, int family100) {
  for (const SPZONE_ENTRY& z : zones)
    if (z.zone == zone && z.family == family100) return true;
  return false;
}

int TestStatePlane(const GEO_REC* r, int family) {
  if (r->datum_code == 25) return HasZone(StatePlane27_Zones, r->geo_zone, family * 100) ? 0 : 6;
  if (r->datum_code == 147) return HasZone(StatePlane83_Zones, r->geo_zone, family * 100) ? 0 : 6;
  return 29;
}

// The field tests and tail of one family, after the type and name tests.
int CheckFamily(const GEO_REC* r, int family, int ellipse) {
  switch (family) {
    case 0: return TailT(r, ellipse);
    case 1: case 7: case 16:
    case 37: case 38: case 39: case 40: case 41: case 47: case 48: case 49:
      return First({TestP1(r), TestP2(r), TestM(r), TestY0(r), TailT(r, ellipse)});
    case 2:
      switch (r->geo_flag) {
        case 1: return First({TestA1(r), TailT(r, ellipse)});
        case 2:
          if (r->datum_code != 0)
            return First({r->geo_zone == 0 ? 0 : 6, r->geo_lat0 == 0 ? 0 : 13, TailT(r, ellipse)});
          return First({TestA2(r), TestE0(ellipse), TestRadius(r)});
        case 3: return First({r->datum_code == 0 ? 0 : 6, TestA3(r), TestE0(ellipse), TestRadius(r)});
        default: return 25;
      }
    case 3: case 36: return First({TestE0(ellipse), TailS(r)});
    case 4: case 18: return First({TestM(r), TestP1(r), TailT(r, ellipse)});
    case 5: return First({TestM(r), TestY0(r), TailT(r, ellipse, false)});
    case 6: {
      int fields;
      switch (r->geo_flag) {
        case 1: fields = First({TestM(r), TestP1(r), TestP2(r)}); break;
        case 2: fields = TestLine(r); break;
        case 3: fields = First({TestM(r), TestY0(r)}); break;
        default: return 25;
      }
      return First({fields, TailT(r, ellipse)});
    }
    case 8: case 9: return First({TestM(r), TestP1(r), TestE0(ellipse), TailS(r)});
    case 10: case 19: return First({TestM(r), TestE0(ellipse), TailS(r)});
    case 11:
      return First({TestM(r), TestL0(r), InRange(r->geo_azimuth, 0, 360) ? 0 : 23,
                    InRange(r->geo_tilt, -90, 90) ? 0 : 22, r->geo_perspective > -kEarthRadius ? 0 : 21,
                    r->geo_center_height > -kEarthRadius ? 0 : 21, TestRadius(r), TailT(r, ellipse)});
    case 12:
      return First({TestRadius(r), TestM(r), TestL0(r), r->geo_perspective > -kEarthRadius ? 0 : 21,
                    r->geo_center_height > -kEarthRadius ? 0 : 21, TailT(r, ellipse)});
    case 13: return First({TestM(r), TestL0(r), TestE0(ellipse), TailS(r)});
    case 14: return First({TestMeridianIs(r, -120), TestLat0Is(r, 45), TailN(r)});
    case 15: return First({TestAspect(r), TailT(r, ellipse)});
    case 17: return First({TestMeridianIs(r, -165), TestLat0Is(r, -10), TestE0(ellipse), TailS(r)});
    case 20: return First({TestE0(ellipse), TestMeridianIs(r, 20), TestLat0Is(r, 18), TailS(r)});
    case 21:
      return First({TestM(r), TestL0(r), TestP1(r), TestP2(r), r->datum_code == 8 ? 0 : 29, TailS0(r)});
    case 22: return First({TestMeridianIs(r, -96), TestLat0Is(r, 39), TestE0(ellipse), TailS(r)});
    case 23: return First({TestMeridianIs(r, -152), TestLat0Is(r, 64), TailN(r)});
    case 24: return First({(r->geo_flag == 1 || r->geo_flag == 2) ? 0 : 25, TailN(r)});
    case 25: return First({TestE0(ellipse), TestM(r), TailS(r)});
    case 26: return First({TestLine(r), TestL0(r), TailT(r, ellipse)});
    case 27: return First({TestE0(ellipse), TestAspect(r), TailS(r)});
    case 28: case 34: case 42: case 50: case 51: return First({TestM(r), TestY0(r), TailT(r, ellipse)});
    case 29: return First({TestM(r), TailT(r, ellipse)});
    case 30: case 31: case 32: return First({TestStatePlane(r, family), TailS0(r)});
    case 33: {
      int aspect;
      switch (r->geo_flag) {
        case 1: aspect = TestA1(r); break;
        case 2: case 4: aspect = TestA2(r); break;
        case 3: aspect = TestA3(r); break;
        default: return 25;
      }
      return First({aspect, TailT(r, ellipse)});
    }
    case 35:
      return First({InRange(r->geo_zone, 1, 60) ? 0 : 6, (r->geo_y0 == 0 || r->geo_y0 == -1) ? 0 : 14,
                    TailT(r, ellipse)});
    default: return 8;  // no branch: 43 to 46, 52 and above, negative
  }
}

bool HasCheckBranch(int family) { return family >= 0 && family <= 51 && !(family >= 43 && family <= 46); }

double Field(const GEO_REC* r, std::size_t offset) { return le::f64(r, offset); }

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-6; }  // NaN is never near

}  // namespace

extern "C" {

LLNE_API int Geo_Rec_Build(GEO_REC* out, int code) {
  if ((code >= 1 && code <= 60) || (code >= 101 && code <= 160) || (code >= 201 && code <= 260)) {
    StartRecord(out, "Universal Transverse Mercator", 2);
    out->geo_zone = code % 100;
    out->geo_proj_code = code <= 60 ? 3501 : 3503;
    out->datum_code = code <= 60 ? 25 : (code <= 160 ? 147 : 47);
    return 0;
  }
  if (code == 500 || code == 501) {
    StartRecord(out, "Not Projected (Longitude,Latitude)", 1);
    out->geo_proj_code = code == 500 ? 3 : 5;
    out->datum_code = code == 500 ? 47 : 101;
    return 0;
  }
  // State plane: 10000 + SPCS code on NAD 1927, 20000 + SPCS code on NAD 1983.
  // An accepted code that the datum's index does not hold has no zone to
  // build: it is refused like an unknown code rather than giving a record
  // without a projection.
  if (code >= 10000 && code < 30000 && IsStatePlaneCode(code % 10000)) {
    const bool nad27 = code < 20000;
    int family = 0, zone = 0;
    const bool found = nad27 ? LookUpSpcs(SPCS27_Index, code % 10000, &family, &zone)
                             : LookUpSpcs(SPCS83_Index, code % 10000, &family, &zone);
    if (!found) return -6;
    StartRecord(out, "State Plane", 2);
    out->datum_code = nad27 ? 25 : 147;
    out->geo_datum = nad27 ? 1927 : 1983;
    out->geo_zone = zone;
    out->geo_proj_code = family * 100;
    return 0;
  }
  return -6;
}

LLNE_API int Geo_Rec_Check(const GEO_REC* r) {
  for (char c : r->cpf)
    if (c != 0) return 1;
  if (r->geo_points != 0) return 3;
  if (r->geo_reserved != 0) return 26;
  if (r->not_used != 0) return 30;

  const int family = r->geo_proj_code / 100;
  const int ellipse = r->geo_proj_code % 100;
  if (!HasCheckBranch(family)) return 8;

  if (r->geo_proj_type != (family == 0 ? 1 : 2)) return 5;
  if (const char* name = Proj_Canonical_Names[family])
    if (std::strncmp(r->geo_proj_name, name, sizeof r->geo_proj_name) != 0) return 2;
  return CheckFamily(r, family, ellipse);
}

LLNE_API int Geo_Rec_Cmp(const GEO_REC* a, const GEO_REC* b) {
  if (a->geo_proj_type != b->geo_proj_type || a->geo_zone != b->geo_zone || a->geo_datum != b->geo_datum ||
      a->geo_proj_code != b->geo_proj_code)
    return -1;
  // The sixteen doubles from geo_radius to geo_height.
  for (std::size_t off = offsetof(GEO_REC, geo_radius); off <= offsetof(GEO_REC, geo_height); off += 8)
    if (!Near(Field(a, off), Field(b, off))) return -1;
  if (!Near(static_cast<double>(a->geo_flag), static_cast<double>(b->geo_flag))) return -1;
  if (!Near(a->false_easting, b->false_easting) || !Near(a->false_northing, b->false_northing)) return -1;
  if (a->datum_code != b->datum_code) return -1;
  if (a->datum_code != 20) return 0;
  // User datum: the axes, rotations, scale and translations exactly.
  for (std::size_t off : {offsetof(GEO_REC, major_axis), offsetof(GEO_REC, minor_axis),
                          offsetof(GEO_REC, rotation_rx), offsetof(GEO_REC, rotation_ry),
                          offsetof(GEO_REC, rotation_rz), offsetof(GEO_REC, scale_factor_ppm),
                          offsetof(GEO_REC, translation_tx), offsetof(GEO_REC, translation_ty),
                          offsetof(GEO_REC, translation_tz)})
    if (!(Field(a, off) == Field(b, off))) return -1;
  return 0;
}

LLNE_API unsigned int Geo_Rec_CRC(const GEO_REC* rec) {
  std::uint8_t copy[sizeof(GEO_REC)];
  std::memcpy(copy, rec, sizeof copy);
  // Fields that carry no meaning: cpf, geo_points, geo_reserved, not_used, spare.
  std::memset(copy + 0, 0, 36);
  std::memset(copy + 72, 0, 4);
  std::memset(copy + 228, 0, 4);
  std::memset(copy + 252, 0, 4);
  std::memset(copy + 328, 0, 184);
  // The name counts without case; it ends at byte 72 at the latest (zeroed).
  for (std::size_t i = 36; copy[i] != 0; ++i)
    if (copy[i] >= 'a' && copy[i] <= 'z') copy[i] = static_cast<std::uint8_t>(copy[i] - 'a' + 'A');
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : copy) crc = (crc >> 8) ^ Crc32_Table[(crc ^ b) & 0xFF];
  return crc;  // no final inversion
}

LLNE_API int Geo_Rec_Build_Digest(GEO_REC* /*out*/, const GEO_DIGEST* digest) {
  // The text fields need not be terminated: print at most their width.
  char line[256];
  std::snprintf(line, sizeof line, "Geo_Rec_Build_Digest( pr=%.*s el=%.*s dt=%.*s p1=%g p2=%g p3=%g p4=%g)\n",
                static_cast<int>(sizeof digest->pr), digest->pr, static_cast<int>(sizeof digest->el), digest->el,
                static_cast<int>(sizeof digest->dt), digest->dt, digest->p1, digest->p2, digest->p3, digest->p4);
  Llne_Trace(line);
  return -6;
}

}  // extern "C"
