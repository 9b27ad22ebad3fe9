// Lines, shapes, pixels and flood fills.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "platform/gdi/colour.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/internal.h"

using namespace plat::gdi;

namespace {

// Dash patterns of cosmetic pens: lengths of on, off, on, off, ... pixels.
struct Dashes {
  // Run lengths in pixels; even indexes are on and odd ones off, which is what DashOn tests.
  int n;
  int len[6];
  // Sum of the runs in use. Each period must divide 24, because CosmeticSegment keeps its phase
  // modulo 24.
  int period;
};
// Indexed by style - PS_DASH, so the rows must stay in the order of the PS_ constants.
const Dashes kDashes[] = {
    {2, {18, 6}, 24},              // PS_DASH
    {2, {3, 3}, 6},                // PS_DOT
    {4, {9, 6, 3, 6}, 24},         // PS_DASHDOT
    {6, {9, 3, 3, 3, 3, 3}, 24},   // PS_DASHDOTDOT
};

// Walks the runs, taking each length off the position until it falls inside one. For the dash-dot
// row, position 16 gives 16 - 9 = 7, then 7 - 6 = 1, which is below 3 at index 2, so the pixel is
// on. The style must be one of the dashed ones and pos must not be negative.
bool DashOn(int style, int pos) {
  const Dashes& d = kDashes[style - PS_DASH];
  int p = pos % d.period;
  for (int i = 0; i < d.n; ++i) {
    if (p < d.len[i]) return (i & 1) == 0;
    p -= d.len[i];
  }
  // Not reached while the runs of a row add up to its period.
  return true;
}

bool Cosmetic(const PenObj& pen) { return pen.width <= 1; }
// Depth of the outline in pixels: 0 means there is none, and a pen of width 0 still counts as one
// pixel.
int PenWidth(const PenObj* pen) {
  if (!pen || pen->style == PS_NULL) return 0;
  return std::max(pen->width, 1);
}

// One cosmetic segment in device pixels, end point excluded.
void CosmeticSegment(Drawing& d, POINT a, POINT b) {
  // The pen must not be null here; Stroke and LineTo test for that first.
  const PenObj& pen = *d.dc->st.pen;
  Ink ink = PenInk(*d.dc, d.c.mono);
  int rop = d.dc->st.rop2;
  const RECT* limit = &d.clip.bounds;
  // Dashed pens choose ink, gap colour or nothing for each pixel. The phase comes from the
  // context, so the pattern runs on from the previous segment.
  if (pen.style >= PS_DASH && pen.style <= PS_DASHDOTDOT) {
    std::uint32_t gap = PixelFor(d.dc->st.bk, d.c.mono);
    bool opaque = d.dc->st.bkMode == OPAQUE;
    int base = d.dc->dashPos;
    StepLine(a.x, a.y, b.x, b.y, [&](int x, int y, long long i) {
      int pos = static_cast<int>((base + i) % 24);  // every pattern repeats within 24
      if (DashOn(pen.style, pos)) Plot(d.c, d.clip, x, y, ink.solid, rop);
      else if (opaque) Plot(d.c, d.clip, x, y, gap, rop);
    }, limit);
    // The phase moves on by the length of the longer axis, whether or not those pixels were inside
    // the clip area. From phase 20, a segment from (0, 0) to (10, 3) leaves (20 + 10) % 24 = 6.
    // The differences are taken in 64 bits so that far apart coordinates do not overflow.
    long long n = std::max(std::llabs(static_cast<long long>(b.x) - a.x), std::llabs(static_cast<long long>(b.y) - a.y));
    d.dc->dashPos = static_cast<int>((base + n) % 24);
    return;
  }
  StepLine(a.x, a.y, b.x, b.y, [&](int x, int y, long long) { Plot(d.c, d.clip, x, y, ink.solid, rop); }, limit);
}

// A wide stroke through device points, round caps and joins.
void WideStroke(Drawing& d, const std::vector<POINT>& pts, bool closed) {
  // Reads pts[0] below, so the list must not be empty; Stroke sees to that. The line is drawn
  // solid whatever the pen's style.
  const PenObj& pen = *d.dc->st.pen;
  // The width is capped, which also bounds the margin added around the points.
  int w = std::min(pen.width, 4096);
  long minx = pts[0].x, maxx = minx, miny = pts[0].y, maxy = miny;
  for (const POINT& p : pts) {
    minx = std::min<long>(minx, p.x);
    maxx = std::max<long>(maxx, p.x);
    miny = std::min<long>(miny, p.y);
    maxy = std::max<long>(maxy, p.y);
  }
  // Only the part that can reach the clip area is rasterised.
  long m = w / 2 + 2;
  // The mask covers the points' bounding box grown by half the pen plus two pixels, cut to the
  // clip bounds. With a width of 5 the margin is 4. Its size thus depends on the visible area and
  // not on how far away the points lie.
  long x0 = std::max<long>(minx - m, d.clip.bounds.left), x1 = std::min<long>(maxx + m + 1, d.clip.bounds.right);
  long y0 = std::max<long>(miny - m, d.clip.bounds.top), y1 = std::min<long>(maxy + m + 1, d.clip.bounds.bottom);
  // Nothing of the stroke can be visible; the mask sizes below rely on both being positive.
  if (x0 >= x1 || y0 >= y1) return;
  QImage mask(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), QImage::Format_Grayscale8);
  mask.fill(0);
  {
    // The painter lives in its own block so that it has finished with the mask before the pixels
    // are read.
    QPainter p(&mask);
    // Without antialiasing each mask pixel is either fully set or clear, so the stroke has hard
    // edges.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(255, 255, 255), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    // Pixel centres: device pixel (x, y) is the square around (x + 0.5, y + 0.5).
    path.moveTo(pts[0].x - x0 + 0.5, pts[0].y - y0 + 0.5);
    for (size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i].x - x0 + 0.5, pts[i].y - y0 + 0.5);
    if (closed) path.closeSubpath();
    // A stroke without length is drawn as a filled disc of the pen's diameter instead of as a
    // path, so a single click with a wide pen leaves a dot.
    if (pts.size() == 1 || (pts.size() == 2 && pts[0].x == pts[1].x && pts[0].y == pts[1].y)) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255));
      p.drawEllipse(QPointF(pts[0].x - x0 + 0.5, pts[0].y - y0 + 0.5), w / 2.0, w / 2.0);
    } else {
      p.drawPath(path);
    }
  }
  Mask mk;
  mk.x = static_cast<int>(x0);
  mk.y = static_cast<int>(y0);
  mk.w = mask.width();
  mk.h = mask.height();
  // Rows are copied one at a time because QImage pads its scan lines to four bytes, while the
  // coverage array is packed at exactly w bytes a row.
  mk.cov.resize(static_cast<size_t>(mk.w) * mk.h);
  for (int y = 0; y < mk.h; ++y)
    std::memcpy(&mk.cov[static_cast<size_t>(y) * mk.w], mask.constScanLine(y), static_cast<size_t>(mk.w));
  // The whole stroke goes out as one region, so pixels where segments overlap are combined only
  // once. Drawing segment by segment would cancel the overlaps under an inverting raster
  // operation.
  FillRegion(d.c, d.clip, MaskRegion(mk), PenInk(*d.dc, d.c.mono), d.dc->st.rop2);
}

