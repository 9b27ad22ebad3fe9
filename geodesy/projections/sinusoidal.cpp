// Sinusoidal (family 29). Only its record check is built so far: the set-ups
// refuse its records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckSinusoidal(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestM(r), TailT(r, ellipse)});
}

}  // namespace

const ProjectionFamily kSinusoidal = {CheckSinusoidal, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
