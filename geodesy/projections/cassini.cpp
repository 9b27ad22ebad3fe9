// Cassini (family 5). Only its record check is built so far: the set-ups
// refuse its records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckCassini(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestM(r), TestY0(r), TailT(r, ellipse, false)});
}

}  // namespace

const ProjectionFamily kCassini = {CheckCassini, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
