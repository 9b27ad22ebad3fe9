// Fonts and text: TextOut, ExtTextOut, DrawText, extents, metrics, the log.
#include <cmath>
#include <cstring>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/gdi/colour.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/text.h"

using namespace plat::gdi;

namespace {

// A plain QCoreApplication fails the cast just as a missing application does. Font metrics need
// the GUI application, so callers test this before they measure or draw.
bool FontsReady() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The families that stand in for the faces programs ask for, with the
// Debian packages that install them. The classic dialog faces are drawn in
// DejaVu Sans too: a dialog's base units follow its font, and DejaVu Sans at
// 8 points (11 pixels) gives units of 7 x 13 pixels in which every text of
// the suite's dialog templates fits its control. (Liberation Sans, with
// Arial's widths, gives 6 x 12, and the unit choices of the projection
// pages, among others, do not fit.)
constexpr plat::FontSubstitute kSans{"DejaVu Sans", "fonts-dejavu-core"};
constexpr plat::FontSubstitute kSerif{"DejaVu Serif", "fonts-dejavu-core"};
constexpr plat::FontSubstitute kMono{"DejaVu Sans Mono", "fonts-dejavu-core"};

// The keys must stay in lower case without outer blanks: KnownSubstitute trims and lowers the
// wanted name before comparing, so a key with a capital would never match.
const struct {
  const char* face;
  plat::FontSubstitute substitute;
} kFaces[] = {
    {"ms sans serif", kSans},   {"microsoft sans serif", kSans}, {"ms shell dlg", kSans},
    {"ms shell dlg 2", kSans},  {"tahoma", kSans},               {"arial", kSans},
    {"helvetica", kSans},       {"system", kSans},               {"verdana", kSans},
    {"times new roman", kSerif}, {"times", kSerif},              {"ms serif", kSerif},
    {"courier new", kMono},     {"courier", kMono},              {"fixedsys", kMono},
    {"terminal", kMono},        {"lucida console", kMono},
};

// Tries the table first, then the face name as given. The family and pitch bits decide only when
// the name is empty or blank.
QString Family(const LOGFONT& lf) {
  if (const plat::FontSubstitute* known = plat::KnownSubstitute(lf.lfFaceName))
    return QString::fromLatin1(known->family);
  const QString face = QString::fromLatin1(lf.lfFaceName).trimmed();
  if (!face.isEmpty()) return face;
  // The high four bits hold the family and the low two the pitch, so each is masked out before it
  // is compared.
  BYTE family = lf.lfPitchAndFamily & 0xF0;
  if (family == FF_ROMAN) return QString::fromLatin1(kSerif.family);
  if (family == FF_MODERN || (lf.lfPitchAndFamily & 3) == FIXED_PITCH) return QString::fromLatin1(kMono.family);
  return QString::fromLatin1(kSans.family);
}

}  // namespace

namespace plat::gdi {

// Builds the Qt font from the LOGFONT on first use and hands out the same object afterwards.
// call_once lets several threads ask at the same time; a later change to lf would not reach the
// finished font.
const QFont& FontObj::font() {
  std::call_once(made, [this] {
    QFont f;
    f.setFamilies({Family(lf), QStringLiteral("DejaVu Sans")});
    f.setStyleStrategy(lf.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias : QFont::PreferDefault);
    // A weight of zero or less means "don't care" and becomes 400; others are held to the 1 to
    // 1000 that Qt accepts.
    f.setWeight(static_cast<QFont::Weight>(lf.lfWeight > 0 ? std::clamp<LONG>(lf.lfWeight, 1, 1000) : 400));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // Negative heights are character heights (the em); positive ones are
    // cell heights (ascent + descent), scaled from the face's proportions.
    int px;
    if (lf.lfHeight < 0) {
      px = -lf.lfHeight;
    } else {
      // A height of 0 asks for a default size, here a cell of 16 pixels.
      int cell = lf.lfHeight > 0 ? lf.lfHeight : 16;
      QFont probe = f;
      // Measuring at 1000 pixels keeps rounding small. If ascent plus descent come to 1250 there,
      // a cell of 16 gives 16 * 1000 / 1250 = 12.8, so 13 pixels.
      probe.setPixelSize(1000);
      QFontMetricsF m(probe);
      px = static_cast<int>(std::lround(cell * 1000.0 / (m.ascent() + m.descent())));
    }
    f.setPixelSize(std::max(px, 1));
    // The stretch is a percentage of the natural width, so it can be worked out only after the
    // pixel size is set. With an average width of 8, an lfWidth of 6 gives 75.
    if (lf.lfWidth > 0) {
      QFontMetricsF m(f);
      double avg = m.averageCharWidth();
      if (avg > 0) f.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * lf.lfWidth / avg)), 1, 4000));
    }
    qfont = f;
  });
  return qfont;
}

}  // namespace plat::gdi

