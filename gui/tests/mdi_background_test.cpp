// The window background on a frame's client window: the four picture
// places and the colour, BMP pictures written here at literal offsets, and
// the settings kept in the profile across a restart.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/app_ext.h"
#include "gui/mdi_background.h"
#include "gui/tests/gui_test_support.h"
#include "platform/base/ini.h"
#include "platform/gdi/bitmap_file.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/gui_app.h"
#include "platform/gdi/icon.h"
#include "platform/messages/window.h"
#include "platform/ui/window_pos.h"

namespace {

using guitest::PumpAll;
using guitest::ScreenPixel;

// Subclasses child windows of a recording frame with CMDIBackground and compares what is on the
// screen, pixel by pixel or by colour count. The BMP pictures are generated with colours that
// encode the pixel position, so a shifted, flipped or badly scaled picture shows up as a wrong
// colour. Expected colours are computed in the tests by the same placement rules. A change to a
// setting is followed by PumpAll before the screen is read, because painting happens while
// messages are handled. The restart test instead destroys the window, which saves the settings,
// and lets a second object restore them.
constexpr COLORREF kBack = RGB(10, 20, 30);

// Stores the value with its lowest byte first, as BMP headers need: 54 becomes 36 00 00 00 in hex.
// The vector must already be large enough, since nothing is resized.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A picture whose pixel (x, y) is RGB(200 + x, 100 + y, 7), written as a
// 24-bit BMP.
COLORREF PictureColour(int x, int y) { return RGB(200 + x, 100 + y, 7); }

std::string WriteBmp24(const std::string& path, int w, int h) {
  // BMP rows are padded to a multiple of four bytes. A width of 7 needs 21 bytes, and (21 + 3) / 4
  // * 4 gives 24.
  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
  // The file header takes 14 bytes and the info header 40, so pixels start at 54. The zero fill
  // also covers the padding and the header fields not set below.
  std::vector<std::uint8_t> b(54 + stride * static_cast<std::size_t>(h), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<std::uint32_t>(w));
  Put32(b, 22, static_cast<std::uint32_t>(h));
  // Planes and bit depth are 16-bit fields; their high bytes are already zero, so one byte each is
  // enough.
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A positive height means the rows are stored bottom up. With h = 4 and a stride of 24, the
      // top row lies at 54 + 24 * 3 = 126.
      const std::size_t at = 54 + stride * static_cast<std::size_t>(h - 1 - y) + static_cast<std::size_t>(x) * 3;
      const COLORREF c = PictureColour(x, y);
      // Pixel bytes run blue, green, red, the reverse of the order in the RGB macro.
      b[at] = GetBValue(c);
      b[at + 1] = GetGValue(c);
      b[at + 2] = GetRValue(c);
    }
  // The temporary stream is closed at the end of the statement, so the file is complete when its
  // path is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                              static_cast<std::streamsize>(b.size()));
  return path;
}

// An 8-bit picture of one row: the three 3-D greys and a plain colour.
std::string WriteGreys8(const std::string& path) {
  // Headers of 54 bytes, four palette entries of 4 bytes and one row of four pixels make 74 bytes.
  // Pixels therefore start at 70, and the row needs no padding.
  std::vector<std::uint8_t> b(54 + 4 * 4 + 4, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, 70);
  Put32(b, 14, 40);
  Put32(b, 18, 4);
  Put32(b, 22, 1);
  b[26] = 1;
  b[28] = 8;
  // States that the palette has four entries; zero would mean the full 256 for this depth.
  Put32(b, 46, 4);
  Put32(b, 54, 0x808080);
  Put32(b, 58, 0xC0C0C0);
  Put32(b, 62, 0xDFDFDF);
  // Palette entries are stored blue first, so this number written low byte first reads as red
  // 0x12, green 0x34, blue 0x56.
  Put32(b, 66, 0x123456);
  for (int i = 0; i < 4; ++i) b[70 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                              static_cast<std::streamsize>(b.size()));
  return path;
}

LRESULT ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class MdiBackgroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A window class can be registered once per process under its name, so the static keeps the
    // result for the later tests of this fixture.
    static const bool registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = ClientProc;
      wc.lpszClassName = "TestClientArea";
      return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    folder_ = guitest::FreshFolder("mdi-background");
  }
  HWND MakeClient(int w, int h) {
    return CreateWindowEx(0, "TestClientArea", "", WS_CHILD | WS_VISIBLE, 0, 0, w, h, frame_.hwnd(),
                          reinterpret_cast<HMENU>(std::intptr_t{59648}), nullptr, nullptr);
  }

  guitest::RecordingWindow frame_{400, 300};
  std::string folder_;
};

