// Building XVF records from an open MST file.
//
// The writer turns each MST ping into one XVF ping packet in the run's packet
// buffer: ping header, then the port channel header and samples (in reverse
// sample order, so that every channel runs outwards from the track), then
// the starboard channel header and samples. The ping's date and time come
// from its tick on the recorder clock, its navigation and depth from the
// MST tables. A note that belongs to a ping is written to the XVF file
// before the packet is returned, so it precedes the ping in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "converter/mst_file.h"
#include "converter/xvf_file.h"
#include "formats/xvf_records.h"

namespace sonvert {

// The record layouts are the format's (formats/xvf_records.h); the writer
// speaks of them by their plain names.
using xvf::kXvfHeaderTypeNotes;
using xvf::kXvfHeaderTypePing;
using xvf::kXvfMagicNumber;
using xvf::kXvfMaxChannels;
using xvf::XVF_CHAN_INFO;
using xvf::XVF_FILE_HEADER;
using xvf::XVF_NOTES_HEADER;
using xvf::XVF_PING_CHAN_HEADER;
using xvf::XVF_PING_HEADER;

// What the writer carries from one ping of a file to the next. Everything
// restarts at the first ping of each file.
struct XvfWriterState {
  std::int32_t navigationCursor = 0;
  std::int32_t annotationCursor = 0;
  double previousSecondOfDay = -1.0;  // -1: no timed ping yet
};

// Zeroes the header and sets the magic number and the sound velocity.
void InitPingHeader(XVF_PING_HEADER& header);

// Fills the 1024-byte XVF file header for `info`; returns 0.
int BuildXvfFileHeader(const MstFileInfo& info, std::uint8_t header[1024]);

// Builds ping `ping` (0-based) of `info` in its packet buffer, stores the
// packet's size in *length and returns the packet. `firstPing` restarts the
// writer state; `timeFromRange` takes each ping's duration from its range
// rather than from the time since the previous ping. The notes of the ping
// are written to `xvfFile` first. Returns null (and length 0) when the ping
// cannot be built: no packet buffer, a channel too large for it, or a ping
// whose samples lie outside the file.
std::uint8_t* BuildXvfPing(const MstFileInfo& info, XvfWriterState& state, int ping, bool firstPing,
                           bool timeFromRange, XvfFile& xvfFile, std::uint32_t* length);

// Writes one 256-byte notes record dated by `pingHeader` with at most 199
// characters of `text`. Returns 0, or -1 after a message box when the record
// was not written whole.
int WriteXvfNote(XvfFile& xvfFile, std::string_view text, const XVF_PING_HEADER& pingHeader);

// Day of the year of a date (month 1-12).
int GetDayOfYear(int year, int month, int day);

// Sonar frequency in kHz of an MST frequency code; 0 for an unknown code.
int FrequencyFromCode(int code);

// Copy n samples so that the last source sample becomes the first:
// 1-byte, 2-byte and `width`-byte samples. The pointers need no alignment.
void CopyReversedBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);
void CopyReversedWords(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);
void CopyReversedSamples(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::size_t width);

}  // namespace sonvert
