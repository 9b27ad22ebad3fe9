// The cross-hair cursor: drawn and erased by inverting the screen pixels of
// one row and one column across the window.
#include "gis/display/paint.h"
#include "gis/display/primitives.h"

namespace {

void InvertCross(IMAGE_CONTEXT* ctx, int x, int y) {
  const POINT across[2] = {{ctx->win_x0, y}, {ctx->win_x1, y}};
  const POINT down[2] = {{x, ctx->win_y0}, {x, ctx->win_y1}};
  IMAGE_POLY(ctx, -1, 1, 0, 2, across);
  IMAGE_POLY(ctx, -1, 1, 0, 2, down);
}

}  // namespace

extern "C" KRV_API int CUR_DRAW(IMAGE_CONTEXT* ctx, int erase) {
  if (ctx == nullptr || ctx->cursor_on == 0) return 0;
  if (ctx->cursor_shown != 0) {
    InvertCross(ctx, ctx->cursor_drawn_x, ctx->cursor_drawn_y);
    ctx->cursor_shown = 0;
  }
  if (erase != 0) return 0;
  InvertCross(ctx, ctx->cursor_x, ctx->cursor_y);
  ctx->cursor_shown = 1;
  ctx->cursor_drawn_x = ctx->cursor_x;
  ctx->cursor_drawn_y = ctx->cursor_y;
  return 0;
}
