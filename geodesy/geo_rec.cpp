// Building, checking, comparing and fingerprinting GEO_REC records.
#include "geodesy/geo_rec.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "geodesy/geo_tables.h"
#include "geodesy/llne_trace.h"
#include "geodesy/projections/registry.h"
#include "platform/base/le.h"

namespace {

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
  const llne::ProjectionFamily* f = llne::FindFamily(family);
  // No family under the number, or one whose records have no field tests.
  if (f == nullptr || f->check_record == nullptr) return 8;

  if (r->geo_proj_type != (family == 0 ? 1 : 2)) return 5;
  if (const char* name = Proj_Canonical_Names[family])
    if (std::strncmp(r->geo_proj_name, name, sizeof r->geo_proj_name) != 0) return 2;
  return f->check_record(r, family, ellipse);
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
