// RD projection (family 42). Only its record check is built so far: the set-
// ups refuse its records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {

const ProjectionFamily kRdProjection = {check::CheckMeridianOrigin, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
