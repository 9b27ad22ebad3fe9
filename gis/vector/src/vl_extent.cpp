// Label extents measured through the drawing layer's fonts, and the label
// nearest to a point.
#include "gis/vector/vl_extent.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "geodesy/geo_rec.h"
#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/vector/src/vec_walk.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace {

// Works out the map area covered by labels, by measuring their text with real fonts in a memory
// device context, and finds the label whose anchor lies nearest to a point. VL_LIMIT walks the
// label file and hands each usable label to MeasureLabel, which picks a scale, selects the font,
// takes the run's turned box in pixels and widens the header's extent by it in map units. The
// header is written back once, after the whole walk has succeeded. VL_SNAP makes the same kind of
// walk but needs no fonts and leaves the file unchanged.
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kTwoPi = 6.283185307179586;
// Font sizes stay below this; larger labels are measured at a coarser scale instead.
constexpr double kMaxFontPixels = 4096;
// Character spacing steps tried for a fitted label at most.
constexpr int kMaxSpacing = 4096;

// A box in device units (y down).
struct DeviceBox {
  double left, right, top, bottom;
};

// Box covered by a run drawn at (0, 0) with `align`, its baseline turned
// by `escapement` tenths of degrees counter-clockwise.
bool RunBox(HDC dc, const char* text, int n, UINT align, long escapement, DeviceBox& out) {
  SIZE size;
  TEXTMETRIC tm;
  if (!GetTextExtentPoint32(dc, text, n, &size) || !GetTextMetrics(dc, &tm)) return false;
  const double w = size.cx, ascent = tm.tmAscent, descent = tm.tmDescent;
  double x0 = 0, x1 = w;
  // TA_CENTER contains the bit of TA_RIGHT, so it has to be compared in full and tested first. The
  // same holds for TA_BASELINE and TA_BOTTOM below.
  if ((align & TA_CENTER) == TA_CENTER)
    x0 = -w / 2, x1 = w / 2;
  else if (align & TA_RIGHT)
    x0 = -w, x1 = 0;
  double y0 = 0, y1 = ascent + descent;
  if ((align & TA_BASELINE) == TA_BASELINE)
    y0 = -ascent, y1 = descent;
  else if (align & TA_BOTTOM)
    y0 = -(ascent + descent), y1 = 0;
  const double t = escapement / 10.0 / kDegPerRad;
  const double c = std::cos(t), s = std::sin(t);
  // Starts inside out, so that the first corner sets all four sides.
  out = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
         std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double u : {x0, x1})
    for (double v : {y0, y1}) {
      // Device y grows downwards, hence the minus sign on u. At 90 degrees the corner (10, 0) goes
      // to (0, -10), which is straight up.
      const double x = u * c + v * s, y = -u * s + v * c;
      out.left = std::min(out.left, x);
      out.right = std::max(out.right, x);
      out.top = std::min(out.top, y);
      out.bottom = std::max(out.bottom, y);
    }
  return true;
}