TEST_F(MdiBackgroundTest, PlacesThePictureByMode) {
  constexpr int W = 50, H = 30, w = 7, h = 4;
  const HWND client = MakeClient(W, H);
  CMDIBackground back;
  ASSERT_TRUE(back.SubclassWindow(client));
  back.SetBkColor(kBack);
  PumpAll();
  EXPECT_EQ(guitest::CountPixels(client, kBack), W * H);  // no picture: the colour

  ASSERT_TRUE(back.SetBitmap(WriteBmp24(folder_ + "/small.bmp", w, h).c_str(), 0));
  EXPECT_EQ(back.GetImageSize().cx, w);
  EXPECT_EQ(back.GetImageSize().cy, h);
  EXPECT_EQ(back.GetFileName(), (folder_ + "/small.bmp").c_str());

  struct Case {
    CMDIBackground::DisplayModesEnum mode;
    POINT origin;
  };
  for (const Case c : {Case{CMDIBackground::Tile, {}}, Case{CMDIBackground::Center, {}},
                       Case{CMDIBackground::Origin, {13, 5}}, Case{CMDIBackground::Stretch, {}},
                       Case{static_cast<CMDIBackground::DisplayModesEnum>(7), {}}}) {
    back.SetDisplayMode(c.mode);
    back.SetOrigin(c.origin, FALSE);
    PumpAll();
    // Centred, the 7 by 4 picture starts at (50 - 7) / 2 = 21 and (30 - 4) / 2 = 13. In the other
    // modes the origin of the case is used.
    const POINT at = c.mode == CMDIBackground::Center ? POINT{(W - w) / 2, (H - h) / 2} : c.origin;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        // The plain colour is expected wherever no picture pixel falls, and everywhere for mode 7,
        // which is no named mode. For Stretch, x = 10 maps to source column 21 * 7 / 100 = 1 and x
        // = 49 to 99 * 7 / 100 = 6, the last one.
        COLORREF want = kBack;
        if (c.mode == CMDIBackground::Tile) {
          want = PictureColour(x % w, y % h);
        } else if (c.mode == CMDIBackground::Stretch) {
          // Nearest: the source pixel under the centre of the target pixel.
          want = PictureColour((2 * x + 1) * w / (2 * W), (2 * y + 1) * h / (2 * H));
        } else if (c.mode != 7 && x >= at.x && x < at.x + w && y >= at.y && y < at.y + h) {
          want = PictureColour(x - at.x, y - at.y);
        }
        // ASSERT stops at the first wrong pixel instead of reporting up to 1500 of them.
        ASSERT_EQ(ScreenPixel(client, x, y), want) << c.mode << " at " << x << "," << y;
      }
    if (c.mode <= CMDIBackground::Origin) {
      const std::string png = std::string(KRV_BINARY_DIR "/mdi_background_mode") + std::to_string(c.mode) + ".png";
      EXPECT_TRUE(plat::SaveScreenImage(client, png.c_str()));
    }
  }
}

// The 30 by 16 picture overhangs the 20 by 10 window on all sides, so window pixel (0, 0) shows
// picture pixel (5, 3) and no background colour is visible.
TEST_F(MdiBackgroundTest, CentresAPictureLargerThanTheWindowOnItsMiddle) {
  const HWND client = MakeClient(20, 10);
  CMDIBackground back;
  ASSERT_TRUE(back.SubclassWindow(client));
  ASSERT_TRUE(back.SetBitmap(WriteBmp24(folder_ + "/large.bmp", 30, 16).c_str(), 0));
  back.SetDisplayMode(CMDIBackground::Center);
  PumpAll();
  // Offsets (20 - 30) / 2 = -5 and (10 - 16) / 2 = -3.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(ScreenPixel(client, x, y), PictureColour(x + 5, y + 3)) << x << "," << y;
}

TEST_F(MdiBackgroundTest, ABadFileLeavesTheBackgroundAsItWas) {
  const HWND client = MakeClient(20, 10);
  CMDIBackground back;
  ASSERT_TRUE(back.SubclassWindow(client));
  const std::string good = WriteBmp24(folder_ + "/good.bmp", 5, 5);
  ASSERT_TRUE(back.SetBitmap(good.c_str(), 0));
  // Three bytes: a valid signature, then the file ends inside its header.
  std::ofstream(folder_ + "/cut.bmp", std::ios::binary) << "BM\x10";
  EXPECT_FALSE(back.SetBitmap((folder_ + "/cut.bmp").c_str(), 0));
  EXPECT_FALSE(back.SetBitmap((folder_ + "/missing.bmp").c_str(), 0));
  EXPECT_EQ(back.GetFileName(), good.c_str());
  EXPECT_EQ(back.GetImageSize().cx, 5);
  PumpAll();
  // No mode was set, so the picture is tiled: 7 % 5 = 2 and 2 % 5 = 2.
  EXPECT_EQ(ScreenPixel(client, 7, 2), PictureColour(2, 2));
}

