/*
 * Tests the IMAGE_IO call, whose op number selects reading identify records (1), writing lines (2,
 * 3, 4), reading or loading colour tables (7, 8), or reading or setting the cursor (9, 10). A test
 * builds an ImageWindow, sends small lines through the call by row, column and count, and compares
 * the pixel buffer, the screen and the cached bitmap with what it expects. Tests that use Tables
 * load them before writing, since the expected colours come from the same arrays.
 */
#include <array>
#include <climits>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "gis/display/image_io.h"
#include "gis/display/tests/display_window.h"
#include "platform/messages/message_queue.h"

namespace {

using Table = std::array<std::int16_t, 256>;

// Distinct, non-black colours for every display value but those asked to
// be black.
struct Tables {
  Table red{}, green{}, blue{};
  Tables() {
    for (int i = 1; i < 256; ++i) {
      red[i] = static_cast<std::int16_t>(i);
      // Multiplying by the odd number 7 modulo 256 gives distinct results: 40 becomes 280 & 0xFF =
      // 24. Index 0 is skipped, so display value 0 stays black.
      green[i] = static_cast<std::int16_t>((i * 7) & 0xFF);
      blue[i] = static_cast<std::int16_t>(255 - i);
    }
  }
  // An ASSERT in a void helper returns from the helper, not from the test that called it, so after
  // a failed load the test goes on with the tables it has.
  void Load(IMAGE_CONTEXT* ctx) {
    ASSERT_EQ(IMAGE_IO(ctx, 8, 1, 0, 0, 0, red.data()), 256);
    ASSERT_EQ(IMAGE_IO(ctx, 8, 2, 0, 0, 0, green.data()), 256);
    ASSERT_EQ(IMAGE_IO(ctx, 8, 3, 0, 0, 0, blue.data()), 256);
  }
  COLORREF Colour(int v) const {
    return RGB(static_cast<BYTE>(red[v]), static_cast<BYTE>(green[v]), static_cast<BYTE>(blue[v]));
  }
};

// Packs the layer argument of the write ops: entry in bits 0..15, kind from bit 16, plane from bit
// 24. Tag(300, 2) is 0x2012C. An entry above 0xFFFF or a kind above 0xFF would spill into the next
// field.
int Tag(int entry, int kind, int plane = 0) { return entry | (kind << 16) | (plane << 24); }

// The identify record of window pixel (x, y), read from the buffer's bytes:
// rows bottom-up, 4 bytes per pixel.
PIXEL_ID RecordAt(const IMAGE_CONTEXT* ctx, int x, int y) {
  // In a 4 x 3 window pixel (2, 1) lies at ((3 - 1 - 1) * 4 + 2) * 4 = 24.
  const std::size_t at = (static_cast<std::size_t>(ctx->height - 1 - y) * ctx->width + x) * 4;
  PIXEL_ID id;
  std::memcpy(&id, ctx->pixels + at, 4);
  return id;
}

// Byte of plane p (1..3) of an RGB window at (x, y).
BYTE PlaneAt(const IMAGE_CONTEXT* ctx, int p, int x, int y) {
  // The planes follow one another, width * height bytes apiece, with their rows bottom-up. In a 6
  // x 3 window plane 2 at (1, 1) is byte 18 + 6 + 1 = 25.
  const std::size_t plane = static_cast<std::size_t>(ctx->width) * ctx->height;
  return ctx->pixels[(p - 1) * plane + static_cast<std::size_t>(ctx->height - 1 - y) * ctx->width + x];
}

}  // namespace

