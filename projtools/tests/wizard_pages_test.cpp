// The wizard's predefined pages, its datum page and templates that do not
// fit: what each leaves in the record it returns.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "geodesy/geo_rec.h"
#include "platform/base/msgbox.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/presenters.h"
#include "projtools/proj_templates.h"
#include "projtools/proj_wizard.h"
#include "projtools/tests/wizard_test_support.h"
#include "testing/temp_folder.h"

namespace {

using namespace wiztest;

// Both ids repeat kProjectionList and kDatumList of projtools/wizard_dialogs.h as plain numbers,
// as do ids such as 1481, 1651 and 1710 further down, so a control renumbered there has to be
// renumbered here too.
constexpr int kProjectionList = 1501;
constexpr int kDatumList = 1201;

class WizardPages : public ::testing::Test {
 protected:
  // The step runs inside ProjWizard, while the frame is up. The result is 0 only when the step
  // finishes the wizard, and only then is the record written back; a step that returns earlier
  // gives -1. An ASSERT inside a step leaves just the step, so the tests check the result as well.
  int Run(GEO_REC* rec, std::function<void(HWND)> step) {
    ui_.onModalDialog(Started(std::move(step)));
    return ProjWizard(nullptr, ini().c_str(), rec, "Projection", 0);
  }
  std::string ini() const { return dir_.file("ProjWizard.ini"); }
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // ProjWizard reads it. Opening truncates, which also drops the templates that an earlier
  // finished run wrote back to the same path.
  void WriteIni(const std::string& text) { std::ofstream(ini(), std::ios::binary) << text; }

