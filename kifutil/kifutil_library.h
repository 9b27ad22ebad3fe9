// Library-wide services of kifutil: its module handle, its string table and
// the message box through which its operations report a failure.
#pragma once

#include "platform/base/win_types.h"

namespace kifutil {

// String ids of the library's table.
inline constexpr int kCaptionRecords = 1;      // "Kifutil functions"
inline constexpr int kStrReadFailed = 2;
inline constexpr int kStrBadFormat = 3;
inline constexpr int kStrWriteFailed = 4;
inline constexpr int kStrNoMemory = 5;
inline constexpr int kStrNoData = 6;
inline constexpr int kStrOpenFailed = 8;
inline constexpr int kStrUnknownType = 9;
inline constexpr int kCaptionMerge = 10;       // "Merge Functions"
inline constexpr int kCaptionDifference = 16;  // "Computing File difference"

// Shows the text of `stringId` under the caption `captionId` with the error
// icon and an OK button, no owner window; returns -1. A negative pending
// result (already reported) is returned unchanged without a box.
int ReportFailure(int pending, int captionId);

}  // namespace kifutil