TEST(ImageIo, CompositingRulesCombineWithWhatEarlierLayersLeft) {
  struct Case {
    int rule;
    BYTE old_value, new_value, expected;
  };
  // Rule 0 takes the new value, rule 1 the smaller, rule 2 the larger and rule 3 the mean rounded
  // up: 10 and 13 give 11.5, so 12. Zero means unpainted and does not take part: under rule 1, old
  // 5 and new 0 stay 5, and old 0 and new 9 become 9.
  const Case cases[] = {
      {3, 1, 2, 2},     {3, 1, 1, 1},   {3, 255, 254, 255}, {3, 10, 20, 15}, {3, 10, 13, 12},
      {3, 0, 7, 7},     {3, 10, 0, 10}, {1, 0, 9, 9},       {1, 5, 9, 5},    {1, 9, 5, 5},
      {1, 5, 0, 5},     {2, 5, 9, 9},   {2, 9, 5, 9},       {2, 0, 3, 3},    {0, 5, 9, 9},
      {0, 9, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << c.rule << " old " << int(c.old_value) << " new "
                                    << int(c.new_value));
    ImageWindow win(4, 3);
    IMAGE_CONTEXT* ctx = win.ctx();
    Tables tables;
    tables.Load(ctx);
    // The units digit 2 is the mode of an 8-bit window and the tens digit carries the rule, so
    // rule 3 gives 32.
    ctx->mode = static_cast<std::int8_t>(2 + 10 * c.rule);
    BYTE old_line[1] = {c.old_value};
    ASSERT_EQ(IMAGE_IO(ctx, 3, Tag(7, 1), 1, 2, 1, old_line), 1);
    BYTE line[1] = {c.new_value};
    ASSERT_EQ(IMAGE_IO(ctx, 2, Tag(300, 2), 1, 2, 1, line), 1);
    // The caller gets the composited value back; an unpainted pixel stays 0.
    EXPECT_EQ(line[0], c.new_value != 0 ? c.expected : 0);
    const PIXEL_ID id = RecordAt(ctx, 2, 1);
    EXPECT_EQ(id.value, c.expected);
    // Only a painted pixel takes the new layer's entry and kind.
    EXPECT_EQ(id.entry, c.new_value != 0 ? 300 : 7);
    EXPECT_EQ(id.kind, c.new_value != 0 ? 2 : 1);
    const COLORREF shown = c.expected != 0 ? tables.Colour(c.expected) : RGB(0, 0, 0);
    EXPECT_EQ(win.Screen(2, 1), shown);
    EXPECT_EQ(win.Cache(2, 1), shown);
  }
}

TEST(ImageIo, IdentifyRecordsFollowTheBottomUpLayout) {
  ImageWindow win(5, 3);
  IMAGE_CONTEXT* ctx = win.ctx();
  BYTE top[3] = {4, 0, 6};
  ASSERT_EQ(IMAGE_IO(ctx, 3, Tag(0x1234, 3), 0, 1, 3, top), 3);
  // Op 3 writes zeros too.
  for (int x = 1; x <= 3; ++x) {
    const PIXEL_ID id = RecordAt(ctx, x, 0);
    EXPECT_EQ(id.entry, 0x1234);
    EXPECT_EQ(id.kind, 3);
    EXPECT_EQ(id.value, top[x - 1]);
  }
  EXPECT_EQ(RecordAt(ctx, 0, 0).kind, 0);
  // A top-down layout would have put the line's first record here, at the start of the buffer, so
  // this one must still be empty.
  EXPECT_EQ(RecordAt(ctx, 1, 2).kind, 0);

  PIXEL_ID out[5];
  std::memset(out, 0xAB, sizeof out);
  ASSERT_EQ(IMAGE_IO(ctx, 1, 0, 0, 0, 5, out), 5);
  EXPECT_EQ(out[0].kind, 0);
  EXPECT_EQ(out[1].entry, 0x1234);
  EXPECT_EQ(out[3].value, 6);
  EXPECT_EQ(out[4].value, 0);
  // Op 3 shows the line opaquely: value 0 is the grey ramp's black.
  EXPECT_EQ(win.Screen(2, 0), RGB(0, 0, 0));
  EXPECT_EQ(win.Screen(3, 0), RGB(6, 6, 6));
}

