// Sample operations of C_KIF's line reads and writes, by the channel's data
// type: background fill, valid-range filter, copies of valid samples and
// display values. The loops doing most of the work are built twice, for
// AVX2 and for the baseline processor; `Widest` picks one on first use (not
// through the loader, whose choice would run before the sanitizers'
// runtimes are ready).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kif::samples {

// The channel's valid range and the scale of its display values.
struct Valid {
  double lo;
  double hi;
  double scale;  // display value of v: floor((v - lo) x scale + 1.5)
};

template <typename T>
T Load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void Store(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// The valid range as bounds of an integer type: the samples v with
// lo <= v <= hi (compared as doubles) are exactly those with a <= v <= b.
template <typename T>
bool IntBounds(const Valid& r, T* a, T* b) {
  constexpr double kMin = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double kMax = static_cast<double>(std::numeric_limits<T>::max());
  if (!(r.lo <= r.hi)) return false;
  const double lo = std::max(std::ceil(r.lo), kMin);
  const double hi = std::min(std::floor(r.hi), kMax);
  if (lo > hi) return false;
  *a = static_cast<T>(lo);
  *b = static_cast<T>(hi);
  return true;
}

template <typename T>
struct Ops {
  static constexpr bool kInt = std::numeric_limits<T>::is_integer;

  static T Background() {
    if constexpr (std::numeric_limits<T>::is_signed || !kInt) return std::numeric_limits<T>::lowest();
    return 0;
  }

  [[gnu::always_inline]] static void Fill(void* dst, std::size_t n) {
    auto* d = static_cast<unsigned char*>(dst);
    const T bg = Background();
    for (std::size_t i = 0; i < n; ++i) Store(d + i * sizeof(T), bg);
  }

  // Samples outside the valid range become the background, in place.
  [[gnu::always_inline]] static void Filter(void* dst, std::size_t n, const Valid& r) {
    auto* d = static_cast<unsigned char*>(dst);
    const T bg = Background();
    if constexpr (kInt) {
      T a, b;
      if (!IntBounds(r, &a, &b)) return Fill(dst, n);
      // The background is the type's least value: a range that leaves out
      // at most that value changes no sample.
      if (b == std::numeric_limits<T>::max() && a <= std::numeric_limits<T>::min() + 1) return;
      for (std::size_t i = 0; i < n; ++i) {
        const T v = Load<T>(d + i * sizeof(T));
        Store(d + i * sizeof(T), v >= a && v <= b ? v : bg);
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const T v = Load<T>(d + i * sizeof(T));
        const double x = v;
        Store(d + i * sizeof(T), x >= r.lo && x <= r.hi ? v : bg);
      }
    }
  }

  // Copies the valid samples of `src` (`stride` bytes apart) over `dst`.
  [[gnu::always_inline]] static void Copy(void* dst, const unsigned char* src, std::size_t n, std::size_t stride,
                                          const Valid& r) {
    auto* d = static_cast<unsigned char*>(dst);
    if constexpr (kInt) {
      T a, b;
      if (!IntBounds(r, &a, &b)) return;
      if (stride == sizeof(T)) {
        for (std::size_t i = 0; i < n; ++i) {
          const T v = Load<T>(src + i * sizeof(T));
          const T old = Load<T>(d + i * sizeof(T));
          Store(d + i * sizeof(T), v >= a && v <= b ? v : old);
        }
        return;
      }
      for (std::size_t i = 0; i < n; ++i) {
        const T v = Load<T>(src + i * stride);
        if (v >= a && v <= b) Store(d + i * sizeof(T), v);
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const T v = Load<T>(src + i * stride);
        const double x = v;
        if (x >= r.lo && x <= r.hi) Store(d + i * sizeof(T), v);
      }
    }
  }

  // The samples of `src` (`stride` bytes apart) over `dst`, the invalid
  // ones as the background.
  [[gnu::always_inline]] static void Put(void* dst, const unsigned char* src, std::size_t n, std::size_t stride,
                                         const Valid& r) {
    if (stride == sizeof(T)) {
      std::memcpy(dst, src, n * sizeof(T));
      return Filter(dst, n, r);
    }
    Fill(dst, n);
    Copy(dst, src, n, stride, r);
  }

  // Display values of the valid samples; invalid ones leave `out` as it is.
  // A range too wide for a finite scale makes the product inf x 0 (NaN); such
  // a sample is still valid and shows as 1.
  static void Display(unsigned char* out, const unsigned char* src, std::size_t n, std::size_t stride,
                      const Valid& r) {
    for (std::size_t i = 0; i < n; ++i) {
      const double x = Load<T>(src + i * stride);
      if (x >= r.lo && x <= r.hi) {
        const double level = std::floor((x - r.lo) * r.scale + 1.5);
        out[i] = static_cast<unsigned char>(level >= 255.0 ? 255.0 : level >= 1.0 ? level : 1.0);
      }
    }
  }
};

// The loops for one processor level: the same bodies, compiled for it.
template <typename T>
struct Plain {
  static void Fill(void* dst, std::size_t n) { Ops<T>::Fill(dst, n); }
  static void Filter(void* dst, std::size_t n, const Valid& r) { Ops<T>::Filter(dst, n, r); }
  static void Copy(void* dst, const unsigned char* src, std::size_t n, std::size_t stride, const Valid& r) {
    Ops<T>::Copy(dst, src, n, stride, r);
  }
  static void Put(void* dst, const unsigned char* src, std::size_t n, std::size_t stride, const Valid& r) {
    Ops<T>::Put(dst, src, n, stride, r);
  }
};

template <typename T>
struct Avx2 {
  [[gnu::target("avx2")]] static void Fill(void* dst, std::size_t n) { Ops<T>::Fill(dst, n); }
  [[gnu::target("avx2")]] static void Filter(void* dst, std::size_t n, const Valid& r) { Ops<T>::Filter(dst, n, r); }
  [[gnu::target("avx2")]] static void Copy(void* dst, const unsigned char* src, std::size_t n, std::size_t stride,
                                           const Valid& r) {
    Ops<T>::Copy(dst, src, n, stride, r);
  }
  [[gnu::target("avx2")]] static void Put(void* dst, const unsigned char* src, std::size_t n, std::size_t stride,
                                          const Valid& r) {
    Ops<T>::Put(dst, src, n, stride, r);
  }
};

struct SampleOps {
  void (*fill)(void* dst, std::size_t n);
  void (*filter)(void* dst, std::size_t n, const Valid& r);
  void (*copy)(void* dst, const unsigned char* src, std::size_t n, std::size_t stride, const Valid& r);
  void (*put)(void* dst, const unsigned char* src, std::size_t n, std::size_t stride, const Valid& r);
  void (*display)(unsigned char* out, const unsigned char* src, std::size_t n, std::size_t stride, const Valid& r);
};

template <typename T, template <typename> class Level>
inline constexpr SampleOps kOps{&Level<T>::Fill, &Level<T>::Filter, &Level<T>::Copy, &Level<T>::Put,
                                &Ops<T>::Display};

// True where the processor runs the AVX2 loops.
inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// The operations of type T for this processor.
template <typename T>
const SampleOps* Widest() {
  return HasAvx2() ? &kOps<T, Avx2> : &kOps<T, Plain>;
}

// The operations of data type `code` (1 to 8) for this processor; nullptr
// for a code whose samples are not interpreted.
inline const SampleOps* OpsOfType(int code) {
  switch (code) {
    case 1: return Widest<std::uint8_t>();
    case 2: return Widest<std::int8_t>();
    case 3: return Widest<std::uint16_t>();
    case 4: return Widest<std::int16_t>();
    case 5: return Widest<std::uint32_t>();
    case 6: return Widest<std::int32_t>();
    case 7: return Widest<float>();
    case 8: return Widest<double>();
    default: return nullptr;
  }
}

}  // namespace kif::samples
