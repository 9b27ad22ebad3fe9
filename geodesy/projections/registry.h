// The family registry: the family of a family number (geo_proj_code / 100).
#pragma once

#include <cstdint>

#include "geodesy/projection_block.h"

namespace llne {

// The family entered under a number, or nullptr for a number without one.
const ProjectionFamily* FindFamily(std::int32_t family);

// The same, for a family whose routines are built; nullptr otherwise.
const ProjectionFamily* FindProjectingFamily(std::int32_t family);

}  // namespace llne
