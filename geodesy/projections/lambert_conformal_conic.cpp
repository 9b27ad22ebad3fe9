// Lambert conformal conic (family 16) and the French Lambert zones (37 to 41,
// 47 to 49). Only its record check is built so far: the set-ups refuse its
// records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {

const ProjectionFamily kLambertConformalConic = {
    check::CheckParallelsMeridianOrigin, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
