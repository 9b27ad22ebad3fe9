// Byte swaps, record sorts, matrix inversion, CRC and text helpers.
#include "gis/core/data_utils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "gis/core/err_code.h"

extern "C" {

KRV_API char* I1FIX(char* p) {
  // Taken as unsigned, so the right shift brings in zeros: 0xA3 gives 0x30 | 0x0A = 0x3A. A
  // negative signed value would shift copies of its sign bit into the upper half.
  const auto b = static_cast<unsigned char>(*p);
  *p = static_cast<char>(((b & 0x0F) << 4) | (b >> 4));
  return p;
}

// Works on single bytes, as the wider swaps do, so p needs no alignment. A second call restores
// the original order.
KRV_API char* I2FIX(char* p) {
  std::reverse(p, p + 2);
  return p;
}

KRV_API char* I4FIX(char* p) {
  std::reverse(p, p + 4);
  return p;
}

KRV_API char* R4FIX(char* p) { return I4FIX(p); }

KRV_API char* R8FIX(char* p) {
  std::reverse(p, p + 8);
  return p;
}

}  // extern "C"

namespace {

// Shell sort with the gaps 1, 4, 13, 40, ... on a key of type Key found at
// key_offset in each record. Records are moved whole through a spare record.
template <typename Key>
signed char ShellSort(void* records, unsigned n, int record_len, int key_index, int descending) {
  // A 64-bit size makes the product with key_index below 64-bit too, so a large index cannot
  // overflow int before it is compared.
  constexpr long long kKeySize = sizeof(Key);
  // The key must end within the record: with int keys and 12-byte records, indices 0 to 2 pass and
  // 3 fails, as 12 + 4 > 12. Passing also proves record_len positive, which the conversion to
  // size_t relies on.
  if (key_index < 0 || static_cast<long long>(key_index) * kKeySize + kKeySize > record_len ||
      record_len % kKeySize != 0) {
    return static_cast<signed char>(krv::kErrBadParam);
  }
  const std::size_t len = static_cast<std::size_t>(record_len);
  const std::size_t key_offset = static_cast<std::size_t>(key_index) * kKeySize;
  std::unique_ptr<char[]> spare(new (std::nothrow) char[len]);
  if (!spare) return static_cast<signed char>(krv::kErrNoMemory);

  char* base = static_cast<char*>(records);
  // Copies the key out bytewise, because a record in the caller's buffer may not be aligned for
  // Key.
  auto key_of = [key_offset](const char* record) {
    Key k;
    std::memcpy(&k, record + key_offset, sizeof k);
    return k;
  };
  // True when a record with key a belongs after one with key b.
  auto after = [descending](Key a, Key b) { return descending ? a < b : a > b; };

  // Finds the largest gap of the series below n, or 1: for n = 100 it stops at 40, since 121 is
  // too large.
  std::size_t h = 1;
  while (3 * h + 1 < n) h = 3 * h + 1;
  bool moved = false;
  // (h - 1) / 3 steps back through the series: 40, 13, 4, 1. With n of 0 or 1 the loop is skipped
  // and no record is touched.
  for (; n > 1 && h >= 1; h = (h - 1) / 3) {
    for (std::size_t i = h; i < n; ++i) {
      // The record is saved first because the shifts below overwrite its slot.
      std::memcpy(spare.get(), base + i * len, len);
      const Key key = key_of(spare.get());
      std::size_t j = i;
      // j >= h must be tested first: the indices are unsigned, and j - h would wrap round.
      // Ascending keys 3, 1, 2 with gap 1 become 1, 3, 2 and then 1, 2, 3.
      while (j >= h && after(key_of(base + (j - h) * len), key)) {
        std::memcpy(base + j * len, base + (j - h) * len, len);
        j -= h;
      }
      if (j != i) {
        std::memcpy(base + j * len, spare.get(), len);
        moved = true;
      }
    }
    if (h == 1) break;
  }
  return moved ? 1 : 0;
}

}  // namespace

