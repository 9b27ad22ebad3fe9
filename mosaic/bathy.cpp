// Terrain-model depths and the slant-range correction of pings.
#include "mosaic/bathy.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gis/raster/kif_file.h"
#include "kifutil/kif_records.h"
#include "mosaic/mosaic_file.h"
#include "platform/base/file.h"
#include "standins/mapconvert/mapconvert.h"

namespace mosaic {
namespace {

constexpr double kDegToRad = 0.017453292519944444;

bool Valid(float v) { return v != kNoDepth; }

// The sample index of the sonar: the last sample for the port side only,
// the first for the starboard side only, the middle for both sides.
int CentreIndex(int n, int sides) {
  // Expects n of at least 1. With both sides an even count takes the lower middle sample: n = 8
  // gives 3, with three samples before it and four after.
  const int last = n - 1;
  if (sides == kPortSide) return last;
  if (sides == kStarboardSide) return 0;
  return last / 2;
}

// Resets the descriptor as well as closing it, so that a later DLLCloseBathyData does not close
// the same number again.
int CloseAndFail(BATHY_DATA* rec, int result) {
  plat::CloseDescriptor(rec->file);
  rec->file = -1;
  return result;
}

}  // namespace

// Rounds to the nearest grid cell, then shifts by the model's first column and row; y falls as
// rows rise. With origin_x 100, cell_x 2 and first_col 3, x = 107 gives trunc(3.5 + 0.5) - 3 = 1.
// *col and *row are set only on success.
int BathyCellFromXY(const BATHY_DATA* rec, double x, double y, int* col, int* row) {
  const double c = std::trunc((x - rec->origin_x) / rec->cell_x + 0.5) - rec->first_col;
  const double r = std::trunc((rec->origin_y - y) / rec->cell_y + 0.5) - rec->first_row;
  // The limits are inclusive, so these are the highest valid indices, not counts. Subtracting as
  // doubles keeps extreme limits from overflowing.
  const double cols = static_cast<double>(rec->last_col) - rec->first_col;
  const double rows = static_cast<double>(rec->last_row) - rec->first_row;
  // Written so that NaN (a zero cell size, a point at infinity) is outside.
  if (!(c >= 0 && c <= cols && r >= 0 && r <= rows)) return -1;
  *col = static_cast<int>(c);
  *row = static_cast<int>(r);
  return 0;
}

int ReadBathyCell(const BATHY_DATA* rec, int col, int row, double* depth) {
  const int bytes = rec->bytes_per_sample;
  if (bytes < 1 || bytes > 8 || col < 0 || row < 0) return -1;
  const std::int64_t offset = kif::Saturate(
      kif::Wide{rec->data_offset} + (kif::Wide{row} * rec->n_channels + rec->channel) * rec->line_bytes +
      kif::Wide{col} * bytes);
  if (offset < 0) return -1;
  std::uint8_t sample[8] = {};
  if (!plat::ReadExactAt(rec->file, offset, sample, static_cast<std::size_t>(bytes))) return -1;
  // Builds the value from the low two bytes, lowest first. Wider samples must still be readable in
  // full, but their upper bytes are ignored.
  const unsigned v = sample[0] | (bytes > 1 ? sample[1] << 8 : 0);
  if (v == 0) return -1;
  *depth = -(v * rec->inv_scale + rec->offset_scaled);
  return 0;
}

// Works in place in three passes: profile first holds depths, these then fix the sonar's height p,
// and last they become distances from the sonar. `profile` must have room for n values.
int SampleBathyProfile(const BATHY_DATA* rec, double x, double y, double heading, double a, int n, int sides,
                       double q, float* profile) {
  if (rec == nullptr || profile == nullptr || n < 1) return -1;
  const double ch = std::cos(heading * kDegToRad);
  const double sh = std::sin(heading * kDegToRad);
  const int last = n - 1;
  const int centre = CentreIndex(n, sides);
  // The line runs at right angles to the heading, with higher indices to starboard: heading 0
  // steps towards +x, heading 90 towards -y.
  auto cell_of = [&](int i, int* col, int* row) {
    const double d = (i - centre) * q;
    return BathyCellFromXY(rec, x + d * ch, y - d * sh, col, row);
  };

  // The line is straight and the model a rectangle, so two ends inside mean that the samples
  // between them are inside too. Testing this first leaves profile untouched on failure.
  int col = 0, row = 0;
  if (cell_of(last, &col, &row) != 0 || cell_of(0, &col, &row) != 0) return -1;

  // Depths below the samples, each cell read once: samples that stay in the
  // cell of the sample before them are left as gaps.
  std::vector<char> valid(static_cast<std::size_t>(n), 0);
  int prev_col = -1, prev_row = -1;
  for (int i = 0; i <= last; ++i) {
    profile[i] = kNoDepth;
    if (cell_of(i, &col, &row) != 0) {
      prev_col = prev_row = -1;
      continue;
    }
    // Only the first sample in a cell takes its depth; the bridging below then gives a slope
    // between cells instead of steps. A cell without data is not read again for the next sample
    // either.
    if (col == prev_col && row == prev_row) continue;
    prev_col = col;
    prev_row = row;
    double depth = 0;
    if (ReadBathyCell(rec, col, row, &depth) == 0) {
      profile[i] = static_cast<float>(depth);
      valid[i] = Valid(profile[i]);
    }
  }

  // The sonar's height p above the seabed level z0 nearest the centre. It
  // starts at the altitude and rises until no seabed point within the
  // altitude's horizontal reach lies closer to the sonar than the altitude.
  const double a2 = a * a;
  // Without a single known depth z0 stays 0 and p stays at the altitude, which does no harm: the
  // last loop then leaves the whole profile at kNoDepth.
  double z0 = 0;
  double p = a;
  auto horizontal2 = [&](int i) {
    const double u = (i - centre) * q;
    return u * u;
  };
  if (sides != kPortSide && sides != kStarboardSide) {
    // Looks outwards from the centre in both directions at once; at equal distance the higher
    // index wins.
    for (int k = 0; k <= last / 2; ++k) {
      if (centre + k <= last && valid[centre + k]) {
        z0 = profile[centre + k];
        break;
      }
      if (k > 0 && centre - k >= 0 && valid[centre - k]) {
        z0 = profile[centre - k];
        break;
      }
    }
    // Depths grow downwards, so the sonar's own depth is the seabed's less its height: z0 = 50 and
    // a = 10 put it at 40.
    double sonar = z0 - a;
    // A point closer than a lifts the sonar until it is exactly a away. With a = 10, z0 = 50 and
    // the sonar at 40, a point 6 across at depth 45 has squared distance 36 + 25 = 61, under 100,
    // so p = 8 + 50 - 45 = 13 and the sonar moves to 37. Later points are tested against the
    // raised sonar. The walk can stop at the first known point beyond a, as those after it lie
    // further out.
    auto rise = [&](int from, int to, int step) {
      for (int i = from; i != to + step; i += step) {
        if (!valid[i]) continue;
        const double u2 = horizontal2(i);
        if (u2 > a2) break;
        const double r = profile[i];
        if (u2 + (r - sonar) * (r - sonar) < a2) {
          p = std::sqrt(a2 - u2) + z0 - r;
          sonar = z0 - p;
        }
      }
    };
    rise(centre, last, 1);
    if (centre >= 1) rise(centre - 1, 0, -1);
  } else {
    const int step = sides == kPortSide ? -1 : 1;
    const int end = sides == kPortSide ? 0 : last;
    for (int i = centre; i != end + step; i += step) {
      if (valid[i]) {
        z0 = profile[i];
        break;
      }
    }
    // With one side the sonar stays put during the walk, and the single closest point sets p
    // afterwards. As nearest2 starts at a2, p stays at the altitude when no point is closer than
    // that.
    const double sonar = z0 - a;
    int nearest = -1;
    double nearest2 = a2;
    for (int i = centre; i != end + step; i += step) {
      if (!valid[i]) continue;
      const double u2 = horizontal2(i);
      if (u2 > a2) break;
      const double r = profile[i];
      const double d2 = u2 + (r - sonar) * (r - sonar);
      if (d2 < nearest2) {
        nearest2 = d2;
        nearest = i;
      }
    }
    if (nearest >= 0) p = std::sqrt(a2 - horizontal2(nearest)) + z0 - profile[nearest];
  }

  // Vertical distance from the sonar down to the seabed, gaps between known
  // values bridged linearly.
  int prev = -1;
  for (int i = 0; i <= last; ++i) {
    if (!valid[i]) continue;
    // The sonar's depth is z0 - p, so this is the point's depth less the sonar's: p = 13, z0 = 50
    // and depth 45 give 8.
    profile[i] = static_cast<float>(p - (z0 - profile[i]));
    if (prev >= 0) {
      // Both ends are already distances here, since prev was converted in an earlier pass of the
      // loop: 8 at index 2 and 11 at index 5 put 9 and 10 between. Gaps before the first or after
      // the last known sample keep kNoDepth.
      for (int j = prev + 1; j < i; ++j) {
        const double f = double(j - prev) / (i - prev);
        profile[j] = static_cast<float>(profile[prev] + f * (profile[i] - profile[prev]));
      }
    }
    prev = i;
  }
  return 0;
}

int BathyCorrectPing(const std::uint8_t* src, double x, double y, int n, int sides, double q, double heading,
                     double a, const BATHY_DATA* rec, float* profile, std::uint8_t* dst) {
  // src and dst must be separate buffers: dst fills from index 0 while src is still read at other
  // indices.
  if (src == nullptr || dst == nullptr) return -1;
  if (SampleBathyProfile(rec, x, y, heading, a, n, sides, q, profile) != 0) return -1;
  const int centre = CentreIndex(n, sides);
  for (int i = 0; i < n; ++i) {
    dst[i] = 0;
    if (!Valid(profile[i])) continue;
    const double t = q * (i - centre);
    const double slant = std::sqrt(t * t + double{profile[i]} * profile[i]);
    // No flat-seabed sample has a slant range shorter than the altitude.
    if (!(slant >= a)) continue;
    // Finds the flat-seabed range with the same slant range, so each output cell fetches its
    // sample and one sample may serve several cells. With a = 10, q = 1, t = 8 and 15 down to the
    // seabed, slant is 17 and ground 13.7, so the sample 13 from the centre is taken.
    const double ground = std::sqrt(slant * slant - a * a);
    const double k = centre + std::trunc((t < 0 ? -ground : ground) / q);
    // k stays a double until it is known to be in range, so an oversized or NaN value is not
    // converted to int.
    if (k >= 0 && k < n) dst[i] = src[static_cast<int>(k)];
  }
  return 0;
}

}  // namespace mosaic

