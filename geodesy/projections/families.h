// The projection families, one object each, defined in the family's own file
// in this folder. The registry (registry.cpp) enters each under its family
// number or numbers. Kept in alphabetical order.
#pragma once

#include "geodesy/projection_block.h"

namespace llne {

extern const ProjectionFamily kAlbersEqualAreaConic;
extern const ProjectionFamily kAzimuthalEquidistant;
extern const ProjectionFamily kBipolarObliqueConicConformal;
extern const ProjectionFamily kBonne;
extern const ProjectionFamily kBritishGrid;             // transverse Mercator, scale 0.999601272
extern const ProjectionFamily kCassini;
extern const ProjectionFamily kCylindricalEqualArea;
extern const ProjectionFamily kEckertIV;
extern const ProjectionFamily kEckertVI;
extern const ProjectionFamily kEquidistantConic;
extern const ProjectionFamily kEquidistantCylindrical;
extern const ProjectionFamily kGeneralPerspectiveTilted;
extern const ProjectionFamily kGeneralPerspectiveVertical;
extern const ProjectionFamily kGnomonic;
extern const ProjectionFamily kGs50Stereographic;
extern const ProjectionFamily kLambertAzimuthalEqualArea;
extern const ProjectionFamily kLambertConformalConic;
extern const ProjectionFamily kLeeOblatedStereographic;
extern const ProjectionFamily kMercator;
extern const ProjectionFamily kMillerCylindrical;
extern const ProjectionFamily kMillerOblatedStereographic;
extern const ProjectionFamily kModifiedPolyconic;
extern const ProjectionFamily kModifiedStereographicConformal48;
extern const ProjectionFamily kModifiedStereographicConformalAlaska;
extern const ProjectionFamily kModifiedTransverseMercator;
extern const ProjectionFamily kMollweide;
extern const ProjectionFamily kNotProjected;
extern const ProjectionFamily kObliqueMercator;
extern const ProjectionFamily kOrthographic;
extern const ProjectionFamily kPolyconic;
extern const ProjectionFamily kRdProjection;
extern const ProjectionFamily kSinusoidal;
extern const ProjectionFamily kStatePlane;
extern const ProjectionFamily kStereographic;
extern const ProjectionFamily kTransverseMercator;        // scale factor of the module
extern const ProjectionFamily kTransverseMercatorK9996;   // scale factor 0.9996
extern const ProjectionFamily kUniversalTransverseMercator;
extern const ProjectionFamily kVanDerGrinten;

}  // namespace llne