  krv_testing::TempFolder dir_;
  plat::ScopedRecordingUiPresenter ui_;
  plat::ScopedRecordingPresenter boxes_;
};

// What one predefined choice writes. NaN: not looked at.
struct Member {
  const char* choice;
  int radio;  // a variant radio to click first, 0 for none
  bool viaDatumPage;
  const char* name;
  // The last two digits go with the datum and those before them with the family: RD is 4210 on
  // datum 52 here, and 4203 once the 1984 datum is chosen in the next test.
  int code;
  int datum;
  int type;
  // False easting and northing sit in different fields by family. Lambert I North has 600000 and
  // 200000 in geo_lat_line1 and geo_lat_line2, while the Osgb rows have 400000 and -100000 in
  // false_easting and false_northing.
  double radius, meridian, lat0, parallel1, y0, latLine1, latLine2, falseEasting, falseNorthing;
  // 0 leaves geo_flag unchecked. The two Modified Transverse Mercator rows both expect code 2400,
  // so flag 1 or 2 is what tells radio 1483 from radio 1484.
  int flag;
  int check;  // Geo_Rec_Check of the result
};

// NaN marks a skipped field because 0.0 is itself an expected value: the Osgb rows want
// geo_parallel1 to be 0.
constexpr double N = NAN;

const Member kMembers[] = {
    {"Bipolar Oblique Conic Conformal", 0, false, "Bipolar Oblique Conic Conformal", 300, 0, 2, 6378137.0, N, N, N, N, N, N, N, N, 0, 0},
    {"GS50 (50 State) Stereographic", 0, false, "GS50 (50 State) Stereographic", 1400, 25, 2, N, -120.0, 45.0, N, N, N, N, N, N, 0, 0},
    {"Lee Oblated Stereographic", 0, false, "Lee Oblated Stereographic", 1700, 0, 2, 6378137.0, -165.0, -10.0, N, N, N, N, N, N, 0, 0},
    {"Miller Oblated Stereographic", 0, false, "Miller Oblated Stereographic", 2000, 0, 2, 6378137.0, 20.0, 18.0, N, N, N, N, N, N, 0, 0},
    {"Modified Stereographic Conformal", 1481, false, "Modified Stereographic Conformal", 2300, 25, 2, N, -152.0, 64.0, N, N, N, N, N, N, 0, 0},
    {"Modified Stereographic Conformal", 1482, false, "Modified Stereographic Conformal", 2200, 0, 2, 6378137.0, -96.0, 39.0, N, N, N, N, N, N, 0, 0},
    {"Modified Transverse Mercator", 1483, false, "Modified Transverse Mercator", 2400, 25, 2, N, N, N, N, N, N, N, N, N, 1, 0},
    {"Modified Transverse Mercator", 1484, false, "Modified Transverse Mercator", 2400, 25, 2, N, N, N, N, N, N, N, N, N, 2, 0},
    {"Lambert I   North", 0, false, "Lambert I   North", 3708, 50, 2, N, 2.3372291694444445, N, 48.598526559722224, 49.5, 600000.0, 200000.0, N, N, 0, 0},
    {"Lambert II  Centre", 0, false, "Lambert II  Centre", 3808, 50, 2, N, 2.3372291694444445, N, 45.89891898916667, 46.8, 600000.0, 200000.0, N, N, 0, 0},
    {"Lambert III Sud", 0, false, "Lambert III Sud", 3908, 50, 2, N, 2.3372291694444445, N, 43.19928759166666, 44.1, 600000.0, 200000.0, N, N, 0, 0},
    {"Lambert IV  Corse", 0, false, "Lambert IV  Corse", 4008, 50, 2, N, 2.3372291694444445, N, 41.56038784333333, 42.165, 234.358, 185861.369, N, N, 0, 0},
    {"Lambert I   Carto", 0, false, "Lambert I   Carto", 4708, 50, 2, N, N, N, 48.598526559722224, 49.5, 600000.0, 1200000.0, N, N, 0, 0},
    {"Lambert II  Carto", 0, false, "Lambert II  Carto", 4108, 50, 2, N, N, N, 45.89891898916667, 46.8, 600000.0, 2200000.0, N, N, 0, 0},
    {"Lambert III Carto", 0, false, "Lambert III Carto", 4808, 50, 2, N, N, N, 43.19928759166666, 44.1, 600000.0, 3200000.0, N, N, 0, 0},
    {"Lambert IV  Carto", 0, false, "Lambert IV  Carto", 4908, 50, 2, N, N, N, 41.56038784333333, 42.165, 234.358, 4185861.369, N, N, 0, 0},
    {"Osgb East Projection and Datum", 0, false, "Osgb East Projection and Datum", 4309, 53, 2, N, -2.0, N, 0.0, 49.0, N, N, 400000.0, -100000.0, 0, 8},
    {"Osgb South Projection and Datum", 0, false, "Osgb South Projection and Datum", 4409, 54, 2, N, -2.0, N, 0.0, 49.0, N, N, 400000.0, -100000.0, 0, 8},
    {"Osgb West Projection and Datum", 0, false, "Osgb West Projection and Datum", 4509, 55, 2, N, -2.0, N, 0.0, 49.0, N, N, 400000.0, -100000.0, 0, 8},
    // Through the datum page, on the datum it opens on.
    {"RD Projection", 0, true, "RD Projection", 4210, 52, 2, N, 5.387638889, N, 0.0, 52.156160556, N, N, 155000.0, 463000.0, 0, 0},
    {"Not Projected (Longitude,Latitude)", 0, true, "Not Projected (Longitude,Latitude)", 3, 47, 1, N, N, N, N, N, N, N, N, N, 0, 0},
};

// The comparison has no tolerance, so a literal in the table needs enough digits to give the very
// double the wizard writes. A NaN in the record fails against any wanted number.
void ExpectField(double got, double want, const char* field) {
  if (!std::isnan(want)) {
    EXPECT_EQ(got, want) << field;
  }
}

TEST_F(WizardPages, EachPredefinedChoiceWritesItsRecord) {
  // The rows share one ProjWizard.ini. Each finished run writes its templates back, so a later row
  // starts from what the earlier ones left, and the order of the table is part of the test.
  for (const Member& m : kMembers) {
    SCOPED_TRACE(std::string(m.choice) + " radio " + std::to_string(m.radio));
    // Code 231 gives a UTM record, so the wizard opens on a family other than the one chosen and
    // the result must come from the chosen family's template.
    GEO_REC rec = Built(231);
    std::string title;
    const int result = Run(&rec, [&](HWND frame) {
      ASSERT_TRUE(Choose(frame, kProjectionList, m.choice));
      Next(frame);
      // The title is kept in a local because the page is gone once the last Next has ended the
      // dialog.
      title = PageTitle(ShownPage(frame));
      // Finish is expected on the predefined pages and on the datum page alike: with that caption
      // set, the frame's Next ends the dialog instead of walking on to another page.
      EXPECT_EQ(NextText(frame), "Finish");
      if (m.radio) Click(ShownPage(frame), m.radio);
      if (m.code == 3708 || m.radio == 1481) SavePicture(frame, m.radio ? "region" : "lambert");
      Next(frame);
    });
    ASSERT_EQ(result, 0);
    // RD and Not Projected refuse to be shown, so the walk passes over their pages and stops at
    // the datum page, the last one.
    if (m.viaDatumPage) {
      EXPECT_EQ(title, "Select Datum");
    }
    EXPECT_STREQ(rec.geo_proj_name, m.name);
    EXPECT_EQ(rec.geo_proj_code, m.code);
    EXPECT_EQ(rec.datum_code, m.datum);
    EXPECT_EQ(rec.geo_proj_type, m.type);
    ExpectField(rec.geo_radius, m.radius, "radius");
    ExpectField(rec.geo_meridian, m.meridian, "meridian");
    ExpectField(rec.geo_lat0, m.lat0, "lat0");
    ExpectField(rec.geo_parallel1, m.parallel1, "parallel1");
    ExpectField(rec.geo_y0, m.y0, "y0");
    ExpectField(rec.geo_lat_line1, m.latLine1, "false easting (lat line 1)");
    ExpectField(rec.geo_lat_line2, m.latLine2, "false northing (lat line 2)");
    ExpectField(rec.false_easting, m.falseEasting, "false easting");
    ExpectField(rec.false_northing, m.falseNorthing, "false northing");
    if (m.flag) {
      EXPECT_EQ(rec.geo_flag, m.flag);
    }
    EXPECT_EQ(Geo_Rec_Check(&rec), m.check);
  }
}

// RD and Not Projected rewrite their record on the way forward and back.
TEST_F(WizardPages, RefusingPagesRewriteTheirRecordBothWays) {
  struct Case {
    const char* choice;
    int family;
    int type;
  };
  // WriteIni replaces the file on each pass, so the second choice does not see the templates the
  // first one wrote back. Not Projected is family 0 and reads the section "Projection 0".
  for (const Case c : {Case{"RD Projection", 4200, 2}, Case{"Not Projected (Longitude,Latitude)", 0, 1}}) {
    SCOPED_TRACE(c.choice);
    // A template file whose section holds other values: the page writes its own.
    WriteIni(std::string("[Projection ") + std::to_string(c.family) + "]\nGeo meridian=77\nGeo proj name=junk\n");
    GEO_REC rec = Built(231);
    const int result = Run(&rec, [&](HWND frame) {
      ASSERT_TRUE(Choose(frame, kProjectionList, c.choice));
      Next(frame);
      EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Datum");
      // Going back activates the refusing page a second time, and the Next below a third. The name
      // and type checked at the end must survive all three rewrites.
      Back(frame);
      EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Projection");
      Next(frame);
      ASSERT_TRUE(Choose(frame, kDatumList, "WGS Datum (1984)"));
      Next(frame);
    });
    ASSERT_EQ(result, 0);
    EXPECT_STREQ(rec.geo_proj_name, c.choice);
    EXPECT_EQ(rec.geo_proj_type, c.type);
    // The 1984 datum gives the ending 03: 4200 + 3 = 4203 for RD, and 0 + 3 = 3 for Not Projected.
    EXPECT_EQ(rec.geo_proj_code, c.family + 3);
    EXPECT_EQ(rec.datum_code, 47);
    EXPECT_EQ(Geo_Rec_Check(&rec), 0);
  }
}

// ---- datum page ---------------------------------------------------------------

// Text typed into the user datum's semi-major axis: how it is read.
TEST_F(WizardPages, UserDatumReadsDecimalNumbersOnly) {
  struct Case {
    const char* major;
    const char* inverse;
    double wantMajor;
    double wantMinor;
  };
  // Leading blanks are skipped and reading stops at the first character that does not fit, so
  // "0x10" yields 0 and not 16. With inverse flattening 300, 6378000 gives a minor axis of 6378000
  // - 21260 = 6356740. An overflowing number is held at the largest finite double, and empty text
  // counts as 0.
  const Case cases[] = {
      {"6378137.5", "0", 6378137.5, 6378137.5},           // inverse flattening 0: a sphere
      {"  6378000abc", "300", 6378000.0, 6378000.0 * (1.0 - 1.0 / 300.0)},
      {"nan", "298", 0.0, 0.0},
      {"inf", "298", 0.0, 0.0},
      {"0x10", "298", 0.0, 0.0},
      {"-1e999", "298", -DBL_MAX, -DBL_MAX * (1.0 - 1.0 / 298.0)},
      {"", "", 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.major);
    GEO_REC rec = Built(231);
    bool enabled = false;
    const int result = Run(&rec, [&](HWND frame) {
      // The first Next leads to the UTM page of the record, the second to the datum page.
      Next(frame);
      Next(frame);
      const HWND page = ShownPage(frame);
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1710)));
      ASSERT_TRUE(Choose(frame, kDatumList, "User Defined Datum"));
      // Read here and checked after the run, since the control no longer exists by then.
      enabled = IsWindowEnabled(GetDlgItem(page, 1710)) != FALSE;
      // The text goes in after the choice because choosing a datum can fill these fields, as the
      // next test shows for the 1984 datum.
      SetDlgItemText(page, 1710, c.major);
      SetDlgItemText(page, 1711, c.inverse);
      SetDlgItemText(page, 1712, "-87.5");
      Next(frame);
    });
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(rec.datum_code, 20);
    // A user datum gets the same ending 03 as the 1984 datum, so datum_code 20 is what tells the
    // two apart.
    EXPECT_EQ(rec.geo_proj_code, 3503);
    EXPECT_EQ(rec.major_axis, c.wantMajor);
    // The minor axis is computed from two inputs, so a few units in the last place are allowed;
    // the major axis above is read straight from the text and must match exactly.
    EXPECT_DOUBLE_EQ(rec.minor_axis, c.wantMinor);
    EXPECT_EQ(rec.translation_tx, -87.5);
  }
}

