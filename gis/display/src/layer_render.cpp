// Layers of an image window: the per-entry settings, the render of all shown
// layers in their passes and the selection display of vector sets.
#include "gis/display/layer_render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/file_utils.h"
#include "gis/core/progress.h"
#include "gis/display/area_fill.h"
#include "gis/display/image_io.h"
#include "gis/display/label_render.h"
#include "gis/display/paint.h"
#include "gis/display/primitives.h"
#include "gis/display/qaf_render.h"
#include "gis/display/raster_render.h"
#include "gis/display/src/display_internal.h"
#include "gis/display/src/vector_files.h"
#include "gis/display/vector_render.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/qaf_file.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vo_index.h"
#include "platform/base/file.h"

namespace {

using krv::display::FindContext;

// One work buffer per render, shared by all layers.
constexpr int kWorkBytes = 65536;
// Records of the object list and of a selection list handled at once.
constexpr int kBlockRecords = 1024;
// Size of the buffer that WalkSelection allocates once and hands to VO_DRAW and VO_Fill for one
// object after another.
constexpr int kDrawBytes = 16384;
// A record of a selection list file.
constexpr std::size_t kSelectionBytes = 32;

using krv::kErrListIo;
using krv::kErrListOpen;

// RenderScope divides by both pixel sizes, so this must hold before one is built. Zero, negative
// and NaN sizes all count as unset.
bool ViewSet(const IMAGE_CONTEXT* ctx) { return ctx->view_px > 0 && ctx->view_py > 0; }

// An entry counts as shown even when only its labels are switched on.
bool Shown(const IMAGE_CONTEXT* ctx, int slot) { return ctx->entry_shown[slot] != 0 || ctx->entry_labels[slot] != 0; }

// Rebuilds the full path from the bare file name kept in the context. The folder is worked out
// again on each call, so TMPDIR has to stay the same for as long as a list is in use.
std::string SelectionListPath(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR is treated like an unset one. Trailing slashes are then cut, so "/var/tmp//"
  // becomes "/var/tmp", while a lone "/" is kept.
  std::string folder = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The name comes from a fixed-size field, so its length is bounded by that field and a missing
  // NUL does no harm.
  return folder + "/" + std::string(name, strnlen(name, sizeof IMAGE_CONTEXT::entry_list_file[0]));
}

// The window's view and the cross-hair around one render: the draw area is
// the part of the window the view covers (centred when the view is
// narrower) and drawing is clipped to it; the cross-hair is taken off first
// and drawn again at the end.
class RenderScope {
 public:
  // The cross-hair state is saved before anything is drawn, so the destructor goes by the state at
  // the start of the render.
  explicit RenderScope(IMAGE_CONTEXT* ctx) : ctx_(ctx), cursor_on_(ctx->cursor_on != 0) {
    // A view 1000 map units wide at 2 units per pixel covers 500 pixels. In a window 800 wide that
    // gives area_x0 = (800 - 500) / 2 = 150 and area_x1 = 150 + 500 - 1 = 649. A view wider than
    // the window is cut to the window width and starts at 0.
    const int nx = std::min(krv::display::SaturatedPixel((ctx->view_xmax - ctx->view_xmin) / ctx->view_px), ctx->width);
    const int ny =
        std::min(krv::display::SaturatedPixel((ctx->view_ymax - ctx->view_ymin) / ctx->view_py), ctx->height);
    ctx->area_x0 = (ctx->width - nx) / 2;
    ctx->area_x1 = std::min(ctx->area_x0 + nx - 1, ctx->win_x1);
    ctx->area_y0 = (ctx->height - ny) / 2;
    ctx->area_y1 = std::min(ctx->area_y0 + ny - 1, ctx->win_y1);
    visible_ = IMAGE_CLIP(ctx, ctx->area_x0, ctx->area_y0, ctx->area_x1, ctx->area_y1) == 0;
    if (ctx->cursor_shown != 0) CUR_DRAW(ctx, 1);
  }
  // Runs on every way out of Render once the scope exists, errors included. After a success the
  // clip already covers the whole window; after an error it is still the draw area. The callers
  // refuse a null hwnd on entry, so a null one here was cleared during the render.
  ~RenderScope() {
    if (cursor_on_ && ctx_->hwnd != nullptr) CUR_DRAW(ctx_, 0);
  }
  // A copy would draw the cross-hair a second time when it is destroyed.
  RenderScope(const RenderScope&) = delete;
  RenderScope& operator=(const RenderScope&) = delete;

