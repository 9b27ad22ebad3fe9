// Text output and measurement.
//
// Text is bytes in cp1252. Fonts come from fontconfig at 96 pixels per inch;
// the faces "Arial", "MS Sans Serif", "Microsoft Sans Serif", "MS Shell
// Dlg", "Tahoma", "Helvetica" and "System" map to DejaVu Sans, "Times New
// Roman" to DejaVu Serif, "Courier New" and "Courier" to DejaVu Sans Mono;
// other names are asked of fontconfig as they are. The font's escapement
// turns the baseline; alignment (TA_LEFT/CENTER/RIGHT, TA_TOP/BASELINE/
// BOTTOM) is taken in the turned frame. Character extra adds pixels after
// every character, in extents too. Text needs a QGuiApplication in the
// process (fonts come through Qt).
//
// A context can keep a log of its text output, so that tests check what was
// written where without looking at glyph pixels.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"

class QFont;

BOOL TextOut(HDC dc, int x, int y, const char* text, int length);
// ETO_OPAQUE fills the rectangle with the background colour first,
// ETO_CLIPPED keeps the text inside it; `dx`, when given, holds the advance
// of every character.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text,
                UINT length, const int* dx);
// Returns the height of the text drawn (or measured, with DT_CALCRECT, which
// also sets the rectangle's right and bottom); 0 on failure. A length of -1
// means a zero-terminated text.
int DrawText(HDC dc, const char* text, int length, RECT* rect, UINT format);
BOOL GetTextExtentPoint32(HDC dc, const char* text, int length, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
int GetTextFace(HDC dc, int size, char* face);

namespace plat {

// The family that a face name is drawn in, and the Debian package that
// installs it; null for a face the table does not name.
struct FontSubstitute {
  const char* family;
  const char* package;
};
const FontSubstitute* KnownSubstitute(const char* face);

// The Qt font that text in `font` is drawn with (the family its face maps
// to, the pixel size its height gives); the default font for a handle that
// is not a font.
QFont QtFontOf(HFONT font);

// One logged text output. Positions are the logical coordinates given to
// the call (DrawText: the reference point of each line it draws, taken with
// TA_LEFT | TA_TOP).
struct TextLogEntry {
  std::string call;  // "TextOut", "ExtTextOut" or "DrawText"
  std::string text;  // as drawn (DrawText: one entry per line, prefixes removed)
  int x = 0;
  int y = 0;
  UINT align = 0;
  LOGFONT font{};
  int charExtra = 0;
  COLORREF textColour = 0;
  COLORREF bkColour = 0;
  int bkMode = 0;
  UINT options = 0;  // ExtTextOut options or DrawText format
  RECT rect{};       // ExtTextOut / DrawText rectangle when given
};

void EnableTextLog(HDC dc, bool on);
std::vector<TextLogEntry> TextLog(HDC dc);
void ClearTextLog(HDC dc);

}  // namespace plat
