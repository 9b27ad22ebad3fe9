// Test-side writer of MST files and readers of XVF bytes.
//
// Every value is placed at its literal byte offset, little-endian, without
// the production structs, so that a wrong offset in the code cannot hide
// behind the same wrong offset here. Unread bytes are filled with junk, and
// tables are placed at odd offsets.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/tests/test_support.h"

namespace mst_test {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kJunk = 0xA5;

inline void Put8(Bytes& b, std::size_t off, std::uint8_t v) {
  if (b.size() < off + 1) b.resize(off + 1, 0);
  b[off] = v;
}
inline void Put16(Bytes& b, std::size_t off, std::uint16_t v) {
  Put8(b, off, static_cast<std::uint8_t>(v));
  Put8(b, off + 1, static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::size_t off, std::uint32_t v) {
  Put16(b, off, static_cast<std::uint16_t>(v));
  Put16(b, off + 2, static_cast<std::uint16_t>(v >> 16));
}
inline void Put64(Bytes& b, std::size_t off, std::uint64_t v) {
  Put32(b, off, static_cast<std::uint32_t>(v));
  Put32(b, off + 4, static_cast<std::uint32_t>(v >> 32));
}
inline void PutF32(Bytes& b, std::size_t off, float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  Put32(b, off, u);
}
inline void PutF64(Bytes& b, std::size_t off, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  Put64(b, off, u);
}
inline void PutText(Bytes& b, std::size_t off, const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) Put8(b, off + i, static_cast<std::uint8_t>(s[i]));
}

inline std::uint16_t Get16(const std::uint8_t* p, std::size_t off) {
  return static_cast<std::uint16_t>(p[off] | (p[off + 1] << 8));
}
inline std::uint32_t Get32(const std::uint8_t* p, std::size_t off) {
  return Get16(p, off) | (static_cast<std::uint32_t>(Get16(p, off + 2)) << 16);
}
inline float GetF32(const std::uint8_t* p, std::size_t off) {
  const std::uint32_t u = Get32(p, off);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}
inline double GetF64(const std::uint8_t* p, std::size_t off) {
  const std::uint64_t u = Get32(p, off) | (static_cast<std::uint64_t>(Get32(p, off + 4)) << 32);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

// One record of `size` bytes full of junk; the test sets the fields it means.
inline Bytes JunkRecord(std::size_t size) { return Bytes(size, kJunk); }

// Concatenates records into one table.
inline Bytes Table(const std::vector<Bytes>& records) {
  Bytes t;
  for (const Bytes& r : records) t.insert(t.end(), r.begin(), r.end());
  return t;
}

// MST tags.
enum Tag : std::uint16_t {
  kCompression = 254, kBits = 258, kPings = 259, kSamples = 260, kRecognised = 261, kDate = 262,
  kPort = 263, kStbd = 264, kPing10 = 265, kNavCount = 266, kNav62 = 267, kNoteCount = 272, kNotes = 273,
  kNav74 = 275, kNav62b = 282, kDepthCount = 286, kDepth = 287, kPing12 = 292, kNav72 = 293,
  kDepthAlt = 296, kNav76 = 297, kPing44 = 298, kPortB = 299, kStbdB = 300, kNav80 = 308,
};

// Date record: tick, then seconds, minutes, hours, day, month 0-11, years
// since 1900, day of week, day of year, daylight-saving flag.
inline Bytes DateRecord(std::uint32_t tick, int sec, int min, int hour, int mday, int mon, int year, int isdst = 0) {
  Bytes r(22, 0);
  Put32(r, 0, tick);
  Put16(r, 4, static_cast<std::uint16_t>(sec));
  Put16(r, 6, static_cast<std::uint16_t>(min));
  Put16(r, 8, static_cast<std::uint16_t>(hour));
  Put16(r, 10, static_cast<std::uint16_t>(mday));
  Put16(r, 12, static_cast<std::uint16_t>(mon));
  Put16(r, 14, static_cast<std::uint16_t>(year));
  Put16(r, 16, 3);    // day of week: not used
  Put16(r, 18, 200);  // day of year: not used
  Put16(r, 20, static_cast<std::uint16_t>(isdst));
  return r;
}

struct PingFields {
  std::uint32_t tick = 0;
  std::int16_t range = 0;
  std::int16_t delay = 0;
  std::int16_t altitude = 0;
  std::uint16_t frequency = 0;
};

inline Bytes Ping10(const PingFields& f) {
  Bytes r = JunkRecord(10);
  Put32(r, 0, f.tick);
  Put16(r, 4, static_cast<std::uint16_t>(f.range));
  Put16(r, 6, static_cast<std::uint16_t>(f.delay));
  Put16(r, 8, static_cast<std::uint16_t>(f.altitude));
  return r;
}
// The 12- and 44-byte forms share their first 12 bytes.
inline Bytes PingLong(std::size_t size, const PingFields& f) {
  Bytes r = JunkRecord(size);
  Put32(r, 0, f.tick);
  Put16(r, 4, static_cast<std::uint16_t>(f.range));
  Put16(r, 6, f.frequency);
  Put16(r, 8, static_cast<std::uint16_t>(f.delay));
  Put16(r, 10, static_cast<std::uint16_t>(f.altitude));
  return r;
}

inline Bytes Note(const std::string& text, std::int16_t ping, bool terminated = true) {
  Bytes r = JunkRecord(142);
  PutText(r, 0, text);
  if (terminated) Put8(r, text.size(), 0);
  Put16(r, 138, static_cast<std::uint16_t>(ping));
  return r;
}

// Collects tables and directory entries, then lays out the file: signature,
// directory offset, the tables each behind one junk byte, the directory last.
// With `directorySlots` > 0 the directory comes first instead, in room for
// that many entries, so that cutting the file's end cuts tables.
class MstBuilder {
 public:
  explicit MstBuilder(int directorySlots = 0)
      : bytes_(directorySlots > 0 ? 9 + 2 + 12 * static_cast<std::size_t>(directorySlots) : 8, kJunk),
        slots_(directorySlots) {
    PutText(bytes_, 0, "MSTL");
    Put32(bytes_, 4, 0);
  }

  // Appends raw bytes behind a junk byte; returns their offset.
  std::uint32_t append(const Bytes& data) {
    bytes_.push_back(kJunk);
    const auto off = static_cast<std::uint32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return off;
  }
  // A value entry: junk in the high 16 bits of the value field.
  MstBuilder& value(std::uint16_t tag, std::int16_t v) {
    return entry(tag, 0xBEEF0000u | static_cast<std::uint16_t>(v));
  }
  MstBuilder& table(std::uint16_t tag, const Bytes& data) { return entry(tag, append(data)); }
  MstBuilder& entry(std::uint16_t tag, std::uint32_t field) {
    entries_.push_back({tag, field});
    return *this;
  }
  std::size_t size() const { return bytes_.size(); }

  // The whole file. `extraEntries` is added to the directory's entry count
  // without entries behind it.
  Bytes finish(int extraEntries = 0) const {
    Bytes b = bytes_;
    std::size_t d = 9;
    if (slots_ <= 0) {
      b.push_back(kJunk);
      d = b.size();
    } else if (entries_.size() > static_cast<std::size_t>(slots_)) {
      throw std::logic_error("directory slots exceeded");
    }
    Put32(b, 4, static_cast<std::uint32_t>(d));
    Put16(b, d, static_cast<std::uint16_t>(entries_.size() + extraEntries));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const std::size_t e = d + 2 + 12 * i;
      Put16(b, e, entries_[i].tag);
      Put16(b, e + 2, 0x7777);        // data type: not used
      Put32(b, e + 4, 0x12345678u);   // count: not used
      Put32(b, e + 8, entries_[i].field);
    }
    return b;
  }

 private:
  struct Entry {
    std::uint16_t tag;
    std::uint32_t field;
  };
  Bytes bytes_;
  int slots_;
  std::vector<Entry> entries_;
};

// A fresh folder for the files of one test, removed with everything in it.
class TempDir : public testsupport::TempDir {
 public:
  std::string write(const std::string& name, const Bytes& bytes) const {
    const std::string p = file(name);
    const char* data = bytes.empty() ? "" : reinterpret_cast<const char*>(bytes.data());
    testsupport::WriteBytes(p, std::string_view(data, bytes.size()));
    return p;
  }
  Bytes read(const std::string& name) const {
    const std::string s = testsupport::ReadBytes(file(name));
    return Bytes(s.begin(), s.end());
  }
};

// Sets the local time zone for one scope.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (hadOld_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::string old_;
  bool hadOld_ = false;
};

}  // namespace mst_test