// Draws a connected line through device points with the context's pen.
void Stroke(Drawing& d, const std::vector<POINT>& pts, bool closed) {
  // No pen, a PS_NULL pen or an empty list draws nothing.
  const PenObj* pen = d.dc->st.pen.get();
  if (!pen || pen->style == PS_NULL || pts.empty()) return;
  if (!Cosmetic(*pen)) {
    WideStroke(d, pts, closed);
    return;
  }
  // Each segment leaves out its end point and the next one starts there, so joints are set once. A
  // single point gives no segment, and therefore no pixel, with a cosmetic pen.
  for (size_t i = 1; i < pts.size(); ++i) CosmeticSegment(d, pts[i - 1], pts[i]);
  if (closed && pts.size() > 1) CosmeticSegment(d, pts.back(), pts.front());
}

// Maps the logical points through the context's origins, keeping their order; n must not be
// negative.
std::vector<POINT> ToDevice(const Drawing& d, const POINT* pts, int n) {
  std::vector<POINT> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = d.dev(pts[i].x, pts[i].y);
  return out;
}

// A closed shape: the outline (pen-wide boundary of the shape) with the
// pen, the rest with the brush. With no pen the shape loses its last
// column and row, as the figure then has no outline to give it its size.
template <class ShapeFn>
BOOL Shape(HDC hdc, int l, int t, int r, int b, ShapeFn&& shape) {
  // Maps the box, asks `shape` for the region of its pixels, and splits that region into outline
  // and interior. `shape` receives ordered device corners and the rows worth producing.
  DcObj* dc = Dc(hdc);
  if (!dc) return FALSE;
  Drawing d(dc);
  POINT p0 = d.dev(l, t), p1 = d.dev(r, b);
  // The corners may come in any order, so they are sorted here.
  if (p0.x > p1.x) std::swap(p0.x, p1.x);
  if (p0.y > p1.y) std::swap(p0.y, p1.y);
  // The row margin matters to FrameOf: a shape cut at the range gets a false edge there, pw deep.
  // Cutting pw + 1 rows outside the clip area keeps that edge out of sight.
  int pw = PenWidth(dc->st.pen.get());
  // Rows beyond the clip area are left out, with a margin for the outline.
  RowRange rows{d.clip.bounds.top - pw - 1, d.clip.bounds.bottom + pw + 1};
  // For a box from 0 to 10 this passes 9 as the far edge, so columns 0 to 8 are filled.
  if (pw == 0) {
    FillRegion(d.c, d.clip, shape(p0.x, p0.y, p1.x - 1, p1.y - 1, rows), BrushInk(*dc, dc->st.brush.get(), d.c.mono), dc->st.rop2);
    return TRUE;
  }
  Region whole = shape(p0.x, p0.y, p1.x, p1.y, rows);
  Region outline = FrameOf(whole, pw, pw);
  // The outline is taken out before the brush is used, so no pixel gets both brush and pen.
  // Otherwise the raster operation would act twice along the edge.
  FillRegion(d.c, d.clip, Region::Combine(whole, outline, RGN_DIFF), BrushInk(*dc, dc->st.brush.get(), d.c.mono), dc->st.rop2);
  FillRegion(d.c, d.clip, outline, PenInk(*dc, d.c.mono), dc->st.rop2);
  return TRUE;
}

}  // namespace