TEST_F(WizardPages, DatumPageShowsTheDatumAndSetsTheEllipseOnce) {
  GEO_REC rec = Built(231);
  rec.datum_code = 99;  // listed nowhere
  std::string major, inverse, shown;
  const int result = Run(&rec, [&](HWND frame) {
    Next(frame);
    Next(frame);
    const HWND page = ShownPage(frame);
    // A datum code that is not in the list leaves nothing selected, the fields empty and the edits
    // disabled, rather than falling back to some first entry.
    EXPECT_EQ(SendDlgItemMessage(page, kDatumList, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(Text(GetDlgItem(page, 1710)), "");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1718)));
    Next(frame);  // nothing chosen: a beep, and the page stays
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Datum");
    ASSERT_TRUE(Choose(frame, kDatumList, "WGS Datum (1984)"));
    major = Text(GetDlgItem(page, 1710));
    inverse = Text(GetDlgItem(page, 1711));
    shown = Text(GetDlgItem(page, 1712));
    // Two presses before the frame has changed its buttons.
    const NMHDR next{frame, 1701, PSN_WIZNEXT};
    // Sent straight to the page, this notification does not pass through the frame, so the dialog
    // stays open and the Next below makes the page handle it again. Were the ending added on each
    // press, 3503 would come out as 3506.
    SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&next));
    Next(frame);
  });
  ASSERT_EQ(result, 0);
  // The whole list is compared: the refused Next gives one beep, and the two presses after the
  // choice add none.
  EXPECT_EQ(boxes_.beeps(), std::vector<UINT>{0xFFFFFFFF});
  EXPECT_EQ(major, "6378137.00000000");
  // Only the first eight characters are compared, which leaves the further decimals of the field
  // open.
  EXPECT_EQ(inverse.substr(0, 8), "298.2572");
  EXPECT_EQ(shown, "0.0000");
  EXPECT_EQ(rec.geo_proj_code, 3503);
  EXPECT_EQ(rec.datum_code, 47);
}

