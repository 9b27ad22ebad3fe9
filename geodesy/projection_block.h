// Inside the projection blocks: slot numbers of the fields common to every
// family, access to the int32 fields, and the per-family routines that the
// frame dispatches to. Internal to krv_llne.
#pragma once

#include <cstdint>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "platform/base/le.h"

namespace llne {

inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kQuarterPi = 0.7853981633974483;

// Slots written by the common set-up steps (and the family branch for
// scale_factor, origin_lat_deg and meridian_deg). All other slots belong to
// the family: 0, 5-43, 45, 69-73.
enum Slot : int {
  kEcc4 = 1,
  kEcc6 = 2,
  kEcc = 3,
  kEccP2 = 4,
  kEllipseAndZone = 44,  // int32 ellipse code, int32 geo_zone
  kSemiMajor = 46,
  kFamily = 47,          // int32
  kScaleFactor = 48,
  kEcc2 = 49,
  kRadius = 50,
  kMeridian = 51,
  kParallel1 = 52,
  kParallel2 = 53,
  kLat0 = 54,
  kY0 = 55,
  kLatLine1 = 56,
  kLatLine2 = 57,
  kLonLine1 = 58,
  kLonLine2 = 59,
  kPerspective = 60,
  kCenterHeight = 61,
  kTilt = 62,
  kAzimuth = 63,
  kHeight = 64,
  kFlag = 65,            // int32
  kDatum = 66,           // int32
  kOriginLatDeg = 67,
  kMeridianDeg = 68,
};

// An int32 field fills the first half of its slot (slot 44 uses both halves).
inline std::int32_t GetInt(const LLNE_PARAMS* p, int slot, int half = 0) {
  return le::i32(p, static_cast<std::size_t>(slot) * 8 + static_cast<std::size_t>(half) * 4);
}
inline void SetInt(LLNE_PARAMS* p, int slot, std::int32_t v, int half = 0) {
  le::put(p, static_cast<std::size_t>(slot) * 8 + static_cast<std::size_t>(half) * 4, v);
}
inline std::int32_t EllipseCode(const LLNE_PARAMS* p) { return GetInt(p, kEllipseAndZone, 0); }
inline std::int32_t Zone(const LLNE_PARAMS* p) { return GetInt(p, kEllipseAndZone, 1); }
inline std::int32_t Family(const LLNE_PARAMS* p) { return GetInt(p, kFamily); }

// Set-up results of the family branches.
inline constexpr int kBadProjection = -1;
inline constexpr int kBadEllipse = -2;
inline constexpr int kBadZone = -3;
inline constexpr int kBadDatum = -4;
inline constexpr int kBadAspect = -5;

// One point handed to a family's forward routine.
struct ForwardPoint {
  double lon_deg;  // the input as given
  double lat_deg;
  double lam;      // radians
  double phi;
  double dlam;     // longitude minus the central meridian, radians
  double dlam_w;   // the same wrapped into [-pi, pi]
};

// A family: its record check and its four routines. The check runs after
// the type and name tests of Geo_Rec_Check and gives 0 or the ordinal of the
// first field that fails. A set-up runs after the common steps and returns 0
// or a set-up result; a forward routine writes (easting, northing) and
// returns 0 or its point result; an inverse routine gives longitude and
// latitude in degrees, which the frame then normalises. A family whose
// routines are not built yet has none (all four null): the set-ups refuse
// its records as an invalid projection code. A family without a check
// routine has records that Geo_Rec_Check refuses.
struct ProjectionFamily {
  int (*check_record)(const GEO_REC* rec, int family, int ellipse);
  int (*init_forward)(const GEO_REC* rec, LLNE_PARAMS* block);
  int (*init_inverse)(const GEO_REC* rec, LLNE_PARAMS* block);
  int (*forward)(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* block);
  void (*inverse)(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* block);
};

// A set-up with nothing to add to the common steps.
inline int NoFamilySetUp(const GEO_REC*, LLNE_PARAMS*) { return 0; }

}  // namespace llne

namespace llne {

// The two set-ups: the common steps, then the family branch. 0, or -1 to -5
// (projection code, ellipse code, zone, datum, aspect).
int LL_NE_Init_Forward(const GEO_REC* rec, LLNE_PARAMS* block);
int LL_NE_Init_Inverse(const GEO_REC* rec, LLNE_PARAMS* block);

}  // namespace llne