TEST(ImageIo, BlackIsTransparentAndOnlyTheWrittenSpanChanges) {
  ImageWindow win(8, 4);
  IMAGE_CONTEXT* ctx = win.ctx();
  Tables tables;
  // Being non-zero yet black, this value separates transparency by colour from the rule that value
  // 0 is unpainted.
  tables.red[5] = tables.green[5] = tables.blue[5] = 0;  // value 5 shows black
  tables.Load(ctx);
  win.FillScreen(RGB(1, 2, 3));
  win.FillCache(RGB(1, 2, 3));

  // A full line first leaves its pixels in the line bitmap.
  BYTE full[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  ASSERT_EQ(IMAGE_IO(ctx, 2, Tag(1, 2), 1, 0, 8, full), 8);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(win.Screen(x, 1), tables.Colour(full[x]));

  BYTE part[3] = {20, 5, 0};
  // Columns 3 to 5 get 20, black and nothing. Leftovers of the full line, such as 16 at column 6,
  // must not come through.
  ASSERT_EQ(IMAGE_IO(ctx, 2, Tag(2, 2), 2, 3, 3, part), 3);
  for (int x = 0; x < 8; ++x) {
    SCOPED_TRACE(x);
    const COLORREF expected = x == 3 ? tables.Colour(20) : RGB(1, 2, 3);
    EXPECT_EQ(win.Screen(x, 2), expected);
    EXPECT_EQ(win.Cache(x, 2), expected);
  }
  // The black value is stored though not seen; value 0 leaves the record.
  EXPECT_EQ(RecordAt(ctx, 4, 2).value, 5);
  EXPECT_EQ(RecordAt(ctx, 4, 2).entry, 2);
  EXPECT_EQ(RecordAt(ctx, 5, 2).kind, 0);
  // Rows above and below are untouched.
  EXPECT_EQ(win.Screen(3, 3), RGB(1, 2, 3));
  EXPECT_EQ(win.Screen(3, 1), tables.Colour(13));

  // Op 3 overwrites opaquely, zeros included.
  BYTE raw[2] = {0, 5};
  ASSERT_EQ(IMAGE_IO(ctx, 3, Tag(3, 1), 1, 0, 2, raw), 2);
  EXPECT_EQ(win.Screen(0, 1), RGB(0, 0, 0));
  EXPECT_EQ(win.Screen(1, 1), RGB(0, 0, 0));
  EXPECT_EQ(RecordAt(ctx, 0, 1).value, 0);
  EXPECT_EQ(RecordAt(ctx, 0, 1).entry, 3);
  EXPECT_EQ(win.Screen(2, 1), tables.Colour(12));
}

TEST(ImageIo, LinesOutsideTheWindowOrBufferChangeNothing) {
  ImageWindow win(6, 4);
  IMAGE_CONTEXT* ctx = win.ctx();
  win.FillScreen(RGB(9, 9, 9));
  std::vector<BYTE> line(16, 50);
  struct Case {
    int y, x, count;
  };
  // With 6 columns and 4 rows, column 5 plus count 2 ends at 7 and is refused. Column 1 with
  // INT_MAX needs a bounds check that does not overflow when adding the two as int.
  for (const Case& c : {Case{-1, 0, 2}, Case{4, 0, 2}, Case{0, -1, 2}, Case{0, 0, -1}, Case{0, 5, 2},
                        Case{0, 0, 7}, Case{0, 1, INT_MAX}}) {
    SCOPED_TRACE(testing::Message() << c.y << " " << c.x << " " << c.count);
    for (int op : {1, 2, 3, 4}) EXPECT_EQ(IMAGE_IO(ctx, op, Tag(1, 1), c.y, c.x, c.count, line.data()), -6) << op;
  }
  EXPECT_EQ(IMAGE_IO(ctx, 2, Tag(1, 1), 0, 0, 2, nullptr), -6);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(RecordAt(ctx, x, y).kind, 0);
      EXPECT_EQ(win.Screen(x, y), RGB(9, 9, 9));
    }
  // A line that ends exactly at the right edge is fine.
  EXPECT_EQ(IMAGE_IO(ctx, 2, Tag(1, 1), 3, 4, 2, line.data()), 2);
  EXPECT_EQ(IMAGE_IO(ctx, 2, Tag(1, 1), 3, 6, 0, line.data()), 0);

  for (int op : {-1, 5, 6, 11, 12, 13}) EXPECT_EQ(IMAGE_IO(ctx, op, 0, 0, 0, 0, nullptr), -3) << op;
  EXPECT_EQ(IMAGE_IO(nullptr, 0, 0, 0, 0, 0, nullptr), -5);
  // A zeroed context is refused like a null one, even for op 0, which returns 0 on a live window.
  IMAGE_CONTEXT unready{};
  EXPECT_EQ(IMAGE_IO(&unready, 0, 0, 0, 0, 0, nullptr), -5);
  EXPECT_EQ(IMAGE_IO(ctx, 0, 0, 0, 0, 0, nullptr), 0);
}

