// Mollweide (family 25). Only its record check is built so far: the set-ups
// refuse its records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckMollweide(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestE0(ellipse), TestM(r), TailS(r)});
}

}  // namespace

const ProjectionFamily kMollweide = {CheckMollweide, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
