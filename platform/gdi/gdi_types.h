// Handles, records and constants of the drawing layer.
//
// Handles are opaque: a handle names a live drawing object of this layer and
// is never dereferenced by callers. HGDIOBJ accepts any of them, so that
// SelectObject and DeleteObject take pens, brushes, fonts, bitmaps, regions
// and palettes alike; callers cast the result of SelectObject back to the
// handle type they selected.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/win_types.h"

// The tag types are declared but not defined here, so each handle is a distinct pointer type:
// passing an HPEN where an HFONT is wanted fails to compile. HGDIOBJ, a plain void*, gives up that
// check, which is why results need a cast back.
struct HDC__;
using HDC = HDC__*;
using HGDIOBJ = void*;
struct HPEN__;
using HPEN = HPEN__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HRGN__;
using HRGN = HRGN__*;
struct HPALETTE__;
using HPALETTE = HPALETTE__*;

using LINEDDAPROC = void (*)(int x, int y, LPARAM data);

// Fonts. lfHeight > 0 asks for a character cell of that many pixels
// (ascent + descent); < 0 asks for a character height (cell without the
// internal leading) of -lfHeight pixels; 0 takes the default size.
// Escapement and orientation are in tenths of degrees, counter-clockwise.
inline constexpr int LF_FACESIZE = 32;
// Field order and widths are fixed by the assertion below: five 4-byte LONGs end at 20, eight
// BYTEs end at 28, and the 32-byte face name ends at 60.
struct LOGFONT {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // Room for 31 bytes of name and the terminating zero.
  char lfFaceName[LF_FACESIZE];
};
// Fails the build if LONG is not four bytes wide or a field is moved, as happens when LONG follows
// a 64-bit `long`.
static_assert(sizeof(LOGFONT) == 60 && offsetof(LOGFONT, lfItalic) == 20 &&
              offsetof(LOGFONT, lfFaceName) == 28);
using LOGFONTA = LOGFONT;

struct TEXTMETRIC {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  // The part of tmHeight that a negative lfHeight leaves out: a cell of 16 with an internal
  // leading of 3 has a character height of 13, requested as lfHeight -13.
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

struct LOGPEN {
  UINT lopnStyle;
  // A POINT although a pen has one width: by GDI convention x holds the width and y is ignored.
  POINT lopnWidth;
  COLORREF lopnColor;
};

// lbStyle decides how the other fields are read: lbColor matters to solid and hatched brushes, and
// lbHatch to hatched and pattern ones.
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // Pointer-sized because a bitmap handle must fit; a 32-bit field would cut it on a 64-bit build.
  std::uintptr_t lbHatch;  // hatch style, or the pattern bitmap's handle
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // Bytes from one row to the next, with rows padded to 16 bits: a monochrome row of 33 pixels
  // takes 6 bytes, not 5.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};

// Device-independent bitmaps: the 40-byte header and its colour table.
struct BITMAPINFOHEADER {
  // The size of this header, 40, which tells it from other header kinds.
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // > 0: rows bottom-up; < 0: rows top-down
  WORD biPlanes;
  // Also determines the row length, since DIB rows are padded to 32 bits, unlike the 16 bits of
  // BITMAP: three pixels of 24 bits are 72 bits and take 12 bytes.
  WORD biBitCount;
  DWORD biCompression;
  // May be 0 for BI_RGB, where the size follows from width, height and bit count.
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Blue comes first, so on a little-endian machine the four bytes read as 0x00RRGGBB. A COLORREF
// has red in its low byte, so going from one to the other swaps red and blue.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Declared with one entry but used as a variable-length tail, so sizeof(BITMAPINFO) is too small
  // for a longer table: 256 colours need 40 + 256 * 4 = 1064 bytes.
  RGBQUAD bmiColors[1];  // biClrUsed entries (256 when 0 and 8 bits or fewer)
};

// Red comes first here and blue first in RGBQUAD, so tables of the two must be converted field by
// field, not copied as bytes.
struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  // A variable-length tail like bmiColors: a palette of 256 entries needs 4 + 256 * 4 = 1028
  // bytes, with palNumEntries giving the count.
  PALETTEENTRY palPalEntry[1];
};

