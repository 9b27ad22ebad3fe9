// The wizard's parameter pages: angle entry in both representations, the
// checks that refuse Next, and what each page leaves in the record.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "gis/core/proj_units.h"
#include "platform/base/msgbox.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/presenters.h"
#include "projtools/angle_rows.h"
#include "projtools/proj_info.h"
#include "projtools/proj_templates.h"
#include "projtools/proj_wizard.h"
#include "projtools/tests/wizard_test_support.h"
#include "testing/machine_needs.h"
#include "testing/temp_folder.h"

namespace {

using namespace wiztest;
using projtools::Dms;

// Drives the wizard's pages through a scripted frame and checks angle splitting, entry checks and
// the stored record. ParamPages::Run registers a step before it calls ProjWizard, as that call
// returns only once the frame is closed; OnPage adds the walk from the catalog to the parameter
// page and, where it follows, through the datum page. The page tests start from Template, which
// reads built-in records, so an earlier Finish cannot change their start. An angle row takes six
// control ids: decimal edit, two hemisphere buttons, then degrees, minutes and seconds.
constexpr int kDatumList = 1201;
// Serves as a bad angle in records and, in AspectCase, as the mark for a value that is not
// compared. Testing for it takes isnan, since NaN equals nothing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Get(HWND page, int id) { return Text(GetDlgItem(page, id)); }
void Set(HWND page, int id, const char* text) { SetDlgItemText(page, id, text); }
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
// IsWindowVisible also asks the parent windows, so this holds only for controls on the page being
// shown.
bool Visible(HWND page, int id) { return IsWindowVisible(GetDlgItem(page, id)) != FALSE; }

// ---- splitting and checking magnitudes ------------------------------------

TEST(AngleSplit, ShowsWholeMinutesAndCarriesRoundedSeconds) {
  struct Case {
    double v;
    unsigned d, m;
    double s;
  };
  // 12.5125 leaves 0.5125 degrees, which is 30.75 minutes, or 30 minutes and 45 seconds.
  // 89.999999999 is 0.0000036 seconds short of 90, so the seconds round to 60 and the carry runs
  // through the minutes to the degrees: 90 0 0, not 89 59 60.
  for (const Case c : {Case{12.5125, 12, 30, 45.0}, Case{1.2, 1, 12, 0.0}, Case{89.999999999, 90, 0, 0.0},
                       Case{0.0, 0, 0, 0.0}, Case{180.0, 180, 0, 0.0}, Case{0.5 / 3600.0, 0, 0, 0.5}}) {
    SCOPED_TRACE(c.v);
    Dms dms;
    ASSERT_TRUE(projtools::SplitAngle(c.v, &dms));
    EXPECT_EQ(dms.d, c.d);
    EXPECT_EQ(dms.m, c.m);
    EXPECT_NEAR(dms.s, c.s, 1e-9);
  }
  // Every whole minute below 91 degrees shows as itself, seconds zero.
  for (int minutes = 0; minutes < 91 * 60; ++minutes) {
    Dms dms;
    ASSERT_TRUE(projtools::SplitAngle(minutes / 60.0, &dms));
    ASSERT_EQ(dms.d * 60 + dms.m, static_cast<unsigned>(minutes));
    // Exact, not near: minutes / 60.0 is often not a precise double, so leftover fractions of a
    // second have to be rounded away. ASSERT ends the 5460 rounds at the first miss.
    ASSERT_EQ(dms.s, 0.0) << minutes;
  }
  // The sign belongs to the hemisphere buttons, so negatives are refused, and so is 2147483648
  // (2^31), one more than a 32-bit int holds.
  for (double v : {-1.0, -0.0001, kNaN, HUGE_VAL, 2147483648.0, 1e300}) {
    Dms dms;
    EXPECT_FALSE(projtools::SplitAngle(v, &dms)) << v;
  }
}

// The reference table holds the ranges; a value that is not a number is
// refused as well.
TEST(AngleChecks, RefuseNotANumber) {
  // 1 means refused. NaN compares false with both limits, so a check written as "too small or too
  // large" would accept it.
  EXPECT_EQ(projtools::Check_Lat_Dec(kNaN), 1);
  EXPECT_EQ(projtools::Check_Lon_Dec(kNaN), 1);
  EXPECT_EQ(projtools::Check_Lat_DMS(0, 0, kNaN), 1);
  EXPECT_EQ(projtools::Check_Lon_DMS(0, 0, kNaN), 1);
}

// The split and the checks against the exact reference table.
TEST(AngleSplit, MatchesTheExactReference) {
  std::ifstream in(std::string(KRV_SOURCE_DIR) + "/tools/projtools_angle_split.csv");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
    ++rows;
    SCOPED_TRACE(line);
    // Rows come in three shapes: split, angle, degrees, minutes, seconds; check, lat or lon,
    // degrees, minutes, seconds, answer; and, for another first cell, lat or lon, a decimal angle,
    // answer. Seconds are compared as text, so the table has to write them with four decimals.
    if (f[0] == "split") {
      Dms dms;
      ASSERT_TRUE(projtools::SplitAngle(std::stod(f[1]), &dms));
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.4f", dms.s);
      EXPECT_EQ(std::to_string(dms.d) + "," + std::to_string(dms.m) + "," + seconds, f[2] + "," + f[3] + "," + f[4]);
    } else if (f[0] == "check") {
      const int d = std::stoi(f[2]), m = std::stoi(f[3]);
      const double sec = std::stod(f[4]);
      EXPECT_EQ(f[1] == "lat" ? projtools::Check_Lat_DMS(d, m, sec) : projtools::Check_Lon_DMS(d, m, sec), std::stoi(f[5]));
    } else {
      const double v = std::stod(f[2]);
      EXPECT_EQ(f[1] == "lat" ? projtools::Check_Lat_Dec(v) : projtools::Check_Lon_Dec(v), std::stoi(f[3]));
    }
  }
  // An empty or shortened table would otherwise pass, as the loop would have little or nothing to
  // compare.
  EXPECT_GT(rows, 700);
}

