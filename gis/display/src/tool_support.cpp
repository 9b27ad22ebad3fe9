// What the interactive tools share.
#include "gis/display/src/tool_support.h"

#include <cstring>
#include <new>

#include "gis/core/err_code.h"
#include "gis/core/library_state.h"
#include "gis/display/image_window.h"
#include "gis/display/src/display_internal.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vec_records.h"
#include "platform/base/fixed_text.h"
#include "platform/base/module.h"
#include "platform/base/msgbox.h"
#include "platform/base/paths.h"
#include "platform/base/strtable.h"
#include "platform/dao/dao.h"

namespace krv::tools {

// Supplies the steps that tools share between a click and the resulting repaint: decoding click
// pixels, converting them to map points, resolving file names, asking the user and opening link
// rows. Functions ending in OrShow wrap a quiet counterpart or library call and report its failure
// in the tool's window, so their callers need only stop. A tool finishes with KeepCachedImage or
// RenderAnew, which set the context's redraw flag for the next paint.
int ClickValue(const CDWordArray* clicks, int index) {
  if (clicks == nullptr) AfxThrowInvalidArgException();
  return static_cast<int>(clicks->GetAt(index));
}

// Point 1 is read from values 2 and 3, so the array must hold whole pairs.
Pixel ClickPoint(const CDWordArray* clicks, int point) {
  return Pixel{ClickValue(clicks, 2 * point), ClickValue(clicks, 2 * point + 1)};
}

int ToMap(HWND hwnd, Pixel pixel, MapPoint* out) {
  const int pt[2] = {pixel.x, pixel.y};
  double map[2] = {0.0, 0.0};
  const int result = Client_2_Map(hwnd, map, pt);
  // Only negative results are failures, and *out then keeps its previous value.
  if (result < 0) return result;
  *out = MapPoint{map[0], map[1]};
  return 0;
}

std::optional<std::string> FieldPath(const char* field, std::size_t size) {
  if (field == nullptr) return std::nullopt;
  const std::size_t n = ::strnlen(field, size);
  // strnlen returns size when it meets no NUL, so a completely filled field is refused rather than
  // read past its end. A field of size 0 is refused too.
  if (n == size) return std::nullopt;
  return std::string(field, n);
}

std::optional<std::string> PathOrShow(HWND hwnd, const char* field, std::size_t size) {
  std::optional<std::string> path = FieldPath(field, size);
  if (!path) Error_Msg(hwnd, krv::kErrBadParam, nullptr, nullptr);
  return path;
}

bool MapOrShow(HWND hwnd, Pixel pixel, MapPoint* out) {
  const int result = ToMap(hwnd, pixel, out);
  if (result < 0) Error_Msg(hwnd, result, nullptr, nullptr);
  return result >= 0;
}

bool NamesOrShow(HWND hwnd, const std::string& path, VEC_NAME* names) {
  const int r = VEC_FILES(names, path.c_str());
  if (r < 0) Error_Msg(hwnd, r, nullptr, path.c_str());
  return r >= 0;
}

// All three points move by the same amount, which keeps the label's shape and direction.
void ShiftLabelPoints(VL_HEAD* head, double dx, double dy) {
  head->x += dx;
  head->y += dy;
  head->x2 += dx;
  head->y2 += dy;
  head->cx += dx;
  head->cy += dy;
}

namespace {

std::string ProgramTitle() { return plat::TitleOf(plat::ProgramPath()); }

std::string Text(int string_id) {
  // The zeroed buffer yields an empty text when the string cannot be loaded; longer strings are
  // cut to 255 characters.
  char text[256] = {};
  LoadString(krv::MainModule(), static_cast<UINT>(string_id), text, sizeof text);
  return text;
}

}  // namespace

bool AskYes(HWND owner, int string_id) {
  return MessageBox(owner, Text(string_id).c_str(), ProgramTitle().c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Notice(HWND owner, int string_id) {
  MessageBox(owner, Text(string_id).c_str(), ProgramTitle().c_str(), MB_OK | MB_ICONERROR);
}

std::string LinkDatabaseFile(const VEC_NAME& names) {
  const std::string path =
      plat::NormalizeSeparators(plat::FieldText(names.databasePath, sizeof names.databasePath));
  // When no companion file is found the normalised path is returned as it is, leaving the failure
  // to whoever opens it.
  return plat::FindCompanionFile(path).value_or(path);
}

void SelectLinkRows(plat::DaoDatabase* db, plat::DaoRecordset* rows, const VEC_NAME& names, int id, bool read_only) {
  // The database is opened before the selection, and both objects belong to the caller.
  db->Open(LinkDatabaseFile(names), false, read_only, plat::FieldText(names.connect, sizeof names.connect));
  rows->OpenSelection(plat::FieldText(names.tableName, sizeof names.tableName),
                      plat::QuoteSqlIdentifier("ZRB_LINK") + " = ?", {plat::DaoValue::Long(id)});
}

std::unique_ptr<double[]> WorkBuffer(HWND owner, std::size_t bytes) {
  // The division rounds down: the default 65535 bytes give 8191 doubles, or 65528 bytes. The
  // contents are uninitialised.
  std::unique_ptr<double[]> work(new (std::nothrow) double[bytes / sizeof(double)]);
  if (!work) Error_Msg(owner, krv::kErrNoMemory, nullptr, nullptr);
  return work;
}

void KeepCachedImage(IMAGE_CONTEXT* ctx) {
  // The flag is set before the window is invalidated, so the paint that follows already sees it.
  ctx->redraw = 0;
  krv::display::InvalidateWindow(ctx->hwnd);
}

void RenderAnew(IMAGE_CONTEXT* ctx) {
  ctx->redraw = 1;
  krv::display::InvalidateWindow(ctx->hwnd);
}

}  // namespace krv::tools