using namespace mosaic;

extern "C" {

MOSAIC_API int DLLInitBathyData(BATHY_DATA* rec) {
  if (rec == nullptr) return -1;
  // Set before anything can fail, so the record can be closed after any result. A model still open
  // in rec must be closed first, or its descriptor is lost.
  rec->file = -1;
  // The length is bounded, so a path that fills the field without a terminator is cut at 259
  // characters.
  const std::string path(rec->path, strnlen(rec->path, sizeof rec->path - 1));
  const int fd = plat::OpenDescriptor(path, plat::OpenMode::Read);
  if (fd < 0) return -1;
  rec->file = fd;
  const HANDLE handle = kifutil::HandleFromFd(fd);

  alignas(8) std::uint8_t info[kifutil::kInfoBytes] = {};
  if (lec_header_kif(handle, info) != 0) return CloseAndFail(rec, -1);
  KIF_HEAD h;
  std::memcpy(&h, info + kifutil::kInfoHead, sizeof h);
  rec->data_offset = h.data_offset;
  rec->origin_x = h.origin_x;
  rec->origin_y = h.origin_y;
  rec->cell_x = h.cell_x;
  rec->cell_y = static_cast<float>(h.cell_y);
  rec->first_col = h.first_col;
  rec->last_col = h.last_col;
  rec->first_row = h.first_row;
  rec->last_row = h.last_row;
  rec->line_bytes = h.line_bytes;
  rec->bytes_per_sample = h.bytes_per_sample;
  rec->n_channels = h.n_channels;
  rec->channel = (h.product_flags & kSecondChannelProducts) != 0 ? 1 : 0;
  // Cells are read at the rows and columns the header declares: a file
  // that does not hold them is refused.
  if (!kif::HoldsDeclaredData(h, plat::DescriptorSize(fd))) return CloseAndFail(rec, -1);
  // Cells are read from rows: a tile chain has none.
  if (h.line_bytes == 0) return CloseAndFail(rec, BATHY_TILED_MODEL);
  // The negated test also refuses NaN cell sizes. BathyCellFromXY divides by these sizes, and
  // ReadBathyCell has room for 8 bytes a sample.
  if (!(rec->cell_x > 0 && rec->cell_y > 0) || rec->bytes_per_sample < 1 || rec->bytes_per_sample > 8 ||
      rec->channel >= rec->n_channels)
    return CloseAndFail(rec, -1);

  if (lec_georec_kif(handle, info) != 0) return CloseAndFail(rec, -1);
  std::memcpy(&rec->georec, info + kifutil::kInfoGeoRec, sizeof rec->georec);
  // Needs the georec copied just above; DLLExtractBathyData converts its points with the two
  // blocks filled here.
  if (LL_NE_DATA(&rec->georec, &rec->forward, &rec->inverse) != 0) return CloseAndFail(rec, -1);

  if (lec_chan_kif(handle, info, static_cast<short>(rec->channel)) != 0) return CloseAndFail(rec, -1);
  KIF_CHAN_HEAD c;
  std::memcpy(&c, info + kifutil::kInfoChan, sizeof c);
  if (c.kind_name[0] != 'S') return CloseAndFail(rec, -1);
  // A divisor of 0 leaves the values unscaled.
  rec->inv_scale = c.scale_divisor != 0 ? 1 / c.scale_divisor : 1.0;
  // Scaled once here so that ReadBathyCell only multiplies and adds: divisor 10 and offset -500
  // give 0.1 and -50, and a stored 200 becomes -(20 - 50) = 30.
  rec->offset_scaled = c.scale_offset * rec->inv_scale;
  return 0;
}

MOSAIC_API int DLLExtractBathyData(BATHY_DATA* rec, double x, double y, const GEO_REC* from,
                                   const LLNE_PARAMS* fromInverse, const LLNE_PARAMS* fromForward, double* depth) {
  if (rec == nullptr || depth == nullptr || rec->file < 0) return -1;
  double mx = 0, my = 0;
  // GeoConvert takes the forward block before the inverse one, the reverse of this function's own
  // parameters.
  if (GeoConvert(x, y, from, fromForward, fromInverse, &mx, &my, &rec->georec, &rec->forward, &rec->inverse) != 0)
    return -1;
  int col = 0, row = 0;
  if (BathyCellFromXY(rec, mx, my, &col, &row) != 0) return -1;
  double d = 0;
  if (ReadBathyCell(rec, col, row, &d) != 0) return -1;
  *depth = d;
  return 0;
}

MOSAIC_API int DLLCloseBathyData(BATHY_DATA* rec) {
  if (rec == nullptr) return 0;
  // Closing twice, or after a failed DLLInitBathyData, does nothing, as file is then -1.
  if (rec->file != -1) {
    plat::CloseDescriptor(rec->file);
    rec->file = -1;
  }
  return 0;
}

}  // extern "C"
