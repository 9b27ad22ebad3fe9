// XVF records: the suite's sonar data file format.
//
// An XVF file is a 1024-byte file header followed by a stream of records,
// each opening with a 256-byte header that carries the magic number 0xFACE
// and a header type (0 side-scan ping, 1 note). A ping record is the ping
// header, then for each channel a 64-byte channel header and its samples.
// All values are little-endian; text fields are zero-filled and end with a
// zero byte within their width. The layouts are fixed; fields nobody sets
// stay zero.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xvf {

// Defines the on-disk layout of XVF records as packed structs that can be copied to and from file
// bytes without conversion on a little-endian machine. One XVF_FILE_HEADER describes the channels,
// and the records after it each open with a ping or notes header. Those two headers agree on the
// magic number, the type, the byte count at offset 10 and the date at 14 to 20, so a reader can
// check the type before choosing a layout. The assertions at the end stop the build if an edit
// moves a checked field.
inline constexpr std::uint16_t kXvfMagicNumber = 0xFACE;
inline constexpr std::uint8_t kXvfHeaderTypePing = 0;
// Zero is the ping type, so a zero-filled header already reads as a ping and a note has to set its
// type explicitly.
inline constexpr std::uint8_t kXvfHeaderTypeNotes = 1;
// Sizes the Chan array and with it the file header: 256 + 6 * 128 = 1024 bytes. Another value
// would break the fixed header size.
inline constexpr int kXvfMaxChannels = 6;

#pragma pack(push, 1)

// One channel's entry in the file header. BytesPerSample matters to whoever walks the pings,
// because the ping channel header gives a sample count but has no field named for the sample
// width.
struct XVF_CHAN_INFO {
  std::uint8_t TypeOfChannel;  // 1 port, 2 starboard
  std::uint8_t SubChannelNumber;
  std::uint16_t CorrectionFlags;
  std::uint16_t UniPolar;
  std::uint16_t BytesPerSample;
  std::uint32_t SamplesPerChannel;
  char ChannelName[16];
  float VoltScale;
  float Frequency;
  float HorizBeamAngle;
  float TiltAngle;
  std::uint8_t FurtherChannelFields[84];
};

struct XVF_FILE_HEADER {
  std::uint8_t FileFormat;
  std::uint8_t SystemType;
  // Seven characters at most, since the terminating zero must fit within the eight bytes.
  char RecordingProgramName[8];
  char RecordingProgramVersion[8];
  char SonarName[16];
  std::uint16_t SonarType;
  std::uint8_t TextFields[128];
  std::uint16_t NavUnits;  // 0 metres, 3 degrees
  std::uint16_t NumberOfSonarChannels;
  std::uint8_t FurtherHeaderFields[88];
  // Entry i starts at byte 256 + 128 * i, so the second is at 384 and the sixth ends exactly at
  // 1024.
  XVF_CHAN_INFO Chan[kXvfMaxChannels];
};

