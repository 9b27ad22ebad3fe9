// Vector sets for the fuzz targets: a valid set made once per process by
// the set writer (areas, lines and labels), and the walk a program makes
// over a set: every object and island with their strings and scan-line
// intervals, every label, and the nearest label; and the copies and edits
// a program makes to a set.
#pragma once

#include <cstdint>
#include <string>

#include "gis/vector/vec_records.h"

namespace fuzz {

// The valid set, written on first use in the scratch folder: an area with
// a hole, a line naming its string twice, and a labelled line sharing the
// area's hole, whose string is stored right after the area's outer one.
const VEC_NAME& ValidSet();

// The valid object file's bytes of its names block (the companions' paths).
const std::string& ValidNamesBlock();

// A one-channel strip image over the valid set's extent, written on first
// use in the scratch folder; its path.
const std::string& MaskImage();

// Reads everything of the set whose object file is `names.objectPath`.
void ReadSet(const VEC_NAME& names);

// Writes the input over one file of the valid set, reads the set, copies
// its objects into another valid set, edits it (moves, rotations, label
// texts, a kill), and puts the valid files back. A copy or an edit that
// refuses but writes, or an edit that grows a file by more than it appends,
// aborts.
void FuzzSetFile(char (VEC_NAME::*which)[256], const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
