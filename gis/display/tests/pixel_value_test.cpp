// The value and the layer under a pixel of an image window, read from the
// window's identify records: records written straight into the window for
// each kind, and records left by painting KIF and QAF layers.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "gis/display/gis_layers.h"
#include "gis/display/image_io.h"
#include "gis/display/image_window.h"
#include "gis/display/layer_render.h"
#include "gis/display/paint.h"
#include "gis/display/tests/display_window.h"
#include "gis/display/tests/layer_fixtures.h"
#include "gis/display/tests/map_scene.h"
#include "gis/display/value_query.h"

namespace {

// Writes one identify record {entry, kind, value} at client pixel (x, y).
void PutRecord(IMAGE_CONTEXT* ctx, int x, int y, int entry, int kind, std::uint8_t value) {
  const int tag = (entry & 0xFFFF) | ((kind & 0xFF) << 16);
  ASSERT_EQ(IMAGE_IO(ctx, IMAGE_IO_WRITE_RAW, tag, y, x, 1, &value), 1);
}

// The 96 bytes of a pixel value, for checks at literal offsets.
struct ValueBytes {
  unsigned char b[96];
  std::string Text(std::size_t at) const { return std::string(reinterpret_cast<const char*>(b + at)); }
  std::int32_t I32(std::size_t at) const {
    std::int32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
  }
  double F64(std::size_t at) const {
    double v;
    std::memcpy(&v, b + at, 8);
    return v;
  }
  bool ZeroFrom(std::size_t from, std::size_t to) const {
    for (std::size_t i = from; i < to; ++i)
      if (b[i] != 0) return false;
    return true;
  }
};

class PixelValue : public layertest::GisTest {
 protected:
  void SetUp() override {
    layertest::GisTest::SetUp();
    ASSERT_EQ(win_.result(), 0);
    // Entries set up by hand: slot 3 a QAF image, 4 a KIF image, 5 a vector
    // set.
    GIS_ENTRY& a = GIS_Entry_Table[3];
    std::strcpy(a.name, "depth");
    a.type = 'A';
    a.display_scale = 0.5, a.display_offset = 10, a.value_factor = 2, a.value_offset = -1;
    a.decimals = 2;
    a.unit_type = 255, a.unit = 3;
    std::strcpy(a.unit_name, "m");
    GIS_ENTRY& k = GIS_Entry_Table[4];
    std::strcpy(k.name, "keys");
    k.type = 'I';
    k.display_scale = 1, k.value_factor = 1, k.display_offset = 100;
    GIS_ENTRY& v = GIS_Entry_Table[5];
    std::strcpy(v.name, "lines");
    v.type = 'V';
  }
  ImageWindow win_{32, 24};
};

TEST_F(PixelValue, KindsOfIdentifyRecords) {
  struct Case {
    const char* what;
    int entry, kind;
    std::uint8_t value;
    int result;
    const char* text;
    double physical;
  };
  const Case cases[] = {
      {"nothing painted", 0, 0, 0, 0, "", 0},
      {"class of display value 8", 9, 1, 8, 1, "  7", 0},
      // ((21 - 1) x 0.5 + 10) x 2 - 1 = 39
      {"measured value of a QAF image", 3, 2, 21, 2, "      39.00", 39},
      {"measured value of a vector set", 5, 2, 21, -6, "", 0},
      // (200 - 1) + 100 = 299
      {"link key of a KIF image", 4, 3, 200, 3, " 299", 0},
      {"link key of a QAF image", 3, 3, 200, -6, "", 0},
      {"kind 4", 4, 4, 9, 4, "", 0},
      {"kind 5", 4, 5, 9, -6, "", 0},
      {"negative kind", 4, 0xFF, 9, -6, "", 0},
      {"entry beyond the table", 4096, 2, 9, -6, "", 0},
      {"negative entry", 0x8000, 2, 9, -6, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutRecord(win_.ctx(), 5, 6, c.entry, c.kind, c.value);
    ValueBytes out;
    std::memset(out.b, 0xAB, sizeof out.b);
    EXPECT_EQ(Image_Get_Value(reinterpret_cast<PIXEL_VALUE*>(out.b), win_.ctx(), 5, 6), c.result);
    EXPECT_EQ(out.Text(8), c.text);
    EXPECT_EQ(out.F64(0), c.physical);
    if (c.result != 2) {
      EXPECT_TRUE(out.ZeroFrom(40, 96));
    } else {
      EXPECT_EQ(out.Text(40), "m");
      EXPECT_TRUE(out.ZeroFrom(72, 88));
      EXPECT_EQ(out.I32(88), -1);  // unit type 255 sign-extended
      EXPECT_EQ(out.I32(92), 3);
    }
  }
}

// The text never runs past its 32 bytes, however many decimals or however
// large the value; a unit name of 32 characters fills its field.
TEST_F(PixelValue, TextsStayInTheirFields) {
  GIS_ENTRY& a = GIS_Entry_Table[3];
  const struct {
    std::uint8_t decimals;
    double offset;
  } cases[] = {{255, 0}, {0, 2e300}, {40, -1e20}};
  std::memset(a.unit_name, 'u', sizeof a.unit_name);
  for (const auto& c : cases) {
    a.decimals = c.decimals;
    a.value_offset = c.offset;
    PutRecord(win_.ctx(), 1, 1, 3, 2, 5);
    ValueBytes out;
    ASSERT_EQ(Image_Get_Value(reinterpret_cast<PIXEL_VALUE*>(out.b), win_.ctx(), 1, 1), 2);
    EXPECT_EQ(out.b[39], 0);
    EXPECT_EQ(out.Text(8).size(), 31u) << int{c.decimals};
    EXPECT_EQ(out.Text(8).substr(0, 2), c.offset < 0 ? " -" : " 2") << int{c.decimals};
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.b + 40), 32), std::string(32, 'u'));
    EXPECT_TRUE(out.ZeroFrom(72, 88));
  }
}

