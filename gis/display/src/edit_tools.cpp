// Interactive editing tools: deleting and moving the label or object
// nearest to a click.
#include "gis/display/edit_tools.h"

#include <memory>
#include <new>
#include <optional>
#include <string>

#include "gis/core/err_code.h"
#include "gis/display/image_window.h"
#include "gis/display/label_render.h"
#include "gis/display/src/tool_support.h"
#include "gis/display/vector_render.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vector_access.h"
#include "gis/vector/vec_query.h"
#include "gis/vector/vl_extent.h"
#include "gis/vector/vl_label.h"
#include "gis/vector/vo_edit.h"
#include "platform/base/fixed_text.h"
#include "platform/dao/dao.h"

using krv::tools::ClickPoint;
using krv::tools::MapPoint;
using krv::tools::Pixel;

namespace {

constexpr int kAskDeleteLabel = 222;
constexpr int kAskDeleteObject = 223;
constexpr int kNothingToDelete = 224;
constexpr int kAskMoveLabel = 225;
constexpr int kAskMoveObject = 226;
constexpr int kNothingToMove = 227;
constexpr int kHighlightSymbol = 20;

// What a pick found: the nearest object or label of the set.
struct Pick {
  VEC_NAME names{};
  std::unique_ptr<double[]> work;
  IMAGE_CONTEXT* ctx = nullptr;
  bool label = false;
  int id = 0;      // object id
  int number = 0;  // label number
};

// Steps shared by delete and move: the set's names, the work buffer and the
// nearest item of the kinds asked for. False (after showing why) when
// nothing was picked.
bool PickNearest(HWND hwnd, Pixel click, const VECT_PICK_PARAMS& p, int none_string, Pick* out) {
  const std::optional<std::string> path = krv::tools::PathOrShow(hwnd, p.path, sizeof p.path);
  if (!path) return false;
  MapPoint at;
  out->ctx = Image_Get_Context(hwnd);
  if (!krv::tools::MapOrShow(hwnd, click, &at) || !krv::tools::NamesOrShow(hwnd, *path, &out->names)) return false;
  out->work = krv::tools::WorkBuffer(hwnd);
  if (!out->work) return false;
  VO_HEAD object{};
  double object_distance = 0.0;
  int found_object = 0;
  if (p.kind != 1) {
    const double box[4] = {out->ctx->view_xmin, out->ctx->view_xmax, out->ctx->view_ymin, out->ctx->view_ymax};
    found_object = VO_SNAP(&object, &object_distance, &out->names, at.x, at.y, box, out->work.get(),
                           krv::tools::kWorkBytes);
    if (found_object < 0) return Error_Msg(hwnd, found_object, nullptr, out->names.objectPath), false;
    if (found_object == 0 && p.kind == 0) return krv::tools::Notice(hwnd, none_string), false;
  }
  VL_SNAP_REC label{};
  int found_label = 0;
  if (p.kind != 0) {
    found_label = VL_SNAP(&label, out->names.labelPath, at.x, at.y);
    if (found_label < 0) return Error_Msg(hwnd, found_label, nullptr, out->names.labelPath), false;
  }
  if (found_object == 0 && found_label == 0) return krv::tools::Notice(hwnd, none_string), false;
  // The label must be strictly nearer to win.
  out->label = found_label != 0 && (found_object == 0 || label.distance < object_distance);
  out->id = object.id;
  out->number = label.number;
  return true;
}

// Highlights the picked item and asks; No shows the cached image again.
bool Confirm(HWND hwnd, Pick& pick, double line_width, int symbol, int label_string, int object_string) {
  if (pick.label) {
    VL_DRAW(pick.ctx, kToolHighlight, pick.names.labelPath, pick.number);
  } else {
    VO_DISP(pick.ctx, &pick.names, kToolHighlight, 1, line_width, symbol, pick.id, pick.work.get(),
            krv::tools::kWorkBytes);
  }
  if (krv::tools::AskYes(hwnd, pick.label ? label_string : object_string)) return true;
  krv::tools::KeepCachedImage(pick.ctx);
  return false;
}

// Deletes the first row of the set's link table that belongs to the object:
// 0, or the database code.
int DeleteLinkRow(const VEC_NAME& names, int id) {
  try {
    plat::DaoDatabase db;
    plat::DaoRecordset rs(&db);
    krv::tools::SelectLinkRows(&db, &rs, names, id, false);
    rs.Delete();
    return 0;
  } catch (const plat::DaoException& e) {
    return DB_Error(&e);
  }
}

int DeleteObject(HWND hwnd, Pick& pick) {
  const int r = VO_DEL(pick.names.objectPath, pick.id);
  if (r < 0) return Error_Msg(hwnd, r, nullptr, pick.names.objectPath), 1;
  const int link = DeleteLinkRow(pick.names, pick.id);
  if (link < 0 && link != krv::kErrDbRecordNotFound)
    Error_Msg(hwnd, link, nullptr, krv::tools::LinkDatabaseFile(pick.names).c_str());
  krv::tools::RenderAnew(pick.ctx);
  return link < 0 ? link : 1;
}

// The first point of the picked object's first string.
int FirstPointOf(const Pick& pick, double at[2]) {
  CVector set;
  int r = set.Open(pick.names.objectPath, 0);
  if (r == 1) return krv::kErrBadParam;
  while (r == 0 && set.GetObjectHeader()->id != pick.id) r = set.SetNextObject();
  if (r != 0) return r < 0 ? r : krv::kErrBadParam;
  const int n = set.CheckObjectString(0);
  if (n <= 0) return n < 0 ? n : krv::kErrBadParam;
  std::unique_ptr<double[][2]> pts(new (std::nothrow) double[static_cast<std::size_t>(n)][2]);
  if (!pts) return krv::kErrNoMemory;
  VV_HEAD head{};
  r = set.GetObjectString(0, &head, pts.get());
  if (r <= 0) return r < 0 ? r : krv::kErrBadParam;
  at[0] = pts[0][0];
  at[1] = pts[0][1];
  return 0;
}

// The reference pixel of the picked item (a label's anchor, the first point
// of an object's first string); false after a shown failure.
bool ReferencePixel(HWND hwnd, const Pick& pick, int out[2]) {
  double at[2] = {0.0, 0.0};
  int r = 0;
  const char* file = pick.label ? pick.names.labelPath : pick.names.objectPath;
  if (pick.label) {
    CLabel labels;
    VL_HEAD head{};
    r = labels.Open(pick.names.labelPath, 0);
    if (r >= 0) r = labels.SetCurrentLabel(pick.number);
    if (r >= 0) r = labels.GetLabelHeader(&head);
    at[0] = head.x;
    at[1] = head.y;
  } else {
    r = FirstPointOf(pick, at);
  }
  if (r >= 0) r = Map_2_Client(hwnd, out, at);
  if (r < 0) Error_Msg(hwnd, r, nullptr, file);
  return r >= 0;
}

}  // namespace