// Whether a value of the record's description contains `text`.
bool DescriptionHas(const GEO_REC& rec, const std::string& text) {
  // Room for 15 lines, with labels 32 and values 48 bytes apart, so value i starts at i * 48.
  std::vector<char> labels(15 * 32), values(15 * 48);
  const int lines = Proj_Info_Text(labels.data(), 32, 0, values.data(), 48, 0, 0, &rec);
  for (int i = 0; i < lines; ++i)
    if (std::string(&values[i * 48]).find(text) != std::string::npos) return true;
  return false;
}

// ---- the pages in the wizard ----------------------------------------------

class ParamPages : public ::testing::Test {
 protected:
  // The step is queued first because ProjWizard blocks until the frame closes. The file lives in
  // this test's folder and a Finish writes the templates back to it, so a second run in one test
  // reads what the first one left. The result is the wizard's own, 0 for an accepted Finish.
  int Run(GEO_REC* rec, std::function<void(HWND)> step) {
    ui_.onModalDialog(Started(std::move(step)));
    return ProjWizard(nullptr, dir_.file("ProjWizard.ini").c_str(), rec, "Projection", 0);
  }
  // Next on the selection page, then `step` on the parameter page; a datum
  // page that follows takes WGS 84.
  int OnPage(GEO_REC* rec, std::function<void(HWND frame, HWND page)> step) {
    // The catalog opens with the record's own family selected, so Next alone reaches its page. The
    // captures may refer to locals because Run returns after the frame is gone. When the page
    // itself ended the wizard, the title test skips the datum part; on the datum page Next acts as
    // Finish.
    return Run(rec, [&](HWND frame) {
      Next(frame);
      step(frame, ShownPage(frame));
      if (PageTitle(ShownPage(frame)) == "Select Datum") {
        ASSERT_TRUE(Choose(frame, kDatumList, "WGS Datum (1984)"));
        Next(frame);
      }
    });
  }
  // Next that the page must refuse: one beep, the page stays.
  void ExpectRefused(HWND frame) {
    // Earlier beeps are cleared so that exactly one counts. 0xFFFFFFFF is the plain beep of
    // MessageBeep.
    const HWND page = ShownPage(frame);
    boxes_.clear();
    Next(frame);
    EXPECT_EQ(ShownPage(frame), page);
    EXPECT_EQ(boxes_.beeps(), std::vector<UINT>{0xFFFFFFFF});
  }
  void SetMode(HWND page, int base, int mode) { Click(page, base + mode); }
  // The built-in template of a family.
  GEO_REC Template(int family) {
    // Reads a file no test here writes, so the answer is the built-in record whatever earlier runs
    // stored in ProjWizard.ini. An unknown family is reported as a failure and the first record
    // returned, which lets the caller go on.
    GEO_REC all[46] = {};
    const int n = Proj_Read(dir_.file("none.ini").c_str(), all, 46);
    for (int i = 0; i < n; ++i)
      if (all[i].geo_proj_code / 100 * 100 == family) return all[i];
    ADD_FAILURE() << "no template " << family;
    return all[0];
  }

  krv_testing::TempFolder dir_;
  plat::ScopedRecordingUiPresenter ui_;
  plat::ScopedRecordingPresenter boxes_;
};

using projtools::GetField;
using projtools::SetField;
using Field = projtools::RecField;

struct PageCase {
  const char* title;
  int code;  // family
  // Id of the decimal unit button; the button for degrees, minutes and seconds is base + 1.
  int base;
  std::vector<std::pair<int, Field>> rows;  // decimal edit id, field
  // True where the page itself ends the wizard and no datum page follows.
  bool finish;
  const char* name;
};

