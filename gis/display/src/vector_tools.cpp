// Interactive drawing tools: the shapes, the sizes given in the project's
// unit, and the one commit path (strings, object, notice, geometry, fill,
// drawing) that all six share.
#include "gis/display/vector_tools.h"

#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/proj_units.h"
#include "gis/core/units.h"
#include "gis/display/area_fill.h"
#include "gis/display/image_window.h"
#include "gis/display/src/tool_support.h"
#include "gis/display/vector_render.h"
#include "gis/vector/vec_dim.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vec_records.h"
#include "gis/vector/vo_edit.h"
#include "gis/vector/vo_writer.h"
#include "platform/base/paths.h"
#include "platform/messages/capture.h"
#include "platform/messages/message_queue.h"

using krv::tools::ClickPoint;
using krv::tools::MapOrShow;
using krv::tools::MapPoint;
using krv::tools::NamesOrShow;
using krv::tools::Pixel;

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr int kMaxStringPoints = 1024;
constexpr int kArrowBytes = 524288;
constexpr int kObjectStyle = 1;
constexpr int kDrawSymbol = 20;

using Point = double[2];

// How a tool's object is stored and drawn.
struct NewObject {
  int type = 2;
  int style_word = kObjectStyle;
  int colour = 0;
  HWND notify = nullptr;
  bool notify_link = false;
  int fill_style = 0;  // areas only; 0 = no fill
  int draw_style = 1;
  double width = 0.0;
  int symbol = kDrawSymbol;
};

// A vertex string appended for the object.
struct StringRef {
  int offset;
  int points;
};

// The object file path of a record's path field (256 bytes); shown as -6
// when the field holds no terminated text.
std::optional<std::string> PathOf(HWND hwnd, const char* field) {
  return krv::tools::PathOrShow(hwnd, field, 256);
}

// A size in the project's linear unit in the base unit; nullopt (shown as
// -6) when the unit conversion cannot be set up.
std::optional<double> BaseLength(HWND hwnd, double value) {
  int unit = 0, format = 0, decimals = 0;
  C_Krv_Units units(UT_LINEAR);
  if (C_Proj_Units::Get(UT_LINEAR, &unit, &format, &decimals) < 0 ||
      units.Set(UT_LINEAR, 0, unit, UF_FIXED, 6) < 0) {
    Error_Msg(hwnd, krv::kErrBadParam, nullptr, nullptr);
    return std::nullopt;
  }
  return units.Convert(value);
}

// Start and end of a line or arrow: two clicks, or in mode 1 one click with
// the record's angle and length (converted and stored back). The clicks
// are read before anything else happens.
template <typename Params>
bool LineEnds(HWND hwnd, int mode, const CDWordArray* clicks, Params* p, const char* path_field,
              std::optional<std::string>* path, MapPoint* a, MapPoint* b) {
  const Pixel p0 = ClickPoint(clicks, 0);
  const Pixel p1 = mode == 1 ? p0 : ClickPoint(clicks, 1);
  *path = PathOf(hwnd, path_field);
  if (!*path || !MapOrShow(hwnd, p0, a)) return false;
  if (mode != 1) return MapOrShow(hwnd, p1, b);
  const std::optional<double> length = BaseLength(hwnd, p->length);
  if (!length) return false;
  p->length = *length;
  const double angle = p->angle * kDegree;
  *b = MapPoint{a->x + *length * std::cos(angle), a->y + *length * std::sin(angle)};
  return true;
}

// Appends the strings, then finishes the object; its id, or 0 after a
// failure that was shown.
int StoreObject(HWND hwnd, const VEC_NAME& names, const std::vector<StringRef>& strings, const NewObject& obj) {
  for (const StringRef& s : strings) {
    const int r = VO_ADD(1, names.objectPath, obj.style_word, obj.type, obj.colour, s.offset, s.points);
    if (r < 0) return Error_Msg(hwnd, r, nullptr, names.objectPath), 0;
  }
  const int id = VO_ADD(4, names.objectPath, obj.style_word, obj.type, obj.colour, 0, 0);
  if (id < 0) return Error_Msg(hwnd, id, nullptr, names.objectPath), 0;
  return id;
}

// Notice, geometry, fill and drawing of the finished object. The result of
// the notice (1 posted, 0 no link database), or -1 after a shown failure.
int ShowObject(HWND hwnd, VEC_NAME& names, int id, const NewObject& obj, double* work) {
  int notified = 0;
  if (obj.notify_link) {
    notified = Vect_NotifyLink(names.objectPath, obj.notify, id);
    if (notified < 0) return Error_Msg(hwnd, notified, nullptr, nullptr), -1;
  }
  int r = VO_CALC(&names, work, krv::tools::kWorkBytes);
  IMAGE_CONTEXT* ctx = Image_Get_Context(hwnd);
  if (r >= 0 && ctx == nullptr) r = krv::kErrBadWindow;
  if (r >= 0 && obj.type == 3 && obj.fill_style != 0)
    r = Vect_FillObject(ctx, &names, obj.colour, obj.fill_style, id, work, krv::tools::kWorkBytes);
  if (r >= 0)
    r = VO_DISP(ctx, &names, obj.colour, obj.draw_style, obj.width, obj.symbol, id, work, krv::tools::kWorkBytes);
  if (r < 0) return Error_Msg(hwnd, r, nullptr, names.objectPath), -1;
  return notified;
}

