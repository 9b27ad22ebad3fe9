// Test-side writer of stroke-symbol library files, every field at its
// literal offset.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gis/raster/tests/kif_bytes.h"

namespace layertest {

using Stroke = std::vector<std::pair<int, int>>;  // (dx, dy) points
using Symbol = std::vector<Stroke>;

// Header, offsets of symbols 1..n and the symbol records; the size field
// holds the library's length.
inline kiftest::Bytes SymbolLibrary(const std::vector<Symbol>& symbols, const std::string& version = "1.0 ") {
  kiftest::Bytes b(64 + 2 * (symbols.size() + 1));
  b.text(0, "KELDA REV2.9    ");
  b.text(16, "IBM PC          ");
  b.text(32, "VECTOR FONTS    ");
  b.text(48, version);
  b.i16(54, static_cast<std::int16_t>(symbols.size()));
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    b.put<std::uint16_t>(64 + 2 * (i + 1), static_cast<std::uint16_t>(b.size()));
    std::size_t at = b.size();
    b.resize(at + 3);
    b.i8(at + 2, static_cast<std::int8_t>(symbols[i].size()));
    for (const Stroke& s : symbols[i]) {
      at = b.size();
      b.i8(at, static_cast<std::int8_t>(s.size()));
      for (std::size_t k = 0; k < s.size(); ++k) {
        b.i8(at + 1 + 2 * k, static_cast<std::int8_t>(s[k].first));
        b.i8(at + 2 + 2 * k, static_cast<std::int8_t>(s[k].second));
      }
    }
  }
  b.i32(60, static_cast<std::int32_t>(b.size()));
  return b;
}

}  // namespace layertest