TEST(ImageIo, LookUpTablesLoadAndRead) {
  ImageWindow win(4, 2);
  IMAGE_CONTEXT* ctx = win.ctx();
  Table in{};
  for (int i = 0; i < 256; ++i) in[i] = static_cast<std::int16_t>(0x100 + (255 - i));  // high byte dropped
  // This non-zero entry has to read back as 0, which keeps display value 0 black.
  in[0] = 99;
  ASSERT_EQ(IMAGE_IO(ctx, 8, 2, 0, 0, 0, in.data()), 256);
  Table out{};
  ASSERT_EQ(IMAGE_IO(ctx, 7, 2, 0, 0, 0, out.data()), 256);
  EXPECT_EQ(out[0], 0);
  for (int i = 1; i < 256; ++i) EXPECT_EQ(out[i], 255 - i) << i;
  // The other channels keep the grey ramp.
  ASSERT_EQ(IMAGE_IO(ctx, 7, 1, 0, 0, 0, out.data()), 256);
  EXPECT_EQ(out[200], 200);
  ASSERT_EQ(IMAGE_IO(ctx, 7, 3, 0, 0, 0, out.data()), 256);
  EXPECT_EQ(out[17], 17);

  // A window that shows the tables is asked to paint again.
  HWND legend = MakeHostWindow(5, 5);
  ctx->notify_hwnd = legend;
  ASSERT_EQ(IMAGE_IO(ctx, 8, 1, 0, 0, 0, in.data()), 256);
  MSG msg;
  EXPECT_TRUE(PeekMessage(&msg, legend, WM_PAINT, WM_PAINT, PM_REMOVE));
  // The context must let go of the handle before the legend window is destroyed, or a later table
  // load would address a window that is gone.
  ctx->notify_hwnd = nullptr;
  DestroyWindow(legend);

  EXPECT_EQ(IMAGE_IO(ctx, 8, 4, 0, 0, 0, in.data()), -3);
  EXPECT_EQ(IMAGE_IO(ctx, 8, 0, 0, 0, 0, in.data()), -3);
  // Loading a bad channel is refused, while reading channel 4 still returns 256 and writes
  // nothing; the -7 filler shows the array was left alone.
  Table untouched;
  untouched.fill(-7);
  EXPECT_EQ(IMAGE_IO(ctx, 7, 4, 0, 0, 0, untouched.data()), 256);
  for (std::int16_t v : untouched) EXPECT_EQ(v, -7);
}

TEST(ImageIo, RgbWindowsCompositePlanesAndMapThemThroughTheirChannels) {
  ImageWindow win(6, 3, 24);
  IMAGE_CONTEXT* ctx = win.ctx();
  ASSERT_EQ(ctx->mode, 3);
  Tables tables;
  tables.Load(ctx);
  win.FillScreen(RGB(40, 50, 60));
  win.FillCache(RGB(40, 50, 60));

  BYTE red[3] = {10, 0, 30};
  BYTE green[3] = {11, 0, 0};
  BYTE blue[3] = {12, 0, 0};
  ASSERT_EQ(IMAGE_IO(ctx, 2, Tag(0, 0, 1), 1, 1, 3, red), 3);
  ASSERT_EQ(IMAGE_IO(ctx, 2, Tag(0, 0, 2), 1, 1, 3, green), 3);
  ASSERT_EQ(IMAGE_IO(ctx, 2, Tag(0, 0, 3), 1, 1, 3, blue), 3);
  const COLORREF both = RGB(static_cast<BYTE>(tables.red[10]), static_cast<BYTE>(tables.green[11]),
                            static_cast<BYTE>(tables.blue[12]));
  EXPECT_EQ(win.Screen(1, 1), both);
  EXPECT_EQ(win.Cache(1, 1), both);
  EXPECT_EQ(win.Screen(2, 1), RGB(40, 50, 60));  // all planes empty: black, transparent
  EXPECT_EQ(win.Screen(3, 1), RGB(30, 0, 0));
  EXPECT_EQ(PlaneAt(ctx, 1, 3, 1), 30);
  EXPECT_EQ(PlaneAt(ctx, 2, 1, 1), 11);
  EXPECT_EQ(PlaneAt(ctx, 3, 1, 1), 12);

  // Mean rule on a plane.
  ctx->mode = 33;
  BYTE again[1] = {20};
  ASSERT_EQ(IMAGE_IO(ctx, 2, Tag(0, 0, 1), 1, 1, 1, again), 1);
  EXPECT_EQ(again[0], 15);
  EXPECT_EQ(PlaneAt(ctx, 1, 1, 1), 15);

  // Op 1 reads no layer (kind 0) and the plane's byte.
  PIXEL_ID ids[2];
  ASSERT_EQ(IMAGE_IO(ctx, 1, 1, 1, 1, 2, ids), 2);
  EXPECT_EQ(ids[0].kind, 0);
  EXPECT_EQ(ids[0].value, 15);
  EXPECT_EQ(IMAGE_IO(ctx, 1, 4, 1, 1, 2, ids), -6);
  for (int plane : {0, 4}) EXPECT_EQ(IMAGE_IO(ctx, 2, Tag(0, 0, plane), 1, 1, 1, again), -6);
}