// The position is kept in logical units and mapped only when a line is drawn, so a later change of
// origin moves the start of the next LineTo as well.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  DcObj* dc = Dc(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->st.cur;
  dc->st.cur = POINT{x, y};
  dc->dashPos = 0;
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* pos) {
  DcObj* dc = Dc(hdc);
  if (!dc || !pos) return FALSE;
  *pos = dc->st.cur;
  return TRUE;
}

// Leaves the dash phase alone, so a chain of calls after one MoveToEx carries a single pattern.
BOOL LineTo(HDC hdc, int x, int y) {
  DcObj* dc = Dc(hdc);
  if (!dc) return FALSE;
  {
    Drawing d(dc);
    const PenObj* pen = dc->st.pen.get();
    // The cosmetic case skips building a point list; Stroke would end in the same CosmeticSegment
    // call.
    if (pen && pen->style != PS_NULL && Cosmetic(*pen))
      CosmeticSegment(d, d.dev(dc->st.cur.x, dc->st.cur.y), d.dev(x, y));
    else
      Stroke(d, {d.dev(dc->st.cur.x, dc->st.cur.y), d.dev(x, y)}, false);
  }
  // The position moves even when the pen draws nothing.
  dc->st.cur = POINT{x, y};
  return TRUE;
}

// Neither uses nor moves the current position, but it does restart the dash phase that LineTo
// shares.
BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  DcObj* dc = Dc(hdc);
  if (!dc || !pts || count < 2) return FALSE;
  dc->dashPos = 0;
  Drawing d(dc);
  Stroke(d, ToDevice(d, pts, count), false);
  return TRUE;
}

