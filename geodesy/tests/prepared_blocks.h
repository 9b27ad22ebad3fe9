// The forward and inverse block of a record, prepared by LL_NE_DATA, and a
// plain projected record to start from.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"

namespace geodesy_test {

struct Blocks {
  LLNE_PARAMS fwd, inv;
};

// A projected record with every other field zero.
inline GEO_REC Blank() {
  GEO_REC r;
  std::memset(&r, 0, sizeof r);
  r.geo_proj_type = 2;
  return r;
}

// A projected record of a code and central meridian on the earth's radius,
// every other field zero.
inline GEO_REC Record(int code, double meridian = 0) {
  GEO_REC r = Blank();
  r.geo_proj_code = code;
  r.geo_meridian = meridian;
  r.geo_radius = 6378137.0;
  return r;
}

inline Blocks Prepare(const GEO_REC& r) {
  Blocks b;
  EXPECT_EQ(LL_NE_DATA(&r, &b.fwd, &b.inv), 0);
  return b;
}

// The status and the two coordinates of one conversion.
struct Result {
  int code;
  double v[2];
};
inline Result Forward(Blocks& b, double lon, double lat) {
  const double ll[2] = {lon, lat};
  Result r{};
  r.code = LL_2_NE(r.v, ll, &b.fwd);
  return r;
}
inline Result Inverse(Blocks& b, double e, double n) {
  const double en[2] = {e, n};
  Result r{};
  r.code = NE_2_LL(r.v, en, &b.inv);
  return r;
}

// A cone's fitted forward against the same block with its windows closed
// (`general`): on a grid of 41 x 81 points, 180 degrees of longitude about
// the meridian -96 and 80 degrees of latitude about `middle` (clamped to
// +-`lat_limit`), the result codes are the same and the places within 5e-9 m.
inline void ExpectFittedForwardMatchesGeneral(LLNE_PARAMS fitted, LLNE_PARAMS general, double middle,
                                              double lat_limit, double p1) {
  for (int i = 0; i < 41 * 81; ++i) {
    const double ll[2] = {-96 - 90 + 180 * (i % 41) / 40.0,
                          std::fmax(-lat_limit, std::fmin(lat_limit, middle - 40 + 80 * (i / 41) / 80.0))};
    double got[2], want[2];
    const int code = LL_2_NE(got, ll, &fitted);
    ASSERT_EQ(code, LL_2_NE(want, ll, &general)) << ll[0] << " " << ll[1];
    if (code != 0) continue;
    EXPECT_NEAR(got[0], want[0], 5e-9) << ll[0] << " " << ll[1] << " " << p1;
    EXPECT_NEAR(got[1], want[1], 5e-9) << ll[0] << " " << ll[1] << " " << p1;
  }
}

}  // namespace geodesy_test
