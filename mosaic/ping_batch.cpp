// Ping resampling and batching.
#include "mosaic/ping_batch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/messages/message_queue.h"
#include "platform/messages/sync_event.h"

namespace mosaic {
namespace {

constexpr double kDegToRad = 0.017453292519944444;
constexpr float kByteScale = 0.99607843f;
constexpr double kWordScale = 127.0 / 16384.0;

// Output byte of one input value (or mean of values).
std::uint8_t MapValue(float v, int sixteen_bit) {
  // Zero marks a cell without data and stays 0, while a positive input gives at least 1 because of
  // the added 1. The averaging and stretching below rely on that distinction.
  if (v == 0) return 0;
  if (sixteen_bit == 0) {
    // In 8-bit data an input of 100 gives 99.6 + 1 = 100.6, which is cut to 100.
    const float m = std::trunc(v * kByteScale + 1.0f);
    return static_cast<std::uint8_t>(std::clamp(m, 0.0f, 255.0f));
  }
  // Signed 16-bit input of 16384 gives 127 + 1 = 128, and the largest, 32767, gives 254. Negative
  // inputs end below 1 and so become 0.
  const double m = std::trunc(v * kWordScale + 1);
  return m < 1 ? 0 : static_cast<std::uint8_t>(std::min(m, 255.0));
}

// One side's input samples, read from the nadir outwards; reads beyond the
// side's count give 0. A side stored from the far end (the port side) is
// read from its last sample.
struct Side {
  const std::uint8_t* data;
  int count;
  int sixteen_bit;
  bool far_first = false;
  int operator[](int k) const {
    if (data == nullptr || k < 0 || k >= count) return 0;
    // With far_first, index 0 reads sample count - 1, so callers can count outwards from the nadir
    // for either side.
    const int i = far_first ? count - 1 - k : k;
    if (sixteen_bit == 0) return data[i];
    std::int16_t v;
    // The sample is copied bytewise because a pointer into a ping record need not be aligned for
    // 16-bit access.
    std::memcpy(&v, data + 2 * static_cast<std::size_t>(i), 2);
    return v;
  }
};

void CopySide(const Side& in, std::uint8_t* out, int length) {
  for (int i = 0; i < length; ++i) out[i] = MapValue(static_cast<float>(in[i]), in.sixteen_bit);
}

// Several inputs per output cell: the mean of the non-zero ones.
void AverageSide(const Side& in, float ratio, std::uint8_t* out, int length) {
  // The number of inputs per output cell. The running sum s carries the fraction on, so no drift
  // builds up: at ratio 0.4, d is 2.5, the first cell takes inputs 0 and 1 and the second takes 2,
  // 3 and 4.
  const float d = 1.0f / ratio;
  float s = 0;
  int a = 0;
  for (int i = 0; i < length; ++i) {
    s += d;
    const int e = std::min(static_cast<int>(std::min(std::trunc(s), 2147483647.0f)), in.count);
    int sum = 0, n = 0;
    // Takes at least one input even if e has not moved past a. Once a reaches the side's count
    // nothing is read and the cell becomes 0.
    for (int k = a; k < std::max(e, a + 1) && k < in.count; ++k) {
      const int v = in[k];
      if (v != 0) {
        sum += v;
        ++n;
      }
    }
    // The mean is taken over the non-zero inputs only, so gaps do not darken a cell: 0, 40 and 60
    // average to 50, not 33.
    out[i] = n == 0 ? 0 : MapValue(static_cast<float>(sum) / static_cast<float>(n), in.sixteen_bit);
    a = e;
  }
}

// Several output cells per input, over `intervals` intervals; cells beyond
// `length` - 1 are held at its last index. Cells after the last whole
// interval stay as they are (0).
void StretchSide(const Side& in, float ratio, std::uint8_t* out, int length, int intervals) {
  float s = 0;
  int a = 0;
  int prev = in[0];
  for (int i = 0; i < intervals; ++i) {
    const int next = in[i + 1];
    s += ratio;
    // The interval covers cells a to e - 1, and the cut sum gives widths that alternate. At ratio
    // 2.5 the first interval fills cells 0 and 1, the second cells 2, 3 and 4.
    const int e = static_cast<int>(std::min(std::trunc(s), 2147483647.0f));
    auto put = [&](int cell, std::uint8_t v) { out[std::min(cell, length - 1)] = v; };
    // Interpolates only between two non-zero inputs. From 10 to 20 over three cells the values
    // before mapping are 10, 13.3 and 16.7; the 20 itself starts the next interval.
    if (prev != 0 && next != 0 && e > a) {
      put(a, MapValue(static_cast<float>(prev), in.sixteen_bit));
      const float t = static_cast<float>(next - prev) / static_cast<float>(e - a);
      for (int k = 1; a + k < e; ++k) {
        put(a + k, MapValue(static_cast<float>(prev) + static_cast<float>(k) * t, in.sixteen_bit));
      }
    } else {
      // Beside a gap nothing is interpolated: a value followed by 0 is held across its interval,
      // and an interval that starts with 0 stays 0.
      const std::uint8_t v = prev != 0 && next == 0 ? MapValue(static_cast<float>(prev), in.sixteen_bit) : 0;
      for (int k = a; k < e; ++k) put(k, v);
    }
    prev = next;
    a = e;
  }
}

bool Finite(double v) { return std::isfinite(v); }

// The cell index of a map distance, or false when it does not fit 32 bits.
bool CellIndex(double v, std::int32_t* out) {
  const double c = std::trunc(v + 0.5);
  // Written as a negated range test so that NaN is refused too. The test must come before the
  // cast, since converting a value outside the 32-bit range is undefined.
  if (!(c >= std::numeric_limits<std::int32_t>::min() && c <= std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  *out = static_cast<std::int32_t>(c);
  return true;
}

}  // namespace

PING_BATCH_ENTRY EntryAt(const std::uint8_t* batch, std::int32_t offset) {
  PING_BATCH_ENTRY e;
  // Entries are packed end to end with lengths that depend on the sample count, so an offset may
  // be unaligned. The header is copied out rather than read through a cast pointer.
  std::memcpy(&e, batch + offset, sizeof e);
  return e;
}

int ResetMosaicContext(MosaicRun* run) {
  MosaicContext& c = run->context;
  // Runs while the old event handle is still open, because it also resets that event; the handle
  // is closed only afterwards.
  FreePingBuffers(&c);
  c.nav = NavState{};
  if (c.event != nullptr) CloseHandle(c.event);
  c.event = nullptr;
  c.buffer_size = 0;
  c.fill_bytes = c.process_bytes = 0;
  c.batch_state = kBatchFilling;
  c.processed_box = c.fill_box = c.saved_box = BatchBox{};
  c.entry = PING_BATCH_ENTRY{};
  c.first_footprint = 1;
  c.sides_setting = static_cast<std::int16_t>(run->sides_setting);
  c.sides_present = 2;
  c.samples_per_channel = 0;
  c.sample_spacing = 0;
  c.gap_fill = run->gap_fill;
  c.pitch_enabled = run->pitch_enabled;
  c.bathy_on = 0;
  c.geographic = run->setup.source_georec.geo_proj_type == 1 ? 1 : 0;
  c.sixteen_bit = 0;
  c.paint_result = 0;
  c.painter_idle = 1;
  c.buffers_allocated = 0;
  c.beam_angle = 1.0f;
  c.sorted_count = 0;
  c.merge_mode = 0;
  c.pitch_offset = 0;
  c.batch_count = 0;
  c.use_ping_heading = 0;
  // The event is manual-reset and starts signalled, in step with painter_idle being 1.
  c.event = CreateEvent(nullptr, TRUE, TRUE, kMosaicEventName);
  return c.event == nullptr ? kNoEvent : 0;
}

int AllocPingBuffers(MosaicContext* ctx, const MOSAIC_SETUP* settings) {
  // Does nothing when buffers exist, so it may be called repeatedly. Other settings or channel
  // geometry take effect only after FreePingBuffers.
  if (ctx->buffers_allocated != 0) return 0;
  const float pixel = settings->cell_x / 2;
  // Output pixels per input sample, with a pixel being half a mosaic cell. For cells of 1.0 and a
  // sample spacing of 0.25 the ratio is 0.5.
  const float ratio = ctx->sample_spacing / pixel;
  const double n = std::trunc(static_cast<std::uint16_t>(ctx->samples_per_channel) * static_cast<double>(ratio));
  const double w = 2 * n;
  // A square whose edge is the full width of both sides in pixels. With 1000 samples at ratio 0.5,
  // n is 500, w is 1000 and the square has 1,000,000 bytes; each of the two batches gets half the
  // final size.
  const double size = std::max(w * w, static_cast<double>(kMinBufferSize));
  // Also catches NaN and infinity, such as those from a zero cell size, before the cast to 32
  // bits.
  if (!(size <= std::numeric_limits<std::int32_t>::max())) return kNoMemory;
  ctx->buffer_size = static_cast<std::int32_t>(size);
  const auto bytes = static_cast<std::size_t>(ctx->buffer_size);
  try {
    ctx->grid.assign(bytes, 0);
    ctx->hits.assign(bytes, 0);
    ctx->fill_batch.assign(bytes / 2, 0);
    ctx->process_batch.assign(bytes / 2, 0);
    if (ctx->bathy_on != 0) {
      ctx->scratch_samples.assign(static_cast<std::size_t>(2 * w), 0);
      ctx->scratch_profile.assign(static_cast<std::size_t>(2 * w), 0.0f);
    }
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  } catch (const std::length_error&) {
    return kNoMemory;
  }
  // Set only after every allocation succeeded, so a later call tries again after a failure.
  ctx->buffers_allocated = 1;
  return 0;
}

void FreePingBuffers(MosaicContext* ctx) {
  ctx->fill_bytes = ctx->process_bytes = 0;
  ctx->batch_state = kBatchFilling;
  ctx->first_footprint = 1;
  for (auto* v : {&ctx->grid, &ctx->hits, &ctx->fill_batch, &ctx->process_batch, &ctx->scratch_samples}) {
    // Swapping with an empty vector releases the memory; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(*v);
  }
  std::vector<float>().swap(ctx->scratch_profile);
  if (ctx->event != nullptr) ResetEvent(ctx->event);
  ctx->buffers_allocated = 0;
}

namespace {

// Resamples one side into out[0] to out[length - 1], from the nadir outwards.
void ResampleSide(const Side& in, float ratio, std::uint8_t* out, int length) {
  // The ratio is output cells per input sample: 1 copies, less averages, more interpolates.
  if (ratio == 1.0f) {
    CopySide(in, out, length);
  } else if (ratio < 1.0f) {
    AverageSide(in, ratio, out, length);
  } else {
    // Only whole intervals that end within the output are drawn. With length 10 and ratio 2.5, 9 /
    // 2.5 = 3.6 gives 3 intervals, which fill cells 0 to 6.
    const int intervals = static_cast<int>(std::trunc(static_cast<float>(length - 1) / ratio));
    StretchSide(in, ratio, out, length, intervals);
  }
}

// The port side is stored from the far end to the nadir. It is resampled
// from the nadir outwards, like the starboard side, and turned round, so
// that what the output length cuts off (part of a pixel) is lost at the
// far end and the pixels next to the nadir stay at their true distances.
void ResamplePortSide(const Side& in, float ratio, std::uint8_t* out, int length) {
  Side nadir_first = in;
  nadir_first.far_first = true;
  ResampleSide(nadir_first, ratio, out, length);
  std::reverse(out, out + length);
}

}  // namespace

int ResamplePing(const std::uint8_t* port, const std::uint8_t* starboard, int sides, float ratio, std::uint8_t* out,
                 int length, int sixteen_bit, int in_count) {
  if (out == nullptr || length <= 0) return 0;
  // Clearing first matters because StretchSide leaves the cells after its last interval untouched.
  std::memset(out, 0, static_cast<std::size_t>(length));
  const Side p{port, in_count, sixteen_bit};
  const Side s{starboard, in_count, sixteen_bit};
  if (sides == kBothSides) {
    // Each side is resampled within its own half, from the nadir outwards:
    // the port half ends at the nadir, the starboard half starts there.
    const int half = length / 2;
    if (half == 0) return 0;
    ResamplePortSide(p, ratio, out, half);
    ResampleSide(s, ratio, out + half, half);
    return 0;
  }
  if (sides == kStarboardSide) {
    ResampleSide(s, ratio, out, length);
  } else {
    ResamplePortSide(p, ratio, out, length);
  }
  return 0;
}

int ComputePingFootprint(float beam_angle, const PING_BATCH_ENTRY* e, BatchBox* box, std::int16_t* first_footprint,
                         const MOSAIC_SETUP* settings) {
  // Bounds the area swept by the beam with the corner points at heading plus and minus half the
  // beam angle, and merges it into the box. On failure it returns 1 and leaves both *box and
  // *first_footprint unchanged.
  const double h = e->heading;
  const double q = e->pixel_spacing;
  const int n = e->samples;
  double far, near;
  if (e->sides == kBothSides) {
    // The outermost pixels of both sides, as the painter places them.
    far = ((n - 1) / 2.0) * q;
    near = -far;
  } else {
    far = (n - 1) * q;
    // Distances across the track are positive to starboard and negative to port. A single side
    // starts at the nadir, so its near distance is 0.
    if (e->sides == kPortSide) far = -far;
    near = 0;
  }
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  bool first = true;
  for (double alpha : {h + beam_angle / 2.0, h - beam_angle / 2.0}) {
    const double ca = std::cos(alpha * kDegToRad), sa = std::sin(alpha * kDegToRad);
    for (double r : {far, near}) {
      // Heading is clockwise from the y axis. At heading 0 a positive r moves along +x; at heading
      // 90 it moves along -y, so starboard is to the right of the track.
      const double x = e->x + r * ca, y = e->y - r * sa;
      if (!Finite(x) || !Finite(y)) return 1;
      x_min = first ? x : std::min(x_min, x);
      x_max = first ? x : std::max(x_max, x);
      y_min = first ? y : std::min(y_min, y);
      y_max = first ? y : std::max(y_max, y);
      first = false;
    }
  }
  if (x_min > x_max || y_min > y_max) return 1;
  // All changes are made in a copy, so a ping that fails a later check cannot leave a half-updated
  // box.
  BatchBox b = *box;
  if (*first_footprint == 1) {
    b.x_min = x_min;
    b.x_max = x_max;
    b.y_min = y_min;
    b.y_max = y_max;
  } else {
    b.x_min = std::min(b.x_min, x_min);
    b.x_max = std::max(b.x_max, x_max);
    b.y_min = std::min(b.y_min, y_min);
    b.y_max = std::max(b.y_max, y_max);
  }
  const double cx = settings->cell_x, cy = settings->cell_y;
  // Rows count downwards from origin_y, so y_max gives the first row. With origin_y 100, cell 2,
  // y_max 90 and y_min 81, the rows run from 5 to 10, which makes 6.
  if (!CellIndex((b.x_min - settings->origin_x) / cx, &b.first_col) ||
      !CellIndex((b.x_max - settings->origin_x) / cx, &b.last_col) ||
      !CellIndex((settings->origin_y - b.y_max) / cy, &b.first_row) ||
      !CellIndex((settings->origin_y - b.y_min) / cy, &b.last_row)) {
    return 1;
  }
  // Computed in 64 bits because the difference of two 32-bit indices can overflow 32 bits.
  const std::int64_t cols = std::int64_t{b.last_col} - b.first_col + 1;
  const std::int64_t rows = std::int64_t{b.last_row} - b.first_row + 1;
  if (cols > std::numeric_limits<std::int32_t>::max() || rows > std::numeric_limits<std::int32_t>::max()) return 1;
  b.cols = static_cast<std::int32_t>(cols);
  b.rows = static_cast<std::int32_t>(rows);
  *first_footprint = 0;
  *box = b;
  return 0;
}

int AddPingToBatch(MosaicContext* ctx, const BATHY_DATA* bathy, const MOSAIC_SETUP* settings,
                   const std::uint8_t* port, const std::uint8_t* starboard) {
  // Every path returns 0, so the result does not tell whether the ping was stored. A ping that is
  // unusable is skipped, while one that does not fit sets kBatchFull.
  if (ctx->batch_state != kBatchFilling) return 0;
  PING_BATCH_ENTRY& e = ctx->entry;
  e.sides = std::min(ctx->sides_setting, ctx->sides_present);
  // A side that is mosaicked needs its samples in the ping.
  if ((e.sides != kStarboardSide && port == nullptr) || (e.sides != kPortSide && starboard == nullptr)) return 0;
  e.pixel_spacing = settings->cell_x / 2;
  const float ratio = ctx->sample_spacing / e.pixel_spacing;
  const int factor = e.sides == kBothSides ? 2 : 1;
  const int in_count = static_cast<std::uint16_t>(ctx->samples_per_channel);
  // Each side is cut to whole pixels before doubling, so a two-sided ping has an even count and
  // splits into equal halves: 1001 samples at ratio 0.5 give 500 per side and 1000 in all.
  const double samples = factor * std::trunc(in_count * static_cast<double>(ratio));
  if (!(samples >= 1 && samples <= ctx->buffer_size / 2)) return 0;
  e.samples = static_cast<std::int32_t>(samples);
  e.length = e.samples + kEntryHeadBytes;

  // Kept so that the box can be put back if the ping, once merged into it, turns out not to fit.
  ctx->saved_box = ctx->fill_box;
  if (ComputePingFootprint(ctx->beam_angle, &e, &ctx->fill_box, &ctx->first_footprint, settings) != 0) return 0;
  ctx->batch_count += 1;
  const BatchBox& b = ctx->fill_box;
  // The box's cells must fit the grid. The batch must have room for twice this entry, so another
  // of the same length could follow it. The count already includes this ping, so kMaxBatchPings
  // are accepted.
  const bool fits = std::int64_t{b.cols} * b.rows < ctx->buffer_size &&
                    std::int64_t{ctx->fill_bytes} + 2 * std::int64_t{e.length} < ctx->buffer_size / 2 &&
                    ctx->batch_count < kMaxBatchPings + 1;
  if (!fits) {
    // The refused ping must not widen the box of the batch about to be painted. Its entry stays in
    // ctx->entry, from which FlushBatch adds it to the next batch.
    ctx->fill_box = ctx->saved_box;
    ctx->batch_state = kBatchFull;
    return 0;
  }
  std::uint8_t* at = ctx->fill_batch.data() + ctx->fill_bytes;
  std::memcpy(at, &e, sizeof e);
  std::uint8_t* samples_out = at + kEntryHeadBytes;
  if (ctx->bathy_on != 0) {
    const auto n = static_cast<std::size_t>(e.samples);
    // AllocPingBuffers sizes the scratch buffers only when bathy_on is set at that time, so they
    // are grown here if too short.
    if (ctx->scratch_samples.size() < n) ctx->scratch_samples.resize(n);
    if (ctx->scratch_profile.size() < n) ctx->scratch_profile.resize(n);
    ResamplePing(port, starboard, e.sides, ratio, ctx->scratch_samples.data(), e.samples, ctx->sixteen_bit, in_count);
    // A result of -1 means no corrected samples are used; the plain resampled ones are stored
    // instead.
    if (BathyCorrectPing(ctx->scratch_samples.data(), e.dtm_x, e.dtm_y, e.samples, e.sides, e.pixel_spacing, e.heading,
                         e.altitude, bathy, ctx->scratch_profile.data(), samples_out) == -1) {
      std::memcpy(samples_out, ctx->scratch_samples.data(), n);
    }
  } else {
    ResamplePing(port, starboard, e.sides, ratio, samples_out, e.samples, ctx->sixteen_bit, in_count);
  }
  ctx->fill_bytes += e.length;
  return 0;
}

int CarryOverLastPing(MosaicContext* ctx, const MOSAIC_SETUP* settings) {
  if (ctx->sorted_count <= 0) return 0;
  // Needs the sort table of the current process batch. The ping furthest along the track is copied
  // as the start of the new batch, already resampled, so neighbouring batches share one ping.
  const std::int32_t offset = ctx->sort_table[static_cast<std::size_t>(ctx->sorted_count - 1)].offset;
  const PING_BATCH_ENTRY e = EntryAt(ctx->process_batch.data(), offset);
  if (e.length == 0) return 0;
  // The footprint comes before the copy, so a ping whose box cannot be computed adds no bytes.
  if (ComputePingFootprint(ctx->beam_angle, &e, &ctx->fill_box, &ctx->first_footprint, settings) != 0) return 0;
  std::memcpy(ctx->fill_batch.data() + ctx->fill_bytes, ctx->process_batch.data() + offset,
              static_cast<std::size_t>(e.length));
  ctx->fill_bytes += e.length;
  ctx->batch_count += 1;
  return 0;
}

int CompareSortKeys(const void* a, const void* b) {
  const double ka = static_cast<const SortRow*>(a)->key;
  const double kb = static_cast<const SortRow*>(b)->key;
  // Compares instead of subtracting, since a difference such as 0.3 cut to int would read as
  // equal.
  return ka < kb ? -1 : ka > kb ? 1 : 0;
}

int SortBatchAlongTrack(MosaicContext* ctx) {
  const std::uint8_t* batch = ctx->process_batch.data();
  double sum_sin = 0, sum_cos = 0;
  int count = 0;
  for (std::int32_t at = 0; count < kSortRows && at + kEntryHeadBytes <= ctx->process_bytes;) {
    const PING_BATCH_ENTRY e = EntryAt(batch, at);
    // A length shorter than the header or running past the filled bytes ends the walk; a length of
    // 0 would otherwise never advance.
    if (e.length < kEntryHeadBytes || e.length > ctx->process_bytes - at) break;
    sum_sin += std::sin(e.heading * kDegToRad);
    sum_cos += std::cos(e.heading * kDegToRad);
    // Key 0 is final for the first ping, because the other keys are distances measured from it.
    ctx->sort_table[static_cast<std::size_t>(count)] = SortRow{0, at};
    ++count;
    at += e.length;
  }
  ctx->sorted_count = count;
  if (count == 0) return 0;
  // Averages the headings as unit vectors, which handles the wrap at 360: 350 and 10 degrees give
  // the direction 0, where a plain mean would give 180. Dividing by d below makes the direction a
  // unit vector.
  const double b = sum_sin / count, c = sum_cos / count;
  const double d = std::sqrt(b * b + c * c);
  const PING_BATCH_ENTRY first = EntryAt(batch, ctx->sort_table[0].offset);
  for (int i = 1; i < count; ++i) {
    SortRow& row = ctx->sort_table[static_cast<std::size_t>(i)];
    const PING_BATCH_ENTRY e = EntryAt(batch, row.offset);
    // Headings that cancel out give no direction: the pings keep their order.
    row.key = d > 1e-9 ? (e.x - first.x) * b / d + (e.y - first.y) * c / d : i;
  }
  std::qsort(ctx->sort_table.data(), static_cast<std::size_t>(count), sizeof(SortRow), CompareSortKeys);
  return 0;
}

// Exchanges the vectors' storage without copying samples. A pointer taken into one batch before
// the call points into the other afterwards.
void SwapPingBuffers(MosaicContext* ctx) { std::swap(ctx->fill_batch, ctx->process_batch); }

int FlushBatch(HWND geo_window, MosaicContext* ctx, const BATHY_DATA* bathy, const MOSAIC_SETUP* settings,
               const std::uint8_t* port, const std::uint8_t* starboard) {
  // The state is saved because it is set back to filling below, yet still decides how the painter
  // is called and whether a ping is waiting.
  const std::int32_t state = ctx->batch_state;
  if (state != kBatchFull && state != kBatchFlush) return 0;
  SwapPingBuffers(ctx);
  ctx->batch_state = kBatchFilling;
  ctx->process_bytes = ctx->fill_bytes;
  ctx->fill_bytes = 0;
  ctx->first_footprint = 1;
  // Taken before the carry-over, which starts fill_box anew for the next batch.
  ctx->processed_box = ctx->fill_box;
  // The painter takes the swath from here: the host rewrites the channel
  // geometry with every ping.
  ctx->processed_swath = 2.0 * static_cast<std::uint16_t>(ctx->samples_per_channel) * ctx->sample_spacing;
  ctx->batch_count = 0;
  // Must follow the swap and the new process_bytes, and come before CarryOverLastPing, which reads
  // the sort table.
  SortBatchAlongTrack(ctx);
  if (state == kBatchFull) {
    // Posting returns without waiting for the painting. The new batch then starts with the
    // carried-over ping, followed by the one that did not fit, so port and starboard must still be
    // that ping's samples.
    PostMessage(geo_window, kMsgMosaicPaint, 0, 0);
    CarryOverLastPing(ctx, settings);
    AddPingToBatch(ctx, bathy, settings, port, starboard);
  } else {
    // Sending waits until the window has handled the message. In this state no ping is carried
    // over or added, and the new batch starts empty.
    SendMessage(geo_window, kMsgMosaicPaint, 0, 0);
  }
  return 0;
}

}  // namespace mosaic
