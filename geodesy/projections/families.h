// The projection families built so far; the frame's dispatch table names
// them by family number.
#pragma once

#include "geodesy/projection_block.h"

namespace llne {

extern const ProjectionFamily kTransverseMercator;        // 34: scale factor of the module
extern const ProjectionFamily kTransverseMercatorK9996;   // 50, 51: scale factor 0.9996
extern const ProjectionFamily kUniversalTransverseMercator;  // 35

}  // namespace llne
