// The projection wizard: a modal frame whose pages let the user pick a
// projection family, its parameters or predefined zone, and a datum.
#pragma once

#include "geodesy/geo_rec.h"
#include "geodesy/llne_export.h"
#include "platform/messages/msg_types.h"

extern "C" {

// Runs the wizard over the templates of "ProjWizard.ini" (ini_path null or
// empty: the default file), starting from *rec. options: bit 0 hides "Not
// Projected", bit 1 offers only UTM and a subset of datums.
// 0: Finish was accepted; *rec holds the defined record and every template
//    was written back.
// -1: cancelled or closed without Finish; *rec and the file are untouched.
// -3 no memory; -6 no template for the record's family (or no record);
// -8 the frame could not be opened, or a wizard is running already;
// a negative result of Proj_Read or Proj_Write is passed on.
LLNE_API int ProjWizard(HWND owner, const char* ini_path, GEO_REC* rec, const char* caption, int options);

}  // extern "C"
