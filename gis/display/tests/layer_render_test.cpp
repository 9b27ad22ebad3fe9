// Layers of an image window: the per-window entry settings, the passes of a
// render, the draw area, one image drawn within a rectangle and the
// selection display of vector sets.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/display/image_io.h"
#include "gis/display/layer_render.h"
#include "gis/display/paint.h"
#include "gis/display/tests/display_window.h"
#include "gis/display/tests/map_scene.h"
#include "gis/vector/vec_records.h"

namespace {

// kRed is the colour stored with each object of the set, while kBlue and kGreen reach the screen
// only through fill settings or selection lists, so a pixel's colour tells where it came from.
constexpr COLORREF kRed = RGB(230, 40, 40);
constexpr COLORREF kBlue = RGB(40, 40, 230);
constexpr COLORREF kGreen = RGB(40, 160, 60);

// The window is a member and so exists before SetUp creates the GIS, and it outlives the GIS that
// TearDown destroys. Files are written in SetUp but entered in the GIS only by Insert, which lets
// a test replace a file or choose another list order first.
class LayerRender : public layertest::GisTest {
 protected:
  // Entries: 1 "image" (KIF, x 0..160, y 29..149), 2 "set" (vector set of
  // three areas), 3 "log" (data log).
  void SetUp() override {
    // The base comes first because it provides the test's folder, which Path needs, and the GIS
    // that Insert fills.
    layertest::GisTest::SetUp();
    scene::WriteKifImage(Path("image.ZRB_QIF"), scene::KifImage{});
    // Each ring repeats its first vertex to close. Objects are numbered from 1 in the order added,
    // and the gaps between them leave map x 10, 40 and 70 as left edges of objects 1, 2 and 3.
    set_.Add(3, {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}}, static_cast<std::int32_t>(kRed));
    set_.Add(3, {{40, 10}, {60, 10}, {60, 30}, {40, 30}, {40, 10}}, static_cast<std::int32_t>(kRed));
    set_.Add(3, {{70, 10}, {90, 10}, {90, 30}, {70, 30}, {70, 10}}, static_cast<std::int32_t>(kRed));
    layertest::WriteLog(Path("track.ZRB_LOG"), 7, 0, 10, 0, 10);
  }
  // GIS_Insert returns the entry number counted from 1, whereas the arrays of the window context
  // and PIXEL_ID::entry count from 0: "set" is entry 2 but entry_list[1]. A failed ASSERT here
  // leaves only this helper, not the calling test.
  void Insert() {
    ASSERT_EQ(GIS_Insert("image", Path("image.ZRB_QIF").c_str(), 1), 1);
    ASSERT_EQ(GIS_Insert("set", set_.Write(dir_, "set", 10, 90, 10, 30).c_str(), 0), 2);
    ASSERT_EQ(GIS_Insert("log", Path("track.ZRB_LOG").c_str(), 0), 3);
  }
  // A selection list file of {id, line style, width, colour, fill style,
  // fill colour} records.
  struct Pick {
    std::int32_t id, style;
    double width;
    std::int32_t colour, fill_style, fill_colour;
  };
  std::string Selection(const std::vector<Pick>& picks) {
    // A record takes 32 bytes, with the eight-byte width at offset 8 and nothing written to the
    // last four bytes. The colour of the second pick therefore lies at 32 + 16 = 48.
    kiftest::Bytes b(32 * picks.size());
    for (std::size_t i = 0; i < picks.size(); ++i) {
      b.i32(32 * i, picks[i].id);
      b.i32(32 * i + 4, picks[i].style);
      b.f64(32 * i + 8, picks[i].width);
      b.i32(32 * i + 16, picks[i].colour);
      b.i32(32 * i + 20, picks[i].fill_style);
      b.i32(32 * i + 24, picks[i].fill_colour);
    }
    // The counter gives every list its own name, pick1.lst, pick2.lst and so on, so a later
    // selection does not overwrite an earlier file.
    const std::string path = Path("pick" + std::to_string(++picks_) + ".lst");
    kiftest::WriteFile(path, b);
    return path;
  }
  // The object list of the set's selection display: {id, colour, fill
  // style} per object.
  std::vector<std::vector<int>> ObjectList(int slot) const {
    // The context keeps only the file's name, so the folder is worked out here: TMPDIR if it is
    // set and not empty, else /tmp. The slot counts from 0.
    const char* tmp = std::getenv("TMPDIR");
    const std::string path =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/" + win_.ctx()->entry_list_file[slot];
    const kiftest::Bytes b = kiftest::ReadFile(path);
    std::vector<std::vector<int>> out;
    // Records are 72 bytes long, with the id at 0, the colour at 56 and the fill style at 60. The
    // bound drops an incomplete record at the end.
    for (std::size_t at = 0; at + 72 <= b.size(); at += 72)
      out.push_back({b.get<std::int32_t>(at), b.get<std::int32_t>(at + 56), b.get<std::int32_t>(at + 60)});
    return out;
  }
  // Takes a map point through the window's current view to a screen pixel. With the view 0..199 by
  // 0..149, map (20, 20) is column 20, row 149 - 20 = 129, as map y grows upwards. EXPECT is used
  // because ASSERT cannot return from a function with a result.
  COLORREF ScreenAt(double x, double y) const {
    const double pt[2] = {x, y};
    int p[2];
    EXPECT_EQ(Map_2_Client(win_.hwnd(), p, pt), 0);
    return win_.Screen(p[0], p[1]);
  }

