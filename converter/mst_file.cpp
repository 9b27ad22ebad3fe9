/*
 * Maps an MST file, checks its signature and follows the offset at byte 4 to a directory whose
 * entries hold a tag and either a number or a file offset. ReadMstFile fills an MstFileInfo with
 * these numbers and with table pointers straight into the mapping, so the pointers hold only until
 * CloseMstFile. ReadMstFileTime walks the same directory through a mapping of its own and takes
 * just the date. Offsets come from the file, and the shared helpers compare them with the mapped
 * size before reading there.
 */
#include "converter/mst_file.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/base/le.h"
#include "platform/base/msgbox.h"
#include "platform/base/trace.h"

namespace sonvert {
namespace {

// Directory tags.
enum : std::uint16_t {
  kTagCompression = 254,
  kTagBitsPerSample = 258,
  kTagPingCount = 259,
  kTagSamplesPerChannel = 260,
  kTagRecognised = 261,
  kTagDate = 262,
  kTagPortData = 263,
  kTagStbdData = 264,
  kTagSonarDataInfo = 265,
  kTagNavigationCount = 266,
  kTagNav62 = 267,
  kTagAnnotationCount = 272,
  kTagAnnotations = 273,
  kTagNav74 = 275,
  kTagNav62Alt = 282,
  kTagDepthCount = 286,
  kTagDepthRecords = 287,
  kTagSonarInfo12 = 292,
  kTagNav72 = 293,
  kTagDepthAltitude = 296,
  kTagNav76 = 297,
  kTagSonarInfo44 = 298,
  kTagPortDataAlt = 299,
  kTagStbdDataAlt = 300,
  kTagNav80 = 308,
};

// WalkDirectory reads the 16-bit tag at byte 0 and the 32-bit value field at byte 8 of an entry;
// bytes 2 to 7 are passed over.
constexpr std::size_t kDirectoryEntrySize = 12;


void ShowMessage(const char* text, UINT icon) { MessageBox(nullptr, text, kMstCaption, MB_OK | icon); }

template <typename... Args>
std::vector<char> Format(const char* format, Args... args) {
  // The first call only measures, the second writes. One byte is added for the closing zero, so
  // even a failed measurement yields a valid empty text.
  const int n = std::snprintf(nullptr, 0, format, args...);
  std::vector<char> text(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  return text;
}

// Opens and maps `path` and checks its signature; shows the failure
// messages shared by both readers.
bool OpenMstMapping(const char* path, plat::File& file, plat::MappedFile& mapping) {
  // File and mapping belong to the caller, who also has to close what a later failure here leaves
  // open.
  if (file.open(path, plat::OpenMode::Read) != plat::FileStatus::Ok) {
    ShowMessage("Can't create memory mapped file", 0);
    return false;
  }
  switch (mapping.map(file)) {
    case plat::FileStatus::Ok: break;
    case plat::FileStatus::Empty:  // nothing to map
      ShowMessage("Can't create file mapping", 0);
      return false;
    default:
      ShowMessage("Can't map view of file", 0);
      return false;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(mapping.data());
  unsigned char sig[4] = {0, 0, 0, 0};
  // A file shorter than four bytes leaves zeros in the rest, so "MS" alone fails the test below
  // without a read past the end.
  std::copy_n(data, std::min<std::size_t>(4, mapping.size()), sig);
  if (sig[0] != 'M' || sig[1] != 'S' || sig[2] != 'T' || sig[3] != 'L') {
    // A zero byte in the signature ends the text there, as any C string.
    const auto text = Format("Warning: File %s is not MSTL format.  Signature is %c%c%c%c", path, sig[0], sig[1],
                             sig[2], sig[3]);
    ShowMessage(text.data(), 0);
    return false;
  }
  OutputDebugString("Got MSTL at start of file.  This is a good thing.\n");
  return true;
}

// Calls visit(tag, value field) for each directory entry that lies wholly
// inside the file, in file order, until visit returns false.
template <typename Visit>
void WalkDirectory(const std::uint8_t* view, std::size_t size, Visit visit) {
  if (size < 8) return;
  // Held in 64 bits so that adding to an offset near 4 GB cannot wrap round and pass the size
  // tests.
  const std::uint64_t d = le::u32(view, 4);
  if (d + 2 > size) return;
  // The count is signed; a negative one makes the loop run zero times.
  const std::int16_t n = le::i16(view, d);
  for (std::int16_t i = 0; i < n; ++i) {
    // The entries follow the two-byte count: with d = 100, entry 0 lies at 102 and entry 3 at 138.
    const std::uint64_t at = d + 2 + kDirectoryEntrySize * static_cast<std::uint64_t>(i);
    if (at + kDirectoryEntrySize > size) return;
    if (!visit(le::u16(view, at), le::u32(view, at + 8))) return;
  }
}

// The date record at `offset` as calendar fields; false when it does not lie
// wholly inside the file.
bool ReadDateRecord(const std::uint8_t* view, std::size_t size, std::uint32_t offset, std::uint32_t* tick,
                    std::tm* tm) {
  // Widened before the addition, so a huge offset cannot wrap to a small sum.
  if (static_cast<std::uint64_t>(offset) + kMstDateRecordSize > size) return false;
  const std::uint8_t* r = view + offset;
  *tick = le::u32(r, 0);
  *tm = std::tm{};
  // The nine 16-bit fields stand in the order of std::tm and count as it does: month 0 is January,
  // and year 98 is 1998.
  tm->tm_sec = le::i16(r, 4);
  tm->tm_min = le::i16(r, 6);
  tm->tm_hour = le::i16(r, 8);
  tm->tm_mday = le::i16(r, 10);
  tm->tm_mon = le::i16(r, 12);
  tm->tm_year = le::i16(r, 14);
  tm->tm_wday = le::i16(r, 16);
  tm->tm_yday = le::i16(r, 18);
  tm->tm_isdst = le::i16(r, 20);
  return true;
}

// Shifts year and month to calendar numbers: 98 and 0 become 1998 and 1. Ranges are not checked
// here; the callers see an impossible date when SystemTimeToFileTime fails.
SYSTEMTIME SystemTimeFromTm(const std::tm& tm) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(tm.tm_year + 1900);
  st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st.wDayOfWeek = 0;
  st.wDay = static_cast<WORD>(tm.tm_mday);
  st.wHour = static_cast<WORD>(tm.tm_hour);
  st.wMinute = static_cast<WORD>(tm.tm_min);
  st.wSecond = static_cast<WORD>(tm.tm_sec);
  st.wMilliseconds = 0;
  return st;
}

// Fills info_ from one file. It sets only fields that the directory names, so ReadMstFile must
// have reset the rest. After a failed read the structure may be partly filled and the file still
// mapped, until the next CloseMstFile.
class MstReader {
 public:
  explicit MstReader(MstFileInfo& info) : info_(info) {}

  bool read(const char* path) {
    if (!OpenMstMapping(path, info_.file, info_.mapping)) return false;
    info_.view = reinterpret_cast<const std::uint8_t*>(info_.mapping.data());
    info_.viewSize = info_.mapping.size();
    // The whole file is read during the conversion: setting up its page
    // tables in one call costs far less than one fault per page.
    info_.mapping.populate();
    if (info_.viewSize >= 8) info_.directoryOffset = le::u32(info_.view, 4);

    // WalkDirectory does not tell why it ended; this flag separates a refused compression mode
    // from the normal end of the directory.
    bool compressionOk = true;
    WalkDirectory(info_.view, info_.viewSize, [&](std::uint16_t tag, std::uint32_t field) {
      compressionOk = apply(tag, field);
      return compressionOk;
    });
    if (!compressionOk) return false;

    // One of the three information tables is enough, but both channels are required. A table whose
    // offset lies outside the file is null as well and counts as missing.
    if (!(info_.sonarDataInfo || info_.sonarInfo12 || info_.sonarInfo44) || !info_.portData || !info_.stbdData) {
      std::string text = "File doesn't contain all necessary data";
      if (!info_.sonarDataInfo) text += "\nSonarDataInfo = NULL";
      if (!info_.portData) text += "\nPortData = NULL";
      if (!info_.stbdData) text += "\nStbdData = NULL";
      ShowMessage(text.c_str(), MB_ICONEXCLAMATION);
      return false;
    }

    // A ping packet of two channels must fit in the run's packet buffer.
    const std::int64_t channelBytes = ChannelBytes(info_);
    // Has to stand before the division by channelBytes. The sample count is a signed 16-bit number
    // from the file, so it can arrive as zero or negative.
    if (info_.samplesPerChannel <= 0 || channelBytes > kMaxChannelBytes) {
      const auto text = Format("This file has %d samples per channel of %d bytes, which can't be read by this program.",
                               info_.samplesPerChannel, info_.bytesPerSample);
      ShowMessage(text.data(), MB_ICONEXCLAMATION);
      return false;
    }

    // Only the pings whose sample blocks lie wholly inside the file are read.
    const auto wholePings =
        static_cast<std::int64_t>(std::min(info_.tableBytes.portData, info_.tableBytes.stbdData)) / channelBytes;
    // The shorter side decides: with 10000 and 8700 bytes and 1000 bytes per channel, a count of
    // 1000 becomes 8.
    if (info_.pingCount > wholePings) info_.pingCount = static_cast<std::int32_t>(wholePings);
    return true;
  }

 private:
  // Points a table at `offset` when at least one record of `recordSize`
  // bytes lies there inside the file; otherwise the table is absent.
  void setTable(const std::uint8_t*& table, std::size_t& bytes, std::uint32_t offset, std::size_t recordSize) {
    // The offset is tested first so that the subtraction cannot go below zero. In a file of 1000
    // bytes, a 12-byte record at 990 is refused, while one at 980 is accepted.
    if (offset < info_.viewSize && info_.viewSize - offset >= recordSize) {
      table = info_.view + offset;
      // Counts up to the end of the file, not of the table, whose own length is not known here.
      bytes = info_.viewSize - offset;
    } else {
      // This also drops a table that an earlier entry had set.
      table = nullptr;
      bytes = 0;
    }
  }

  // Applies one directory entry; false when the file's compression mode
  // cannot be read.
  bool apply(std::uint16_t tag, std::uint32_t field) {
    // Number entries use the low 16 bits as a signed value, so 0x00010200 gives 512; offset
    // entries use the whole field.
    const auto value = static_cast<std::int16_t>(field & 0xFFFF);
    MstTableBytes& b = info_.tableBytes;
    switch (tag) {
      case kTagCompression:
        if (value != 1) {
          const auto text = Format("This file has compression mode %d, which can't be read by this program.", value);
          ShowMessage(text.data(), MB_ICONEXCLAMATION);
          return false;
        }
        break;
      case kTagBitsPerSample:
        info_.bitsPerSample = value;
        // Rounds down to whole bytes but never below 1: 16 bits give 2, 12 give 1, and 0 gives 1.
        info_.bytesPerSample = std::max(1, value / 8);
        break;
      case kTagPingCount: info_.pingCount = value; break;
      case kTagSamplesPerChannel: info_.samplesPerChannel = value; break;
      case kTagRecognised: break;
      case kTagDate: {
        std::uint32_t tick = 0;
        std::tm tm{};
        if (ReadDateRecord(info_.view, info_.viewSize, field, &tick, &tm)) {
          // Taken before mktime, which may normalise the fields of tm in place.
          info_.surveyDate = SystemTimeFromTm(tm);
          info_.startTick = tick;
          info_.startTime = static_cast<std::int32_t>(std::mktime(&tm));
        } else {
          info_.surveyDate = SYSTEMTIME{};
          info_.startTick = 0;
          info_.startTime = 0;
        }
        break;
      }
      case kTagPortData:
      // Two tags fill the same table, and the later entry in the directory wins. One byte suffices
      // here because the sample size may not be known yet; read() checks the whole blocks
      // afterwards.
      case kTagPortDataAlt: setTable(info_.portData, b.portData, field, 1); break;
      case kTagStbdData:
      case kTagStbdDataAlt: setTable(info_.stbdData, b.stbdData, field, 1); break;
      case kTagSonarDataInfo: setTable(info_.sonarDataInfo, b.sonarDataInfo, field, kSonarDataInfoSize); break;
      case kTagNavigationCount: info_.navigationCount = value; break;
      case kTagNav62:
      case kTagNav62Alt: setTable(info_.nav62, b.nav62, field, kNav62Size); break;
      case kTagAnnotationCount: info_.annotationCount = value; break;
      case kTagAnnotations: setTable(info_.annotations, b.annotations, field, kAnnotationSize); break;
      case kTagNav74: setTable(info_.nav74, b.nav74, field, kNav74Size); break;
      case kTagDepthCount: info_.depthCount = value; break;
      case kTagDepthRecords: setTable(info_.depthRecords, b.depthRecords, field, kDepthRecordSize); break;
      case kTagSonarInfo12: setTable(info_.sonarInfo12, b.sonarInfo12, field, kSonarInfo12Size); break;
      case kTagNav72: setTable(info_.nav72, b.nav72, field, kNav72Size); break;
      case kTagDepthAltitude:
        setTable(info_.depthAltitudeRecords, b.depthAltitudeRecords, field, kDepthAltitudeRecordSize);
        break;
      case kTagNav76: setTable(info_.nav76, b.nav76, field, kNav76Size); break;
      case kTagSonarInfo44: setTable(info_.sonarInfo44, b.sonarInfo44, field, kSonarInfo44Size); break;
      case kTagNav80: setTable(info_.nav80, b.nav80, field, kNav80Size); break;
      default: break;
    }
    return true;
  }

  MstFileInfo& info_;
};

}  // namespace

void CloseMstFile(MstFileInfo& info) {
  info.mapping.close();
  info.file.close();
  // The packet buffer belongs to the run, not to the file. ReadMstFile calls this for each file,
  // so both pointers must survive it.
  std::uint8_t* const packetBuffer = info.packetBuffer;
  void* const packetMemory = info.packetMemory;
  // Every other field goes back to its value after close.
  info.view = nullptr;
  info.viewSize = 0;
  info.channelCount = 2;
  // These values also serve as defaults for a file whose directory lacks the matching entry.
  info.samplesPerChannel = 512;
  info.bitsPerSample = 8;
  info.bytesPerSample = 1;
  info.navigationCount = 0;
  info.annotationCount = 0;
  info.startTime = 0;
  info.startTick = 0;
  info.surveyDate = SYSTEMTIME{};
  info.directoryOffset = 0;
  // Without a ping count entry this stands until read() cuts it to the pings that fit in the file.
  info.pingCount = 1000;
  info.portData = info.stbdData = nullptr;
  info.sonarDataInfo = info.sonarInfo12 = info.sonarInfo44 = nullptr;
  info.annotations = nullptr;
  info.nav62 = info.nav74 = info.nav72 = info.nav76 = info.nav80 = nullptr;
  info.depthCount = 0;
  info.depthRecords = info.depthAltitudeRecords = nullptr;
  info.tableBytes = MstTableBytes{};
  info.packetBuffer = packetBuffer;
  info.packetMemory = packetMemory;
}

bool ReadMstFile(const char* path, MstFileInfo& info) {
  CloseMstFile(info);
  info.surveyDate = SYSTEMTIME{};
  const bool ok = MstReader(info).read(path);
  OutputDebugString("read MST file complete.\n");
  return ok;
}

// Returns -1 only for a null `time`, otherwise 0 even when no date was found. A caller notices
// that only by `*time` being unchanged, so it should set a value beforehand.
int ReadMstFileTime(const char* path, FILETIME* time) {
  if (!time) return -1;
  plat::File file;
  plat::MappedFile mapping;
  if (!OpenMstMapping(path, file, mapping)) return 0;
  const auto* view = reinterpret_cast<const std::uint8_t*>(mapping.data());
  bool haveDate = false;
  std::tm date{};
  WalkDirectory(view, mapping.size(), [&](std::uint16_t tag, std::uint32_t field) {
    std::uint32_t tick = 0;
    // The walk goes on after a match, so the last date entry counts, as it does in MstReader.
    if (tag == kTagDate) haveDate = ReadDateRecord(view, mapping.size(), field, &tick, &date);
    return true;
  });
  FILETIME ft{};
  // Converted into a local first, so `*time` is written only when both the record and the
  // conversion are good.
  if (haveDate && SystemTimeToFileTime(SystemTimeFromTm(date), &ft)) *time = ft;
  return 0;
}

}  // namespace sonvert
