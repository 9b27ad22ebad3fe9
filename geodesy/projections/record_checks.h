// The field tests that the families' record checks are made of. Each test
// gives 0 or the ordinal of the failing field of GEO_REC; First picks the
// first failure of a list, in order.
#pragma once

#include <initializer_list>

#include "geodesy/geo_rec.h"

namespace llne::check {

inline constexpr double kEarthRadius = 6378137.0;

// The first non-zero ordinal of a list of tests, in order.
inline int First(std::initializer_list<int> results) {
  for (int r : results)
    if (r != 0) return r;
  return 0;
}

inline bool InRange(double v, double lo, double hi) { return v >= lo && v <= hi; }  // NaN fails

inline int TestM(const GEO_REC* r) { return InRange(r->geo_meridian, -180, 180) ? 0 : 10; }
inline int TestP1(const GEO_REC* r) { return InRange(r->geo_parallel1, -90, 90) ? 0 : 11; }
inline int TestP2(const GEO_REC* r) { return InRange(r->geo_parallel2, -90, 90) ? 0 : 12; }
inline int TestL0(const GEO_REC* r) { return InRange(r->geo_lat0, -90, 90) ? 0 : 13; }
inline int TestY0(const GEO_REC* r) { return InRange(r->geo_y0, -90, 90) ? 0 : 14; }
inline int TestE0(int ellipse) { return ellipse == 0 ? 0 : 8; }
inline int TestRadius(const GEO_REC* r) { return r->geo_radius == kEarthRadius ? 0 : 9; }
inline int TestMeridianIs(const GEO_REC* r, double v) { return r->geo_meridian == v ? 0 : 10; }
inline int TestLat0Is(const GEO_REC* r, double v) { return r->geo_lat0 == v ? 0 : 13; }
// The two points of a central line: longitudes, then latitudes.
int TestLine(const GEO_REC* r);

// Aspects: polar (centre at a pole), oblique, equatorial; TestAspect picks
// one by geo_flag (25 for any other flag).
int TestA1(const GEO_REC* r);
int TestA2(const GEO_REC* r);
int TestA3(const GEO_REC* r);
int TestAspect(const GEO_REC* r);

// Tails: the spare bytes are zero (TailS0); the datum is one of the table,
// on the record's ellipse, and a sphere has the earth's radius (TailT); the
// sphere only (TailS); North American Datum 1927 only (TailN).
int TailS0(const GEO_REC* r);
int TailT(const GEO_REC* r, int ellipse, bool radius_test = true);
int TailS(const GEO_REC* r);
int TailN(const GEO_REC* r);

// The checks that several families share.
// Two standard parallels, central meridian, origin latitude (the conics).
int CheckParallelsMeridianOrigin(const GEO_REC* r, int family, int ellipse);
// Central meridian and origin latitude.
int CheckMeridianOrigin(const GEO_REC* r, int family, int ellipse);
// Central meridian and first parallel.
int CheckMeridianParallel(const GEO_REC* r, int family, int ellipse);
// Central meridian and first parallel, sphere only.
int CheckMeridianParallelSphere(const GEO_REC* r, int family, int ellipse);
// Central meridian, sphere only.
int CheckMeridianSphere(const GEO_REC* r, int family, int ellipse);
// Sphere only.
int CheckSphere(const GEO_REC* r, int family, int ellipse);

}  // namespace llne::check
