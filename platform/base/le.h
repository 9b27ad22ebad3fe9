// Little-endian, alignment-free loads and stores for file records.
//
// Every record read from or written to a file goes through these: the bytes
// are copied, never reinterpreted in place, so odd offsets are safe.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace le {

// Values are copied in the host's byte order with no swapping, so the little-endian file layout
// holds only on a little-endian host; on others the build stops here.
static_assert(std::endian::native == std::endian::little, "the suite runs on little-endian machines");

template <typename T>
inline T load(const void* p) {
  static_assert(std::is_trivially_copyable_v<T>);
  T v;
  // Reads exactly sizeof(T) bytes with no bounds check, so the caller must know that many remain
  // at p. Copying into a local is what lets p have any alignment.
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
inline void store(void* p, const T& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(p, &v, sizeof v);
}

// In these readers off counts bytes, not elements, because of the cast to std::byte: with bytes 00
// 34 12, u16(p, 1) gives 0x1234.
inline std::uint8_t u8(const void* p, std::size_t off = 0) { return load<std::uint8_t>(static_cast<const std::byte*>(p) + off); }
inline std::uint16_t u16(const void* p, std::size_t off = 0) { return load<std::uint16_t>(static_cast<const std::byte*>(p) + off); }
inline std::uint32_t u32(const void* p, std::size_t off = 0) { return load<std::uint32_t>(static_cast<const std::byte*>(p) + off); }
inline std::uint64_t u64(const void* p, std::size_t off = 0) { return load<std::uint64_t>(static_cast<const std::byte*>(p) + off); }
inline std::int16_t i16(const void* p, std::size_t off = 0) { return load<std::int16_t>(static_cast<const std::byte*>(p) + off); }
inline std::int32_t i32(const void* p, std::size_t off = 0) { return load<std::int32_t>(static_cast<const std::byte*>(p) + off); }
inline std::int64_t i64(const void* p, std::size_t off = 0) { return load<std::int64_t>(static_cast<const std::byte*>(p) + off); }
inline float f32(const void* p, std::size_t off = 0) { return load<float>(static_cast<const std::byte*>(p) + off); }
inline double f64(const void* p, std::size_t off = 0) { return load<double>(static_cast<const std::byte*>(p) + off); }

// The width written follows the type of v: put(p, 4, std::uint16_t{1}) fills bytes 4 and 5, while
// a std::uint32_t fills 4 to 7.
template <typename T>
inline void put(void* p, std::size_t off, T v) { store<T>(static_cast<std::byte*>(p) + off, v); }

}  // namespace le
