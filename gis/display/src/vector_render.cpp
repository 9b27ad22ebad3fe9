// Drawing the objects of vector sets into image windows.
#include "gis/display/vector_render.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/display/area_fill.h"
#include "gis/display/primitives.h"
#include "gis/display/src/display_internal.h"
#include "gis/display/src/vector_files.h"
#include "gis/display/stroke_symbols.h"
#include "gis/vector/vec_open.h"
#include "gis/vector/vec_records.h"
#include "platform/base/file.h"

namespace {

using namespace krv::display;

// Draws objects of a vector set, or the strings of a vertex file, into an image window, and builds
// the arc through three points. The set renderers check window, view and files, then find or walk
// object records; DrawObject settles the pen and picks line, point or ellipse drawing by type.
// Points arrive piece by piece through a PointReader over the caller's buffer. The Caller value
// carried in the Pen decides which failure code is reported, where a string's point count comes
// from and whether a string is clipped. Negative results are errors, and 1 tells that the view is
// missing or not met.
constexpr int kScreenOnly = 0x1000000;
constexpr int kSolidPen = 1;

// How a renderer reports a failing primitive: VO_DISP passes on the code of
// whole polylines and gives -5 for clipped segments and symbols, VO_DRAW
// always passes the code on, the set walks always give -5.
enum class Caller { kObject, kRecord, kSet };

// Colour word of an object drawn with the colour argument.
int ObjectColour(int arg, std::int32_t attribute) {
  // A positive argument overrides the record and -2 takes the record's attribute with the
  // kScreenOnly bit added; other values, 0 included, take the attribute as it is.
  if (arg > 0) return arg;
  if (arg == -2) return attribute | kScreenOnly;
  return attribute;
}

// The unsigned cast makes negative colours fail along with those using bits above 0x1FFFFFF.
// 0x1000005 passes with its kScreenOnly bit, while -1 has high bits set and is refused.
bool Drawable(int colour) { return (static_cast<std::uint32_t>(colour) & ~0x1FFFFFFu) == 0; }

int PixelWidth(const IMAGE_CONTEXT* ctx, double width) {
  // The width is in map units: 10 units at a view_px of 2 make 5 pixels. A negative result becomes
  // 0.
  const int w = SaturatedPixel(width / ctx->view_px);
  return w < 0 ? 0 : w;
}

// One object being drawn: where, how, and with what buffer.
struct Pen {
  IMAGE_CONTEXT* ctx;
  int colour;
  int style;
  int width;
  int symbol;
  Caller caller;
  PointReader* reader;

