// GEO_REC: layout, reference tables, building, checking, comparing and the
// fingerprint.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "geodesy/geo_rec.h"
#include "geodesy/geo_tables.h"
#include "platform/base/le.h"
#include "platform/base/trace.h"

namespace {

// The raw bytes of a record, read at literal offsets.
struct Bytes {
  // A snapshot taken at construction, so later changes to the record do not show here. The record
  // must be at least 512 bytes long, since that many are copied whatever its size.
  unsigned char b[512];
  explicit Bytes(const GEO_REC& r) { std::memcpy(b, &r, 512); }
  std::int32_t i32(std::size_t off) const { return le::i32(b, off); }
  double f64(std::size_t off) const { return le::f64(b, off); }
  // Stops at the first zero byte or at the field's width, so a field that fills its width without
  // a terminator can still be read, such as the four bytes "2.9 " at 76.
  std::string text(std::size_t off, std::size_t width) const {
    const char* p = reinterpret_cast<const char*>(b + off);
    return std::string(p, strnlen(p, width));
  }
};

// The record starts out full of 0xA5, so a field the builder forgets to set reads as non-zero in
// the tests that expect 0. A refused code is only logged as a failure, because ASSERT cannot be
// used in a function that returns a value.
GEO_REC Built(int code) {
  GEO_REC r;
  std::memset(&r, 0xA5, sizeof r);
  EXPECT_EQ(Geo_Rec_Build(&r, code), 0) << code;
  return r;
}

// ---- Layout

TEST(GeoRecLayout, FieldsSitAtTheirFileOffsets) {
  // Each value goes to a literal offset and is read back through the struct, so a reordered,
  // resized or padded field fails here even though code using field names would still compile.
  unsigned char raw[512] = {};
  le::put(raw, 84, std::int32_t{17});
  le::put(raw, 92, std::int32_t{3503});
  le::put(raw, 96, 6378137.0);
  le::put(raw, 104, -93.5);
  le::put(raw, 136, -1.0);
  le::put(raw, 224, std::int32_t{3});
  le::put(raw, 240, 10000000.0);
  le::put(raw, 248, std::int32_t{20});
  le::put(raw, 288, 4.5);
  le::put(raw, 320, 1.25);
  // The last byte of the record: spare starts at 328, and 328 + 183 = 511.
  raw[511] = 7;
  GEO_REC r;
  std::memcpy(&r, raw, sizeof r);
  EXPECT_EQ(r.geo_zone, 17);
  EXPECT_EQ(r.geo_proj_code, 3503);
  EXPECT_EQ(r.geo_radius, 6378137.0);
  EXPECT_EQ(r.geo_meridian, -93.5);
  EXPECT_EQ(r.geo_y0, -1.0);
  EXPECT_EQ(r.geo_flag, 3);
  EXPECT_EQ(r.false_northing, 10000000.0);
  EXPECT_EQ(r.datum_code, 20);
  EXPECT_EQ(r.translation_tz, 4.5);
  EXPECT_EQ(r.scale_factor_ppm, 1.25);
  EXPECT_EQ(r.spare[183], 7);
}

// ---- Tables

// One row of a reference table as published: its index, name and the
// numbers beside it (kAny where the row's number is not pinned here).
constexpr int kAny = -999;

// The index is a position in the table and not the datum's code: row 37 holds code 25, and row 67
// holds code 20.
struct DatumRow {
  int index;
  const char* name;
  int code, ellipse;
};

class GeoRecDatumTable : public ::testing::TestWithParam<DatumRow> {};

TEST_P(GeoRecDatumTable, RowIsAsPublished) {
  const DatumRow& row = GetParam();
  const DATUM_ENTRY& d = Datum_Table[row.index];
  EXPECT_STREQ(d.name, row.name);
  EXPECT_EQ(d.code, row.code);
  // kAny cannot hide a real ellipse number, as the test of the whole table below holds those to 0
  // to 11.
  if (row.ellipse != kAny) {
    EXPECT_EQ(d.ellipse, row.ellipse);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, GeoRecDatumTable,
                         ::testing::Values(DatumRow{0, "ADINDAN Datum", 1, 8},
                                           DatumRow{2, "Australian Geodetic Datum (1966)", 101, kAny},
                                           DatumRow{37, "North American Datum (1927)", 25, 1},
                                           DatumRow{39, "North American Datum (1983)", 147, 3},
                                           DatumRow{54, "Sphere", 0, 0},
                                           DatumRow{62, "WGS Datum (1984)", 47, kAny},
                                           DatumRow{67, "User Defined Datum", 20, 3}));

// Codes have to be unique because records refer to a datum by its code, and a second row with the
// same code would make that reference ambiguous.
TEST(GeoRecTables, DatumCodesAreUniqueAndInRange) {
  // Every code appears once; codes are 0 to 64 plus the aliases 101, 102, 147.
  std::set<int> codes;
  for (const DATUM_ENTRY& d : Datum_Table) {
    // The set's insert reports false in second when the code was already there, so the later row
    // of a duplicate pair is the one named in the failure.
    EXPECT_TRUE(codes.insert(d.code).second) << d.code;
    EXPECT_TRUE((d.code >= 0 && d.code <= 64) || d.code == 101 || d.code == 102 || d.code == 147) << d.code;
    EXPECT_TRUE(d.ellipse >= 0 && d.ellipse <= 11) << d.name;
  }
  // Code 64 sits in row 66, so a lookup that used the code as an index would fail. The comparison
  // is of addresses: the result has to point into the table itself, not at a copy.
  EXPECT_EQ(Find_Datum(64), &Datum_Table[66]);
  EXPECT_EQ(Find_Datum(65), nullptr);
}

// The same zone can have a different position and number in each list: the western zone of Wyoming
// is row 136 with zone 57 in one, and row 122 with zone 54 in the other.
struct ZoneRow {
  bool nad27;
  int index;
  const char* name;
  int zone, family;
};

class GeoRecZoneLists : public ::testing::TestWithParam<ZoneRow> {};

TEST_P(GeoRecZoneLists, RowIsAsPublished) {
  const ZoneRow& row = GetParam();
  // The index is not checked against the length of the chosen list, so a new row must give a
  // position that exists in that list.
  const SPZONE_ENTRY& z = row.nad27 ? StatePlane27_Zones[row.index] : StatePlane83_Zones[row.index];
  EXPECT_STREQ(z.name, row.name);
  if (row.zone != kAny) {
    EXPECT_EQ(z.zone, row.zone);
  }
  if (row.family != kAny) {
    EXPECT_EQ(z.family, row.family);
  }
}

// The names keep both the space and the tab between state and zone. A name retyped with a space
// alone does not match.
INSTANTIATE_TEST_SUITE_P(Rows, GeoRecZoneLists,
                         ::testing::Values(ZoneRow{true, 0, "Alabama \tEastern Zone", 1, 3000},
                                           ZoneRow{true, 2, "Alaska \tZone 1", kAny, 3200},
                                           ZoneRow{true, 27, "Connecticut", 14, 3100},
                                           ZoneRow{true, 34, "Great Lakes \tZone 1 (Erie/Ontario)", kAny, kAny},
                                           ZoneRow{true, 94, "New York \tLong Island Zone", kAny, kAny},
                                           ZoneRow{true, 136, "Wyoming \tWestern Zone", 57, kAny},
                                           ZoneRow{false, 2, "Alaska \tZone 2", kAny, kAny},
                                           ZoneRow{false, 69, "Montana", 33, 3100},
                                           ZoneRow{false, 122, "Wyoming \tWestern Zone", 54, kAny}));

// A zone number alone does not identify a row: zone 1 occurs in family 3000 for Alabama and in
// family 3200 for Alaska. The pair has to be unique, since RowOf returns the first row that
// matches both.
TEST(GeoRecTables, ZoneAndFamilyNameOneRowOnly) {
  for (const auto* list : {&StatePlane27_Zones[0], &StatePlane83_Zones[0]}) {
    // A pointer to the first element has lost the array's length, so the count is chosen by
    // comparing addresses.
    const int n = list == StatePlane27_Zones ? kStatePlane27Count : kStatePlane83Count;
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < n; ++i) EXPECT_TRUE(seen.insert({list[i].zone, list[i].family}).second) << list[i].name;
  }
}

// The zone-list row that an SPCS index entry builds.
template <std::size_t N, std::size_t M>
const SPZONE_ENTRY* RowOf(const SPCS_INDEX<N>& index, const SPZONE_ENTRY (&zones)[M], int code) {
  // Two lookups in a row: the code gives a zone and a family, and these give the row. The index
  // keeps the family in hundreds, so code 5001 with zone 1 and family 32 finds the row with zone 1
  // and family 3200.
  for (std::size_t i = 0; i < N; ++i) {
    if (index.code[i] != code) continue;
    for (const SPZONE_ENTRY& z : zones)
      if (z.zone == index.zone[i] && z.family == index.family[i] * 100) return &z;
    // The first entry with the code decides. If its zone has no row the answer is null, the same
    // as for an unknown code, and later entries are not tried.
    return nullptr;
  }
  return nullptr;
}

TEST(GeoRecTables, SpcsIndexesNameTheirZones) {
  EXPECT_EQ(SPCS27_Index.size, 138u);
  EXPECT_EQ(SPCS83_Index.size, 124u);
  EXPECT_EQ(SPCS27_Index.code[0], 0);
  EXPECT_EQ(SPCS27_Index.code[35], -1);  // Great Lakes zones have no SPCS code
  EXPECT_EQ(SPCS27_Index.family[35], 32);
  // Every coded entry names a row of its datum's zone list.
  for (std::size_t i = 1; i < SPCS27_Index.size; ++i) {
    // RowOf searches by code, so for an entry coded -1 it would stop at the first such entry and
    // not at this one. Entries without a code are therefore left out.
    if (SPCS27_Index.code[i] > 0) {
      EXPECT_NE(RowOf(SPCS27_Index, StatePlane27_Zones, SPCS27_Index.code[i]), nullptr) << SPCS27_Index.code[i];
    }
  }
  for (std::size_t i = 1; i < SPCS83_Index.size; ++i) {
    if (SPCS83_Index.code[i] > 0) {
      EXPECT_NE(RowOf(SPCS83_Index, StatePlane83_Zones, SPCS83_Index.code[i]), nullptr) << SPCS83_Index.code[i];
    }
  }

  // A code can be present in both indexes and lead to different rows: 4904 names zone 57 under the
  // first datum and zone 54 under the second. Each case therefore says which index to use.
  struct Case {
    bool nad27;
    int code;
    const char* zone;
  } const cases[] = {
      {true, 101, "Alabama \tEastern Zone"},
      {true, 5001, "Alaska \tZone 1"},
      {true, 2101, "Michigan (Old) \tEastern Zone"},
      {true, 3800, "Rhode Island"},
      {true, 5201, "Puerto Rico/Virgin Islands \tZone 1"},
      {true, 4904, "Wyoming \tWestern Zone"},
      {false, 2203, "Minnesota \tSouthern Zone"},
      {false, 2500, "Montana"},
      {false, 4904, "Wyoming \tWestern Zone"},
      // Entries that once named another state's zone.
      {true, 2301, "Mississippi \tEastern Zone"},
      {true, 2302, "Mississippi \tWestern Zone"},
      {false, 3800, "Rhode Island"},
      {false, 5201, "Puerto Rico/Virgin Islands \tZone 1"},
      {false, 5202, "Puerto Rico/Virgin Islands \tZone 2 (St Croix)"},
  };
  for (const Case& c : cases) {
    const SPZONE_ENTRY* row = c.nad27 ? RowOf(SPCS27_Index, StatePlane27_Zones, c.code)
                                      : RowOf(SPCS83_Index, StatePlane83_Zones, c.code);
    // ASSERT ends the test here, because the next line reads through the pointer.
    ASSERT_NE(row, nullptr) << c.code;
    EXPECT_STREQ(row->name, c.zone) << c.code;
  }
  EXPECT_EQ(RowOf(SPCS27_Index, StatePlane27_Zones, 2303), nullptr);  // Mississippi has two zones
}

// The family is the position in the name table and also the hundreds of a projection code: 3503
// belongs to family 35. Families 22 and 23 share one name, so a name does not always tell the
// family.
struct NameRow {
  int family;
  const char* name;  // null: the family has no canonical name
};

class GeoRecCanonicalNames : public ::testing::TestWithParam<NameRow> {};

TEST_P(GeoRecCanonicalNames, FamilyHasItsName) {
  const NameRow& row = GetParam();
  if (row.name == nullptr) {
    EXPECT_EQ(Proj_Canonical_Names[row.family], nullptr);
  } else {
    EXPECT_STREQ(Proj_Canonical_Names[row.family], row.name);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, GeoRecCanonicalNames,
                         ::testing::Values(NameRow{0, "Not Projected (Longitude,Latitude)"},
                                           NameRow{14, "GS50 (50 State) Stereographic"},
                                           NameRow{22, "Modified Stereographic Conformal"},
                                           NameRow{23, "Modified Stereographic Conformal"},
                                           NameRow{32, "State Plane"},
                                           NameRow{35, "Universal Transverse Mercator"},
                                           NameRow{42, "RD Projection"}, NameRow{34, nullptr},
                                           NameRow{37, nullptr}, NameRow{41, nullptr}, NameRow{43, nullptr},
                                           NameRow{46, nullptr}, NameRow{47, nullptr}, NameRow{51, nullptr}));

TEST(GeoRecTables, CrcTableIsZlibs) {
  const z_crc_t* z = get_crc_table();
  // The reference for the fingerprint further down calls zlib's crc32, so the two tables have to
  // agree entry by entry. ASSERT stops at the first difference instead of reporting up to 256 of
  // them.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Crc32_Table[i], z[i]) << i;
}

// ---- Geo_Rec_Build

TEST(GeoRecBuild, UtmRecords) {
  // The hundreds of the code choose the datum and the rest is the zone: 231 gives datum 47 and
  // zone 31. The last digits of the projection code are the ellipse of the datum, hence 3501 for
  // datum 25 and 3503 for datum 147. The cases include both ends of each range.
  struct Case {
    int code, zone, proj_code, datum;
  } const cases[] = {{1, 1, 3501, 25}, {31, 31, 3501, 25}, {60, 60, 3501, 25}, {101, 1, 3503, 147},
                     {160, 60, 3503, 147}, {231, 31, 3503, 47}, {260, 60, 3503, 47}};
  for (const Case& c : cases) {
    const Bytes b(Built(c.code));
    EXPECT_EQ(b.text(36, 36), "Universal Transverse Mercator") << c.code;
    // The revision fills its four bytes, trailing space included, and has no terminator.
    EXPECT_EQ(b.text(76, 4), "2.9 ");
    EXPECT_EQ(b.i32(80), 2);
    EXPECT_EQ(b.i32(84), c.zone) << c.code;
    EXPECT_EQ(b.i32(92), c.proj_code) << c.code;
    EXPECT_EQ(b.i32(248), c.datum) << c.code;
    EXPECT_EQ(b.f64(136), 0.0);  // northern hemisphere
    // Built filled the record with 0xA5, so a zero proves that the builder wrote there. Only the
    // first four bytes at each offset are read, which is half of a double field and a sample of
    // the spare bytes at 328 and 504.
    for (std::size_t off : {0u, 72u, 88u, 96u, 104u, 224u, 232u, 240u, 252u, 328u, 504u}) EXPECT_EQ(b.i32(off), 0) << off;
  }
}

TEST(GeoRecBuild, GeographicRecords) {
  const Bytes w(Built(500));
  EXPECT_EQ(w.text(36, 36), "Not Projected (Longitude,Latitude)");
  EXPECT_EQ(w.i32(80), 1);
  // With family 0 the projection code is just the ellipse number: 3 here and 5 for code 501.
  EXPECT_EQ(w.i32(92), 3);
  EXPECT_EQ(w.i32(248), 47);
  const Bytes a(Built(501));
  EXPECT_EQ(a.i32(92), 5);
  EXPECT_EQ(a.i32(248), 101);
}

TEST(GeoRecBuild, StatePlaneRecords) {
  // The leading digit picks the datum and the other four are the SPCS code: 22203 is SPCS code
  // 2203 on datum 147, and 12203 is the same SPCS code on datum 25, with zone 33 instead of 32.
  struct Case {
    int code, family, zone, year, datum;
  } const cases[] = {
      {10101, 30, 1, 1927, 25},  {22203, 31, 32, 1983, 147}, {12203, 31, 33, 1927, 25},
      {15001, 32, 1, 1927, 25},  {20600, 31, 13, 1983, 147}, {24904, 30, 54, 1983, 147},
      // Codes whose index entries once named another state's zone.
      {12301, 30, 36, 1927, 25}, {12302, 30, 37, 1927, 25},  {23800, 30, 49, 1983, 147},
      {25201, 31, 47, 1983, 147}, {25202, 31, 48, 1983, 147},
  };
  for (const Case& c : cases) {
    const GEO_REC r = Built(c.code);
    const Bytes b(r);
    EXPECT_EQ(b.text(36, 36), "State Plane");
    EXPECT_EQ(b.i32(80), 2);
    // Unlike the UTM records, these carry no ellipse in the last two digits of the projection
    // code.
    EXPECT_EQ(b.i32(92), c.family * 100) << c.code;
    EXPECT_EQ(b.i32(84), c.zone) << c.code;
    EXPECT_EQ(b.i32(88), c.year) << c.code;
    EXPECT_EQ(b.i32(248), c.datum) << c.code;
    EXPECT_EQ(Geo_Rec_Check(&r), 0) << c.code;
  }
}

// Sweeps every four-digit SPCS code on both datums and holds builder and checker to each other:
// what one produces, the other must accept.
TEST(GeoRecBuild, EveryBuiltStatePlaneRecordIsValid) {
  // Accepted codes without a zone in the datum's index are refused.
  const std::set<int> refused = {12500, 12600, 13900, 15400, 22101, 22103, 25001, 25400};
  // The count catches codes that are wrongly refused, which the loop itself skips without a word.
  // It has to reach 2 * 127 - 8 = 246.
  int built = 0;
  for (int datum : {10000, 20000}) {
    for (int spcs = 1; spcs < 10000; ++spcs) {
      GEO_REC r;
      if (Geo_Rec_Build(&r, datum + spcs) != 0) continue;
      ++built;
      EXPECT_EQ(Geo_Rec_Check(&r), 0) << datum + spcs;
      EXPECT_EQ(refused.count(datum + spcs), 0u) << datum + spcs;
    }
  }
  // 127 accepted codes per datum, less those without a zone.
  EXPECT_EQ(built, 2 * 127 - static_cast<int>(refused.size()));
}

TEST(GeoRecBuild, UnknownCodesLeaveTheRecordAlone) {
  // Many of these sit just outside an accepted range, such as 61, 100, 161, 200 and 261 around the
  // UTM codes. Others are well-formed state plane codes without a zone, such as 12500 and 22101.
  for (int code : {0, -1, 61, 100, 161, 200, 261, 499, 502, 10000, 12501, 12303, 10407, 15300, 20407, 25300,
                   22303, 30101, 12500, 22101, 25400}) {
    GEO_REC r;
    // A known fill makes a partial write visible: the builder has to settle whether it knows the
    // code before it touches the record.
    std::memset(&r, 0x5A, sizeof r);
    EXPECT_EQ(Geo_Rec_Build(&r, code), -6) << code;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i) ASSERT_EQ(p[i], 0x5A) << code;
  }
}

// ---- Geo_Rec_Check

GEO_REC Zeroed() {
  GEO_REC r;
  // Zero and not the 0xA5 of Built: the checker refuses non-zero bytes in several fields, and each
  // case should fail only for the field it changes.
  std::memset(&r, 0, sizeof r);
  return r;
}

// Sets the least that a projected record needs and leaves the rest zero. The name may have at most
// 35 characters, because the field is 36 bytes wide and strcpy adds a terminator. The last two
// digits of the code have to match the ellipse of the datum.
GEO_REC Projected(int proj_code, const char* name, int datum) {
  GEO_REC r = Zeroed();
  std::strcpy(r.geo_proj_name, name);
  r.geo_proj_type = 2;
  r.geo_proj_code = proj_code;
  r.datum_code = datum;
  return r;
}

TEST(GeoRecCheck, OrdinalOfTheFirstBadField) {
  // The expected number counts fields in record order from 1: cpf is 1, the name 2, the projection
  // type 5, the zone 6, the projection code 8 and the radius 9. The spare bytes are 31, directly
  // after not_used at 30, although the user-datum fields lie between them. A valid record gives 0.
  struct Case {
    const char* what;
    GEO_REC rec;
    int expected;
  };
  // The record is taken by value, so a change is made to a copy and the base records below can
  // serve many cases.
  auto with = [](GEO_REC r, auto change) {
    change(r);
    return r;
  };
  const GEO_REC utm = Built(231);
  // Code 3400 names ellipse 0, the sphere, and goes with datum 0. The radius then matters: 6378137
  // passes, while 6371000 is refused as field 9.
  const GEO_REC sphere_tm = with(Projected(3400, "any name", 0), [](GEO_REC& r) { r.geo_radius = 6378137.0; });
  // Aspect 2 is the oblique one and allows an origin at 45 degrees. The same latitude under aspect
  // 1, the polar one, is refused as field 13.
  const GEO_REC stereo =
      with(Projected(3303, "Stereographic", 47), [](GEO_REC& r) { r.geo_flag = 2; r.geo_lat0 = 45; });
  const GEO_REC perspective = with(Projected(1203, "General Perspective Vertical", 47), [](GEO_REC& r) {
    r.geo_radius = 6378137.0;
    r.geo_perspective = 35786000;
  });
  // Cases with two bad fields pin the order of the tests: a bad cpf wins over a family that is
  // refused, and a bad radius over a bad meridian. The NaN case demands a range test that fails
  // for NaN, which a plain "below the minimum or above the maximum" test would let through.
  const Case cases[] = {
      {"all zero", Zeroed(), 5},
      {"geographic", Built(500), 0},
      {"UTM", utm, 0},
      {"UTM south", with(utm, [](GEO_REC& r) { r.geo_y0 = -1; }), 0},
      {"UTM y0 0.5", with(utm, [](GEO_REC& r) { r.geo_y0 = 0.5; }), 14},
      {"UTM zone 0", with(utm, [](GEO_REC& r) { r.geo_zone = 0; }), 6},
      {"UTM zone 61", with(utm, [](GEO_REC& r) { r.geo_zone = 61; }), 6},
      {"UTM lower-case name", with(utm, [](GEO_REC& r) { std::strcpy(r.geo_proj_name, "utm"); }), 2},
      {"UTM type 1", with(utm, [](GEO_REC& r) { r.geo_proj_type = 1; }), 5},
      {"unknown datum", with(utm, [](GEO_REC& r) { r.datum_code = 99; }), 29},
      {"datum of another ellipse", with(utm, [](GEO_REC& r) { r.datum_code = 25; }), 8},
      {"cpf", with(utm, [](GEO_REC& r) { r.cpf[35] = 'x'; }), 1},
      {"geo_points", with(utm, [](GEO_REC& r) { r.geo_points = 1; }), 3},
      {"geo_reserved", with(utm, [](GEO_REC& r) { r.geo_reserved = 1; }), 26},
      {"not_used", with(utm, [](GEO_REC& r) { r.not_used = -1; }), 30},
      {"spare", with(utm, [](GEO_REC& r) { r.spare[183] = 1; }), 31},
      {"cpf before the family", with(Zeroed(), [](GEO_REC& r) { r.cpf[0] = 1; r.geo_proj_code = 4300; }), 1},
      {"family 43", Projected(4309, "British grid", 53), 8},
      {"family 46", Projected(4603, "x", 47), 8},
      {"family 52", Projected(5203, "x", 47), 8},
      {"negative code", Projected(-3503, "Universal Transverse Mercator", 47), 8},
      {"TM whatever its name", Projected(3403, "my grid", 47), 0},
      {"TM meridian 181", with(Projected(3403, "", 47), [](GEO_REC& r) { r.geo_meridian = 181; }), 10},
      {"TM meridian NaN", with(Projected(3403, "", 47), [](GEO_REC& r) { r.geo_meridian = NAN; }), 10},
      {"TM origin -91", with(Projected(3403, "", 47), [](GEO_REC& r) { r.geo_y0 = -91; }), 14},
      {"sphere", sphere_tm, 0},
      {"sphere of another radius", with(sphere_tm, [](GEO_REC& r) { r.geo_radius = 6371000; }), 9},
      {"Cassini sphere: no radius test", with(Projected(500, "Cassini", 0), [](GEO_REC& r) { r.geo_radius = 1; }), 0},
      {"stereographic oblique", stereo, 0},
      {"stereographic aspect 4", with(stereo, [](GEO_REC& r) { r.geo_flag = 4; }), 0},
      {"stereographic aspect 5", with(stereo, [](GEO_REC& r) { r.geo_flag = 5; }), 25},
      {"stereographic polar at 45", with(stereo, [](GEO_REC& r) { r.geo_flag = 1; }), 13},
      {"perspective", perspective, 0},
      {"perspective at minus the radius", with(perspective, [](GEO_REC& r) { r.geo_perspective = -6378137.0; }), 21},
      {"perspective radius first", with(perspective, [](GEO_REC& r) { r.geo_radius = 1; r.geo_meridian = 999; }), 9},
      {"azimuthal equatorial on a datum", with(Projected(200, "Azimuthal Equidistant", 47), [](GEO_REC& r) { r.geo_flag = 3; }), 6},
      {"azimuthal oblique sphere", with(Projected(200, "Azimuthal Equidistant", 0), [](GEO_REC& r) {
         // The non-zero spare byte does not make this record invalid, whereas the same field gives
         // 31 in the UTM case above.
         r.geo_flag = 2; r.geo_radius = 6378137.0; r.spare[0] = 1; }), 0},
      {"GS50 meridian", with(Projected(1401, "GS50 (50 State) Stereographic", 25), [](GEO_REC& r) {
         // This case and the next differ only in the meridian, -121 against -120, so the meridian
         // alone decides between 10 and 0.
         r.geo_meridian = -121; r.geo_lat0 = 45; }), 10},
      {"GS50", with(Projected(1401, "GS50 (50 State) Stereographic", 25), [](GEO_REC& r) {
         r.geo_meridian = -120; r.geo_lat0 = 45; }), 0},
      {"modified polyconic datum", Projected(2102, "Modified Polyconic", 47), 29},
      {"cylindrical equal area lines", with(Projected(603, "Cylindrical Equal Area", 47), [](GEO_REC& r) {
         r.geo_flag = 3; r.geo_lon_line2 = 200; r.geo_lat_line1 = 100; }), 18},
      {"cylindrical equal area transverse origin", with(Projected(603, "Cylindrical Equal Area", 47), [](GEO_REC& r) {
         // An origin of 95 lies beyond 90 degrees, and its number 14 must come back even though
         // the record also has a longitude line of 200.
         r.geo_flag = 2; r.geo_lon_line2 = 200; r.geo_y0 = 95; }), 14},
      {"state plane", Built(10101), 0},
      {"state plane zone of no row", with(Built(10101), [](GEO_REC& r) { r.geo_zone = 99; }), 6},
      {"state plane on WGS 84", with(Built(10101), [](GEO_REC& r) { r.datum_code = 47; }), 29},
  };
  for (const Case& c : cases) EXPECT_EQ(Geo_Rec_Check(&c.rec), c.expected) << c.what;
}

// ---- Geo_Rec_Cmp and Geo_Rec_CRC

TEST(GeoRecCmp, SameSystemWithinTolerance) {
  const GEO_REC a = Built(231);
  GEO_REC b = a;
  EXPECT_EQ(Geo_Rec_Cmp(&a, &b), 0);

  // Fields without meaning for the coordinate system: equal, same fingerprint.
  b.cpf[0] = 'c';
  // The changes pile up in b from here until it is reset, so the comparisons that follow cover all
  // of them together.
  b.geo_points = 2;
  b.geo_reserved = 3;
  b.not_used = 4;
  b.spare[17] = 9;
  EXPECT_EQ(Geo_Rec_Cmp(&a, &b), 0);
  EXPECT_EQ(Geo_Rec_CRC(&a), Geo_Rec_CRC(&b));
  // The name and the revision are not compared; the fingerprint folds the
  // name's case only and keeps the revision.
  std::strcpy(b.geo_proj_name, "utm");
  // Copies exactly four bytes. A strcpy would put its terminator into the projection type, which
  // starts right after the revision at offset 80.
  std::memcpy(b.geo_revision, "3.0 ", 4);
  EXPECT_EQ(Geo_Rec_Cmp(&a, &b), 0);
  EXPECT_NE(Geo_Rec_CRC(&a), Geo_Rec_CRC(&b));
  b = a;
  b.translation_tz = 100;  // user-datum fields count only for datum 20
  EXPECT_EQ(Geo_Rec_Cmp(&a, &b), 0);

  b = a;
  // The meridian of a is 0, so the value set is the whole difference: 1e-6 still counts as equal
  // and 2e-6 does not.
  b.geo_meridian = 1e-6;
  EXPECT_EQ(Geo_Rec_Cmp(&a, &b), 0);
  b.geo_meridian = 2e-6;
  EXPECT_EQ(Geo_Rec_Cmp(&a, &b), -1);
  // The fingerprint works on the bytes of the doubles and knows no tolerance, so two records that
  // compare as equal can still have different fingerprints.
  EXPECT_NE(Geo_Rec_CRC(&a), Geo_Rec_CRC(&b));

  // Plain function pointers are enough because none of the lambdas captures anything. The NaN
  // entry requires that a difference which is NaN counts as a mismatch, not as being within the
  // tolerance.
  struct Change {
    const char* what;
    void (*apply)(GEO_REC&);
  } const changes[] = {
      {"zone", [](GEO_REC& r) { r.geo_zone = 32; }},
      {"datum year", [](GEO_REC& r) { r.geo_datum = 1983; }},
      {"type", [](GEO_REC& r) { r.geo_proj_type = 1; }},
      {"code", [](GEO_REC& r) { r.geo_proj_code = 3501; }},
      {"height", [](GEO_REC& r) { r.geo_height = 1; }},
      {"flag", [](GEO_REC& r) { r.geo_flag = 1; }},
      {"false northing", [](GEO_REC& r) { r.false_northing = 10000000; }},
      {"datum", [](GEO_REC& r) { r.datum_code = 147; }},
      {"NaN", [](GEO_REC& r) { r.geo_tilt = NAN; }},
  };
  for (const Change& c : changes) {
    // Starting afresh from a each time makes every result depend on one change alone.
    b = a;
    c.apply(b);
    EXPECT_EQ(Geo_Rec_Cmp(&a, &b), -1) << c.what;
  }
}

TEST(GeoRecCmp, UserDatumMustMatchExactly) {
  GEO_REC a = Built(231);
  // Datum 20 is the user-defined one, and it brings the axes, shifts and scale into the
  // comparison. In the test above the same kind of change to translation_tz had no effect.
  a.datum_code = 20;
  a.major_axis = 6378137.0;
  a.minor_axis = 6356752.3;
  a.translation_tz = 12.5;
  GEO_REC b = a;
  EXPECT_EQ(Geo_Rec_Cmp(&a, &b), 0);
  // The step of 1e-9 is a thousandth of the tolerance that the other fields get, yet it has to
  // count as a difference.
  b.translation_tz = 12.5 + 1e-9;
  EXPECT_EQ(Geo_Rec_Cmp(&a, &b), -1);
  b = a;
  b.scale_factor_ppm = 1e-12;
  EXPECT_EQ(Geo_Rec_Cmp(&a, &b), -1);
}

// The fingerprint is the complement of zlib's CRC-32 of the record with its
// meaningless fields zeroed and its name upper-cased.
unsigned int ReferenceCrc(const GEO_REC& r) {
  // Works on a copy, so the caller's record keeps its name and its other bytes.
  unsigned char b[512];
  std::memcpy(b, &r, 512);
  // The cleared ranges are cpf, geo_points, geo_reserved, not_used and the spare bytes, in that
  // order. The user-datum fields from 256 on stay in, whatever the datum is.
  std::memset(b + 0, 0, 36);
  std::memset(b + 72, 0, 4);
  std::memset(b + 228, 0, 4);
  std::memset(b + 252, 0, 4);
  std::memset(b + 328, 0, 184);
  // Stops at the terminator or at the end of the field, whichever comes first. Bytes after the
  // terminator are not upper-cased but still go into the sum, so leftovers of a longer name change
  // the fingerprint.
  for (int i = 36; i < 72 && b[i] != 0; ++i) b[i] = static_cast<unsigned char>(std::toupper(b[i]));
  // The crc32 of zlib inverts its result at the end, and the complement takes that last inversion
  // back.
  return ~static_cast<unsigned int>(crc32(0, b, 512));
}

TEST(GeoRecCrc, ComplementOfCrc32OfThePreparedRecord) {
  GEO_REC utm = Built(231);
  GEO_REC full = utm;
  // All 36 bytes are letters without a terminator, so upper-casing has to stop at the width of the
  // field.
  std::memset(full.geo_proj_name, 'q', sizeof full.geo_proj_name);  // runs into geo_points
  // Each byte is the letter 'a', which would tempt an upper-casing loop that ran past the name.
  // The field must count as zero in any case.
  full.geo_points = 0x61616161;
  full.geo_meridian = -93.25;
  full.geo_reserved = 77;
  full.datum_code = 20;
  full.scale_factor_ppm = 3.5;
  std::memset(full.spare, 0xEE, sizeof full.spare);
  for (const GEO_REC& r : {utm, full, Built(500), Built(24904), Zeroed()}) EXPECT_EQ(Geo_Rec_CRC(&r), ReferenceCrc(r));

  // The fingerprint is taken as if fields were cleared and the name changed, and this shows that
  // none of it is done in the caller's record.
  const GEO_REC before = full;
  Geo_Rec_CRC(&full);
  EXPECT_EQ(std::memcmp(&before, &full, sizeof full), 0);

  // Both copies keep the same tail of the long name behind the new terminator. As those bytes are
  // part of the sum, only the case of the three letters differs between the two.
  GEO_REC lower = utm, upper = utm;
  std::strcpy(lower.geo_proj_name, "utm");
  std::strcpy(upper.geo_proj_name, "UTM");
  EXPECT_EQ(Geo_Rec_CRC(&lower), Geo_Rec_CRC(&upper));
}

TEST(GeoRecDigest, RefusesAndLeavesTheRecord) {
  GEO_DIGEST d;
  std::memset(&d, 'z', sizeof d);  // text fields without terminators
  // The doubles get real values after the fill, because the trace prints them and the text is
  // compared in full.
  d.p1 = 1.5;
  d.p2 = d.p3 = d.p4 = 0;
  GEO_REC r = Built(231);
  const GEO_REC before = r;
  // The capture has to exist before the call, or the trace line would not be in its text.
  plat::ScopedTraceCapture capture;
  EXPECT_EQ(Geo_Rec_Build_Digest(&r, &d), -6);
  const std::string trace = capture.text();
  // Six characters appear for pr and five each for el and dt. With no terminator in the digest,
  // the output has to be limited by the width of each field, or it would run on into the next one.
  EXPECT_EQ(trace, "Geo_Rec_Build_Digest( pr=zzzzzz el=zzzzz dt=zzzzz p1=1.5 p2=0 p3=0 p4=0)\n");
  EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
}

}  // namespace
