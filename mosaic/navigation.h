// Navigation of pings: the check of an input file's header, the direct path
// (a ping positioned by its own position and heading) and the filtered path
// (fixes gated, smoothed by the Kalman filter library and interpolated for
// pings kept in a short store), the pitch shift, the terrain-model position
// and the channel geometry of a ping.
//
// A ping is a whole XVF ping record: the 256-byte ping header, then per
// channel a 64-byte channel header and its samples. Its NumBytesThisRecord
// is taken as the size of the buffer; every channel header and every sample
// read lies within it.
//
// Results: 0; 11 or 16 for an input header that cannot be used; 12 no
// position or heading, or a rejected fix; 13 unusable channel geometry or a
// malformed record.
#pragma once

#include <cstdint>

#include "mosaic/mosaic_run_state.h"

namespace mosaic {

// Checks the input file's header and takes its channel layout into the
// context.
int ParseXvfFileHeader(const XVF_FILE_HEADER* header, MosaicContext* ctx, const MOSAIC_SETUP* settings);

// Ends the filter and frees the ping store; with `init` starts the filtered
// navigation afresh with a new filter.
int ResetNavigation(MosaicContext* ctx, int init);

// Positions `ping` by its own position and heading into ctx->entry. The
// port and starboard sample pointers point into `ping` (null when the
// record has no such channel).
int NavigatePingDirect(const XVF_FILE_HEADER* header, const std::uint8_t* ping, MosaicContext* ctx,
                       const BATHY_DATA* bathy, const MOSAIC_SETUP* settings, const std::uint8_t** port,
                       const std::uint8_t** starboard);

// Takes the ping's position as a navigation fix and stores a copy of the
// ping for NavigatePingFiltered.
int FilterNavigation(const XVF_FILE_HEADER* header, const std::uint8_t* ping, MosaicContext* ctx,
                     const MOSAIC_SETUP* settings);

// Gates and smooths one fix (x, y in mosaic units, heading in degrees or 0
// when unknown). When the recording has no time stamps the fix gets a made-up
// time, which is returned in *stamp with *stamped set, for the stored copy of
// the ping; the ping itself is never written.
int UpdateNavFixes(MosaicContext* ctx, double x, double y, double heading, const std::uint8_t* ping,
                   std::uint32_t* stamp, bool* stamped);

// Positions the oldest stored ping that lies within the span of the fixes
// into ctx->entry; the sample pointers point into its stored copy.
int NavigatePingFiltered(const XVF_FILE_HEADER* header, MosaicContext* ctx, const BATHY_DATA* bathy,
                         const MOSAIC_SETUP* settings, const std::uint8_t** port, const std::uint8_t** starboard);

// Shifts (x, y) along the heading for the sonar's pitch and fills the entry's
// position, heading and altitude.
int AlongTrackShift(double x, double y, double altitude, double heading, double pitch, double yaw,
                    PING_BATCH_ENTRY* entry);

// Roll-pitch-yaw rotation (radians) and its product with a vector.
void RotationMatrix(double roll, double pitch, double yaw, double m[3][3]);
void MatrixVectorMultiply(const double m[3][3], const double v[3], double out[3]);

// The smoothed pitch of each path, kept across runs; 0 means none yet.
struct PitchSmoothing {
  double direct = 0;
  double filtered = 0;
};
PitchSmoothing& PitchSmoothingValues();

}  // namespace mosaic