TEST_F(PixelValue, EntryUnderThePixel) {
  PutRecord(win_.ctx(), 2, 3, 4, 3, 17);
  GIS_ENTRY e;
  EXPECT_EQ(Image_Get_Entry(&e, win_.ctx(), 2, 3), 4);
  EXPECT_STREQ(e.name, "keys");
  // Nothing painted, a record of no layer, an index outside the table.
  PutRecord(win_.ctx(), 2, 3, 4, 3, 0);
  EXPECT_EQ(Image_Get_Entry(&e, win_.ctx(), 2, 3), -1);
  PutRecord(win_.ctx(), 2, 3, 4, 0, 17);
  EXPECT_EQ(Image_Get_Entry(&e, win_.ctx(), 2, 3), -1);
  PutRecord(win_.ctx(), 2, 3, 5000, 1, 17);
  EXPECT_EQ(Image_Get_Entry(&e, win_.ctx(), 2, 3), -6);
}

TEST_F(PixelValue, BadPixelsAndWindows) {
  PIXEL_VALUE v;
  GIS_ENTRY e;
  // A pixel outside the window: IMAGE_IO's error.
  EXPECT_EQ(Image_Get_Value(&v, win_.ctx(), 32, 0), -6);
  EXPECT_EQ(Image_Get_Entry(&e, win_.ctx(), 0, -1), -6);
  EXPECT_EQ(Image_Get_Value(nullptr, win_.ctx(), 0, 0), -6);
  EXPECT_EQ(Image_Get_Entry(nullptr, win_.ctx(), 0, 0), -6);
  IMAGE_CONTEXT unregistered{};
  EXPECT_EQ(Image_Get_Value(&v, &unregistered, 0, 0), -5);
  // RGB windows keep no identify records: nothing there.
  ImageWindow rgb(16, 16, 24);
  ASSERT_EQ(rgb.result(), 0);
  const std::uint8_t red = 200;
  ASSERT_EQ(IMAGE_IO(rgb.ctx(), IMAGE_IO_WRITE_RAW, (3 & 0xFFFF) | (2 << 16) | (1 << 24), 4, 4, 1,
                     const_cast<std::uint8_t*>(&red)),
            1);
  EXPECT_EQ(Image_Get_Value(&v, rgb.ctx(), 4, 4), 0);
  EXPECT_EQ(Image_Get_Entry(&e, rgb.ctx(), 4, 4), -1);
}

// Records left by the renderers: an unscaled 8-bit KIF channel paints
// classes, a QAF channel measured values.
TEST_F(PixelValue, PaintedLayers) {
  GIS_Destroy(nullptr);
  ASSERT_EQ(GIS_Create(nullptr), 0);
  scene::KifImage k;  // x 0..160, y 29..149
  k.low = 7;
  k.columns = 30;
  k.split = 15;
  scene::WriteKifImage(Path("classes.ZRB_QIF"), k);
  scene::WriteQafImage(Path("depths.QAF"), 80, 148, 20, 20, 42);  // x 79..119, y 109..149
  ASSERT_EQ(GIS_Insert("classes", Path("classes.ZRB_QIF").c_str(), 1), 1);
  ASSERT_EQ(GIS_Insert("depths", Path("depths.QAF").c_str(), 1), 2);
  GIS_Entry_Table[1].decimals = 3;
  ImageWindow win(120, 80);
  ASSERT_EQ(Image_Win(win.hwnd(), 0, 119, 70, 149), 0);
  ASSERT_EQ(Image_Entry_Add(win.hwnd(), "classes", 1, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(Image_Entry_Add(win.hwnd(), "depths", 1, 0, 0, 0, 0, 0, 0, 0, 1), 0);
  ASSERT_GE(Image_Paint(win.hwnd()), 0);
  const auto pixel = [&](double x, double y) {
    const double m[2] = {x, y};
    int p[2];
    EXPECT_EQ(Map_2_Client(win.hwnd(), p, m), 0);
    return std::pair<int, int>{p[0], p[1]};
  };
  const struct {
    const char* what;
    double x, y;
    int kind;
    const char* text;
    double value;
    int slot;  // of Image_Get_Entry
    const char* name;
  } cases[] = {
      {"KIF class", 10, 100, 1, "  7", 0, 0, "classes"},
      {"QAF measured value", 100, 130, 2, "     42.000", 42, 1, "depths"},
      {"beside the layers", 110, 80, 0, "", 0, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [x, y] = pixel(c.x, c.y);
    PIXEL_VALUE v;
    GIS_ENTRY e{};
    EXPECT_EQ(Image_Get_Value(&v, win.ctx(), x, y), c.kind);
    EXPECT_STREQ(v.text, c.text);
    EXPECT_DOUBLE_EQ(v.value, c.value);
    EXPECT_EQ(Image_Get_Entry(&e, win.ctx(), x, y), c.slot);
    EXPECT_STREQ(e.name, c.name);
  }
}

}  // namespace
