// The post-processing of a vector set: validation, extents, node check,
// dimensions and islands in six steps with progress in slot 2.
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/vector/src/vec_topology_parts.h"
#include "gis/vector/vec_dim.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vec_topology.h"
#include "gis/vector/vl_extent.h"
#include "platform/base/msgbox.h"

namespace {

constexpr unsigned kWorkBytes = 65536;

// A step failed: its code, shown in an error box (quit and cancel are shown
// by none).
int Failed(HWND owner, const char* caption, int code) {
  Error_Msg(owner, code, caption, nullptr);
  return code;
}

// Measures the objects. An object with a deleted string is deleted by the
// measurement; the user decides whether the run goes on: 0 to go on, -8
// when it ends, or the measurement's code.
int Measure(HWND owner, const char* caption, const VEC_NAME& names, double* work) {
  for (;;) {
    const int rc = VO_CALC(&names, work, kWorkBytes);
    if (rc != krv::kErrObjectInvalid) return rc;
    const std::string question = vec::LibraryText(vec::kTextInvalidDeleted);
    if (MessageBox(owner, question.c_str(), caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return krv::kErrFunction;
  }
}

// The six steps; 0, -8 after a box, or a step's code (not yet shown).
int Steps(HWND owner, const char* caption, const VEC_NAME& names, double* work, double* work2) {
  int failing = 0;
  int rc = VOB_CK(&names, &failing);
  if (rc == krv::kErrObjectInvalid || rc == krv::kErrObjectVertexString) {
    char text[160];
    std::snprintf(text, sizeof text, vec::LibraryText(vec::kTextInvalidString).c_str(), failing);
    MessageBox(owner, text, caption, MB_OK | MB_ICONWARNING);
    return krv::kErrFunction;
  }
  if (rc != 0) return rc;
  PRCENT(2, 0, 0, 0, nullptr);
  if ((rc = VV_LIMIT(names.vertexPath, work, kWorkBytes)) != 0) return rc;
  PRCENT(2, 0, 0, 0, nullptr);
  if ((rc = VL_LIMIT(names.labelPath)) != 0) return rc;
  PRCENT(2, 0, 0, 0, nullptr);
  rc = NODE_CK(&names);
  if (rc > 0) {
    MessageBox(owner, vec::LibraryText(vec::kTextUnresolvedNodes).c_str(), caption, MB_OK | MB_ICONERROR);
    return krv::kErrFunction;
  }
  if (rc != 0) return rc;
  PRCENT(2, 0, 0, 0, nullptr);
  if ((rc = Measure(owner, caption, names, work)) != 0) return rc;
  PRCENT(2, 0, 0, 0, nullptr);
  if ((rc = ISLANDS(&names, work, kWorkBytes, work2, kWorkBytes)) != 0) return rc;
  PRCENT(2, 0, 0, 0, nullptr);
  return 0;
}

}  // namespace

extern "C" {

int VEC_DIM(HWND owner, const char* caption, const char* objectPath) {
  std::unique_ptr<double[]> work(new (std::nothrow) double[kWorkBytes / 8]);
  std::unique_ptr<double[]> work2(new (std::nothrow) double[kWorkBytes / 8]);
  if (!work || !work2) return krv::kErrNoMemory;
  auto names = std::make_unique<VEC_NAME>();
  int rc = VEC_FILES(names.get(), objectPath);
  if (rc != 0) return Failed(owner, caption, rc);
  PRCENT(-2, 1, 6, 1, vec::LibraryText(vec::kTextDimensioning).c_str());
  rc = Steps(owner, caption, *names, work.get(), work2.get());
  if (rc == 0 || rc == krv::kErrFunction) return rc;
  return Failed(owner, caption, rc);
}

}  // extern "C"