int VectDelete(HWND hwnd, int, CDWordArray* clicks, VECT_PICK_PARAMS* p) {
  if (p == nullptr) AfxThrowInvalidArgException();
  const Pixel click = ClickPoint(clicks, 0);
  Pick pick;
  if (!PickNearest(hwnd, click, *p, kNothingToDelete, &pick)) return 1;
  if (!Confirm(hwnd, pick, p->line_width, p->item, kAskDeleteLabel, kAskDeleteObject)) return 1;
  if (!pick.label) return DeleteObject(hwnd, pick);
  const int r = VL_DEL(pick.names.labelPath, pick.number);
  if (r < 0) return Error_Msg(hwnd, r, nullptr, pick.names.labelPath), 1;
  krv::tools::RenderAnew(pick.ctx);
  return 1;
}

namespace {

// Mode 1 of VectMove: 0 when the user confirmed the pick.
int PickToMove(HWND hwnd, CDWordArray* clicks, VECT_PICK_PARAMS* p) {
  const Pixel click = ClickPoint(clicks, 0);
  Pick pick;
  if (!PickNearest(hwnd, click, *p, kNothingToMove, &pick)) return 1;
  p->kind = pick.label ? 1 : 0;
  p->item = pick.label ? pick.number : pick.id;
  if (!Confirm(hwnd, pick, p->line_width, kHighlightSymbol, kAskMoveLabel, kAskMoveObject)) return 1;
  int pixel[2] = {0, 0};
  if (!ReferencePixel(hwnd, pick, pixel)) return 1;
  clicks->SetAt(0, static_cast<DWORD>(pixel[0]));
  clicks->SetAt(1, static_cast<DWORD>(pixel[1]));
  return 0;
}

// Moves label `number` by (dx, dy): anchor, second and third point.
int ShiftLabel(const char* label_path, int number, double dx, double dy) {
  CLabel labels;
  VL_HEAD head{};
  int r = labels.Open(label_path, 1);
  if (r >= 0) r = labels.SetCurrentLabel(number);
  if (r >= 0) r = labels.GetLabelHeader(&head);
  if (r < 0) return r;
  krv::tools::ShiftLabelPoints(&head, dx, dy);
  return labels.SetLabelHeader(&head);
}

// The move itself: the drag from point 0 to point 1 in map units.
int MovePicked(HWND hwnd, CDWordArray* clicks, VECT_PICK_PARAMS* p) {
  const Pixel from_px = ClickPoint(clicks, 0), to_px = ClickPoint(clicks, 1);
  const std::optional<std::string> path = krv::tools::PathOrShow(hwnd, p->path, sizeof p->path);
  MapPoint from, to;
  VEC_NAME names{};
  if (!path || !krv::tools::MapOrShow(hwnd, from_px, &from) || !krv::tools::MapOrShow(hwnd, to_px, &to) ||
      !krv::tools::NamesOrShow(hwnd, *path, &names))
    return 1;
  int r = 0;
  const double dx = to.x - from.x, dy = to.y - from.y;
  if (p->kind != 0) {
    r = ShiftLabel(names.labelPath, p->item, dx, dy);
    if (r < 0) return Error_Msg(hwnd, r, nullptr, names.labelPath), 1;
  } else {
    std::unique_ptr<double[]> work = krv::tools::WorkBuffer(hwnd);
    if (!work) return 1;
    r = VO_TRANS(&names, p->item, dx, dy, work.get(), krv::tools::kWorkBytes);
    if (r < 0) return Error_Msg(hwnd, r, nullptr, names.objectPath), 1;
  }
  krv::tools::RenderAnew(Image_Get_Context(hwnd));
  return 1;
}

}  // namespace

int VectMove(HWND hwnd, int mode, CDWordArray* clicks, VECT_PICK_PARAMS* p) {
  if (p == nullptr) AfxThrowInvalidArgException();
  return mode == 1 ? PickToMove(hwnd, clicks, p) : MovePicked(hwnd, clicks, p);
}
