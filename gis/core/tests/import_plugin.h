// What the test import plug-in and its test share: the parameter record the
// test passes through LoadDLLImportTool.
#pragma once

struct ImportProbe {
  const void* expectedParent;  // the parent the entry must get
  int input;
  int calls;  // counted by the entry
};

// The entry's answer when its arguments are not the expected ones.
inline constexpr int kImportProbeBadCall = -999;
