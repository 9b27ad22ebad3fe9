/*
 * Combines single-field tests into checks of a whole record, each giving 0 or one failing field's
 * ordinal. First receives results already computed, so every listed test runs and none may rely on
 * an earlier one having passed; list order only decides which failure is reported.
 */
#include "geodesy/projections/record_checks.h"

#include <cstdint>

#include "geodesy/geo_tables.h"

namespace llne::check {

int TestLine(const GEO_REC* r) {
  // With first longitude 200 and first latitude 95 the result is 17, not the lower 15.
  return First({InRange(r->geo_lon_line1, -180, 180) ? 0 : 17, InRange(r->geo_lon_line2, -180, 180) ? 0 : 18,
                InRange(r->geo_lat_line1, -90, 90) ? 0 : 15, InRange(r->geo_lat_line2, -90, 90) ? 0 : 16});
}

// The pole is compared exactly: 89.9999 gives 13.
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

int TailT(const GEO_REC* r, int ellipse, bool radius_test) {
  const DATUM_ENTRY* d = Find_Datum(r->datum_code);
  // Returns early, unlike a First list, because the next test dereferences d.
  if (d == nullptr) return 29;
  if (ellipse != d->ellipse) return 8;
  if (radius_test && r->datum_code == 0 && r->geo_radius != kEarthRadius) return 9;
  return TailS0(r);
}

int TailS(const GEO_REC* r) { return First({r->datum_code == 0 ? 0 : 29, TestRadius(r), TailS0(r)}); }
// Neither the ellipse nor the radius is tested here.
int TailN(const GEO_REC* r) { return First({r->datum_code == 25 ? 0 : 29, TailS0(r)}); }

int CheckParallelsMeridianOrigin(const GEO_REC* r, int, int ellipse) {
  return First({TestP1(r), TestP2(r), TestM(r), TestY0(r), TailT(r, ellipse)});
}
int CheckMeridianOrigin(const GEO_REC* r, int, int ellipse) {
  return First({TestM(r), TestY0(r), TailT(r, ellipse)});
}
int CheckMeridianParallel(const GEO_REC* r, int, int ellipse) {
  return First({TestM(r), TestP1(r), TailT(r, ellipse)});
}
int CheckMeridianParallelSphere(const GEO_REC* r, int, int ellipse) {
  // A nonzero ellipse gives 8 even if the datum is wrong too, whereas TailT reports an unknown
  // datum (29) first.
  return First({TestM(r), TestP1(r), TestE0(ellipse), TailS(r)});
}
int CheckMeridianSphere(const GEO_REC* r, int, int ellipse) {
  return First({TestM(r), TestE0(ellipse), TailS(r)});
}
int CheckSphere(const GEO_REC* r, int, int ellipse) { return First({TestE0(ellipse), TailS(r)}); }

}  // namespace llne::check
