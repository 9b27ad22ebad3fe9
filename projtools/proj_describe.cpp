// The description routine: header, datum, earth model, then the lines of the
// record's projection family, read from a table.
#include "projtools/proj_describe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "geodesy/datum_internal.h"
#include "geodesy/geo_tables.h"
#include "geodesy/llne_library.h"
#include "platform/base/numbers.h"
#include "platform/base/strtable.h"

namespace projtools {
namespace {

// String ids of the texts used here.
enum : int {
  // kEast to kEast + 3 are the four hemisphere letters E, W, N, S in the order FormatAngle indexes
  // them, so these ids must stay consecutive.
  kEast = 8010,
  kBadProjection = 8015,
  kBadDatum = 8018,
  kBadAspect = 8019,
  kBadRegion = 8020,
  kLatLine1 = 8030,
  kLatLine2 = 8031,
  kLonLine1 = 8032,
  kLonLine2 = 8033,
  kParallel1 = 8034,
  kParallel2 = 8035,
  kAzimuth = 8036,
  kAspect = 8037,
  kCentralMeridian = 8038,
  kDatum = 8039,
  kFalseEasting = 8040,
  kFalseNorthing = 8041,
  kCenterHeight = 8042,
  kHemisphere = 8043,
  kLatCenter = 8044,
  kMap = 8045,
  kPerspective = 8046,
  kProjection = 8047,
  kSphereRadius = 8048,
  kRegion = 8049,
  kStandardParallel = 8051,
  kStatePlane = 8052,
  kTilt = 8053,
  kXCenter = 8054,
  kXOrigin = 8055,
  kYCenter = 8056,
  kYOrigin = 8057,
  kZoneNumber = 8058,
  kUndefined = 8060,
  kGuam = 8061,
  kEquatorial = 8069,
  kNorthPole = 8070,
  kNormal = 8071,
  kOblique = 8072,
  kPolar = 8073,
  kTransverse = 8074,
  kSouthPole = 8075,
  kConterminous = 8076,
  kAlaska = 8077,
  kAlaskaB = 8078,
  kAlaskaE = 8079,
  kNorth = 8080,
  kSouth = 8081,
  kMeters = 8082,
  kSemiMajor = 8083,
  kSemiMinor = 8084,
  kShiftX = 8085,
  kShiftY = 8086,
  kShiftZ = 8087,
  kFlattening = 8088,
  // These two bound the block that Texts loads and size its array: 8088 - 8010 + 1 = 79 slots. An
  // id added outside the range would index past the array, so the bounds must move with it.
  kFirstText = 8010,
  kLastText = 8088,
};

// The region words of the island regions 0 to 7.
constexpr int kRegionWords[8] = {8061, 8068, 8063, 8064, 8067, 8066, 8065, 8062};

// Every text of the description, loaded afresh for each call.
class Texts {
 public:
  // The letters are loaded a second time into their own small slots because an angle formatter
  // takes an array of kLetterSize entries, which the kLabelSize rows of text_ cannot serve as.
  Texts() {
    for (int id = kFirstText; id <= kLastText; ++id)
      LoadString(LLNE_Instance(), static_cast<UINT>(id), text_[id - kFirstText], static_cast<int>(kLabelSize));
    for (int i = 0; i < 4; ++i)
      LoadString(LLNE_Instance(), static_cast<UINT>(kEast + i), letters_[i], static_cast<int>(kLetterSize));
  }
  // There is no range check: the id must lie between kFirstText and kLastText. The pointer is
  // valid as long as this object.
  const char* operator[](int id) const { return text_[id - kFirstText]; }
  const char (*letters() const)[kLetterSize] { return letters_; }

