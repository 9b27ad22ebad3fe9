// Vector objects drawn on a view of one map unit per pixel: every object
// type through the three object renderers, sets outside the view, failing
// files, colours, pieces of long strings, clipping, object lists, vertex
// files and arcs.
#include "gis/display/vector_render.h"

#include <unistd.h>

#include <cmath>
#include <functional>

#include "gis/display/tests/vector_fixture.h"

namespace {

using namespace vrtest;

// Each object of a test gets its own colour, so a pixel's colour tells which object drew it. None
// is black, because Painted takes black as background.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0), kPink = RGB(255, 0, 255), kCyan = RGB(0, 255, 255),
                   kGrey = RGB(128, 128, 128);

// Works on its own copy of a, so both sets passed in stay unchanged and calls can be nested, as
// Expected does for three dashes.
Pixels Union(Pixels a, const Pixels& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Pixels other than black in the off-screen bitmap.
Pixels Painted(const ImageWindow& w) {
  // Unlike CacheWith, which looks for one colour, this set also shows stray pixels of an
  // unexpected colour, so comparing it with an expected set proves that nothing else was drawn.
  Pixels out;
  for (int y = 0; y < w.ctx()->height; ++y)
    for (int x = 0; x < w.ctx()->width; ++x)
      if (w.Cache(x, y) != RGB(0, 0, 0)) out.insert({x, y});
  return out;
}

// Holds one object of each type with its expected pixels. Objects are numbered from 1 in the order
// they are added, so offsets_[i] is the record of object i + 1.
class VectorRender : public VectorSetTest {
 protected:
  // One object of every type; the symbol draws a 3-pixel dash per point.
  void AllTypes() {
    Symbols({{{{0, 0}, {4, 0}}}});
    // The order of these calls must match the colours array in the test that draws the objects one
    // by one. The figures lie apart, so none covers another's pixels.
    offsets_.push_back(Add(2, {{10, 90}, {60, 90}}, kRed));
    offsets_.push_back(Add(3, {{10, 80}, {60, 80}, {60, 70}}, kGreen));
    offsets_.push_back(Add(6, {{10, 60}, {60, 60}}, kBlue));
    offsets_.push_back(Add(4, {{10, 50}, {60, 50}}, kYellow));
    // The first point is the ellipse's centre and the second gives its half axes: 160 - 150 = 10
    // across and 55 - 50 = 5 up. It therefore spans x 140 to 160 and y 45 to 55, beyond the box
    // that Extent stores from the two points.
    offsets_.push_back(Add(7, {{150, 50}, {160, 55}}, kPink));
    // For the point types the last argument picks the symbol, here number 1, the only one in the
    // library.
    offsets_.push_back(Add(1, {{20, 30}, {40, 30}, {60, 30}}, kCyan, 1));
    offsets_.push_back(Add(5, {{20, 10}}, kGrey, 1));
  }
  // What each object of AllTypes draws, by colour.
  Pixels Expected(COLORREF c) const {
    const IMAGE_CONTEXT* x = ctx();
    auto dash = [&](double px, double py) {
      const Pixel p = MapPixel(x, px, py);
      // Segment leaves out its end, so + 3 gives three pixels: the point (20, 30) yields columns
      // 20, 21 and 22 of row 69.
      return Segment(p, {p.first + 3, p.second});
    };
    if (c == kRed) return Segment(MapPixel(x, 10, 90), MapPixel(x, 60, 90));
    // The area's string is not closed, and no edge from (60, 70) back to (10, 80) is expected: the
    // outline follows the stored points only. The corner (60, 80) comes from the second segment,
    // as the first leaves out its end.
    if (c == kGreen)
      return Union(Segment(MapPixel(x, 10, 80), MapPixel(x, 60, 80)), Segment(MapPixel(x, 60, 80), MapPixel(x, 60, 70)));
    if (c == kBlue) return Segment(MapPixel(x, 10, 60), MapPixel(x, 60, 60));
    if (c == kCyan) return Union(Union(dash(20, 30), dash(40, 30)), dash(60, 30));
    if (c == kGrey) return dash(20, 10);
    // Yellow ends here, so the type 4 object must draw nothing. Pink does too, but its callers use
    // CheckEllipse instead.
    return {};
  }
  // The curve is not compared pixel by pixel. Its four extreme points must be painted, and no pink
  // pixel may lie outside the box of columns 140 to 160 and rows 44 to 54.
  void CheckEllipse() const {
    const Pixels e = CacheWith(win_, kPink);
    for (Pixel p : {MapPixel(ctx(), 160, 50), MapPixel(ctx(), 150, 55), MapPixel(ctx(), 140, 50), MapPixel(ctx(), 150, 45)})
      EXPECT_TRUE(e.count(p)) << p.first << "," << p.second;
    for (Pixel p : e) {
      EXPECT_GE(p.first, 140);
      EXPECT_LE(p.first, 160);
      EXPECT_GE(p.second, 99 - 55);
      EXPECT_LE(p.second, 99 - 45);
    }
  }
  std::vector<std::int32_t> offsets_;
};

TEST_F(VectorRender, EveryTypeDrawsTheSameThroughTheThreeRenderers) {
  AllTypes();
  VEC_NAME names = Write();
  // The four zeros are colour, style, width and symbol; zero leaves each to the object's own
  // record.
  ASSERT_EQ(VOB_DISP(ctx(), &names, 0, 0, 0, 0, buf_, sizeof buf_), 0);
  for (COLORREF c : {kRed, kGreen, kBlue, kYellow, kCyan, kGrey}) EXPECT_EQ(CacheWith(win_, c), Expected(c)) << c;
  CheckEllipse();

  // One object at a time, by id and by record offset on open files.
  const int ofd = ::open(names.objectPath, O_RDONLY), vfd = ::open(names.vertexPath, O_RDONLY);
  // Same order as AllTypes, so index i means one object in colours, in offsets_ and as id i + 1.
  const COLORREF colours[] = {kRed, kGreen, kBlue, kYellow, kPink, kCyan, kGrey};
  for (int i = 0; i < 7; ++i) {
    for (int by_offset = 0; by_offset < 2; ++by_offset) {
      // Each call starts from a black bitmap, so the comparison below sees the pixels of that one
      // object alone.
      win_.FillCache(RGB(0, 0, 0));
      const int r = by_offset ? VO_DRAW(ctx(), ofd, vfd, offsets_[i], 0, 0, 0, buf_, sizeof buf_)
                              : VO_DISP(ctx(), &names, 0, 0, 0, 0, i + 1, buf_, sizeof buf_);
      ASSERT_EQ(r, 0) << i;
      if (colours[i] == kPink) {
        CheckEllipse();
        continue;
      }
      EXPECT_EQ(Painted(win_), Expected(colours[i])) << i << " " << by_offset;
    }
  }
  ::close(ofd);
  ::close(vfd);
}

TEST_F(VectorRender, ASetOutsideTheViewReturnsOneWithoutItsVertexFile) {
  Add(2, {{510, 510}, {520, 520}}, kRed);
  VEC_NAME names = Write(500, 600, 500, 600);
  // With the vertex file gone, a renderer that tried to open it would return -41. The result 1
  // shows that the set's extent, 500 to 600 against a view of 0 to 199, is tested first.
  ASSERT_EQ(::unlink(names.vertexPath), 0);
  EXPECT_EQ(VOB_DISP(ctx(), &names, 0, 0, 0, 0, buf_, sizeof buf_), 1);
  EXPECT_EQ(VO_DISP(ctx(), &names, 0, 0, 0, 0, 1, buf_, sizeof buf_), 1);
  // The list file does not exist either. Inside the view that gives -91, so here the extent is
  // tested before the list is opened.
  EXPECT_EQ(VOL_DISP(ctx(), &names, "/nonexistent/list", buf_, sizeof buf_), 1);
  // In the view the missing vertex file is reported.
  names = Write();
  ASSERT_EQ(::unlink(names.vertexPath), 0);
  EXPECT_EQ(VOB_DISP(ctx(), &names, 0, 0, 0, 0, buf_, sizeof buf_), -41);
}

TEST_F(VectorRender, FileAndLookupFailures) {
  Add(2, {{10, 10}, {20, 10}}, kRed);
  const std::int32_t gone = Add(2, {{10, 20}, {20, 20}}, kRed);
  // The type is at byte 12 of the record, and a negative type marks it deleted. The record keeps
  // its id: asking for 2 succeeds and paints nothing, while the unused id 99 gives -6.
  set_.vob.i32(static_cast<std::size_t>(gone) + 12, -2);  // the last record, deleted
  VEC_NAME names = Write();
  EXPECT_EQ(VO_DISP(ctx(), &names, 0, 0, 0, 0, 99, buf_, sizeof buf_), -6);
  EXPECT_EQ(VO_DISP(ctx(), &names, 0, 0, 0, 0, 2, buf_, sizeof buf_), 0);
  EXPECT_TRUE(Painted(win_).empty());
  EXPECT_EQ(VOB_DISP(ctx(), &names, 0, 0, 0, 0, buf_, sizeof buf_), 0);
  EXPECT_EQ(Painted(win_), Segment(MapPixel(ctx(), 10, 10), MapPixel(ctx(), 20, 10)));

  // A copy of the context loses its window handle, so the fixture's own context stays usable for
  // the calls that follow.
  IMAGE_CONTEXT no_window = *ctx();
  no_window.hwnd = nullptr;
  EXPECT_EQ(VO_DISP(&no_window, &names, 0, 0, 0, 0, 1, buf_, sizeof buf_), -4);
  EXPECT_EQ(VOB_DISP(&no_window, &names, 0, 0, 0, 0, buf_, sizeof buf_), -4);

  VEC_NAME missing = names;
  std::snprintf(missing.objectPath, sizeof missing.objectPath, "%s/none.ZRB_VOB", dir_.c_str());
  EXPECT_EQ(VOB_DISP(ctx(), &missing, 0, 0, 0, 0, buf_, sizeof buf_), -31);
  Image_Escape(win_.hwnd(), 1);  // a cancel request ends the walk
  EXPECT_EQ(VOB_DISP(ctx(), &names, 0, 0, 0, 0, buf_, sizeof buf_), -2);
  // The request is used up by the walk it ended: the same call now runs through and returns 0.
  EXPECT_EQ(VOB_DISP(ctx(), &names, 0, 0, 0, 0, buf_, sizeof buf_), 0);

  kiftest::Bytes foreign = set_.vob;
  // Only the identifying text at the start changes. The length stays valid, so -33 comes from the
  // text and not from a short read.
  foreign.text(0, "Kor-V Vector Labels");
  kiftest::WriteFile(names.objectPath, foreign);
  EXPECT_EQ(VOB_DISP(ctx(), &names, 0, 0, 0, 0, buf_, sizeof buf_), -33);
  kiftest::Bytes short_file = set_.vob;
  // 100 bytes end inside the header, whose extent fields run up to byte 128.
  short_file.resize(100);
  kiftest::WriteFile(names.objectPath, short_file);
  EXPECT_EQ(VOB_DISP(ctx(), &names, 0, 0, 0, 0, buf_, sizeof buf_), -32);
}

TEST_F(VectorRender, PointSymbolsOutsideTheLibraryAndReversedPoints) {
  Symbols({{{{0, 0}, {4, 0}}}});
  Add(1, {{20, 30}}, kCyan, 2);  // symbol 2 of a one-symbol library
  const std::int32_t v = vectest::AppendVertex(set_.vtx, {{50, 50}});
  Obj reversed{1};
  // A negative offset marks a string as reversed. A point object refuses it with -42, while a line
  // with such a reference is drawn.
  reversed.strings = {{-v, 1}};
  reversed.style = 1;
  reversed.xmin = reversed.xmax = reversed.ymin = reversed.ymax = 50;
  vectest::AppendObject(set_.vob, reversed);
  VEC_NAME names = Write();
  EXPECT_EQ(VO_DISP(ctx(), &names, 0, 0, 0, 0, 2, buf_, sizeof buf_), -42);
  EXPECT_EQ(VO_DISP(ctx(), &names, 0, 0, 0, 0, 1, buf_, sizeof buf_), -80);
  // The walk reports the failure of object 1, the missing symbol, and not the -42 of object 2
  // behind it.
  EXPECT_EQ(VOB_DISP(ctx(), &names, 0, 0, 0, 0, buf_, sizeof buf_), -80);
  EXPECT_EQ(VO_DISP(ctx(), &names, 0, 0, 0, 1, 1, buf_, sizeof buf_), 0);  // symbol argument 1
  // The bitmap was not cleared between the calls, so exactly one dash also means that the failed
  // calls painted nothing in this colour.
  EXPECT_EQ(CacheWith(win_, kCyan).size(), 3u);
}

TEST_F(VectorRender, ColourStyleAndWidthArguments) {
  Add(2, {{10, 50}, {110, 50}}, kRed);
  Add(2, {{10, 20}, {110, 20}}, 0x2000000 | kBlue);  // a word above bit 24: never drawn
  VEC_NAME names = Write();
  const Pixels line = Segment(MapPixel(ctx(), 10, 50), MapPixel(ctx(), 110, 50));

  // Colour -2 keeps the object's own colour but draws on the screen only, leaving the off-screen
  // bitmap black.
  ASSERT_EQ(VOB_DISP(ctx(), &names, -2, 0, 0, 0, buf_, sizeof buf_), 0);  // window only
  EXPECT_TRUE(Painted(win_).empty());
  EXPECT_EQ(ScreenWith(win_, kRed), line);
  EXPECT_TRUE(ScreenWith(win_, kBlue).empty());

  ASSERT_EQ(VO_DISP(ctx(), &names, kGreen, 0, 0, 0, 1, buf_, sizeof buf_), 0);  // colour replaced
  EXPECT_EQ(CacheWith(win_, kGreen), line);

  win_.FillCache(RGB(0, 0, 0));
  ASSERT_EQ(VO_DISP(ctx(), &names, 0, 3, 0, 0, 1, buf_, sizeof buf_), 0);  // dotted
  const Pixels dotted = CacheWith(win_, kRed);
  EXPECT_GT(dotted.size(), 30u);
  EXPECT_LT(dotted.size(), line.size());

  win_.FillCache(RGB(0, 0, 0));
  // The width's fraction is dropped, not rounded: 5.9 gives 5 rows. They are counted at column 60,
  // halfway along the line and clear of its ends.
  ASSERT_EQ(VO_DISP(ctx(), &names, 0, 0, 5.9, 0, 1, buf_, sizeof buf_), 0);  // 5 pixels wide
  int rows = 0;
  for (int y = 0; y < 100; ++y) rows += win_.Cache(60, y) == kRed;
  EXPECT_EQ(rows, 5);
}

TEST_F(VectorRender, LongStringsDrawnInPiecesWithoutGaps) {
  // 40 points of 16 bytes take 640 bytes: they fit the 4096-byte buffer at once but none of the
  // small sizes below.
  std::vector<P> zigzag;
  for (int i = 0; i < 40; ++i) zigzag.push_back({5.0 + 4 * i, i % 2 ? 80.0 : 20.0});
  Add(2, zigzag, kRed);
  VEC_NAME names = Write();
  ASSERT_EQ(VO_DISP(ctx(), &names, 0, 0, 0, 0, 1, buf_, sizeof buf_), 0);
  const Pixels whole = Painted(win_);
  // 48 is the smallest size accepted, and 49 and 100 are no multiples of a point's 16 bytes. Each
  // piece must begin at the last point of the one before, or the segment between them would be
  // missing from the comparison.
  for (unsigned size : {48u, 49u, 64u, 100u}) {
    for (int set_walk = 0; set_walk < 2; ++set_walk) {
      win_.FillCache(RGB(0, 0, 0));
      ASSERT_EQ(set_walk ? VOB_DISP(ctx(), &names, 0, 0, 0, 0, buf_, size)
                         : VO_DISP(ctx(), &names, 0, 0, 0, 0, 1, buf_, size),
                0);
      EXPECT_EQ(Painted(win_), whole) << size << " " << set_walk;
    }
  }
  EXPECT_EQ(VO_DISP(ctx(), &names, 0, 0, 0, 0, 1, buf_, 47), -6);  // fewer than two points per piece
}

TEST_F(VectorRender, ShortStringsAreSkippedAndTheSetGoesOn) {
  const std::int32_t one = vectest::AppendVertex(set_.vtx, {{30, 30}});
  const std::int32_t two = vectest::AppendVertex(set_.vtx, {{10, 40}, {50, 40}});
  Obj o{2};
  // The first string has a single point and no line to draw. It must be passed over without an
  // error and without stopping the second string.
  o.strings = {{one, 1}, {two, 2}};
  o.xmin = 10, o.xmax = 50, o.ymin = 30, o.ymax = 40;
  vectest::AppendObject(set_.vob, o);
  Add(2, {{10, 60}, {50, 60}}, 0);
  VEC_NAME names = Write();
  for (int set_walk = 0; set_walk < 2; ++set_walk) {
    // The lines here are black, so the background has to be white for them to show.
    win_.FillCache(RGB(255, 255, 255));
    ASSERT_EQ(set_walk ? VOB_DISP(ctx(), &names, 0, 0, 0, 0, buf_, sizeof buf_)
                       : VO_DISP(ctx(), &names, 0, 0, 0, 0, 1, buf_, sizeof buf_),
              0);
    Pixels expected = Segment(MapPixel(ctx(), 10, 40), MapPixel(ctx(), 50, 40));
    if (set_walk) expected = Union(expected, Segment(MapPixel(ctx(), 10, 60), MapPixel(ctx(), 50, 60)));
    EXPECT_EQ(CacheWith(win_, RGB(0, 0, 0)), expected);
  }
}

TEST_F(VectorRender, FarStringsAreClippedAndReversedReferencesDrawn) {
  Add(2, {{-1e7, 40}, {1e7, 40}}, kRed);
  Add(2, {{100, -1e9}, {100, 1e9}}, kGreen);
  const std::int32_t v = vectest::AppendVertex(set_.vtx, {{10, 70}, {60, 70}});
  Obj o{2};
  // The same two points through a reversed reference. The expected segment holds (10, 29) and
  // leaves out (60, 29), so the line still runs in stored order.
  o.strings = {{-v, 2}};
  o.attribute = kBlue;
  o.xmin = 10, o.xmax = 60, o.ymin = 70, o.ymax = 70;
  vectest::AppendObject(set_.vob, o);
  VEC_NAME names = Write();
  // The bitmap is not cleared between ids, so the three lines add up and the later green one takes
  // the pixel it shares with the red one.
  for (int id = 1; id <= 3; ++id) ASSERT_EQ(VO_DISP(ctx(), &names, 0, 0, 0, 0, id, buf_, sizeof buf_), 0);
  // Clipped to the view; the end on the view's edge is not drawn. The
  // vertical line crosses the horizontal one at (100, 59).
  Pixels row = Segment({0, 59}, {199, 59});
  row.erase({100, 59});
  EXPECT_EQ(CacheWith(win_, kRed), row);
  EXPECT_EQ(CacheWith(win_, kGreen), Segment({100, 99}, {100, 0}));
  EXPECT_EQ(CacheWith(win_, kBlue), Segment(MapPixel(ctx(), 10, 70), MapPixel(ctx(), 60, 70)));
}

// A list file of 72-byte entries at literal offsets.
kiftest::Bytes ListEntry(kiftest::Bytes b, std::int32_t id, std::int32_t offset, std::int32_t type, double box[4],
                         std::int32_t line_style, std::int32_t line_colour, std::int32_t fill_style,
                         std::int32_t fill_colour) {
  // The entry is added to the list passed in, and the longer list is returned. Fields follow the
  // file's order, not the parameters': the box, as xmin, xmax, ymin, ymax, fills bytes 8 to 39 and
  // the type comes after it at 40.
  const std::size_t at = b.size();
  b.resize(at + 72);
  b.i32(at, id);
  b.i32(at + 4, offset);
  for (int i = 0; i < 4; ++i) b.f64(at + 8 + 8 * static_cast<std::size_t>(i), box[i]);
  b.i32(at + 40, type);
  b.i32(at + 44, line_style);
  b.f64(at + 48, 0);
  b.i32(at + 56, line_colour);
  b.i32(at + 60, fill_style);
  b.i32(at + 64, fill_colour);
  return b;
}

TEST_F(VectorRender, ObjectListsDrawWithTheirOwnAttributes) {
  // All three records are red, so any red pixel would mean that a record's colour was used in
  // place of the list entry's.
  const std::int32_t line = Add(2, {{10, 90}, {60, 90}}, kRed);
  const std::int32_t area = Add(3, {{100, 10}, {140, 10}, {140, 40}, {100, 40}, {100, 10}}, kRed);
  const std::int32_t other = Add(2, {{10, 50}, {60, 50}}, kRed);
  VEC_NAME names = Write();
  double lbox[4] = {10, 60, 90, 90}, abox[4] = {100, 140, 10, 40}, obox[4] = {10, 60, 50, 50};
  kiftest::Bytes list;
  list = ListEntry(list, 1, line, 2, lbox, 1, kGreen, 0, 0);
  list = ListEntry(list, 2, area, 3, abox, 1, kBlue, 1, kYellow);
  // Zero does not fall back to the record's red here, as it does in the arguments of VO_DISP.
  list = ListEntry(list, 3, other, 2, obox, 0, 0, 0, 0);  // attributes zero: not drawn
  list.resize(list.size() + 10);                           // a partial entry at the end is left
  const std::string path = dir_ + "/sel.lst";
  kiftest::WriteFile(path, list);
  ASSERT_EQ(VOL_DISP(ctx(), &names, path.c_str(), buf_, sizeof buf_), 0);
  EXPECT_EQ(CacheWith(win_, kGreen), Segment(MapPixel(ctx(), 10, 90), MapPixel(ctx(), 60, 90)));
  EXPECT_TRUE(CacheWith(win_, kRed).empty());
  EXPECT_EQ(win_.Cache(120, 99 - 25), kYellow);  // filled, then outlined
  EXPECT_EQ(win_.Cache(120, 99 - 10), kBlue);
  EXPECT_EQ(VOL_DISP(ctx(), &names, (dir_ + "/none.lst").c_str(), buf_, sizeof buf_), -91);
}

TEST_F(VectorRender, VertexFilesDrawEveryLiveStringAndRecentreTheView) {
  vectest::AppendVertex(set_.vtx, {{100, 50}});
  vectest::AppendVertex(set_.vtx, {{10, 20}, {60, 20}});
  vectest::AppendVertex(set_.vtx, {{10, 80}, {60, 80}}, 0);  // deleted
  VEC_NAME names = Write();
  ASSERT_EQ(VV_DRAW(ctx(), kRed, names.vertexPath, buf_, sizeof buf_), 0);
  const Pixels drawn = CacheWith(win_, kRed);
  // The lone point (100, 50) is marked by a star around pixel (100, 49). The probes reach five
  // pixels left and up but four right and down.
  for (Pixel p : {Pixel{95, 49}, Pixel{104, 49}, Pixel{96, 45}, Pixel{100, 44}, Pixel{100, 53}, Pixel{96, 53}})
    EXPECT_TRUE(drawn.count(p)) << p.first << "," << p.second;
  const Pixels line = Segment(MapPixel(ctx(), 10, 20), MapPixel(ctx(), 60, 20));
  for (Pixel p : line) EXPECT_TRUE(drawn.count(p));
  EXPECT_EQ(drawn.size(), line.size() + 36u);  // the star: 4 arms of 10 pixels less the shared centre
  EXPECT_FALSE(drawn.count(MapPixel(ctx(), 30, 80)));

  // A view narrower than the window is centred in it.
  win_.FillCache(RGB(0, 0, 0));
  // The view is now 100 columns in a window of 200, so VV_DRAW sets area_x0 to (200 - 100) / 2 =
  // 50. Map (10, 20) then falls on column 60, row 79.
  ctx()->view_xmax = 99;
  ASSERT_EQ(VV_DRAW(ctx(), kRed, names.vertexPath, buf_, sizeof buf_), 0);
  EXPECT_EQ(ctx()->area_x0, 50);
  EXPECT_EQ(ctx()->area_y0, 0);
  EXPECT_EQ(win_.Cache(60, 79), kRed);
  EXPECT_EQ(VV_DRAW(ctx(), kRed, (dir_ + "/none.ZRB_VTX").c_str(), buf_, sizeof buf_), -41);
  EXPECT_EQ(VV_DRAW(ctx(), kRed, names.objectPath, buf_, sizeof buf_), -43);
}

TEST(VectorArc, CentreDirectionAndPoints) {
  ImageWindow win(200, 100);
  UnitView(win.ctx());
  struct Case {
    const char* what;
    double pts[6];
    int count;
    char direction;
  };
  // Centre (100, 50), radius 10.
  for (const Case& c : {Case{"counter-clockwise", {110, 50, 100, 60, 90, 50}, 181, 64},
                        Case{"clockwise", {90, 50, 100, 60, 110, 50}, 181, 96},
                        Case{"first and second on one vertical", {100, 40, 100, 60, 110, 50}, 271, 96},
                        Case{"across the angle seam", {100, 60, 90, 50, 100, 40}, 181, 64}}) {
    // The first six values are the three points given; V_ARC writes the centre into the last two.
    double arc[8] = {c.pts[0], c.pts[1], c.pts[2], c.pts[3], c.pts[4], c.pts[5], 0, 0};
    double out[361][2];
    int pix[361][2];
    int count = 0;
    char direction = 0;
    win.FillCache(RGB(0, 0, 0));
    // With style 0 the points, count and direction are still worked out, so the geometry can be
    // had without drawing.
    ASSERT_EQ(V_ARC(win.ctx(), kRed, 0, 0, arc, out, pix, &count, &direction), 0) << c.what;
    EXPECT_NEAR(arc[6], 100, 1e-9) << c.what;
    EXPECT_NEAR(arc[7], 50, 1e-9) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    EXPECT_EQ(direction, c.direction) << c.what;
    EXPECT_EQ(out[0][0], c.pts[0]);
    EXPECT_EQ(out[count - 1][1], c.pts[5]);
    for (int k = 0; k < count; ++k) EXPECT_NEAR(std::hypot(out[k][0] - 100, out[k][1] - 50), 10, 1e-9);
    // The middle point lies on the side of the second point.
    EXPECT_LT(std::hypot(out[count / 2][0] - c.pts[2], out[count / 2][1] - c.pts[3]), 10) << c.what;
    EXPECT_EQ(pix[0][0], static_cast<int>(c.pts[0]));
    EXPECT_EQ(pix[0][1], 99 - static_cast<int>(c.pts[1]) + 1);  // one row lower
    EXPECT_TRUE(CacheWith(win, kRed).empty());                   // style 0 draws nothing
    ASSERT_EQ(V_ARC(win.ctx(), kRed, 1, 0, arc, out, pix, &count, &direction), 0);
    EXPECT_GT(CacheWith(win, kRed).size(), 20u);
  }
  // Three points on one line have no centre. The call still returns 0 but leaves count and the
  // centre untouched, so a caller must preset count to notice it.
  double line[8] = {10, 10, 20, 20, 30, 30, -1, -1};
  double out[361][2];
  int pix[361][2];
  int count = -7;
  char direction = 0;
  EXPECT_EQ(V_ARC(win.ctx(), kRed, 1, 0, line, out, pix, &count, &direction), 0);
  EXPECT_EQ(count, -7);
  EXPECT_EQ(line[6], -1);
}

}  // namespace