const PageCase kPageCases[] = {
    {"Albers Equal Area Conic Parameters", 100, 1038,
     {{1040, offsetof(GEO_REC, geo_parallel1)}, {1046, offsetof(GEO_REC, geo_parallel2)}, {1052, offsetof(GEO_REC, geo_meridian)}, {1058, offsetof(GEO_REC, geo_y0)}},
     false, "Albers Equal Area Conic"},
    {"Bonne Parameters", 400, 1101, {{1103, offsetof(GEO_REC, geo_meridian)}, {1109, offsetof(GEO_REC, geo_parallel1)}}, false, "Bonne"},
    {"Cassini Parameters", 500, 1121, {{1123, offsetof(GEO_REC, geo_meridian)}, {1129, offsetof(GEO_REC, geo_y0)}}, false, "Cassini"},
    {"Eckert IV Parameters", 900, 1202, {{1204, offsetof(GEO_REC, geo_meridian)}}, true, "Eckert IV"},
    {"Eckert VI Parameters", 1000, 1211, {{1213, offsetof(GEO_REC, geo_meridian)}}, true, "Eckert VI"},
    {"Equidistant Conic Parameters", 700, 1271,
     {{1273, offsetof(GEO_REC, geo_parallel1)}, {1279, offsetof(GEO_REC, geo_parallel2)}, {1285, offsetof(GEO_REC, geo_meridian)}, {1291, offsetof(GEO_REC, geo_y0)}},
     false, "Equidistant Conic"},
    {"Equidistant Cylindrical Parameters", 800, 1301, {{1303, offsetof(GEO_REC, geo_meridian)}, {1309, offsetof(GEO_REC, geo_parallel1)}}, true,
     "Equidistant Cylindrical"},
    {"General Perspective Tilted Parameters", 1100, 1321, {{1323, offsetof(GEO_REC, geo_meridian)}, {1329, offsetof(GEO_REC, geo_lat0)}}, false,
     "General Perspective Tilted"},
    {"General Perspective Vertical Parameters", 1200, 1341, {{1343, offsetof(GEO_REC, geo_meridian)}, {1349, offsetof(GEO_REC, geo_lat0)}},
     false, "General Perspective Vertical"},
    {"Gnomonic Parameters", 1300, 1361, {{1363, offsetof(GEO_REC, geo_meridian)}, {1369, offsetof(GEO_REC, geo_lat0)}}, true, "Gnomonic"},
    {"Lambert Conformal Conic Parameters", 1600, 1401,
     {{1403, offsetof(GEO_REC, geo_parallel1)}, {1409, offsetof(GEO_REC, geo_parallel2)}, {1415, offsetof(GEO_REC, geo_meridian)}, {1421, offsetof(GEO_REC, geo_y0)}},
     false, "Lambert Conformal Conic"},
    {"Mercator Parameters", 1800, 1431, {{1433, offsetof(GEO_REC, geo_meridian)}, {1439, offsetof(GEO_REC, geo_parallel1)}}, false, "Mercator"},
    {"Miller Cylindrical Parameters", 1900, 1451, {{1453, offsetof(GEO_REC, geo_meridian)}}, true, "Miller Cylindrical"},
    {"Modified Polyconic Parameters", 2100, 1461, {{1463, offsetof(GEO_REC, geo_meridian)}, {1469, offsetof(GEO_REC, geo_lat0)}}, true,
     "Modified Polyconic"},
    {"Mollweide Parameters", 2500, 1491, {{1493, offsetof(GEO_REC, geo_meridian)}}, true, "Mollweide"},
    {"Polyconic Parameters", 2800, 1571, {{1573, offsetof(GEO_REC, geo_meridian)}, {1579, offsetof(GEO_REC, geo_y0)}}, false, "Polyconic"},
    {"Sinusoidal Parameters", 2900, 1591, {{1593, offsetof(GEO_REC, geo_meridian)}}, false, "Sinusoidal"},
    {"Transverse Mercator Parameters", 3400, 1631, {{1633, offsetof(GEO_REC, geo_meridian)}, {1639, offsetof(GEO_REC, geo_y0)}}, false,
     "Transverse Mercator"},
    {"Van der Grinten Parameters", 3600, 1661, {{1663, offsetof(GEO_REC, geo_meridian)}}, true, "Van der Grinten"},
};

// Each page shows the record's signed angles in both representations and
// stores them again unchanged; Finish or the datum page ends the wizard.
TEST_F(ParamPages, EveryPageShowsAndStoresItsAngles) {
  for (const PageCase& c : kPageCases) {
    for (int mode : {0, 1}) {
      SCOPED_TRACE(std::string(c.title) + (mode ? " (DMS)" : " (decimal)"));
      GEO_REC rec = Template(c.code);
      // The values alternate in sign and halve from row to row: -12.5125, 6.25625, -3.128125,
      // 1.5640625. Swapped rows and lost signs therefore show. Their seconds are 45, 22.5, 41.25
      // and 50.625, so the four decimals of the seconds edit lose nothing and the limit of 1e-12
      // can hold in both modes.
      double value = -12.5125;
      for (const auto& [id, field] : c.rows) SetField(rec, field, value), value = -value / 2.0;
      const GEO_REC start = rec;
      const int result = OnPage(&rec, [&](HWND frame, HWND page) {
        ASSERT_EQ(PageTitle(page), c.title);
        SetMode(page, c.base, mode);
        EXPECT_TRUE(Checked(page, c.base + mode));
        const auto& [id, field] = c.rows.front();
        EXPECT_EQ(Visible(page, id), mode == 0);
        EXPECT_EQ(Visible(page, id + 5), mode == 1);
        const std::string shown =
            mode == 0 ? Get(page, id) : Get(page, id + 3) + " " + Get(page, id + 4) + " " + Get(page, id + 5);
        EXPECT_EQ(shown, mode == 0 ? "12.51250000" : "12 30 45.0000");
        EXPECT_TRUE(Checked(page, id + 2));  // negative: the second hemisphere
        EXPECT_EQ(NextText(frame), c.finish ? "Finish" : "Next >");
        SavePicture(frame, std::string("param_") + std::to_string(c.code) + (mode ? "_dms" : ""));
        Next(frame);
      });
      ASSERT_EQ(result, 0);
      EXPECT_STREQ(rec.geo_proj_name, c.name);
      EXPECT_EQ(rec.geo_proj_code / 100 * 100, c.code);
      for (const auto& [id, field] : c.rows) EXPECT_NEAR(GetField(rec, field), GetField(start, field), 1e-12) << id;
      const int check = Geo_Rec_Check(&rec);
      EXPECT_EQ(check, 0);
      EXPECT_TRUE(DescriptionHas(rec, "12.5125")) << c.name;
    }
  }
}