// `pts` holds the polygons one after another, with counts[i] points each.
BOOL PolyPolygon(HDC hdc, const POINT* pts, const int* counts, int polygons) {
  DcObj* dc = Dc(hdc);
  if (!dc || !pts || !counts || polygons < 1) return FALSE;
  int total = 0;
  for (int i = 0; i < polygons; ++i) {
    // The counts are all checked before any drawing, so a bad one leaves the surface untouched.
    if (counts[i] < 2) return FALSE;
    total += counts[i];
  }
  Drawing d(dc);
  std::vector<POINT> dev = ToDevice(d, pts, total);
  // All polygons form one region, so the fill mode decides about overlaps between them as well as
  // within one. The outlines follow afterwards, on top of the fill.
  Region fill = PolygonRegion(dev.data(), counts, polygons, dc->st.fillMode,
                              RowRange{d.clip.bounds.top, d.clip.bounds.bottom});
  FillRegion(d.c, d.clip, fill, BrushInk(*dc, dc->st.brush.get(), d.c.mono), dc->st.rop2);
  size_t at = 0;
  for (int i = 0; i < polygons; ++i) {
    dc->dashPos = 0;
    // Cuts out one polygon's points. Each ring is closed by itself and starts its dash pattern
    // afresh.
    std::vector<POINT> ring(dev.begin() + static_cast<long>(at), dev.begin() + static_cast<long>(at + counts[i]));
    Stroke(d, ring, true);
    at += static_cast<size_t>(counts[i]);
  }
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) { return PolyPolygon(hdc, pts, &count, 1); }

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  DcObj* dc = Dc(hdc);
  // Dashed cosmetic pens are handled here because Shape paints the outline as a region, which has
  // no direction for a pattern to follow. A bad context falls through to Shape, which returns
  // FALSE.
  if (dc && dc->st.pen && Cosmetic(*dc->st.pen) && dc->st.pen->style != PS_NULL &&
      dc->st.pen->style != PS_SOLID && dc->st.pen->style != PS_INSIDEFRAME) {
    // A styled outline follows the frame as one closed line.
    Drawing d(dc);
    POINT p0 = d.dev(std::min(l, r), std::min(t, b)), p1 = d.dev(std::max(l, r), std::max(t, b));
    // Leaves the one-pixel frame free. For a box from 0 to 10 the brush covers 1 to 8, and the
    // line below runs along 0 and 9.
    FillRegion(d.c, d.clip, Region::Rect(p0.x + 1, p0.y + 1, p1.x - 1, p1.y - 1),
               BrushInk(*dc, dc->st.brush.get(), d.c.mono), dc->st.rop2);
    dc->dashPos = 0;
    // Each side omits its end point, which the next side sets, so each corner is drawn once.
    Stroke(d, {{p0.x, p0.y}, {p1.x - 1, p0.y}, {p1.x - 1, p1.y - 1}, {p0.x, p1.y - 1}}, true);
    return TRUE;
  }
  return Shape(hdc, l, t, r, b, [](int x0, int y0, int x1, int y1, RowRange rows) {
    return Region::Rect(x0, std::max(y0, rows.top), x1, std::min(y1, rows.bottom));
  });
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int cw, int ch) {
  return Shape(hdc, l, t, r, b, [cw, ch](int x0, int y0, int x1, int y1, RowRange rows) {
    return RoundRectRegion(x0, y0, x1, y1, cw, ch, rows);
  });
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  return Shape(hdc, l, t, r, b, [](int x0, int y0, int x1, int y1, RowRange rows) {
    return EllipseRegion(x0, y0, x1, y1, rows);
  });
}