namespace {

struct Metrics {
  int ascent, descent, width;
};

// The font as drawn by a context, with its character extra.
QFont DrawFont(DcObj& dc) {
  // Works on a copy, because the shared font must not take on one context's character extra.
  QFont f = dc.st.font->font();
  if (dc.st.extra) f.setLetterSpacing(QFont::AbsoluteSpacing, dc.st.extra);
  return f;
}

// Measures with the plain font and adds the extra once per character, the last one included: five
// characters with an extra of 2 are 10 pixels wider. Using DrawFont here would count the extra
// twice.
Metrics Measure(DcObj& dc, const QString& s) {
  QFontMetrics m(dc.st.font->font());
  return {m.ascent(), m.descent(), m.horizontalAdvance(s) + dc.st.extra * static_cast<int>(s.size())};
}

// Draws one run of text in device pixels. The text's origin (left end of
// the baseline) is at `origin`, turned by the font's escapement.
void PaintRun(DcObj& dc, const Canvas& c, const ClipArea& clip, QPointF origin, double angle,
              const QString& s, const Metrics& m, bool opaque, const int* dx) {
  // Device y grows downwards while the angle turns counterclockwise, hence the minus before u * sn
  // below. At 90 degrees the point u = 10, v = 0 lies 10 pixels straight above the origin.
  double rad = angle * M_PI / 180.0, cs = std::cos(rad), sn = std::sin(rad);
  // Screen position of a point (u along the baseline, v downwards from it).
  auto at = [&](double u, double v) { return QPointF(origin.x() + u * cs + v * sn, origin.y() - u * sn + v * cs); };
  // The corners run round the box in order, as the polygon fill below needs.
  QPointF corners[4] = {at(0, -m.ascent), at(m.width, -m.ascent), at(m.width, m.descent), at(0, m.descent)};
  // The background is filled as a polygon so that it turns with the text, and before the glyphs so
  // that it does not cover them.
  if (opaque) {
    POINT pts[4];
    for (int i = 0; i < 4; ++i)
      pts[i] = POINT{static_cast<LONG>(std::lround(corners[i].x())), static_cast<LONG>(std::lround(corners[i].y()))};
    int four = 4;
    FillRegion(c, clip, PolygonRegion(pts, &four, 1, ALTERNATE, RowRange{clip.bounds.top, clip.bounds.bottom}),
               SolidInk(dc.st.bk, c.mono), R2_COPYPEN);
  }
  double minx = corners[0].x(), maxx = minx, miny = corners[0].y(), maxy = miny;
  for (const QPointF& q : corners) {
    minx = std::min(minx, q.x());
    maxx = std::max(maxx, q.x());
    miny = std::min(miny, q.y());
    maxy = std::max(maxy, q.y());
  }
  int pad = m.ascent / 2 + 2;  // italic overhang, underline
  // The glyph image covers just the padded box cut to the clip bounds, so long text that is mostly
  // out of sight costs little memory.
  int x0 = std::max(static_cast<int>(std::floor(minx)) - pad, static_cast<int>(clip.bounds.left));
  int x1 = std::min(static_cast<int>(std::ceil(maxx)) + pad, static_cast<int>(clip.bounds.right));
  int y0 = std::max(static_cast<int>(std::floor(miny)) - pad, static_cast<int>(clip.bounds.top));
  int y1 = std::min(static_cast<int>(std::ceil(maxy)) + pad, static_cast<int>(clip.bounds.bottom));
  // An empty text or one outside the clip stops here, after its background has been filled.
  if (x0 >= x1 || y0 >= y1 || s.isEmpty()) return;
  QImage img(x1 - x0, y1 - y0, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents, and leftover alpha would show up as ink.
  img.fill(0);
  {
    // The inner scope ends the painter before the image's pixels are read.
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, !c.mono);
    p.setFont(DrawFont(dc));
    // The pen colour does not matter as long as it is opaque: only the alpha is read back, as
    // coverage, and the real text colour comes in at BlendMask.
    p.setPen(QColor(255, 255, 255));
    p.translate(origin.x() - x0, origin.y() - y0);
    // QPainter turns clockwise for positive angles, so the sign is reversed. The translation comes
    // first, which makes the text turn about its own origin.
    p.rotate(-angle);
    if (dx) {
      // Caller-given advances, one per character.
      int at = 0;
      // Each character is drawn by itself at the sum of the advances before it: advances of 5, 7
      // and 6 put three characters at 0, 5 and 12.
      for (qsizetype i = 0; i < s.size(); ++i) {
        p.drawText(QPointF(at, 0), QString(s[i]));
        at += dx[i];
      }
    } else {
      p.drawText(QPointF(0, 0), s);
    }
  }
  Mask mk;
  mk.x = x0;
  mk.y = y0;
  mk.w = img.width();
  mk.h = img.height();
  mk.cov.resize(static_cast<size_t>(mk.w) * mk.h);
  for (int y = 0; y < mk.h; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
    for (int x = 0; x < mk.w; ++x) mk.cov[static_cast<size_t>(y) * mk.w + x] = static_cast<std::uint8_t>(line[x] >> 24);
  }
  BlendMask(c, clip, mk, PixelFor(dc.st.text, c.mono));
}

// Takes a snapshot of the context's text state, so later changes to the context do not alter
// entries already logged.
void Log(DcObj& dc, const char* call, std::string text, int x, int y, UINT options, const RECT* rect) {
  if (!dc.logging) return;
  plat::TextLogEntry e;
  e.call = call;
  e.text = std::move(text);
  e.x = x;
  e.y = y;
  e.align = dc.st.align;
  e.font = dc.st.font->lf;
  e.charExtra = dc.st.extra;
  e.textColour = dc.st.text;
  e.bkColour = dc.st.bk;
  e.bkMode = dc.st.bkMode;
  e.options = options;
  if (rect) e.rect = *rect;
  dc.log.push_back(std::move(e));
}

// Text at a reference point (logical), aligned as the context says.
BOOL Output(HDC hdc, const char* call, int x, int y, UINT options, const RECT* rect, const char* text,
            int length, const int* dx = nullptr) {
  DcObj* dc = Dc(hdc);
  // A null text is accepted only together with a length of 0.
  if (!dc || (!text && length > 0) || length < 0) return FALSE;
  bool updateCp = (dc->st.align & TA_UPDATECP) != 0;
  if (updateCp) {
    // With TA_UPDATECP the current position replaces the caller's coordinates, and it is also what
    // the log shows.
    x = dc->st.cur.x;
    y = dc->st.cur.y;
  }
  Log(*dc, call, std::string(text ? text : "", static_cast<size_t>(length)), x, y, options, rect);
  // This test stands after the logging, so without a GUI application the call fails but is still
  // recorded.
  if (!FontsReady()) return FALSE;
  QString s = FromCp1252(text, length);
  Metrics m = Measure(*dc, s);
  if (dx) {
    // The caller's advances replace the measured width, character extra included; alignment and
    // the current position then follow their sum.
    m.width = 0;
    for (int i = 0; i < length; ++i) m.width += dx[i];
  }
  Drawing d(dc);
  if (options & ETO_OPAQUE && rect) {
    POINT a = d.dev(rect->left, rect->top), b = d.dev(rect->right, rect->bottom);
    FillRegion(d.c, d.clip, Region::Rect(a.x, a.y, b.x, b.y), SolidInk(dc->st.bk, d.c.mono), R2_COPYPEN);
  }
  // Declared outside the branch because clip.rgn points to it until PaintRun has returned.
  Region clipped;
  ClipArea clip = d.clip;
  if (options & ETO_CLIPPED && rect) {
    POINT a = d.dev(rect->left, rect->top), b = d.dev(rect->right, rect->bottom);
    // A context without a clip region is limited by its canvas alone, so the whole canvas stands
    // in for the region.
    Region vis = dc->st.clip ? *dc->st.clip : Region::Rect(0, 0, d.c.w, d.c.h);
    clipped = Region::Combine(vis, Region::Rect(a.x, a.y, b.x, b.y), RGN_AND);
    clip.rgn = &clipped;
    // The bounds shrink along with the region, since PaintRun sizes its glyph image from them.
    clip.bounds = RECT{std::max(a.x, clip.bounds.left), std::max(a.y, clip.bounds.top),
                       std::min(b.x, clip.bounds.right), std::min(b.y, clip.bounds.bottom)};
  }
  // The TA_ values are not independent bits: TA_CENTER contains the bit of TA_RIGHT, and
  // TA_BASELINE that of TA_BOTTOM. The masked value is therefore compared as a whole.
  UINT h = dc->st.align & (TA_CENTER | TA_RIGHT);
  UINT v = dc->st.align & TA_BASELINE;
  // Centred text starts half its width (rounded down) to the left, on a
  // whole pixel.
  double u = h == TA_CENTER ? -(m.width / 2) : h == TA_RIGHT ? -m.width : 0;
  // Distance from the reference point down to the baseline: the ascent for top alignment, minus
  // the descent for bottom alignment.
  double down = v == TA_BASELINE ? 0 : v == TA_BOTTOM ? -m.descent : m.ascent;
  double angle = dc->st.font->lf.lfEscapement / 10.0, rad = angle * M_PI / 180.0;
  POINT ref = d.dev(x, y);
  // Turns both offsets with the text. Unturned, right-aligned at the top, with width 30 and ascent
  // 12, a reference point of (100, 50) gives an origin of (70, 62).
  QPointF origin(ref.x + u * std::cos(rad) + down * std::sin(rad), ref.y - u * std::sin(rad) + down * std::cos(rad));
  // ETO_OPAQUE switches off the box that the background mode would draw behind the text.
  PaintRun(*dc, d.c, clip, origin, angle, s, m, dc->st.bkMode == OPAQUE && !(options & ETO_OPAQUE), dx);
  if (updateCp) {
    // Right-aligned text moves the position left, centred text leaves it alone, and left-aligned
    // text moves it right.
    if (h == TA_RIGHT) dc->st.cur.x -= m.width;
    else if (h != TA_CENTER) dc->st.cur.x += m.width;
  }
  return TRUE;
}

}  // namespace

