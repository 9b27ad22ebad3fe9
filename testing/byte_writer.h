// Test-side writer of file images: every value is set at its literal byte
// offset, independently of the production records, so that a wrong offset in
// a library cannot hide behind the same wrong offset here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace krv_testing {

class Bytes {
 public:
  Bytes() = default;
  explicit Bytes(std::size_t n) : b_(n, 0) {}
  explicit Bytes(std::vector<std::uint8_t> b) : b_(std::move(b)) {}

  std::size_t size() const { return b_.size(); }
  void resize(std::size_t n) { grow_to(n); }
  std::vector<std::uint8_t>& data() { return b_; }
  const std::vector<std::uint8_t>& data() const { return b_; }

  template <typename T>
  void put(std::size_t off, T v) {
    if (off + sizeof v > b_.size()) grow_to(off + sizeof v);
    std::memcpy(&b_[off], &v, sizeof v);
  }
  template <typename T>
  T get(std::size_t off) const {
    T v{};
    (void)b_.at(off + sizeof v - 1);
    std::memcpy(&v, &b_[off], sizeof v);
    return v;
  }
  void i8(std::size_t off, std::int8_t v) { put(off, v); }
  void u8(std::size_t off, std::uint8_t v) { put(off, v); }
  void i16(std::size_t off, std::int16_t v) { put(off, v); }
  void i32(std::size_t off, std::int32_t v) { put(off, v); }
  void f32(std::size_t off, float v) { put(off, v); }
  void f64(std::size_t off, double v) { put(off, v); }
  void text(std::size_t off, const std::string& s) {
    if (off + s.size() > b_.size()) grow_to(off + s.size());
    std::memcpy(&b_[off], s.data(), s.size());
  }
  // The text at `off`, up to its NUL, within `width` bytes and the buffer.
  std::string textAt(std::size_t off, std::size_t width) const {
    std::string s(reinterpret_cast<const char*>(&b_.at(off)), std::min(width, b_.size() - off));
    return s.substr(0, s.find('\0'));
  }

 private:
  // Kept out of line: g++ 12 at -O3 otherwise tracks the old size into the
  // vector's reallocation and reports bounds it cannot reach.
  [[gnu::noinline]] void grow_to(std::size_t n) { b_.resize(n, 0); }

  std::vector<std::uint8_t> b_;
};

}  // namespace krv_testing