  // False when the draw area is empty: nothing can be drawn.
  bool visible() const { return visible_; }
  // After a successful render drawing may reach the whole window again.
  void Succeeded() { IMAGE_CLIP(ctx_, ctx_->win_x0, ctx_->win_y0, ctx_->win_x1, ctx_->win_y1); }

 private:
  IMAGE_CONTEXT* ctx_;
  bool cursor_on_;
  bool visible_ = false;
};

// Loads the colour tables of an image layer: the file's own table in 8-bit
// windows, an identity ramp on every plane in RGB windows.
int LoadTables(IMAGE_CONTEXT* ctx, const GIS_ENTRY& e, void* work) {
  // The tables are laid over the start of the work buffer: 3 planes of 256 16-bit values take 1536
  // of its 65536 bytes. Whatever the buffer held before is lost.
  auto* lut = static_cast<std::int16_t(*)[256]>(work);
  if (ctx->mode % 10 == 3) {
    for (int i = 0; i < 256; ++i) lut[0][i] = lut[1][i] = lut[2][i] = static_cast<std::int16_t>(i);
  } else {
    const int rc = e.type == 'A' ? QAF_LUT(0, e.channel, lut, e.path) : KIF_LUT(0, e.channel, lut, e.path);
    if (rc < 0) return rc;
  }
  // Planes are numbered from 1 for IMAGE_IO but from 0 in the table array.
  for (int plane = 1; plane <= 3; ++plane) {
    const int rc = IMAGE_IO(ctx, IMAGE_IO_LOAD_LUT, plane, 0, 0, 0, lut[plane - 1]);
    if (rc < 0) return rc;
  }
  return 0;
}

// The tables are loaded before the image is drawn, and both steps use the same work buffer one
// after the other. The four limits are passed on unchanged; RenderLayers gives zeros and
// IMAGE_DISP its caller's values.
int DrawKif(IMAGE_CONTEXT* ctx, const GIS_ENTRY& e, int slot, void* work, double x0, double x1, double y0,
            double y1) {
  int rc = LoadTables(ctx, e, work);
  if (rc < 0) return rc;
  return KIF_DISP_EXT(ctx, ctx->entry_shown[slot], e.path, e.channel, slot, work, kWorkBytes, x0, x1, y0, y1);
}

int DrawKifLabels(IMAGE_CONTEXT* ctx, const GIS_ENTRY& e, int slot) {
  KIF_NAMES names{};
  // The struct starts zeroed and the last byte is left out of the copy, so the path stays
  // NUL-terminated even when it is cut.
  std::memcpy(names.image_path, e.path, strnlen(e.path, sizeof names.image_path - 1));
  // The same struct serves as input and output: the image path goes in and the label path is read
  // from it afterwards.
  int rc = KIF_FILES(&names, &names, e.channel);
  if (rc < 0) return rc;
  // A channel without a label file is no error; there is just nothing to draw.
  if (names.label_path[0] == '\0') return 0;
  return VLB_DISP(ctx, names.label_path, ctx->entry_label_colour[slot]);
}

// Draws from the bottom up: fills, outlines and symbols, the selected objects, then labels.
// Changing the order would let fills cover the lines or the selection.
int DrawVectorSet(IMAGE_CONTEXT* ctx, const GIS_ENTRY& e, int slot, void* work) {
  // entry_list counts only when positive: 0 means no object list exists and -1 that no object in
  // it has attributes. Selected objects are drawn even when the set itself is not shown.
  if (ctx->entry_shown[slot] == 0 && ctx->entry_labels[slot] == 0 && ctx->entry_list[slot] <= 0) return 0;
  VEC_NAME names{};
  int rc = VEC_FILES(&names, e.path);
  if (rc < 0) return rc;
  if (ctx->entry_shown[slot] != 0) {
    rc = VOB_Fill(ctx, &names, ctx->entry_fill_style[slot], ctx->entry_fill_colour[slot], work, kWorkBytes);
    if (rc < 0) return rc;
    // Line style 0 leaves the set with its fills only; a negative style still goes to VOB_DISP.
    if (ctx->entry_line_style[slot] != 0) {
      rc = VOB_DISP(ctx, &names, ctx->entry_colour[slot], ctx->entry_line_style[slot], ctx->entry_line_width[slot],
                    ctx->entry_symbol[slot], work, kWorkBytes);
      if (rc < 0) return rc;
    }
  }
  if (ctx->entry_list[slot] > 0) {
    rc = VOL_DISP(ctx, &names, SelectionListPath(ctx->entry_list_file[slot]).c_str(), work, kWorkBytes);
    if (rc < 0) return rc;
  }
  if (ctx->entry_labels[slot] != 0) {
    rc = VLB_DISP(ctx, names.labelPath, ctx->entry_label_colour[slot]);
    if (rc < 0) return rc;
  }
  return 0;
}

// Vector sets come after both image passes so that images do not cover them, whatever their slots.
// Within a pass, the lower slot is drawn first. Entries of type 'L' belong to no pass. The first
// error ends the render, and what was drawn up to then stays.
int RenderLayers(IMAGE_CONTEXT* ctx, const GIS_ENTRY* table, void* work) {
  // Pass 1: KIF images with their labels.
  for (int slot = 0; slot < GIS_MAX_ENTRIES; ++slot) {
    const GIS_ENTRY& e = table[slot];
    // Unlike a vector set, an image must itself be shown for its labels to be drawn.
    if (ctx->entry_shown[slot] == 0 || e.type != 'I') continue;
    int rc = DrawKif(ctx, e, slot, work, 0, 0, 0, 0);
    if (rc >= 0 && ctx->entry_labels[slot] != 0) rc = DrawKifLabels(ctx, e, slot);
    if (rc < 0) return rc;
  }
  // Pass 2: QAF images.
  for (int slot = 0; slot < GIS_MAX_ENTRIES; ++slot) {
    const GIS_ENTRY& e = table[slot];
    if (ctx->entry_shown[slot] == 0 || e.type != 'A') continue;
    int rc = LoadTables(ctx, e, work);
    if (rc >= 0) rc = QAF_DISP(ctx, ctx->entry_shown[slot], e.path, e.channel, slot, work, kWorkBytes);
    if (rc < 0) return rc;
  }
  // Pass 3: vector sets.
  for (int slot = 0; slot < GIS_MAX_ENTRIES; ++slot) {
    if (table[slot].type != 'V') continue;
    if (const int rc = DrawVectorSet(ctx, table[slot], slot, work); rc < 0) return rc;
  }
  return 0;
}

// One render with its work buffer: nothing is drawn while the view is
// unset or the draw area is empty.
template <typename Draw>
int Render(IMAGE_CONTEXT* ctx, Draw draw) {
  // The non-throwing form turns a lack of memory into an error code, so no exception leaves the
  // extern "C" callers from here.
  std::unique_ptr<unsigned char[]> work(new (std::nothrow) unsigned char[kWorkBytes]);
  if (!work) return krv::kErrNoMemory;
  // Must come before the scope is built, because its constructor divides by the pixel sizes.
  if (!ViewSet(ctx)) return 0;
  RenderScope scope(ctx);
  if (!scope.visible()) return 0;
  const int rc = draw(work.get());
  if (rc < 0) return rc;
  // Reached only on success, and before the scope's destructor, so the cross-hair is drawn again
  // with the whole window open to it.
  scope.Succeeded();
  return 0;
}

// --- Selection display ------------------------------------------------------

struct Attributes {
  std::int32_t line_style = 0;
  double line_width = 0;
  std::int32_t colour = 0;
  std::int32_t fill_style = 0;
  std::int32_t fill_colour = 0;
  // Compares all five fields. WalkSelection uses it to find the objects whose look has changed. A
  // default-constructed value, all zeros, stands for an object without attributes.
  bool operator==(const Attributes&) const = default;
};

Attributes AttributesOf(const VOL_ENTRY& r) {
  return Attributes{r.lineStyle, r.lineWidth, r.lineColour, r.fillStyle, r.fillColour};
}

// Changes only the five display fields; the id, the offset and the box of the record stay as they
// were read.
void SetAttributes(VOL_ENTRY& r, const Attributes& a) {
  r.lineStyle = a.line_style;
  r.lineWidth = a.line_width;
  r.lineColour = a.colour;
  r.fillStyle = a.fill_style;
  r.fillColour = a.fill_colour;
}

using krv::display::OpenFile;

// Reads whole records from the current position; the count, or -1.
int ReadRecords(int fd, void* out, std::size_t record, int max) {
  // An incomplete record at the end is not counted: 100 bytes of 32-byte records give 3. The file
  // position has still moved past the extra bytes.
  const std::int64_t got = plat::ReadUpTo(fd, out, record * static_cast<std::size_t>(max));
  return got < 0 ? -1 : static_cast<int>(static_cast<std::size_t>(got) / record);
}

// The selection list, read in blocks as the walk goes through the ids.
class SelectionReader {
 public:
  explicit SelectionReader(int fd) : fd_(fd), buf_(kSelectionBytes * kBlockRecords) {}

