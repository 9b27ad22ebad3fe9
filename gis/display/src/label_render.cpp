// Drawing the labels of label files into image windows.
#include "gis/display/label_render.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/display/primitives.h"
#include "gis/display/src/display_internal.h"
#include "gis/display/src/vector_files.h"
#include "gis/vector/vec_open.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"

namespace {

using namespace krv::display;

constexpr int kScreenOnly = 0x1000000;

// The pixel boxes of the numeric labels drawn so far, found through a grid
// of square cells so that a new box is tested only against its neighbours.
class BoxList {
 public:
  // True when the box overlaps one in the list.
  bool Overlaps(const RECT& r) const {
    for (int idx : large_)
      if (Meet(boxes_[static_cast<std::size_t>(idx)], r)) return true;
    if (Cells(r) > kMaxCells) {
      for (const RECT& b : boxes_)
        if (Meet(b, r)) return true;
      return false;
    }
    for (long long cy = Cell(r.top); cy <= Cell(r.bottom); ++cy)
      for (long long cx = Cell(r.left); cx <= Cell(r.right); ++cx) {
        const auto it = cells_.find(Key(cx, cy));
        if (it == cells_.end()) continue;
        for (int idx : it->second)
          if (Meet(boxes_[static_cast<std::size_t>(idx)], r)) return true;
      }
    return false;
  }
  // Adds the box; false when memory runs out.
  bool Add(const RECT& r) {
    try {
      if (boxes_.size() == boxes_.capacity()) boxes_.reserve(boxes_.size() + 1024);
      const int idx = static_cast<int>(boxes_.size());
      boxes_.push_back(r);
      if (Cells(r) > kMaxCells) {
        large_.push_back(idx);
        return true;
      }
      for (long long cy = Cell(r.top); cy <= Cell(r.bottom); ++cy)
        for (long long cx = Cell(r.left); cx <= Cell(r.right); ++cx) cells_[Key(cx, cy)].push_back(idx);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

 private:
  static constexpr int kShift = 6;  // cells of 64 x 64 pixels
  static constexpr long long kMaxCells = 256;
  static long long Cell(LONG v) { return static_cast<long long>(v) >> kShift; }
  static long long Key(long long cx, long long cy) { return (cx << 32) ^ (cy & 0xFFFFFFFF); }
  static long long Cells(const RECT& r) {
    return (Cell(r.right) - Cell(r.left) + 1) * (Cell(r.bottom) - Cell(r.top) + 1);
  }
  static bool Meet(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }
  std::vector<RECT> boxes_;
  std::vector<int> large_;  // boxes spanning too many cells, tested one by one
  std::unordered_map<long long, std::vector<int>> cells_;
};

// Text alignment of the label flags: left unless centre or right (left
// wins), top unless baseline or bottom (top wins).
UINT Alignment(std::int32_t flags) {
  UINT h = TA_LEFT, v = TA_TOP;
  if ((flags & TEXT_ALIGN_LEFT) == 0 && (flags & TEXT_ALIGN_CENTRE) != 0) h = TA_CENTER;
  else if ((flags & (TEXT_ALIGN_LEFT | TEXT_ALIGN_CENTRE)) == 0 && (flags & TEXT_ALIGN_RIGHT) != 0) h = TA_RIGHT;
  if ((flags & TEXT_ALIGN_TOP) == 0 && (flags & TEXT_ALIGN_BASELINE) != 0) v = TA_BASELINE;
  else if ((flags & (TEXT_ALIGN_TOP | TEXT_ALIGN_BASELINE)) == 0 && (flags & TEXT_ALIGN_BOTTOM) != 0) v = TA_BOTTOM;
  return h | v;
}

// The value of a numeric label's text as a C library's atof reads it.
float NumberOf(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  if (*text == '+') ++text;
  double v = 0;
  std::from_chars(text, text + std::strlen(text), v);
  return static_cast<float>(v);
}

// What a call of the three renderers keeps from label to label: the window
// DC and the off-screen bitmap's (stock font selected, background
// transparent, both put back at the end) and the last straight label's font.
class LabelCall {
 public:
  LabelCall(IMAGE_CONTEXT* ctx, bool reuse_fonts) : ctx_(ctx), dc_(ctx, true), reuse_(reuse_fonts) {
    for (int k = 0; k < 2; ++k)
      if (Dc(k) != nullptr) {
        old_font_[k] = SelectObject(Dc(k), GetStockObject(SYSTEM_FONT));
        SetBkMode(Dc(k), TRANSPARENT);
      }
  }
  ~LabelCall() {
    for (int k = 0; k < 2; ++k)
      if (Dc(k) != nullptr) {
        SetBkMode(Dc(k), OPAQUE);
        SelectObject(Dc(k), old_font_[k]);
      }
    DropFont();
  }
  LabelCall(const LabelCall&) = delete;
  LabelCall& operator=(const LabelCall&) = delete;

  bool ok() const { return dc_.window() != nullptr; }
  BoxList& boxes() { return boxes_; }

  // Lays out one label (anchor in the view, text and size checked) in the
  // colour word `colour`. numeric: honour the numeric flag; boxes: test
  // numeric labels for overlap. 0, -81, -3, -6 (arc about its anchor),
  // -1/-2.
  int Draw(VL_HEAD& lab, const char* text, int colour, bool numeric, bool boxes);

 private:
  HDC Dc(int k) const { return k == 0 ? dc_.window() : dc_.cache(); }
  void DropFont() {
    if (font_ == nullptr) return;
    for (int k = 0; k < 2; ++k)
      if (Dc(k) != nullptr) SelectObject(Dc(k), GetStockObject(SYSTEM_FONT));
    DeleteObject(font_);
    font_ = nullptr;
  }
  int Straight(VL_HEAD& lab, const char* text, int n, bool to_cache, bool numeric, bool boxes);
  int Numeric(const POINT& at, const char* text, bool to_cache, bool boxes);

  IMAGE_CONTEXT* ctx_;
  DrawTargets dc_;
  bool reuse_;
  HGDIOBJ old_font_[2] = {};
  HFONT font_ = nullptr;
  LOGFONT made_{};
  BoxList boxes_;
};

int LabelCall::Draw(VL_HEAD& lab, const char* text, int colour, bool numeric, bool boxes) {
  const int n = static_cast<int>(std::strlen(text));
  lab.colour = colour;
  const bool to_cache = (colour & kScreenOnly) == 0;
  if ((lab.flags & LABEL_ARC) != 0) {
    DropFont();
    if (lab.x == lab.cx && lab.y == lab.cy) return krv::kErrBadParam;
    const int r = IMAGE_TEXT(ctx_, &lab, text);
    // The primitive lifts the clip rectangle off the bitmap and leaves the
    // background opaque when it is done; the labels after it in this call
    // are drawn on a transparent background as well.
    if (Dc(1) != nullptr) {
      HRGN clip = CreateRectRgn(ctx_->clip_x0, ctx_->clip_y0, AddPixels(ctx_->clip_x1, 1), AddPixels(ctx_->clip_y1, 1));
      SelectClipRgn(Dc(1), clip);
      DeleteObject(clip);
    }
    for (int k = 0; k < 2; ++k)
      if (Dc(k) != nullptr) SetBkMode(Dc(k), TRANSPARENT);
    return r;
  }
  for (int k = 0; k < 2; ++k)
    if (Dc(k) != nullptr && (k == 0 || to_cache)) SetTextColor(Dc(k), static_cast<COLORREF>(colour) & 0xFFFFFF);
  const int r = Straight(lab, text, n, to_cache, numeric && (lab.flags & LABEL_NUMERIC) != 0, boxes);
  if (!reuse_ || (lab.flags & LABEL_FIT) != 0) DropFont();
  return r;
}

int LabelCall::Straight(VL_HEAD& lab, const char* text, int n, bool to_cache, bool numeric, bool boxes) {
  double size = lab.height, angle = lab.angle, tilt = lab.slant, dist = 0;
  const bool scaled = (lab.flags & LABEL_SCALED) != 0;
  const bool fit = !scaled && (lab.flags & LABEL_FIT) != 0;
  std::int32_t flags = lab.flags;
  if (scaled) {
    size *= ctx_->label_scale;
  } else if (fit) {
    const double dx = lab.x2 - lab.x, dy = lab.y2 - lab.y;
    dist = std::sqrt(dx * dx + dy * dy);
    size = dist / n;
    flags = (flags & ~(TEXT_ALIGN_CENTRE | TEXT_ALIGN_RIGHT)) | TEXT_ALIGN_LEFT;
    angle = std::atan2(dy, dx) * 57.29578;
    tilt = 0;
  }
  // The font this label asks for; the one made last serves again when it
  // is the same.
  LOGFONT lf{};
  lf.lfHeight = -SaturatedPixel(std::ceil(size / ctx_->view_py));
  lf.lfEscapement = SaturatedPixel(angle * 10);
  lf.lfOrientation = AddPixels(lf.lfEscapement, SaturatedPixel(tilt * 10));
  lf.lfWeight = lab.fontWeight;
  lf.lfItalic = lab.fontStyle & 1;
  lf.lfUnderline = (lab.fontStyle >> 1) & 1;
  lf.lfStrikeOut = (lab.fontStyle >> 2) & 1;
  lf.lfCharSet = lab.fontCharset;
  lf.lfOutPrecision = 7;
  lf.lfClipPrecision = 16;
  lf.lfQuality = 1;
  lf.lfPitchAndFamily = lab.fontPitchFamily;
  for (int i = 0; i < LF_FACESIZE - 1 && lab.font[i] != '\0'; ++i) lf.lfFaceName[i] = lab.font[i];
  if (font_ == nullptr || std::memcmp(&lf, &made_, sizeof lf) != 0) {
    DropFont();
    font_ = CreateFontIndirect(&lf);
    if (font_ == nullptr) return krv::kErrFontFile;
    made_ = lf;
  }
  HDC window = Dc(0), cache = to_cache ? Dc(1) : nullptr;
  for (HDC t : {window, cache})
    if (t != nullptr) SelectObject(t, font_);
  const POINT at = MapToPixel(ctx_, lab.x, lab.y);
  if (numeric) return Numeric(at, text, to_cache, boxes);
  int extra = 0;
  if (fit) {
    // Widen the spacing until the text spans the distance and keep one
    // pixel less than the first that did; a spacing wider than the window
    // shows nothing more.
    const int max_extra = std::max(ctx_->width, ctx_->height);
    SIZE ext{};
    while (extra <= max_extra && GetTextExtentPoint32(window, text, n, &ext) &&
           std::hypot(ext.cx * ctx_->view_px, ext.cy * ctx_->view_py) < dist)
      SetTextCharacterExtra(window, ++extra);
    if (extra > 0) --extra;
  }
  for (HDC t : {window, cache}) {
    if (t == nullptr) continue;
    SetTextCharacterExtra(t, extra);
    SetTextAlign(t, Alignment(flags));
    TextOut(t, at.x, at.y, text, n);
    SetTextCharacterExtra(t, 0);
  }
  return 0;
}

// A number with one decimal, its point centred on the anchor.
int LabelCall::Numeric(const POINT& at, const char* text, bool to_cache, bool boxes) {
  char printed[64];
  std::snprintf(printed, sizeof printed, "%#.1f", static_cast<double>(NumberOf(text)));
  const char* point = std::strchr(printed, '.');
  const int left_n = point != nullptr ? static_cast<int>(point - printed) + 1 : static_cast<int>(std::strlen(printed));
  const char* right = printed + left_n;
  const int right_n = static_cast<int>(std::strlen(right));
  HDC window = Dc(0);
  SIZE dot{}, left_ext{}, right_ext{};
  GetTextExtentPoint32(window, ".", 1, &dot);
  GetTextExtentPoint32(window, printed, left_n, &left_ext);
  GetTextExtentPoint32(window, right, right_n, &right_ext);
  const int x = AddPixels(at.x, dot.cx / 2);
  if (boxes) {
    const RECT box{AddPixels(x, -left_ext.cx), AddPixels(at.y, -right_ext.cy), AddPixels(x, right_ext.cx), at.y};
    if (boxes_.Overlaps(box)) return 0;
    if (!boxes_.Add(box)) return krv::kErrNoMemory;
  }
  for (HDC t : {window, to_cache ? Dc(1) : nullptr}) {
    if (t == nullptr) continue;
    SetTextAlign(t, TA_RIGHT | TA_BASELINE);
    TextOut(t, x, at.y, printed, left_n);
    SetTextAlign(t, TA_LEFT | TA_BASELINE);
    TextOut(t, x, at.y, right, right_n);
  }
  return 0;
}

int LabelColour(int arg, std::int32_t own) {
  if (arg > 0) return arg;
  if (arg == -2) return own | kScreenOnly;
  return own;
}

bool Drawable(int colour) { return (static_cast<std::uint32_t>(colour) & ~0x1FFFFFFu) == 0; }

// One label read from the file: its head, its text and whether it is to be
// drawn at all.
struct LabelRecord {
  VL_HEAD head{};
  char text[vec::kLabelTextMax + 1] = {};
  bool in_view = false;
  bool has_text = false;   // a text length above 0 that the record holds
  bool sized = false;      // a size above 0
};

// Reads the head at offset, and the text when the anchor lies in the view
// and the text length and size are usable. 0 or -52.
int ReadLabel(const IMAGE_CONTEXT* ctx, int fd, std::int64_t at, LabelRecord& out) {
  out.head = VL_HEAD{};
  if (ReadBytesAt(fd, at, &out.head, vec::kLabelHeadBytes) != 0) return krv::kErrLabelIo;
  const VL_HEAD& h = out.head;
  out.in_view = HasView(ctx) && h.x >= ctx->view_xmin && h.x <= ctx->view_xmax && h.y >= ctx->view_ymin &&
                h.y <= ctx->view_ymax;
  // A text longer than its record (or than any label holds) is not read.
  out.has_text = h.text > 0 && h.text <= vec::kLabelTextMax && h.text <= h.record - vec::kLabelHeadBytes;
  out.sized = h.height > 0;
  out.text[0] = '\0';
  if (!out.in_view || !out.has_text || !out.sized) return 0;
  if (ReadBytesAt(fd, at + vec::kLabelHeadBytes, out.text, h.text) != 0) return krv::kErrLabelIo;
  out.text[h.text] = '\0';
  if (out.text[0] == '\0') out.has_text = false;
  return 0;
}

// The frame of the three renderers: window check, drawing targets, the
// label file opened and checked.
struct LabelFile {
  OpenFile file;
  VEC_HEAD head{};
  int Open(const char* path) {
    file.reset(OpenVectorFile(path, VecKind::kLabels, &head));
    return file.get() < 0 ? file.get() : 0;
  }
};

}  // namespace

extern "C" {

KRV_API int VLB_DISP(IMAGE_CONTEXT* ctx, const char* labelPath, int colour) {
  if (ctx == nullptr || ctx->hwnd == nullptr) return krv::kErrBadWindow;
  LabelCall call(ctx, true);
  if (!call.ok()) return krv::kErrImageContext;
  LabelFile labels;
  const int r = labels.Open(labelPath);
  if (r != 0) return r;
  ReadAhead ahead(labels.file.get());
  LabelRecord lab;
  return WalkRecords(ctx, labels.head, 4, vec::kLabelHeadBytes, krv::kErrLabelIo, labels.file.get(),
                     [&](std::int32_t at) {
                       const int e = ReadLabel(ctx, labels.file.get(), at, lab);
                       if (e != 0) return e;
                       const int c = LabelColour(colour, lab.head.colour);
                       if (!lab.in_view || !lab.has_text || !lab.sized || !Drawable(c)) return 0;
                       const int d = call.Draw(lab.head, lab.text, c, true, true);
                       return d == krv::kErrBadParam ? 0 : d;
                     });
}

KRV_API int VO_LABL(IMAGE_CONTEXT* ctx, int colour, VEC_NAME* names, int id) {
  if (ctx == nullptr || ctx->hwnd == nullptr) return krv::kErrBadWindow;
  LabelCall call(ctx, false);
  if (!call.ok()) return krv::kErrImageContext;
  if (names == nullptr) return krv::kErrObjectOpen;
  VEC_HEAD head;
  OpenFile objects(OpenVectorFile(names->objectPath, VecKind::kObjects, &head));
  if (objects.get() < 0) return objects.get();
  ReadAhead ahead(objects.get());
  ObjectRecord rec;
  bool found = false;
  int r = WalkRecords(ctx, head, 4, vec::kObjectHeadBytes, krv::kErrObjectIo, objects.get(), [&](std::int32_t at) {
    std::int32_t words[3];
    if (ReadBytesAt(objects.get(), at, words, sizeof words) != 0) return krv::kErrObjectIo;
    if (words[2] != id) return 0;
    found = true;
    const int e = rec.Read(objects.get(), at);
    return e != 0 ? e : 1;
  });
  if (r != 0 || !found) return r;
  std::int32_t count = 0;
  r = rec.LabelCount(&count);
  if (r != 0 || count <= 0) return r;
  LabelFile labels;
  r = labels.Open(names->labelPath);
  if (r != 0) return r;
  LabelRecord lab;
  for (std::int32_t i = 0; i < count; ++i) {
    const int stop = STOPIT(ctx);
    if (stop != 0) return stop;
    std::int32_t at = 0, length = 0;
    r = rec.LabelRef(i, &at, &length);
    if (r != 0) return r;
    r = ReadLabel(ctx, labels.file.get(), at, lab);
    if (r != 0) return r;
    const int c = LabelColour(colour, lab.head.colour);
    if (!lab.in_view || !Drawable(c)) continue;
    if (lab.head.text <= 0 || !lab.sized) return 0;
    if (!lab.has_text) continue;
    r = call.Draw(lab.head, lab.text, c, false, false);
    if (r < 0 && r != krv::kErrBadParam) return r;
  }
  return 0;
}

KRV_API int VL_DRAW(IMAGE_CONTEXT* ctx, int colour, const char* labelPath, int number) {
  if (ctx == nullptr || ctx->hwnd == nullptr) return krv::kErrBadWindow;
  LabelCall call(ctx, false);
  if (!call.ok()) return krv::kErrImageContext;
  LabelFile labels;
  const int r = labels.Open(labelPath);
  if (r != 0) return r;
  if (number < 1) return krv::kErrBadParam;
  ReadAhead ahead(labels.file.get());
  int seen = 0;
  std::int32_t found = -1;
  const int w = WalkRecords(ctx, labels.head, 4, vec::kLabelHeadBytes, krv::kErrLabelIo, labels.file.get(),
                            [&](std::int32_t at) {
                              if (++seen < number) return 0;
                              found = at;
                              return 1;
                            });
  if (w != 0) return w;
  if (found < 0) return krv::kErrBadParam;
  LabelRecord lab;
  const int e = ReadLabel(ctx, labels.file.get(), found, lab);
  if (e != 0) return e;
  const int c = LabelColour(colour, lab.head.colour);
  if (!lab.in_view || !lab.has_text || !lab.sized || !Drawable(c)) return krv::kErrBadParam;
  return call.Draw(lab.head, lab.text, c, true, false);
}

}  // extern "C"
