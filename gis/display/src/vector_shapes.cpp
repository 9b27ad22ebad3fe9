// Shapes of the drawing tools (arrow, circle), the new-object notice to the
// host and the fill of one area object.
#include <cmath>

#include "gis/display/area_fill.h"
#include "gis/display/vector_tools.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vo_edit.h"
#include "platform/base/fixed_text.h"
#include "platform/base/paths.h"
#include "platform/messages/capture.h"
#include "platform/messages/message_queue.h"

namespace {

constexpr int kHeadPairs = 500;
// Two pi divided by 100, so 100 steps make one full turn.
constexpr double kCircleStep = 0.06283185307179587;

}  // namespace

extern "C" {

// Builds shaft and head as one polyline in a frame where the arrow points along +x, then rotates
// it about the start. With both ends equal the angle is 0 and the head lies along the x axis.
KRV_API int Make_Arrow(int, double x0, double y0, double x1, double y1, double head_width, double head_length,
                       double out[][2], int) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double a = std::atan2(dy, dx);
  const double c = std::cos(a), s = std::sin(a);
  // Laid along the x axis from the start: the tip turned back by -a.
  const double tip_x = x0 + dx * c + dy * s;
  // From (0,0) to (3,4), c is 0.6 and s is 0.8, so the tip is laid at (5,0).
  const double tip_y = y0 - dx * s + dy * c;
  out[0][0] = x0;
  out[0][1] = y0;
  out[1][0] = tip_x;
  out[1][1] = tip_y;
  const double step = head_length / kHeadPairs;
  // Half the width spread over the pairs: width 10 gives 0.01 a pair and 5 at the last.
  const double widen = std::fabs(head_width) / (2 * kHeadPairs);
  for (int k = 1; k <= kHeadPairs; ++k) {
    out[2 * k][0] = tip_x - k * step;
    out[2 * k][1] = y0 + k * widen;
    // Ends the zigzag at index 1000; a lower point here would be index 1001.
    if (k == kHeadPairs) break;
    out[2 * k + 1][0] = tip_x - k * step;
    out[2 * k + 1][1] = y0 - k * widen;
  }
  // Starts at 1 because point 0 is the pivot.
  for (int i = 1; i < kArrowPoints; ++i) {
    const double rx = out[i][0] - x0, ry = out[i][1] - y0;
    out[i][0] = x0 + rx * c - ry * s;
    out[i][1] = y0 + rx * s + ry * c;
  }
  return kArrowPoints;
}

KRV_API int Make_Circle(double cx, double cy, double px, double py, double out[][2]) {
  const double r = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
  double theta = 0.0;
  for (int i = 0; i < kCirclePoints - 1; ++i) {
    out[i][0] = cx + r * std::cos(theta);
    out[i][1] = cy + r * std::sin(theta);
    theta += kCircleStep;
  }
  // Copies the first point so the ring closes exactly, whatever rounding the summed angle has
  // gathered.
  out[kCirclePoints - 1][0] = out[0][0];
  out[kCirclePoints - 1][1] = out[0][1];
  return kCirclePoints;
}

// Returns a negative VEC_FILES code, 0 without a companion database, or 1 after posting;
// ShowObject stops on the negative ones.
KRV_API int Vect_NotifyLink(const char* object_path, HWND notify, int id) {
  const CWaitCursor wait;
  VEC_NAME names{};
  const int r = VEC_FILES(&names, object_path);
  if (r < 0) return r;
  const std::string database = plat::NormalizeSeparators(plat::FieldText(names.databasePath, sizeof names.databasePath));
  if (database.empty() || !plat::FindCompanionFile(database)) return 0;
  // Posting doesn't wait for the host, so the caller goes on to geometry and drawing.
  PostMessage(notify, WM_VECT_NEW_LINK, 0, static_cast<LPARAM>(id));
  return 1;
}

KRV_API int Vect_FillObject(IMAGE_CONTEXT* ctx, const VEC_NAME* names, int colour, int fill_style, int id,
                            double* work, unsigned work_bytes) {
  VO_HEAD head{};
  const int offset = VO_FIND(&head, names->objectPath, id);
  if (offset < 0) return offset;
  const int object_fd = VOB_OPEN(names->objectPath, 0);
  if (object_fd < 0) return object_fd;
  const int vertex_fd = VTX_OPEN(names->vertexPath, 0);
  if (vertex_fd < 0) {
    // The object file is already open here and must not leak.
    VOB_CLOSE(object_fd);
    return vertex_fd;
  }
  // The result is held so both files are closed even when the fill fails.
  const int r = VO_Fill(ctx, colour, fill_style, object_fd, vertex_fd, offset, work, work_bytes);
  VOB_CLOSE(object_fd);
  VTX_CLOSE(vertex_fd);
  return r;
}

}  // extern "C"