  // The attributes of the selection record with this id; ids come in
  // ascending order. -1 on a read error, 1 found, 0 not in the list.
  int Find(std::int32_t id, Attributes* out) {
    // The position moves on only past ids below the one asked for. With ids 3 and 7 in the list,
    // asking for 2 stops at 3 without using it up, 3 is then found, 5 skips 3 and stops at 7, and
    // 7 is found. Both files must therefore be sorted by id, as the reader does not go back. Of
    // records with the same id the first one counts.
    while (true) {
      if (next_ == count_) {
        if (done_) return 0;
        count_ = ReadRecords(fd_, buf_.data(), kSelectionBytes, kBlockRecords);
        if (count_ < 0) return -1;
        next_ = 0;
        // A short block is the last one, so no further read is tried. If the list ends exactly on
        // a block boundary, the next read returns 0 records and ends it.
        if (count_ < kBlockRecords) done_ = true;
        if (count_ == 0) return 0;
      }
      const unsigned char* r = &buf_[kSelectionBytes * static_cast<std::size_t>(next_)];
      std::int32_t rid;
      // Fields are copied out of the byte buffer at fixed offsets: id at 0, line style at 4, line
      // width at 8 (8 bytes), colour at 16, fill style at 20 and fill colour at 24. Bytes 28 to 31
      // are not read.
      std::memcpy(&rid, r, 4);
      if (rid > id) return 0;
      if (rid == id) {
        std::memcpy(&out->line_style, r + 4, 4);
        std::memcpy(&out->line_width, r + 8, 8);
        std::memcpy(&out->colour, r + 16, 4);
        std::memcpy(&out->fill_style, r + 20, 4);
        std::memcpy(&out->fill_colour, r + 24, 4);
        return 1;
      }
      ++next_;
    }
  }

