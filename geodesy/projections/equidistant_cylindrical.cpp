// Equidistant cylindrical (family 8), on the sphere of geo_radius whatever
// the ellipse code, true to scale along the standard parallel
// geo_parallel1. Every point projects.
#include <cmath>

#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/projections/world_setup.h"

namespace llne {
namespace {

constexpr int kInvParallelRadius = 5;  // R cos phi1

int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  p->slot[kInvParallelRadius] = p->slot[kRadius] * std::cos(p->slot[kParallel1]);
  return 0;
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const double r = p->slot[kRadius];
  out_en[0] = r * pt.dlam_w * std::cos(p->slot[kParallel1]);
  out_en[1] = r * pt.phi;
  return 0;
}

// A parallel of radius 0 gives longitude 0; without a radius the latitude
// is not a number, which the frame reports.
void Inverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  const double r = p->slot[kRadius];
  const double rc = p->slot[kInvParallelRadius];
  *lat_deg = r != 0 ? northing / r * kRadToDeg : NAN;
  *lon_deg = rc != 0 ? (easting / rc + p->slot[kMeridian]) * kRadToDeg : 0;
}

}  // namespace

const ProjectionFamily kEquidistantCylindrical = {check::CheckMeridianParallelSphere, world::ForwardSetUp, InverseSetUp,
                                                  Forward, Inverse};

}  // namespace llne