 private:
  // Zeroed first, so a text that is not loaded reads as an empty string.
  char text_[kLastText - kFirstText + 1][kLabelSize] = {};
  char letters_[4][kLetterSize] = {};
};

// printf of one number followed by `suffix` into a value buffer. When the
// fixed notation would not fit (kValueSize - 1 characters), the exponent
// notation of the same precision is used. A NaN reads "nan" whatever its
// sign bit.
void FormatNumber(char* out, const char* fixed, const char* exponent, double v, const char* suffix) {
  // Clearing the sign bit keeps printf from writing "-nan".
  if (std::isnan(v)) v = std::fabs(v);
  char number[400];
  plat::SnprintfC(number, sizeof number, fixed, v);
  // The test is on number and suffix together and leaves room for the NUL. With "%.2f", 1e60 takes
  // 64 characters, so it is written again as "1.00e+60". The 400-byte buffer holds even the
  // largest double in fixed notation, about 315 characters, so the length measured here is the
  // true one.
  if (std::strlen(number) + std::strlen(suffix) >= kValueSize) plat::SnprintfC(number, sizeof number, exponent, v);
  // Both parts fit now; the copy is bounded all the same.
  const std::size_t n = std::min(std::strlen(number), kValueSize - 1);
  // No NUL is copied; the snprintf that appends the suffix writes it, even for an empty suffix.
  std::memcpy(out, number, n);
  std::snprintf(out + n, kValueSize - n, "%s", suffix);
}

// Degrees, minutes and seconds; false when the magnitude cannot be shown so
// (not finite, or too large for whole degrees).
bool FormatDms(char* out, double v, const char* letter) {
  // Written as a negated "less than" so that a NaN, which fails every comparison, is refused too.
  // The limit is 2 to the 31st, which keeps the cast below defined where long has 32 bits. The
  // caller passes a magnitude, so there is no lower bound to test.
  if (!(v < 2147483648.0)) return false;
  long d = static_cast<long>(v);
  const double minutes = (v - static_cast<double>(d)) * 60.0;
  int m = static_cast<int>(minutes);
  double s = (minutes - m) * 60.0;
  // Round the seconds as they are shown and carry a full minute.
  char shown[32];
  // The carry is decided on the printed text, since 59.9996 is below 60 yet prints as "60.000".
  // For 12.9999999999 the parts are 12, 59 and 59.99999964; the seconds become 0, the minutes 60,
  // and the next step turns that into 13 degrees 0 minutes.
  plat::SnprintfC(shown, sizeof shown, "%.3f", s);
  if (std::strcmp(shown, "60.000") == 0) {
    s = 0.0;
    ++m;
  }
  // Must come after the seconds' carry, which is what can bring the minutes to 60.
  if (m >= 60) {
    m -= 60;
    ++d;
  }
  plat::SnprintfC(out, kAngleSize, "%3ld\xB0 %2d' %5.3f\" %s", d, m, s, letter);
  return true;
}

}  // namespace

void FormatAngle(char* out, double degrees, int is_latitude, const char letters[4][kLetterSize], int angle_mode) {
  // Index 0 to 3 is E, W, N, S: a latitude of -33.5 gives 2 + 1 = 3, S. Zero and NaN are not below
  // 0.0 and so take E or N.
  const char* letter = letters[(is_latitude ? 2 : 0) + (degrees < 0.0 ? 1 : 0)];
  // The letter already carries the sign, so the number is shown without one.
  const double v = std::fabs(degrees);
  // An angle that FormatDms refuses, such as an infinity, falls through to decimal degrees, so
  // some text is produced in either mode.
  if (angle_mode == 1 && FormatDms(out, v, letter)) return;
  char suffix[kLetterSize + 2];
  // Two bytes more than a letter slot: the degree sign and the blank. The slot size already counts
  // the NUL.
  std::snprintf(suffix, sizeof suffix, "\xB0 %s", letter);
  FormatNumber(out, "%12.5f", "%12.5e", v, suffix);
}

namespace {

enum class Model : unsigned char { Any, Sphere, Ellipsoid };
enum class Pole : unsigned char { Any, North, South };

// What a line shows.
enum class Kind : unsigned char {
  // Must remain the default kind of a LineSpec: entries that a table row leaves out are End and so
  // stop the loop in FamilyLines.
  End,         // no more lines
  Lon,         // angle of `field` with E/W
  Lat,         // angle of `field` with N/S
  Len,         // length of `field`, "%.7g meters"
  Axis,        // the sphere radius, "%.8g meters"
  Deg,         // plain angle of `field`, "%8.3f°"
  Word,        // the fixed text `word`
  Region,      // the island region of geo_zone
  StatePlane,  // the zone name of geo_datum, family and geo_zone
  UtmZone,     // geo_zone, "%-3ld"
  UtmHemisphere,  // North or South from geo_y0
};

struct LineSpec {
  int label = 0;
  Kind kind = Kind::End;
  // A pointer to a member of the record, set for Lon, Lat, Len and Deg lines. For the other kinds
  // it is null and AddLine does not touch it.
  double GEO_REC::*field = nullptr;
  int word = 0;
  // Restricts a single line to one earth model; such a line is skipped, not treated as the end of
  // the row.
  Model model = Model::Any;
};

// Marks a row that applies whatever geo_flag holds.
constexpr int kAnyFlag = -1;

// One way a family is described: the families it covers, the aspect and
// earth model it applies to, and its lines.
struct Variant {
  // Both ends are inclusive, so {30, 32} covers 30, 31 and 32.
  int first_family;
  int last_family;
  int flag;
  // Tested against geo_lat0; it tells the north polar aspect from the south polar one where both
  // have flag 1.
  Pole pole;
  Model model;
  // Family 26 fills all eight entries and has no End, so its loop stops at the end of the array. A
  // longer row needs a larger array.
  LineSpec lines[8];
};

constexpr LineSpec Lon(int label, double GEO_REC::*f, Model m = Model::Any) { return {label, Kind::Lon, f, 0, m}; }
constexpr LineSpec Lat(int label, double GEO_REC::*f, Model m = Model::Any) { return {label, Kind::Lat, f, 0, m}; }
// The member's name need not suggest a length: family 16 reads its false easting from
// geo_lat_line1 and family 26 from geo_parallel1, both on the ellipsoid. The record reuses fields
// by family, so go by the table row.
constexpr LineSpec Len(int label, double GEO_REC::*f, Model m = Model::Any) { return {label, Kind::Len, f, 0, m}; }
constexpr LineSpec Deg(int label, double GEO_REC::*f) { return {label, Kind::Deg, f, 0, Model::Any}; }
constexpr LineSpec Word(int label, int word) { return {label, Kind::Word, nullptr, word, Model::Any}; }
// For kinds whose source in the record is fixed in AddLine, which leaves no field or word to pass.
constexpr LineSpec Special(int label, Kind kind, Model m = Model::Any) { return {label, kind, nullptr, 0, m}; }

// Reads the same member as kXOriginLine and kMeridianLine; only the label differs between them.
constexpr LineSpec kXCenterLine = Lon(kXCenter, &GEO_REC::geo_meridian);
constexpr LineSpec kLatCenterLine = Lat(kLatCenter, &GEO_REC::geo_lat0);
constexpr LineSpec kXOriginLine = Lon(kXOrigin, &GEO_REC::geo_meridian);
constexpr LineSpec kYOriginLine = Lat(kYOrigin, &GEO_REC::geo_y0);
constexpr LineSpec kMeridianLine = Lon(kCentralMeridian, &GEO_REC::geo_meridian);
constexpr LineSpec kParallel1Line = Lat(kParallel1, &GEO_REC::geo_parallel1);
constexpr LineSpec kParallel2Line = Lat(kParallel2, &GEO_REC::geo_parallel2);
constexpr LineSpec kFalseEastingLine = Len(kFalseEasting, &GEO_REC::false_easting);
constexpr LineSpec kFalseNorthingLine = Len(kFalseNorthing, &GEO_REC::false_northing);
constexpr LineSpec kPerspectiveLine = Len(kPerspective, &GEO_REC::geo_perspective);
// Left out on a sphere, while the other lines of the same row still appear.
constexpr LineSpec kCenterHeightLine = Len(kCenterHeight, &GEO_REC::geo_center_height, Model::Ellipsoid);
constexpr LineSpec kCentralLines[4] = {
    Lon(kLonLine1, &GEO_REC::geo_lon_line1), Lat(kLatLine1, &GEO_REC::geo_lat_line1),
    Lon(kLonLine2, &GEO_REC::geo_lon_line2), Lat(kLatLine2, &GEO_REC::geo_lat_line2)};

// The family table, searched from the top: the first row whose families,
// aspect, pole and earth model match the record gives its lines.
const Variant kVariants[] = {
    {1, 1, kAnyFlag, Pole::Any, Model::Any, {kParallel1Line, kParallel2Line, kXOriginLine, kYOriginLine}},
    {7, 7, kAnyFlag, Pole::Any, Model::Any, {kParallel1Line, kParallel2Line, kXOriginLine, kYOriginLine}},
    {2, 2, 1, Pole::North, Model::Any, {Word(kAspect, kNorthPole), kXCenterLine}},
    {2, 2, 1, Pole::South, Model::Any, {Word(kAspect, kSouthPole), kXCenterLine}},
    {2, 2, 2, Pole::Any, Model::Sphere, {Word(kAspect, kOblique), kXCenterLine, kLatCenterLine}},
    {2, 2, 3, Pole::Any, Model::Sphere, {Word(kAspect, kEquatorial), kXCenterLine}},
    {2, 2, 2, Pole::Any, Model::Ellipsoid, {Word(kAspect, kOblique), Word(kRegion, kGuam)}},
    {2, 2, 3, Pole::Any, Model::Ellipsoid, {Word(kAspect, kOblique), Special(kRegion, Kind::Region)}},
    {4, 4, kAnyFlag, Pole::Any, Model::Any, {kMeridianLine, Lat(kStandardParallel, &GEO_REC::geo_parallel1)}},
    {8, 8, kAnyFlag, Pole::Any, Model::Any, {kMeridianLine, Lat(kStandardParallel, &GEO_REC::geo_parallel1)}},
    {5, 5, kAnyFlag, Pole::Any, Model::Any, {kXOriginLine, kYOriginLine}},
    {28, 28, kAnyFlag, Pole::Any, Model::Any, {kXOriginLine, kYOriginLine}},
    {6, 6, 1, Pole::Any, Model::Any, {Word(kAspect, kNormal), kMeridianLine, kParallel1Line, kParallel2Line}},
    {6, 6, 2, Pole::Any, Model::Any,
     {Word(kAspect, kOblique), kCentralLines[0], kCentralLines[1], kCentralLines[2], kCentralLines[3]}},
    {6, 6, 3, Pole::Any, Model::Any, {Word(kAspect, kTransverse), kXOriginLine, kYOriginLine}},
    {9, 10, kAnyFlag, Pole::Any, Model::Any, {kMeridianLine}},
    {19, 19, kAnyFlag, Pole::Any, Model::Any, {kMeridianLine}},
    {25, 25, kAnyFlag, Pole::Any, Model::Any, {kMeridianLine}},
    {29, 29, kAnyFlag, Pole::Any, Model::Any, {kMeridianLine}},
    {36, 36, kAnyFlag, Pole::Any, Model::Any, {kMeridianLine}},
    {11, 11, kAnyFlag, Pole::Any, Model::Any,
     {kXCenterLine, kLatCenterLine, Deg(kAzimuth, &GEO_REC::geo_azimuth), Deg(kTilt, &GEO_REC::geo_tilt),
      kPerspectiveLine, kCenterHeightLine}},
    {12, 12, kAnyFlag, Pole::Any, Model::Any, {kXCenterLine, kLatCenterLine, kPerspectiveLine, kCenterHeightLine}},
    {13, 13, kAnyFlag, Pole::Any, Model::Any, {kXCenterLine, kLatCenterLine}},
    {15, 15, 1, Pole::North, Model::Any, {Word(kAspect, kNorthPole)}},
    {15, 15, 1, Pole::South, Model::Any, {Word(kAspect, kSouthPole)}},
    {15, 15, 2, Pole::Any, Model::Any, {Word(kAspect, kOblique), kXCenterLine, kLatCenterLine}},
    {15, 15, 3, Pole::Any, Model::Any, {Word(kAspect, kEquatorial), kXCenterLine}},
    {16, 16, kAnyFlag, Pole::Any, Model::Any,
     {kParallel1Line, kParallel2Line, kXOriginLine, kYOriginLine,
      Len(kFalseEasting, &GEO_REC::geo_lat_line1, Model::Ellipsoid),
      Len(kFalseNorthing, &GEO_REC::geo_lat_line2, Model::Ellipsoid)}},
    {18, 18, kAnyFlag, Pole::Any, Model::Any,
     {kMeridianLine, Lat(kStandardParallel, &GEO_REC::geo_parallel1), kFalseEastingLine, kFalseNorthingLine}},
    {21, 21, kAnyFlag, Pole::Any, Model::Any, {kMeridianLine, kLatCenterLine}},
    {22, 22, kAnyFlag, Pole::Any, Model::Any, {Word(kRegion, kConterminous)}},
    {23, 23, kAnyFlag, Pole::Any, Model::Any, {Word(kRegion, kAlaska)}},
    {24, 24, 1, Pole::Any, Model::Any, {Word(kMap, kAlaskaB)}},
    {24, 24, 2, Pole::Any, Model::Any, {Word(kMap, kAlaskaE)}},
    {26, 26, kAnyFlag, Pole::Any, Model::Any,
     {kCentralLines[0], kCentralLines[1], kCentralLines[2], kCentralLines[3],
      Special(kSphereRadius, Kind::Axis, Model::Sphere), Lat(kLatCenter, &GEO_REC::geo_lat0, Model::Ellipsoid),
      Len(kFalseEasting, &GEO_REC::geo_parallel1, Model::Ellipsoid),
      Len(kFalseNorthing, &GEO_REC::geo_parallel2, Model::Ellipsoid)}},
    {27, 27, 1, Pole::North, Model::Any, {Word(kAspect, kNorthPole), kXCenterLine}},
    {27, 27, 1, Pole::South, Model::Any, {Word(kAspect, kSouthPole), kXCenterLine}},
    {27, 27, 2, Pole::Any, Model::Any, {Word(kAspect, kOblique), kXCenterLine, kLatCenterLine}},
    {27, 27, 3, Pole::Any, Model::Any, {Word(kAspect, kEquatorial), kXCenterLine}},
    {30, 32, kAnyFlag, Pole::Any, Model::Any, {Special(kStatePlane, Kind::StatePlane)}},
    {33, 33, 1, Pole::North, Model::Any, {Word(kAspect, kNorthPole), kXCenterLine}},
    {33, 33, 1, Pole::South, Model::Any, {Word(kAspect, kSouthPole), kXCenterLine}},
    {33, 33, 2, Pole::Any, Model::Any, {Word(kAspect, kOblique), kXCenterLine, kLatCenterLine}},
    {33, 33, 3, Pole::Any, Model::Any, {Word(kAspect, kEquatorial), kXCenterLine}},
    {33, 33, 4, Pole::Any, Model::Any, {Word(kAspect, kPolar), kXCenterLine, Lat(kYCenter, &GEO_REC::geo_lat0)}},
    {33, 33, 5, Pole::Any, Model::Any, {Word(kAspect, kEquatorial), kXCenterLine}},
    {34, 34, kAnyFlag, Pole::Any, Model::Any, {kXOriginLine, kYOriginLine, kFalseEastingLine, kFalseNorthingLine}},
    {42, 45, kAnyFlag, Pole::Any, Model::Any, {kXOriginLine, kYOriginLine, kFalseEastingLine, kFalseNorthingLine}},
    {50, 51, kAnyFlag, Pole::Any, Model::Any, {kXOriginLine, kYOriginLine, kFalseEastingLine, kFalseNorthingLine}},
    {35, 35, kAnyFlag, Pole::Any, Model::Any,
     {Special(kZoneNumber, Kind::UtmZone), Special(kHemisphere, Kind::UtmHemisphere)}},
};

// The Lambert zone projections share the lines of family 16.
int TableFamily(int family) {
  // Only the table lookup uses this mapped number. FamilyLines keeps the original family for its
  // other tests and for AddLine.
  if ((family >= 37 && family <= 41) || (family >= 47 && family <= 49)) return 16;
  return family;
}

// Families whose aspect must match a row of the table.
bool NeedsAspect(int family) {
  // For these families a missing row is a failure; for others it just means no further lines.
  // Family 6 also has rows by flag but is not listed, so with another flag its description
  // completes without parameters.
  return family == 2 || family == 15 || family == 24 || family == 27 || family == 33;
}

bool PoleMatches(Pole pole, double lat0) {
  switch (pole) {
    case Pole::Any: return true;
    // The comparison is exact: 89.9999 is not a pole, so a flag 1 row of family 2 would not match
    // it and the aspect is reported as bad.
    case Pole::North: return lat0 == 90.0;
    case Pole::South: return lat0 == -90.0;
  }
  return false;
}

bool ModelMatches(Model model, bool sphere) {
  // Sphere must meet true and Ellipsoid false: for Ellipsoid with sphere false, the inner
  // comparison is false and false == false holds.
  return model == Model::Any || (model == Model::Sphere) == sphere;
}

// The result points into the static table and needs no release; null means no match. At present
// the rows of one family exclude each other by flag, pole or model. A new row that overlaps
// another wins only if it stands above it.
const Variant* FindVariant(const GEO_REC& rec, int family, bool sphere) {
  for (const Variant& v : kVariants) {
    if (family < v.first_family || family > v.last_family) continue;
    if (v.flag != kAnyFlag && v.flag != rec.geo_flag) continue;
    if (PoleMatches(v.pole, rec.geo_lat0) && ModelMatches(v.model, sphere)) return &v;
  }
  return nullptr;
}

// The name of a state-plane zone, or the failure text id.
int StatePlaneName(const GEO_REC& rec, int family, const char** name) {
  const SPZONE_ENTRY* rows = nullptr;
  int count = 0;
  // The table is chosen by the year in geo_datum, not by the datum_code that the datum and earth
  // model lines use.
  if (rec.geo_datum == 1927) {
    rows = StatePlane27_Zones;
    count = kStatePlane27Count;
  } else if (rec.geo_datum == 1983) {
    rows = StatePlane83_Zones;
    count = kStatePlane83Count;
  } else {
    return kBadDatum;
  }
  for (int i = 0; i < count; ++i) {
    // The rows hold the full code with its last two digits zero: family 31 is looked up as 3100,
    // even when the record's own code is 3105.
    if (rows[i].family == family * 100 && rows[i].zone == rec.geo_zone) {
      *name = rows[i].name;
      return 0;
    }
  }
  return kBadRegion;
}

// Carries one description from start to finish: Run sends the projection, datum and earth model
// lines and then the family's lines, and the first failure ends it. The failure helpers return a
// text id up the chain, and Fail turns that into the sink's message and -6.
class Describer {
 public:
  Describer(const GEO_REC& rec, int angle_mode, AngleFormatter angle, DescriptionSink& sink)
      : rec_(rec), angle_mode_(angle_mode), angle_(angle), sink_(sink) {
    // texts_ is already loaded here, since members are initialized before the constructor body
    // runs. The leading blank is stored with the unit so that it can serve directly as a
    // FormatNumber suffix.
    std::snprintf(meters_, sizeof meters_, " %s", texts_[kMeters]);
  }