BOOL TextOut(HDC dc, int x, int y, const char* text, int length) {
  return Output(dc, "TextOut", x, y, 0, nullptr, text, length);
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT length,
                const int* dx) {
  // A length beyond the range of int turns negative in the cast, and Output refuses it.
  return Output(dc, "ExtTextOut", x, y, options, rect, text, static_cast<int>(length), dx);
}

BOOL GetTextExtentPoint32(HDC hdc, const char* text, int length, SIZE* size) {
  DcObj* dc = Dc(hdc);
  if (!dc || !size || length < 0 || (!text && length > 0) || !FontsReady()) return FALSE;
  // An empty text gets width 0 but still the full line height.
  Metrics m = Measure(*dc, FromCp1252(text, length));
  *size = SIZE{m.width, m.ascent + m.descent};
  return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
  DcObj* dc = Dc(hdc);
  if (!dc || !tm || !FontsReady()) return FALSE;
  const QFont& f = dc->st.font->font();
  QFontMetrics m(f);
  const LOGFONT& lf = dc->st.font->lf;
  *tm = TEXTMETRIC{};
  tm->tmAscent = m.ascent();
  tm->tmDescent = m.descent();
  tm->tmHeight = m.ascent() + m.descent();
  // Internal leading is the part of the cell beyond the em: a height of 19 for a 16 pixel font
  // gives 3.
  tm->tmInternalLeading = std::max(0, tm->tmHeight - f.pixelSize());
  tm->tmExternalLeading = std::max(0, m.leading());
  tm->tmAveCharWidth = m.averageCharWidth();
  tm->tmMaxCharWidth = m.maxWidth();
  tm->tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic ? 1 : 0;
  tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  // QFontInfo describes the font that was really matched, not the one asked for.
  bool fixed = QFontInfo(f).fixedPitch();
  // Low bit set means a variable pitch font; 0x06 marks an outline font.
  tm->tmPitchAndFamily = static_cast<BYTE>((lf.lfPitchAndFamily & 0xF0) | 0x06 | (fixed ? 0 : 1));
  tm->tmCharSet = lf.lfCharSet;
  return TRUE;
}

