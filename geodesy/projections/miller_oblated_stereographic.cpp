// Miller oblated stereographic (family 20): fixed centre 20 E, 18 N on the
// sphere. Only its record check is built so far: the set-ups refuse its
// records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckMillerOblatedStereographic(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestE0(ellipse), TestMeridianIs(r, 20), TestLat0Is(r, 18), TailS(r)});
}

}  // namespace

const ProjectionFamily kMillerOblatedStereographic = {
    CheckMillerOblatedStereographic, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
