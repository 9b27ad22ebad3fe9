// Opening the files of a vector set on plain descriptors: the three kinds of
// file, their error codes and the header check on opening. The vector
// functions hand descriptors to their callers and follow the descriptor's
// file position; readers of vector sets (the renderers among them) open
// through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gis/vector/vec_records.h"
#include "platform/base/fixed_text.h"

namespace vec {

enum class Kind { Object = 0, Vertex = 1, Label = 2 };

// The kind's codes: open failure, read/write/seek failure, header check.
int OpenCode(Kind kind);
int IoCode(Kind kind);
int CheckCode(Kind kind);

// Copies a caller's path up to its first character below a space, at most
// `max_chars` characters.
inline std::string CopyPath(const char* path, std::size_t max_chars = 259) {
  return plat::TextBeforeControl(path, max_chars);
}

// open(2) of an existing file, read-write or read-only; -1 on failure.
int OpenFd(const std::string& path, bool write);
void CloseFd(int fd);

// Opens and checks the header of the kind; the descriptor, or the kind's
// code with nothing left open. The header's record area must lie inside
// the file (RecordInFile up to its `end`; the kind's I/O code otherwise).
int OpenChecked(const std::string& path, Kind kind, bool write, VEC_HEAD* header = nullptr);

// `length` bytes from `offset` lie inside the file behind `fd`. Nothing is
// allocated, read or written by a size a file declares (a header's record
// area, a record's length or its lists) before the file is known to hold
// it.
bool RecordInFile(int fd, std::int64_t offset, std::int64_t length);

}  // namespace vec