int GetTextFace(HDC hdc, int size, char* face) {
  DcObj* dc = Dc(hdc);
  if (!dc) return 0;
  // Reports the name the font was created with, not the family that stands in for it.
  const char* name = dc->st.font->lf.lfFaceName;
  int n = static_cast<int>(std::strlen(name));
  // Without a buffer the result counts the terminator; the copying path below returns the count
  // without it.
  if (!face) return n + 1;
  if (size <= 0) return 0;
  // Keeps one byte for the terminator: "Tahoma" into a buffer of 4 gives "Tah" and returns 3.
  int k = std::min(n, size - 1);
  std::memcpy(face, name, static_cast<size_t>(k));
  face[k] = 0;
  return k;
}

namespace {

struct Line {
  std::string text;  // as drawn
  int underline = -1;  // index of the prefixed character, or -1
  int width = 0;
};

int Width(DcObj& dc, const std::string& s) {
  return Measure(dc, FromCp1252(s.data(), static_cast<int>(s.size()))).width;
}

// Removes '&' prefixes: "&&" is one ampersand, "&x" underlines x.
Line StripPrefix(const std::string& s, bool prefixes) {
  Line l;
  for (size_t i = 0; i < s.size(); ++i) {
    // "A&&B&C" becomes "A&BC" with underline 3. Only the first prefixed character is remembered,
    // and its index counts in the stripped text. A lone '&' at the end is dropped.
    if (prefixes && s[i] == '&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != '&' && l.underline < 0) l.underline = static_cast<int>(l.text.size());
    } else if (prefixes && s[i] == '&') {
      continue;
    }
    l.text.push_back(s[i]);
  }
  return l;
}

// Splits the text into paragraphs, wraps them if asked, and strips prefixes last, so that each
// line gets its own underline index.
std::vector<Line> LayOut(DcObj& dc, const std::string& all, UINT format, int maxWidth) {
  std::vector<std::string> paragraphs;
  if (format & DT_SINGLELINE) {
    paragraphs.push_back(all);
  } else {
    std::string cur;
    for (size_t i = 0; i < all.size(); ++i) {
      // Skips the first half of a CR LF pair so that it ends one paragraph, not two. A lone CR or
      // LF also ends one: "a\r\nb\rc" gives a, b and c.
      if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') continue;
      if (all[i] == '\n' || all[i] == '\r') {
        paragraphs.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(all[i]);
      }
    }
    // Pushed even when empty, so a text that ends in a line break has an empty last line, and an
    // empty text has one line.
    paragraphs.push_back(cur);
  }
  bool prefixes = !(format & DT_NOPREFIX);
  std::vector<Line> lines;
  for (const std::string& para : paragraphs) {
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      lines.push_back(StripPrefix(para, prefixes));
      continue;
    }
    // Greedy word wrap at blanks; a word wider than the line stays whole.
    std::string cur;
    size_t i = 0;
    // The bound includes the end position so that an empty paragraph still passes through once; i
    // then becomes size + 1 and the loop ends.
    while (i <= para.size()) {
      size_t end = para.find(' ', i);
      if (end == std::string::npos) end = para.size();
      std::string word = para.substr(i, end - i);
      std::string trial = cur.empty() ? word : cur + " " + word;
      // Measures without prefixes but keeps them in cur. With words 20 wide, blanks 5 and a limit
      // of 50, two words take 45 and stay together; a third would make 70 and starts a new line.
      if (!cur.empty() && Width(dc, StripPrefix(trial, prefixes).text) > maxWidth) {
        lines.push_back(StripPrefix(cur, prefixes));
        cur = word;
      } else {
        cur = trial;
      }
      i = end + 1;
    }
    lines.push_back(StripPrefix(cur, prefixes));
  }
  for (Line& l : lines) l.width = Width(dc, l.text);
  return lines;
}

}  // namespace