namespace {

// The pixels of `rgn` whose centres lie in the counter-clockwise sweep from
// the ray through `s` to the ray through `e` around (cx, cy).
Region Sector(const Region& rgn, double cx, double cy, POINT s, POINT e, const RECT& limit) {
  // Angles run from 0 up to a full turn. The y difference is negated because device y grows
  // downwards, which makes larger angles go counter-clockwise on the screen.
  auto angle = [&](double x, double y) {
    double a = std::atan2(-(y - cy), x - cx);
    return a < 0 ? a + 2 * std::numbers::pi : a;
  };
  double as = angle(s.x, s.y), ae = angle(e.x, e.y);
  double sweep = ae - as;
  // A sweep across angle zero comes out negative and gains a turn: from 270 to 90 degrees, -180
  // becomes 180. Equal rays give 0, which becomes the full turn.
  if (sweep <= 0) sweep += 2 * std::numbers::pi;
  std::vector<std::vector<int>> rows;
  RECT box = rgn.box();
  box.left = std::max(box.left, limit.left);
  box.right = std::min(box.right, limit.right);
  box.top = std::max(box.top, limit.top);
  // Keeps bottom from falling below top, so a box outside the limit gives no rows.
  box.bottom = std::max(box.top, std::min(box.bottom, limit.bottom));
  for (int y = box.top; y < box.bottom; ++y) {
    std::vector<int> spans;
    for (int x = box.left; x < box.right; ++x) {
      bool in = false;
      if (rgn.contains(x, y)) {
        // Measures the pixel centre's angle from the start ray. With a start at 270 degrees, a
        // pixel at 0 gives -270, then 90, which lies inside a sweep of 180.
        double d = angle(x + 0.5, y + 0.5) - as;
        if (d < 0) d += 2 * std::numbers::pi;
        in = d <= sweep;
      }
      // Spans are half-open pairs of left and right edges; a pixel touching the last span extends
      // it.
      if (in && !spans.empty() && spans.back() == x) spans.back() = x + 1;
      else if (in) spans.insert(spans.end(), {x, x + 1});
    }
    // Empty rows are stored too, since a row's place in the list stands for its y.
    rows.push_back(std::move(spans));
  }
  return Region::FromRows(box.top, rows);
}

// Builds the whole ellipse, takes its frame, and keeps only the part within the sweep. For a pie
// it adds the two radii and fills what remains of the sector.
BOOL ArcOrPie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, bool pie) {
  DcObj* dc = Dc(hdc);
  if (!dc) return FALSE;
  Drawing d(dc);
  POINT p0 = d.dev(std::min(l, r), std::min(t, b)), p1 = d.dev(std::max(l, r), std::max(t, b));
  POINT s = d.dev(xs, ys), e = d.dev(xe, ye);
  double cx = (p0.x + p1.x) / 2.0, cy = (p0.y + p1.y) / 2.0;
  int pw = PenWidth(dc->st.pen.get());
  // Sector tests each pixel, so its work is held to the clip area. The margin is one more than the
  // frame depth, so the false edge of an ellipse cut at these rows stays outside the clip area.
  int margin = std::max(pw, 1) + 1;
  RECT limit{d.clip.bounds.left - margin, d.clip.bounds.top - margin, d.clip.bounds.right + margin,
             d.clip.bounds.bottom + margin};
  Region whole = EllipseRegion(p0.x, p0.y, p1.x, p1.y, RowRange{limit.top, limit.bottom});
  Region outline = Sector(FrameOf(whole, std::max(pw, 1), std::max(pw, 1)), cx, cy, s, e, limit);
  if (pie) {
    // Radii from the centre to where the rays leave the ellipse.
    auto rim = [&](POINT q) {
      double dx = q.x - cx, dy = q.y - cy, a = (p1.x - p0.x) / 2.0, c = (p1.y - p0.y) / 2.0;
      // Scales the ray so that it ends on the ellipse. With half axes 10 and 5 and a ray of (20,
      // 0), k is 0.5 and the end lies 10 from the centre. A ray to the centre itself has no
      // direction and stays there.
      double k = (dx == 0 && dy == 0) ? 0 : 1 / std::sqrt(dx * dx / (a * a) + dy * dy / (c * c));
      return POINT{static_cast<LONG>(std::floor(cx + k * dx)), static_cast<LONG>(std::floor(cy + k * dy))};
    };
    std::vector<std::vector<int>> none;
    Region radii;
    POINT centre{static_cast<LONG>(std::floor(cx)), static_cast<LONG>(std::floor(cy))};
    for (POINT q : {rim(s), rim(e)}) {
      StepLine(centre.x, centre.y, q.x, q.y, [&](int x, int y, long long) {
        radii = Region::Combine(radii, Region::Rect(x, y, x + 1, y + 1), RGN_OR);
      }, &limit);
      // StepLine stops before its end, so the rim pixel is added separately.
      radii = Region::Combine(radii, Region::Rect(q.x, q.y, q.x + 1, q.y + 1), RGN_OR);
    }
    // Without a pen the edge is empty and the brush takes the whole sector.
    Region edge = pw ? Region::Combine(outline, radii, RGN_OR) : Region();
    // Edge pixels are removed from the interior so that brush and pen do not both act on them.
    Region inside = Region::Combine(Sector(whole, cx, cy, s, e, limit), edge, RGN_DIFF);
    FillRegion(d.c, d.clip, inside, BrushInk(*dc, dc->st.brush.get(), d.c.mono), dc->st.rop2);
    outline = edge;
  }
  if (pw) FillRegion(d.c, d.clip, outline, PenInk(*dc, d.c.mono), dc->st.rop2);
  return TRUE;
}

}  // namespace

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcOrPie(hdc, l, t, r, b, xs, ys, xe, ye, false);
}

BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcOrPie(hdc, l, t, r, b, xs, ys, xe, ye, true);
}

namespace {
// Shared frame of the rectangle calls: checks the arguments, maps the corners and hands `fn` the
// device region.
template <class F>
BOOL RectCall(HDC hdc, const RECT* rect, F&& fn) {
  DcObj* dc = Dc(hdc);
  if (!dc || !rect) return FALSE;
  Drawing d(dc);
  POINT p0 = d.dev(rect->left, rect->top), p1 = d.dev(rect->right, rect->bottom);
  fn(d, Region::Rect(p0.x, p0.y, p1.x, p1.y));
  return TRUE;
}
}  // namespace

// The brush is passed in and need not be selected into the context; a handle that is not a brush
// fails before anything is drawn.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto b = LookupAs<BrushObj>(brush, OBJ_BRUSH);
  if (!b) return FALSE;
  return RectCall(hdc, rect, [&](Drawing& d, const Region& r) {
    FillRegion(d.c, d.clip, r, BrushInk(*d.dc, b.get(), d.c.mono), R2_COPYPEN);
  });
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto b = LookupAs<BrushObj>(brush, OBJ_BRUSH);
  if (!b) return FALSE;
  return RectCall(hdc, rect, [&](Drawing& d, const Region& r) {
    FillRegion(d.c, d.clip, FrameOf(r, 1, 1), BrushInk(*d.dc, b.get(), d.c.mono), R2_COPYPEN);
  });
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  return RectCall(hdc, rect, [](Drawing& d, const Region& r) {
    // R2_NOT works on the destination alone, so the ink's colour has no effect.
    FillRegion(d.c, d.clip, r, SolidInk(0, d.c.mono), R2_NOT);
  });
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  return RectCall(hdc, rect, [](Drawing& d, const Region& r) {
    // The dots follow the parity of the device position, not of the rectangle's corner. A second
    // call with the same rectangle and origins therefore hits the same pixels and undoes the
    // first.
    Region frame = FrameOf(r, 1, 1);
    for (const Region::Band& b : frame.bands())
      for (int y = b.y0; y < b.y1; ++y)
        for (size_t i = 0; i < b.xs.size(); i += 2)
          for (int x = b.xs[i]; x < b.xs[i + 1]; ++x)
            if (((x + y) & 1) == 0) Plot(d.c, d.clip, x, y, 0, R2_NOT);
  });
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
  DcObj* dc = Dc(hdc);
  if (!dc) return CLR_INVALID;
  Drawing d(dc);
  POINT p = d.dev(x, y);
  // This test must come before the row access, which uses the coordinates directly as an index.
  if (!d.clip.contains(p.x, p.y)) return CLR_INVALID;
  // The top byte of the colour is dropped. On a monochrome surface the pixel may differ from the
  // request, and the return value reports the one chosen. The context's raster operation is not
  // applied.
  std::uint32_t px = PixelFor(colour & 0xFFFFFF, d.c.mono);
  d.c.row(p.y)[p.x] = d.c.pixel(px);
  return plat::PixelToColor(px);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF colour) {
  return SetPixel(hdc, x, y, colour) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DcObj* dc = Dc(hdc);
  if (!dc) return CLR_INVALID;
  Drawing d(dc);
  POINT p = d.dev(x, y);
  if (!d.clip.contains(p.x, p.y)) return CLR_INVALID;
  return plat::PixelToColor(d.c.row(p.y)[p.x]);
}

