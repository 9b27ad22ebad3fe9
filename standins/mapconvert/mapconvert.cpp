// Point conversion between two georeferences through longitude and latitude.
#include "standins/mapconvert/mapconvert.h"

#include <atomic>

#include "geodesy/datum.h"

namespace {

constexpr int kGeographic = 1;
constexpr int kProjected = 2;

// Only the source's inverse block and the target's forward block are used; the other two are
// accepted so that callers can pass each record's full pair.
int BuiltInGeoConvert(double x, double y, const GEO_REC* from, const LLNE_PARAMS* fromForward,
                      const LLNE_PARAMS* fromInverse, double* X, double* Y, const GEO_REC* to,
                      const LLNE_PARAMS* toForward, const LLNE_PARAMS* toInverse) {
  (void)fromForward;
  (void)toInverse;
  if (from == nullptr || to == nullptr || X == nullptr || Y == nullptr) return -6;
  // This comes before the type and block checks, so equal records give 0 even when their type is
  // unsupported or their blocks are null.
  if (Geo_Rec_Cmp(from, to) == 0) {
    *X = x;
    *Y = y;
    return 0;
  }
  const int from_type = from->geo_proj_type;
  const int to_type = to->geo_proj_type;
  if ((from_type != kGeographic && from_type != kProjected) || (to_type != kGeographic && to_type != kProjected))
    return -6;
  // A block is required only on a projected side; a geographic record may come with null blocks.
  if ((from_type == kProjected && fromInverse == nullptr) || (to_type == kProjected && toForward == nullptr))
    return -6;

  // The conversions keep scratch values in their block: work on copies so
  // that the caller's blocks stay as they are.
  double lonlat[2] = {x, y};
  if (from_type == kProjected) {
    LLNE_PARAMS inverse = *fromInverse;
    const double en[2] = {x, y};
    if (int r = NE_2_LL(lonlat, en, &inverse); r != 0) return r;
  }
  // The target comes first in the argument list, and the shift changes lonlat in place.
  if (int r = LL_Datum_Shift2(to, from, lonlat); r != 0) return r;
  // For a geographic target the shifted longitude and latitude are already the result. X and Y are
  // written only after the last step that can fail.
  double out[2] = {lonlat[0], lonlat[1]};
  if (to_type == kProjected) {
    LLNE_PARAMS forward = *toForward;
    if (int r = LL_2_NE(out, lonlat, &forward); r != 0) return r;
  }
  *X = out[0];
  *Y = out[1];
  return 0;
}

std::atomic<GeoConvertFunction> g_replacement{nullptr};

}  // namespace

extern "C" {

KRV_MAPCONVERT_API int GeoConvert(double x, double y, const GEO_REC* from, const LLNE_PARAMS* fromForward,
                                  const LLNE_PARAMS* fromInverse, double* X, double* Y, const GEO_REC* to,
                                  const LLNE_PARAMS* toForward, const LLNE_PARAMS* toInverse) {
  // Loaded once, so that the null test and the call see the same pointer even if another thread
  // swaps it in between.
  GeoConvertFunction f = g_replacement.load();
  if (f == nullptr) f = BuiltInGeoConvert;
  return f(x, y, from, fromForward, fromInverse, X, Y, to, toForward, toInverse);
}

KRV_MAPCONVERT_API GeoConvertFunction GeoConvertSetFunctionForTesting(GeoConvertFunction function) {
  return g_replacement.exchange(function);
}

KRV_MAPCONVERT_API GeoConvertFunction GeoConvertBuiltInFunction(void) { return BuiltInGeoConvert; }

}  // extern "C"
