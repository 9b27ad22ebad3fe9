// The forward and inverse block of a record, prepared by LL_NE_DATA.
#pragma once

#include <gtest/gtest.h>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"

namespace geodesy_test {

struct Blocks {
  LLNE_PARAMS fwd, inv;
};

inline Blocks Prepare(const GEO_REC& r) {
  Blocks b;
  EXPECT_EQ(LL_NE_DATA(&r, &b.fwd, &b.inv), 0);
  return b;
}

}  // namespace geodesy_test
