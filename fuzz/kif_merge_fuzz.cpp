// kifutil's merges: the input, as the first of two names, merged with a
// valid mosaic that overlaps it into strip and tiled files (mergekif2,
// MergeNewKif, the operation chosen by the input's size), differenced with
// it and with itself (diffkif) and combined with it as a terrain surface
// (Merge_SS_SB). A strip input that does not hold the rows its header
// declares is run wherever its limits lie: it must be refused before
// anything is sized by it. A tiled input is run wherever its limits lie
// too (it holds only its tiles, whatever its extent), except where a strip
// output over that extent would be a real one of more than 64 MB: making
// it is the program's legitimate (and slow) work. Other inputs whose cell
// limits lie far from the partner are skipped for the same reason.
//
// Each call writes over an earlier output: a refused call must leave it as
// it was (every input is checked before the output is touched).
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/kif_merge_input.h"
#include "kifutil/kif_merge.h"

namespace {

// The partner lies this many cells right of and below the seeds' corner.
constexpr std::int32_t kPartnerShift = 4;

const std::string& Partner() {
  static const std::string path = [] {
    const auto b = fuzz::MergeMosaic(false, kPartnerShift);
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

bool HoldsLessThanItDeclares(const KIF_HEAD& h, std::size_t size) {
  return h.line_bytes != 0 && !kif::HoldsDeclaredData(h, static_cast<std::int64_t>(size));
}

// A one-channel strip output over the input's extent (with the partner's
// when asked) is none at all (the input is refused), none that a KIF file
// can be (refused before anything is made), or one of at most 64 MB.
bool NoLargeStripOutput(const KIF_HEAD& h, bool withPartner) {
  const kif::TypeInfo* t = kif::FindValueType(h.data_type);
  if (t == nullptr || t->bytes != h.bytes_per_sample || !kif::LimitsInOrder(h)) return true;
  std::int64_t fc = h.first_col, lc = h.last_col, fr = h.first_row, lr = h.last_row;
  if (withPartner) {
    const std::int64_t col = fuzz::kMergeCol + kPartnerShift, row = fuzz::kMergeRow + kPartnerShift;
    fc = std::min(fc, col), lc = std::max(lc, col + fuzz::kMergeSide - 1);
    fr = std::min(fr, row), lr = std::max(lr, row + fuzz::kMergeSide - 1);
  }
  if (fc < 1 || fr < 1) return true;
  const std::int64_t line = ((lc - fc + 1) * t->bytes + 511) / 512 * 512;
  const std::int64_t bytes = kif::StripFileSize(kif::DataOffset(1), lr - fr + 1, line, 1);
  return bytes > kif::kMaxFileBytes || bytes <= (std::int64_t{64} << 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KIF_HEAD h{};
  std::memcpy(&h, data, std::min(size, sizeof h));
  const bool tiled = size >= sizeof h && h.line_bytes == 0;
  const bool anywhere = size >= sizeof h && (HoldsLessThanItDeclares(h, size) || tiled);
  const bool near = NearThePartner(data, size);
  if (!near && !anywhere) return 0;
  const std::string& partner = Partner();
  const std::string path = fuzz::WriteInput("input.ZRB_QIF", data, size);
  std::array<std::array<char, 260>, 2> names{};
  std::memcpy(names[0].data(), path.data(), std::min<std::size_t>(path.size(), 259));
  std::memcpy(names[1].data(), partner.data(), std::min<std::size_t>(partner.size(), 259));
  const std::string out = fuzz::PathOf("merged.ZRB_QIF");
  const auto* list = reinterpret_cast<const char(*)[260]>(names.data());
  const int op = static_cast<int>(size % 6);
  // The earlier output: a small mosaic of its own.
  static const std::vector<std::uint8_t> earlier = fuzz::MergeMosaic(false, 2 * kPartnerShift);
  const auto overEarlier = [&](const char* what, const std::function<int()>& call) {
    fuzz::WriteInput("merged.ZRB_QIF", earlier.data(), earlier.size());
    fuzz::RefusalKeepsFile(what, out, call);
  };
  if (near || !tiled || NoLargeStripOutput(h, true)) {
    overEarlier("mergekif2", [&] { return mergekif2(nullptr, list, 2, out.c_str(), nullptr, op, 0, 0, 0, 0); });
  }
  overEarlier("MergeNewKif", [&] { return MergeNewKif(nullptr, list, 2, out.c_str(), nullptr, op, 0, 0, 0, 0); });
  overEarlier("diffkif", [&] { return diffkif(nullptr, path.c_str(), partner.c_str(), out.c_str(), 0, 0, 0, 0, 5); });
  if (near || !tiled || NoLargeStripOutput(h, false)) {
    overEarlier("diffkif of itself",
                [&] { return diffkif(nullptr, path.c_str(), path.c_str(), out.c_str(), 0, 0, 0, 0, 5); });
  }
  overEarlier("Merge_SS_SB", [&] { return Merge_SS_SB(nullptr, partner.c_str(), path.c_str(), out.c_str(), 0, 0, 0, 0); });
  return 0;
}