  int Run() {
    const int type = rec_.geo_proj_type;
    if (type == 1) {
      sink_.Line(texts_[kProjection], "Not Projected (Longitude,Latitude)");
    } else if (type == 2) {
      // One byte larger than the field and zeroed, so a name that fills geo_proj_name without a
      // NUL is still terminated.
      char name[sizeof rec_.geo_proj_name + 1] = {};
      std::memcpy(name, rec_.geo_proj_name, sizeof rec_.geo_proj_name);
      sink_.Line(texts_[kProjection], name);
    } else {
      // This ending reaches the sink as an ordinary projection line, with no Failure call; only
      // the -6 tells the caller.
      sink_.Line(texts_[kProjection], texts_[kUndefined]);
      return -6;
    }
    const DATUM_ENTRY* datum = Find_Datum(rec_.datum_code);
    // Stops before EarthModel, which looks up the parameters by the same code.
    if (!datum) return Fail(kBadDatum);
    sink_.Line(texts_[kDatum], datum->name);
    // Has to come first: it sends the earth model lines, and its result selects among the table
    // rows.
    const bool sphere = EarthModel();
    // An unprojected record has no family, so its geo_proj_code is not looked at.
    if (type == 1) return 0;
    return FamilyLines(sphere);
  }

 private:
  int Fail(int text) {
    sink_.Failure(texts_[text]);
    return -6;
  }

