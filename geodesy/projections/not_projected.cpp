// Geographic coordinates, not projected (family 0). Only its record check is
// built so far: the set-ups refuse its records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckNotProjected(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return TailT(r, ellipse);
}

}  // namespace

const ProjectionFamily kNotProjected = {CheckNotProjected, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
