// Rewriting an object file with new island links.
#pragma once

#include <cstddef>

#include "gis/vector/src/vec_topology_parts.h"

namespace vec {

// Writes the object file anew beside the old one (object path + ".$$$"):
// the bytes before the first record, then every live record with the inner
// ids of the pairs {outer id, inner id} whose outer id is its id as its
// island list, then turns those ids into record offsets, sets the dimension
// state to 0 and renames the new file over the old one. `block` reads the
// temporary files. 0 or a negative code; on failure the new file is
// removed and the old one is as it was.
int RewriteWithIslands(const char* objectPath, BlockReader& obj, const VEC_HEAD& oh, PairFile& pairs, void* block,
                       std::size_t blockBytes);

}  // namespace vec