extern "C" {

KRV_API signed char I4_SORT(void* records, unsigned n, int record_len, int key_index, int descending) {
  return ShellSort<std::int32_t>(records, n, record_len, key_index, descending);
}

KRV_API signed char R8_SORT(void* records, unsigned n, int record_len, int key_index, int descending) {
  return ShellSort<double>(records, n, record_len, key_index, descending);
}

// Factors a row-exchanged copy of the matrix into L and U, then solves for one column of the
// inverse at a time. The copy lets out be the same array as in, and each error return comes before
// the first write to out.
KRV_API signed char MAT_INV(double* out, const double* in, int n) {
  if (n < 1) return static_cast<signed char>(krv::kErrBadParam);
  const std::size_t size = static_cast<std::size_t>(n);
  std::vector<double> a;
  std::vector<std::size_t> row_of;
  std::vector<double> column;
  try {
    a.assign(in, in + size * size);
    row_of.resize(size);
    column.resize(size);
  } catch (const std::bad_alloc&) {
    return static_cast<signed char>(krv::kErrNoMemory);
  }
  auto at = [&a, size](std::size_t i, std::size_t j) -> double& { return a[i * size + j]; };

  for (std::size_t i = 0; i < size; ++i) {
    bool any = false;
    for (std::size_t j = 0; j < size; ++j) any = any || at(i, j) != 0.0;
    if (!any) return static_cast<signed char>(krv::kErrBadParam);
  }

  // Crout's decomposition: column by column, upper part first, then the
  // lower part, exchanging rows to bring the largest candidate to the pivot.
  for (std::size_t j = 0; j < size; ++j) {
    // Entries above the diagonal become U. L's diagonal of ones is not stored, so no division is
    // needed here.
    for (std::size_t i = 0; i < j; ++i) {
      double sum = at(i, j);
      for (std::size_t k = 0; k < i; ++k) sum -= at(i, k) * at(k, j);
      at(i, j) = sum;
    }
    // Starts below any absolute value, so that even a zero candidate is taken and the pivot test
    // further down decides.
    double largest = -1.0;
    std::size_t pivot_row = j;
    for (std::size_t i = j; i < size; ++i) {
      double sum = at(i, j);
      for (std::size_t k = 0; k < j; ++k) sum -= at(i, k) * at(k, j);
      at(i, j) = sum;
      if (std::fabs(sum) > largest) {
        largest = std::fabs(sum);
        pivot_row = i;
      }
    }
    if (pivot_row != j) {
      // Swaps whole rows, so the multipliers already stored on the left stay with their row.
      for (std::size_t k = 0; k < size; ++k) std::swap(at(pivot_row, k), at(j, k));
    }
    // The substitution replays these exchanges in the same order. For rows (0, 2) and (4, 1), step
    // 0 records row 1 and the pivot becomes 4.
    row_of[j] = pivot_row;
    if (at(j, j) == 0.0) return static_cast<signed char>(krv::kErrBadParam);
    for (std::size_t i = j + 1; i < size; ++i) at(i, j) /= at(j, j);
  }

  // Forward and back substitution for each column of the identity.
  for (std::size_t c = 0; c < size; ++c) {
    std::fill(column.begin(), column.end(), 0.0);
    column[c] = 1.0;
    for (std::size_t i = 0; i < size; ++i) {
      // row_of[i] is never less than i, so the exchange leaves the entries already solved in
      // place.
      std::swap(column[i], column[row_of[i]]);
      double sum = column[i];
      for (std::size_t k = 0; k < i; ++k) sum -= at(i, k) * column[k];
      column[i] = sum;
    }
    // The decrement inside the test lets an unsigned index run from size - 1 down to 0 without
    // wrapping.
    for (std::size_t i = size; i-- > 0;) {
      double sum = column[i];
      for (std::size_t k = i + 1; k < size; ++k) sum -= at(i, k) * column[k];
      column[i] = sum / at(i, i);
    }
    for (std::size_t i = 0; i < size; ++i) out[i * size + c] = column[i];
  }
  return 0;
}

KRV_API unsigned int Make_CRC(const char* text) {
  // Built once, on the first call. Each entry is the result of eight single-bit steps on its
  // index, so the loop below can take a whole byte at a time.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  do {
    crc = table[(crc ^ *p) & 0xFF] ^ (crc >> 8);
  } while (*p++ != 0);
  return crc;
}

KRV_API int strdelim(const char* src, char* dst, const char* delims) {
  // strchr also finds the NUL that ends delims, so NUL has to be excluded explicitly.
  auto is_delim = [delims](char c) { return c != '\0' && std::strchr(delims, c) != nullptr; };
  // The result grows here and is copied at the end, because writing straight to dst would overrun
  // unread characters when dst is src.
  std::string work;
  try {
    const std::size_t n = std::strlen(src);
    work.reserve(2 * n + 1);
    for (std::size_t i = 0; i < n; ++i) {
      work.push_back(src[i]);
      // With "," as delimiter, "a,,b," becomes "a, ,b, ". A delimiter at the very start gets no
      // blank before it.
      if (is_delim(src[i]) && (i + 1 == n || is_delim(src[i + 1]))) work.push_back(' ');
    }
  } catch (const std::bad_alloc&) {
    return krv::kErrNoMemory;
  }
  std::memcpy(dst, work.c_str(), work.size() + 1);
  return 0;
}

KRV_API int trimtxt(char* buf, int len) {
  if (len < 0) return -1;
  // End of the text within the first len characters.
  int end = 0;
  while (end < len && buf[end] != '\0') ++end;
  int lead = 0;
  while (lead < end && buf[lead] == ' ') ++lead;
  // For "  ab  " and len 6, four characters move left and two blanks fill the gap. The scan then
  // stops at 'b', index 1, which is returned.
  if (lead > 0) {
    std::memmove(buf, buf + lead, static_cast<std::size_t>(end - lead));
    std::memset(buf + end - lead, ' ', static_cast<std::size_t>(lead));
  }
  int last = len - 1;
  while (last >= 0 && (buf[last] == ' ' || buf[last] == '\0')) --last;
  // When nothing is cut, last is len - 1 and the NUL lands in buf[len], so buf needs room for len
  // + 1 characters.
  buf[last + 1] = '\0';
  return last;
}

}  // extern "C"