// Appends one string; false after a shown failure.
bool AppendString(HWND hwnd, const VEC_NAME& names, int n, const Point* pts, std::vector<StringRef>* out) {
  const int offset = VV_ADD(names.vertexPath, n, pts);
  if (offset < 0) return Error_Msg(hwnd, offset, nullptr, names.vertexPath), false;
  out->push_back(StringRef{offset, n});
  return true;
}

// The commit path of a one-string object (every tool but VectArrow and
// VectPoly): the notice's result (1 or 0), or -1 after a shown failure.
int CommitPoints(HWND hwnd, const std::string& path, int n, const Point* pts, const NewObject& obj,
                 double* work) {
  VEC_NAME names{};
  std::vector<StringRef> strings;
  if (!NamesOrShow(hwnd, path, &names) || !AppendString(hwnd, names, n, pts, &strings)) return -1;
  const int id = StoreObject(hwnd, names, strings, obj);
  if (id <= 0) return -1;
  return ShowObject(hwnd, names, id, obj, work);
}

// Line style of the drawing of a rectangle or polygon.
int OutlineStyle(double width, int line_style) { return width != 0.0 ? 1 : line_style; }

// A rectangle, polygon or circle: announced to the host, filled when an area
// with a fill style, drawn with the record's line width.
NewObject OutlineObject(int type, int colour, HWND notify, int fill_style, double width, int draw_style) {
  NewObject obj;
  obj.type = type;
  obj.colour = colour;
  obj.notify = notify;
  obj.notify_link = true;
  obj.fill_style = fill_style;
  obj.width = width;
  obj.draw_style = draw_style;
  return obj;
}

}  // namespace

namespace {

// The line and the arrow: the ends from the clicks, then `commit` with the
// ends, the object's path and a work buffer. Result 1.
template <typename Params, typename Commit>
int LineTool(HWND hwnd, int mode, const CDWordArray* clicks, Params* p, Commit commit) {
  if (p == nullptr) AfxThrowInvalidArgException();
  std::optional<std::string> path;
  MapPoint a, b;
  if (!LineEnds(hwnd, mode, clicks, p, p->path, &path, &a, &b)) return 1;
  std::unique_ptr<double[]> work = krv::tools::WorkBuffer(hwnd);
  if (!work) return 1;
  NewObject obj;
  obj.colour = p->colour;
  commit(a, b, *path, obj, work.get());
  return 1;
}

}  // namespace

int VectOneLine(HWND hwnd, int mode, CDWordArray* clicks, VECT_LINE_PARAMS* p) {
  return LineTool(hwnd, mode, clicks, p,
                  [hwnd](MapPoint a, MapPoint b, const std::string& path, const NewObject& obj, double* work) {
                    const double pts[2][2] = {{a.x, a.y}, {b.x, b.y}};
                    CommitPoints(hwnd, path, 2, pts, obj, work);
                  });
}

int VectArrow(HWND hwnd, int mode, CDWordArray* clicks, VECT_ARROW_PARAMS* p) {
  return LineTool(hwnd, mode, clicks, p,
                  [hwnd, p](MapPoint a, MapPoint b, const std::string& path, const NewObject& obj, double* work) {
                    std::unique_ptr<double[]> outline = krv::tools::WorkBuffer(hwnd, kArrowBytes);
                    if (!outline) return;
                    auto* pts = reinterpret_cast<Point*>(outline.get());
                    const int n = Make_Arrow(1, a.x, a.y, b.x, b.y, p->head_width, p->head_length, pts, kArrowBytes);
                    CommitPoints(hwnd, path, n, pts, obj, work);
                  });
}

int VectRect(HWND hwnd, int mode, CDWordArray* clicks, VECT_RECT_PARAMS* p) {
  if (p == nullptr) AfxThrowInvalidArgException();
  const Pixel p0 = ClickPoint(clicks, 0);
  const Pixel p1 = mode == 1 ? p0 : ClickPoint(clicks, 1);
  const std::optional<std::string> path = PathOf(hwnd, p->path);
  MapPoint a, b;
  if (!path || !MapOrShow(hwnd, p0, &a) || (mode != 1 && !MapOrShow(hwnd, p1, &b))) return 1;
  if (mode == 1) {
    const std::optional<double> width = BaseLength(hwnd, p->width);
    const std::optional<double> height = width ? BaseLength(hwnd, p->height) : std::nullopt;
    if (!height) return 1;
    p->width = *width;
    p->height = *height;
    b = MapPoint{a.x + *width, a.y + *height};
  }
  std::unique_ptr<double[]> work = krv::tools::WorkBuffer(hwnd);
  if (!work) return 1;
  const double pts[5][2] = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}, {a.x, a.y}};
  const NewObject obj = OutlineObject(3, p->colour, p->notify, p->fill_style, p->line_width,
                                     OutlineStyle(p->line_width, p->line_style));
  CommitPoints(hwnd, *path, 5, pts, obj, work.get());
  return 1;
}

