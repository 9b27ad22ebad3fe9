// Interactive label tool: one label from the clicks, then optionally the
// same label at every other point object of the set, with a text taken from
// each object (its area, its length or a field of its link-table row).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/core/units.h"
#include "gis/display/edit_tools.h"
#include "gis/display/image_window.h"
#include "gis/display/label_render.h"
#include "gis/display/src/tool_support.h"
#include "gis/vector/vector_access.h"
#include "gis/vector/vl_extent.h"
#include "gis/vector/vl_label.h"
#include "platform/base/fixed_text.h"
#include "platform/dao/dao.h"
#include "platform/messages/capture.h"

using krv::tools::ClickPoint;
using krv::tools::ClickValue;
using krv::tools::MapPoint;
using krv::tools::Pixel;

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int kCurvedCode = 64;
constexpr std::uint32_t kCurvedFlags = vec::kLabelCurved | vec::kLabelCounterClockwise;
constexpr char kAreaField[] = "DRAWING_AREA";
constexpr char kLengthField[] = "DRAWING_LENGTH";
constexpr std::size_t kTextChars = 79;

// The clicks of a label, read before anything happens.
struct LabelClicks {
  Pixel anchor, second, third;
  int code = 0;
};

LabelClicks ReadClicks(int mode, const CDWordArray* clicks) {
  LabelClicks c;
  if (mode == 4) {
    c.anchor = ClickPoint(clicks, 0);
    c.second = ClickPoint(clicks, 2);
    c.third = ClickPoint(clicks, 3);
    c.code = ClickValue(clicks, 8);
  } else if (mode == 2) {
    c.anchor = ClickPoint(clicks, 0);
    c.second = c.third = ClickPoint(clicks, 1);
  } else {
    c.anchor = c.second = c.third = ClickPoint(clicks, 0);
  }
  return c;
}

// The angle of a drag on the screen, in degrees from -90 up to 270: the
// text runs from the first pixel toward the second.
double DragAngle(Pixel from, Pixel to) {
  const double a = std::atan2(static_cast<double>(from.y) - to.y, static_cast<double>(to.x) - from.x) *
                   kDegreesPerRadian;
  return a < -90.0 ? a + 360.0 : a;
}

// The label record of the parameters, without its points and text length.
VL_HEAD LabelHead(const VECT_LABEL_PARAMS& p, std::uint32_t extra_flags) {
  VL_HEAD h{};
  h.flags = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.flags) | extra_flags);
  plat::CopyToField(h.font, p.font, sizeof p.font);
  h.fontWeight = static_cast<std::int16_t>(p.weight & 0xFFFF);
  h.fontStyle = p.style;
  h.fontCharset = static_cast<std::uint8_t>(p.charset & 0xFF);
  h.fontPitchFamily = static_cast<std::uint8_t>(p.pitch_family & 0xFF);
  h.colour = p.colour;
  h.angle = h.slant = static_cast<float>(p.angle);
  h.height = p.size;
  return h;
}

// Appends the label and draws it: its number, or the failing code.
// `draw_missing_ok` lets a label that is not shown (-6) pass.
int AddAndDraw(IMAGE_CONTEXT* ctx, const char* label_path, VL_HEAD* head, const char* text,
               bool draw_missing_ok) {
  const auto len = static_cast<int>(::strnlen(text, kTextChars + 1));
  head->text = static_cast<std::int16_t>(len);
  int ref[2] = {0, 0};
  const int number = VL_ADD(ref, label_path, head, text, len);
  if (number < 0) return number;
  const int drawn = VL_DRAW(ctx, head->colour, label_path, number);
  if (drawn < 0 && !(draw_missing_ok && drawn == krv::kErrBadParam)) return drawn;
  return number;
}

// ---- The repeat pass ------------------------------------------------------

// Text of a measure in the project's unit of the type; -6 when the unit
// conversion cannot be set up.
int MeasureText(int unit_type, double value, std::string* out) {
  const C_Krv_Units units(unit_type);
  int type = -1;
  units.Get(&type, nullptr, nullptr, nullptr, nullptr);
  if (type < 0) return krv::kErrBadParam;
  char text[64];
  std::snprintf(text, sizeof text, "%f", units.Convert(value));
  *out = text;
  return 0;
}

// Text of the named field of the object's link-table row: 0 with the text,
// 1 for a null value (no label), or the database code.
int LinkText(const VEC_NAME& names, const std::string& field, int id, std::string* out) {
  try {
    plat::DaoDatabase db;
    plat::DaoRecordset rs(&db);
    krv::tools::SelectLinkRows(&db, &rs, names, id, true);
    const plat::DaoValue v = rs.GetFieldValue(field);
    char text[64];
    switch (v.kind()) {
      case plat::DaoValue::Kind::Null: return 1;
      case plat::DaoValue::Kind::Text: *out = v.AsText().substr(0, kTextChars); return 0;
      case plat::DaoValue::Kind::Double: std::snprintf(text, sizeof text, "%f", v.AsDouble()); break;
      default: std::snprintf(text, sizeof text, "%d", v.AsLong()); break;
    }
    *out = text;
    return 0;
  } catch (const plat::DaoException& e) {
    return DB_Error(&e);
  }
}