// Entries Next refuses on the Albers page (its first row is a latitude, its
// third a longitude); the unit mode is set first.
TEST_F(ParamPages, BadEntriesBeepAndLeaveTheRecord) {
  struct Case {
    int mode;
    int row;  // decimal edit id
    const char* d;  // decimal text, or degrees
    const char* m;
    const char* s;
    bool refused;
  };
  // The sign is set by buttons, so -45 is refused, and 1e400 is beyond the range of a double. 180
  // is the last longitude and 90 the last latitude, where half a second more fails. 89 60 0 equals
  // 90 but has 60 minutes. Empty seconds are refused, while empty degrees and minutes read as 0.
  // 4294967296 is 2^32 and would become 0 if cut to 32 bits.
  const Case cases[] = {
      {0, 1040, "-45", "", "", true},        {0, 1040, "", "", "", true},
      {0, 1040, "90.0000001", "", "", true}, {0, 1040, "1e400", "", "", true},
      {0, 1052, "180", "", "", false},       {0, 1052, "180.5", "", "", true},
      {0, 1040, "abc", "", "", false},  // reads as 0
      {1, 1040, "90", "0", "0", false},      {1, 1040, "90", "0", "0.5", true},
      {1, 1040, "89", "60", "0", true},      {1, 1040, "10", "5", "", true},
      {1, 1040, "", "", "0", false},         {1, 1052, "180", "0", "0", false},
      {1, 1040, "99999999999", "0", "0", true}, {1, 1040, "0", "4294967296", "0", true},
      {1, 1040, "1", "0", "-1", true},       {1, 1040, "1", "0", "nan", false},  // not a number: 0
  };
  // The yardstick is a run with nothing typed, not the bare template, because the pages write
  // fields such as the name even then. Refused cases must end byte for byte like it.
  GEO_REC untouched = Template(100);
  ASSERT_EQ(OnPage(&untouched, [&](HWND frame, HWND) { Next(frame); }), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.d) + "|" + c.m + "|" + c.s);
    GEO_REC rec = Template(100);
    OnPage(&rec, [&](HWND frame, HWND page) {
      SetMode(page, 1038, c.mode);
      if (c.mode == 0) {
        Set(page, c.row, c.d);
      } else {
        Set(page, c.row + 3, c.d), Set(page, c.row + 4, c.m), Set(page, c.row + 5, c.s);
      }
      if (c.refused) {
        // Shown again from the record, the page finishes as if never typed in.
        ExpectRefused(frame);
        // Back returns to the catalog, where the same family is still selected; the two calls of
        // Next then pass the catalog and the page itself.
        Back(frame);
        Next(frame);
        Next(frame);
      } else {
        boxes_.clear();
        Next(frame);
        EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Datum");
        EXPECT_TRUE(boxes_.beeps().empty());
      }
    });
    EXPECT_TRUE(!c.refused || Bytes(rec) == Bytes(untouched));
  }
}

// Stored NaN or huge angles show as empty rows, which Next refuses; a unit
// switch carries over to the next page shown.
TEST_F(ParamPages, RecordsWithBadAnglesShowEmptyRowsAndUnitsCarryOver) {
  GEO_REC rec = Template(100);
  rec.geo_parallel1 = kNaN;
  rec.geo_parallel2 = 3e9;
  OnPage(&rec, [&](HWND frame, HWND page) {
    EXPECT_EQ(Get(page, 1040), "");
    // 1042 is the second hemisphere button, so NaN counts as negative here.
    EXPECT_TRUE(Checked(page, 1042));
    SetMode(page, 1038, 1);
    EXPECT_EQ(Get(page, 1040 + 3), "0");  // an empty edit converts as 0
    EXPECT_EQ(Get(page, 1046 + 3), "");   // too large to split
    // The unit switch filled the first row with zeros, but the second row has empty seconds, so
    // Next still fails.
    ExpectRefused(frame);
    Back(frame);
    ASSERT_TRUE(Choose(frame, 1501, "Bonne"));
    Next(frame);
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Bonne Parameters");
    EXPECT_TRUE(Checked(ShownPage(frame), 1102));
    EXPECT_TRUE(Visible(ShownPage(frame), 1103 + 3));
    EXPECT_FALSE(Visible(ShownPage(frame), 1103));
    Click(frame, IDCANCEL);
  });
}

