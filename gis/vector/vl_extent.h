// Label files: the extent that the label texts cover when drawn, and the
// label nearest to a point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"

// Placement flags of a label record.
namespace vec {
inline constexpr std::uint32_t kLabelFitted = 0x80000000u;   // stretched to (x2, y2)
inline constexpr std::uint32_t kLabelCurved = 0x40000000u;   // along an arc about (cx, cy)
inline constexpr std::uint32_t kLabelCounterClockwise = 0x20000000u;
inline constexpr std::uint32_t kLabelLeft = 0x8000;
inline constexpr std::uint32_t kLabelCentre = 0x4000;
inline constexpr std::uint32_t kLabelRight = 0x2000;
inline constexpr std::uint32_t kLabelTop = 0x1000;
inline constexpr std::uint32_t kLabelBaseline = 0x0800;
inline constexpr std::uint32_t kLabelBottom = 0x0400;
}  // namespace vec

// The label nearest to a point (VL_SNAP).
struct VL_SNAP_REC {
  int number;    // 1-based label number
  int offset;    // record offset
  int text;      // text length
  double x;      // anchor
  double y;
  double distance;
};
static_assert(sizeof(VL_SNAP_REC) == 40 && offsetof(VL_SNAP_REC, x) == 16 && offsetof(VL_SNAP_REC, distance) == 32);

extern "C" {

// Recomputes the label file's extent from the boxes its live texts cover
// when drawn in their fonts, sizes, angles and placements (labels with a
// height above 0 and below 1,000,000). The records are not changed: only
// the header is written, once every label has been read and measured, so a
// refusal leaves the file as it was. 0, -51, -52, -53 (also: a GEO_REC
// projection type other than 0, 1 or 2), -3 (no drawing context or no text
// measurement), -81 (a font cannot be made), -1, -2.
KRV_API int VL_LIMIT(const char* labelPath);

// The live label (colour below 0x2000000) whose anchor is nearest to
// (x, y): 1 with it in *out, 0 when there is none (*out zeroed); -51, -52,
// -53, -1, -2.
KRV_API int VL_SNAP(VL_SNAP_REC* out, const char* labelPath, double x, double y);

}  // extern "C"