 private:
  int fd_;
  std::vector<unsigned char> buf_;
  int count_ = 0, next_ = 0;
  bool done_ = false;
};

// Overlap test of the object's box with the view; boxes that only touch the edge count as in view.
bool InView(const IMAGE_CONTEXT* ctx, const VOL_ENTRY& r) {
  return r.xmax >= ctx->view_xmin && r.xmin <= ctx->view_xmax && r.ymax >= ctx->view_ymin &&
         r.ymin <= ctx->view_ymax;
}

// Colour 0 means no outline and a fill style of 0 or less means no fill, so a record with cleared
// attributes draws nothing.
int DrawSelected(IMAGE_CONTEXT* ctx, int object_fd, int vertex_fd, const VOL_ENTRY& r, void* buf) {
  if (r.lineColour != 0) {
    const int rc = VO_DRAW(ctx, object_fd, vertex_fd, r.offset, r.lineColour, r.lineStyle, r.lineWidth, buf, kDrawBytes);
    if (rc < 0) return rc;
  }
  if (r.fillStyle > 0) {
    const int rc = VO_Fill(ctx, r.fillColour, r.fillStyle, object_fd, vertex_fd, r.offset, buf, kDrawBytes);
    if (rc < 0) return rc;
  }
  return 0;
}

// Walks the object list with the selection list and writes it back; 1 when
// any object keeps attributes, 0 when none does, or a negative code.
int WalkSelection(IMAGE_CONTEXT* ctx, const VEC_NAME& names, int mode, const char* list_path,
                  const std::string& object_list) {
  // Selection drawing runs outside a RenderScope, and a failed render leaves the clip on the draw
  // area, so the clip is set to the whole window first.
  IMAGE_CLIP(ctx, ctx->win_x0, ctx->win_y0, ctx->win_x1, ctx->win_y1);
  const OpenFile object_fd(VOB_OPEN(names.objectPath, 0));
  if (object_fd.get() < 0) return object_fd.get();
  const OpenFile vertex_fd(VTX_OPEN(names.vertexPath, 0));
  if (vertex_fd.get() < 0) return vertex_fd.get();
  // The list is needed in every mode, removal included; a null path ends in the same error as a
  // file that cannot be opened.
  const OpenFile selection_fd(list_path != nullptr ? plat::OpenDescriptor(list_path, plat::OpenMode::Read) : -1);
  if (selection_fd.get() < 0) return kErrListOpen;
  const OpenFile list_fd(plat::OpenDescriptor(object_list, plat::OpenMode::ReadWrite));
  if (list_fd.get() < 0) return kErrListOpen;

  std::vector<VOL_ENTRY> records(kBlockRecords);
  std::unique_ptr<unsigned char[]> draw(new (std::nothrow) unsigned char[kDrawBytes]);
  if (!draw) return krv::kErrNoMemory;
  SelectionReader selection(selection_fd.get());
  // Asked before the first block and again after each written one. A negative answer in between
  // ends the walk with the earlier blocks already changed in the file.
  int rc = STOPIT(ctx);
  if (rc < 0) return rc;
  bool any = false;
  std::int64_t at = 0;
  while (true) {
    const int n = ReadRecords(list_fd.get(), records.data(), sizeof(VOL_ENTRY), kBlockRecords);
    if (n < 0) return kErrListIo;
    if (n == 0) break;
    for (int i = 0; i < n; ++i) {
      VOL_ENTRY& r = records[static_cast<std::size_t>(i)];
      // Kept from before the change, to tell below whether the object needs drawing.
      const Attributes before = AttributesOf(r);
      Attributes chosen;
      const int found = selection.Find(r.id, &chosen);
      if (found < 0) return kErrListIo;
      // Removal clears the listed objects in the file only; nothing is drawn in this mode.
      if (mode == SELECT_REMOVE) {
        if (found == 1) SetAttributes(r, Attributes{});
      } else {
        if (found == 1) {
          SetAttributes(r, chosen);
        } else if (mode != SELECT_ADD) {
          SetAttributes(r, Attributes{});
        }
        // Only objects whose attributes changed and that lie in view are drawn. One that was just
        // cleared passes this test too, but DrawSelected then has nothing to draw for it.
        if (!(AttributesOf(r) == before) && InView(ctx, r)) {
          rc = DrawSelected(ctx, object_fd.get(), vertex_fd.get(), r, draw.get());
          if (rc < 0) return rc;
        }
      }
      // Covers the whole list, unchanged objects and those out of view included, because the
      // result decides whether DrawVectorSet draws the selection at all.
      any = any || r.lineColour != 0 || r.fillStyle != 0;
    }
    const std::size_t bytes = sizeof(VOL_ENTRY) * static_cast<std::size_t>(n);
    // The block goes back to the offset it was read from, so at must advance by exactly the bytes
    // of whole records read.
    if (!plat::WriteExactAt(list_fd.get(), at, records.data(), bytes)) return kErrListIo;
    at += static_cast<std::int64_t>(bytes);
    // Sets the position for the next sequential read to just after this block, wherever the write
    // left it.
    if (!plat::SeekTo(list_fd.get(), at)) return kErrListIo;
    rc = STOPIT(ctx);
    if (rc < 0) return rc;
    if (n < kBlockRecords) break;
  }
  return any ? 1 : 0;
}

// Makes the object list of a vector entry in the temporary folder.
int MakeObjectList(IMAGE_CONTEXT* ctx, int slot, const VEC_NAME& names) {
  char path[260] = {};
  int rc = NEW_FILE(path, nullptr, nullptr);
  if (rc < 0) return rc;
  // Only the bare name is stored, so the file must lie in the folder that SelectionListPath works
  // out.
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  // A name as long as the field is refused too, since it would leave no room for the NUL. The new
  // file is removed, as nothing would refer to it.
  if (std::strlen(name) >= sizeof ctx->entry_list_file[slot]) {
    plat::RemoveFile(path);
    return krv::kErrTempCreate;
  }
  rc = VOB_Indx(path, names.objectPath);
  if (rc < 0) {
    plat::RemoveFile(path);
    return rc;
  }
  std::memset(ctx->entry_list_file[slot], 0, sizeof ctx->entry_list_file[slot]);
  std::memcpy(ctx->entry_list_file[slot], name, std::strlen(name));
  // From here on the list exists but holds no selection. This is set last, so a failure above
  // leaves the state at 0 and the next call makes a new list.
  ctx->entry_list[slot] = -1;
  return 0;
}

}  // namespace

