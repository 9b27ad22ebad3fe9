// Modified polyconic (family 21): on datum 8 only. Only its record check is
// built so far: the set-ups refuse its records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckModifiedPolyconic(const GEO_REC* r, int, int) {
  using namespace check;
  return First({TestM(r), TestL0(r), TestP1(r), TestP2(r), r->datum_code == 8 ? 0 : 29, TailS0(r)});
}

}  // namespace

const ProjectionFamily kModifiedPolyconic = {CheckModifiedPolyconic, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
