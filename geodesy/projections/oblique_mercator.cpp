// Oblique Mercator (family 26): a central line through two points. Only its
// record check is built so far: the set-ups refuse its records as an invalid
// projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckObliqueMercator(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestLine(r), TestL0(r), TailT(r, ellipse)});
}

}  // namespace

const ProjectionFamily kObliqueMercator = {CheckObliqueMercator, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
