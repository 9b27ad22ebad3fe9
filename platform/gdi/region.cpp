// Regions: banded span sets, polygon scan conversion, shapes and the
// region calls.
#include <algorithm>
#include <cmath>

#include "platform/gdi/internal.h"
#include "platform/gdi/region.h"

namespace plat::gdi {
namespace {

// Combines two span lists of one row.
std::vector<int> CombineSpans(const std::vector<int>* a, const std::vector<int>* b, int op) {
  // A null list means the region covers nothing in this row.
  static const std::vector<int> none;
  const std::vector<int>& A = a ? *a : none;
  const std::vector<int>& B = b ? *b : none;
  std::vector<int> out;
  size_t i = 0, j = 0;
  bool inA = false, inB = false, in = false;
  auto want = [op](bool p, bool q) {
    switch (op) {
      case RGN_AND: return p && q;
      case RGN_OR: return p || q;
      case RGN_XOR: return p != q;
      case RGN_DIFF: return p && !q;
      default: return p;
    }
  };
  // Sweeps both edge lists from left to right and writes an edge wherever the combined state
  // flips. {0, 10} minus {4, 6} flips at 0, 4, 6 and 10 and gives {0, 4, 6, 10}.
  while (i < A.size() || j < B.size()) {
    int x;
    if (j >= B.size() || (i < A.size() && A[i] <= B[j])) x = A[i];
    else x = B[j];
    // All edges at x are taken from both lists before the state is judged, so touching spans join:
    // {0, 5} or {5, 9} stays inside at 5 and gives {0, 9}.
    while (i < A.size() && A[i] == x) { inA = !inA; ++i; }
    while (j < B.size() && B[j] == x) { inB = !inB; ++j; }
    bool now = want(inA, inB);
    if (now != in) {
      if (!now && !out.empty() && out.back() == x) out.pop_back();  // empty span
      else out.push_back(x);
      in = now;
    }
  }
  return out;
}

// Keeps the band list in its shortest form: empty strips are dropped and a strip that continues
// the last band with the same spans only lengthens it. Region::type relies on this, since a
// rectangle must end up as one band. Strips must arrive from top to bottom.
void AppendBand(std::vector<Region::Band>& bands, int y0, int y1, std::vector<int> xs) {
  if (xs.empty() || y0 >= y1) return;
  if (!bands.empty() && bands.back().y1 == y0 && bands.back().xs == xs) {
    bands.back().y1 = y1;
    return;
  }
  bands.push_back({y0, y1, std::move(xs)});
}

}  // namespace

// Reversed or empty edges give an empty region; callers that accept corners in either order swap
// them first.
Region Region::Rect(int l, int t, int r, int b) {
  Region out;
  if (l < r && t < b) out.bands_.push_back({t, b, {l, r}});
  return out;
}

// Row i describes the pixels at y0 + i, as sorted pairs of left and right edges. An empty row
// leaves a gap.
Region Region::FromRows(int y0, const std::vector<std::vector<int>>& rows) {
  Region out;
  for (size_t i = 0; i < rows.size(); ++i) {
    int y = y0 + static_cast<int>(i);
    AppendBand(out.bands_, y, y + 1, rows[i]);
  }
  return out;
}

// Cuts the plane at every band edge of both regions, so that within one strip neither changes, and
// combines the strips one by one. Bands 0..10 and 5..15 give the strips 0..5, 5..10 and 10..15.
// The result is built apart from the inputs, so the caller may assign it over either of them.
Region Region::Combine(const Region& a, const Region& b, int op) {
  std::vector<int> ys;
  for (const auto* r : {&a, &b})
    for (const Band& band : r->bands_) {
      ys.push_back(band.y0);
      ys.push_back(band.y1);
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  // Strips go downwards, so these indexes never step back; each stays on the first band that ends
  // below the strip's top.
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int y0 = ys[k], y1 = ys[k + 1];
    while (ia < a.bands_.size() && a.bands_[ia].y1 <= y0) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].y1 <= y0) ++ib;
    // A band starting below the strip's top means that the strip lies in a gap of that region,
    // which counts as no spans.
    const std::vector<int>* sa =
        ia < a.bands_.size() && a.bands_[ia].y0 <= y0 ? &a.bands_[ia].xs : nullptr;
    const std::vector<int>* sb =
        ib < b.bands_.size() && b.bands_[ib].y0 <= y0 ? &b.bands_[ib].xs : nullptr;
    AppendBand(out.bands_, y0, y1, CombineSpans(sa, sb, op));
  }
  return out;
}

