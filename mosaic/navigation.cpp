// Navigation of pings.
#include "mosaic/navigation.h"

#include <cmath>
#include <cstring>

#include "standins/kalman/kalman.h"
#include "standins/mapconvert/mapconvert.h"

namespace mosaic {
namespace {

constexpr double kDegToRad = 0.017453292519944444;
constexpr double kRadToDeg = 57.29577951307855;
// Held in double but with the rounding of the single-precision literal.
constexpr double kKnotFactor = static_cast<double>(1.852f);
constexpr double kMaxSpeed = 25;  // map units per second between fixes
constexpr std::size_t kPingHeadBytes = sizeof(XVF_PING_HEADER);
constexpr std::size_t kChanHeadBytes = sizeof(XVF_PING_CHAN_HEADER);

// Copies the header out, because a ping is a plain byte buffer with no promised alignment. The
// caller must supply at least a full header of readable bytes, since the record's own length is
// known only after this copy.
XVF_PING_HEADER PingHeader(const std::uint8_t* ping) {
  XVF_PING_HEADER h;
  std::memcpy(&h, ping, sizeof h);
  return h;
}

// atan2 yields -180 to 180, so negative results are lifted by a full turn: -90 becomes 270.
double Degrees(double radians) {
  const double d = radians * kRadToDeg;
  return d < 0 ? d + 360 : d;
}

// atan2 of summed sines and cosines of angles in degrees, as 0 to 360.
double CircularMean(const double* angles, int n) {
  // Summing unit vectors avoids the jump at north: 350 and 10 average to north, where a plain mean
  // would give 180. n must be above 0.
  double s = 0, c = 0;
  for (int i = 0; i < n; ++i) {
    s += std::sin(angles[i] * kDegToRad);
    c += std::cos(angles[i] * kDegToRad);
  }
  return Degrees(std::atan2(s / n, c / n));
}

// One channel of a ping record as the walk found it.
struct ChannelRef {
  XVF_PING_CHAN_HEADER head;
  const XVF_CHAN_INFO* info;  // the input file's entry of the channel
  std::uint32_t samples;      // NumSamples, or the input file's count
  // Points into the caller's record, so it is valid only as long as that buffer is.
  const std::uint8_t* data;
};

// Walks the channels of a ping record, calling visit(index, channel) for
// each until it returns non-zero. Each channel header and its samples must
// lie within the record and name one of the input header's channel
// entries; 13 otherwise.
template <typename Visit>
int WalkChannels(const XVF_FILE_HEADER* header, const std::uint8_t* ping, Visit&& visit) {
  const XVF_PING_HEADER h = PingHeader(ping);
  // Sizes and offsets are kept in 64 bits so that neither the sums nor samples times bytes can
  // wrap and slip past the bounds tests.
  const std::uint64_t size = h.NumBytesThisRecord;
  if (size < kPingHeadBytes) return kBadChannels;
  std::uint64_t at = kPingHeadBytes;
  for (int k = 0; k < h.NumChansToFollow; ++k) {
    if (at + kChanHeadBytes > size) return kBadChannels;
    ChannelRef c;
    std::memcpy(&c.head, ping + at, kChanHeadBytes);
    if (c.head.ChannelNumber >= xvf::kXvfMaxChannels) return kBadChannels;
    c.info = &header->Chan[c.head.ChannelNumber];
    // A zero count in the ping falls back to the count in the input file's header.
    const std::uint32_t own = c.head.NumSamples, listed = c.info->SamplesPerChannel;
    c.samples = own != 0 ? own : listed;
    at += kChanHeadBytes;
    const std::uint64_t bytes = std::uint64_t{c.samples} * c.info->BytesPerSample;
    // The subtraction cannot go below zero, because the channel header was already found to end
    // within the record.
    if (bytes > size - at) return kBadChannels;
    c.data = ping + at;
    at += bytes;
    if (int rc = visit(k, c); rc != 0) return rc;
  }
  return 0;
}

// Runs the walk with a visitor that does nothing, so that a malformed record is refused before any
// navigation state or entry changes.
int CheckRecord(const XVF_FILE_HEADER* header, const std::uint8_t* ping) {
  return WalkChannels(header, ping, [](int, const ChannelRef&) { return 0; });
}

// The ping's position in the mosaic: the sensor position, else the ship's.
int PositionSource(const XVF_PING_HEADER& h, const MOSAIC_SETUP* s, double* x, double* y) {
  double px, py;
  // Zero on either axis counts as no position. The pair is used whole or not at all; sensor and
  // ship coordinates are never mixed.
  if (h.SensorXcoordinate != 0 && h.SensorYcoordinate != 0) {
    px = h.SensorXcoordinate;
    py = h.SensorYcoordinate;
  } else if (h.ShipXcoordinate != 0 && h.ShipYcoordinate != 0) {
    px = h.ShipXcoordinate;
    py = h.ShipYcoordinate;
  } else {
    return kNoPosition;
  }
  if (GeoConvert(px, py, &s->source_georec, &s->source_forward, &s->source_inverse, x, y, &s->mosaic_georec,
                 &s->mosaic_forward, &s->mosaic_inverse) != 0) {
    return kNoPosition;
  }
  return 0;
}

// Channel geometry of a ping into the context; the sample pointers of its
// first two channels. The samples that resampling reads from each pointer
// (the context's count and sample size) must lie within the record.
int ChannelGeometry(const XVF_FILE_HEADER* header, const std::uint8_t* ping, MosaicContext* ctx,
                    const std::uint8_t** port, const std::uint8_t** starboard) {
  const XVF_PING_HEADER h = PingHeader(ping);
  *port = nullptr;
  *starboard = nullptr;
  // The visitor overwrites the context for each channel, so the last channel's count, beam angle
  // and spacing remain. A refusal part way leaves the earlier writes in place.
  const int rc = WalkChannels(header, ping, [&](int k, const ChannelRef& c) {
    if (c.samples == 0) return kBadChannels;
    // Only the low 16 bits are kept. A count of 40000 is stored as a negative number and comes
    // back as 40000 through the unsigned cast further down.
    ctx->samples_per_channel = static_cast<std::int16_t>(c.samples & 0xFFFF);
    ctx->beam_angle = c.info->HorizBeamAngle <= 0.1f ? 0.1f : c.info->HorizBeamAngle;
    if (c.head.GroundRange != 0) {
      ctx->sample_spacing = c.head.GroundRange / static_cast<float>(c.samples);
    } else {
      const float slant = c.head.SlantRange;
      const float alt = h.SensorPrimaryAltitude;
      // Written as a negated comparison so that NaN is refused too, and the root below gets a
      // positive value. Slant 50 at altitude 30 gives a ground range of 40; over 1000 samples the
      // spacing is 0.04.
      if (!(slant > alt)) return kBadChannels;
      ctx->sample_spacing = std::sqrt(slant * slant - alt * alt) / static_cast<float>(c.samples);
    }
    if (c.head.GroundRange <= 2.0f && c.head.SlantRange <= 2.0f) return kBadChannels;
    // Port and starboard go by the order of the channels in the record, not by ChannelNumber. With
    // one channel, starboard stays null.
    if (k == 0) *port = c.data;
    if (k == 1) *starboard = c.data;
    return 0;
  });
  if (rc != 0) return rc;
  // The walk checked each channel with its own count and sample size, but resampling applies the
  // context's single count and size to both pointers. That length is therefore tested again from
  // each pointer to the end of the record.
  const std::uint64_t read = std::uint64_t(static_cast<std::uint16_t>(ctx->samples_per_channel)) *
                             (ctx->sixteen_bit != 0 ? 2 : 1);
  const std::uint8_t* end = ping + h.NumBytesThisRecord;
  for (const std::uint8_t* p : {*port, *starboard}) {
    if (p != nullptr && read > static_cast<std::uint64_t>(end - p)) return kBadChannels;
  }
  return 0;
}

// Reads the entry's x and y, so it must run after PlaceEntry has set them.
void TerrainPosition(MosaicContext* ctx, const BATHY_DATA* bathy, const MOSAIC_SETUP* s) {
  PING_BATCH_ENTRY& e = ctx->entry;
  if (ctx->bathy_on != 0 && bathy != nullptr) {
    double x = e.x, y = e.y, dx = 0, dy = 0;
    GeoConvert(x, y, &s->mosaic_georec, &s->mosaic_forward, &s->mosaic_inverse, &dx, &dy, &bathy->georec,
               &bathy->forward, &bathy->inverse);
    e.dtm_x = dx;
    e.dtm_y = dy;
  } else {
    e.dtm_x = 0;
    e.dtm_y = 0;
  }
}

// Position, heading and altitude of the entry, shifted for the pitch when
// the run corrects it.
void PlaceEntry(MosaicContext* ctx, double& smoothing, const XVF_PING_HEADER& h, double x, double y,
                double heading, double shift_heading) {
  PING_BATCH_ENTRY& e = ctx->entry;
  if (ctx->pitch_enabled == 0) {
    // Zero marks the filter as empty, so the next corrected ping starts from its own pitch instead
    // of an old value.
    smoothing = 0;
    e.x = x;
    e.y = y;
    e.heading = static_cast<float>(heading);
    e.altitude = h.SensorPrimaryAltitude;
    return;
  }
  // Each new pitch weighs a quarter: after a smoothed 4, a reading of 8 gives 5. The result is
  // kept through the reference for the next ping, before the user's fixed offset is added.
  const double pitch = smoothing == 0 ? h.SensorPitch : 0.25 * h.SensorPitch + 0.75 * smoothing;
  smoothing = pitch;
  // In this branch the entry's heading comes from shift_heading plus Yaw; the heading argument
  // serves only the uncorrected branch.
  AlongTrackShift(x, y, h.SensorPrimaryAltitude, shift_heading, pitch + ctx->pitch_offset, h.Yaw, &e);
}

}  // namespace

// Lives as long as the process, with separate values for the direct and the filtered path so that
// neither disturbs the other's smoothing.
PitchSmoothing& PitchSmoothingValues() {
  static PitchSmoothing values;
  return values;
}

int ParseXvfFileHeader(const XVF_FILE_HEADER* header, MosaicContext* ctx, const MOSAIC_SETUP*) {
  ctx->samples_per_channel = 0;
  // NavUnits 0 needs a context with geographic 0, and 3 needs geographic 1. Other codes are not
  // tested here.
  if ((header->NavUnits == 0 && ctx->geographic != 0) || (header->NavUnits == 3 && ctx->geographic != 1)) {
    return kNavUnitsMismatch;
  }
  const int n = header->NumberOfSonarChannels;
  if (n == 0) return kBadInputHeader;
  int type = 0, bytes = 0;
  // The last listed channel decides type, sample size and count. The second bound keeps the index
  // inside the header's channel table.
  for (int i = 0; i < n && i < xvf::kXvfMaxChannels; ++i) {
    const XVF_CHAN_INFO& c = header->Chan[i];
    type = c.TypeOfChannel;
    bytes = c.BytesPerSample;
    ctx->samples_per_channel = static_cast<std::int16_t>(c.SamplesPerChannel & 0xFFFF);
  }
  if (bytes == 1) {
    ctx->sixteen_bit = 0;
  } else if (bytes == 2) {
    ctx->sixteen_bit = 1;
  } else {
    return kBadInputHeader;
  }
  // A single channel is placed by its type, 1 as side 0 and 2 as side 1; another type leaves
  // sides_present as it was.
  if (n >= 2) {
    ctx->sides_present = 2;
  } else if (type == 1) {
    ctx->sides_present = 0;
  } else if (type == 2) {
    ctx->sides_present = 1;
  }
  return 0;
}

// With init 0 this only tears down: the filter ends and the stored pings are released. Otherwise
// it goes on to build a fresh state with a new filter.
int ResetNavigation(MosaicContext* ctx, int init) {
  NavState& nav = ctx->nav;
  // The old filter must go before KalmanInitialise overwrites its id, which would otherwise be
  // lost.
  if (nav.filter_id != -1) {
    KalmanDisable(nav.filter_id);
    KalmanTerminateAll();
    nav.filter_id = -1;
  }
  // Swapping with an empty vector gives the memory back; clear() would keep each slot's capacity.
  for (auto& slot : nav.store) std::vector<std::uint8_t>().swap(slot);
  nav.filter_active = 0;
  if (init == 0) return 0;

  nav.store_write = nav.store_oldest = -1;
  nav.fixes = {};
  nav.fix_count = 0;
  nav.newest = -1;
  nav.raw_last_x = nav.raw_last_y = nav.raw_prev_x = nav.raw_prev_y = 0;
  nav.smooth_x = {};
  nav.smooth_y = {};
  nav.smooth_index = -1;
  nav.synthetic_time = 0;
  nav.synthetic_clock = 0;
  nav.layback = 0;
  const double setup[5] = {1, 1, 1, 1, 0};
  const double step[3] = {0.01, 1, 0};
  std::memcpy(nav.setup_values, setup, sizeof setup);
  std::memcpy(nav.step_values, step, sizeof step);
  KalmanInitialise(setup[0], setup[1], setup[2], setup[3], setup[4], &nav.filter_id);
  KalmanEnable(nav.filter_id);
  nav.filter_active = 1;
  return 0;
}

// Places a ping from its own header alone, without fix history or waiting. Channel geometry comes
// last, so on failure the entry may already hold this ping's position and only the return code
// tells whether it is usable.
int NavigatePingDirect(const XVF_FILE_HEADER* header, const std::uint8_t* ping, MosaicContext* ctx,
                       const BATHY_DATA* bathy, const MOSAIC_SETUP* settings, const std::uint8_t** port,
                       const std::uint8_t** starboard) {
  if (int rc = CheckRecord(header, ping); rc != 0) return rc;
  const XVF_PING_HEADER h = PingHeader(ping);
  double x, y;
  if (int rc = PositionSource(h, settings, &x, &y); rc != 0) return rc;
  double heading;
  // A heading of exactly 0 counts as missing, first for the sensor and then for the gyro.
  if (h.SensorHeading != 0) {
    heading = h.SensorHeading;
  } else if (h.ShipGyro != 0) {
    heading = h.ShipGyro;
  } else {
    return kNoPosition;
  }
  PlaceEntry(ctx, PitchSmoothingValues().direct, h, x, y, heading, heading);
  TerrainPosition(ctx, bathy, settings);
  return ChannelGeometry(header, ping, ctx, port, starboard);
}

// Intake half of the filtered path: updates the fixes and stores a copy of the ping.
// NavigatePingFiltered later takes it out, once a newer fix lets its position be interpolated.
int FilterNavigation(const XVF_FILE_HEADER* header, const std::uint8_t* ping, MosaicContext* ctx,
                     const MOSAIC_SETUP* settings) {
  if (int rc = CheckRecord(header, ping); rc != 0) return rc;
  const XVF_PING_HEADER h = PingHeader(ping);
  double x, y;
  if (PositionSource(h, settings, &x, &y) != 0) return kNoPosition;
  std::uint32_t stamp = 0;
  bool stamped = false;
  // A refused fix returns before the store is touched. A repeated position is no refusal, so that
  // ping is still stored.
  if (UpdateNavFixes(ctx, x, y, h.SensorHeading, ping, &stamp, &stamped) != 0) return kNoPosition;

  NavState& nav = ctx->nav;
  nav.store_write = (nav.store_write + 1) % kPingStoreSlots;
  // store_oldest is the slot last consumed, and reading starts one past it. When the ring is full
  // the oldest unread ping is given up: with store_oldest 9 and a write into slot 10, it moves to
  // 10 and reading starts at 11.
  if (nav.store_oldest != -1 && (nav.store_oldest + 1) % kPingStoreSlots == nav.store_write) {
    nav.store_oldest = (nav.store_oldest + 1) % kPingStoreSlots;
  }
  std::vector<std::uint8_t>& slot = nav.store[static_cast<std::size_t>(nav.store_write)];
  slot.assign(ping, ping + h.NumBytesThisRecord);
  if (stamped) {
    // The lookup reads the time from this field of the stored copy, so it must carry the same
    // clock as the fixes.
    std::memcpy(slot.data() + offsetof(XVF_PING_HEADER, AttitudeTimeTag), &stamp, sizeof stamp);
  }
  return 0;
}

// Accepts, ignores or refuses one position. An accepted one becomes the newest fix; an unchanged
// one returns 0 without adding a fix.
int UpdateNavFixes(MosaicContext* ctx, double X, double Y, double heading_in, const std::uint8_t* ping,
                   std::uint32_t* stamp, bool* stamped) {
  NavState& nav = ctx->nav;
  auto& f = nav.fixes;
  const XVF_PING_HEADER h = PingHeader(ping);
  *stamped = false;
  auto shift_raw = [&] {
    nav.raw_prev_x = nav.raw_last_x;
    nav.raw_prev_y = nav.raw_last_y;
    nav.raw_last_x = X;
    nav.raw_last_y = Y;
  };

  if (nav.fix_count == 0) {
    std::uint32_t t;
    if (h.AttitudeTimeTag == 0 || h.NavFixMilliseconds == 0) {
      nav.synthetic_time = 1;
      nav.synthetic_clock = 0;
      t = 0;
    } else {
      t = h.NavFixMilliseconds;
    }
    f[0] = NavFix{};
    f[0].x = X;
    f[0].y = Y;
    f[0].time = t;
    f[0].heading = heading_in;
    nav.newest = 0;
    nav.fix_count = 1;
    // Starts the smoothed layback at the first ping's value, so it need not climb from zero.
    nav.layback = h.Layback;
    shift_raw();
    return 0;
  }

  std::uint32_t t;
  if (nav.synthetic_time != 0) {
    float duration = 0;
    // The first channel's header is read only if the record is long enough to hold it.
    if (h.NumChansToFollow > 0 && h.NumBytesThisRecord >= kPingHeadBytes + kChanHeadBytes) {
      XVF_PING_CHAN_HEADER c;
      std::memcpy(&c, ping + kPingHeadBytes, sizeof c);
      duration = c.TimeDuration;
    }
    // Adds the duration rounded to whole milliseconds: 0.1337 s adds 134. The clock advances even
    // when the ping is later refused, so time keeps running across gaps.
    nav.synthetic_clock += static_cast<std::uint32_t>(std::trunc(duration * 1000.0 + 0.5));
    t = nav.synthetic_clock;
    *stamp = t;
    *stamped = true;
  } else {
    t = h.AttitudeTimeTag;
  }
  const int i = nav.newest;
  // Adding 4 modulo 5 steps back one slot without going negative: 0 leads to 4.
  const int p = (i + 4) % kNavFixes;
  // The order of these three tests matters. Time running backwards is refused first, then an
  // unmoved position passes even at an equal time, and last a new position at an equal time is
  // refused.
  if (t < f[i].time) return kNoPosition;
  if (X == nav.raw_last_x && Y == nav.raw_last_y) return 0;
  if (t <= f[i].time) return kNoPosition;

  double fx = X, fy = Y;
  if (nav.fix_count >= 2) {
    // Widened to signed 64 bits so that an earlier time gives a negative difference instead of
    // wrapping.
    const double dt = static_cast<double>(std::int64_t{t} - f[p].time);
    if (dt <= 0) return kNoPosition;
    // Both raw_prev and f[p] lie two fixes before this one, so the speed spans two intervals. 30
    // units in 2000 ms is 15 and passes; 60 units is 30 and is refused.
    const double v = std::hypot(X - nav.raw_prev_x, Y - nav.raw_prev_y) * 1000 / dt;
    if (v > kMaxSpeed) return kNoPosition;
    f[i].speed = 0.6 * f[p].speed + 0.4 * v;

    double heading;
    if (heading_in == 0) {
      heading = f[i].course;
    } else {
      const double pair[2] = {f[i].course, f[i].heading};
      heading = CircularMean(pair, 2);
    }
    const double speed = h.SensorSpeed == 0 ? f[i].speed : (h.SensorSpeed / kKnotFactor + f[i].speed) / 2;
    const double in[5] = {t / 1000.0, X, Y, heading, speed};
    double out[5] = {t / 1000.0, 0, 0, 0, 0};
    // Input is time in seconds, x, y, heading and speed; only the filtered x and y are taken from
    // the output.
    KalmanFilter(nav.filter_id, in, out, nav.step_values[0], static_cast<int>(nav.step_values[1]),
                 static_cast<int>(nav.step_values[2]));
    fx = out[1];
    fy = out[2];
    // The output was preset to zero, so two zeros are treated as no result. The speed limit is
    // then applied again to the filtered position.
    if (fx == 0 && fy == 0) return kNoPosition;
    if (std::hypot(fx - f[p].x, fy - f[p].y) * 1000 / dt > kMaxSpeed) return kNoPosition;
  }

  nav.fix_count = nav.fix_count + 1 < kNavFixes ? nav.fix_count + 1 : kNavFixes;
  nav.newest = (nav.newest + 1) % kNavFixes;
  const int n = nav.newest;
  const int q = (n + 4) % kNavFixes;
  const double old_course = f[n].course;
  f[n].x = fx;
  f[n].y = fy;
  f[n].time = t;
  // Done only on acceptance, and with the unfiltered position, so that a refused outlier never
  // becomes the reference for the next speed test.
  shift_raw();

  if (nav.fix_count == 2) {
    const double dx = f[n].x - f[q].x, dy = f[n].y - f[q].y;
    const double d = std::hypot(dx, dy);
    // dx goes first so that the angle runs clockwise from north: equal steps east and north give
    // 45.
    const double course = d > 0 ? Degrees(std::atan2(dx / d, dy / d)) : old_course;
    f[n].course = f[q].course = course;
    const double speed = h.SensorSpeed != 0 ? h.SensorSpeed / kKnotFactor
                                            : d * 1000 / static_cast<double>(std::int64_t{f[n].time} - f[q].time);
    f[n].speed = f[q].speed = speed;
    if (heading_in == 0) {
      f[n].heading = f[n].course;
      f[q].heading = f[q].course;
    } else {
      f[n].heading = heading_in;
    }
  } else {
    // Provisional: the next moved ping replaces it with a smoothed speed once that ping passes the
    // raw speed test.
    f[n].speed = f[q].speed;
    // With five fixes half is 2, pairing n-2 with n and n-3 with n-1. Each pair adds a unit
    // vector, so a long step weighs no more than a short one.
    const int half = nav.fix_count / 2;
    double sx = 0, sy = 0;
    int used = 0;
    for (int s = 0; s < half; ++s) {
      const NavFix& a = f[((n - s - half) % kNavFixes + 2 * kNavFixes) % kNavFixes];
      const NavFix& b = f[((n - s) % kNavFixes + kNavFixes) % kNavFixes];
      if (a.x == 0 || a.y == 0 || b.x == 0 || b.y == 0) continue;
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double d = std::hypot(dx, dy);
      if (!(d > 0)) continue;
      sx += dx / d;
      sy += dy / d;
      ++used;
    }
    f[n].course = used > 0 ? Degrees(std::atan2(sx / used, sy / used)) : f[q].course;
  }

  double courses[kNavFixes], headings[kNavFixes];
  // Slots fill from 0 upward, so the first fix_count slots are the valid ones even before the ring
  // is full.
  for (int k = 0; k < nav.fix_count; ++k) {
    courses[k] = f[k].course;
  }
  f[n].course = CircularMean(courses, nav.fix_count);
  if (heading_in == 0) {
    f[n].heading = f[n].course;
  } else {
    // Set before the loop so that the new heading takes part in its own mean.
    f[n].heading = heading_in;
    for (int k = 0; k < nav.fix_count; ++k) headings[k] = f[k].heading;
    f[n].heading = CircularMean(headings, nav.fix_count);
  }
  return 0;
}

// Output half of the filtered path: picks the next stored ping that lies between two fixes,
// interpolates its position and builds the entry. kNoPosition can simply mean that no newer fix
// has arrived yet.
int NavigatePingFiltered(const XVF_FILE_HEADER* header, MosaicContext* ctx, const BATHY_DATA* bathy,
                         const MOSAIC_SETUP* settings, const std::uint8_t** port, const std::uint8_t** starboard) {
  NavState& nav = ctx->nav;
  const auto& f = nav.fixes;
  if (nav.fix_count < 2) return kNoPosition;

  // The span of the fixes.
  std::uint32_t span_start = 0, span_end = 0;
  bool first = true;
  for (int k = 0, c = nav.newest; k < nav.fix_count - 1; ++k, c = (c + 4) % kNavFixes) {
    const int p = (c + 4) % kNavFixes;
    if (first || f[p].time < span_start) span_start = f[p].time;
    if (first || f[c].time > span_end) span_end = f[c].time;
    first = false;
  }

  // The oldest stored ping not before the span.
  if (nav.store_write < 0) return kNoPosition;
  int found = -1;
  std::uint32_t t = 0;
  // Starts after the last consumed slot and ends with the newest. Pings older than every fix are
  // passed over, and are dropped once a later one is consumed.
  for (int idx = (nav.store_oldest + 1) % kPingStoreSlots;; idx = (idx + 1) % kPingStoreSlots) {
    const auto& slot = nav.store[static_cast<std::size_t>(idx)];
    if (slot.size() >= kPingHeadBytes) {
      const std::uint32_t at = PingHeader(slot.data()).AttitudeTimeTag;
      if (at >= span_start) {
        found = idx;
        t = at;
        break;
      }
    }
    if (idx == nav.store_write) break;
  }
  // store_oldest has not moved yet, so a ping without a newer fix stays in the store for a later
  // call.
  if (found < 0 || t >= span_end) return kNoPosition;

  int pi = -1, ci = -1;
  for (int k = 0, c = nav.newest; k < nav.fix_count - 1; ++k, c = (c + 4) % kNavFixes) {
    const int p = (c + 4) % kNavFixes;
    // The interval includes its start but not its end, so a time equal to a fix matches just one
    // pair.
    if (f[p].time <= t && t < f[c].time) {
      pi = p;
      ci = c;
      break;
    }
  }
  if (pi < 0) return kNoPosition;
  double x, y, heading, course;
  if (t == f[pi].time) {
    x = f[pi].x;
    y = f[pi].y;
    heading = f[pi].heading;
    course = f[pi].course;
  } else {
    // Fixes at 1000 and 1200 ms with a ping at 1050 give r = 0.25.
    const double r = static_cast<double>(t - f[pi].time) / static_cast<double>(f[ci].time - f[pi].time);
    x = f[pi].x + r * (f[ci].x - f[pi].x);
    y = f[pi].y + r * (f[ci].y - f[pi].y);
    auto blend = [r](double a, double b) {
      // Blends as vectors to cross north correctly: a quarter of the way from 350 to 10 is about
      // 355, where plain interpolation would give 265.
      const double s = (1 - r) * std::sin(a * kDegToRad) + r * std::sin(b * kDegToRad);
      const double c = (1 - r) * std::cos(a * kDegToRad) + r * std::cos(b * kDegToRad);
      return Degrees(std::atan2(s, c));
    };
    heading = blend(f[pi].heading, f[ci].heading);
    course = blend(f[pi].course, f[ci].course);
  }
  // Consumed here, before the geometry check, so a ping with unusable channels is not tried again.
  nav.store_oldest = found;
  const std::uint8_t* ping = nav.store[static_cast<std::size_t>(found)].data();
  const XVF_PING_HEADER h = PingHeader(ping);

  // Offset of the towed sensor from the navigation point.
  const double c = course * kDegToRad;
  const double x0 = x, y0 = y;
  if (h.FishPositionDeltaX == 0 && h.FishPositionDeltaY == 0) {
    // Moves a tenth of the way to the ping's layback: from 10 towards 20, the first step gives 11.
    if (h.Layback != static_cast<float>(nav.layback)) nav.layback += (h.Layback - nav.layback) / 10;
    if (h.AuxVal1 != 0 || nav.layback != 0) {
      // AuxVal1 shifts to the right of the course and layback shifts astern. On course 90 a
      // layback of 10 lowers x by 10 and leaves y alone.
      x += h.AuxVal1 * std::cos(c) - nav.layback * std::sin(c);
      y += -h.AuxVal1 * std::sin(c) - nav.layback * std::cos(c);
    }
  } else {
    // The same rotation, with a in the place of AuxVal1 and b in that of the layback. On course 0,
    // deltas of 3 and 3 move x by -1 and y by +1.
    const double a = -h.FishPositionDeltaX / 3.0, b = -h.FishPositionDeltaY / 3.0;
    x += a * std::cos(c) - b * std::sin(c);
    y += -a * std::sin(c) - b * std::cos(c);
  }
  if (x != x0 || y != y0) {
    if (nav.smooth_index < 0) {
      nav.smooth_index = 0;
    } else {
      const int j = nav.smooth_index, k = (j + 4) % kNavFixes;
      // Averaging needs two earlier smoothed positions; a zero x marks an unused slot. The first
      // two shifted pings are therefore stored as they are, and the third is the first to be
      // averaged.
      if (nav.smooth_x[static_cast<std::size_t>(k)] != 0) {
        x = (nav.smooth_x[static_cast<std::size_t>(j)] + nav.smooth_x[static_cast<std::size_t>(k)] + x) / 3;
        y = (nav.smooth_y[static_cast<std::size_t>(j)] + nav.smooth_y[static_cast<std::size_t>(k)] + y) / 3;
      }
      nav.smooth_index = (j + 1) % kNavFixes;
    }
    nav.smooth_x[static_cast<std::size_t>(nav.smooth_index)] = x;
    nav.smooth_y[static_cast<std::size_t>(nav.smooth_index)] = y;
  }

  // Without pitch correction the entry gets the course, or the interpolated heading if
  // use_ping_heading is set. The pitch shift works from the heading in both cases.
  PlaceEntry(ctx, PitchSmoothingValues().filtered, h, x, y, ctx->use_ping_heading == 0 ? course : heading, heading);
  TerrainPosition(ctx, bathy, settings);
  return ChannelGeometry(header, ping, ctx, port, starboard);
}

// Applies roll first, then pitch, then yaw, all in radians. The first column is the direction of
// the body's forward axis.
void RotationMatrix(double roll, double pitch, double yaw, double m[3][3]) {
  const double sf = std::sin(roll), cf = std::cos(roll);
  const double st = std::sin(pitch), ct = std::cos(pitch);
  const double sp = std::sin(yaw), cp = std::cos(yaw);
  m[0][0] = ct * cp;
  m[0][1] = sf * st * cp - cf * sp;
  m[0][2] = cf * st * cp + sf * sp;
  m[1][0] = ct * sp;
  m[1][1] = sf * st * sp + cf * cp;
  m[1][2] = cf * st * sp - sf * cp;
  m[2][0] = -st;
  m[2][1] = sf * ct;
  m[2][2] = cf * ct;
}

// out must not be the same array as v, because v is read again after out's first element is
// written.
void MatrixVectorMultiply(const double m[3][3], const double v[3], double out[3]) {
  for (int r = 0; r < 3; ++r) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
}

// Moves the point along the heading by altitude times sin(pitch), forward for positive pitch.
// Altitude 20, pitch 30 and heading 0 give u = (0.866, 0, -0.5) and g = 0.866, so north is 10 and
// east 0. Pitch must stay short of 90 degrees either way, where g would reach zero.
int AlongTrackShift(double x, double y, double a, double h, double pitch, double yaw, PING_BATCH_ENTRY* e) {
  double m[3][3];
  RotationMatrix(0, pitch * kDegToRad, (h + yaw) * kDegToRad, m);
  const double v[3] = {1, 0, 0};
  double u[3];
  MatrixVectorMultiply(m, v, u);
  const double g = std::sqrt(1 - u[2] * u[2]);
  const double north = -a * u[0] * u[2] / g;
  const double east = -a * u[1] * u[2] / g;
  e->x = x + east;
  e->y = y + north;
  // Taken from the rotated forward axis, so the stored heading includes the yaw and is brought
  // into 0 to 360.
  e->heading = static_cast<float>(Degrees(std::atan2(u[1], u[0])));
  e->altitude = static_cast<float>(a);
  return 0;
}

}  // namespace mosaic
