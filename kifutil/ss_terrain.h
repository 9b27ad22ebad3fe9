// Combining a side-scan mosaic with a terrain surface into a two-channel
// strip file on the terrain's grid: the steps of Merge_SS_SB.
#pragma once

#include "kifutil/merge_inputs.h"
#include "platform/base/win_types.h"

namespace kifutil {

// 1 when the two records carry the same georeference; 0 after a box.
int CheckSameProjection(const KIF_MERGE_ITEM* sideScan, const KIF_MERGE_ITEM* terrain);

// The combined output's record from the terrain's: two channels, kind 10,
// an empty running range. 0.
int InitSsSbItem(KIF_MERGE_ITEM* merged, const KIF_MERGE_ITEM* terrain);

// Creates the two-channel output (terrain channel, then side-scan channel).
// 0; 1 (no box) when a cell size is not positive; -1 after a box.
int CreateSsSbKif(HWND progress, const char* path, KIF_MERGE_ITEM* merged);

// Refuses, before the output is made, inputs whose rows the fill could not
// read where it reads them (CheckInputRows): the terrain under the output's
// cells, the side scan nearest their centres. 0, or -1 after a box.
int CheckSsSbInputs(HANDLE sideScanFile, const KIF_MERGE_ITEM* sideScan, HANDLE terrainFile,
                    const KIF_MERGE_ITEM* terrain, const KIF_MERGE_ITEM& merged);

// Fills the output over the merged extent: channel 1 the terrain value and
// channel 2 the side-scan value where both hold data, else 0 in both; the
// written terrain values' range is tracked in `merged`. 0 or -1 after a box.
int FillSsSbKif(HWND progress, HANDLE output, KIF_MERGE_ITEM* merged, HANDLE sideScanFile,
                const KIF_MERGE_ITEM* sideScan, HANDLE terrainFile, const KIF_MERGE_ITEM* terrain);

}  // namespace kifutil
