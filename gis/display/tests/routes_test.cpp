// Routes and symbols on a vector layer: the objects and link rows they
// write (the rows read back by SQLite's own command-line shell), the
// extents, the windows that draw them at once, and the refusals that touch
// nothing. A scene with routes and symbols is written to routes_symbols.png
// in the build folder for people to look at.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/display/gis_layers.h"
#include "gis/display/layer_render.h"
#include "gis/display/paint.h"
#include "gis/display/routes.h"
#include "gis/display/stroke_symbols.h"
#include "gis/display/tests/descriptor_count.h"
#include "gis/display/tests/display_window.h"
#include "gis/display/tests/layer_fixtures.h"
#include "gis/display/tests/map_scene.h"
#include "gis/display/tests/outside_tool.h"
#include "gis/display/tests/symbol_library.h"
#include "gis/vector/tests/vec_bytes.h"
#include "gis/vector/vo_edit.h"
#include "platform/dao/dao.h"
#include "platform/gdi/gui_app.h"
#include "testing/temp_folder.h"

namespace {

constexpr COLORREF kShore = RGB(60, 120, 200);
constexpr COLORREF kRouteColour = RGB(250, 60, 40);
constexpr COLORREF kOtherColour = RGB(40, 220, 90);

struct Extent {
  double xmin, xmax, ymin, ymax;
  bool operator==(const Extent&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Extent& e) {
  return o << "{" << e.xmin << ", " << e.xmax << ", " << e.ymin << ", " << e.ymax << "}";
}

class Routes : public layertest::GisTest {
 protected:
  void SetUp() override {
    layertest::GisTest::SetUp();
    KRV_NEED_TOOL("sqlite3", "sqlite3");
    krv::display::SetSymbolFoldersForTesting(dir_.c_str(), dir_.c_str());
    kiftest::WriteFile(Path("PointSym.ZRB"),
                       layertest::SymbolLibrary({{{{-3, 0}, {3, 0}}}, {{{-3, -3}, {3, 3}}, {{-3, 3}, {3, -3}}}}));
  }
  void TearDown() override {
    krv::display::SetSymbolFoldersForTesting(nullptr, nullptr);
    layertest::GisTest::TearDown();
  }

  // The layer "plan": a vector set of one area (x 20..80, y 20..60) and its
  // link database with the given table name; a KIF image "seabed" beside it.
  void MakeLayers(const std::string& table = "ZRB_VOB") {
    table_ = table;
    scene::VectorSet plan;
    plan.Add(3, {{20, 20}, {80, 20}, {80, 60}, {20, 60}, {20, 20}}, static_cast<std::int32_t>(kShore));
    plan.set.vob.text(640, Path("plan.MDB"));
    plan.set.vob.text(896, table);
    plan_ = plan.Write(dir_, "plan", 20, 80, 20, 60);
    {
      plat::DaoDatabase db;
      db.Create(Path("plan.MDB"));
      plat::DaoTableDef def(&db);
      def.Create(table);
      for (const char* f : {"UGIS_00_A", "UGIS_00_O", "UGIS_00_I"}) def.CreateField(f, plat::dbDouble, 8);
      def.CreateField("ZRB_LINK", plat::dbLong, 4);
      def.CreateField("ROUTE_NAME", plat::dbText, 100);
      def.Append();
    }
    scene::KifImage seabed;
    seabed.origin_x = 121, seabed.origin_y = 98, seabed.columns = 20, seabed.rows = 20;  // x 120..160, y 59..99
    scene::WriteKifImage(Path("seabed.ZRB_QIF"), seabed);
    ASSERT_EQ(GIS_Insert("plan", plan_.c_str(), 0), 1);
    ASSERT_EQ(GIS_Insert("seabed", Path("seabed.ZRB_QIF").c_str(), 1), 2);
  }

  // The link rows as SQLite's shell reads them, one "A|O|I|LINK|NAME" line
  // each, in the order they were added.
  std::vector<std::string> Rows() const {
    std::string quoted = "\"";
    for (char c : table_) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    return tooltest::Lines(tooltest::Run(
        "sqlite3 -separator '|' " + tooltest::ShellWord(Path("plan.MDB")) + " " +
        tooltest::ShellWord("SELECT UGIS_00_A, UGIS_00_O, UGIS_00_I, ZRB_LINK, ifnull(ROUTE_NAME, '<null>') FROM " +
                            quoted + " ORDER BY rowid")));
  }

