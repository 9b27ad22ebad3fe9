// The family registry: the family of a family number (geo_proj_code / 100).
#pragma once

#include <array>
#include <cstdint>

#include "geodesy/projection_block.h"

namespace llne {

// The family entered under a number, or nullptr for a number without one.
const ProjectionFamily* FindFamily(std::int32_t family);

// Family numbers run from 0 to 51.
inline constexpr int kFamilyNumbers = 52;

// The families by number (nullptr where a number has none).
extern const std::array<const ProjectionFamily*, kFamilyNumbers> kFamiliesByNumber;

// The family entered under a number, for a family whose routines are built;
// nullptr otherwise. Inline: the point routines look it up on every point.
inline const ProjectionFamily* FindProjectingFamily(std::int32_t family) {
  const ProjectionFamily* f =
      family >= 0 && family < kFamilyNumbers ? kFamiliesByNumber[static_cast<std::size_t>(family)] : nullptr;
  return f != nullptr && f->init_forward != nullptr ? f : nullptr;
}

}  // namespace llne