int Region::type() const {
  if (bands_.empty()) return NULLREGION;
  return bands_.size() == 1 && bands_[0].xs.size() == 2 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Region::box() const {
  if (bands_.empty()) return RECT{0, 0, 0, 0};
  // Bands are ordered by y, so the first and last give top and bottom, but the widest row can be
  // any of them and left and right need the loop.
  RECT r{bands_.front().xs.front(), bands_.front().y0, bands_.front().xs.back(),
         bands_.back().y1};
  for (const Band& b : bands_) {
    r.left = std::min<LONG>(r.left, b.xs.front());
    r.right = std::max<LONG>(r.right, b.xs.back());
  }
  return r;
}

const Region::Band* Region::bandAt(int y) const {
  // Finds the first band ending below y; it holds y only if it also starts at or above it,
  // otherwise y falls in a gap. The pointer is good until the bands change.
  auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                             [](int v, const Band& b) { return v < b.y1; });
  if (it == bands_.end() || it->y0 > y) return nullptr;
  return &*it;
}

bool Region::contains(int x, int y) const {
  const Band* b = bandAt(y);
  if (!b) return false;
  // Counts the edges at or left of x; an odd count means inside. With {2, 5, 8, 10}, x = 8 has
  // passed three edges and is in, x = 5 has passed two and is out.
  auto it = std::upper_bound(b->xs.begin(), b->xs.end(), x);
  return ((it - b->xs.begin()) & 1) != 0;
}

void Region::offset(int dx, int dy) {
  for (Band& b : bands_) {
    b.y0 += dy;
    b.y1 += dy;
    for (int& x : b.xs) x += dx;
  }
}

// Scans the polygons row by row through the pixel centres and pairs up the edge crossings. All
// polygons share one crossing list, so they can cut holes in each other. Only rows within `limit`
// are worked out.
Region PolygonRegion(const POINT* pts, const int* counts, int polygons, int fillMode, RowRange limit) {
  struct Edge {
    double x0, y0, x1, y1;  // y0 < y1
    int dir;
  };
  std::vector<Edge> edges;
  int ymin = INT32_MAX, ymax = INT32_MIN;
  const POINT* p = pts;
  for (int k = 0; k < polygons; ++k) {
    int n = counts[k];
    for (int i = 0; i < n; ++i) {
      POINT a = p[i], b = p[(i + 1) % n];
      ymin = std::min<int>(ymin, a.y);
      ymax = std::max<int>(ymax, a.y);
      // A horizontal edge cannot cross a line through pixel centres, and its zero height would
      // divide by zero below.
      if (a.y == b.y) continue;
      if (a.y < b.y) edges.push_back({double(a.x), double(a.y), double(b.x), double(b.y), 1});
      else edges.push_back({double(b.x), double(b.y), double(a.x), double(a.y), -1});
    }
    p += n;
  }
  ymin = std::max(ymin, limit.top);
  ymax = std::min(ymax, limit.bottom);
  if (edges.empty() || ymin >= ymax) return Region();
  // With edges in order of their upper end, each row only has to add the next few to the active
  // list.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<std::vector<int>> rows(static_cast<size_t>(ymax - ymin));
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> xs;
  size_t next = 0;
  for (int y = ymin; y < ymax; ++y) {
    // Vertices have whole coordinates and centres lie at halves, so no vertex falls on a scan line
    // and no crossing is counted twice where two edges meet.
    double yc = y + 0.5;
    while (next < edges.size() && edges[next].y0 <= yc) active.push_back(&edges[next++]);
    // Also drops edges that ended above the first row when `limit` cuts off the top of the shape.
    active.erase(std::remove_if(active.begin(), active.end(),
                                [yc](const Edge* e) { return e->y1 <= yc; }),
                 active.end());
    xs.clear();
    for (const Edge* e : active)
      if (e->y0 <= yc) xs.push_back({e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir});
    std::sort(xs.begin(), xs.end());
    std::vector<int> spans;
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // The count after crossing i holds up to crossing i + 1. For crossings 0, 4, 6, 10 with
      // directions +1, +1, -1, -1, WINDING is inside from 0 to 10, while ALTERNATE leaves out 4 to
      // 6.
      wind += fillMode == WINDING ? xs[i].second : 1;
      bool inside = fillMode == WINDING ? wind != 0 : (wind & 1) != 0;
      if (!inside) continue;
      // Gives the first pixel whose centre is at or right of the crossing: 2.5 gives 2, 2.6 gives
      // 3. The same rounding at both ends makes shapes with a common edge meet without gap or
      // overlap.
      int a = static_cast<int>(std::ceil(xs[i].first - 0.5));
      int b = static_cast<int>(std::ceil(xs[i + 1].first - 0.5));
      if (a >= b) continue;
      // Neighbouring inside stretches are joined, so a WINDING row does not keep edges in its
      // interior.
      if (!spans.empty() && spans.back() >= a) spans.back() = std::max(spans.back(), b);
      else {
        spans.push_back(a);
        spans.push_back(b);
      }
    }
    rows[static_cast<size_t>(y - ymin)] = std::move(spans);
  }
  return Region::FromRows(ymin, rows);
}