  static Extent EntryExtent(const char* name) {
    GIS_ENTRY e;
    EXPECT_GE(GIS_Entry_Info_2(-1, name, &e), 0);
    return {e.xmin, e.xmax, e.ymin, e.ymax};
  }
  static Extent GisExtent() {
    GIS_INFO info;
    EXPECT_GE(GIS_Info(&info), 0);
    return {info.xmin, info.xmax, info.ymin, info.ymax};
  }
  // Type, style and colour of the first record with that id.
  VO_HEAD Object(int id) const {
    VO_HEAD h{};
    EXPECT_GT(VO_FIND(&h, plan_.c_str(), id), 0);
    return h;
  }

  std::string plan_, table_;
};

TEST_F(Routes, RowsHoldNamesVerbatimAndAreFoundAgain) {
  // A table name with a closing bracket and a quote.
  MakeLayers("Plan]\"Links");
  const std::string names[] = {
      "Leg \"A\" [north]",
      "O'Brien's; DROP TABLE ZRB_VOB; --",
      "x' OR '1'='1",
      "]",
  };
  const double pts[] = {10, 10, 40, 50, 100, 50};  // 50 + 60 long
  std::vector<int> ids;
  for (const std::string& n : names) {
    const int id = GIS_Route_Add("plan", n.c_str(), static_cast<int>(kOtherColour), 1, 3, pts);
    ASSERT_GT(id, 0) << n;
    ids.push_back(id);
  }
  const int symbol = GIS_Symbol_Add("plan", 2, 70, 90);
  ASSERT_GT(symbol, 0);
  std::vector<std::string> want;
  for (std::size_t i = 0; i < ids.size(); ++i) want.push_back("0.0|110.0|0.0|" + std::to_string(ids[i]) + "|" + names[i]);
  want.push_back("0.0|0.0|0.0|" + std::to_string(symbol) + "|<null>");
  EXPECT_EQ(Rows(), want);

  const VO_HEAD route = Object(ids[0]);
  EXPECT_EQ(route.type, 2);
  EXPECT_EQ(route.style, 1);
  EXPECT_EQ(route.attribute, static_cast<int>(kOtherColour));
  EXPECT_DOUBLE_EQ(route.lengthM, 110);
  const VO_HEAD point = Object(symbol);
  EXPECT_EQ(point.type, 1);
  EXPECT_EQ(point.style, 2);
  EXPECT_EQ(point.attribute, 1);

  // Each name finds its own row, whatever it holds.
  for (std::size_t i : {1u, 3u, 0u, 2u}) {
    SCOPED_TRACE(names[i]);
    ASSERT_EQ(GIS_Route_Del("plan", names[i].c_str()), 0);
    EXPECT_LT(Object(ids[i]).type, 0);
    want.erase(std::find(want.begin(), want.end(), "0.0|110.0|0.0|" + std::to_string(ids[i]) + "|" + names[i]));
    EXPECT_EQ(Rows(), want);
  }
  EXPECT_EQ(GIS_Route_Del("plan", names[0].c_str()), -62);
}

TEST_F(Routes, ARouteAddedTwiceLosesTheFirstOnly) {
  MakeLayers();
  const double pts[] = {10, 10, 40, 10};
  const int first = GIS_Route_Add("plan", "Twice", 5, 2, 2, pts);
  const int second = GIS_Route_Add("plan", "Twice", 5, 2, 2, pts);
  ASSERT_GT(first, 0);
  ASSERT_EQ(second, first + 1);
  ASSERT_EQ(GIS_Route_Del("plan", "Twice"), 0);
  EXPECT_LT(Object(first).type, 0);
  EXPECT_EQ(Object(second).type, 2);
  EXPECT_EQ(Rows(), std::vector<std::string>{"0.0|30.0|0.0|" + std::to_string(second) + "|Twice"});
  EXPECT_EQ(GIS_Route_Del("plan", "Nowhere"), -62);
}

TEST_F(Routes, ExtentsFollowAddsAndDeletes) {
  MakeLayers();
  const Extent plan{20, 80, 20, 60}, gis{20, 160, 20, 99};
  ASSERT_EQ(EntryExtent("plan"), plan);
  ASSERT_EQ(GisExtent(), gis);
  const double far[] = {30, 30, 5000, -700};
  const int route = GIS_Route_Add("plan", "Far", 5, 1, 2, far);
  ASSERT_GT(route, 0);
  EXPECT_EQ(EntryExtent("plan"), (Extent{20, 5000, -700, 60}));
  EXPECT_EQ(GisExtent(), (Extent{20, 5000, -700, 99}));
  const int symbol = GIS_Symbol_Add("plan", 1, -300, 400);
  ASSERT_GT(symbol, 0);
  EXPECT_EQ(EntryExtent("plan"), (Extent{-300, 5000, -700, 400}));
  EXPECT_EQ(GisExtent(), (Extent{-300, 5000, -700, 400}));

  ASSERT_EQ(GIS_Route_Del("plan", "Far"), 0);
  EXPECT_EQ(EntryExtent("plan"), (Extent{-300, 80, 20, 400}));
  EXPECT_EQ(GisExtent(), (Extent{-300, 160, 20, 400}));
  ASSERT_EQ(GIS_Symbol_Del("plan", symbol), 0);
  EXPECT_EQ(EntryExtent("plan"), plan);
  EXPECT_EQ(GisExtent(), gis);
  EXPECT_EQ(GIS_Symbol_Del("plan", symbol), -6);
  EXPECT_EQ(GIS_Symbol_Del("plan", 999), -6);
  EXPECT_EQ(Rows(), std::vector<std::string>{});
}

// The set loses the object even when its row is missing: the extents and
// the windows follow, and the database's code comes back.
TEST_F(Routes, ASymbolWithoutItsRowIsStillRemoved) {
  MakeLayers();
  const int symbol = GIS_Symbol_Add("plan", 1, 500, 500);
  ASSERT_GT(symbol, 0);
  tooltest::Run("sqlite3 " + tooltest::ShellWord(Path("plan.MDB")) + " 'DELETE FROM ZRB_VOB'");
  ImageWindow win(40, 40);
  ASSERT_EQ(Image_Win(win.hwnd(), 480, 520, 480, 520), 0);
  ASSERT_EQ(Image_Entry_Add(win.hwnd(), "plan", static_cast<int>(kRouteColour), 1, 0, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(Image_Paint(win.hwnd()), 1);
  EXPECT_EQ(Image_Paint(win.hwnd()), 0);  // nothing asked for a new render
  const auto drawn = [&] {
    int n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) n += win.Screen(x, y) == kRouteColour;
    return n;
  };
  ASSERT_GT(drawn(), 0);
  EXPECT_EQ(GIS_Symbol_Del("plan", symbol), -65);
  EXPECT_LT(Object(symbol).type, 0);
  EXPECT_EQ(EntryExtent("plan"), (Extent{20, 80, 20, 60}));
  EXPECT_EQ(Image_Paint(win.hwnd()), 1);  // rendered anew, without the symbol
  EXPECT_EQ(drawn(), 0);
}

// New objects are drawn at once in every window that shows the layer over
// them, and in no other.
TEST_F(Routes, DrawnAtOnceWhereTheLayerIsShown) {
  MakeLayers();
  ImageWindow shows(100, 100), elsewhere(100, 100), other_layer(100, 100);
  for (ImageWindow* w : {&shows, &elsewhere, &other_layer}) {
    w->FillScreen(RGB(0, 0, 0));
    w->FillCache(RGB(0, 0, 0));
  }
  ASSERT_EQ(Image_Win(shows.hwnd(), 0, 99, 0, 99), 0);
  ASSERT_EQ(Image_Win(elsewhere.hwnd(), 1000, 1099, 0, 99), 0);
  ASSERT_EQ(Image_Win(other_layer.hwnd(), 0, 99, 0, 99), 0);
  for (ImageWindow* w : {&shows, &elsewhere}) {
    ASSERT_EQ(Image_Entry_Add(w->hwnd(), "plan", static_cast<int>(kRouteColour), 1, 0, 0, 0, 0, 0, 0, 0), 0);
  }
  ASSERT_EQ(Image_Entry_Add(other_layer.hwnd(), "seabed", 1, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  const auto count = [](const ImageWindow& w, bool screen) {
    int n = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) n += (screen ? w.Screen(x, y) : w.Cache(x, y)) == kRouteColour;
    return n;
  };
  // The layer as painted: the area's outline.
  for (ImageWindow* w : {&shows, &elsewhere, &other_layer}) ASSERT_EQ(Image_Paint(w->hwnd()), 1);
  const int outline = count(shows, true);
  ASSERT_GT(outline, 0);
  const double pts[] = {10, 90, 90, 90};
  ASSERT_GT(GIS_Route_Add("plan", "Top", 5, 1, 2, pts), 0);
  EXPECT_GE(count(shows, true), outline + 70);
  EXPECT_GE(count(shows, false), outline + 70);
  EXPECT_EQ(count(elsewhere, true), 0);
  EXPECT_EQ(count(other_layer, true), 0);
  const int before = count(shows, true);
  const int symbol = GIS_Symbol_Add("plan", 2, 50, 50);
  ASSERT_GT(symbol, 0);
  EXPECT_GT(count(shows, true), before);
  EXPECT_EQ(count(elsewhere, true) + count(other_layer, true), 0);

  // Removed again: the next paint renders the window anew without them.
  for (ImageWindow* w : {&shows, &elsewhere, &other_layer}) ASSERT_GE(Image_Paint(w->hwnd()), 0);
  ASSERT_EQ(GIS_Route_Del("plan", "Top"), 0);
  ASSERT_EQ(GIS_Symbol_Del("plan", symbol), 0);
  EXPECT_EQ(Image_Paint(shows.hwnd()), 1);
  EXPECT_EQ(count(shows, true), outline);
  EXPECT_EQ(count(shows, false), outline);
  EXPECT_EQ(Image_Paint(other_layer.hwnd()), 0);  // not showing the layer: left alone
}

// Refused calls leave every file as it was: the arguments, the entry and
// the link row an add will store (database, table, fields, a route name
// that fits its field) are checked before the first string is appended.
// Rows that change the fixture (`prepare`) come last.
TEST_F(Routes, RefusalsTouchNothing) {
  MakeLayers();
  std::vector<double> pts(2 * 1025, 0.0);
  for (int i = 0; i < 1025; ++i) pts[2 * static_cast<std::size_t>(i)] = i;
  const double* p = pts.data();
  const std::string long_name(101, 'r');  // the field holds 100 characters
  const auto sql = [this](const std::string& statement) {
    return [this, statement] { tooltest::Run("sqlite3 " + tooltest::ShellWord(Path("plan.MDB")) + " " +
                                             tooltest::ShellWord(statement)); };
  };
  const int descriptors = fdtest::OpenDescriptors();
  const struct {
    const char* what;
    std::function<int()> call;
    int result;
    std::function<void()> prepare = [] {};
  } cases[] = {
      {"one point", [&] { return GIS_Route_Add("plan", "r", 5, 1, 1, p); }, -6},
      {"1025 points", [&] { return GIS_Route_Add("plan", "r", 5, 1, 1025, p); }, -6},
      {"style 0", [&] { return GIS_Route_Add("plan", "r", 5, 0, 2, p); }, -6},
      {"colour beyond 24 bits", [&] { return GIS_Route_Add("plan", "r", 0x1000000, 1, 2, p); }, -6},
      {"no points", [&] { return GIS_Route_Add("plan", "r", 5, 1, 2, nullptr); }, -6},
      {"no route name", [&] { return GIS_Route_Add("plan", nullptr, 5, 1, 2, p); }, -6},
      {"no entry name", [&] { return GIS_Route_Add(nullptr, "r", 5, 1, 2, p); }, -6},
      {"raster entry", [&] { return GIS_Route_Add("seabed", "r", 5, 1, 2, p); }, -6},
      {"symbol 0", [] { return GIS_Symbol_Add("plan", 0, 1, 1); }, -6},
      {"symbol on a raster entry", [] { return GIS_Symbol_Add("seabed", 1, 1, 1); }, -6},
      {"delete from a raster entry", [] { return GIS_Route_Del("seabed", "r"); }, -6},
      {"delete without a name", [] { return GIS_Route_Del("plan", nullptr); }, -6},
      {"symbol delete on a raster entry", [] { return GIS_Symbol_Del("seabed", 1); }, -6},
      {"route on no entry", [&] { return GIS_Route_Add("nothing", "r", 5, 1, 2, p); }, -16},
      {"symbol on no entry", [] { return GIS_Symbol_Add("nothing", 1, 1, 1); }, -16},
      {"route delete on no entry", [] { return GIS_Route_Del("nothing", "r"); }, -16},
      {"symbol delete on no entry", [] { return GIS_Symbol_Del("nothing", 1); }, -16},
      {"a route name longer than its field", [&] { return GIS_Route_Add("plan", long_name.c_str(), 5, 1, 2, p); },
       -62},
      {"a link table without the route name field", [&] { return GIS_Route_Add("plan", "r", 5, 1, 2, p); }, -64,
       sql("ALTER TABLE ZRB_VOB DROP COLUMN ROUTE_NAME")},
      {"no link table of the set's name", [] { return GIS_Symbol_Add("plan", 1, 1, 1); }, -62,
       sql("ALTER TABLE ZRB_VOB RENAME TO other")},
      {"no link database", [&] { return GIS_Route_Add("plan", "r", 5, 1, 2, p); }, -62,
       [this] { ASSERT_EQ(::unlink(Path("plan.MDB").c_str()), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    const krv_testing::FolderFiles before = krv_testing::SnapshotFolder(dir_);
    EXPECT_EQ(c.call(), c.result);
    EXPECT_TRUE(krv_testing::SnapshotFolder(dir_) == before);
    EXPECT_EQ(fdtest::OpenDescriptors(), descriptors);
  }
}

// The longest route is taken.
TEST_F(Routes, ARouteOf1024PointsIsTaken) {
  MakeLayers();
  std::vector<double> pts(2 * 1024, 0.0);
  for (int i = 0; i < 1024; ++i) pts[2 * static_cast<std::size_t>(i)] = i;
  EXPECT_GT(GIS_Route_Add("plan", "long", 5, 1, 1024, pts.data()), 0);
  EXPECT_EQ(Rows().size(), 1u);
}

// Without the link database a symbol is still removed: the database's code
// comes back.
TEST_F(Routes, MissingDatabase) {
  MakeLayers();
  const int symbol = GIS_Symbol_Add("plan", 1, 10, 10);
  ASSERT_GT(symbol, 0);
  ASSERT_EQ(::unlink(Path("plan.MDB").c_str()), 0);
  const int descriptors = fdtest::OpenDescriptors();
  EXPECT_EQ(GIS_Route_Del("plan", "r"), -62);
  EXPECT_EQ(GIS_Symbol_Del("plan", symbol), -62);  // removed all the same
  EXPECT_LT(Object(symbol).type, 0);
  EXPECT_EQ(fdtest::OpenDescriptors(), descriptors);
}

TEST_F(Routes, SceneForPeople) {
  MakeLayers();
  ImageWindow win(240, 160);
  const HWND h = win.hwnd();
  ASSERT_EQ(Image_Win(h, 0, 180, 0, 120), 0);
  ASSERT_EQ(Image_Entry_Add(h, "seabed", 1, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  // Symbols carry colour word 1: the layer's colour shows them.
  ASSERT_EQ(Image_Entry_Add(h, "plan", static_cast<int>(RGB(250, 220, 0)), 1, 0, 0, 0, 0, 1,
                            static_cast<int>(RGB(30, 60, 110)), 1),
            0);
  ASSERT_GE(Image_Paint(h), 0);
  const double leg1[] = {10, 10, 60, 40, 110, 30, 170, 110};
  const double leg2[] = {20, 110, 90, 80, 150, 20};
  ASSERT_GT(GIS_Route_Add("plan", "Leg 1", static_cast<int>(kRouteColour), 1, 4, leg1), 0);
  ASSERT_GT(GIS_Route_Add("plan", "Leg 2", static_cast<int>(kOtherColour), 2, 3, leg2), 0);
  for (const auto& [x, y] : {std::pair{60.0, 40.0}, {110.0, 30.0}, {90.0, 80.0}}) ASSERT_GT(GIS_Symbol_Add("plan", 2, x, y), 0);
  ASSERT_GE(Image_Paint(h), 0);
  EXPECT_TRUE(plat::SaveScreenImage(h, KRV_BINARY_DIR "/routes_symbols.png"));
}

}  // namespace
