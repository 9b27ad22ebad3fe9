// Modified transverse Mercator (family 24): on NAD 1927, geo_flag 1 or 2. Only
// its record check is built so far: the set-ups refuse its records as an
// invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckModifiedTransverseMercator(const GEO_REC* r, int, int) {
  using namespace check;
  return First({(r->geo_flag == 1 || r->geo_flag == 2) ? 0 : 25, TailN(r)});
}

}  // namespace

const ProjectionFamily kModifiedTransverseMercator = {
    CheckModifiedTransverseMercator, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
