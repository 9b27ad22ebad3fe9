// Descriptor I/O and header checks shared by the vector-set functions
// (opening: gis/vector/vec_open.h).
//
// The vector functions hand descriptors to their callers and follow the
// descriptor's file position (seek, then read or write), so these helpers
// work on plain descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gis/vector/vec_open.h"
#include "gis/vector/vec_records.h"

namespace vec {

// Codes of the vector writers besides the shared ones of err_code.h.
inline constexpr int kErrUnknownCommand = -4;
inline constexpr int kErrBadArgument = -5;

// Offset of the kind's first record (3200 or 640).
std::int32_t FirstRecord(Kind kind);

// Exclusive create, read-write; -1 on failure (also when it exists).
int CreateFd(const std::string& path);

// Seeks to `offset` and reports whether the position came back equal.
bool SeekTo(int fd, std::int64_t offset);
// Full transfers at the current position (short reads and EINTR looped).
bool ReadAll(int fd, void* buffer, std::size_t count);
bool WriteAll(int fd, const void* buffer, std::size_t count);
// Seek, then transfer.
bool ReadAt(int fd, std::int64_t offset, void* buffer, std::size_t count);
bool WriteAt(int fd, std::int64_t offset, const void* buffer, std::size_t count);
// Writes `count` zero bytes at the current position.
bool WriteZeros(int fd, std::size_t count);

// Banner, processor tag and version of the kind.
bool HeaderMatches(const VEC_HEAD& h, Kind kind);
// Reads the header at offset 0 and checks it: 0, CheckCode (banner,
// processor tag or version), or IoCode (a failed read, or a record area
// that does not lie inside the file).
int ReadHeader(int fd, Kind kind, VEC_HEAD& out);

// The header's record area is usable: first record at or after the kind's
// start, first <= last <= end, and room in it for `count` records of the
// kind's smallest size. Appenders and walkers refuse anything else with
// the kind's I/O code instead of writing over the header.
bool RecordAreaSane(const VEC_HEAD& h, Kind kind);
// ReadHeader, then RecordAreaSane (the kind's I/O code when it fails): the
// header an appender goes by, checked before its first write.
int ReadAppendHeader(int fd, Kind kind, VEC_HEAD& out);
// The same with the descriptor's file position put back, for a descriptor
// an object is being built on (its commands write at the position).
int PeekAppendHeader(int fd, Kind kind, VEC_HEAD& out);
// A record of `length` bytes can be appended at `end` without its end
// offset leaving the 32-bit range.
bool FitsAfter(std::int32_t end, std::int64_t length);

// A fresh header of the kind with `count` 0, the record area empty and the
// given key, geo flag and extent.
VEC_HEAD NewHeader(Kind kind, std::int32_t key, std::uint8_t geoFlag, double xmin, double xmax, double ymin,
                   double ymax);

// Counts a record of `length` bytes appended at the header's end into the
// header (count, last, end) and writes the header at 0.
bool CommitRecord(int fd, VEC_HEAD& h, std::int32_t length);

// Widens the header's extent by the box.
void Widen(VEC_HEAD& h, double xmin, double xmax, double ymin, double ymax);

}  // namespace vec
