// Result codes of the krv_main library.
//
// Every function of the library that can fail returns an int: a value >= 0 is
// success (often a count, an offset, an identifier or a descriptor), a
// negative value says what went wrong. -1 and -2 are not errors but the stop
// requests that STOPIT reports (the application is quitting, the user
// cancelled); they are passed on unchanged and never shown. The other codes
// come in families of ten by the kind of file or object; the code ending in 2
// of a family is its "file I/O" error.
#pragma once

#include <string>

#include "gis/krv_export.h"
#include "platform/base/win_types.h"
#include "platform/dao/dao_exception.h"

using ERR_CODE = int;

namespace krv {

// Stop requests.
inline constexpr int kErrQuit = -1;
inline constexpr int kErrCancel = -2;

// General.
inline constexpr int kErrNoMemory = -3;
inline constexpr int kErrBadWindow = -4;
inline constexpr int kErrImageContext = -5;
inline constexpr int kErrBadParam = -6;
inline constexpr int kErrDibCreate = -7;
inline constexpr int kErrFunction = -8;

// GIS layer list.
inline constexpr int kErrGisOpen = -11;
inline constexpr int kErrGisIo = -12;
inline constexpr int kErrGisNotGis = -13;
inline constexpr int kErrGisMissing = -14;
inline constexpr int kErrGisFull = -15;
inline constexpr int kErrGisEntryNotFound = -16;
inline constexpr int kErrGisEntryInUse = -17;

// Image file.
inline constexpr int kErrImageCreate = -20;
inline constexpr int kErrImageOpen = -21;
inline constexpr int kErrImageIo = -22;
inline constexpr int kErrImageNotImage = -23;
inline constexpr int kErrImageProjection = -24;
inline constexpr int kErrImageCellSize = -25;
inline constexpr int kErrImageDiskFull = -29;

// Drawing object file.
inline constexpr int kErrObjectCreate = -30;
inline constexpr int kErrObjectOpen = -31;
inline constexpr int kErrObjectIo = -32;
inline constexpr int kErrObjectNotObject = -33;
inline constexpr int kErrObjectProjection = -34;
inline constexpr int kErrObjectInvalid = -35;
inline constexpr int kErrObjectVertexString = -36;
inline constexpr int kErrObjectPostProcess = -37;
inline constexpr int kErrObjectDiskFull = -39;

// Drawing vertex file.
inline constexpr int kErrVertexCreate = -40;
inline constexpr int kErrVertexOpen = -41;
inline constexpr int kErrVertexIo = -42;
inline constexpr int kErrVertexNotVertex = -43;
inline constexpr int kErrVertexKey = -48;
inline constexpr int kErrVertexDiskFull = -49;

// Label file.
inline constexpr int kErrLabelCreate = -50;
inline constexpr int kErrLabelOpen = -51;
inline constexpr int kErrLabelIo = -52;
inline constexpr int kErrLabelNotLabel = -53;
inline constexpr int kErrLabelKey = -58;
inline constexpr int kErrLabelDiskFull = -59;

// Database.
inline constexpr int kErrDbCreate = -60;
inline constexpr int kErrDbOpen = -61;
inline constexpr int kErrDbIo = -62;
inline constexpr int kErrDbNotDb = -63;
inline constexpr int kErrDbFieldNotFound = -64;
inline constexpr int kErrDbRecordNotFound = -65;
inline constexpr int kErrDbBadField = -66;
inline constexpr int kErrDbDiskFull = -69;

// Temporary file.
inline constexpr int kErrTempCreate = -70;
inline constexpr int kErrTempOpen = -71;
inline constexpr int kErrTempIo = -72;
inline constexpr int kErrBadFileType = -73;

// Point symbol and font libraries.
inline constexpr int kErrSymbolLibrary = -80;
inline constexpr int kErrFontFile = -81;

// Drawing object list file.
inline constexpr int kErrListCreate = -90;
inline constexpr int kErrListOpen = -91;
inline constexpr int kErrListIo = -92;
inline constexpr int kErrListNotList = -93;
inline constexpr int kErrListDiskFull = -99;

// Foreign format file.
inline constexpr int kErrForeignCreate = -100;
inline constexpr int kErrForeignOpen = -101;
inline constexpr int kErrForeignIo = -102;
inline constexpr int kErrForeignUnknown = -103;
inline constexpr int kErrForeignMissingData = -104;
inline constexpr int kErrForeignBadData = -105;
inline constexpr int kErrForeignDiskFull = -109;

// Required library (ZRB) files.
inline constexpr int kErrZrbCreate = -110;
inline constexpr int kErrZrbOpen = -111;
inline constexpr int kErrZrbIo = -112;
inline constexpr int kErrZrbNotZrb = -113;

// Application file.
inline constexpr int kErrAppCreate = -120;
inline constexpr int kErrAppOpen = -121;
inline constexpr int kErrAppIo = -122;
inline constexpr int kErrAppNotApp = -123;
inline constexpr int kErrAppDiskFull = -129;

// Logger file.
inline constexpr int kErrLoggerCreate = -130;
inline constexpr int kErrLoggerOpen = -131;
inline constexpr int kErrLoggerIo = -132;
inline constexpr int kErrLoggerNotLogger = -133;
inline constexpr int kErrLoggerDiskFull = -139;

// Report file.
inline constexpr int kErrReportCreate = -140;
inline constexpr int kErrReportOpen = -141;
inline constexpr int kErrReportIo = -142;

// Field names.
inline constexpr int kErrFieldName = -230;

}  // namespace krv

namespace krv {

// The database layer's exception: its error number and its description.
using DaoException = plat::DaoException;

}  // namespace krv

extern "C" {

// Shows the message of a negative code in an error message box owned by
// owner, captioned caption (NULL: the library's default caption), with
// file_name and an empty line before it when given. Returns 0 for a code
// >= 0 and -1 for every negative code; -1 and -2 show nothing.
KRV_API int Error_Msg(HWND owner, int code, const char* caption, const char* file_name);

// Writes the message of code (without file name) to out, which must hold
// 320 bytes; 0, or -6 without touching out when code >= -2.
KRV_API int Error_String(int code, char* out);

// Keeps the exception's description for the messages of -61 and -62 and
// returns the code for its error number. The caller keeps the exception.
KRV_API int DB_Error(const krv::DaoException* e);

}  // extern "C"