  void Number(int label, const char* fixed, const char* exponent, double v, const char* suffix) {
    // The buffer ends with this call, so a sink has to copy or use the value before Line returns.
    char value[kValueSize];
    FormatNumber(value, fixed, exponent, v, suffix);
    sink_.Line(texts_[label], value);
  }

  // The earth model lines; true for the sphere.
  bool EarthModel() {
    int code = rec_.datum_code;
    // Codes 101, 102 and 147 borrow the parameters of 3 and 47. The change is local: the datum
    // line sent before shows the name of the original code.
    if (code == 101) code = 3;
    if (code == 102 || code == 147) code = 47;
    // The sphere has one line, its radius, and no axes, flattening or shifts.
    if (code == 0) {
      Number(kSphereRadius, "%.8g", "%.8e", rec_.geo_radius, meters_);
      return true;
    }
    double a, b, tx, ty, tz;
    // Code 20 is the user datum, whose axes and shifts travel in the record instead of the
    // parameter table.
    if (code == 20) {
      a = rec_.major_axis;
      b = rec_.minor_axis;
      tx = rec_.translation_tx;
      ty = rec_.translation_ty;
      tz = rec_.translation_tz;
    } else {
      const int row = llne::DatumRow(code);
      a = Datum_Params.a[row];
      b = Datum_Params.b[row];
      tx = Datum_Params.dx[row];
      ty = Datum_Params.dy[row];
      tz = Datum_Params.dz[row];
    }
    Number(kSemiMajor, "%.8g", "%.8e", a, meters_);
    Number(kSemiMinor, "%.8g", "%.8e", b, meters_);
    // The value shown is the reciprocal flattening: 6378137 and 6356752.3142 give 6378137 /
    // 21384.6858, shown as 298.26. Equal axes would divide by zero and show 0.00 instead.
    Number(kFlattening, "%.2f", "%.2e", a != b ? a / (a - b) : 0.0, " ");
    Number(kShiftX, "%.2f", "%.2e", tx, meters_);
    Number(kShiftY, "%.2f", "%.2e", ty, meters_);
    Number(kShiftZ, "%.2f", "%.2e", tz, meters_);
    return false;
  }

