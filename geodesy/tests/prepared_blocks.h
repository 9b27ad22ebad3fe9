// The forward and inverse block of a record, prepared by LL_NE_DATA, and a
// plain projected record to start from.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"

namespace geodesy_test {

struct Blocks {
  LLNE_PARAMS fwd, inv;
};

// A projected record of a code and central meridian on the earth's radius,
// every other field zero.
inline GEO_REC Record(int code, double meridian = 0) {
  GEO_REC r;
  std::memset(&r, 0, sizeof r);
  r.geo_proj_type = 2;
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

}  // namespace geodesy_test