namespace {
// A shape given by its horizontal extent per row (pixel centres inside).
template <class F>
Region ShapeRows(int t, int b, RowRange limit, F&& extent) {
  std::vector<std::vector<int>> rows;
  t = std::max(t, limit.top);
  b = std::min(b, limit.bottom);
  for (int y = t; y < b; ++y) {
    double x0, x1;
    std::vector<int> spans;
    if (extent(y + 0.5, &x0, &x1)) {
      int a = static_cast<int>(std::ceil(x0 - 0.5)), e = static_cast<int>(std::ceil(x1 - 0.5));
      if (a < e) spans = {a, e};
    }
    // A row without pixels is stored as well, because FromRows takes y from the position in the
    // list.
    rows.push_back(std::move(spans));
  }
  return Region::FromRows(t, rows);
}
}  // namespace

Region EllipseRegion(int l, int t, int r, int b, RowRange limit) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0, a = (r - l) / 2.0, c = (b - t) / 2.0;
  if (a <= 0 || c <= 0) return Region();
  return ShapeRows(t, b, limit, [&](double yc, double* x0, double* x1) {
    double q = (yc - cy) / c;
    // Rows whose centre misses the ellipse have no extent, and the square root below never gets a
    // negative argument. In a 4 x 4 circle row 0 has q = -0.75 and half = 1.32, which covers
    // pixels 1 and 2; row 1 covers all four.
    if (q * q >= 1) return false;
    double half = a * std::sqrt(1 - q * q);
    *x0 = cx - half;
    *x1 = cx + half;
    return true;
  });
}

Region RoundRectRegion(int l, int t, int r, int b, int cw, int ch, RowRange limit) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // cw and ch are the full width and height of the corner ellipse, capped at the rectangle's size
  // and halved to radii.
  double rx = std::min(std::abs(cw), r - l) / 2.0, ry = std::min(std::abs(ch), b - t) / 2.0;
  if (rx <= 0 || ry <= 0) return Region::Rect(l, std::max(t, limit.top), r, std::min(b, limit.bottom));
  return ShapeRows(t, b, limit, [&](double yc, double* x0, double* x1) {
    double d = 0;
    // d is how far the row reaches into a corner, from 0 at the straight part to 1 at the outer
    // edge. With both radii 4, the top row has d = 3.5 / 4 = 0.875 and an inset of about 2.06, so
    // it starts at pixel 2.
    if (yc < t + ry) d = (t + ry - yc) / ry;
    else if (yc > b - ry) d = (yc - (b - ry)) / ry;
    double inset = d > 0 ? rx - rx * std::sqrt(std::max(0.0, 1 - d * d)) : 0;
    *x0 = l + inset;
    *x1 = r - inset;
    return true;
  });
}