// The project's angle unit picks the representation the wizard starts in.
TEST_F(ParamPages, ProjectAngleUnitStartsInDegreesMinutesSeconds) {
  // The units are shared beyond this test, so the old one is saved here and restored at the end;
  // other tests type into the decimal edits without choosing a unit. Format and decimals are
  // passed back unchanged.
  int unit = 0, format = 0, decimals = 0;
  ASSERT_EQ(C_Proj_Units::Get(3, &unit, &format, &decimals), 0);
  ASSERT_EQ(C_Proj_Units::Set(3, 1, format, decimals), 0);
  GEO_REC rec = Template(400);
  rec.geo_meridian = 12.5125;
  OnPage(&rec, [&](HWND frame, HWND page) {
    EXPECT_TRUE(Checked(page, 1102));
    EXPECT_TRUE(Visible(page, 1103 + 3));
    EXPECT_EQ(Get(page, 1103 + 3) + " " + Get(page, 1103 + 4) + " " + Get(page, 1103 + 5), "12 30 45.0000");
    EXPECT_TRUE(Checked(page, 1104));
    Click(frame, IDCANCEL);
  });
  C_Proj_Units::Set(3, unit, format, decimals);
}

// The page puts the parallels 2 degrees either side of lat0 and geo_lon_line1 a step east of the
// meridian that depends on the size of lat0, not its sign: 2 degrees for 40 and 58, 4 for 62 to
// 74, 8 for 80 to 86. So lat0 -62 with meridian 10 gives 14, and -40 with -10 gives -8. At 88 the
// record's 123.0 stays. The page ends the wizard, so datum code 8 comes from it and not from the
// datum list.
TEST_F(ParamPages, ModifiedPolyconicMeridianOfTrueLengthByBand) {
  struct Case {
    double lat0, meridian;
    double lonLine1;  // NaN: as the record held it
  };
  const double kept = 123.0;
  for (const Case c : {Case{40, 10, 12}, Case{70, 10, 14}, Case{80, 10, 18}, Case{-40, -10, -8}, Case{58, 10, 12},
                       Case{-58, 10, 12}, Case{74, 10, 14}, Case{-62, 10, 14}, Case{82, 10, 18}, Case{-86, 10, 18},
                       Case{88, 10, kept}}) {
    SCOPED_TRACE(c.lat0);
    GEO_REC rec = Template(2100);
    rec.geo_lat0 = c.lat0;
    rec.geo_meridian = c.meridian;
    rec.geo_lon_line1 = kept;
    ASSERT_EQ(OnPage(&rec, [&](HWND frame, HWND) { Next(frame); }), 0);
    EXPECT_EQ(rec.geo_parallel1, c.lat0 + 2.0);
    EXPECT_EQ(rec.geo_parallel2, c.lat0 - 2.0);
    EXPECT_EQ(rec.geo_lon_line1, c.lonLine1);
    EXPECT_EQ(rec.datum_code, 8);
  }
}

// This page ends the wizard without the datum list, so it must itself replace the radius of
// 6000000 by 6378137 and leave datum 0.
TEST_F(ParamPages, SphericalPagesStoreTheSphere) {
  GEO_REC rec = Template(900);
  rec.geo_radius = 6000000.0;
  ASSERT_EQ(OnPage(&rec, [&](HWND frame, HWND) { Next(frame); }), 0);
  EXPECT_EQ(rec.geo_radius, 6378137.0);
  EXPECT_EQ(rec.datum_code, 0);
}

// TM_Scale_Factor is a global outside GEO_REC, so a value set by one test would leak into the
// next. The destructor restores it even when an ASSERT leaves the test early.
class ScaleGuard {
 public:
  ScaleGuard() : saved_(TM_Scale_Factor) {}
  ~ScaleGuard() { TM_Scale_Factor = saved_; }

 private:
  double saved_;
};

TEST_F(ParamPages, TransverseMercatorScaleFactor) {
  ScaleGuard guard;
  TM_Scale_Factor = 0.9999;
  GEO_REC rec = Template(3400);
  OnPage(&rec, [&](HWND frame, HWND page) {
    EXPECT_EQ(Get(page, 1647), "0.999900000000");
    Set(page, 1647, "0.9996");
    Set(page, 1633, "9");
    Set(page, 1645, "500000");
    Set(page, 1646, "abc");
    Next(frame);
  });
  EXPECT_EQ(TM_Scale_Factor, 0.9996);
  EXPECT_EQ(rec.geo_meridian, 9.0);
  EXPECT_EQ(rec.false_easting, 500000.0);
  EXPECT_EQ(rec.false_northing, 0.0);
  EXPECT_EQ(Geo_Rec_Check(&rec), 0);
}

