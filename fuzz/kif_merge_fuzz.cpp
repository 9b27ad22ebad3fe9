// kifutil's merges: the input, as the first of two names, merged with a
// valid mosaic that overlaps it into strip and tiled files (mergekif2,
// MergeNewKif, the operation chosen by the input's size), differenced with
// it (diffkif) and combined with it as a terrain surface (Merge_SS_SB). Inputs whose cell
// limits lie far from the partner are skipped: the output would cover the
// union of both, which is the program's legitimate (and slow) work. A strip
// input that does not hold the rows its header declares is run wherever
// its limits lie: it must be refused before anything is sized by it.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/kif_merge_input.h"
#include "kifutil/kif_merge.h"

namespace {

const std::string& Partner() {
  static const std::string path = [] {
    const auto b = fuzz::MergeMosaic(false, 4);
    return fuzz::WriteInput("partner.ZRB_QIF", b.data(), b.size());
  }();
  return path;
}

bool NearThePartner(const std::uint8_t* data, std::size_t size) {
  if (size < 48) return true;
  for (std::size_t at = 32; at < 48; at += 4) {
    std::int32_t v;
    std::memcpy(&v, data + at, 4);
    const std::int64_t base = at < 40 ? fuzz::kMergeCol : fuzz::kMergeRow;
    if (v < base - 1024 || v > base + 1024) return false;
  }
  return true;
}

bool HoldsLessThanItDeclares(const std::uint8_t* data, std::size_t size) {
  KIF_HEAD h;
  if (size < sizeof h) return false;
  std::memcpy(&h, data, sizeof h);
  return h.line_bytes != 0 && !kif::HoldsDeclaredData(h, static_cast<std::int64_t>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!NearThePartner(data, size) && !HoldsLessThanItDeclares(data, size)) return 0;
  const std::string& partner = Partner();
  const std::string path = fuzz::WriteInput("input.ZRB_QIF", data, size);
  std::array<std::array<char, 260>, 2> names{};
  std::memcpy(names[0].data(), path.data(), std::min<std::size_t>(path.size(), 259));
  std::memcpy(names[1].data(), partner.data(), std::min<std::size_t>(partner.size(), 259));
  const std::string out = fuzz::PathOf("merged.ZRB_QIF");
  mergekif2(nullptr, reinterpret_cast<const char(*)[260]>(names.data()), 2, out.c_str(), nullptr,
            static_cast<int>(size % 6), 0, 0, 0, 0);
  MergeNewKif(nullptr, reinterpret_cast<const char(*)[260]>(names.data()), 2, out.c_str(), nullptr,
              static_cast<int>(size % 6), 0, 0, 0, 0);
  diffkif(nullptr, path.c_str(), partner.c_str(), out.c_str(), 0, 0, 0, 0, 5);
  Merge_SS_SB(nullptr, partner.c_str(), path.c_str(), out.c_str(), 0, 0, 0, 0);
  return 0;
}
