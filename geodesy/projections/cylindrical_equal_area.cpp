// Cylindrical equal-area (family 6). Only its record check is built so far:
// the set-ups refuse its records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckCylindricalEqualArea(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  int fields;
  switch (r->geo_flag) {
    case 1: fields = First({TestM(r), TestP1(r), TestP2(r)}); break;
    case 2: fields = TestLine(r); break;
    case 3: fields = First({TestM(r), TestY0(r)}); break;
    default: return 25;
  }
  return First({fields, TailT(r, ellipse)});
}

}  // namespace

const ProjectionFamily kCylindricalEqualArea = {CheckCylindricalEqualArea, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