TEST(ImageIo, SixteenBitLinesMarkTheirPixelsWithValueZero) {
  ImageWindow win(4, 2);
  IMAGE_CONTEXT* ctx = win.ctx();
  win.FillScreen(RGB(7, 7, 7));
  win.FillCache(RGB(7, 7, 7));
  BYTE earlier[4] = {9, 9, 9, 9};
  ASSERT_EQ(IMAGE_IO(ctx, 3, Tag(4, 1), 0, 0, 4, earlier), 4);
  const std::uint16_t pixels[3] = {0x7C00, 0, 0x001F};  // red, nothing, blue (X1R5G5B5)
  ASSERT_EQ(IMAGE_IO(ctx, 4, Tag(8, 2), 0, 1, 3, const_cast<std::uint16_t*>(pixels)), 3);
  EXPECT_EQ(win.Screen(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(win.Screen(2, 0), RGB(9, 9, 9));
  EXPECT_EQ(win.Screen(3, 0), RGB(0, 0, 255));
  EXPECT_EQ(win.Cache(3, 0), RGB(0, 0, 255));
  EXPECT_EQ(RecordAt(ctx, 1, 0).entry, 8);
  EXPECT_EQ(RecordAt(ctx, 1, 0).kind, 2);
  // Value 0 does not mean empty here: the entry and kind name the layer, while the zero pixel at
  // column 2 keeps the earlier layer's record.
  EXPECT_EQ(RecordAt(ctx, 1, 0).value, 0);
  EXPECT_EQ(RecordAt(ctx, 2, 0).entry, 4);
  EXPECT_EQ(RecordAt(ctx, 2, 0).value, 9);
}

TEST(ImageIo, CursorMovesTheCrossHairOnTheScreenOnly) {
  ImageWindow win(6, 5);
  IMAGE_CONTEXT* ctx = win.ctx();
  const COLORREF base = RGB(0x10, 0x20, 0x30), inverted = RGB(0xEF, 0xDF, 0xCF);
  win.FillScreen(base);
  ctx->cursor_on = 1;
  // As a signed byte 0xFE is -2, which op 9 must return as a 16-bit -2.
  ctx->cursor_aux = 0xFE;
  std::int16_t outside[2] = {6, 1};
  EXPECT_EQ(IMAGE_IO(ctx, 10, 0, 0, 0, 0, outside), -6);
  EXPECT_EQ(ctx->cursor_shown, 0);

  auto expect_cross = [&](int cx, int cy) {
    // Row cy and column cx inverted up to, not including, the window's last
    // pixel; their crossing inverted twice.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool on_row = y == cy && x < 5, on_col = x == cx && y < 4;
        // Pixels on both lines were flipped twice and show the base again. With the cursor at (1,
        // 4) the column stops at row 3, so pixel (1, 4) is inverted once.
        EXPECT_EQ(win.Screen(x, y), on_row != on_col ? inverted : base) << x << "," << y;
        EXPECT_EQ(win.Cache(x, y), RGB(0, 0, 0));
      }
  };
  std::int16_t at[2] = {3, 2};
  ASSERT_EQ(IMAGE_IO(ctx, 10, 0, 0, 0, 0, at), 2);
  expect_cross(3, 2);
  std::int16_t read[3] = {};
  ASSERT_EQ(IMAGE_IO(ctx, 9, 0, 0, 0, 0, read), 3);
  EXPECT_EQ(read[0], 3);
  EXPECT_EQ(read[1], 2);
  EXPECT_EQ(read[2], -2);  // sign-extended

  std::int16_t next[2] = {1, 4};
  ASSERT_EQ(IMAGE_IO(ctx, 10, 0, 0, 0, 0, next), 2);
  // The whole window is compared, so remains of the cross at (3, 2) would fail here.
  expect_cross(1, 4);
}