// Plain values are never checked: on every page that has them, an empty or
// non-numeric edit stores 0.0 (the transverse Mercator scale factor too), a
// number followed by other text stores the number, and Next moves on. Each
// page takes the three entries in turn over its edits.
TEST_F(ParamPages, PlainValuesAreStoredAsTheyRead) {
  struct Page {
    int family;
    std::vector<std::pair<int, Field>> plains;  // edit id, field (kNoField: the scale factor)
  };
  const Page pages[] = {
      {1100, {{1335, offsetof(GEO_REC, geo_azimuth)}, {1336, offsetof(GEO_REC, geo_tilt)},
              {1337, offsetof(GEO_REC, geo_perspective)}, {1338, offsetof(GEO_REC, geo_center_height)}}},
      {1200, {{1355, offsetof(GEO_REC, geo_perspective)}, {1356, offsetof(GEO_REC, geo_center_height)}}},
      {1600, {{1427, offsetof(GEO_REC, geo_lat_line1)}, {1428, offsetof(GEO_REC, geo_lat_line2)}}},
      {1800, {{1445, offsetof(GEO_REC, false_easting)}, {1446, offsetof(GEO_REC, false_northing)}}},
      {2600, {{1543, offsetof(GEO_REC, geo_parallel1)}, {1544, offsetof(GEO_REC, geo_parallel2)}}},
      {3400, {{1645, offsetof(GEO_REC, false_easting)}, {1646, offsetof(GEO_REC, false_northing)},
              {1647, projtools::kNoField}}},  // the scale factor edit is cleared
  };
  const struct {
    const char* text;
    double stored;
  } entries[] = {{"abc", 0.0}, {"", 0.0}, {"  -1.5e3 m", -1500.0}};
  // Shifts the three entries by the page's place in the array, so p must be a reference into pages
  // and not a copy. For 3400, at index 5, the edits get the number with text, then "abc", then the
  // empty text, so the scale factor becomes 0.0.
  const auto entry = [&](const Page& p, std::size_t i) { return entries[(i + (&p - pages)) % 3]; };
  ScaleGuard guard;
  for (const Page& p : pages) {
    SCOPED_TRACE(p.family);
    TM_Scale_Factor = 0.9999;
    GEO_REC rec = Template(p.family);
    // Seeds 1234.5 so that a stored 0.0 proves a write and not a field left at its template value.
    for (const auto& [id, field] : p.plains)
      if (field != projtools::kNoField) SetField(rec, field, 1234.5);
    const int result = OnPage(&rec, [&](HWND frame, HWND page) {
      for (std::size_t i = 0; i < p.plains.size(); ++i) Set(page, p.plains[i].first, entry(p, i).text);
      boxes_.clear();
      Next(frame);
      EXPECT_TRUE(boxes_.beeps().empty());
      EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Datum");
    });
    ASSERT_EQ(result, 0);
    for (std::size_t i = 0; i < p.plains.size(); ++i) {
      const auto& [id, field] = p.plains[i];
      EXPECT_EQ(field == projtools::kNoField ? TM_Scale_Factor : GetField(rec, field), entry(p, i).stored)
          << id << " \"" << entry(p, i).text << "\"";
    }
  }
}

// Points projected through a record the page finished, against the same
// transverse Mercator of the proj tool.
TEST_F(ParamPages, TransverseMercatorRecordProjectsLikeProj) {
  KRV_NEED_TOOL("proj", "proj-bin");
  ScaleGuard guard;
  GEO_REC rec = Template(3400);
  ASSERT_EQ(OnPage(&rec, [&](HWND frame, HWND page) {
    Set(page, 1633, "9"), Click(page, 1634);     // 9 E
    Set(page, 1639, "10.5"), Click(page, 1641);  // 10.5 S
    Set(page, 1645, "500000"), Set(page, 1646, "100000"), Set(page, 1647, "0.9996");
    Next(frame);
  }), 0);
  LLNE_PARAMS fwd{}, inv{};
  ASSERT_EQ(LL_NE_DATA(&rec, &fwd, &inv), 0);
  const std::string points = dir_.file("points.txt");
  std::vector<std::array<double, 2>> lonlat;
  {
    std::ofstream out(points);
    // 25 points, written with 17 digits so that both sides work on the same doubles. The output of
    // proj is read back line by line in step with lonlat, so the order must match.
    for (double lon : {6.0, 7.5, 9.0, 10.25, 12.0})
      for (double lat : {-60.0, -10.5, 0.0, 35.0, 70.0}) {
        lonlat.push_back({lon, lat});
        out << std::setprecision(17) << lon << " " << lat << "\n";
      }
  }
  // Repeats the page's entries, with 10.5 S as lat_0=-10.5. The WGS84 ellipse goes with the datum
  // that OnPage picks.
  const std::string command = "proj -f %.6f +proj=tmerc +lat_0=-10.5 +lon_0=9 +k_0=0.9996 +x_0=500000 "
                              "+y_0=100000 +ellps=WGS84 " + points;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  for (const auto& p : lonlat) {
    double e = 0, n = 0;
    ASSERT_EQ(std::fscanf(pipe, "%lf %lf", &e, &n), 2);
    double en[2] = {}, back[2] = {};
    ASSERT_EQ(LL_2_NE(en, p.data(), &fwd), 0);
    // The limit is 1.5 mm; the six decimals printed by proj are far finer, so it measures the
    // projection and not the printing.
    EXPECT_NEAR(en[0], e, 0.0015) << p[0] << " " << p[1];
    EXPECT_NEAR(en[1], n, 0.0015) << p[0] << " " << p[1];
    ASSERT_EQ(NE_2_LL(back, en, &inv), 0);
    EXPECT_NEAR(back[0], p[0], 2e-8);  // about 2 mm
    EXPECT_NEAR(back[1], p[1], 2e-8);
  }
  pclose(pipe);
}