TEST_F(MdiBackgroundTest, SettingsComeBackAfterARestartAlsoAfterReset) {
  guitest::ScopedEnv env("KRV_DOCUMENTS_DIR", guitest::FreshFolder("mdi-background-docs"));
  // Created after the documents folder has been redirected, so the profile of this test stays in
  // its own folder.
  CWinAppExt app("Background Probe");
  const std::string greys = WriteGreys8(folder_ + "/greys.bmp");
  const COLORREF sysShadow = GetSysColor(COLOR_3DSHADOW);
  // The second round repeats the first but calls Reset before the window goes.
  for (const bool reset : {false, true}) {
    {
      const HWND client = MakeClient(12, 3);
      CMDIBackground back;
      // Must come before SubclassWindow, as the saved settings are read back when the window is
      // attached.
      back.SetAutoSaveRestore(TRUE);
      ASSERT_TRUE(back.SubclassWindow(client));
      ASSERT_TRUE(back.SetBitmap(greys.c_str(), 0));
      back.SetBkColor(kBack);
      back.SetOrigin(3, 1, FALSE);
      // Puts colour and origin back to their defaults; the file name is kept and still saved, as
      // checked below.
      if (reset) back.Reset();
      DestroyWindow(client);  // saves
    }
    const std::string ini = app.GetProfilePath().GetString();
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(GetPrivateProfileInt("Main Background", "DisplayMode", -1, ini.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileInt("Main Background", "BkColor", -1, ini.c_str()),
              static_cast<int>(reset ? GetSysColor(COLOR_APPWORKSPACE) : kBack));
    EXPECT_EQ(GetPrivateProfileInt("Main Background", "OriginX", -1, ini.c_str()), reset ? 0 : 3);
    EXPECT_EQ(GetPrivateProfileInt("Main Background", "OriginY", -1, ini.c_str()), reset ? 0 : 1);
    EXPECT_EQ(app.GetProfileString("Main Background", "FileName"), greys.c_str());

    // The next start: a new object restores the file with the 3-D colours.
    const HWND client = MakeClient(12, 3);
    CMDIBackground back;
    back.SetAutoSaveRestore(TRUE);
    ASSERT_TRUE(back.SubclassWindow(client));
    EXPECT_EQ(back.GetFileName(), greys.c_str());
    EXPECT_EQ(back.GetImageSize().cx, 4);
    PumpAll();
    // The first palette colour, 0x808080, comes out as the system's shadow colour, while the
    // fourth, which is none of the greys, stays as it was.
    EXPECT_EQ(ScreenPixel(client, 0, 0), sysShadow);
    EXPECT_EQ(ScreenPixel(client, 3, 0), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(ScreenPixel(client, 4, 2), sysShadow);  // tiled
    // Turned off before the window is destroyed, so this object does not save again.
    back.SetAutoSaveRestore(FALSE);
    DestroyWindow(client);
  }
}

// Resource pictures: loaded by id, colour-mapped on the way, and a missing
// id reported as a failure that leaves no picture (not as a success).
TEST_F(MdiBackgroundTest, ResourcePicturesLoadOrFail) {
  constexpr int kPicture = 7301, kMissing = 7399;
  constexpr COLORREF kInPicture = RGB(40, 50, 60), kMapped = RGB(1, 2, 3);
  // One colour throughout, so a tiled picture fills the window evenly and a single count of W * H
  // proves it.
  QImage picture(5, 3, QImage::Format_RGB32);
  picture.fill(qRgb(40, 50, 60));
  plat::RegisterBitmapResource(nullptr, kPicture, picture);
  constexpr int W = 20, H = 10;
  const HWND client = MakeClient(W, H);
  CMDIBackground back;
  ASSERT_TRUE(back.SubclassWindow(client));
  back.SetBkColor(kBack);
  const std::string file = WriteBmp24(folder_ + "/file.bmp", 2, 2);
  ASSERT_TRUE(back.SetBitmap(file.c_str(), 0));

  // The casts pick the overload that takes a resource id instead of a file name.
  EXPECT_TRUE(back.SetBitmap(static_cast<UINT>(kPicture), 0u));
  EXPECT_EQ(back.GetImageSize().cx, 5);
  EXPECT_EQ(back.GetImageSize().cy, 3);
  EXPECT_EQ(back.GetFileName(), file.c_str());  // a resource picture leaves the file name
  PumpAll();
  EXPECT_EQ(guitest::CountPixels(client, kInPicture), W * H);

  // Unlike a bad file, which leaves the old picture in place, a missing resource removes the
  // picture and the plain colour shows.
  EXPECT_FALSE(back.SetBitmap(static_cast<UINT>(kMissing), 0u));
  EXPECT_EQ(back.GetImageSize().cx, 0);
  PumpAll();
  EXPECT_EQ(guitest::CountPixels(client, kBack), W * H);

  // The pair gives the colour to look for and its replacement.
  COLORMAP map{kInPicture, kMapped};
  EXPECT_TRUE(back.SetBitmap(static_cast<UINT>(kPicture), &map, 1));
  PumpAll();
  EXPECT_EQ(guitest::CountPixels(client, kMapped), W * H);
  // Loading with no map shows the original colour again, so the mapping did not alter the
  // registered picture.
  EXPECT_TRUE(back.SetBitmap(static_cast<UINT>(kPicture), nullptr, 0));
  PumpAll();
  EXPECT_EQ(guitest::CountPixels(client, kInPicture), W * H);
  EXPECT_FALSE(back.SetBitmap(static_cast<UINT>(kMissing), &map, 1));
  EXPECT_EQ(back.GetImageSize().cy, 0);
  DestroyWindow(client);
}

}  // namespace