// The label's font selected into the context for its lifetime.
class LabelFont {
 public:
  // Does not throw when the font cannot be made; callers must test ok() before measuring.
  LabelFont(HDC dc, const VL_HEAD& head, double pixels, long escapement, long orientation) : dc_(dc) {
    LOGFONT lf{};
    // A negative height asks for the character height without internal leading. Rounding up keeps
    // a label smaller than one pixel from asking for 0, which would mean a default size.
    lf.lfHeight = -static_cast<LONG>(std::ceil(pixels));
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = head.fontWeight;
    lf.lfItalic = (head.fontStyle & 1) ? 1 : 0;
    lf.lfUnderline = (head.fontStyle & 2) ? 1 : 0;
    lf.lfStrikeOut = (head.fontStyle & 4) ? 1 : 0;
    lf.lfCharSet = head.fontCharset;
    lf.lfOutPrecision = 7;
    lf.lfClipPrecision = 16;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = head.fontPitchFamily;
    // The structure was zeroed, so leaving out the last byte keeps the name terminated.
    std::memcpy(lf.lfFaceName, head.font, sizeof lf.lfFaceName - 1);
    font_ = CreateFontIndirect(&lf);
    if (font_) old_ = SelectObject(dc_, font_);
  }
  ~LabelFont() {
    if (!font_) return;
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // context.
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  bool ok() const { return font_ != nullptr; }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Scale (map units per pixel) that keeps `size` / s below the font limit.
double ScaleFor(double unit, double size) {
  // Doubles until the size fits: with unit 1 and size 10000, s goes to 2 (5000 pixels) and then 4
  // (2500 pixels).
  double s = unit;
  while (size / s >= kMaxFontPixels) s *= 2;
  return s;
}

void Place(VEC_HEAD& h, double x, double y, double s, const DeviceBox& b) {
  // Map y grows upwards, so the box's bottom gives the lowest y. With y = 100, s = 2, top -12 and
  // bottom 4, the label spans 92 to 124.
  vec::Widen(h, x + b.left * s, x + b.right * s, y - b.bottom * s, y - b.top * s);
}

// Left wins over centre and centre over right; top wins over baseline and baseline over bottom.
// Without flags the result is left and top, both of which are 0.
UINT Alignment(std::uint32_t flags) {
  UINT align = 0;
  if (flags & vec::kLabelLeft)
    align = TA_LEFT;
  else if (flags & vec::kLabelCentre)
    align = TA_CENTER;
  else if (flags & vec::kLabelRight)
    align = TA_RIGHT;
  if (flags & vec::kLabelTop)
    return align;
  if (flags & vec::kLabelBaseline) return align | TA_BASELINE;
  if (flags & vec::kLabelBottom) return align | TA_BOTTOM;
  return align;
}

// Widens the header's extent by one label; 0 or -3 / -81.
int MeasureLabel(HDC dc, VEC_HEAD& h, const VL_HEAD& head, const std::string& text, double unit) {
  const auto flags = static_cast<std::uint32_t>(head.flags);
  const int len = static_cast<int>(text.size());
  if (flags & vec::kLabelCurved) {
    const double r = std::hypot(head.x - head.cx, head.y - head.cy);
    // An anchor on the centre gives no direction to start from, so the label adds nothing to the
    // extent.
    if (r == 0) return 0;
    double a = std::atan2(head.y - head.cy, head.x - head.cx);
    const bool ccw = (flags & vec::kLabelCounterClockwise) != 0;
    double height = head.height;
    if (flags & vec::kLabelFitted) {
      // atan2 jumps at 180 degrees, so the difference is brought into one turn in the drawing
      // direction. Counter-clockwise from 170 to -170 gives -340, which becomes 20. Equal angles
      // become a full turn.
      double sweep = std::atan2(head.y2 - head.cy, head.x2 - head.cx) - a;
      if (ccw) {
        while (sweep <= 0) sweep += kTwoPi;
        while (sweep > kTwoPi) sweep -= kTwoPi;
      } else {
        while (sweep >= 0) sweep -= kTwoPi;
        while (sweep < -kTwoPi) sweep += kTwoPi;
      }
      // Each character gets an equal share of the arc: a quarter circle of radius 100 with 10
      // characters gives about 15.7.
      height = std::fabs(sweep) * r / len;
    }
    // Written as a negation so that a NaN height is skipped too.
    if (!(height > 0)) return 0;
    const double s = ScaleFor(unit, (flags & vec::kLabelFitted) ? len * height : height);
    // The angle each character moves on by, with height / r as its tangent: height 10 on radius
    // 100 gives about 5.7 degrees.
    double step = std::atan2(height, r);
    if (!ccw) step = -step;
    if (ccw) a += step;
    // Turns the baseline from the radius to the tangent. Clockwise text at the top of the circle,
    // at 90 degrees, gets an escapement of 0 and lies level.
    const double offset = ccw ? 90.0 : -90.0;
    for (int i = 0; i < len; ++i) {
      const long esc = std::lround((a * kDegPerRad + offset) * 10);
      // The turning angle is part of the font, so each character needs a font of its own.
      LabelFont font(dc, head, height / s, esc, esc);
      if (!font.ok()) return krv::kErrFontFile;
      DeviceBox b;
      if (!RunBox(dc, text.data() + i, 1, TA_LEFT | TA_TOP, esc, b)) return krv::kErrNoMemory;
      Place(h, head.cx + r * std::cos(a), head.cy + r * std::sin(a), s, b);
      a += step;
    }
    return 0;
  }
  double angle = head.angle, slant = head.slant, height = head.height, distance = 0;
  UINT align = Alignment(flags);
  // The fit flag counts only while the low byte of the flags is below 0x80; otherwise the stored
  // angle, slant and height apply.
  const bool fitted = (flags & vec::kLabelFitted) && (flags & 0xFF) < 0x80;
  if (fitted) {
    distance = std::hypot(head.x2 - head.x, head.y2 - head.y);
    angle = std::atan2(head.y2 - head.y, head.x2 - head.x) * kDegPerRad;
    slant = 0;
    // The run starts at the first point, so it is set to the left. The TA_BASELINE mask includes
    // the TA_BOTTOM bit, so either vertical alignment is kept.
    align = (align & TA_BASELINE) | TA_LEFT;
    height = distance / len;
  }
  if (!(height > 0)) return 0;
  // For a fitted label len * height is the whole distance, so the target width stays below 4096
  // pixels as well as the font.
  const double s = ScaleFor(unit, fitted ? len * height : height);
  const long esc = std::lround(angle * 10);
  LabelFont font(dc, head, height / s, esc, esc + std::lround(slant * 10));
  if (!font.ok()) return krv::kErrFontFile;
  if (fitted) {
    // Widens the spacing pixel by pixel until the run spans the distance; a run already wide
    // enough keeps 0. The spacing stays set in the context, so RunBox measures the stretched text.
    for (int extra = 0; extra < kMaxSpacing; ++extra) {
      SetTextCharacterExtra(dc, extra);
      SIZE size;
      if (!GetTextExtentPoint32(dc, text.data(), len, &size)) return krv::kErrNoMemory;
      if (size.cx * s >= distance) break;
    }
  }
  DeviceBox b;
  const bool measured = RunBox(dc, text.data(), len, align, esc, b);
  // The context is shared by all labels, and the next one must start without extra spacing.
  SetTextCharacterExtra(dc, 0);
  if (!measured) return krv::kErrNoMemory;
  Place(h, head.x, head.y, s, b);
  return 0;
}

}  // namespace

extern "C" {

// Recomputes the extent in the label file's header. An empty file returns 0 with its header
// untouched, and an error or a stop during the walk leaves the stored extent as it was.
int VL_LIMIT(const char* labelPath) {
  vec::FdGuard g;
  VEC_HEAD h;
  const int fd = g.add(vec::OpenLabelFile(labelPath, true, h));
  if (fd < 0) return fd;
  if (h.count <= 0) return 0;
  if (!vec::RecordAreaSane(h, vec::Kind::Label)) return krv::kErrLabelIo;
  GEO_REC geo;
  if (!vec::ReadAt(fd, vec::kCompanionGeoOffset, &geo, sizeof geo)) return krv::kErrLabelIo;
  double unit;
  if (geo.geo_proj_type == 0 || geo.geo_proj_type == 2)
    unit = 1.0;
  else if (geo.geo_proj_type == 1)
    unit = 8.998e-6;
  else
    return krv::kErrLabelNotLabel;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return krv::kErrNoMemory;
  struct DcGuard {
    HDC dc;
    ~DcGuard() { DeleteDC(dc); }
  } dcGuard{dc};
  const double big = std::numeric_limits<double>::max();
  h.xmin = h.ymin = big;
  h.xmax = h.ymax = -big;
  PRCENT(0, 1, h.count, 1, "Determine Label Limits");
  vec::BlockReader r(fd);
  const int rc = vec::WalkLabels(r, h, vec::kPoll | vec::kStep, [&](std::int64_t off, VL_HEAD& head) {
    // Returning 0 passes over the label and lets the walk go on; an error code from the callback
    // becomes the result of the call.
    if (!(head.text > 0 && head.height > 0 && head.height < 1000000.0)) return 0;
    std::string text(static_cast<std::size_t>(head.text), '\0');
    if (!r.Read(off + vec::kLabelHeadBytes, text.data(), text.size())) return krv::kErrLabelIo;
    return MeasureLabel(dc, h, head, text, unit);
  });
  if (rc != 0) return rc;
  return vec::WriteAt(fd, 0, &h, sizeof h) ? 0 : krv::kErrLabelIo;
}

// Returns 1 when a label was found, 0 when none qualifies, or an error. Distance is measured to
// the label's anchor, not to its text, and `out` is zeroed first, so it holds no old values when
// nothing is found.
int VL_SNAP(VL_SNAP_REC* out, const char* labelPath, double x, double y) {
  if (!out) return krv::kErrBadParam;
  std::memset(out, 0, sizeof *out);
  vec::FdGuard g;
  VEC_HEAD h;
  const int fd = g.add(vec::OpenLabelFile(labelPath, false, h));
  if (fd < 0) return fd;
  if (h.count <= 0) return 0;
  if (!vec::RecordAreaSane(h, vec::Kind::Label)) return krv::kErrLabelIo;
  vec::BlockReader r(fd);
  double best = std::numeric_limits<double>::infinity();
  bool found = false;
  int position = 0;
  const int rc = vec::WalkLabels(r, h, vec::kPoll, [&](std::int64_t off, VL_HEAD& head) {
    // Counted before the filter, so the reported position starts at 1 and includes the labels
    // passed over.
    ++position;
    if (head.text == 0 || head.colour >= 0x2000000) return 0;
    const double dx = head.x - x, dy = head.y - y;
    const double d2 = dx * dx + dy * dy;
    // Squared distances order the labels just as well, so the root is taken only for a new best.
    // The strict test keeps the earlier label on a tie.
    if (d2 < best) {
      best = d2;
      found = true;
      *out = {position, static_cast<int>(off), head.text, head.x, head.y, std::sqrt(d2)};
    }
    return 0;
  });
  if (rc != 0) return rc;
  return found ? 1 : 0;
}

}  // extern "C"