  int WholeFailure(int code) const { return caller == Caller::kSet ? krv::kErrImageContext : code; }
  int PieceFailure(int code) const { return caller == Caller::kRecord ? code : krv::kErrImageContext; }
};

// Moves (x, y) along the segment towards (ox, oy) onto the view's left or
// right edge and then onto its bottom or top edge where it lies beyond them.
void MoveOntoView(const IMAGE_CONTEXT* c, double& x, double& y, double ox, double oy) {
  // Equal x values mean a vertical segment, which has no crossing with a left or right edge and
  // would divide by zero below. The y test further down does the same for horizontal ones.
  if (x != ox) {
    const double edge = x < c->view_xmin ? c->view_xmin : (x > c->view_xmax ? c->view_xmax : x);
    if (edge != x) {
      // y is moved first because the formula needs the old x. With a left edge at 0, (-5, 0)
      // towards (5, 10) becomes y = 0 + 10 * 5 / 10 = 5 and then x = 0.
      y += (oy - y) * (edge - x) / (ox - x);
      x = edge;
    }
  }
  if (y != oy) {
    const double edge = y < c->view_ymin ? c->view_ymin : (y > c->view_ymax ? c->view_ymax : y);
    if (edge != y) {
      x += (ox - x) * (edge - y) / (oy - y);
      y = edge;
    }
  }
}

// Draws each segment of the piece on its own, clipped to the view.
int DrawClippedSegments(const Pen& pen, std::int64_t n) {
  const IMAGE_CONTEXT* c = pen.ctx;
  double x0, y0;
  pen.reader->Point(0, &x0, &y0);
  for (std::int64_t i = 1; i < n; ++i) {
    double x1, y1;
    pen.reader->Point(i, &x1, &y1);
    // The ends are clipped as copies, and x0, y0 move on before any continue, so the next segment
    // starts from the stored point and not from a clipped one.
    double ax = x0, ay = y0, bx = x1, by = y1;
    x0 = x1;
    y0 = y1;
    // Both ends beyond the same side means that the segment cannot cross the view. Ends beyond
    // different sides go on to the clipping.
    if ((ax < c->view_xmin && bx < c->view_xmin) || (ax > c->view_xmax && bx > c->view_xmax) ||
        (ay < c->view_ymin && by < c->view_ymin) || (ay > c->view_ymax && by > c->view_ymax))
      continue;
    MoveOntoView(c, ax, ay, bx, by);
    // The second end is moved towards the first one's new place, which still lies on the same
    // line, so the direction is kept.
    MoveOntoView(c, bx, by, ax, ay);
    const POINT seg[2] = {MapToPixel(c, ax, ay), MapToPixel(c, bx, by)};
    const int r = IMAGE_POLY(pen.ctx, pen.colour, pen.style, pen.width, 2, seg);
    if (r < 0) return pen.PieceFailure(r);
  }
  return 0;
}

// The world rectangle that the whole pixel buffer covers holds the box.
bool InsideBuffer(const IMAGE_CONTEXT* c, double xmin, double xmax, double ymin, double ymax) {
  // The buffer extends area_x0 pixels to the left of the view: view_xmin 100, area_x0 10 and
  // view_px 2 give 80, and a width of 200 pixels then reaches 480. Pixel rows run downwards, hence
  // the margin is added to view_ymax for the top.
  const double left = c->view_xmin - c->area_x0 * c->view_px;
  const double top = c->view_ymax + c->area_y0 * c->view_py;
  return xmin >= left && xmax <= left + c->width * c->view_px && ymax <= top && ymin >= top - c->height * c->view_py;
}

// One string of a line object: whole pieces as polylines when the string
// lies inside the buffer (or, for the set walk, meets the view), else
// segment by segment. A string of fewer than two points draws nothing.
int DrawLineString(const Pen& pen, int vfd, std::int32_t ref, std::int32_t ref_bytes) {
  // The sign of a reference marks reversed use and is dropped here; the points are drawn in stored
  // order.
  const std::int32_t at = ref < 0 ? -ref : ref;
  VV_HEAD vh;
  std::int64_t n = 0;
  if (ReadVertexHead(vfd, at, &vh, &n) != 0) return krv::kErrVertexIo;
  if (pen.caller == Caller::kSet) {
    // The set walk replaces the head's count by the object's own byte count, 80 bytes being 5
    // points, and skips strings whose box misses the view. The other callers keep the head's count
    // and leave strings outside the view to the clipping.
    n = ref_bytes > 0 ? ref_bytes / 16 : 0;
    if (!MeetsView(pen.ctx, vh.xmin, vh.xmax, vh.ymin, vh.ymax)) return 0;
  }
  if (n < 2) return 0;
  const bool whole = pen.caller == Caller::kSet || InsideBuffer(pen.ctx, vh.xmin, vh.xmax, vh.ymin, vh.ymax);
  // Overlapping pieces keep the line unbroken and leave no piece with a single point: with room
  // for 1023, a string of 1024 points is read as 0 to 1022 and then 1022 to 1023. The shared point
  // is read again from the file, so ToPixels may overwrite the piece.
  return pen.reader->Read(vfd, static_cast<std::int64_t>(at) + vec::kVertexHeadBytes, n, true, [&](std::int64_t k) {
    if (!whole) return DrawClippedSegments(pen, k);
    const POINT* pts = pen.reader->ToPixels(pen.ctx, k);
    const int r = IMAGE_POLY(pen.ctx, pen.colour, pen.style, pen.width, static_cast<int>(k), pts);
    return r < 0 ? pen.WholeFailure(r) : 0;
  });
}

// Points of the first string: the set walk takes the reference's byte
// count, the others the vertex head's. A reversed reference is refused.
int FirstString(const Pen& pen, ObjectRecord& rec, int vfd, std::int64_t* at, std::int64_t* n) {
  *n = 0;
  // With no strings n stays 0 and at is not set, so callers must test n before they use at.
  if (rec.strings() == 0) return 0;
  std::int32_t ref = 0, bytes = 0;
  const int r = rec.StringRef(0, &ref, &bytes);
  if (r != 0) return r;
  if (ref < 0) return krv::kErrVertexIo;
  *at = static_cast<std::int64_t>(ref) + vec::kVertexHeadBytes;
  if (pen.caller == Caller::kSet) {
    *n = bytes > 0 ? bytes / 16 : 0;
    return 0;
  }
  VV_HEAD vh;
  return ReadVertexHead(vfd, ref, &vh, n);
}

// Every point of the first string gets the symbol: its strokes drawn one
// pixel wide at three quarters of their size.
int DrawPointObject(const Pen& pen, ObjectRecord& rec, int vfd) {
  const char* symbol = PNT_SYM(pen.symbol);
  if (symbol == nullptr) return krv::kErrSymbolLibrary;
  std::int64_t at = 0, n = 0;
  const int r = FirstString(pen, rec, vfd, &at, &n);
  if (r != 0 || n == 0) return r;
  // Overlap is off here, as a point shared by two pieces would get its symbol twice.
  return pen.reader->Read(vfd, at, n, false, [&](std::int64_t k) {
    int failed = 0;
    for (std::int64_t i = 0; i < k && failed == 0; ++i) {
      double x, y;
      pen.reader->Point(i, &x, &y);
      const POINT c = MapToPixel(pen.ctx, x, y);
      ForEachStroke(symbol, [&](const signed char* pairs, int count) {
        // This callback returns nothing and cannot end the stroke walk, so after a failure the
        // remaining strokes are passed over and the outer loop stops at the next point. A stroke
        // of one vertex draws nothing.
        if (failed != 0 || count < 2) return;
        POINT stroke[128];
        // The cast cuts towards zero on both sides of the point: 10 becomes 7 and -10 becomes -7.
        for (int v = 0; v < count; ++v)
          stroke[v] = POINT{AddPixels(c.x, static_cast<int>(0.75 * pairs[2 * v])),
                            AddPixels(c.y, static_cast<int>(0.75 * pairs[2 * v + 1]))};
        const int drawn = IMAGE_POLY(pen.ctx, pen.colour, kSolidPen, 0, count, stroke);
        if (drawn < 0) failed = pen.PieceFailure(drawn);
      });
    }
    return failed;
  });
}

// An ellipse about the first point with the second point's distances as
// radii.
int DrawEllipseObject(const Pen& pen, ObjectRecord& rec, int vfd) {
  std::int64_t at = 0, n = 0;
  const int r = FirstString(pen, rec, vfd, &at, &n);
  // Fewer than two points is no error: r is 0 at that stage and nothing is drawn.
  if (r != 0 || n < 2) return r;
  // Two points are asked for however long the string is. Read refuses buffers for fewer than two,
  // so both arrive in one piece and the callback runs once.
  return pen.reader->Read(vfd, at, 2, false, [&](std::int64_t) {
    double cx, cy, ex, ey;
    pen.reader->Point(0, &cx, &cy);
    pen.reader->Point(1, &ex, &ey);
    const int c = IMAGE_CIRCLE(pen.ctx, pen.colour, cx, cy, ex, ey);
    return c < 0 ? pen.WholeFailure(c) : 0;
  });
}

// Draws one object record whose head has been read.
int DrawObject(IMAGE_CONTEXT* ctx, ObjectRecord& rec, int vfd, int colour, int style, double width, int symbol,
               Caller caller, PointReader& reader) {
  const VO_HEAD& h = rec.head();
  // Line style and symbol both fall back to the record's style field when their argument is not
  // positive; which of the two gets used depends on the type.
  Pen pen{ctx, ObjectColour(colour, h.attribute), style > 0 ? style : h.style, PixelWidth(ctx, width),
          symbol > 0 ? symbol : h.style, caller, &reader};
  // A colour that cannot be drawn skips the object with 0, so a set walk goes on with the next
  // record.
  if (!Drawable(pen.colour)) return 0;
  // Type 3 gets its boundary strings only; VOL_DISP calls VO_Fill for the interior. Unlisted types
  // draw nothing and give 0.
  switch (h.type) {
    case 1:
    case 5:
      return DrawPointObject(pen, rec, vfd);
    case 2:
    case 3:
    case 6:
      for (int i = 0; i < rec.strings(); ++i) {
        std::int32_t ref = 0, bytes = 0;
        int r = rec.StringRef(i, &ref, &bytes);
        if (r == 0) r = DrawLineString(pen, vfd, ref, bytes);
        if (r != 0) return r;
      }
      return 0;
    case 7:
      return DrawEllipseObject(pen, rec, vfd);
    default:
      return 0;
  }
}

bool NoWindow(const IMAGE_CONTEXT* ctx) { return ctx == nullptr || ctx->hwnd == nullptr; }

// A single object: a deleted one draws nothing, one outside the view gives 1.
int DrawOneObject(IMAGE_CONTEXT* ctx, ObjectRecord& rec, int vfd, int colour, int style, double width, int symbol,
                  Caller caller, void* buf, unsigned size) {
  const VO_HEAD& h = rec.head();
  // The deleted test comes first, so a deleted object outside the view gives 0 and not 1.
  if (h.type < 0) return 0;
  if (!MeetsView(ctx, h.xmin, h.xmax, h.ymin, h.ymax)) return 1;
  PointReader reader(buf, size);
  return DrawObject(ctx, rec, vfd, colour, style, width, symbol, caller, reader);
}

// The object and vertex files of a set, opened and checked; 1 when the
// set's extent misses the view (the vertex file then stays closed).
struct OpenSet {
  // The set owns both descriptors and closes them on whichever path the renderer returns. A
  // ReadAhead over them is declared after the set, so that it goes before they are closed.
  OpenFile objects, vertices;
  VEC_HEAD head{};

