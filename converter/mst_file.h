// Reading MST sonar record files.
//
// An MST file starts with "MSTL" and the offset of a directory of 12-byte
// tagged entries; the entries give the sample geometry, the counts, the
// acquisition date and the offsets of the tables that the XVF writer turns
// into XVF records. The file is mapped read-only and its tables are used in
// place: nothing is copied out of the mapping, and every table pointer in
// MstFileInfo is valid only until the file is closed.
//
// Every offset and count is checked against the size of the file: a table
// that does not hold one whole record before the end of the file counts as
// absent, and tableBytes bounds what each table may be read for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/file.h"
#include "platform/base/file_time.h"
#include "platform/base/win_types.h"

namespace sonvert {

// Caption of every message box of the converter.
inline constexpr char kMstCaption[] = "Veltra MST";

// The run's packet buffer, and the largest channel (samples per channel times
// bytes per sample) whose ping packet of two channels still fits in it.
inline constexpr std::size_t kPacketBufferSize = 0x400000;
inline constexpr std::int64_t kMaxChannelBytes = 2096960;

// Record sizes of the MST tables.
inline constexpr std::size_t kMstDateRecordSize = 22;
inline constexpr std::size_t kSonarDataInfoSize = 10;
inline constexpr std::size_t kSonarInfo12Size = 12;
inline constexpr std::size_t kSonarInfo44Size = 44;
inline constexpr std::size_t kAnnotationSize = 142;
inline constexpr std::size_t kAnnotationTextSize = 138;
inline constexpr std::size_t kNav62Size = 62;
inline constexpr std::size_t kNav74Size = 74;
inline constexpr std::size_t kNav72Size = 72;
inline constexpr std::size_t kNav76Size = 76;
inline constexpr std::size_t kNav80Size = 80;
inline constexpr std::size_t kDepthRecordSize = 8;
inline constexpr std::size_t kDepthAltitudeRecordSize = 12;

// Bytes from each table's start to the end of the file (0 when absent).
struct MstTableBytes {
  std::size_t portData = 0;
  std::size_t stbdData = 0;
  std::size_t sonarDataInfo = 0;
  std::size_t sonarInfo12 = 0;
  std::size_t sonarInfo44 = 0;
  std::size_t annotations = 0;
  std::size_t nav62 = 0;
  std::size_t nav74 = 0;
  std::size_t nav72 = 0;
  std::size_t nav76 = 0;
  std::size_t nav80 = 0;
  std::size_t depthRecords = 0;
  std::size_t depthAltitudeRecords = 0;
};

// The converter's record of the open MST file. The values given here are
// the values after CloseMstFile.
struct MstFileInfo {
  const std::uint8_t* view = nullptr;  // first byte of the mapped file
  std::size_t viewSize = 0;            // bytes mapped: the file's size
  plat::MappedFile mapping;            // the read-only mapping of the file
  plat::File file;                     // the open MST file

  // The run's packet buffer (kPacketBufferSize bytes); owned by the run and
  // left alone by ReadMstFile and CloseMstFile.
  std::uint8_t* packetBuffer = nullptr;
  void* packetMemory = nullptr;

  std::int32_t channelCount = 2;
  std::int32_t samplesPerChannel = 512;
  std::int32_t bitsPerSample = 8;
  std::int32_t bytesPerSample = 1;
  std::int32_t navigationCount = 0;
  std::int32_t annotationCount = 0;
  std::int32_t startTime = 0;   // seconds since 1970 of the date record
  std::uint32_t startTick = 0;  // recorder clock at the date record
  SYSTEMTIME surveyDate{};
  std::uint32_t directoryOffset = 0;
  std::int32_t pingCount = 1000;

  const std::uint8_t* portData = nullptr;
  const std::uint8_t* stbdData = nullptr;
  const std::uint8_t* sonarDataInfo = nullptr;
  const std::uint8_t* sonarInfo12 = nullptr;
  const std::uint8_t* sonarInfo44 = nullptr;
  const std::uint8_t* annotations = nullptr;
  const std::uint8_t* nav62 = nullptr;
  const std::uint8_t* nav74 = nullptr;
  const std::uint8_t* nav72 = nullptr;
  const std::uint8_t* nav76 = nullptr;
  const std::uint8_t* nav80 = nullptr;
  std::int16_t depthCount = 0;
  const std::uint8_t* depthRecords = nullptr;
  const std::uint8_t* depthAltitudeRecords = nullptr;

  MstTableBytes tableBytes;
};

// Bytes of one channel of one ping.
inline std::int64_t ChannelBytes(const MstFileInfo& info) {
  return static_cast<std::int64_t>(info.samplesPerChannel) * info.bytesPerSample;
}

// Whole records of `recordSize` bytes that a table holds, at most `count`.
inline std::int64_t UsableRecords(std::int64_t count, std::size_t tableBytes, std::size_t recordSize) {
  const auto whole = static_cast<std::int64_t>(tableBytes / recordSize);
  return count < 0 ? 0 : (count < whole ? count : whole);
}

// Maps `path` and fills `info`. True when the file was read with all the
// tables a conversion needs; false after a message box that says why.
bool ReadMstFile(const char* path, MstFileInfo& info);

// Unmaps and closes the file and resets every field but the packet buffer.
void CloseMstFile(MstFileInfo& info);

// Stores the acquisition date of `path` in *time. Returns -1 when `time` is
// null, else 0; *time is left as it is when the file cannot be read, has no
// date record or its date is not a valid calendar date.
int ReadMstFileTime(const char* path, FILETIME* time);

}  // namespace sonvert
