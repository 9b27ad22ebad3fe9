// The ellipsoid series that several families share: the meridian distance
// M(phi) = a (e0 phi - e1 sin 2phi + e2 sin 4phi - e3 sin 6phi) and the
// footpoint latitude of the inverses, the latitude whose meridian distance
// is mu (the rectifying latitude) times a e0,
// phi1 = mu + J1 sin 2mu + J2 sin 4mu + J3 sin 6mu + J4 sin 8mu, with
// e1' = (1 - sqrt(1 - e^2)) / (1 + sqrt(1 - e^2)).
#pragma once

#include <cmath>

#include "geodesy/projection_block.h"
#include "geodesy/trig.h"

namespace llne::footpoint {

// Coefficients e0 to e3 of the meridian distance.
struct MeridianSeries {
  double e0, e1, e2, e3;
};

inline MeridianSeries MeridianCoefficients(const LLNE_PARAMS* p) {
  const double e2 = p->slot[kEcc2], e4 = p->slot[kEcc4], e6 = p->slot[kEcc6];
  MeridianSeries s;
  s.e0 = 1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256;
  s.e1 = 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024;
  s.e2 = 15 * e4 / 256 + 45 * e6 / 1024;
  s.e3 = 35 * e6 / 3072;
  return s;
}

// k2 sin 2x + k4 sin 4x + k6 sin 6x from sin x and cos x, with
// sin 4x = 2 sin 2x cos 2x and sin 6x = sin 2x (3 - 4 sin^2 2x): one sine
// and cosine per point instead of three sines, and a short chain of
// products after them.
inline double SineSeries(double sin_x, double cos_x, double k2, double k4, double k6) {
  const double s2 = 2 * sin_x * cos_x;
  const double c2 = (cos_x - sin_x) * (cos_x + sin_x);
  return s2 * (k2 + 2 * k4 * c2 + k6 * (3 - 4 * s2 * s2));
}

// Meridian distance from the equator to latitude phi (radians), metres,
// with sin phi and cos phi at hand.
inline double MeridianDistance(double a, const MeridianSeries& s, double phi, double sin_phi, double cos_phi) {
  return a * (s.e0 * phi - SineSeries(sin_phi, cos_phi, s.e1, -s.e2, s.e3));
}
inline double MeridianDistance(double a, const MeridianSeries& s, double phi) {
  double sin_phi, cos_phi;
  SinCos(phi, &sin_phi, &cos_phi);
  return MeridianDistance(a, s, phi, sin_phi, cos_phi);
}

// Writes e0 to e3 into four slots from e0_slot and returns them.
inline MeridianSeries StoreSeries(LLNE_PARAMS* p, int e0_slot) {
  const MeridianSeries s = MeridianCoefficients(p);
  p->slot[e0_slot] = s.e0;
  p->slot[e0_slot + 1] = s.e1;
  p->slot[e0_slot + 2] = s.e2;
  p->slot[e0_slot + 3] = s.e3;
  return s;
}

// Writes e0 to e3 into four slots from e0_slot and M0, the meridian
// distance of the origin latitude geo_y0, into m0_slot.
inline void StoreMeridian(LLNE_PARAMS* p, int e0_slot, int m0_slot) {
  const MeridianSeries s = StoreSeries(p, e0_slot);
  p->slot[m0_slot] = MeridianDistance(p->slot[kSemiMajor], s, p->slot[kY0]);
}

// The meridian distance of phi with e0 to e3 from four slots from e0_slot.
inline double Meridian(const LLNE_PARAMS* p, int e0_slot, double phi) {
  const MeridianSeries s{p->slot[e0_slot], p->slot[e0_slot + 1], p->slot[e0_slot + 2], p->slot[e0_slot + 3]};
  return MeridianDistance(p->slot[kSemiMajor], s, phi);
}

// e1' and the footpoint coefficients J1 to J4 of the block's ellipsoid.
struct FootpointSeries {
  double e1, j1, j2, j3, j4;
};
inline FootpointSeries FootpointCoefficients(const LLNE_PARAMS* p) {
  const double root = std::sqrt(1 - p->slot[kEcc2]);
  const double e1 = (1 - root) / (1 + root);
  const double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_2 * e1_2;
  return {e1, 3 * e1 / 2 - 27 * e1_3 / 32, 21 * e1_2 / 16 - 55 * e1_4 / 32, 151 * e1_3 / 96, 1097 * e1_4 / 512};
}

// Writes e1' into slot `slot` and J1 to J4 into the four slots after it.
inline void Store(LLNE_PARAMS* p, int slot) {
  const FootpointSeries f = FootpointCoefficients(p);
  p->slot[slot] = f.e1;
  p->slot[slot + 1] = f.j1;
  p->slot[slot + 2] = f.j2;
  p->slot[slot + 3] = f.j3;
  p->slot[slot + 4] = f.j4;
}

// The footpoint latitude of mu with J1 to J4 from slots j1_slot onwards.
inline double Latitude(const LLNE_PARAMS* p, int j1_slot, double mu) {
  const double* s = p->slot;
  return mu + s[j1_slot] * std::sin(2 * mu) + s[j1_slot + 1] * std::sin(4 * mu) + s[j1_slot + 2] * std::sin(6 * mu) +
         s[j1_slot + 3] * std::sin(8 * mu);
}

}  // namespace llne::footpoint
