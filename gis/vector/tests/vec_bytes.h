// Test-side writer and reader of vector set files: every field is set and
// read at its literal offset, independently of the production records, so
// that a wrong offset in the library cannot hide behind the same wrong
// offset here.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/raster/tests/kif_bytes.h"

namespace vectest {

using kiftest::Bytes;
using kiftest::Exists;
using kiftest::ReadFile;
using kiftest::WriteFile;

inline constexpr char kObjects[] = "Kor-V Vector Objects";
inline constexpr char kVertices[] = "Kor-V Vector Vertices";
inline constexpr char kLabels[] = "Kor-V Vector Labels";

// A whole empty file of the kind at literal offsets: the header with an
// empty record area, then zeros up to the first record.
inline Bytes EmptyFile(const std::string& banner, std::int32_t key) {
  const std::int32_t first = banner == kObjects ? 3200 : 640;
  Bytes b(static_cast<std::size_t>(first));
  b.text(0, banner);
  b.text(24, "i86");
  b.text(32, "2.0");
  b.i32(40, key);
  b.i32(64, 0);
  b.i32(68, first);
  b.i32(72, first);
  b.i32(76, first);
  b.u8(80, 2);
  if (first == 3200) {
    b.i32(44, 1664);
    b.i32(48, 1024);
    b.i32(52, 1152);
    b.i32(56, 2688);
    b.i32(60, 512);
    b.i32(88, 1);
  }
  return b;
}

// Appends a label record (head at literal offsets, text, NUL) and updates
// the header's count, last and end.
inline std::size_t AppendLabel(Bytes& b, const std::string& text, std::int32_t colour = 0) {
  const std::size_t at = b.size();
  const auto last = static_cast<std::size_t>(b.get<std::int32_t>(72));
  const auto record = static_cast<std::int32_t>(123 + text.size());
  b.resize(at + static_cast<std::size_t>(record));
  b.i32(at + 0, static_cast<std::int32_t>(at - last));
  b.i32(at + 4, record);
  b.text(at + 12, "Arial");
  b.i16(at + 44, 400);
  b.i32(at + 52, colour);
  b.f64(at + 72, 1000.0 + static_cast<double>(at));
  b.i16(at + 120, static_cast<std::int16_t>(text.size()));
  b.text(at + 122, text);
  b.i32(64, b.get<std::int32_t>(64) + 1);
  b.i32(72, static_cast<std::int32_t>(at));
  b.i32(76, static_cast<std::int32_t>(at + static_cast<std::size_t>(record)));
  return at;
}

inline std::int64_t FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// A folder per test, removed afterwards, with the working folder restored.
class VecDir : public kiftest::TempDir {
 protected:
  void SetUp() override {
    kiftest::TempDir::SetUp();
    char buf[4096];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    cwd_ = buf;
  }
  void TearDown() override {
    ASSERT_EQ(::chdir(cwd_.c_str()), 0);
    kiftest::TempDir::TearDown();
  }
  std::string cwd_;
};

}  // namespace vectest