extern "C" {

KRV_API int Image_Entry_Add(HWND hwnd, const char* name, int colour_or_planes, int line_style, double line_width,
                            int symbol, int labels, int label_colour, int fill_style, int fill_colour, int redraw) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  const int slot = krv::display::FindEntryByName(name);
  if (slot < 0) return slot;
  const GIS_ENTRY& e = GIS_Entry_Table[slot];
  // An entry already on display is refused, so its settings are changed by deleting it from the
  // window and adding it again.
  if (e.type == 'L' || Shown(ctx, slot) || label_colour < -1) return krv::kErrBadParam;
  if (e.type == 'I' || e.type == 'A') {
    const int planes = colour_or_planes == 0 ? 1 : colour_or_planes;
    if (planes < 1 || planes > ctx->planes) return krv::kErrBadParam;
    if (redraw != 0) {
      // Widened before multiplying, since a product such as 50000 x 50000 does not fit in an int.
      const std::size_t cells = static_cast<std::size_t>(ctx->width) * static_cast<std::size_t>(ctx->height);
      std::memset(ctx->pixels, 0, (ctx->mode % 10 == 3 ? 3 : 4) * cells);
    }
    ctx->entry_shown[slot] = static_cast<std::int8_t>(planes);
  } else {
    // The width is checked only for styles from 1 up, and the negated comparison also refuses NaN.
    // All checks come before the first store, so a refused call changes nothing.
    if (colour_or_planes < -1 || line_style < -1 || line_style > 5 || (line_style >= 1 && !(line_width >= 0)) ||
        symbol < -1 || symbol > 255 || fill_style < -1)
      return krv::kErrBadParam;
    ctx->entry_shown[slot] = 1;
    ctx->entry_colour[slot] = colour_or_planes;
    ctx->entry_line_style[slot] = static_cast<std::int8_t>(line_style);
    ctx->entry_line_width[slot] = line_width;
    ctx->entry_symbol[slot] = static_cast<std::int8_t>(symbol);
    ctx->entry_fill_style[slot] = fill_style;
    ctx->entry_fill_colour[slot] = fill_colour;
  }
  ctx->entry_labels[slot] = static_cast<std::int8_t>(labels);
  ctx->entry_label_colour[slot] = label_colour;
  // Without a view the settings are just stored.
  if (ViewSet(ctx)) {
    ctx->redraw = 1;
    if (redraw != 0) krv::display::InvalidateWindow(hwnd);
  }
  return 0;
}