// Packing gives this struct an alignment of 1, so a pointer or reference to a wider member may be
// misaligned; read and write members through the struct or copy them out.
struct XVF_PING_HEADER {
  std::uint16_t MagicNumber;
  std::uint8_t HeaderType;
  std::uint8_t SubChannelNumber;
  std::uint16_t NumChansToFollow;
  std::uint16_t Reserved1[2];
  // Sits at offset 10, which is not a multiple of four. Without the packing it would move to 12
  // and shift the fields behind it.
  std::uint32_t NumBytesThisRecord;
  std::uint16_t Year;
  std::uint8_t Month;  // 1-12
  std::uint8_t Day;
  std::uint8_t Hour;
  std::uint8_t Minute;
  std::uint8_t Second;
  std::uint8_t HSeconds;
  std::uint16_t JulianDay;
  std::uint32_t EventNumber;
  std::uint32_t PingNumber;
  float SoundVelocity;
  std::uint8_t EnvironmentFields[28];
  float WaterTemperature;
  std::uint8_t FurtherSensorFields[20];
  float AuxVal1;
  std::uint8_t FurtherAuxValues[28];
  float ShipSpeed;
  float ShipGyro;
  // Y is stored before X, here and in the sensor pair. Doubles matter for degrees: near 180 a
  // float moves in steps of about 0.000015 degrees, roughly 1.7 m on the ground.
  double ShipYcoordinate;
  double ShipXcoordinate;
  std::uint8_t Reserved2[4];
  std::uint8_t FixTimeHour;
  std::uint8_t FixTimeMinute;
  std::uint8_t FixTimeSecond;
  std::uint8_t FixTimeHSeconds;
  float SensorSpeed;
  std::uint8_t Reserved3[4];
  double SensorYcoordinate;
  double SensorXcoordinate;
  std::uint16_t SonarStatus;
  std::uint8_t Reserved4[6];
  float Layback;
  std::uint8_t Reserved5[4];
  float SensorDepth;
  float SensorPrimaryAltitude;
  float SensorAuxAltitude;
  float SensorPitch;
  float SensorRoll;
  float SensorHeading;
  std::uint8_t Reserved6[4];
  float Yaw;
  std::uint32_t AttitudeTimeTag;
  float DOT;
  std::uint32_t NavFixMilliseconds;
  std::uint8_t Reserved7[4];
  std::int16_t FishPositionDeltaX;
  std::int16_t FishPositionDeltaY;
  std::uint8_t Reserved8[12];
};

// Precedes each channel's samples. Two channels of 1000 two-byte samples make a ping record of 256
// + 2 * (64 + 2000) = 4384 bytes. With 1001 one-byte samples the second channel header starts at
// the odd offset 1321, which the packed layout allows.
struct XVF_PING_CHAN_HEADER {
  // Counts from 0, one less than TypeOfChannel in the file header for the same side: starboard is
  // 1 here and 2 there.
  std::uint16_t ChannelNumber;  // 0 port, 1 starboard
  std::uint16_t DownsampleMethod;
  float SlantRange;
  float GroundRange;
  float TimeDelay;
  float TimeDuration;
  float SecondsPerPing;
  std::uint16_t ProcessingFlags;
  // Holds whole kHz only, whereas Frequency in XVF_CHAN_INFO is a float.
  std::uint16_t Frequency;  // kHz
  std::uint8_t GainAndFurtherFields[14];
  std::uint32_t NumSamples;
  std::uint8_t Reserved[18];
};

// Same 256 bytes as a ping header, with the text inside the header itself. The date stops at the
// second; the bytes that hold HSeconds and JulianDay in a ping are reserved here.
struct XVF_NOTES_HEADER {
  std::uint16_t MagicNumber;
  std::uint8_t HeaderType;
  std::uint8_t Reserved1[7];
  std::uint32_t NumBytesThisRecord;
  std::uint16_t Year;
  std::uint8_t Month;
  std::uint8_t Day;
  std::uint8_t Hour;
  std::uint8_t Minute;
  std::uint8_t Second;
  std::uint8_t Reserved2[35];
  char NotesText[200];
};

#pragma pack(pop)

static_assert(sizeof(XVF_CHAN_INFO) == 128);
// The size check alone would pass if two fields of equal width were swapped; the offsets catch
// that for the fields they list.
static_assert(offsetof(XVF_CHAN_INFO, BytesPerSample) == 6 && offsetof(XVF_CHAN_INFO, SamplesPerChannel) == 8 &&
              offsetof(XVF_CHAN_INFO, ChannelName) == 12 && offsetof(XVF_CHAN_INFO, VoltScale) == 28 &&
              offsetof(XVF_CHAN_INFO, HorizBeamAngle) == 36 && offsetof(XVF_CHAN_INFO, TiltAngle) == 40);

static_assert(sizeof(XVF_FILE_HEADER) == 1024);
static_assert(offsetof(XVF_FILE_HEADER, RecordingProgramName) == 2 &&
              offsetof(XVF_FILE_HEADER, RecordingProgramVersion) == 10 && offsetof(XVF_FILE_HEADER, SonarName) == 18 &&
              offsetof(XVF_FILE_HEADER, SonarType) == 34 && offsetof(XVF_FILE_HEADER, NavUnits) == 164 &&
              offsetof(XVF_FILE_HEADER, NumberOfSonarChannels) == 166 && offsetof(XVF_FILE_HEADER, Chan) == 256);

