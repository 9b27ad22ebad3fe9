// State plane (families 30 to 32): a zone of the datum's zone table. Only its
// record check is built so far: the set-ups refuse its records as an invalid
// projection code.
#include <cstddef>

#include "geodesy/geo_tables.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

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

}  // namespace

const ProjectionFamily kStatePlane = {CheckStatePlane, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