KRV_API int Image_Entry_Del(HWND hwnd, const char* name, int redraw) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  if (name == nullptr) return krv::kErrBadParam;
  for (int slot = 0; slot < GIS_MAX_ENTRIES; ++slot) {
    const GIS_ENTRY& e = GIS_Entry_Table[slot];
    // Searches the table itself, so a hidden entry of the same name is passed over in favour of
    // one that is shown. Type 0 slots are skipped. If no shown entry matches, the call ends in
    // kErrBadParam.
    if (e.type == 0 || std::strncmp(e.name, name, sizeof e.name) != 0 || !Shown(ctx, slot)) continue;
    ctx->entry_shown[slot] = 0;
    ctx->entry_labels[slot] = 0;
    ctx->redraw = 1;
    if (redraw != 0) krv::display::InvalidateWindow(hwnd);
    return 0;
  }
  return krv::kErrBadParam;
}

// Returns the slot on success, not 0. The output pointer is checked after the entry is looked up,
// so a missing entry is reported first.
KRV_API int Image_Entry_Info(HWND hwnd, int n, IMAGE_ENTRY_INFO* out) {
  if (!krv::display::GisCreated()) return krv::kErrGisMissing;
  const IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  if (n < 1) return krv::kErrGisEntryNotFound;
  const int slot = krv::display::FindEntry(n, nullptr);
  if (slot < 0) return slot;
  if (out == nullptr) return krv::kErrBadParam;
  IMAGE_ENTRY_INFO& o = *out;
  o.mode = ctx->mode;
  o.win_x0 = ctx->win_x0;
  o.win_x1 = ctx->win_x1;
  o.win_y0 = ctx->win_y0;
  o.win_y1 = ctx->win_y1;
  o.width = ctx->width;
  o.height = ctx->height;
  o.bits = ctx->bits;
  o.planes = ctx->planes;
  o.entry_shown = ctx->entry_shown[slot];
  o.area_x0 = ctx->area_x0;
  o.area_y0 = ctx->area_y0;
  o.area_x1 = ctx->area_x1;
  o.area_y1 = ctx->area_y1;
  o.view_xmin = ctx->view_xmin;
  o.view_xmax = ctx->view_xmax;
  o.view_px = ctx->view_px;
  o.view_ymin = ctx->view_ymin;
  o.view_ymax = ctx->view_ymax;
  o.view_py = ctx->view_py;
  o.view_aux = ctx->view_aux;
  o.label_scale = ctx->label_scale;
  o.entry_line_style = ctx->entry_line_style[slot];
  o.entry_colour = ctx->entry_colour[slot];
  o.entry_line_width = ctx->entry_line_width[slot];
  o.entry_fill_style = ctx->entry_fill_style[slot];
  o.entry_fill_colour = ctx->entry_fill_colour[slot];
  o.entry_symbol = ctx->entry_symbol[slot];
  o.entry_labels = ctx->entry_labels[slot];
  o.entry_label_colour = ctx->entry_label_colour[slot];
  o.entry_list = ctx->entry_list[slot];
  return slot;
}

