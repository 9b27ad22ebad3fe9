// Lambert azimuthal equal-area (family 15). Only its record check is built so
// far: the set-ups refuse its records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckLambertAzimuthalEqualArea(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestAspect(r), TailT(r, ellipse)});
}

}  // namespace

const ProjectionFamily kLambertAzimuthalEqualArea = {
    CheckLambertAzimuthalEqualArea, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
