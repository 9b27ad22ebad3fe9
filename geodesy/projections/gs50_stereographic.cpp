// 50-state stereographic (family 14): fixed centre 120 W, 45 N on NAD 1927.
// Only its record check is built so far: the set-ups refuse its records as an
// invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckGs50Stereographic(const GEO_REC* r, int, int) {
  using namespace check;
  return First({TestMeridianIs(r, -120), TestLat0Is(r, 45), TailN(r)});
}

}  // namespace

const ProjectionFamily kGs50Stereographic = {CheckGs50Stereographic, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
