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

}  // namespace geodesy_test
