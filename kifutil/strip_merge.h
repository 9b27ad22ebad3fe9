// The row loops of the strip merge and of the difference: one input merged
// into an open output, and the overlap of two inputs.
#pragma once

#include "kifutil/merge_inputs.h"
#include "platform/base/win_types.h"

namespace kifutil {

// Merges the input's cells that lie inside the merged extent into the open
// strip output, row by row, with operation `op` (range tracked in
// `merged`). 0 (also when they do not meet) or -1 after a box.
int MergeInputIntoKif(HWND progress, HANDLE output, KIF_MERGE_ITEM* merged, HANDLE inputFile,
                      const KIF_MERGE_ITEM* input, int op);

// Narrows the merged extent to the overlap of the two inputs (and of the
// merged extent itself), which must hold at least one cell with data in
// both. 0 or -1 after a box ("Image files do not overlapp" when they share
// no such cell).
int ComputeKifDifference(HANDLE first, HANDLE second, const KIF_MERGE_ITEM inputs[2], KIF_MERGE_ITEM* merged);

}  // namespace kifutil