// Everything the repeat pass needs about the first label.
struct RepeatPass {
  HWND hwnd;
  IMAGE_CONTEXT* ctx;
  VECT_LABEL_PARAMS* p;
  std::string label_path;
  std::string field;
  VL_HEAD head;  // the first label's record
};

bool IsMeasureField(const std::string& field) { return field == kAreaField || field == kLengthField; }

// The text of one object; 0, 1 for no label, or a code (the database's when
// the field is one of the link table).
int ObjectText(const RepeatPass& pass, const VEC_NAME& names, const VO_HEAD& object, std::string* text) {
  if (pass.field == kAreaField) return MeasureText(UT_AREA, object.area, text);
  if (pass.field == kLengthField) return MeasureText(UT_LINEAR, object.lengthM, text);
  return LinkText(names, pass.field, object.id, text);
}

// Labels one point object at the first label's offset; 0, or a failure
// already shown (negative) with the link database named when the text came
// from there.
int LabelObject(const RepeatPass& pass, const VEC_NAME& names, const VO_HEAD& object, double dx, double dy) {
  std::string text;
  const int r = ObjectText(pass, names, object, &text);
  if (r == 1) return 0;
  if (r < 0) {
    const std::string file = IsMeasureField(pass.field) ? std::string() : krv::tools::LinkDatabaseFile(names);
    return Error_Msg(pass.hwnd, r, nullptr, file.empty() ? nullptr : file.c_str()), r;
  }
  VL_HEAD head = pass.head;
  const double sx = object.xmin + dx - head.x, sy = object.ymin + dy - head.y;
  krv::tools::ShiftLabelPoints(&head, sx, sy);
  plat::CopyToField(pass.p->text, text);
  const int added = AddAndDraw(pass.ctx, pass.label_path.c_str(), &head, pass.p->text, true);
  if (added < 0) Error_Msg(pass.hwnd, added, nullptr, pass.label_path.c_str());
  return added < 0 ? added : 0;
}

// Holds the mouse, spins messages and shows the wait cursor for the pass;
// all three are given back however it ends.
class PassScope {
 public:
  explicit PassScope(HWND hwnd) : spin_(1) { SetCapture(hwnd); }
  ~PassScope() { ReleaseCapture(); }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;

 private:
  CSpin_Msg spin_;
  CWaitCursor wait_;
};

void Repeat(const RepeatPass& pass) {
  const std::size_t dot = pass.label_path.rfind('.');
  const std::string object_path =
      (dot == std::string::npos ? pass.label_path : pass.label_path.substr(0, dot)) + ".ZRB_VOB";
  CVector set;
  int r = set.Open(object_path.c_str(), 0);
  if (r < 0) return (void)Error_Msg(pass.hwnd, r, nullptr, object_path.c_str());
  VEC_NAME names{};
  set.GetVecNames(&names);
  const double dx = pass.head.x - pass.p->ref_x, dy = pass.head.y - pass.p->ref_y;
  const PassScope scope(pass.hwnd);
  for (; r == 0; r = set.SetNextObject()) {
    if (STOPIT(pass.ctx) < 0) return;
    const VO_HEAD object = *set.GetObjectHeader();
    if (object.type != 1 || object.id == pass.p->source_id) continue;
    if (LabelObject(pass, names, object, dx, dy) < 0) return;
  }
  if (r < 0) Error_Msg(pass.hwnd, r, nullptr, object_path.c_str());
}

}  // namespace

int VectLabel(HWND hwnd, int mode, CDWordArray* clicks, VECT_LABEL_PARAMS* p) {
  if (p == nullptr) AfxThrowInvalidArgException();
  const LabelClicks c = ReadClicks(mode, clicks);
  const std::optional<std::string> path = krv::tools::PathOrShow(hwnd, p->label_path, sizeof p->label_path);
  MapPoint anchor, second, third;
  if (!path || !krv::tools::MapOrShow(hwnd, c.anchor, &anchor) || !krv::tools::MapOrShow(hwnd, c.second, &second) ||
      !krv::tools::MapOrShow(hwnd, c.third, &third))
    return 1;
  if (mode == 4) p->angle = 0.0;
  if (mode == 2 && p->angle > 360.0) p->angle = DragAngle(c.anchor, c.second);
  RepeatPass pass{hwnd, Image_Get_Context(hwnd), p, *path,
                  plat::FieldText(p->field, sizeof p->field),
                  LabelHead(*p, mode == 4 && c.code == kCurvedCode ? kCurvedFlags : 0)};
  pass.head.x = anchor.x, pass.head.y = anchor.y;
  pass.head.x2 = second.x, pass.head.y2 = second.y;
  pass.head.cx = third.x, pass.head.cy = third.y;
  const int r = AddAndDraw(pass.ctx, path->c_str(), &pass.head, p->text, false);
  if (r < 0) return Error_Msg(hwnd, r, nullptr, path->c_str()), 1;
  if (p->source_id >= 0) Repeat(pass);
  return 1;
}
