// What the position display (CPosStatic) and the position entry control
// (CPosEditCtrl) share: the formats and types of a position, the registered
// messages and child identifiers, the format menu, and the functions that
// turn decimal degrees into degrees, minutes and seconds and into text.
//
// Texts are cp1252; 0xB0 is the degree sign.
#pragma once

#include <string>

#include "gui/vgx_export.h"
#include "platform/base/cstring.h"
#include "platform/messages/msg_types.h"

enum PosFormat { DXX = 0, DMX = 1, DMS = 2, Metric = 3 };
enum PosType { PosTypeNone = -1, PosTypeGeographic = 0, PosTypeMetric = 1 };

// 0, 1, 2 are geographic, 3 metric, anything else none.
VGX_API PosType GetPosType(PosFormat format);
inline bool IsPosFormat(WPARAM format) { return format <= Metric; }

// The registered message numbers of the position controls. Equal names give
// equal numbers in the whole process.
struct PosMessages {
  UINT synchro;     // switch to the format in wParam
  UINT menuDms;     // format menu commands
  UINT menuDmx;
  UINT menuDxx;
  UINT menuMetric;
  UINT editId;      // dialog identifiers of the entry control's children
  UINT buttonId;
  UINT labelId;
};
// Registers the five message names, and with `childIds` the three child
// identifier names too (the others stay 0).
PosMessages RegisterPosMessages(bool childIds);
// The format a menu command stands for, or -1.
int FormatOfMenuCommand(const PosMessages& messages, UINT command);

// Shows the format menu ("DMS", "DMX", "DXX", then "Metric" when
// `offerMetric`), the current format checked, at a screen point; the chosen
// command comes back to `owner` as WM_COMMAND.
void ShowPosFormatMenu(HWND owner, POINT screenPoint, PosFormat current, bool offerMetric,
                       const PosMessages& messages);

// printf into a string (the C locale's numbers).
std::string PosPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the format into the application's profile ("Position Control",
// "Format"); without an application object nothing is written.
void SavePosFormat(PosFormat format);
// The screen point packed in a WM_CONTEXTMENU lParam.
POINT PointOfLParam(LPARAM lParam);

// Seconds (or minutes) shown with `decimals` decimals that would read 60
// carry into the next field: rounds `value` to the shown decimals and, at
// 60, sets it to 0 and adds one to `carry`.
void CarryRounded(double& value, unsigned decimals, double& carry);

// Text and fields of a position. Input and output formats 0 DXX, 1 DMX,
// 2 DMS; see the functions below for the fields. Returns whether the input
// is positive.
bool ConvertPosition(int inFormat, int outFormat, double a, double b, double c, double* deg, double* min, double* sec,
                     CString* text, unsigned decimals, bool symbols);
bool SplitDecimalDegrees(double v, double* d, double* m, double* s);
bool SplitDegreesMinutes(double deg, double minutes, double* d, double* m, double* s);
bool JoinDegreesMinutesSeconds(double* d, double* m, double* s);
double DmsToDegrees(double d, double m, double s);
bool SplitDegreesToDms(double v, double* d, double* m, double* s);
bool SplitDegreesToDm(double v, int* d, float* m);
bool FormatDmsText(double v, CString* text, bool latitude, unsigned decimals);
bool FormatDmText(double v, CString* text, bool latitude, unsigned decimals);