// Intersects the region with copies of itself shifted by w sideways and h up and down, then
// subtracts that core. A 10 x 10 rectangle with w = 2 and h = 1 has the core 2..8 x 1..9, and the
// rest is the frame.
Region FrameOf(const Region& rgn, int w, int h) {
  Region inner = rgn;
  const int offs[4][2] = {{w, 0}, {-w, 0}, {0, h}, {0, -h}};
  for (const auto& o : offs) {
    Region moved = rgn;
    moved.offset(o[0], o[1]);
    inner = Region::Combine(inner, moved, RGN_AND);
  }
  return Region::Combine(rgn, inner, RGN_DIFF);
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace {
HRGN NewRegion(Region r) {
  auto obj = std::make_shared<RegionObj>();
  obj->rgn = std::move(r);
  return static_cast<HRGN>(Register(obj));
}
std::shared_ptr<RegionObj> Rgn(HRGN h) { return LookupAs<RegionObj>(h, OBJ_REGION); }
}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return NewRegion(Region::Rect(l, t, r, b));
}
HRGN CreateRectRgnIndirect(const RECT* r) {
  return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}
HRGN CreatePolyPolygonRgn(const POINT* pts, const int* counts, int polygons, int mode) {
  if (!pts || !counts || polygons < 1 || (mode != ALTERNATE && mode != WINDING)) return nullptr;
  // Fewer than two points cannot form an edge.
  for (int i = 0; i < polygons; ++i)
    if (counts[i] < 2) return nullptr;
  return NewRegion(PolygonRegion(pts, counts, polygons, mode));
}
HRGN CreatePolygonRgn(const POINT* pts, int count, int mode) {
  return CreatePolyPolygonRgn(pts, &count, 1, mode);
}
HRGN CreateEllipticRgn(int l, int t, int r, int b) { return NewRegion(EllipseRegion(l, t, r, b)); }

// `dest` must already be a region and may be the same handle as a or b. On an error it keeps its
// old contents.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int op) {
  auto d = Rgn(dest), ra = Rgn(a);
  if (!d || !ra || op < RGN_AND || op > RGN_COPY) return RGN_ERROR;
  // Handled before b is looked up, so a copy does not need a valid b.
  if (op == RGN_COPY) {
    d->rgn = ra->rgn;
    return d->rgn.type();
  }
  auto rb = Rgn(b);
  if (!rb) return RGN_ERROR;
  d->rgn = Region::Combine(ra->rgn, rb->rgn, op);
  return d->rgn.type();
}
int OffsetRgn(HRGN h, int dx, int dy) {
  auto r = Rgn(h);
  if (!r) return RGN_ERROR;
  r->rgn.offset(dx, dy);
  return r->rgn.type();
}
int GetRgnBox(HRGN h, RECT* box) {
  auto r = Rgn(h);
  if (!r || !box) return RGN_ERROR;
  *box = r->rgn.box();
  return r->rgn.type();
}
BOOL PtInRegion(HRGN h, int x, int y) {
  auto r = Rgn(h);
  return r && r->rgn.contains(x, y);
}
BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = Rgn(a), rb = Rgn(b);
  return ra && rb && ra->rgn == rb->rgn;
}
BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
  auto rg = Rgn(h);
  if (!rg) return FALSE;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  rg->rgn = Region::Rect(l, t, r, b);
  return TRUE;
}

namespace {
BOOL PaintRegion(HDC hdc, const Region& rgn, const BrushObj* brush, int rop2) {
  DcObj* dc = Dc(hdc);
  if (!dc) return FALSE;
  // The lock is taken before the canvas is made, since Resize may change the image's size under
  // the same mutex. The mutex is not recursive, so callers must not hold it.
  std::lock_guard lock(dc->surface->mutex());
  Canvas c = Canvas::Of(*dc->surface);
  FillRegion(c, ClipOf(*dc, c), rgn, BrushInk(*dc, brush, c.mono), rop2);
  return TRUE;
}
}  // namespace