  scene::VectorSet set_;
  int picks_ = 0;
  // The size matches the view 0..199 by 0..149 used below: 199 map units span the 199 steps
  // between 200 columns, so one pixel is one map unit and expected positions can be read straight
  // from map coordinates.
  ImageWindow win_{200, 150};
};

TEST_F(LayerRender, EntrySettingsAreCheckedAndReported) {
  Insert();
  const HWND h = win_.hwnd();
  IMAGE_ENTRY_INFO info{};
  struct Case {
    const char* what;
    const char* name;
    int colour_or_planes, line_style;
    double width;
    int symbol, label_colour, fill_style;
    int code;
  };
  // The third argument is read by kind of entry: a number of planes for an image, a colour for a
  // vector set. That is why -1 is refused for the image while the set's colour is tried with -2.
  const Case refused[] = {
      {"unknown entry", "none", 1, 0, 0, 0, 0, 0, -16},
      {"data log", "log", 1, 0, 0, 0, 0, 0, -6},
      {"label colour below -1", "image", 1, 0, 0, 0, -2, 0, -6},
      {"three planes in an 8-bit window", "image", 3, 0, 0, 0, 0, 0, -6},
      {"negative planes", "image", -1, 0, 0, 0, 0, 0, -6},
      {"colour below -1", "set", -2, 1, 0, 0, 0, 0, -6},
      {"line style above 5", "set", 0, 6, 0, 0, 0, 0, -6},
      {"line style below -1", "set", 0, -2, 0, 0, 0, 0, -6},
      {"negative width", "set", 0, 1, -1, 0, 0, 0, -6},
      {"symbol above 255", "set", 0, 1, 0, 256, 0, 0, -6},
      {"fill style below -1", "set", 0, 1, 0, 0, 0, -2, -6},
  };
  // A refused call must leave the entry hidden. The image is added successfully further down,
  // which would give -6 had one of these rows already shown it.
  for (const Case& c : refused)
    EXPECT_EQ(Image_Entry_Add(h, c.name, c.colour_or_planes, c.line_style, c.width, c.symbol, 1, c.label_colour,
                              c.fill_style, 0, 0),
              c.code)
        << c.what;
  EXPECT_EQ(Image_Entry_Add(reinterpret_cast<HWND>(0x7777), "image", 1, 0, 0, 0, 0, 0, 0, 0, 0), -4);

  // No view yet: the settings are kept, no render is asked for.
  win_.ctx()->redraw = 0;
  ASSERT_EQ(Image_Entry_Add(h, "image", 0, 0, 0, 0, 0, -1, 0, 0, 0), 0);
  EXPECT_EQ(win_.ctx()->redraw, 0);
  // Success is 0 for an image entry and 1 for a vector set, so callers must test for a negative
  // result rather than for non-zero.
  ASSERT_EQ(Image_Entry_Info(h, 1, &info), 0);
  EXPECT_EQ(info.entry_shown, 1);  // 0 planes show one
  EXPECT_EQ(info.entry_label_colour, -1);
  EXPECT_EQ(Image_Entry_Add(h, "image", 1, 0, 0, 0, 0, 0, 0, 0, 0), -6);  // already shown

  ASSERT_EQ(Image_Win(h, 0, 199, 0, 149), 0);
  // Cleared after the view is set, so that the 1 expected below can only come from adding the
  // entry.
  win_.ctx()->redraw = 0;
  ASSERT_EQ(Image_Entry_Add(h, "set", 0x123456, -1, 2.5, -1, 1, 7, 1, 0x00FF00, 0), 0);
  EXPECT_EQ(win_.ctx()->redraw, 1);
  ASSERT_EQ(Image_Entry_Info(h, 2, &info), 1);
  EXPECT_EQ(info.mode, 2);
  EXPECT_EQ(info.width, 200);
  EXPECT_EQ(info.planes, 1);
  EXPECT_EQ(info.view_px, 1.0);
  EXPECT_EQ(info.entry_shown, 1);
  EXPECT_EQ(info.entry_colour, 0x123456);
  EXPECT_EQ(info.entry_line_style, -1);
  EXPECT_EQ(info.entry_line_width, 2.5);
  EXPECT_EQ(info.entry_symbol, -1);  // sign-extended
  EXPECT_EQ(info.entry_labels, 1);
  EXPECT_EQ(info.entry_label_colour, 7);
  EXPECT_EQ(info.entry_fill_style, 1);
  EXPECT_EQ(info.entry_fill_colour, 0x00FF00);
  // 0 means no selection was ever made. The selection test below meets the other two states: -1
  // for an object list with nothing selected, and 1 with at least one object selected.
  EXPECT_EQ(info.entry_list, 0);
  EXPECT_EQ(Image_Entry_Info(h, 4, &info), -16);
  EXPECT_EQ(Image_Entry_Info(h, 0, &info), -16);

  // Hidden, then shown again.
  EXPECT_EQ(Image_Entry_Del(h, "log", 0), -6);
  // Only a shown entry can be hidden, so the second call fails. Hiding also resets the label
  // switch, and the entry can then be added afresh.
  ASSERT_EQ(Image_Entry_Del(h, "set", 0), 0);
  EXPECT_EQ(Image_Entry_Del(h, "set", 0), -6);
  ASSERT_EQ(Image_Entry_Info(h, 2, &info), 1);
  EXPECT_EQ(info.entry_shown, 0);
  EXPECT_EQ(info.entry_labels, 0);
  EXPECT_EQ(Image_Entry_Add(h, "set", 0, 1, 0, 0, 0, 0, 0, 0, 0), 0);

  // With the GIS gone, a valid window and entry number give -14 instead of the -16 of an unknown
  // entry. TearDown then calls GIS_Destroy once more with no GIS present, as SetUp also may.
  GIS_Destroy(nullptr);
  EXPECT_EQ(Image_Entry_Info(h, 1, &info), -14);
}

