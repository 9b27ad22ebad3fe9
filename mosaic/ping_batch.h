// Ping resampling and batching: each positioned ping is resampled from sonar
// samples to mosaic pixels (half a cell apart), its map footprint is added to
// the batch's box, and it is appended to the fill batch. A full batch is
// swapped with the processed batch, ordered along the mean heading and handed
// to the painter's window; its last ping is carried into the next batch.
#pragma once

#include <cstdint>

#include "mosaic/mosaic_run_state.h"

namespace mosaic {

// Clears the run context for a new run, takes the run's settings and
// creates the named event. 0, or 8 without an event.
int ResetMosaicContext(MosaicRun* run);

// Allocates the grid and batch buffers for the geometry of the current ping
// (nothing when they are allocated). 0, or 3 when memory is short.
int AllocPingBuffers(MosaicContext* ctx, const MOSAIC_SETUP* settings);
void FreePingBuffers(MosaicContext* ctx);

// Resamples one ping into `out` (length L). `in_count` is the number of
// samples each side pointer holds; sides that are needed but null give 0s.
int ResamplePing(const std::uint8_t* port, const std::uint8_t* starboard, int sides, float ratio, std::uint8_t* out,
                 int length, int sixteen_bit, int in_count);

// Adds the map footprint of a ping to `box` (starting a new box when
// *first_footprint is 1). 0, or 1 when the ping has no usable footprint.
int ComputePingFootprint(float beam_angle, const PING_BATCH_ENTRY* entry, BatchBox* box,
                         std::int16_t* first_footprint, const MOSAIC_SETUP* settings);

// Appends the positioned ping (ctx->entry) to the fill batch, or marks the
// batch full when it does not fit.
int AddPingToBatch(MosaicContext* ctx, const BATHY_DATA* bathy, const MOSAIC_SETUP* settings,
                   const std::uint8_t* port, const std::uint8_t* starboard);

int CarryOverLastPing(MosaicContext* ctx, const MOSAIC_SETUP* settings);
int SortBatchAlongTrack(MosaicContext* ctx);
int CompareSortKeys(const void* a, const void* b);
void SwapPingBuffers(MosaicContext* ctx);

// Hands a full (state 1) or flushed (state 3) batch to the painter's window:
// a full batch is posted and the current ping starts the next batch; a
// flushed batch is sent, so the call returns once it is painted.
int FlushBatch(HWND geo_window, MosaicContext* ctx, const BATHY_DATA* bathy, const MOSAIC_SETUP* settings,
               const std::uint8_t* port, const std::uint8_t* starboard);

// Reads the header of the entry at `offset` of a batch buffer.
PING_BATCH_ENTRY EntryAt(const std::uint8_t* batch, std::int32_t offset);

}  // namespace mosaic