// An ellipsoid datum clears the sphere radius, except for the general
// perspective families, whose records keep the radius they require.
TEST_F(WizardPages, EllipsoidDatumKeepsOnlyThePerspectiveRadius) {
  struct Case {
    const char* choice;
    int code;
    double radius;
  };
  for (const Case c : {Case{"General Perspective Tilted", 1103, 6378137.0},
                       Case{"General Perspective Vertical", 1203, 6378137.0},
                       Case{"Albers Equal Area Conic", 103, 0.0}}) {
    SCOPED_TRACE(c.choice);
    // Rewritten on every pass because a finished run stores its templates. Albers must start with
    // a radius of 6378137 for the 0 it ends with to show that the datum page cleared it.
    WriteIni("[Projection 1100]\nGeo radius=6378137\n[Projection 1200]\nGeo radius=6378137\n"
             "[Projection 100]\nGeo radius=6378137\n");
    GEO_REC rec = Built(231);
    const int result = Run(&rec, [&](HWND frame) {
      ASSERT_TRUE(Choose(frame, kProjectionList, c.choice));
      Next(frame);
      Next(frame);  // the parameter page
      ASSERT_TRUE(Choose(frame, kDatumList, "WGS Datum (1984)"));
      Next(frame);
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(rec.geo_proj_code, c.code);
    EXPECT_EQ(rec.geo_radius, c.radius);
  }
}

// ---- templates that do not fit ------------------------------------------------

TEST_F(WizardPages, TemplatesThatChangedFamily) {
  // The UTM section now holds a transverse Mercator record: UTM has no template.
  WriteIni("[Projection 3500]\nGeo Proj code=3401\nGeo zone=99999\nMajor Axis=abc\n");
  GEO_REC rec = Built(231);
  // The snapshot covers every byte of the record, so the refused call may not touch even a field
  // that no other check names.
  const auto before = Bytes(rec);
  EXPECT_EQ(ProjWizard(nullptr, ini().c_str(), &rec, "x", 0), -6);
  EXPECT_EQ(ui_.modalRuns(), 0);
  EXPECT_EQ(Bytes(rec), before);
  // Starting elsewhere, choosing UTM beeps and stays on the first page.
  GEO_REC albers{};
  // The other fields stay zero. With major_axis 0 the wizard fills the user datum fields of its
  // slot from the template instead of taking the zeros.
  albers.geo_proj_code = 103;
  albers.geo_proj_type = 2;
  const int result = Run(&albers, [&](HWND frame) {
    ASSERT_TRUE(Choose(frame, kProjectionList, "Universal Transverse Mercator"));
    Next(frame);
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Projection");
    ASSERT_TRUE(Choose(frame, kProjectionList, "Transverse Mercator"));
    Next(frame);  // the first slot of the family wins
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Transverse Mercator Parameters");
    Next(frame);
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Datum");
    Next(frame);
  });
  EXPECT_EQ(result, 0);
  // Dividing by 100 drops the datum ending, so only the family is checked: 3401 / 100 = 34.
  EXPECT_EQ(albers.geo_proj_code / 100, 34);
  // The recorder lives for the whole test, so this single beep is the refused UTM choice and the
  // earlier -6 call made none.
  EXPECT_EQ(boxes_.beeps().size(), 1u);
  // A family without a template at all: no dialog.
  GEO_REC unknown{};
  unknown.geo_proj_code = 4601;
  EXPECT_EQ(ProjWizard(nullptr, ini().c_str(), &unknown, "x", 0), -6);
  // A null record gives the same -6 as a missing template, and is turned away before the file is
  // read.
  EXPECT_EQ(ProjWizard(nullptr, ini().c_str(), nullptr, "x", 0), -6);
}

TEST_F(WizardPages, GarbageFieldsOnThePagesNeverHang) {
  WriteIni("[Projection 3500]\nGeo zone=-2147483648\nGeo Y0=nan\nDatum code=20\nMajor Axis=1e308\n"
           "Minor Axis=-1e308\n[Projection 3100]\nGeo zone=77777\nDatum code=-5\n");
  GEO_REC rec = Built(231);
  rec.geo_zone = 2147483647;
  // A major axis other than 0 makes the wizard copy this record whole into its UTM slot, over the
  // values from the file. The difference of the two axes, 2e308, exceeds the largest double and
  // becomes infinite.
  rec.major_axis = 1e308;
  rec.minor_axis = -1e308;
  rec.datum_code = 20;
  const int result = Run(&rec, [&](HWND frame) {
    Next(frame);
    EXPECT_EQ(SendDlgItemMessage(ShownPage(frame), 1651, LB_GETCURSEL, 0, 0), LB_ERR);
    Next(frame);  // no zone: beep, stay
    // Back is accepted without a chosen zone; only going forward needs one.
    Back(frame);
    ASSERT_TRUE(Choose(frame, kProjectionList, "State Plane"));
    Next(frame);
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Select State Plane");
    Next(frame);  // no zone: beep, stay
    Click(ShownPage(frame), 1602);
  });
  // The step ends with the wizard unfinished, which gives -1; -8 would mean that the dialog could
  // not run.
  EXPECT_EQ(result, -1);
  EXPECT_EQ(boxes_.beeps().size(), 2u);
}

}  // namespace