  int FamilyLines(bool sphere) {
    // The last two digits of the code are dropped: 1605 is family 16. Codes under 100 become
    // family 0 and are refused below.
    const int family = rec_.geo_proj_code / 100;
    if (family <= 0 || family == 46 || family > 51) return Fail(kBadProjection);
    const Variant* variant = FindVariant(rec_, TableFamily(family), sphere);
    // Family 3, for instance, is accepted but has no row, so the description is complete with the
    // earth model.
    if (!variant) return NeedsAspect(family) ? Fail(kBadAspect) : 0;
    for (const LineSpec& line : variant->lines) {
      if (line.kind == Kind::End) break;
      // Continues rather than stops, because lines for the other model may follow. On a sphere,
      // family 26 shows its sphere radius and skips the three ellipsoid entries after it.
      if (!ModelMatches(line.model, sphere)) continue;
      // Text ids are nonzero, so 0 is free to mean success.
      if (const int failure = AddLine(line, family)) {
        // Must precede Fail, so that a sink that shows unfinished lines places the label before
        // the failure text.
        if (line.kind == Kind::Region || line.kind == Kind::StatePlane) sink_.Unformed(texts_[line.label]);
        return Fail(failure);
      }
    }
    return 0;
  }

  // Adds one line; 0, or the id of the failure text.
  int AddLine(const LineSpec& line, int family) {
    const char* label = texts_[line.label];
    switch (line.kind) {
      case Kind::Lon:
      case Kind::Lat:
        // The formatter's buffer is reused by its next call, so the text goes to the sink at once.
        // Member access binds tighter than the pointer-to-member operator, so line.field is taken
        // first and then applied to the record.
        sink_.Line(label, angle_(rec_.*line.field, line.kind == Kind::Lat, texts_.letters(), angle_mode_));
        return 0;
      case Kind::Len: Number(line.label, "%.7g", "%.7e", rec_.*line.field, meters_); return 0;
      // On a sphere the radius also stands among the earth model lines, so family 26 shows it
      // twice.
      case Kind::Axis: Number(line.label, "%.8g", "%.8e", rec_.geo_radius, meters_); return 0;
      case Kind::Deg: Number(line.label, "%8.3f", "%8.3e", rec_.*line.field, "\xB0"); return 0;
      case Kind::Word: sink_.Line(label, texts_[line.word]); return 0;
      case Kind::Region:
        // Guards the index into kRegionWords, which has entries for zones 0 to 7.
        if (rec_.geo_zone < 0 || rec_.geo_zone > 7) return kBadRegion;
        sink_.Line(label, texts_[kRegionWords[rec_.geo_zone]]);
        return 0;
      case Kind::StatePlane: {
        const char* name = nullptr;
        // Takes the record's own family, since zones are listed separately for 30, 31 and 32.
        if (const int failure = StatePlaneName(rec_, family, &name)) return failure;
        sink_.Line(label, name);
        return 0;
      }
      case Kind::UtmZone: {
        char zone[kValueSize];
        // Left-aligned and padded to three characters: zone 7 becomes "7" and two blanks.
        std::snprintf(zone, sizeof zone, "%-3ld", static_cast<long>(rec_.geo_zone));
        sink_.Line(label, zone);
        return 0;
      }
      case Kind::UtmHemisphere:
        // geo_y0 is a marker here, not an angle: exactly 0 is north and exactly -1 is south.
        // Another value fails with the region text, without an Unformed label.
        if (rec_.geo_y0 == 0.0) sink_.Line(label, texts_[kNorth]);
        else if (rec_.geo_y0 == -1.0) sink_.Line(label, texts_[kSouth]);
        else return kBadRegion;
        return 0;
      case Kind::End: return 0;
    }
    return 0;
  }

  // The record and the sink are borrowed and must outlive this object.
  const GEO_REC& rec_;
  const int angle_mode_;
  const AngleFormatter angle_;
  DescriptionSink& sink_;
  const Texts texts_;
  // Room for the blank, a text of up to 31 characters and the NUL.
  char meters_[kLabelSize + 1] = {};
};

}  // namespace

int Describe(const GEO_REC& rec, int angle_mode, AngleFormatter angle, DescriptionSink& sink) {
  // The temporary lives only for this expression, so its references stay within the caller's
  // lifetimes. Each call loads the texts again.
  return Describer(rec, angle_mode, angle, sink).Run();
}

}  // namespace projtools
