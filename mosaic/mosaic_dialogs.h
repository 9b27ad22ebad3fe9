// The run's dialogs, shown through the platform's presenters. The library
// installs them when it is loaded; the run reaches them through
// SetMosaicDialogs (mosaic_run.h), so that code without a GUI can run
// without them.
#pragma once

#include "mosaic/mosaic_run_state.h"

namespace mosaic {

// The save dialog of the output file with its check box "Overwrite existing
// image file (no merge)": on OK the run's output_path gets the chosen name
// with the extension ".ZRB_QIF" and dialog.overwrite the check box; 0, 5
// cancelled, 6 failed (a name that does not fit).
int ChooseMosaicFile(MosaicRun* run, HWND owner);

// The open dialog of the terrain model: run->bathy_path; 0, -2 cancelled,
// -1 failed.
int ChooseBathyFile(MosaicRun* run, HWND owner);

// The modal pitch-offset dialog, owned by `owner`: edits
// run->context.pitch_offset (degrees, > 0 nose up); Cancel keeps it.
void ChoosePitchOffset(MosaicRun* run, HWND owner);
INT_PTR PitchOffsetDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr int kPitchOffsetDialog = 103;
inline constexpr int kPitchOffsetEdit = 1000;

}  // namespace mosaic
