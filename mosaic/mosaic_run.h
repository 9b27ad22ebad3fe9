// The acquisition host's entry into the mosaic library: one run per process,
// driven by commands from one host thread.
//
//   1, 2  start a run in wait (1) or no-wait (2) mode; data: char[260]
//         output name in, final path out
//   3     add one ping record
//   4     announce the next input file by its 1024-byte XVF file header
//   5     set a parameter (subtype 0 to 6)
//   6     close the run
//
// A start opens or creates the mosaic and starts two worker threads, each
// with a hidden window: GEOWINDOW paints the batches handed to it and sends
// the map notices; GISWINDOW only exists. In wait mode the host waits on the
// named event "OVT_EVENT" before each flush; in no-wait mode a ping that
// finds the painter busy is refused with 14.
#pragma once

#include "mosaic/mosaic_export.h"
#include "mosaic/mosaic_run_state.h"

namespace mosaic {

// Commands of DLLOrvoMosaic.
inline constexpr int kCmdStartWait = 1;
inline constexpr int kCmdStartNoWait = 2;
inline constexpr int kCmdAddPing = 3;
inline constexpr int kCmdInputHeader = 4;
inline constexpr int kCmdSetParameter = 5;
inline constexpr int kCmdClose = 6;

// Start subtypes.
inline constexpr int kStartNamed = 0;      // output name from data (extension forced), or the save dialog
inline constexpr int kStartWithBathy = 1;  // as 0, then the terrain-file dialog
inline constexpr int kStartExactPath = 2;  // data is the output path as it stands

// Parameter subtypes (command 5).
inline constexpr int kParamGapFill = 0;
inline constexpr int kParamSides = 1;
inline constexpr int kParamSetup = 2;
inline constexpr int kParamPitch = 3;
inline constexpr int kParamMergeMode = 4;
inline constexpr int kParamPingHeading = 5;
inline constexpr int kParamNotifyMap = 6;

inline constexpr char kMosaicExtension[] = "ZRB_QIF";
inline constexpr char kGeoWindowName[] = "GEOWINDOW";
inline constexpr char kGisWindowName[] = "GISWINDOW";

// How long a start waits for its worker windows before it gives up.
inline constexpr unsigned kWorkerWindowWaitMs = 5000;

// The dialogs of a run. Each may be null: a missing output-file chooser
// answers as cancelled (5), a missing terrain-file chooser as cancelled
// (-2), a missing pitch dialog keeps the offset.
struct MosaicDialogs {
  // Fills run->output_path (and run->dialog.overwrite); 0, 5 or 6.
  int (*choose_output)(MosaicRun* run, HWND owner);
  // Fills run->bathy_path; 0, -2 cancelled or -1 failed.
  int (*choose_bathy)(MosaicRun* run, HWND owner);
  // Lets the user edit run->context.pitch_offset (degrees).
  void (*pitch_offset)(MosaicRun* run, HWND owner);
};
// Installs the dialogs (null: none); returns the previous set.
const MosaicDialogs* SetMosaicDialogs(const MosaicDialogs* dialogs);

// The process-wide run.
MosaicRun& TheMosaicRun();

// Window procedures of the two worker windows.
LRESULT GeoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT GisWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The output path of a name: its drive, folder and file name with the
// extension replaced by ".ZRB_QIF" (a name without a dot keeps it whole).
void ForceMosaicExtension(const char* name, char out[260]);

}  // namespace mosaic

extern "C" {

MOSAIC_API int DLLOrvoMosaic(HWND owner, int command, int subtype, void* data);
MOSAIC_API HINSTANCE Orvo_Mosaic_hinstance();

}  // extern "C"
