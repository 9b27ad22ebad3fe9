// What the interactive tools share: reading clicks, path fields of their
// parameter records, questions and notices owned by the tool's window, and
// ending a tool with a redraw or with the cached image.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "gis/display/gis_records.h"
#include "platform/base/cstring.h"
#include "platform/base/win_types.h"

namespace krv::tools {

// Click value i as a signed value; throws CInvalidArgException when the
// array is missing or shorter.
int ClickValue(const CDWordArray* clicks, int index);
// Point `point` (values 2 point, 2 point + 1) in client pixels.
struct Pixel {
  int x = 0;
  int y = 0;
};
Pixel ClickPoint(const CDWordArray* clicks, int point);
// Client pixel to map point; the window's code when it is not registered.
struct MapPoint {
  double x = 0.0;
  double y = 0.0;
};
int ToMap(HWND hwnd, Pixel pixel, MapPoint* out);

// The text of a NUL-terminated field of `size` bytes; nullopt when the
// field holds no NUL.
std::optional<std::string> FieldPath(const char* field, std::size_t size);

// FieldPath of a record's path field; shown as -6 when it holds no
// terminated text.
std::optional<std::string> PathOrShow(HWND hwnd, const char* field, std::size_t size);
// ToMap; a failure is shown.
bool MapOrShow(HWND hwnd, Pixel pixel, MapPoint* out);

// A question with Yes and No under the program's name; true for Yes.
bool AskYes(HWND owner, int string_id);
// A notice with the error icon and an OK button under the program's name.
void Notice(HWND owner, int string_id);

// The highlight was refused: the next paint copies the cached image again.
void KeepCachedImage(IMAGE_CONTEXT* ctx);
// Something changed: the next paint renders the layers anew.
void RenderAnew(IMAGE_CONTEXT* ctx);

// The work buffer of the tools' geometry and drawing (65,535 bytes).
inline constexpr unsigned kWorkBytes = 65535;
// A work buffer of `bytes` bytes; null, after showing -3, when there is no
// memory for it.
std::unique_ptr<double[]> WorkBuffer(HWND owner, std::size_t bytes = kWorkBytes);

}  // namespace krv::tools

struct VEC_NAME;
struct VL_HEAD;
namespace plat {
class DaoDatabase;
class DaoRecordset;
}  // namespace plat

namespace krv::tools {

// The file names of the set whose object file is `path`; a failure is shown
// with the path.
bool NamesOrShow(HWND hwnd, const std::string& path, VEC_NAME* names);

// Moves a label's anchor, second and third point by (dx, dy).
void ShiftLabelPoints(VL_HEAD* head, double dx, double dy);

// The set's link database file (separators normalised, found without case
// when there is no exact match).
std::string LinkDatabaseFile(const VEC_NAME& names);

// Opens the set's link database and selects the rows of its link table
// that belong to the object (field ZRB_LINK equal to the id, bound as a
// value; the table name only quoted). Throws the database's exception.
void SelectLinkRows(plat::DaoDatabase* db, plat::DaoRecordset* rows, const VEC_NAME& names, int id, bool read_only);

}  // namespace krv::tools
