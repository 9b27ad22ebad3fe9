// Gnomonic (family 13). Only its record check is built so far: the set-ups
// refuse its records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckGnomonic(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestM(r), TestL0(r), TestE0(ellipse), TailS(r)});
}

}  // namespace

const ProjectionFamily kGnomonic = {CheckGnomonic, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
