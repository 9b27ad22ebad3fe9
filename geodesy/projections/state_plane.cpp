// State plane (families 30 to 32): the zones of the US State Plane
// Coordinate Systems of 1927 and 1983 on a transverse Mercator (30), a
// Lambert conformal conic (31) or an oblique Mercator (32). A record names
// its zone (geo_zone) and datum year (geo_datum) only; every constant of the
// projection, the ellipsoid included, comes from the zone's row and false
// origin here. The record's own angles, false origin and ellipse code play
// no part.
//
// The Lambert zones use one rule in both blocks: n keeps the sign its
// formula gives and rho follows it, so that Samoa (one standard parallel in
// the south, origin on the equator) projects onto its southern cone in both
// directions. Rows without constants (row 0, Great Lakes zones 1 to 3) are
// refused as invalid zones.
#include <cmath>
#include <cstddef>

#include "geodesy/geo_tables.h"
#include "geodesy/projections/conformal.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/lambert_conformal_conic.h"
#include "geodesy/projections/oblique_mercator.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/projections/transverse_mercator.h"

namespace llne {
namespace {

struct TmZone {
  double lam0, phi0, k0;
};
struct LccZone {
  double phi1, phi2, phi0, lam0;
};
struct ObliqueZone {
  double phi_c, lam_c, alpha_c;
};

#include "geodesy/projections/state_plane_zones.inc"

constexpr double kFoot = 12.0 / 39.37;  // US survey foot, metres

// Transverse Mercator zones: false easting in 19, northing in 18; inverse
// block: the footpoint latitude as a polynomial of y (tm::StoreFootpoint),
// slots 20 to 32.
constexpr int kTmFalseEasting = 19, kTmFalseNorthing = 18, kTmFootpoint = 20;
// Lambert zones, forward block: m1, m2, t0, t1, t2, n, F, rho0 from slot 5
// on, then a F.
constexpr int kFwdM1 = 5, kFwdN = 10, kFwdRho0 = 12, kFwdAF = 13;
// Lambert zones, forward block: the radius about the middle of the standard
// parallels as a polynomial (lcc::StoreLocalRho), slots 20 to 36.
constexpr int kFwdLocalRho = 20;
// Lambert zones, inverse block: the cone as family 16 keeps it
// (lcc::StoreInverseCone).
constexpr int kInvN = 8, kInvRho0 = 10, kInvAF = 11, kInvOneOverN = 12, kInvC2 = 13;
// Lambert zones, both blocks.
constexpr int kLccFalseEasting = 18, kLccFalseNorthing = 19;

// The apex distance of the origin of 1927 Lambert zone 53 (Samoa), which
// its published coordinates are built on.
constexpr double kSamoaRho0 = -24993649.987299975;
constexpr int kSamoaZone = 53;

// The scale factor on the central line of the oblique zones.
constexpr double kObliqueK0 = 0.9999;

struct FalseOrigin {
  double easting, northing;
};

// Zones sharing a false origin; the list ends at the first 0.
struct OriginGroup {
  FalseOrigin origin;
  int zones[24];
};

template <std::size_t N>
FalseOrigin LookUp(const OriginGroup (&groups)[N], int zone, FalseOrigin otherwise) {
  for (const OriginGroup& g : groups)
    for (int z : g.zones) {
      if (z == 0) break;
      if (z == zone) return g.origin;
    }
  return otherwise;
}

FalseOrigin InFeet(FalseOrigin o) { return {o.easting * kFoot, o.northing * kFoot}; }

FalseOrigin Tm27Origin(int zone) {
  constexpr OriginGroup kGroups[] = {{{700000, 0}, {8}}, {{600000, 0}, {10}}, {{2000000, 0}, {45}}};
  return InFeet(LookUp(kGroups, zone, {500000, 0}));
}

FalseOrigin Tm83Origin(int zone) {
  constexpr OriginGroup kGroups[] = {
      {{500000, 0}, {3, 4, 5, 6, 7, 8, 9, 10, 19, 20, 21, 22, 23, 25, 36, 44, 50}},
      {{200000, 0}, {1, 14, 15, 16, 17, 24, 51}},
      {{300000, 0}, {27, 31, 33, 41}},
      {{213360, 0}, {11, 12, 13}},
      {{700000, 0}, {18, 28, 34}},
      {{600000, 0}, {2, 53}},
      {{250000, 0}, {35, 47}},
      {{150000, 0}, {42, 46}},
      {{800000, 0}, {26}},
      {{900000, 0}, {32}},
      {{850000, 0}, {37}},
      {{165000, 0}, {43}},
      {{830000, 0}, {45}},
      {{350000, 0}, {48}},
      {{100000, 0}, {49}},
      {{100000, 250000}, {29}},
      {{900000, 250000}, {30}},
      {{200000, 8000000}, {38}},
      {{500000, 6000000}, {39}},
      {{800000, 4000000}, {40}},
      {{400000, 100000}, {52}},
      {{800000, 100000}, {54}},
  };
  return LookUp(kGroups, zone, {0, 0});
}

// Massachusetts Island (27) has the false easting 200000 ft of its
// published coordinates.
FalseOrigin Lcc27Origin(int zone) {
  constexpr OriginGroup kGroups[] = {
      {{3000000, 0}, {1}},
      {{600000, 0}, {14, 26}},
      {{800000, 0}, {25}},
      {{200000, 0}, {27}},
      {{500000, 0}, {51, 53}},
      {{500000, 100000}, {52}},
      {{2000000, 100000}, {39, 58}},
      {{4186692.58, 4160926.74}, {10}},
  };
  return InFeet(LookUp(kGroups, zone, {2000000, 0}));
}

// Texas Central (55) has the false origin (700000, 3000000) of its
// published coordinates.
FalseOrigin Lcc83Origin(int zone) {
  constexpr OriginGroup kGroups[] = {
      {{600000, 0}, {14, 33, 37, 38, 39, 40, 41, 42, 45, 46, 50, 51, 52, 65, 66, 67, 68, 69}},
      {{2000000, 500000}, {4, 5, 6, 7, 8, 9}},
      {{500000, 0}, {16, 19, 26, 34, 63, 64}},
      {{1000000, 0}, {1, 21, 22, 23}},
      {{400000, 0}, {2, 17, 24}},
      {{914401.8289, 304800.6096}, {10, 11, 12}},
      {{304800.6096, 152400.3048}, {13}},
      {{800000, 100000}, {30, 31, 32}},
      {{400000, 400000}, {3, 18}},
      {{200000, 200000}, {47, 48}},
      {{1500000, 1000000}, {15}},
      {{500000, 500000}, {20}},
      {{200000, 750000}, {25}},
      {{8000000, 0}, {27}},
      {{6000000, 0}, {28}},
      {{4000000, 0}, {29}},
      {{300000, 0}, {35}},
      {{609601.22, 0}, {36}},
      {{2500000, 0}, {43}},
      {{1500000, 0}, {44}},
      {{609600, 0}, {49}},
      {{200000, 1000000}, {53}},
      {{600000, 2000000}, {54}},
      {{700000, 3000000}, {55}},
      {{600000, 4000000}, {56}},
      {{300000, 5000000}, {57}},
      {{500000, 1000000}, {58}},
      {{500000, 2000000}, {59}},
      {{500000, 3000000}, {60}},
      {{3500000, 2000000}, {61}},
      {{3500000, 1000000}, {62}},
  };
  return LookUp(kGroups, zone, {0, 0});
}

// The offsets added to the rotated coordinates of the oblique zones, metres.
constexpr FalseOrigin kObliqueOrigins[6] = {
    {0, 0}, {5000000, -5000000}, {-3950000, -3430000}, {1200000, -3500000}, {-1000000, -4300000}, {9000000, -1600000},
};

// The earth model of a zone: Clarke 1866 (1927, and every oblique zone) or
// GRS 1980 (1983). The Michigan zones of 1927 scale Clarke 1866 as a whole:
// both axes by 1.0000382, the eccentricity kept.
void SetEllipsoid(LLNE_PARAMS* p, bool grs80, bool michigan) {
  const double a = grs80 ? 6378137.0 : 6378206.4;
  const double b = grs80 ? 6356752.31414 : 6356583.8;
  const double e2 = (a * a - b * b) / (a * a);
  p->slot[kSemiMajor] = michigan ? a * 1.0000382 : a;
  p->slot[kEcc] = std::sqrt(e2);
  p->slot[kEcc2] = e2;
  p->slot[kEcc4] = e2 * e2;
  p->slot[kEcc6] = e2 * e2 * e2;
  p->slot[kEccP2] = e2 / (1 - e2);
}

bool operator==(const TmZone& x, const TmZone& y) { return x.lam0 == y.lam0 && x.phi0 == y.phi0 && x.k0 == y.k0; }
bool operator==(const LccZone& x, const LccZone& y) {
  return x.phi1 == y.phi1 && x.phi2 == y.phi2 && x.phi0 == y.phi0 && x.lam0 == y.lam0;
}
bool operator==(const ObliqueZone& x, const ObliqueZone& y) {
  return x.phi_c == y.phi_c && x.lam_c == y.lam_c && x.alpha_c == y.alpha_c;
}

// The zone's row of a table: nullptr when the zone has none or its row is
// all zero.
template <typename Row, std::size_t N>
const Row* RowOf(const Row (&table)[N], int zone) {
  if (zone < 1 || static_cast<std::size_t>(zone) >= N) return nullptr;
  const Row& row = table[zone];
  return row == Row{} ? nullptr : &row;
}

// 1927 or 1983: true for 1983; any other year is refused with kBadDatum.
int DatumYear(const GEO_REC* rec, bool* nad83) {
  if (rec->geo_datum != 1927 && rec->geo_datum != 1983) return kBadDatum;
  *nad83 = rec->geo_datum == 1983;
  return 0;
}

void SetOriginDegrees(LLNE_PARAMS* p) {
  p->slot[kOriginLatDeg] = p->slot[kY0] * kRadToDeg;
  p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
}

// ---- Family 30: transverse Mercator zones ----

// The zone's row, ellipsoid, origin, scale factor and false origin.
int SelectTmZone(const GEO_REC* rec, LLNE_PARAMS* p) {
  bool nad83 = false;
  if (int r = DatumYear(rec, &nad83)) return r;
  const TmZone* z = nad83 ? RowOf(kTm83, rec->geo_zone) : RowOf(kTm27, rec->geo_zone);
  if (z == nullptr) return kBadZone;
  SetEllipsoid(p, nad83, !nad83 && rec->geo_zone >= 33 && rec->geo_zone <= 35);
  p->slot[kMeridian] = z->lam0 * kDegToRad;
  p->slot[kY0] = z->phi0 * kDegToRad;
  p->slot[kScaleFactor] = z->k0;
  SetOriginDegrees(p);
  const FalseOrigin o = nad83 ? Tm83Origin(rec->geo_zone) : Tm27Origin(rec->geo_zone);
  p->slot[kTmFalseEasting] = o.easting;
  p->slot[kTmFalseNorthing] = o.northing;
  return 0;
}

int TmForwardSetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  if (int r = SelectTmZone(rec, p)) return r;
  const tm::MeridianSeries s = tm::StoreForwardCoefficients(p);
  p->slot[tm::kFwdM0] = tm::MeridianDistance(p->slot[kSemiMajor], s, p->slot[kY0]);
  return 0;
}

int TmInverseSetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  if (int r = SelectTmZone(rec, p)) return r;
  const tm::MeridianSeries s = tm::MeridianCoefficients(p);
  p->slot[tm::kInvM0] = tm::MeridianDistance(p->slot[kSemiMajor], s, p->slot[kY0]);
  tm::StoreInverseCoefficients(p, s);
  tm::StoreFootpoint(p, kTmFootpoint, p->slot[kScaleFactor], p->slot[tm::kInvM0]);
  return 0;
}

int TmForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  double xy[2];
  tm::EllipsoidForward(xy, pt.phi, pt.dlam_w, p->slot[kScaleFactor], p->slot[tm::kFwdM0], p, true);
  out_en[0] = xy[0] + p->slot[kTmFalseEasting];
  out_en[1] = xy[1] + p->slot[kTmFalseNorthing];
  return 0;
}

void TmInverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  tm::EllipsoidInverse(lon_deg, lat_deg, easting - p->slot[kTmFalseEasting], northing - p->slot[kTmFalseNorthing],
                       p->slot[kScaleFactor], p->slot[tm::kInvM0], p, p->slot + kTmFootpoint);
}

// ---- Family 31: Lambert zones ----

// The zone's row, ellipsoid, parallels, origin and false origin, and its
// cone: one standard parallel when phi2 is 0 or equals phi1, the parallels
// as given otherwise.
int SelectLccZone(const GEO_REC* rec, LLNE_PARAMS* p, lcc::Cone* cone) {
  bool nad83 = false;
  if (int r = DatumYear(rec, &nad83)) return r;
  const LccZone* z = nad83 ? RowOf(kLcc83, rec->geo_zone) : RowOf(kLcc27, rec->geo_zone);
  if (z == nullptr) return kBadZone;
  SetEllipsoid(p, nad83, !nad83 && rec->geo_zone >= 28 && rec->geo_zone <= 30);
  const double phi1 = z->phi1 * kDegToRad, phi2 = z->phi2 * kDegToRad;
  p->slot[kParallel1] = phi1;
  p->slot[kParallel2] = phi2;
  p->slot[kY0] = z->phi0 * kDegToRad;
  p->slot[kMeridian] = z->lam0 * kDegToRad;
  SetOriginDegrees(p);
  const double e = p->slot[kEcc], e2 = p->slot[kEcc2];
  const bool one_parallel = phi2 == 0 || phi2 == phi1;
  *cone = lcc::EllipsoidCone(phi1, one_parallel ? phi1 : phi2, p->slot[kY0], p->slot[kSemiMajor], e, e2);
  if (one_parallel) {
    cone->m2 = conformal::M(phi2, e2);
    cone->t2 = conformal::T(phi2, e);
  }
  if (!nad83 && rec->geo_zone == kSamoaZone) cone->rho0 = kSamoaRho0;
  const FalseOrigin o = nad83 ? Lcc83Origin(rec->geo_zone) : Lcc27Origin(rec->geo_zone);
  p->slot[kLccFalseEasting] = o.easting;
  p->slot[kLccFalseNorthing] = o.northing;
  return 0;
}

int LccForwardSetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  lcc::Cone c;
  if (int r = SelectLccZone(rec, p, &c)) return r;
  lcc::StoreForwardCone(p, c, kFwdM1);
  p->slot[kFwdAF] = p->slot[kSemiMajor] * c.f;
  const double phi1 = p->slot[kParallel1], phi2 = p->slot[kParallel2];
  const double centre = phi2 == 0 ? phi1 : (phi1 + phi2) / 2;
  lcc::StoreLocalRho(p, kFwdLocalRho, centre, c.n, p->slot[kFwdAF], p->slot[kEcc]);
  return 0;
}

int LccInverseSetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  lcc::Cone c;
  if (int r = SelectLccZone(rec, p, &c)) return r;
  lcc::StoreInverseCone(p, c);
  return 0;
}

// The pole opposite the apex has no image: (0, 0) and -1.
int LccForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  double xy[2];
  if (lcc::ConeForward(xy, pt.phi, pt.dlam_w, p->slot[kFwdN], p->slot[kFwdAF], p->slot[kFwdRho0], p->slot[kEcc],
                       p->slot + kFwdLocalRho) != 0) {
    out_en[0] = out_en[1] = 0;
    return -1;
  }
  out_en[0] = xy[0] + p->slot[kLccFalseEasting];
  out_en[1] = xy[1] + p->slot[kLccFalseNorthing];
  return 0;
}

void LccInverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  const conformal::Series s{p->slot[kInvC2], p->slot[kInvC2 + 1], p->slot[kInvC2 + 2]};
  const lcc::ConePoint c =
      lcc::ConeInverse(easting - p->slot[kLccFalseEasting], northing - p->slot[kLccFalseNorthing], p->slot[kInvN],
                       p->slot[kInvAF], p->slot[kInvOneOverN], p->slot[kInvRho0], &s);
  *lon_deg = (p->slot[kMeridian] + c.dlam) * kRadToDeg;
  *lat_deg = c.phi * kRadToDeg;
}

// ---- Family 32: oblique zones ----

// Clarke 1866 whatever the datum year; the centre, azimuth and offsets of
// the zone.
int ObliqueSetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  const ObliqueZone* z = RowOf(kOblique, rec->geo_zone);
  if (z == nullptr) return kBadZone;
  SetEllipsoid(p, false, false);
  const omerc::SlotMap& m = omerc::kStatePlaneSlots;
  omerc::CentreAzimuthSetUp(p, m, z->phi_c * kDegToRad, z->lam_c * kDegToRad, z->alpha_c * kDegToRad, kObliqueK0);
  p->slot[m.fe] = kObliqueOrigins[rec->geo_zone].easting;
  p->slot[m.fn] = kObliqueOrigins[rec->geo_zone].northing;
  SetOriginDegrees(p);
  return 0;
}

int ObliqueForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  return omerc::Forward(out_en, pt, p, omerc::kStatePlaneSlots);
}

void ObliqueInverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  omerc::Inverse(lon_deg, lat_deg, easting, northing, p, omerc::kStatePlaneSlots);
}

// ---- Record check and dispatch by family ----

template <std::size_t N>
bool HasZone(const SPZONE_ENTRY (&zones)[N], int zone, int family100) {
  for (const SPZONE_ENTRY& z : zones)
    if (z.zone == zone && z.family == family100) return true;
  return false;
}

// The zone must be one of the family's in the zone table of the datum
// (NAD 1927 or NAD 1983).
int TestStatePlane(const GEO_REC* r, int family) {
  if (r->datum_code == 25) return HasZone(StatePlane27_Zones, r->geo_zone, family * 100) ? 0 : 6;
  if (r->datum_code == 147) return HasZone(StatePlane83_Zones, r->geo_zone, family * 100) ? 0 : 6;
  return 29;
}

int CheckStatePlane(const GEO_REC* r, int family, int) {
  return check::First({TestStatePlane(r, family), check::TailS0(r)});
}

int ForwardSetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  switch (Family(p)) {
    case 30: return TmForwardSetUp(rec, p);
    case 31: return LccForwardSetUp(rec, p);
    default: return ObliqueSetUp(rec, p);
  }
}

int InverseSetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  switch (Family(p)) {
    case 30: return TmInverseSetUp(rec, p);
    case 31: return LccInverseSetUp(rec, p);
    default: return ObliqueSetUp(rec, p);
  }
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  switch (Family(p)) {
    case 30: return TmForward(out_en, pt, p);
    case 31: return LccForward(out_en, pt, p);
    default: return ObliqueForward(out_en, pt, p);
  }
}

void Inverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  switch (Family(p)) {
    case 30: return TmInverse(lon_deg, lat_deg, easting, northing, p);
    case 31: return LccInverse(lon_deg, lat_deg, easting, northing, p);
    default: return ObliqueInverse(lon_deg, lat_deg, easting, northing, p);
  }
}

}  // namespace

const ProjectionFamily kStatePlane = {CheckStatePlane, ForwardSetUp, InverseSetUp, Forward, Inverse};

}  // namespace llne