BOOL FillRgn(HDC hdc, HRGN h, HBRUSH hb) {
  auto r = Rgn(h);
  auto b = LookupAs<BrushObj>(hb, OBJ_BRUSH);
  DcObj* dc = Dc(hdc);
  if (!r || !b || !dc) return FALSE;
  return PaintRegion(hdc, r->rgn, b.get(), dc->st.rop2);
}
BOOL PaintRgn(HDC hdc, HRGN h) {
  auto r = Rgn(h);
  DcObj* dc = Dc(hdc);
  if (!r || !dc) return FALSE;
  return PaintRegion(hdc, r->rgn, dc->st.brush.get(), dc->st.rop2);
}
BOOL FrameRgn(HDC hdc, HRGN h, HBRUSH hb, int w, int hgt) {
  auto r = Rgn(h);
  auto b = LookupAs<BrushObj>(hb, OBJ_BRUSH);
  DcObj* dc = Dc(hdc);
  if (!r || !b || !dc || w < 1 || hgt < 1) return FALSE;
  return PaintRegion(hdc, FrameOf(r->rgn, w, hgt), b.get(), dc->st.rop2);
}
BOOL InvertRgn(HDC hdc, HRGN h) {
  auto r = Rgn(h);
  if (!r) return FALSE;
  BrushObj black;
  // R2_NOT uses only the destination, so the brush's colour has no effect; one is passed because a
  // null brush makes an ink that paints nothing.
  return PaintRegion(hdc, r->rgn, &black, R2_NOT);
}

namespace {
int ClipType(DcObj* dc) { return dc->st.clip ? dc->st.clip->type() : SIMPLEREGION; }
Region SurfaceRect(DcObj* dc) { return Region::Rect(0, 0, dc->surface->width(), dc->surface->height()); }
int CombineClip(HDC hdc, int l, int t, int r, int b, int op) {
  DcObj* dc = Dc(hdc);
  if (!dc) return RGN_ERROR;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  Region rect = Region::Rect(dc->toDevX(l), dc->toDevY(t), dc->toDevX(r), dc->toDevY(b));
  // Without a clip region the whole surface is the start, which gives ExcludeClipRect something to
  // subtract from.
  Region base = dc->st.clip ? *dc->st.clip : SurfaceRect(dc);
  dc->st.clip = Region::Combine(base, rect, op);
  return ClipType(dc);
}
}  // namespace

int SelectClipRgn(HDC hdc, HRGN h) {
  DcObj* dc = Dc(hdc);
  if (!dc) return RGN_ERROR;
  if (!h) {
    dc->st.clip.reset();
    return SIMPLEREGION;
  }
  auto r = Rgn(h);
  // A handle that is not a region leaves the current clip in place, unlike null, which removes it.
  if (!r) return RGN_ERROR;
  dc->st.clip = r->rgn;
  return ClipType(dc);
}
int IntersectClipRect(HDC hdc, int l, int t, int r, int b) { return CombineClip(hdc, l, t, r, b, RGN_AND); }
int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) { return CombineClip(hdc, l, t, r, b, RGN_DIFF); }

int GetClipBox(HDC hdc, RECT* box) {
  DcObj* dc = Dc(hdc);
  if (!dc || !box) return RGN_ERROR;
  Region vis = SurfaceRect(dc);
  if (dc->st.clip) vis = Region::Combine(vis, *dc->st.clip, RGN_AND);
  RECT r = vis.box();
  // Undoes the origin shift to get from device to logical coordinates: with winOrg.x = 100 and
  // vpOrg.x = 20, device column 0 is logical 80.
  int dx = dc->st.winOrg.x - dc->st.vpOrg.x, dy = dc->st.winOrg.y - dc->st.vpOrg.y;
  *box = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  return vis.type();
}