// Cannot be mistaken for a plain RGB colour, whose top byte is 0; white is 0x00FFFFFF.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
inline constexpr std::uint32_t GDI_ERROR = 0xFFFFFFFF;

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;

// Brush styles and hatches.
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
// An alias, so a switch cannot have a case for both names.
inline constexpr UINT BS_HOLLOW = BS_NULL;
inline constexpr UINT BS_HATCHED = 2;
inline constexpr UINT BS_PATTERN = 3;
inline constexpr int HS_HORIZONTAL = 0;
inline constexpr int HS_VERTICAL = 1;
inline constexpr int HS_FDIAGONAL = 2;
inline constexpr int HS_BDIAGONAL = 3;
inline constexpr int HS_CROSS = 4;
inline constexpr int HS_DIAGCROSS = 5;

// Background modes and polygon fill modes.
inline constexpr int TRANSPARENT = 1;
// The two groups here share the values 1 and 2, and being plain ints they are not told apart by
// the compiler if mixed up.
inline constexpr int OPAQUE = 2;
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;

// Binary raster operations of pens and brushes (pen P, destination D).
inline constexpr int R2_BLACK = 1;
// Each code minus one is a truth table in which bit 2 * P + D holds the result for pen bit P and
// destination bit D. R2_XORPEN is 7: 6 is binary 0110, so the result is 1 just where P and D
// differ.
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;

// Ternary raster operations of the blits (pattern P, source S, destination D).
inline constexpr DWORD SRCCOPY = 0x00CC0020;
// Bits 16 to 23 form a truth table, indexed by 4 * P + 2 * S + D. Here 0xEE is binary 11101110: 0
// only at indexes 0 and 4, where S and D are both 0, hence S | D.
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
// The table byte 0xF0 depends on P alone, so no source is needed; the same holds for PATINVERT,
// DSTINVERT, BLACKNESS and WHITENESS, whose bytes do not vary with S.
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Stretch modes, which say what becomes of pixels lost in shrinking: the first two combine them by
// AND and OR, COLORONCOLOR drops them and HALFTONE averages.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// Text alignment (SetTextAlign).
inline constexpr UINT TA_NOUPDATECP = 0;
// The names with value 0 are defaults and cannot be tested with &; they hold when the opposing
// bits are clear.
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
// Contains the TA_RIGHT bit, so `align & TA_RIGHT` is also true for centred text. Mask with
// TA_CENTER and compare the result instead.
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
// Contains the TA_BOTTOM bit: mask with TA_BASELINE and compare, as for TA_CENTER.
inline constexpr UINT TA_BASELINE = 24;

// ExtTextOut options.
inline constexpr UINT ETO_OPAQUE = 0x2;
inline constexpr UINT ETO_CLIPPED = 0x4;

// DrawText formats.
inline constexpr UINT DT_TOP = 0x0;
inline constexpr UINT DT_LEFT = 0x0;
inline constexpr UINT DT_CENTER = 0x1;
inline constexpr UINT DT_RIGHT = 0x2;
// In GDI, vertical centring and bottom alignment take effect only together with DT_SINGLELINE.
inline constexpr UINT DT_VCENTER = 0x4;
inline constexpr UINT DT_BOTTOM = 0x8;
inline constexpr UINT DT_WORDBREAK = 0x10;
inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr UINT DT_EXPANDTABS = 0x40;
inline constexpr UINT DT_NOCLIP = 0x100;
// Measures the text and stores the size in the rectangle instead of drawing.
inline constexpr UINT DT_CALCRECT = 0x400;
inline constexpr UINT DT_NOPREFIX = 0x800;

