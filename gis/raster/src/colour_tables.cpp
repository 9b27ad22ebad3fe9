// Colour-table and thematic colour files, the built-in tables and the
// look-up table of thematic classes.
#include "gis/raster/colour_tables.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <string>

#include "gis/core/err_code.h"
#include "gis/raster/src/kif_io.h"
#include "platform/base/file.h"

using namespace krv;

namespace {

using plat::File;
using plat::FileStatus;
using plat::OpenMode;

// Loads and saves two fixed-layout colour files and fills 3 x 256 look-up tables from them or from
// built-in palettes. A colour-table file is a 48-byte header followed by the raw table; a thematic
// file is a 64-byte header followed by class records. Loading a version 1 colour table also tries
// to upgrade the file on disk through the conversion function. Class records from a thematic file
// can then be turned into a table, using a channel header to relate table entries to channel
// values.
constexpr std::size_t kClrHeadBytes = 48;
constexpr std::size_t kTableBytes = sizeof(CLR_TABLE);
constexpr std::size_t kThmHeadBytes = 64;
constexpr int kMaxClasses = 256;

// 3 planes x 256 entries x 2 bytes; the table is read and written as one raw block, so its size is
// part of the file layout.
static_assert(kTableBytes == 1536);

// Version 2 header of a colour-table file.
void BuildClrHeader(unsigned char (&h)[kClrHeadBytes]) {
  // Zeroing first pads every text field; the version text is copied with its terminator and fills
  // the last four bytes.
  std::memset(h, 0, sizeof h);
  std::memcpy(h + 0, "COLOR TABLE", 12);
  std::memcpy(h + 12, "KOR-V", 6);
  std::memcpy(h + 28, "80i86", 6);
  std::memcpy(h + 44, "2.0", 4);
}

bool IsClrVersion1(const unsigned char (&h)[kClrHeadBytes]) {
  // Only the leading characters of each field are compared; "1.00" takes its whole field and has
  // no terminator.
  return std::memcmp(h + 0, "COLOR TABLE", 11) == 0 && std::memcmp(h + 12, "KORVI", 5) == 0 &&
         std::memcmp(h + 28, "INTEL", 5) == 0 && std::memcmp(h + 44, "1.00", 4) == 0;
}

bool IsClrVersion2(const unsigned char (&h)[kClrHeadBytes]) {
  const auto* c = reinterpret_cast<const char*>(h);
  return kif::TextIs(c + 0, 12, "COLOR TABLE") && kif::TextIs(c + 12, 16, "KOR-V") &&
         kif::TextIs(c + 28, 16, "80i86") && kif::TextIs(c + 44, 4, "2.0");
}

// Reads exactly `count` bytes at `offset`: true on success.
bool ReadExact(File& f, std::uint64_t offset, void* out, std::size_t count) {
  return f.readExactAt(offset, out, count) == FileStatus::Ok;
}

bool WriteExact(File& f, std::uint64_t offset, const void* data, std::size_t count) {
  return f.writeAt(offset, data, count) == FileStatus::Ok;
}

// A built-in palette given by rows between which every plane runs linearly.
struct PaletteRow {
  int index;
  short red, green, blue;
};

// Indices must rise strictly, since equal neighbours would make the interpolation divide by zero,
// and must run from 0 to 255 to fill every entry.
constexpr PaletteRow kThermalRows[] = {
    {0, 0, 0, 0},        {1, 160, 0, 0},      {16, 202, 20, 0},    {32, 213, 57, 0},   {64, 240, 130, 0},
    {80, 251, 167, 0},   {96, 222, 233, 2},   {112, 179, 215, 20}, {128, 13, 156, 47}, {160, 5, 169, 111},
    {192, 1, 182, 175},  {208, 2, 136, 199},  {224, 4, 90, 156},   {240, 5, 43, 113},  {255, 0, 0, 73},
};

// Rounded linear interpolation between two non-negative values.
short Between(short a, short b, int i, int ia, int ib) {
  const int span = ib - ia;
  // Adding half the divisor before the integer division rounds to nearest. For red at index 2,
  // between 160 at 1 and 202 at 16: (2 x (160 x 14 + 202 x 1) + 15) / 30 = 163, for an exact
  // 162.8.
  return static_cast<short>((2 * (a * (ib - i) + b * (i - ia)) + span) / (2 * span));
}

void FillFromRows(const PaletteRow* rows, std::size_t n, short red[256], short green[256], short blue[256]) {
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const PaletteRow& a = rows[k];
    const PaletteRow& b = rows[k + 1];
    // Both ends are included, so an inner row is written twice, each time with its own exact
    // colour.
    for (int i = a.index; i <= b.index; ++i) {
      red[i] = Between(a.red, b.red, i, a.index, b.index);
      green[i] = Between(a.green, b.green, i, a.index, b.index);
      blue[i] = Between(a.blue, b.blue, i, a.index, b.index);
    }
  }
}

