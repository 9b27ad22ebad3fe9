// The family registry: one row per family number, in the order of the
// numbers. A new family is one file in this folder (its check and routines,
// see utm.cpp) and its rows here.
#include "geodesy/projections/registry.h"

#include <array>

#include "geodesy/projections/families.h"

namespace llne {
namespace {

struct FamilyRow {
  int number;
  const ProjectionFamily* family;
};

constexpr FamilyRow kRows[] = {
    {0, &kNotProjected},
    {1, &kAlbersEqualAreaConic},
    {2, &kAzimuthalEquidistant},
    {3, &kBipolarObliqueConicConformal},
    {4, &kBonne},
    {5, &kCassini},
    {6, &kCylindricalEqualArea},
    {7, &kEquidistantConic},
    {8, &kEquidistantCylindrical},
    {9, &kEckertIV},
    {10, &kEckertVI},
    {11, &kGeneralPerspectiveTilted},
    {12, &kGeneralPerspectiveVertical},
    {13, &kGnomonic},
    {14, &kGs50Stereographic},
    {15, &kLambertAzimuthalEqualArea},
    {16, &kLambertConformalConic},
    {17, &kLeeOblatedStereographic},
    {18, &kMercator},
    {19, &kMillerCylindrical},
    {20, &kMillerOblatedStereographic},
    {21, &kModifiedPolyconic},
    {22, &kModifiedStereographicConformal48},
    {23, &kModifiedStereographicConformalAlaska},
    {24, &kModifiedTransverseMercator},
    {25, &kMollweide},
    {26, &kObliqueMercator},
    {27, &kOrthographic},
    {28, &kPolyconic},
    {29, &kSinusoidal},
    {30, &kStatePlane},
    {31, &kStatePlane},
    {32, &kStatePlane},
    {33, &kStereographic},
    {34, &kTransverseMercator},
    {35, &kUniversalTransverseMercator},
    {36, &kVanDerGrinten},
    {37, &kLambertConformalConic},
    {38, &kLambertConformalConic},
    {39, &kLambertConformalConic},
    {40, &kLambertConformalConic},
    {41, &kLambertConformalConic},
    {42, &kRdProjection},
    {43, &kBritishGrid},
    {44, &kBritishGrid},
    {45, &kBritishGrid},
    {47, &kLambertConformalConic},
    {48, &kLambertConformalConic},
    {49, &kLambertConformalConic},
    {50, &kTransverseMercatorK9996},
    {51, &kTransverseMercatorK9996},
};

// The rows by number, for a lookup without search on every point. A
// number entered twice, or out of range, stops the build.
constexpr std::array<const ProjectionFamily*, kFamilyNumbers> IndexRows() {
  std::array<const ProjectionFamily*, kFamilyNumbers> index{};
  for (const FamilyRow& row : kRows) {
    if (row.number < 0 || row.number >= kFamilyNumbers || index[row.number] != nullptr) throw "bad family row";
    index[row.number] = row.family;
  }
  return index;
}

}  // namespace

constexpr std::array<const ProjectionFamily*, kFamilyNumbers> kFamiliesByNumber = IndexRows();

const ProjectionFamily* FindFamily(std::int32_t family) {
  return family >= 0 && family < kFamilyNumbers ? kFamiliesByNumber[static_cast<std::size_t>(family)] : nullptr;
}

}  // namespace llne
