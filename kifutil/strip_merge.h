// The row loops of the strip merge and of the difference: one input merged
// into an open output, and the overlap of two inputs.
#pragma once

#include <string>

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

// What a merge driver writes into: the strip file, or the tiled file with
// its tile list.
class MergeTarget {
 public:
  virtual ~MergeTarget() = default;
  // Fewest names the merge takes.
  virtual int minNames() const { return 2; }
  // Non-zero for a tiled output.
  virtual int tiled() const { return 0; }
  // Refuses a merged grid before anything is made: 0, or -1 after a box.
  virtual int check(const KIF_MERGE_ITEM&) { return 0; }
  // Refuses, before anything is made, an input (open read-only as `input`)
  // that add() could not read over the merged extent: 0, or -1 after a box.
  // The tiled merge reads a tiled input only where its records hold the
  // samples, and nothing of one without tiles: it refuses none here.
  virtual int checkInput(HANDLE, const KIF_MERGE_ITEM&, const KIF_MERGE_ITEM&) { return 0; }
  // Gets ready to take inputs once the output was made: 0 or a negative code.
  virtual int open(const std::string&, KIF_MERGE_ITEM*) { return 0; }
  // Merges one input (opened read-only as `input`) into the output (open
  // read/write as `output`): 0 or a negative code after a box.
  virtual int add(HANDLE output, const std::string& inputPath, HANDLE input, const KIF_MERGE_ITEM& item,
                  KIF_MERGE_ITEM* merged) = 0;
};

// The merge of 1 or 2 to 200 named files into a new output made anew: the
// inputs read and checked (the last name is the reference), the union or
// window, the refusal of an output that is an input, of an input the
// target cannot read over the merged extent and of input track sets that
// cannot be merged (one that cannot be read, or sets on two projections),
// all before an existing output or its track set is touched; then the
// creation, the inputs merged from the last name to the first with their
// track sets, the running range written, and the output and its track set
// removed after a later failure. 0, or the failing step's negative result
// after its box.
int RunMerge(HWND progress, const char (*names)[260], int count, const char* output, const int* channels,
             const double window[4], MergeTarget& target);

}  // namespace kifutil