KRV_API int Image_Entry_Objects(HWND hwnd, const char* name, int mode, const char* list_path) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  const int slot = krv::display::FindEntryByName(name);
  if (slot < 0 || GIS_Entry_Table[slot].type != 'V' || mode < SELECT_REPLACE || mode > SELECT_REMOVE)
    return krv::kErrBadParam;
  VEC_NAME names{};
  int rc = VEC_FILES(&names, GIS_Entry_Table[slot].path);
  if (rc < 0) return rc;
  // The object list is made at the first selection call for this entry and reused by later ones.
  if (ctx->entry_list[slot] == 0) {
    rc = MakeObjectList(ctx, slot, names);
    if (rc < 0) return rc;
  }
  if (ctx->entry_list[slot] == -1 && (mode == SELECT_REPLACE || mode == SELECT_REMOVE)) return 0;
  rc = WalkSelection(ctx, names, mode, list_path, SelectionListPath(ctx->entry_list_file[slot]));
  if (rc < 0) return rc;
  // Set only after a complete walk; after an error the earlier state is kept. A positive value
  // makes DrawVectorSet show the selection at later renders.
  ctx->entry_list[slot] = static_cast<std::int8_t>(rc == 1 ? 1 : -1);
  return 0;
}

// Layers come from the caller's table but their settings from the context, matched by slot, so
// both must use the same slot order.
KRV_API int GIS_DISP(IMAGE_CONTEXT* ctx, GIS_HEAD* /*head*/, GIS_ENTRY* table) {
  if (ctx == nullptr || ctx->hwnd == nullptr) return krv::kErrBadWindow;
  if (table == nullptr) return krv::kErrBadParam;
  return Render(ctx, [&](void* work) { return RenderLayers(ctx, table, work); });
}

// Draws a single shown KIF image within the given limits, without its labels or the other layers.
KRV_API int IMAGE_DISP(IMAGE_CONTEXT* ctx, int entry, double xmin, double xmax, double ymin, double ymax) {
  if (ctx == nullptr || ctx->hwnd == nullptr) return krv::kErrBadWindow;
  if (entry < 0 || entry >= GIS_MAX_ENTRIES) return krv::kErrBadParam;
  // Taken as a copy, so the render does not depend on later changes to the global table.
  const GIS_ENTRY e = GIS_Entry_Table[entry];
  if (ctx->entry_shown[entry] == 0 || e.type != 'I') return krv::kErrBadParam;
  return Render(ctx, [&](void* work) { return DrawKif(ctx, e, entry, work, xmin, xmax, ymin, ymax); });
}

}  // extern "C"