int VectPoint(HWND hwnd, int, CDWordArray* clicks, VECT_POINT_PARAMS* p) {
  if (p == nullptr) AfxThrowInvalidArgException();
  const Pixel p0 = ClickPoint(clicks, 0);
  const std::optional<std::string> path = PathOf(hwnd, p->path);
  MapPoint a;
  if (!path || !MapOrShow(hwnd, p0, &a)) return 1;
  std::unique_ptr<double[]> work = krv::tools::WorkBuffer(hwnd);
  if (!work) return 1;
  const double pts[1][2] = {{a.x, a.y}};
  NewObject obj;
  obj.type = 1;
  obj.style_word = p->style;
  obj.colour = p->colour;
  obj.notify = p->notify;
  obj.notify_link = true;
  obj.symbol = p->symbol;
  const int notified = CommitPoints(hwnd, *path, 1, pts, obj, work.get());
  return notified == 0 ? 0 : 1;
}

int VectCircle(HWND hwnd, int, CDWordArray* clicks, VECT_CIRCLE_PARAMS* p) {
  if (p == nullptr) AfxThrowInvalidArgException();
  const Pixel p0 = ClickPoint(clicks, 0), p1 = ClickPoint(clicks, 1);
  const std::optional<std::string> path = PathOf(hwnd, p->path);
  MapPoint c, r;
  if (!path || !MapOrShow(hwnd, p0, &c) || !MapOrShow(hwnd, p1, &r)) return 1;
  std::unique_ptr<double[]> work = krv::tools::WorkBuffer(hwnd);
  if (!work) return 1;
  Point pts[kCirclePoints];
  Make_Circle(c.x, c.y, r.x, r.y, pts);
  const NewObject obj = OutlineObject(3, p->colour, p->notify, p->fill_style, p->line_width, 1);
  CommitPoints(hwnd, *path, kCirclePoints, pts, obj, work.get());
  return 1;
}

namespace {

// Appends the points of a polyline or polygon as strings of at most 1024
// points, each after the first beginning with the last point of the one
// before, so the strings join into one line. A group is converted into the
// work buffer just before it is appended. False after a shown failure.
bool AppendPolyStrings(HWND hwnd, const VEC_NAME& names, const std::vector<Pixel>& pixels, double* work,
                       std::vector<StringRef>* strings) {
  auto* pts = reinterpret_cast<Point*>(work);
  const std::size_t total = pixels.size();
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(start + kMaxStringPoints, total);
    for (std::size_t i = start; i < end; ++i) {
      MapPoint m;
      if (!MapOrShow(hwnd, pixels[i], &m)) return false;
      pts[i - start][0] = m.x;
      pts[i - start][1] = m.y;
    }
    if (!AppendString(hwnd, names, static_cast<int>(end - start), pts, strings)) return false;
    if (end == total) return true;
    start = end - 1;
  }
}

}  // namespace

int VectPoly(HWND hwnd, int n, CDWordArray* clicks, VECT_POLY_PARAMS* p) {
  if (p == nullptr) AfxThrowInvalidArgException();
  const bool area = p->type == 3;
  if (n < (area ? 3 : 2)) return 1;
  std::vector<Pixel> pixels;
  pixels.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) pixels.push_back(ClickPoint(clicks, i));
  // An area closes on its first clicked point.
  if (area && (pixels.back().x != pixels.front().x || pixels.back().y != pixels.front().y))
    pixels.push_back(pixels.front());
  const std::optional<std::string> path = PathOf(hwnd, p->path);
  MapPoint first;
  if (!path || !MapOrShow(hwnd, pixels.front(), &first)) return 1;
  // A type the set cannot hold is refused before any string is appended.
  if (!vec::IsObjectType(p->type))
    return Error_Msg(hwnd, krv::kErrBadParam, nullptr, path->c_str()), 1;
  std::unique_ptr<double[]> work = krv::tools::WorkBuffer(hwnd);
  if (!work) return 1;
  VEC_NAME names{};
  std::vector<StringRef> strings;
  if (!NamesOrShow(hwnd, *path, &names) || !AppendPolyStrings(hwnd, names, pixels, work.get(), &strings)) return 1;
  const NewObject obj = OutlineObject(p->type, p->colour, p->notify, p->fill_style, p->line_width,
                                     OutlineStyle(p->line_width, p->line_style));
  const int id = StoreObject(hwnd, names, strings, obj);
  if (id > 0) ShowObject(hwnd, names, id, obj, work.get());
  return 1;
}
