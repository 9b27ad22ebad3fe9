// Stereographic (family 33). Only its record check is built so far: the set-
// ups refuse its records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckStereographic(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  int aspect;
  switch (r->geo_flag) {
    case 1: aspect = TestA1(r); break;
    case 2: case 4: aspect = TestA2(r); break;
    case 3: aspect = TestA3(r); break;
    default: return 25;
  }
  return First({aspect, TailT(r, ellipse)});
}

}  // namespace

const ProjectionFamily kStereographic = {CheckStereographic, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
