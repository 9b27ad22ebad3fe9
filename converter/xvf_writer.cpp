#include "converter/xvf_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/base/le.h"
#include "platform/base/msgbox.h"

namespace sonvert {
namespace {

constexpr double kSoundVelocity = 750.0;  // metres per second, as recorded
constexpr double kNoRecordRange = 30.0;   // range of a ping without ping record
constexpr double kShortestDuration = 0.04;
constexpr double kRangeTable[16] = {0, 5, 10, 20, 50, 75, 100, 150, 200, 300, 500, 30, 40, 0, 0, 0};

// What the ping-record tables say about one ping.
struct PingRecord {
  bool present = false;
  std::uint32_t tick = 0;
  std::int16_t rangeCode = 0;
  std::int16_t delay = 0;
  std::int16_t altitude = 0;
  std::uint16_t frequencyCode = 0;
};

// Record i of a table, or null when the table has no such record.
const std::uint8_t* Record(const std::uint8_t* table, std::size_t tableBytes, std::size_t size, std::int64_t i) {
  if (!table || i < 0 || static_cast<std::uint64_t>(i) >= tableBytes / size) return nullptr;
  return table + static_cast<std::size_t>(i) * size;
}

// The 10-byte form wins over the 12-byte form, which wins over the 44-byte
// form; a 10-byte record leaves the frequency code of the others in place.
PingRecord ReadPingRecord(const MstFileInfo& info, int ping) {
  PingRecord r;
  const std::uint8_t* p44 = Record(info.sonarInfo44, info.tableBytes.sonarInfo44, kSonarInfo44Size, ping);
  const std::uint8_t* p12 = Record(info.sonarInfo12, info.tableBytes.sonarInfo12, kSonarInfo12Size, ping);
  for (const std::uint8_t* p : {p44, p12}) {
    if (!p) continue;
    r = PingRecord{true, le::u32(p, 0), le::i16(p, 4), le::i16(p, 8), le::i16(p, 10), le::u16(p, 6)};
  }
  if (const std::uint8_t* p = Record(info.sonarDataInfo, info.tableBytes.sonarDataInfo, kSonarDataInfoSize, ping)) {
    r = PingRecord{true, le::u32(p, 0), le::i16(p, 4), le::i16(p, 6), le::i16(p, 8), r.frequencyCode};
  }
  return r;
}

// Value at `valueOffset` of a table of `n` records sorted by tick,
// interpolated linearly at tick t and held at both ends.
double Interpolate(const std::uint8_t* table, std::int64_t n, std::size_t size, std::size_t valueOffset,
                   std::uint32_t t) {
  auto tick = [&](std::int64_t k) { return le::u32(table, static_cast<std::size_t>(k) * size); };
  auto value = [&](std::int64_t k) {
    return static_cast<double>(le::f32(table, static_cast<std::size_t>(k) * size + valueOffset));
  };
  if (t <= tick(0)) return value(0);
  if (t >= tick(n - 1)) return value(n - 1);
  // First k + 1 whose tick is not below t: then tick[k] < t <= tick[k + 1].
  std::int64_t lo = 1, hi = n - 1;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (tick(mid) < t) lo = mid + 1;
    else hi = mid;
  }
  const std::int64_t k = lo - 1;
  const std::uint32_t t0 = tick(k), t1 = tick(k + 1);
  if (t1 == t0) return value(k);
  return value(k) + (value(k + 1) - value(k)) * static_cast<double>(t - t0) / static_cast<double>(t1 - t0);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Sets the date and time of a ping from its tick; returns the ping's second
// of day, or a negative value when the ping has no time.
double SetPingTime(const MstFileInfo& info, std::uint32_t tick, XVF_PING_HEADER& h) {
  if (tick == 0) return -1.0;
  // One millisecond count on the recorder clock, so that the time never runs
  // backwards across a second boundary, before the date record or after it.
  const std::int64_t ms = static_cast<std::int64_t>(info.startTime) * 1000 +
                          (static_cast<std::int64_t>(tick) - static_cast<std::int64_t>(info.startTick));
  const std::int64_t seconds = FloorDiv(ms, 1000);
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm lt{};
  if (!localtime_r(&t, &lt)) return -1.0;
  h.Year = static_cast<std::uint16_t>(lt.tm_year + 1900);
  h.Month = static_cast<std::uint8_t>(lt.tm_mon + 1);
  h.Day = static_cast<std::uint8_t>(lt.tm_mday);
  h.Hour = static_cast<std::uint8_t>(lt.tm_hour);
  h.Minute = static_cast<std::uint8_t>(lt.tm_min);
  h.Second = static_cast<std::uint8_t>(lt.tm_sec);
  h.HSeconds = static_cast<std::uint8_t>((ms - seconds * 1000) / 10);
  return h.Hour * 3600.0 + h.Minute * 60.0 + h.Second + h.HSeconds * 0.01;
}

// Depth below the surface and altitude above the bottom from the depth
// tables, used when the ping record gives no altitude.
void SetFishDepth(const MstFileInfo& info, std::uint32_t tick, XVF_PING_HEADER& h) {
  if (h.SensorAuxAltitude != 0.0f || info.depthCount <= 0) return;
  const std::int64_t nDepth = UsableRecords(info.depthCount, info.tableBytes.depthRecords, kDepthRecordSize);
  if (info.depthRecords && nDepth > 0)
    h.SensorDepth = static_cast<float>(Interpolate(info.depthRecords, nDepth, kDepthRecordSize, 4, tick));
  const std::int64_t nBoth =
      UsableRecords(info.depthCount, info.tableBytes.depthAltitudeRecords, kDepthAltitudeRecordSize);
  if (info.depthAltitudeRecords && nBoth > 0) {
    h.SensorAuxAltitude =
        static_cast<float>(Interpolate(info.depthAltitudeRecords, nBoth, kDepthAltitudeRecordSize, 8, tick));
    h.SensorDepth = static_cast<float>(Interpolate(info.depthAltitudeRecords, nBoth, kDepthAltitudeRecordSize, 4, tick));
  }
  h.SensorDepth = h.SensorDepth - h.SensorAuxAltitude;
  h.SensorPrimaryAltitude = h.SensorAuxAltitude;
}

// Writes every note whose ping has come, in table order: all notes of this
// ping, and any note that lies behind it in a table out of ping order.
void WriteNotes(const MstFileInfo& info, XvfWriterState& state, int ping, XvfFile& xvfFile,
                const XVF_PING_HEADER& h) {
  if (!info.annotations || info.annotationCount <= 0) return;
  const std::int64_t n = UsableRecords(info.annotationCount, info.tableBytes.annotations, kAnnotationSize);
  while (state.annotationCursor < n) {
    const std::uint8_t* a = info.annotations + static_cast<std::size_t>(state.annotationCursor) * kAnnotationSize;
    if (le::i16(a, kAnnotationTextSize) > ping) break;
    const char* text = reinterpret_cast<const char*>(a);
    WriteXvfNote(xvfFile, std::string_view(text, strnlen(text, kAnnotationTextSize)), h);
    ++state.annotationCursor;
  }
}

double Minutes(const std::uint8_t* r, std::size_t offset) { return static_cast<double>(le::f32(r, offset)) / 60.0; }

// The navigation record in force at the ping's tick, from each navigation
// table present; the cursor only moves forward within a file.
void SetNavigation(const MstFileInfo& info, XvfWriterState& state, std::uint32_t tick, XVF_PING_HEADER& h) {
  if (info.navigationCount <= 0) return;
  enum class Form { nav62, nav74, nav72, nav76 };
  struct Table {
    const std::uint8_t* data;
    std::size_t bytes;
    std::size_t size;
    Form form;
  };
  const Table tables[] = {
      {info.nav62, info.tableBytes.nav62, kNav62Size, Form::nav62},
      {info.nav74, info.tableBytes.nav74, kNav74Size, Form::nav74},
      {info.nav72, info.tableBytes.nav72, kNav72Size, Form::nav72},
      {info.nav76, info.tableBytes.nav76, kNav76Size, Form::nav76},
      {info.nav80, info.tableBytes.nav80, kNav80Size, Form::nav76},
  };
  std::int32_t& cursor = state.navigationCursor;
  for (const Table& t : tables) {
    if (!t.data) continue;
    const std::int64_t n = UsableRecords(info.navigationCount, t.bytes, t.size);
    while (cursor + 1 < n && le::u32(t.data, static_cast<std::size_t>(cursor + 1) * t.size) <= tick) ++cursor;
    if (cursor >= n) continue;
    const std::uint8_t* r = t.data + static_cast<std::size_t>(cursor) * t.size;
    h.SensorSpeed = le::f32(r, 12);
    switch (t.form) {
      case Form::nav62:
        h.SensorHeading = le::f32(r, 16);
        h.SensorYcoordinate = Minutes(r, 4);
        h.SensorXcoordinate = Minutes(r, 8);
        break;
      case Form::nav74:
        h.SensorYcoordinate = Minutes(r, 4);
        h.SensorXcoordinate = Minutes(r, 8);
        h.SensorPrimaryAltitude = h.SensorAuxAltitude = le::f32(r, 32);
        h.SensorHeading = le::f32(r, 36);
        break;
      case Form::nav72:
        h.SensorHeading = le::f32(r, 16);
        if (h.SensorHeading >= 360.0f) h.SensorHeading = 0.0f;
        h.SensorYcoordinate = Minutes(r, 4);
        h.SensorXcoordinate = Minutes(r, 8);
        if (le::i16(r, 70) != 0) {
          h.Layback = le::f32(r, 66);
          h.DOT = le::f32(r, 62);
        }
        break;
      case Form::nav76:
        h.ShipGyro = le::f32(r, 16);
        h.SensorYcoordinate = Minutes(r, 4);
        h.SensorXcoordinate = Minutes(r, 8);
        h.SensorHeading = le::f32(r, 28);
        if (h.SensorHeading >= 360.0f) h.SensorHeading = h.ShipGyro;
        if (le::i16(r, 74) != 0) {
          h.Layback = le::f32(r, 70);
          h.DOT = le::f32(r, 66);
        }
        break;
    }
  }
}

// Copies one channel's samples; 6-bit samples are moved up to fill 8 bits.
void CopyChannel(const MstFileInfo& info, std::uint8_t* dst, const std::uint8_t* src, bool reversed) {
  const auto n = static_cast<std::size_t>(info.samplesPerChannel);
  const auto width = static_cast<std::size_t>(info.bytesPerSample);
  if (width == 1 && info.bitsPerSample == 6) {
    if (reversed) {
      CopyReversedBytes(dst, src, n);
      for (std::size_t k = 0; k < n; ++k) dst[k] = static_cast<std::uint8_t>(dst[k] << 2);
    } else {
      for (std::size_t k = 0; k < n; ++k) dst[k] = static_cast<std::uint8_t>(src[k] << 2);
    }
  } else if (!reversed) {
    std::memcpy(dst, src, n * width);
  } else if (width == 1) {
    CopyReversedBytes(dst, src, n);
  } else if (width == 2) {
    CopyReversedWords(dst, src, n);
  } else {
    CopyReversedSamples(dst, src, n, width);
  }
}

}  // namespace

void InitPingHeader(XVF_PING_HEADER& header) {
  header = XVF_PING_HEADER{};
  header.MagicNumber = kXvfMagicNumber;
  header.SoundVelocity = static_cast<float>(kSoundVelocity);
}

int BuildXvfFileHeader(const MstFileInfo& info, std::uint8_t header[1024]) {
  XVF_FILE_HEADER h{};
  h.FileFormat = 0x7B;
  h.SystemType = 1;
  std::snprintf(h.RecordingProgramName, sizeof h.RecordingProgramName, "%s", "SONVERT");
  std::snprintf(h.RecordingProgramVersion, sizeof h.RecordingProgramVersion, "%u", 223u);
  std::snprintf(h.SonarName, sizeof h.SonarName, "%s", "MST to XVF");
  h.NavUnits = 3;
  h.NumberOfSonarChannels = static_cast<std::uint16_t>(info.channelCount);
  const int channels = std::clamp(info.channelCount, 0, kXvfMaxChannels);
  for (int c = 0; c < channels; ++c) {
    XVF_CHAN_INFO& ci = h.Chan[c];
    ci.TypeOfChannel = static_cast<std::uint8_t>(c == 0 ? 1 : 2);
    ci.SubChannelNumber = static_cast<std::uint8_t>(c);
    ci.CorrectionFlags = 1;
    ci.BytesPerSample = static_cast<std::uint16_t>(info.bytesPerSample);
    ci.SamplesPerChannel = info.samplesPerChannel == 0 ? 1024u : static_cast<std::uint32_t>(info.samplesPerChannel);
    ci.VoltScale = 5.0f;
  }
  std::memcpy(header, &h, sizeof h);
  return 0;
}

std::uint8_t* BuildXvfPing(const MstFileInfo& info, XvfWriterState& state, int ping, bool firstPing,
                           bool timeFromRange, XvfFile& xvfFile, std::uint32_t* length) {
  *length = 0;
  // Every MST file is converted as two channels, port and starboard.
  const std::int64_t channelBytes = ChannelBytes(info);
  if (!info.packetBuffer || info.samplesPerChannel <= 0 || channelBytes > kMaxChannelBytes || ping < 0 ||
      ping >= info.pingCount)
    return nullptr;
  const auto blockBytes = static_cast<std::size_t>(channelBytes);
  const std::size_t blockOffset = static_cast<std::size_t>(ping) * blockBytes;
  if (!info.portData || !info.stbdData || info.tableBytes.portData / blockBytes <= static_cast<std::size_t>(ping) ||
      info.tableBytes.stbdData / blockBytes <= static_cast<std::size_t>(ping))
    return nullptr;

  constexpr std::size_t kChannels = 2;
  const std::size_t packetBytes =
      sizeof(XVF_PING_HEADER) + kChannels * (sizeof(XVF_PING_CHAN_HEADER) + blockBytes);
  if (firstPing) state = XvfWriterState{};

  XVF_PING_HEADER h;
  InitPingHeader(h);
  h.HeaderType = kXvfHeaderTypePing;
  h.NumChansToFollow = kChannels;
  h.NumBytesThisRecord = static_cast<std::uint32_t>(packetBytes);
  h.PingNumber = static_cast<std::uint32_t>(ping) + 1;

  const PingRecord rec = ReadPingRecord(info, ping);
  const double range = rec.present ? kRangeTable[rec.rangeCode & 15] : kNoRecordRange;

  double interval = 0.0;
  const double secondOfDay = SetPingTime(info, rec.tick, h);
  if (secondOfDay >= 0.0) {
    if (state.previousSecondOfDay > -1.0) interval = secondOfDay - state.previousSecondOfDay;
    state.previousSecondOfDay = secondOfDay;
  }
  h.FixTimeHour = h.Hour;
  h.FixTimeMinute = h.Minute;
  h.FixTimeSecond = h.Second;
  h.FixTimeHSeconds = h.HSeconds;

  h.SensorAuxAltitude = static_cast<float>(rec.altitude / static_cast<double>(info.samplesPerChannel) * range);
  h.SensorPrimaryAltitude = h.SensorAuxAltitude;
  SetFishDepth(info, rec.tick, h);
  h.JulianDay = static_cast<std::uint16_t>(GetDayOfYear(h.Year, h.Month, h.Day));
  WriteNotes(info, state, ping, xvfFile, h);
  SetNavigation(info, state, rec.tick, h);

  XVF_PING_CHAN_HEADER ch{};
  ch.ChannelNumber = 0;
  ch.SlantRange = static_cast<float>(range);
  ch.TimeDelay = static_cast<float>(rec.delay / static_cast<double>(info.samplesPerChannel) * range / kSoundVelocity);
  ch.Frequency = static_cast<std::uint16_t>(FrequencyFromCode(rec.frequencyCode));
  double duration = range / kSoundVelocity;
  if (!timeFromRange && interval > 0.0) duration = interval;
  else if (!(duration > 0.0)) duration = kShortestDuration;
  ch.TimeDuration = static_cast<float>(duration);
  ch.SecondsPerPing = ch.TimeDuration;
  ch.NumSamples = static_cast<std::uint32_t>(info.samplesPerChannel);

  std::uint8_t* const packet = info.packetBuffer;
  std::uint8_t* out = packet;
  std::memcpy(out, &h, sizeof h);
  out += sizeof h;
  std::memcpy(out, &ch, sizeof ch);
  out += sizeof ch;
  CopyChannel(info, out, info.portData + blockOffset, true);
  out += blockBytes;
  ch.ChannelNumber = 1;
  std::memcpy(out, &ch, sizeof ch);
  out += sizeof ch;
  CopyChannel(info, out, info.stbdData + blockOffset, false);

  *length = static_cast<std::uint32_t>(packetBytes);
  return packet;
}

int WriteXvfNote(XvfFile& xvfFile, std::string_view text, const XVF_PING_HEADER& pingHeader) {
  XVF_NOTES_HEADER n{};
  n.MagicNumber = kXvfMagicNumber;
  n.HeaderType = kXvfHeaderTypeNotes;
  n.NumBytesThisRecord = sizeof n;
  n.Year = pingHeader.Year;
  n.Month = pingHeader.Month;
  n.Day = pingHeader.Day;
  n.Hour = pingHeader.Hour;
  n.Minute = pingHeader.Minute;
  n.Second = pingHeader.Second;
  text = text.substr(0, std::min(text.find('\0'), sizeof n.NotesText - 1));
  std::memcpy(n.NotesText, text.data(), text.size());
  if (!xvfFile.write(&n, sizeof n)) {
    MessageBox(nullptr, "Can't write XVF Note", kMstCaption, MB_OK);
    return -1;
  }
  return 0;
}

int GetDayOfYear(int year, int month, int day) {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int before = (month >= 1 && month <= 12) ? kDaysBefore[month - 1] : 334;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return before + day + (month > 2 && leap ? 1 : 0);
}

int FrequencyFromCode(int code) {
  switch (code) {
    case 0: return 150;
    case 1: return 300;
    case 2: return 600;
    case 3: return 1200;
    case 5: return 900;
    default: return 0;
  }
}

// Both copies read the source forwards and store backwards: the source is
// the mapped file, whose reading the processor only streams ahead of the
// loads when they ascend; the stores go to the packet, which is in cache.
void CopyReversedBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  std::size_t k = 0;
  // Eight samples at a time, end for end.
  for (; k + 8 <= n; k += 8) le::put<std::uint64_t>(dst, n - 8 - k, __builtin_bswap64(le::u64(src, k)));
  for (; k < n; ++k) dst[n - 1 - k] = src[k];
}

void CopyReversedWords(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  // A plain loop: the compiler turns it into vector shuffles.
  for (std::size_t k = 0; k < n; ++k) le::put<std::uint16_t>(dst, 2 * (n - 1 - k), le::u16(src, 2 * k));
}

void CopyReversedSamples(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::size_t width) {
  for (std::size_t k = 0; k < n; ++k) std::memcpy(dst + k * width, src + (n - 1 - k) * width, width);
}

}  // namespace sonvert