  // The window and view checks of a set renderer, then Open.
  int Start(const IMAGE_CONTEXT* ctx, const VEC_NAME* names) {
    // The window test must come first because HasView reads through ctx, which may be null until
    // then.
    if (NoWindow(ctx)) return krv::kErrBadWindow;
    return HasView(ctx) ? Open(ctx, names) : 1;
  }

  int Open(const IMAGE_CONTEXT* ctx, const VEC_NAME* names) {
    if (names == nullptr) return krv::kErrObjectOpen;
    objects.reset(OpenVectorFile(names->objectPath, VecKind::kObjects, &head));
    if (objects.get() < 0) return objects.get();
    if (!MeetsView(ctx, head.xmin, head.xmax, head.ymin, head.ymax)) return 1;
    VEC_HEAD vh;
    vertices.reset(OpenVectorFile(names->vertexPath, VecKind::kVertices, &vh));
    return vertices.get() < 0 ? vertices.get() : 0;
  }
};

// Pixel of a map point on a string that the arc tool hands back.
void ArcPixel(const IMAGE_CONTEXT* c, double x, double y, int out[2]) {
  out[0] = AddPixels(SaturatedPixel((x - c->view_xmin) / c->view_px), c->area_x0);
  // Rows count down from view_ymax, with one further pixel added: view_ymax 200, y 190, view_py 2
  // and area_y0 3 give 5 + 3 + 1 = 9.
  out[1] = AddPixels(AddPixels(SaturatedPixel((c->view_ymax - y) / c->view_py), c->area_y0), 1);
}

}  // namespace

