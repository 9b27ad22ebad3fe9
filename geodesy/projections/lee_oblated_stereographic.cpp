// Lee oblated stereographic (family 17): fixed centre 165 W, 10 S on the
// sphere. Only its record check is built so far: the set-ups refuse its
// records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckLeeOblatedStereographic(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestMeridianIs(r, -165), TestLat0Is(r, -10), TestE0(ellipse), TailS(r)});
}

}  // namespace

const ProjectionFamily kLeeOblatedStereographic = {CheckLeeOblatedStereographic, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
