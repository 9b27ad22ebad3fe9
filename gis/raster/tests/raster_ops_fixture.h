// Test-side fixtures of the raster operations: strip files of any data type
// built at literal offsets with kif_bytes.h, samples put and read back at
// their literal addresses, and the GDAL command-line tools the results are
// compared with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/raster/tests/kif_bytes.h"
#include "platform/base/file.h"
#include "testing/machine_needs.h"
#include "testing/temp_folder.h"

namespace kiftest {

// The ways a writer of a new file gives it up: cancelled from the start, or
// a write failing; each into a new file and into an empty file of the name
// that is there already (`existing`).
struct GiveUpCase {
  const char* what;
  bool existing;
  bool cancel;  // cancelled from the start; otherwise a failing write
};
inline constexpr GiveUpCase kGiveUpCases[] = {
    {"cancelled", false, true},
    {"cancelled, into an existing empty file", true, true},
    {"a write fails", false, false},
    {"a write fails, into an existing empty file", true, false},
};

// Runs `call`, a write of a new file into `dir`, with each of its writes in
// turn failing (no room on the disk) until it goes through (0), and expects
// every failed run to leave the folder as `before` pictures it. The codes
// of the failed runs.
inline std::vector<int> FailEachWriteInTurn(const std::string& dir, const krv_testing::FolderFiles& before,
                                            const std::function<int()>& call) {
  std::vector<int> codes;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("write " + std::to_string(nth));
    plat::ScopedIoFault fault(plat::IoDirection::Write, nth, plat::IoFault::Fail, ENOSPC);
    const int rc = call();
    if (!fault.fired()) {
      EXPECT_EQ(rc, 0);
      return codes;
    }
    EXPECT_LT(rc, 0);
    codes.push_back(rc);
    const auto after = krv_testing::SnapshotFolder(dir);
    EXPECT_EQ(after, before);
    if (rc >= 0 || after != before) return codes;
  }
}

// Bytes of one sample of a data type code (1 to 8).
inline int TypeBytes(int type) { return type <= 2 ? 1 : type <= 4 ? 2 : type <= 7 ? 4 : 8; }

// A strip file's header for `type` with its channels of that type and the
// valid range; the GEO_REC's projection type (offset 80) follows coord_kind.
inline Bytes MakeStrip(Head h, int type, double vmin, double vmax) {
  h.data_type = static_cast<std::int16_t>(type);
  h.bytes_per_sample = static_cast<std::int16_t>(TypeBytes(type));
  Bytes b = MakeFile(h);
  b.i32(1280 + 80, h.coord_kind);
  for (int ch = 1; ch <= h.n_channels; ++ch) {
    Chan c;
    c.data_type = h.data_type;
    c.bytes_per_sample = h.bytes_per_sample;
    c.valid_min = vmin;
    c.valid_max = vmax;
    PutChan(b, ch, c);
  }
  return b;
}

// Address of the sample of (col, row, channel) from the header's fields.
inline std::size_t SampleAt(const Bytes& b, int ch, int col, int row) {
  const int fc = b.get<std::int32_t>(32), fr = b.get<std::int32_t>(40), n = b.get<std::int32_t>(48);
  const int bps = b.get<std::int16_t>(54);
  const auto line = static_cast<std::size_t>(b.get<std::int32_t>(224));
  return static_cast<std::size_t>(b.get<std::int32_t>(220)) + static_cast<std::size_t>((row - fr) * n + ch - 1) * line +
         static_cast<std::size_t>((col - fc) * bps);
}

// Puts value v as a sample of the file's type (integers as given).
inline void PutSample(Bytes& b, int ch, int col, int row, double v) {
  const std::size_t at = SampleAt(b, ch, col, row);
  switch (b.get<std::int16_t>(52)) {
    case 1: b.u8(at, static_cast<std::uint8_t>(v)); break;
    case 2: b.i8(at, static_cast<std::int8_t>(v)); break;
    case 3: b.put(at, static_cast<std::uint16_t>(v)); break;
    case 4: b.i16(at, static_cast<std::int16_t>(v)); break;
    case 5: b.put(at, static_cast<std::uint32_t>(v)); break;
    case 6: b.i32(at, static_cast<std::int32_t>(v)); break;
    case 7: b.f32(at, static_cast<float>(v)); break;
    default: b.f64(at, v); break;
  }
}

inline double GetSample(const Bytes& b, int ch, int col, int row) {
  const std::size_t at = SampleAt(b, ch, col, row);
  switch (b.get<std::int16_t>(52)) {
    case 1: return b.get<std::uint8_t>(at);
    case 2: return b.get<std::int8_t>(at);
    case 3: return b.get<std::uint16_t>(at);
    case 4: return b.get<std::int16_t>(at);
    case 5: return b.get<std::uint32_t>(at);
    case 6: return b.get<std::int32_t>(at);
    case 7: return b.get<float>(at);
    default: return b.get<double>(at);
  }
}

// GDAL's name of a data type code.
inline const char* GdalType(int type) {
  static const char* const names[] = {"Byte", "Int8", "UInt16", "Int16", "UInt32", "Int32", "Float32", "Float64"};
  return names[type - 1];
}

// Output of a shell command; the command must succeed.
inline std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << command << "\n" << out;
  return out;
}

// The 256 bucket counts that gdalinfo -hist prints for band 1.
inline std::vector<std::uint32_t> GdalHistogram(const std::string& file) {
  const std::string out = RunCommand("GDAL_PAM_ENABLED=NO gdalinfo -hist '" + file + "'");
  const std::size_t at = out.find("256 buckets from -0.5 to 255.5:");
  EXPECT_NE(at, std::string::npos) << out;
  std::istringstream counts(out.substr(out.find('\n', at) + 1));
  std::vector<std::uint32_t> h(256, 0);
  for (std::uint32_t& v : h) counts >> v;
  return h;
}

}  // namespace kiftest