extern "C" {

KRV_API int VO_DISP(IMAGE_CONTEXT* ctx, VEC_NAME* names, int colour, int style, double width, int symbol, int id,
                    void* buf, unsigned size) {
  OpenSet set;
  const int r = set.Start(ctx, names);
  // This passes on 1 for a missing or unmet view as well as the negative codes; the vertex file is
  // open only when the result is 0.
  if (r != 0) return r;
  ReadAhead ahead(set.objects.get(), set.vertices.get());
  ObjectRecord rec;
  const int f = FindObject(ctx, set.objects.get(), set.head, id, &rec);
  if (f != 0) return f;
  return DrawOneObject(ctx, rec, set.vertices.get(), colour, style, width, symbol, Caller::kObject, buf, size);
}

KRV_API int VO_DRAW(IMAGE_CONTEXT* ctx, int objectFd, int vertexFd, int recordOffset, int colour,
                    int styleOrSymbol, double width, void* buf, unsigned size) {
  if (NoWindow(ctx)) return krv::kErrBadWindow;
  if (!HasView(ctx)) return 1;
  ObjectRecord rec;
  // The descriptors belong to the caller and stay open. When the caller has a ReadAhead over them
  // on this thread, as VOL_DISP does, these reads are served from its blocks.
  const int r = rec.Read(objectFd, recordOffset);
  if (r != 0) return r;
  // One argument serves as both line style and symbol; zero or less leaves either to the record's
  // style field.
  return DrawOneObject(ctx, rec, vertexFd, colour, styleOrSymbol, width, styleOrSymbol, Caller::kRecord, buf, size);
}

KRV_API int VOB_DISP(IMAGE_CONTEXT* ctx, VEC_NAME* names, int colour, int style, double width, int symbol,
                     void* buf, unsigned size) {
  OpenSet set;
  const int r = set.Start(ctx, names);
  if (r != 0) return r;
  ReadAhead ahead(set.objects.get(), set.vertices.get());
  // One reader serves the whole walk. Its contents last only until the next read, so nothing may
  // be kept from one object to the next.
  PointReader reader(buf, size);
  ObjectRecord rec;
  return WalkRecords(ctx, set.head, 4, vec::kObjectHeadBytes, krv::kErrObjectIo, set.objects.get(),
                     [&](std::int32_t at) {
                       const int e = rec.Read(set.objects.get(), at);
                       if (e != 0) return e;
                       const VO_HEAD& h = rec.head();
                       // Skipped records return 0 and the walk continues, whereas a negative code
                       // from DrawObject ends it with the objects so far already drawn.
                       if (!vec::IsObjectType(h.type) || !MeetsView(ctx, h.xmin, h.xmax, h.ymin, h.ymax)) return 0;
                       return DrawObject(ctx, rec, set.vertices.get(), colour, style, width, symbol, Caller::kSet,
                                         reader);
                     });
}

KRV_API int VOL_DISP(IMAGE_CONTEXT* ctx, VEC_NAME* names, const char* listPath, void* buf, int size) {
  if (NoWindow(ctx)) return krv::kErrBadWindow;
  if (!HasView(ctx)) return 1;
  if (names == nullptr) return krv::kErrObjectOpen;
  OpenSet set;
  // The files are opened here one by one instead of through Start, because the list is opened
  // between them: a list that fails to open is reported before the vertex file is tried.
  set.objects.reset(OpenVectorFile(names->objectPath, VecKind::kObjects, &set.head));
  if (set.objects.get() < 0) return set.objects.get();
  if (!MeetsView(ctx, set.head.xmin, set.head.xmax, set.head.ymin, set.head.ymax)) return 1;
  OpenFile list(vec::OpenFd(vec::CopyPath(listPath != nullptr ? listPath : ""), false));
  if (list.get() < 0) return krv::kErrListOpen;
  // The block follows the set's record count within 1 to 1024: a count of 0 gives 1 entry and 5000
  // gives 1024. Longer lists take more passes of the loop.
  const int block = set.head.count < 1 ? 1 : (set.head.count < 1024 ? set.head.count : 1024);
  std::unique_ptr<VOL_ENTRY[]> entries(new (std::nothrow) VOL_ENTRY[static_cast<std::size_t>(block)]);
  if (!entries) return krv::kErrNoMemory;
  VEC_HEAD vh;
  set.vertices.reset(OpenVectorFile(names->vertexPath, VecKind::kVertices, &vh));
  if (set.vertices.get() < 0) return set.vertices.get();
  // A negative size becomes 0, since the plain cast would turn it into a huge buffer size.
  const unsigned bytes = size > 0 ? static_cast<unsigned>(size) : 0;
  ReadAhead ahead(set.objects.get(), set.vertices.get());
  int stop = STOPIT(ctx);
  if (stop != 0) return stop;
  for (;;) {
    // Whole entries only; a partial entry at the end of the file is left.
    const std::size_t want = sizeof(VOL_ENTRY) * static_cast<std::size_t>(block);
    // The list is read from the descriptor's own position, which moves on with each block, unlike
    // the positioned reads of the set's files.
    const std::int64_t got = plat::ReadUpTo(list.get(), entries.get(), want);
    if (got < 0) return krv::kErrListIo;
    const std::size_t count = static_cast<std::size_t>(got) / sizeof(VOL_ENTRY);
    for (std::size_t i = 0; i < count; ++i) {
      const VOL_ENTRY& e = entries[i];
      // The box and type tested are those of the list entry, so a skipped entry costs no read of
      // its object record.
      if (!MeetsView(ctx, e.xmin, e.xmax, e.ymin, e.ymax) || e.type < 1 || e.type > 3) continue;
      // The fill goes before the outline, which would otherwise be painted over.
      if (e.type == 3 && e.fillStyle != 0) {
        const int r = VO_Fill(ctx, e.fillColour, e.fillStyle, set.objects.get(), set.vertices.get(), e.offset, buf,
                              bytes);
        if (r < 0) return r;
      }
      if (e.lineStyle != 0) {
        const int r = VO_DRAW(ctx, set.objects.get(), set.vertices.get(), e.offset, e.lineColour, e.lineStyle,
                              e.lineWidth, buf, bytes);
        // Only negative codes end the list. A 1, given when the record's own box misses the view,
        // lets it go on.
        if (r < 0) return r;
      }
    }
    stop = STOPIT(ctx);
    if (stop != 0) return stop;
    // A short block marks the end of the list. If the entries fill the last block exactly, one
    // more pass reads 0 bytes and ends here.
    if (static_cast<std::size_t>(got) < want) return 0;
  }
}

KRV_API int VV_DRAW(IMAGE_CONTEXT* ctx, int colour, const char* vertexPath, void* buf, unsigned size) {
  if (NoWindow(ctx)) return krv::kErrBadWindow;
  // The path ends at the first control character or byte with its high bit.
  char path[260] = {};
  // At most 259 characters are stored, so the last byte of the zeroed array stays the terminator.
  for (int i = 0; vertexPath != nullptr && i < 259; ++i) {
    const auto ch = static_cast<unsigned char>(vertexPath[i]);
    if (ch < 0x20 || ch >= 0x80) break;
    path[i] = static_cast<char>(ch);
  }
  VEC_HEAD head;
  OpenFile file(OpenVectorFile(path, VecKind::kVertices, &head));
  if (file.get() < 0) return file.get();
  // The view is tested after the file is opened, so a bad file is reported even when there is
  // nothing to draw into.
  if (!HasView(ctx)) return 1;
  IMAGE_CONTEXT* c = ctx;
  const int view_w = SaturatedPixel((c->view_xmax - c->view_xmin) / c->view_px);
  const int view_h = SaturatedPixel((c->view_ymax - c->view_ymin) / c->view_py);
  // The view is centred in the buffer: height 600 and a view of 400 rows give an offset of 100,
  // and a view taller than the buffer gives 0. Both offsets are written into the caller's context
  // and remain there after the call, so they must be set before the limits below use them.
  c->area_y0 = (c->height - (c->height < view_h ? c->height : view_h)) / 2;
  c->area_x0 = (c->width - (c->width < view_w ? c->width : view_w)) / 2;
  // The x limits are 8100 pixels to either side once area_x0 is added: view_xmin 0, view_px 1 and
  // area_x0 100 give -8200 to 8000. The y limits lie evenly about view_ymin, -8000 to 8000 for the
  // same numbers. Pieces beyond them are drawn segment by segment.
  const double gx0 = c->view_xmin - (8100.0 + c->area_x0) * c->view_px;
  const double gx1 = c->view_xmin + (8100.0 - c->area_x0) * c->view_px;
  const double gy0 = c->view_ymin - (8100.0 - c->area_y0) * c->view_py;
  const double gy1 = c->view_ymin + (8100.0 - c->area_y0) * c->view_py;
  ReadAhead ahead(file.get());
  PointReader reader(buf, size);
  Pen pen{ctx, colour, kSolidPen, 0, 0, Caller::kSet, &reader};
  // A vertex record has its length at byte 0, where the object walks read theirs at byte 4.
  return WalkRecords(ctx, head, 0, vec::kVertexHeadBytes, krv::kErrVertexIo, file.get(), [&](std::int32_t at) {
    VV_HEAD vh;
    std::int64_t n = 0;
    if (ReadVertexHead(file.get(), at, &vh, &n) != 0) return krv::kErrVertexIo;
    if (vh.state == 0 || n == 0) return 0;
    const std::int64_t first = static_cast<std::int64_t>(at) + vec::kVertexHeadBytes;
    // A lone point makes no segment, so it goes to V_DRAW in map coordinates when it lies in the
    // view.
    if (n == 1) {
      return reader.Read(file.get(), first, 1, false, [&](std::int64_t) {
        double pt[1][2];
        reader.Point(0, &pt[0][0], &pt[0][1]);
        if (!MeetsView(ctx, pt[0][0], pt[0][0], pt[0][1], pt[0][1])) return 0;
        return V_DRAW(ctx, colour, 1, pt) < 0 ? krv::kErrImageContext : 0;
      });
    }
    return reader.Read(file.get(), first, n, true, [&](std::int64_t k) {
      double xmin, ymin;
      // The box is taken from the piece's own points, so parts of a long string that miss the view
      // are skipped one by one. This must happen before ToPixels overwrites the coordinates.
      reader.Point(0, &xmin, &ymin);
      double xmax = xmin, ymax = ymin;
      for (std::int64_t i = 1; i < k; ++i) {
        double x, y;
        reader.Point(i, &x, &y);
        xmin = std::fmin(xmin, x);
        xmax = std::fmax(xmax, x);
        ymin = std::fmin(ymin, y);
        ymax = std::fmax(ymax, y);
      }
      if (!MeetsView(ctx, xmin, xmax, ymin, ymax)) return 0;
      if (xmin < gx0 || xmax > gx1 || ymin < gy0 || ymax > gy1) return DrawClippedSegments(pen, k);
      const POINT* pts = reader.ToPixels(ctx, k);
      return IMAGE_POLY(ctx, colour, kSolidPen, 0, static_cast<int>(k), pts) < 0 ? krv::kErrImageContext : 0;
    });
  });
}

KRV_API int V_ARC(IMAGE_CONTEXT* ctx, int colour, int style, double width, double arc[8], double out[][2],
                  int pix[][2], int* count, char* direction) {
  if (NoWindow(ctx)) return krv::kErrBadWindow;
  if (arc == nullptr || out == nullptr || pix == nullptr || count == nullptr || direction == nullptr)
    return krv::kErrBadParam;
  const double x1 = arc[0], y1 = arc[1], x2 = arc[2], y2 = arc[3], x3 = arc[4], y3 = arc[5];
  // Circumcentre from the determinant of the two chords; collinear points
  // have none.
  const double d = 2 * ((x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1));
  // Collinear, coinciding or non-finite points return 0 with arc, count and direction left as they
  // were, so a caller must preset count to notice this.
  if (d == 0 || !std::isfinite(d)) return 0;
  // These are differences of squared distances from the origin in factored form. For (1,0), (0,1),
  // (-1,0), d is 4 and both sums are 0, which puts the centre at (0,0).
  const double s1 = (x2 - x1) * (x2 + x1) + (y2 - y1) * (y2 + y1);
  const double s3 = (x3 - x1) * (x3 + x1) + (y3 - y1) * (y3 + y1);
  const double cx = (s1 * (y3 - y1) - s3 * (y2 - y1)) / d;
  const double cy = (s3 * (x2 - x1) - s1 * (x3 - x1)) / d;
  arc[6] = cx;
  arc[7] = cy;
  const double r = std::hypot(x1 - cx, y1 - cy);
  const double a1 = std::atan2(y1 - cy, x1 - cx), a2 = std::atan2(y2 - cy, x2 - cx),
               a3 = std::atan2(y3 - cy, x3 - cx);
  const double pi = std::numbers::pi;
  bool ccw;
  double start = a1, end = a3;
  // Three angles already in rising or falling order give the direction directly, and the arc does
  // not cross the jump of atan2 at 180 degrees.
  if (a1 < a2 && a2 < a3) {
    ccw = true;
  } else if (a1 > a2 && a2 > a3) {
    ccw = false;
  } else {
    // Angles are re-measured from the point opposite the start, which moves the jump out of the
    // way. In degrees, 170, -170, -150 give s = 350, b2 = -160 and b3 = -140, so the arc runs
    // counterclockwise from 170 to 210. The mirrored -170, 170, 150 runs clockwise from 190 to
    // 150.
    const double s = a1 + pi;
    double b2 = a2 - s, b3 = a3 - s;
    if (b2 < -pi) b2 += 2 * pi;
    if (b3 < -pi) b3 += 2 * pi;
    ccw = -pi < b2 && b2 < b3;
    if (!ccw) start = a1 + 2 * pi;
    end = s + b3;
  }
  constexpr double kStep = 0.017453292519943295;
  int n = 0;
  // The first and last points are copied from the input and not computed, so the arc meets them
  // exactly.
  out[n][0] = x1;
  out[n][1] = y1;
  ++n;
  for (int k = 1;; ++k) {
    // Each angle is taken from k and not summed up, which keeps rounding errors from building up.
    // A sweep of 90.5 degrees gives 90 inner points and 92 in total.
    const double a = ccw ? start + k * kStep : start - k * kStep;
    if (ccw ? !(a < end) : !(a > end)) break;
    // At most 360 points are stored before the final one, so out and pix need room for 361, the
    // size of pts below.
    if (n > 359) return krv::kErrBadParam;
    out[n][0] = cx + r * std::cos(a);
    out[n][1] = cy + r * std::sin(a);
    ++n;
  }
  out[n][0] = x3;
  out[n][1] = y3;
  ++n;
  *count = n;
  *direction = ccw ? 64 : 96;
  // Without a view the map points, count and direction are still delivered, but pix is not filled.
  if (!HasView(ctx)) return 0;
  for (int k = 0; k < n; ++k) ArcPixel(ctx, out[k][0], out[k][1], pix[k]);
  // A style of zero or less computes the arc without drawing it.
  if (style <= 0) return 0;
  static_assert(sizeof(POINT) == sizeof(int[2]));
  POINT pts[361];
  // The copy relies on each pix pair having the layout of a POINT, x before y; the assertion above
  // checks the size alone.
  std::memcpy(pts, pix, sizeof(POINT) * static_cast<std::size_t>(n));
  return IMAGE_POLY(ctx, colour, style, PixelWidth(ctx, width), n, pts);
}

}  // extern "C"