// ---- aspect pages ----------------------------------------------------------

// An azimuthal page keeps the aspect last chosen on it for as long as the
// library is loaded; before the first choice, a record with the polar flag
// away from both poles gives it none. Next then stores the family and leaves
// the centre and the flag as they were. The pages are driven in a fresh
// process, where none of them has been used yet.
TEST_F(ParamPages, AzimuthalPagesWithoutAspectStoreTheFamilyOnly) {
  struct Case {
    int family;
    const char* name;
    int firstAspect, lastAspect;
    bool finish;  // the page ends the wizard (on the sphere), else the datum page follows
  };
  const Case cases[] = {
      {200, "Azimuthal Equidistant", 1074, 1078, false},
      {1500, "Lambert Azimuthal Equal Area", 1383, 1386, false},
      {2700, "Orthographic", 1553, 1556, true},
      {3300, "Stereographic", 1613, 1617, false},
  };
  // The threadsafe style starts the test binary anew for the child, so no earlier test has used
  // the pages there. A plain fork would carry over the aspects already chosen in the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // A child's failures reach the parent only through its standard error.
        ::testing::TestPartResultArray failures;
        ::testing::ScopedFakeTestPartResultReporter reporter(&failures);
        for (const Case& c : cases) {
          SCOPED_TRACE(c.name);
          GEO_REC rec = Template(c.family);
          // The bare family drops the ellipse digits. Flag 1 with latitude 45 is the combination
          // that gives no aspect, and the meridian, latitude and flag set here are the ones
          // expected back below.
          rec.geo_proj_code = c.family;
          rec.geo_flag = 1;
          rec.geo_lat0 = 45.0;
          rec.geo_meridian = -20.0;
          rec.datum_code = 25;
          rec.geo_radius = 6000000.0;
          const int result = OnPage(&rec, [&](HWND frame, HWND page) {
            for (int id = c.firstAspect; id <= c.lastAspect; ++id) EXPECT_FALSE(Checked(page, id)) << id;
            EXPECT_EQ(NextText(frame), c.finish ? "Finish" : "Next >");
            boxes_.clear();
            Next(frame);
            EXPECT_TRUE(boxes_.beeps().empty());
            // A page that finishes has ended the wizard, so there is no next page to ask for a
            // title.
            if (!c.finish) {
              EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Datum");
            }
          });
          EXPECT_EQ(result, 0);
          EXPECT_STREQ(rec.geo_proj_name, c.name);
          EXPECT_EQ(rec.geo_proj_type, 2);
          EXPECT_EQ(rec.geo_proj_code / 100 * 100, c.family);
          EXPECT_EQ(rec.geo_meridian, -20.0);
          EXPECT_EQ(rec.geo_lat0, 45.0);
          EXPECT_EQ(rec.geo_flag, 1);
          if (c.finish) {
            EXPECT_EQ(rec.geo_radius, 6378137.0);
            EXPECT_EQ(rec.datum_code, 0);
          }
        }
        for (int i = 0; i < failures.size(); ++i) {
          const ::testing::TestPartResult& r = failures.GetTestPartResult(i);
          std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "", r.line_number(), r.message());
        }
        _exit(failures.size() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// One run of an aspect page: the record's start values, the state expected on opening, an optional
// click, and the record expected afterwards. A wantDatum of -1 is not compared.
struct AspectCase {
  const char* what;
  int code;
  int flag, zone, datum;
  double lat0;
  int opens;                  // aspect button checked on activation
  std::vector<int> enabled;   // controls enabled after activation
  std::vector<int> disabled;
  int click;                  // a button to click before Next, 0 none
  const char* nextText;       // after the click
  int wantFlag, wantZone, wantDatum;
  double wantLat0, wantRadius;  // NaN: not looked at
};

// In the Ponape row the page opens on 1076 with zone 3, and clicking 1086 keeps flag 3 but makes
// the zone 1. In the Guam row clicking 1079 turns flag 3 and zone 4 into flag 2 and zone 0, and
// latitude 30 into 0. The rows that expect "Finish" end on the sphere, with radius 6378137 and
// datum 0.
const AspectCase kAspectCases[] = {
    {"laea polar south", 1500, 1, 0, 47, -90.0, 1386, {1387}, {1393}, 0, "Next >", 1, 0, -1, -90.0, kNaN},
    {"orthographic equatorial", 2700, 2, 0, 0, 30.0, 1554, {1557, 1563}, {}, 1553, "Finish", 3, 0, 0, 0.0, 6378137.0},
    {"stereographic polar", 3300, 2, 0, 47, 30.0, 1614, {1618, 1624}, {}, 1615, "Next >", 4, 0, -1, 30.0, kNaN},
    {"stereographic flag 4", 3300, 4, 0, 47, 60.0, 1615, {1618, 1624}, {}, 0, "Next >", 4, 0, -1, 60.0, kNaN},
    {"equidistant Ponape to Yap", 200, 3, 3, 25, 0.0, 1076, {1082}, {1087, 1093}, 1086, "Next >", 3, 1, -1, kNaN, kNaN},
    {"equidistant Majuro", 200, 3, 7, 47, 0.0, 1076, {1080}, {1087, 1093}, 0, "Next >", 3, 7, -1, kNaN, kNaN},
    {"equidistant oblique", 200, 2, 0, 0, 30.0, 1075, {1087, 1093}, {1079}, 0, "Finish", 2, 0, 0, 30.0, 6378137.0},
    {"equidistant Guam", 200, 3, 4, 25, 30.0, 1076, {1085}, {1087}, 1079, "Next >", 2, 0, -1, 0.0, kNaN},
};

TEST_F(ParamPages, AspectPages) {
  for (const AspectCase& c : kAspectCases) {
    SCOPED_TRACE(c.what);
    GEO_REC rec = Template(c.code);
    rec.geo_flag = c.flag;
    rec.geo_zone = c.zone;
    rec.datum_code = c.datum;
    rec.geo_lat0 = c.lat0;
    rec.geo_meridian = -20.0;
    const int result = OnPage(&rec, [&](HWND frame, HWND page) {
      EXPECT_TRUE(Checked(page, c.opens));
      for (int id : c.enabled) EXPECT_TRUE(Enabled(page, id)) << id;
      for (int id : c.disabled) EXPECT_FALSE(Enabled(page, id)) << id;
      if (c.click) {
        Click(page, c.click);
        EXPECT_TRUE(Checked(page, c.click));
      }
      EXPECT_EQ(NextText(frame), c.nextText);
      SavePicture(frame, std::string("aspect_") + std::to_string(&c - kAspectCases));
      Next(frame);
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(rec.geo_flag, c.wantFlag);
    EXPECT_EQ(rec.geo_zone, c.wantZone);
    EXPECT_TRUE(c.wantDatum < 0 || rec.datum_code == c.wantDatum) << rec.datum_code;
    EXPECT_TRUE(std::isnan(c.wantLat0) || rec.geo_lat0 == c.wantLat0) << rec.geo_lat0;
    EXPECT_TRUE(std::isnan(c.wantRadius) || rec.geo_radius == c.wantRadius) << rec.geo_radius;
    const int check = Geo_Rec_Check(&rec);
    // An answer of 6 is let through for a record with flag 3 and a zone, as in the Ponape and
    // Majuro rows; another non-zero answer fails.
    EXPECT_TRUE(check == 0 || (c.wantFlag == 3 && c.wantZone != 0 && check == 6)) << check;
  }
}

// One row of edits serves different fields, depending on the aspect. The row at 1144 shows 15 from
// geo_meridian in the normal aspect and 40 from geo_lon_line1 in the oblique one, so a click on an
// aspect has to reload the rows from the record.
TEST_F(ParamPages, CylindricalEqualAreaRowsFollowTheAspect) {
  GEO_REC rec = Template(600);
  rec.geo_flag = 1;
  rec.geo_meridian = 15.0;
  rec.geo_parallel1 = 30.0;
  rec.geo_lon_line1 = -40.0;
  rec.geo_y0 = -5.5;
  OnPage(&rec, [&](HWND frame, HWND page) {
    EXPECT_TRUE(Checked(page, 1171));
    EXPECT_EQ(Get(page, 1143), "Central Meridian :");
    EXPECT_EQ(Get(page, 1145), "E");
    EXPECT_FALSE(Enabled(page, 1165));
    // Typed but never stored: the click on 1172 replaces it, and 15 is back when the normal aspect
    // returns.
    Set(page, 1144, "99");
    Click(page, 1172);  // oblique
    EXPECT_EQ(Get(page, 1143), "1st Central Line Longitude :");
    EXPECT_EQ(Get(page, 1144), "40.00000000");
    EXPECT_TRUE(Enabled(page, 1165));
    // 95 would pass as a longitude; it is refused because this row is a latitude, in either unit.
    Set(page, 1158, "95");
    ExpectRefused(frame);
    SetMode(page, 1141, 1);
    Set(page, 1158 + 3, "95");
    ExpectRefused(frame);
    Click(page, 1171);  // back to normal: the record's values again
    EXPECT_EQ(Get(page, 1144 + 3), "15");
    Click(page, 1173);  // transverse
    EXPECT_EQ(Get(page, 1150), "Y-Axis Origin:");
    EXPECT_EQ(Get(page, 1151 + 3) + " " + Get(page, 1151 + 4), "5 30");
    EXPECT_TRUE(Checked(page, 1153));
    EXPECT_FALSE(Enabled(page, 1158));
    SavePicture(frame, "cea_transverse_dms");
    Next(frame);
  });
  EXPECT_EQ(rec.geo_flag, 3);
  EXPECT_EQ(rec.geo_y0, -5.5);
  EXPECT_EQ(rec.geo_meridian, 15.0);
  EXPECT_STREQ(rec.geo_proj_name, "Cylindrical Equal Area");
}

}  // namespace