TEST_F(LayerRender, RgbWindowShowsThreePlanesAndRedrawClearsTheBuffer) {
  Insert();
  ImageWindow rgb(20, 10, 24);
  ASSERT_EQ(rgb.result(), 0);
  // The three planes take 3 * 20 * 10 = 600 bytes, and the next 60 are one line of 20 pixels in
  // three planes. The 7 marks bytes that nothing has written since.
  std::memset(rgb.ctx()->pixels, 7, 3 * 20 * 10 + 60);
  // The last argument is 1 here and 0 in the other tests. The buffer is expected to be cleared on
  // return, without a paint or render call in between.
  ASSERT_EQ(Image_Entry_Add(rgb.hwnd(), "image", 3, 0, 0, 0, 0, 0, 0, 0, 1), 0);
  EXPECT_EQ(rgb.ctx()->entry_shown[0], 3);
  // The planes are cleared, the line buffer behind them is not.
  EXPECT_EQ(rgb.ctx()->pixels[0], 0);
  EXPECT_EQ(rgb.ctx()->pixels[3 * 20 * 10 - 1], 0);
  EXPECT_EQ(rgb.ctx()->pixels[3 * 20 * 10], 7);
}

TEST_F(LayerRender, ImagesFirstThenQafThenVectorSetsWhateverTheListOrder) {
  // Listed vector, QAF, image; all three cover map (20, 20).
  ASSERT_EQ(GIS_Insert("set", set_.Write(dir_, "set", 10, 90, 10, 30).c_str(), 0), 1);
  scene::WriteQafImage(Path("q.QAF"), 11, 39, 20, 20, 50);  // x 10..50, y 0..40
  ASSERT_EQ(GIS_Insert("qaf", Path("q.QAF").c_str(), 1), 2);
  scene::KifImage k;
  // The usual image covers y 29..149 and would miss the test point at y 20, so it is moved down.
  k.origin_y = 80;  // y 81..-39
  scene::WriteKifImage(Path("image.ZRB_QIF"), k);
  ASSERT_EQ(GIS_Insert("image", Path("image.ZRB_QIF").c_str(), 1), 3);
  const HWND h = win_.hwnd();
  ASSERT_EQ(Image_Win(h, 0, 199, 0, 149), 0);
  ASSERT_EQ(Image_Entry_Add(h, "set", 0, 1, 0, 0, 0, 0, 1, static_cast<int>(kGreen), 0), 0);
  ASSERT_EQ(Image_Entry_Add(h, "qaf", 1, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(Image_Entry_Add(h, "image", 1, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(GIS_DISP(win_.ctx(), &GIS_Header, GIS_Entry_Table), 0);

  // Reads back which entry and value the image buffer holds for a map point. Vector drawing does
  // not show up there: at (20, 20) the buffer still names the QAF image while the screen shows the
  // green fill. Entries count from 0, so the second listed is 1.
  auto id_at = [&](double x, double y) {
    const double pt[2] = {x, y};
    int p[2];
    EXPECT_EQ(Map_2_Client(h, p, pt), 0);
    PIXEL_ID id{};
    EXPECT_EQ(IMAGE_IO(win_.ctx(), IMAGE_IO_READ_IDS, 0, p[1], p[0], 1, &id), 1);
    return id;
  };
  EXPECT_EQ(id_at(20, 20).entry, 1);  // the QAF image over the KIF image
  // One more than the 50 given to WriteQafImage; a pixel no image covers reads as 0.
  EXPECT_EQ(id_at(20, 20).value, 51);
  EXPECT_EQ(id_at(120, 60).entry, 2);  // the KIF image alone
  EXPECT_EQ(ScreenAt(20, 20), kGreen);  // the vector set on top of both
  // The render leaves drawing clipped to the whole window again.
  EXPECT_EQ(win_.ctx()->clip_x1, 199);
  EXPECT_EQ(win_.ctx()->clip_y1, 149);
}

TEST_F(LayerRender, LineStyleZeroFillsWithoutOutlines) {
  Insert();
  const HWND h = win_.hwnd();
  ASSERT_EQ(Image_Win(h, 0, 199, 0, 149), 0);
  ASSERT_EQ(Image_Entry_Add(h, "set", 0, 0, 0, 0, 0, 0, 1, static_cast<int>(kGreen), 0), 0);
  ASSERT_EQ(GIS_DISP(win_.ctx(), &GIS_Header, GIS_Entry_Table), 0);
  EXPECT_EQ(ScreenAt(20, 20), kGreen);
  // Map (10, 20) lies on the left edge of object 1, where an outline would be drawn.
  EXPECT_NE(ScreenAt(10, 20), kRed);
  // A shown entry cannot be added again, so it is hidden before its line style is changed. With
  // colour 0 the outline then takes the object's own red.
  Image_Entry_Del(h, "set", 0);
  ASSERT_EQ(Image_Entry_Add(h, "set", 0, 1, 0, 0, 0, 0, 1, static_cast<int>(kGreen), 0), 0);
  ASSERT_EQ(GIS_DISP(win_.ctx(), &GIS_Header, GIS_Entry_Table), 0);
  EXPECT_EQ(ScreenAt(10, 20), kRed);
}

TEST_F(LayerRender, NarrowViewIsCentredAndOneImageDrawsWithinARectangle) {
  Insert();
  const HWND h = win_.hwnd();
  ASSERT_EQ(Image_Win(h, 0, 199, 0, 149), 0);
  ASSERT_EQ(Image_Entry_Add(h, "image", 1, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  IMAGE_CONTEXT* c = win_.ctx();
  // A view 100 pixels wide in a window of 200.
  c->view_xmax = c->view_xmin + 100 * c->view_px;
  // 100 of 200 columns leave 50 free on each side, so the draw area is columns 50..149 and column
  // 50 shows map x 0.
  ASSERT_EQ(GIS_DISP(c, &GIS_Header, GIS_Entry_Table), 0);
  IMAGE_ENTRY_INFO info{};
  ASSERT_EQ(Image_Entry_Info(h, 1, &info), 0);
  EXPECT_EQ(info.area_x0, 50);
  EXPECT_EQ(info.area_x1, 149);
  PIXEL_ID line[200];
  ASSERT_EQ(IMAGE_IO(c, IMAGE_IO_READ_IDS, 0, 60, 0, 200, line), 200);
  EXPECT_EQ(line[49].value, 0);
  EXPECT_EQ(line[50].value, 11);
  EXPECT_EQ(line[149].value, 21);

  // IMAGE_DISP of the same image limited to map x 20..40, y 100..120 on a
  // clean buffer and the full view.
  c->view_xmax = c->view_xmin + 199 * c->view_px;
  // Each pixel holds a four-byte PIXEL_ID. Without the clearing, values left by the render above
  // would spoil the checks for 0 outside the rectangle.
  std::memset(c->pixels, 0, 4 * 200 * 150);
  // The second argument is the entry counted from 0. Row 149 - 110 = 39 crosses the rectangle,
  // where column 30 is inside and 19 and 45 are outside; row 149 - 80 = 69 lies below it.
  ASSERT_EQ(IMAGE_DISP(c, 0, 20, 40, 100, 120), 0);
  ASSERT_EQ(IMAGE_IO(c, IMAGE_IO_READ_IDS, 0, 149 - 110, 0, 200, line), 200);
  EXPECT_EQ(line[19].value, 0);
  EXPECT_EQ(line[30].value, 11);
  EXPECT_EQ(line[45].value, 0);
  ASSERT_EQ(IMAGE_IO(c, IMAGE_IO_READ_IDS, 0, 149 - 80, 0, 200, line), 200);
  EXPECT_EQ(line[30].value, 0);
  // Not an image shown in the window.
  EXPECT_EQ(IMAGE_DISP(c, 1, 0, 0, 0, 0), -6);
  EXPECT_EQ(IMAGE_DISP(c, 4096, 0, 0, 0, 0), -6);
  ASSERT_EQ(Image_Entry_Del(h, "image", 0), 0);
  EXPECT_EQ(IMAGE_DISP(c, 0, 0, 0, 0, 0), -6);
}

TEST_F(LayerRender, ImageLabelsComeFromTheLabelFileOfItsChannel) {
  scene::VectorSet marks;
  marks.Label("Mark", 40, 100, 12, static_cast<std::int32_t>(RGB(255, 255, 255)));
  marks.Write(dir_, "marks", 40, 60, 100, 110);
  scene::KifImage k;
  k.label_path = Path("marks.ZRB_VLB");
  scene::WriteKifImage(Path("image.ZRB_QIF"), k);
  Insert();
  const HWND h = win_.hwnd();
  ASSERT_EQ(Image_Win(h, 0, 199, 0, 149), 0);
  // White-ish pixels right of and above the label's anchor.
  auto label_pixels = [&] {
    // Rows 35 to 49 are searched, which reaches 14 pixels above the anchor's row 149 - 100 = 49
    // for a label of size 12. The threshold of 200 per colour also counts pixels that are not
    // fully white.
    int n = 0;
    for (int y = 149 - 100 - 14; y <= 149 - 100; ++y)
      for (int x = 40; x < 100; ++x) {
        const COLORREF c = win_.Screen(x, y);
        n += (c & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) > 200;
      }
    return n;
  };
  // The pass without labels comes first and shows that the image itself has no such bright pixels
  // there, so those found in the second pass belong to the label. The first Image_Entry_Del finds
  // nothing shown and its result is ignored.
  for (int labels : {0, 1}) {
    Image_Entry_Del(h, "image", 0);
    ASSERT_EQ(Image_Entry_Add(h, "image", 1, 0, 0, 0, labels, 0, 0, 0, 0), 0);
    win_.FillScreen(RGB(0, 0, 0));
    ASSERT_EQ(GIS_DISP(win_.ctx(), &GIS_Header, GIS_Entry_Table), 0);
    if (labels) {
      EXPECT_GT(label_pixels(), 20);
    } else {
      EXPECT_EQ(label_pixels(), 0);
    }
  }
}

TEST_F(LayerRender, CancelEndsTheRenderWithItsCode) {
  Insert();
  const HWND h = win_.hwnd();
  ASSERT_EQ(Image_Win(h, 0, 199, 0, 149), 0);
  ASSERT_EQ(Image_Entry_Add(h, "image", 1, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(Image_Entry_Add(h, "set", 0, 1, 0, 0, 0, 0, 1, static_cast<int>(kGreen), 0), 0);
  Image_Escape(h, 1);
  EXPECT_EQ(Image_Paint(h), -2);
  // A cancelled paint still clears both flags, so the window is not left marked as painting or as
  // waiting for a render.
  EXPECT_EQ(win_.ctx()->redraw, 0);
  EXPECT_EQ(win_.ctx()->painting, 0);
  EXPECT_NE(ScreenAt(20, 20), kGreen);  // the vector pass never ran
}

TEST_F(LayerRender, SelectionModesSetAddRemoveAndReplace) {
  Insert();
  const HWND h = win_.hwnd();
  ASSERT_EQ(Image_Win(h, 0, 199, 0, 149), 0);
  // Never selected: remove and replace only make the object list.
  EXPECT_EQ(Image_Entry_Objects(h, "set", SELECT_REMOVE, Path("missing.lst").c_str()), 0);
  // The missing list file does no harm here because nothing is selected that could be removed;
  // setting a selection from the same file fails with -91.
  EXPECT_EQ(win_.ctx()->entry_list[1], -1);
  EXPECT_EQ(ObjectList(1), (std::vector<std::vector<int>>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
  EXPECT_EQ(Image_Entry_Objects(h, "set", SELECT_SET, Path("missing.lst").c_str()), -91);
  EXPECT_EQ(Image_Entry_Objects(h, "set", 4, Path("missing.lst").c_str()), -6);
  EXPECT_EQ(Image_Entry_Objects(h, "image", SELECT_SET, Path("missing.lst").c_str()), -6);
  EXPECT_EQ(Image_Entry_Objects(reinterpret_cast<HWND>(0x7777), "set", SELECT_SET, nullptr), -4);

  const auto blue = static_cast<std::int32_t>(kBlue);
  const auto green = static_cast<std::int32_t>(kGreen);
  // Set: objects 1 and 3; each is drawn at once.
  ASSERT_EQ(Image_Entry_Objects(h, "set", SELECT_SET, Selection({{1, 1, 0, blue, 1, green}, {3, 1, 0, blue, 0, 0}}).c_str()),
            0);
  // Object 1 has fill style 1, so its inside at (20, 20) is green. Object 3 has fill style 0 and
  // is checked on its left edge at x 70, where the blue outline runs.
  EXPECT_EQ(win_.ctx()->entry_list[1], 1);
  EXPECT_EQ(ObjectList(1), (std::vector<std::vector<int>>{{1, blue, 1}, {2, 0, 0}, {3, blue, 0}}));
  EXPECT_EQ(ScreenAt(20, 20), kGreen);
  EXPECT_EQ(ScreenAt(70, 20), kBlue);
  EXPECT_NE(ScreenAt(40, 20), kBlue);
  // Add: object 2 joins, the others stay.
  ASSERT_EQ(Image_Entry_Objects(h, "set", SELECT_ADD, Selection({{2, 1, 0, green, 0, 0}}).c_str()), 0);
  EXPECT_EQ(ObjectList(1), (std::vector<std::vector<int>>{{1, blue, 1}, {2, green, 0}, {3, blue, 0}}));
  // Remove: objects 1 and 2 leave.
  ASSERT_EQ(Image_Entry_Objects(h, "set", SELECT_REMOVE, Selection({{1, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}}).c_str()), 0);
  EXPECT_EQ(ObjectList(1), (std::vector<std::vector<int>>{{1, 0, 0}, {2, 0, 0}, {3, blue, 0}}));
  EXPECT_EQ(win_.ctx()->entry_list[1], 1);
  // Replace: only object 2, with new attributes.
  ASSERT_EQ(Image_Entry_Objects(h, "set", SELECT_REPLACE, Selection({{2, 1, 0, blue, 0, 0}}).c_str()), 0);
  // Object 3 loses its selection although the list does not name it, which is the difference from
  // SELECT_ADD.
  EXPECT_EQ(ObjectList(1), (std::vector<std::vector<int>>{{1, 0, 0}, {2, blue, 0}, {3, 0, 0}}));

  // The selection is part of every render of the window.
  Set_Image_BackgroundColor(RGB(0, 0, 0));
  // The set was never added with Image_Entry_Add in this test, so what the paint draws of it is
  // the selection alone: the edge of object 2 at x 40, and no longer that of object 3 at x 70.
  win_.ctx()->redraw = 1;
  ASSERT_EQ(Image_Paint(h), 1);
  EXPECT_EQ(ScreenAt(40, 20), kBlue);
  EXPECT_NE(ScreenAt(70, 20), kBlue);
  // Nothing left selected.
  ASSERT_EQ(Image_Entry_Objects(h, "set", SELECT_REMOVE, Selection({{2, 0, 0, 0, 0, 0}}).c_str()), 0);
  // The state returns to -1, not to the 0 of an entry that never had a selection.
  EXPECT_EQ(win_.ctx()->entry_list[1], -1);
}

}  // namespace