// LoadImage and BM_SETIMAGE: the picture is a bitmap.
inline constexpr UINT IMAGE_BITMAP = 0;

// Font fields.
inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_THIN = 100;
inline constexpr LONG FW_LIGHT = 300;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_MEDIUM = 500;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_BOLD = 700;
inline constexpr LONG FW_HEAVY = 900;
inline constexpr BYTE ANSI_CHARSET = 0;
// Not the zero value: a LOGFONT cleared to zeros asks for ANSI_CHARSET.
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE OUT_TT_PRECIS = 4;
inline constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_LH_ANGLES = 16;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;
inline constexpr BYTE DEFAULT_PITCH = 0;
// Pitch sits in the low two bits and the FF_ family in the high four, so the two are combined with
// |: VARIABLE_PITCH | FF_SWISS is 0x22.
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;

// Regions.
inline constexpr int RGN_ERROR = 0;
// An empty region is a successful result; only RGN_ERROR, 0, reports failure. The combine modes
// from RGN_AND on reuse the same small numbers for another purpose.
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
// The one mode besides RGN_COPY where operand order matters: the first region less the second.
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
// These are indexes for GetStockObject, not handles. Brushes, pens, fonts and the palette share
// one numbering, so the values must stay distinct.
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int DEFAULT_PALETTE = 15;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;

// Object types (GetCurrentObject, GetObjectType).
inline constexpr UINT OBJ_PEN = 1;
inline constexpr UINT OBJ_BRUSH = 2;
inline constexpr UINT OBJ_DC = 3;
inline constexpr UINT OBJ_PAL = 5;
inline constexpr UINT OBJ_FONT = 6;
inline constexpr UINT OBJ_BITMAP = 7;
inline constexpr UINT OBJ_REGION = 8;
// A memory context has a type of its own, so a test for OBJ_DC alone misses it.
inline constexpr UINT OBJ_MEMDC = 10;

// Device capabilities.
inline constexpr int TECHNOLOGY = 2;
// Sizes are in millimetres, while HORZRES and VERTRES are in pixels.
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
// The colour depth is BITSPIXEL times PLANES.
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
// Pixels per logical inch. With LOGPIXELSY, a point size becomes a font height: 10 points at 96
// are 10 * 96 / 72, about 13, so lfHeight is -13.
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int NUMRESERVED = 106;
inline constexpr int COLORRES = 108;
// A value reported for TECHNOLOGY, not a DrawText format despite the prefix; it equals DT_CENTER.
// The RC_ values below are bits of the RASTERCAPS answer.
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int RC_BITBLT = 0x1;
inline constexpr int RC_BITMAP64 = 0x8;
inline constexpr int RC_DI_BITMAP = 0x80;
inline constexpr int RC_PALETTE = 0x100;
inline constexpr int RC_DIBTODEV = 0x200;
inline constexpr int RC_STRETCHBLT = 0x800;
inline constexpr int RC_FLOODFILL = 0x1000;
inline constexpr int RC_STRETCHDIB = 0x2000;

// Device-independent bitmaps.
inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
// The colour table then holds 16-bit palette indexes in place of RGBQUADs.
inline constexpr UINT DIB_PAL_COLORS = 1;

// The given colour is the border at which the fill stops; with FLOODFILLSURFACE it is the colour
// that gets replaced.
inline constexpr UINT FLOODFILLBORDER = 0;
inline constexpr UINT FLOODFILLSURFACE = 1;

// System colours (GetSysColor).
inline constexpr int COLOR_SCROLLBAR = 0;
// The desktop's colour; the inside of a window is COLOR_WINDOW.
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DFACE = COLOR_BTNFACE;
// Used with COLOR_BTNHIGHLIGHT by plat::DrawPicture for its embossed look. The 3D names are
// aliases of the button names.
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT;
inline constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
inline constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