BOOL LineDDA(int x0, int y0, int x1, int y1, LINEDDAPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  // Works without a context, so no clip limit is passed.
  StepLine(x0, y0, x1, y1, [&](int x, int y, long long) { proc(x, y, data); });
  return TRUE;
}

BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF colour, UINT type) {
  DcObj* dc = Dc(hdc);
  if (!dc || (type != FLOODFILLBORDER && type != FLOODFILLSURFACE)) return FALSE;
  Drawing d(dc);
  POINT start = d.dev(x, y);
  std::uint32_t key = PixelFor(colour & 0xFFFFFF, d.c.mono) & 0xFFFFFF;
  // Compares colour bits only, leaving out the top byte, and treats pixels outside the clip area
  // as walls.
  auto fillable = [&](int px, int py) {
    if (!d.clip.contains(px, py)) return false;
    bool same = (d.c.row(py)[px] & 0xFFFFFF) == key;
    return type == FLOODFILLBORDER ? !same : same;
  };
  if (!fillable(start.x, start.y)) return FALSE;
  // Span fill: seen pixels are marked in a bitmap of the clip bounds.
  const RECT& bd = d.clip.bounds;
  int bw = bd.right - bd.left;
  // One byte for each pixel of the clip bounds. Nothing is painted until the search ends, so the
  // surface itself cannot show which pixels were visited.
  std::vector<std::uint8_t> seen(static_cast<size_t>(bw) * (bd.bottom - bd.top));
  auto mark = [&](int px, int py) -> std::uint8_t& {
    return seen[static_cast<size_t>(py - bd.top) * bw + (px - bd.left)];
  };
  std::vector<std::vector<int>> rows(static_cast<size_t>(bd.bottom - bd.top));
  std::vector<POINT> stack{start};
  while (!stack.empty()) {
    POINT p = stack.back();
    stack.pop_back();
    // A pixel can be pushed more than once, from the runs above and below it; later copies are
    // dropped here.
    if (mark(p.x, p.y) || !fillable(p.x, p.y)) continue;
    // Grows the run left and right as far as it can be filled. `a` and `b` are both inside the
    // run, so 3 to 6 is stored as the half-open pair 3, 7.
    int a = p.x, b = p.x;
    while (a - 1 >= bd.left && !mark(a - 1, p.y) && fillable(a - 1, p.y)) --a;
    while (b + 1 < bd.right && !mark(b + 1, p.y) && fillable(b + 1, p.y)) ++b;
    for (int i = a; i <= b; ++i) mark(i, p.y) = 1;
    rows[static_cast<size_t>(p.y - bd.top)].insert(rows[static_cast<size_t>(p.y - bd.top)].end(), {a, b + 1});
    // Only the rows directly above and below are seeded, over the columns of this run, which keeps
    // the fill 4-connected.
    for (int ny : {p.y - 1, p.y + 1})
      if (ny >= bd.top && ny < bd.bottom)
        for (int i = a; i <= b; ++i)
          if (!mark(i, ny) && fillable(i, ny)) stack.push_back(POINT{i, ny});
  }
  // Runs were added in the order they were found, so each row is sorted by left edge and touching
  // runs are joined: 9, 12, 2, 5 becomes 2, 5, 9, 12.
  for (std::vector<int>& spans : rows) {
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = 0; i < spans.size(); i += 2) pairs.push_back({spans[i], spans[i + 1]});
    std::sort(pairs.begin(), pairs.end());
    spans.clear();
    for (auto [a, b] : pairs) {
      if (!spans.empty() && spans.back() >= a) spans.back() = std::max(spans.back(), b);
      else spans.insert(spans.end(), {a, b});
    }
  }
  Region area = Region::FromRows(bd.top, rows);
  // Painting comes last because fillable reads the surface; brush pixels written earlier could be
  // taken for the border or the area.
  FillRegion(d.c, d.clip, area, BrushInk(*dc, dc->st.brush.get(), d.c.mono), R2_COPYPEN);
  return TRUE;
}

BOOL FloodFill(HDC hdc, int x, int y, COLORREF border) {
  return ExtFloodFill(hdc, x, y, border, FLOODFILLBORDER);
}