bool NameIs(const char* name, const char* builtin) {
  for (; *name != '\0' && *builtin != '\0'; ++name, ++builtin) {
    // Only the caller's name is raised to upper case, so the built-in name must be passed in
    // capitals. The cast keeps negative characters out of toupper, where they are undefined.
    if (std::toupper(static_cast<unsigned char>(*name)) != *builtin) return false;
  }
  return *name == '\0' && *builtin == '\0';
}

}  // namespace

extern "C" {

KRV_API int CLR1_2_CLR2(const char* path) {
  File f;
  if (f.open(kif::CopyPath(path), OpenMode::ReadWrite) != FileStatus::Ok) return kErrTempOpen;
  unsigned char h[kClrHeadBytes];
  if (!ReadExact(f, 0, h, sizeof h)) return kErrTempIo;
  if (!IsClrVersion1(h)) return kErrBadFileType;
  // Both versions keep the table at byte 48, so replacing the header alone converts the file.
  BuildClrHeader(h);
  if (!WriteExact(f, 0, h, sizeof h) || f.close() != FileStatus::Ok) return kErrTempIo;
  return 0;
}

KRV_API int CLR_Load(const char* path, short lut[3][256]) {
  const std::string name = kif::CopyPath(path);
  File f;
  if (lut == nullptr) return kErrBadParam;
  if (f.open(name, OpenMode::Read) != FileStatus::Ok) return kErrTempOpen;
  unsigned char h[kClrHeadBytes];
  if (!ReadExact(f, 0, h, sizeof h)) return kErrTempIo;
  // The table is read before a version 1 header is rewritten, so that a
  // file too short to hold it is refused as it is.
  CLR_TABLE table;
  if (!ReadExact(f, kClrHeadBytes, table, sizeof table)) return kErrBadFileType;
  if (std::memcmp(h + 44, "1.00", 4) == 0) {
    // Closed first because the conversion opens the same file by name for reading and writing.
    f.close();
    if (CLR1_2_CLR2(name.c_str()) == 0) {
      if (f.open(name, OpenMode::Read) != FileStatus::Ok) return kErrTempOpen;
      // Only the header is read again; the conversion leaves the table bytes already held
      // unchanged.
      if (!ReadExact(f, 0, h, sizeof h)) return kErrTempIo;
    } else {
      // The file cannot be rewritten (read-only): convert its header here.
      if (!IsClrVersion1(h)) return kErrBadFileType;
      BuildClrHeader(h);
    }
  }
  // All routes meet here, and the caller's table is written only after this check, so a refused
  // file leaves it untouched.
  if (!IsClrVersion2(h)) return kErrBadFileType;
  std::memcpy(lut, table, sizeof table);
  return 0;
}

KRV_API int CLR_Save(const char* path, short lut[3][256]) {
  // Tested before the open, which would already empty an existing file.
  if (lut == nullptr) return kErrBadParam;
  File f;
  if (f.open(kif::CopyPath(path), OpenMode::CreateTruncate) != FileStatus::Ok) return kErrTempOpen;
  unsigned char h[kClrHeadBytes];
  BuildClrHeader(h);
  if (!WriteExact(f, 0, h, sizeof h)) return kErrTempIo;
  if (!WriteExact(f, kClrHeadBytes, lut, kTableBytes) || f.close() != FileStatus::Ok) return kErrBadFileType;
  return 0;
}

KRV_API int LOAD_CT(const char* name, short red[256], short green[256], short blue[256]) {
  if (name == nullptr || red == nullptr || green == nullptr || blue == nullptr) return kErrBadParam;
  if (NameIs(name, "BW")) {
    for (int i = 0; i < 256; ++i) red[i] = green[i] = blue[i] = static_cast<short>(i);
    return 0;
  }
  if (NameIs(name, "THERMAL")) {
    FillFromRows(kThermalRows, std::size(kThermalRows), red, green, blue);
    return 0;
  }
  return kErrBadParam;
}

KRV_API int THM_Load(const char* path, THM_TABLE* classes) {
  File f;
  if (f.open(kif::CopyPath(path), OpenMode::Read) != FileStatus::Ok) return kErrTempOpen;
  unsigned char h[kThmHeadBytes];
  if (!ReadExact(f, 0, h, sizeof h)) return kErrTempIo;
  const auto* c = reinterpret_cast<const char*>(h);
  if (!kif::TextIs(c + 0, 24, "Kor-V Thematic Color") || !kif::TextIs(c + 24, 8, "1.0") ||
      !kif::TextIs(c + 32, 16, "80i86")) {
    return kErrBadFileType;
  }
  std::int16_t count;
  std::memcpy(&count, h + 48, sizeof count);
  // The caller's array holds at most 256 classes.
  if (count < 0 || count > kMaxClasses) return kErrBadFileType;
  // An empty file succeeds before the pointer is tested, so a null array is accepted here.
  if (count == 0) return 0;
  if (classes == nullptr) return kErrBadParam;
  if (!ReadExact(f, kThmHeadBytes, classes, sizeof(THM_TABLE) * static_cast<std::size_t>(count))) {
    return kErrBadFileType;
  }
  return count;
}

KRV_API int THM_Save(const char* path, int count, THM_TABLE* classes) {
  if (count < 1 || count > kMaxClasses || classes == nullptr) return kErrBadParam;
  File f;
  if (f.open(kif::CopyPath(path), OpenMode::CreateTruncate) != FileStatus::Ok) return kErrTempCreate;
  unsigned char h[kThmHeadBytes] = {};
  std::memcpy(h + 0, "Kor-V Thematic Color", 20);
  std::memcpy(h + 24, "1.0", 3);
  std::memcpy(h + 32, "80i86", 5);
  const auto n16 = static_cast<std::int16_t>(count);
  const std::int16_t record = sizeof(THM_TABLE);
  const std::int32_t head = kThmHeadBytes;
  std::memcpy(h + 48, &n16, 2);
  std::memcpy(h + 50, &record, 2);
  std::memcpy(h + 52, &head, 4);
  if (!WriteExact(f, 0, h, sizeof h)) return kErrTempIo;
  for (int i = 0; i < count; ++i) {
    // Works on a copy so that the unused field is stored as zero without changing the caller's
    // record.
    THM_TABLE rec = classes[i];
    rec.unused = 0;
    if (!WriteExact(f, kThmHeadBytes + sizeof rec * static_cast<std::size_t>(i), &rec, sizeof rec)) return kErrTempIo;
  }
  return f.close() == FileStatus::Ok ? 0 : kErrTempIo;
}

KRV_API int THM_2_RGB(short lut[3][256], THM_TABLE* classes, int count, int /*reserved*/, KIF_CHAN_HEAD* chan) {
  if (count < 1 || count > kMaxClasses || lut == nullptr || classes == nullptr || chan == nullptr) {
    return kErrBadParam;
  }
  // Channel value of display value 1 (base) and the step between display values.
  double base = 0.0;
  double step = 1.0;
  if (chan->data_type != 1) {
    // Entries 1 to 255 span the valid range in 254 steps: for 0 to 508 the step is 2, entry 1
    // stands for 0 and entry 255 for 508. An empty span gives step 0, so every entry stands for
    // the minimum.
    base = chan->valid_min;
    step = chan->valid_max == chan->valid_min ? 0.0 : (chan->valid_max - chan->valid_min) / 254.0;
  } else if (chan->scaled == 1 && chan->scale_divisor != 0.0) {
    // With offset 10 and divisor 2, entry 1 stands for 5 and entry 2 for 5.5.
    base = chan->scale_offset / chan->scale_divisor;
    step = 1.0 / chan->scale_divisor;
  }
  THM_TABLE work[kMaxClasses];
  // The end classes are adjusted below, so the caller's array is copied first.
  std::copy(classes, classes + count, work);
  // The first class starts at the valid minimum, or shrinks to its upper limit when it lies wholly
  // below that minimum.
  work[0].low = std::min(work[0].high, chan->valid_min);
  THM_TABLE& last = work[count - 1];
  // The open upper end also catches the last entry, which the nudge below lifts slightly past the
  // valid maximum.
  last.high = last.low <= chan->valid_max ? std::numeric_limits<double>::max() : last.low;

  // Entry 0 is skipped by the loop and stays black, as does any entry whose value falls in no
  // class.
  std::memset(lut, 0, sizeof(CLR_TABLE));
  for (int i = 1; i < 256; ++i) {
    // The small nudge moves a value on a shared limit into the upper class: with base 0 and step
    // 1, entry 11 gives 10.00001, which misses a class 0 to 10 and lands in 10 to 20.
    const double v = base + step * (i - 1) + 0.00001 * step;
    for (int k = 0; k < count; ++k) {
      // Where classes overlap, the first in array order wins.
      if (work[k].low <= v && v <= work[k].high) {
        lut[0][i] = work[k].red;
        lut[1][i] = work[k].green;
        lut[2][i] = work[k].blue;
        break;
      }
    }
  }
  return 0;
}

}  // extern "C"