static_assert(sizeof(XVF_PING_HEADER) == 256);
static_assert(offsetof(XVF_PING_HEADER, NumChansToFollow) == 4 && offsetof(XVF_PING_HEADER, NumBytesThisRecord) == 10 &&
              offsetof(XVF_PING_HEADER, Year) == 14 && offsetof(XVF_PING_HEADER, HSeconds) == 21 &&
              offsetof(XVF_PING_HEADER, JulianDay) == 22 && offsetof(XVF_PING_HEADER, PingNumber) == 28 &&
              offsetof(XVF_PING_HEADER, SoundVelocity) == 32 && offsetof(XVF_PING_HEADER, WaterTemperature) == 64 &&
              offsetof(XVF_PING_HEADER, AuxVal1) == 88 && offsetof(XVF_PING_HEADER, ShipSpeed) == 120 &&
              offsetof(XVF_PING_HEADER, ShipGyro) == 124 && offsetof(XVF_PING_HEADER, ShipYcoordinate) == 128 &&
              offsetof(XVF_PING_HEADER, ShipXcoordinate) == 136 && offsetof(XVF_PING_HEADER, FixTimeHour) == 148 &&
              offsetof(XVF_PING_HEADER, SensorSpeed) == 152 && offsetof(XVF_PING_HEADER, SensorYcoordinate) == 160 &&
              offsetof(XVF_PING_HEADER, SensorXcoordinate) == 168 && offsetof(XVF_PING_HEADER, SonarStatus) == 176 &&
              offsetof(XVF_PING_HEADER, Layback) == 184 && offsetof(XVF_PING_HEADER, SensorDepth) == 192 &&
              offsetof(XVF_PING_HEADER, SensorPrimaryAltitude) == 196 &&
              offsetof(XVF_PING_HEADER, SensorAuxAltitude) == 200 && offsetof(XVF_PING_HEADER, SensorPitch) == 204 &&
              offsetof(XVF_PING_HEADER, SensorRoll) == 208 && offsetof(XVF_PING_HEADER, SensorHeading) == 212 &&
              offsetof(XVF_PING_HEADER, Yaw) == 220 && offsetof(XVF_PING_HEADER, AttitudeTimeTag) == 224 &&
              offsetof(XVF_PING_HEADER, DOT) == 228 && offsetof(XVF_PING_HEADER, NavFixMilliseconds) == 232 &&
              offsetof(XVF_PING_HEADER, FishPositionDeltaX) == 240 &&
              offsetof(XVF_PING_HEADER, FishPositionDeltaY) == 242);

// NumSamples ends at byte 46, and the 18 reserved bytes fill the header to 64, where the samples
// begin.
static_assert(sizeof(XVF_PING_CHAN_HEADER) == 64);
static_assert(offsetof(XVF_PING_CHAN_HEADER, SlantRange) == 4 && offsetof(XVF_PING_CHAN_HEADER, GroundRange) == 8 &&
              offsetof(XVF_PING_CHAN_HEADER, TimeDelay) == 12 && offsetof(XVF_PING_CHAN_HEADER, TimeDuration) == 16 &&
              offsetof(XVF_PING_CHAN_HEADER, SecondsPerPing) == 20 &&
              offsetof(XVF_PING_CHAN_HEADER, ProcessingFlags) == 24 && offsetof(XVF_PING_CHAN_HEADER, Frequency) == 26 &&
              offsetof(XVF_PING_CHAN_HEADER, NumSamples) == 42);

static_assert(sizeof(XVF_NOTES_HEADER) == 256);
static_assert(offsetof(XVF_NOTES_HEADER, NumBytesThisRecord) == 10 && offsetof(XVF_NOTES_HEADER, Year) == 14 &&
              offsetof(XVF_NOTES_HEADER, Second) == 20 && offsetof(XVF_NOTES_HEADER, NotesText) == 56);

}  // namespace xvf
