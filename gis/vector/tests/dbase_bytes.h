// Test-side writer of dBASE tables: every byte set at its literal offset,
// independent of the production code. Also a scratch folder per test.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/tests/test_support.h"

namespace dbase_test {

// A 32-byte field descriptor: name at 0, type at 11, length at 16,
// decimals at 17.
inline std::array<char, 32> Field(const std::string& name, char type, int length, int decimals = 0) {
  std::array<char, 32> d{};
  name.copy(d.data(), std::min<std::size_t>(name.size(), 11));
  d[11] = type;
  d[16] = static_cast<char>(length);
  d[17] = static_cast<char>(decimals);
  return d;
}

inline std::vector<char> Fields(const std::vector<std::array<char, 32>>& list) {
  std::vector<char> bytes;
  for (const auto& d : list) bytes.insert(bytes.end(), d.begin(), d.end());
  return bytes;
}

// A whole table: header, descriptors, 0x0D, the records as given (deletion
// byte first), 0x1A.
inline std::vector<unsigned char> Table(const std::vector<std::array<char, 32>>& fields,
                                        const std::vector<std::string>& records) {
  std::vector<unsigned char> b(32, 0);
  const std::size_t header_length = 32 + 32 * fields.size() + 1;
  std::size_t record_length = 1;
  for (const auto& f : fields) record_length += static_cast<unsigned char>(f[16]);
  b[0] = 3;
  b[1] = 126;
  b[2] = 1;
  b[3] = 1;
  b[4] = static_cast<unsigned char>(records.size());
  b[5] = static_cast<unsigned char>(records.size() >> 8);
  b[8] = static_cast<unsigned char>(header_length);
  b[9] = static_cast<unsigned char>(header_length >> 8);
  b[10] = static_cast<unsigned char>(record_length);
  b[11] = static_cast<unsigned char>(record_length >> 8);
  for (const auto& f : fields) b.insert(b.end(), f.begin(), f.end());
  b.push_back(0x0D);
  for (const std::string& r : records) {
    EXPECT_EQ(r.size(), record_length) << "record \"" << r << "\"";
    b.insert(b.end(), r.begin(), r.end());
  }
  b.push_back(0x1A);
  return b;
}

inline std::vector<unsigned char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder for each test, removed with the fixture.
class ScratchFolderTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.file(name); }

  testsupport::TempDir folder_;
};

}  // namespace dbase_test