int DrawText(HDC hdc, const char* text, int length, RECT* rect, UINT format) {
  DcObj* dc = Dc(hdc);
  if (!dc || !rect || !text || !FontsReady()) return 0;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  std::string all(text, static_cast<size_t>(length));
  std::vector<Line> lines = LayOut(*dc, all, format, rect->right - rect->left);
  QFontMetrics fm(dc->st.font->font());
  int lineH = fm.ascent() + fm.descent();
  int total = lineH * static_cast<int>(lines.size());
  // Measuring ends here, with nothing drawn or logged and the rectangle's left and top unchanged.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int top = rect->top;
  // Vertical placement applies to single lines only. In a rectangle 30 high, a line of 14 starts 8
  // below the top.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - lineH) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - lineH;
  }
  UINT savedAlign = dc->st.align;
  // The loop works out top-left positions itself, so Output must not align them again or, through
  // TA_UPDATECP, replace them. An early return before the restore would leave the caller's
  // alignment changed.
  dc->st.align = TA_LEFT | TA_TOP;
  UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (rect->right - rect->left - l.width) / 2;
    else if (format & DT_RIGHT) x = rect->right - l.width;
    int y = top + static_cast<int>(i) * lineH;
    // The line is logged here with the DrawText format; logging is then off while Output runs, or
    // each line would be entered twice.
    bool saved = dc->logging;
    Log(*dc, "DrawText", l.text, x, y, format, rect);
    dc->logging = false;
    Output(hdc, "DrawText", x, y, options, rect, l.text.data(), static_cast<int>(l.text.size()));
    dc->logging = saved;
    if (l.underline >= 0) {
      // The prefixed character is underlined one pixel below the baseline.
      int from = Width(*dc, l.text.substr(0, static_cast<size_t>(l.underline)));
      // The widths of the text up to and including the character mark its two ends.
      int to = Width(*dc, l.text.substr(0, static_cast<size_t>(l.underline) + 1));
      Drawing d(dc);
      POINT a = d.dev(x + from, y + fm.ascent() + 1);
      // The measured width includes the extra after the character, which the underline must not
      // cover.
      POINT b = d.dev(x + to - dc->st.extra, y + fm.ascent() + 2);
      RECT r = rect ? *rect : RECT{};
      POINT ra = d.dev(r.left, r.top), rb = d.dev(r.right, r.bottom);
      Region line = Region::Rect(a.x, a.y, b.x, b.y);
      if (!(format & DT_NOCLIP)) line = Region::Combine(line, Region::Rect(ra.x, ra.y, rb.x, rb.y), RGN_AND);
      FillRegion(d.c, d.clip, line, SolidInk(dc->st.text, d.c.mono), R2_COPYPEN);
    }
  }
  dc->st.align = savedAlign;
  return total;
}

namespace plat {

const FontSubstitute* KnownSubstitute(const char* face) {
  if (!face) return nullptr;
  // Trimming and lowering the case make " Tahoma " find "tahoma". The result points into the
  // static table, so the caller need not free it.
  const QString wanted = QString::fromLatin1(face).trimmed().toLower();
  for (const auto& f : kFaces)
    if (wanted == QLatin1String(f.face)) return &f.substitute;
  return nullptr;
}

QFont QtFontOf(HFONT font) {
  auto obj = LookupAs<FontObj>(font, OBJ_FONT);
  return obj ? obj->font() : QFont();
}

void EnableTextLog(HDC hdc, bool on) {
  // Switching the log off keeps the entries collected so far; ClearTextLog removes them.
  if (DcObj* dc = Dc(hdc)) dc->logging = on;
}

std::vector<TextLogEntry> TextLog(HDC hdc) {
  DcObj* dc = Dc(hdc);
  return dc ? dc->log : std::vector<TextLogEntry>{};
}

void ClearTextLog(HDC hdc) {
  if (DcObj* dc = Dc(hdc)) dc->log.clear();
}

}  // namespace plat
