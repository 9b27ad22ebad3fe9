// The projection wizard run headless: walks over the pages, the buttons the
// pages ask for, what Finish and Cancel leave in the record and the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "platform/base/msgbox.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/presenters.h"
#include "projtools/proj_info.h"
#include "projtools/proj_wizard.h"
#include "projtools/tests/wizard_test_support.h"
#include "testing/machine_needs.h"
#include "testing/temp_folder.h"

namespace {

using namespace wiztest;
namespace fs = std::filesystem;

constexpr int kProjectionList = 1501;
constexpr int kDatumList = 1201;
constexpr int kStatePlaneList = 1601;
constexpr int kUtmList = 1651;

// Runs the wizard against a profile file in a temporary folder of the test's own, so the file
// exists only once the test or the wizard has written it.
class Wizard : public ::testing::Test {
 protected:
  // Runs the wizard on `rec` with `step` driving the frame.
  int Run(GEO_REC* rec, std::function<void(HWND)> step, int options = 0) {
    // The step has to be installed first: ProjWizard runs its dialog modally, the step is called
    // during that run, and the result comes only when the frame is closed.
    ui_.onModalDialog(Started(std::move(step)));
    return ProjWizard(nullptr, ini().c_str(), rec, "Define Projection", options);
  }
  std::string ini() const { return dir_.file("ProjWizard.ini"); }
  std::string IniText() const {
    std::ifstream in(ini(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  krv_testing::TempFolder dir_;
  plat::ScopedRecordingUiPresenter ui_;
  plat::ScopedRecordingPresenter boxes_;
};

// ---- frame and walks ---------------------------------------------------------

TEST_F(Wizard, UtmOnWgs84WalksToTheDatumPageAndFinishes) {
  GEO_REC rec = Built(231);
  std::vector<std::string> seen;
  const int result = Run(&rec, [&](HWND frame) {
    EXPECT_EQ(Text(frame), "Define Projection");
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Projection");
    EXPECT_FALSE(BackEnabled(frame));
    EXPECT_EQ(NextText(frame), "Next >");
    SavePicture(frame, "projection");
    Next(frame);
    const HWND utm = ShownPage(frame);
    EXPECT_EQ(PageTitle(utm), "Select UTM Zone and Hemisphere");
    // The list counts from 0, so item 30 is zone 31.
    EXPECT_EQ(SendDlgItemMessage(utm, kUtmList, LB_GETCURSEL, 0, 0), 30);
    EXPECT_EQ(IsDlgButtonChecked(utm, 1652), BST_CHECKED);
    EXPECT_TRUE(BackEnabled(frame));
    EXPECT_EQ(NextText(frame), "Next >");
    SavePicture(frame, "utm");
    Next(frame);
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Datum");
    EXPECT_EQ(NextText(frame), "Finish");
    EXPECT_TRUE(NextEnabled(frame));
    SavePicture(frame, "datum");
    // On the last page this button finishes and ends the dialog, so nothing may use the frame
    // after it.
    Next(frame);
  });
  ASSERT_EQ(result, 0);
  const GEO_REC want = Built(231);
  EXPECT_EQ(Geo_Rec_Cmp(&rec, &want), 0);
  EXPECT_EQ(Geo_Rec_Check(&rec), 0);
  EXPECT_EQ(rec.geo_proj_code, 3503);
  EXPECT_EQ(rec.geo_radius, 0.0);
  // Code 3503 belongs to family 3500, which names the section.
  EXPECT_NE(IniText().find("[Projection 3500]"), std::string::npos);
}

TEST_F(Wizard, WalksOverRefusingPagesBothWaysAndEndsOnTheDatumPage) {
  GEO_REC rec = Built(231);
  const int result = Run(&rec, [&](HWND frame) {
    ASSERT_TRUE(Choose(frame, kProjectionList, "Not Projected (Longitude,Latitude)"));
    Next(frame);  // no page takes the record before the datum page
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Datum");
    EXPECT_EQ(NextText(frame), "Finish");
    Back(frame);
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Projection");
    EXPECT_FALSE(BackEnabled(frame));
    Back(frame);  // nothing before the first page
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Projection");
    ASSERT_TRUE(Choose(frame, kProjectionList, "Universal Transverse Mercator"));
    Next(frame);
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Select UTM Zone and Hemisphere");
    // From the datum page Back returns to the zone page, because this projection uses it; the
    // pages passed over are those that refuse the record.
    Next(frame);
    Back(frame);
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Select UTM Zone and Hemisphere");
    Back(frame);
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Projection");
    EXPECT_EQ(NextText(frame), "Next >");
  });
  EXPECT_EQ(result, -1);  // the presenter closed the frame without Finish
}

TEST_F(Wizard, CancelEscapeAndClosingLeaveRecordAndFileAlone) {
  // Each entry is one way to end the dialog without Finish. The same record serves all four runs,
  // since each must leave it unchanged.
  const std::function<void(HWND)> ends[] = {
      [](HWND frame) { Click(frame, IDCANCEL); },
      [](HWND frame) {
        // 0x1B is the Escape key; IsDialogMessage turns it into the frame's Cancel command.
        MSG escape{frame, WM_KEYDOWN, 0x1B, 0, 0, {}};
        IsDialogMessage(frame, &escape);
      },
      [](HWND) {},  // ended by the presenter, not by the frame
      [](HWND frame) {  // a Next on, then Cancel
        // Two steps reach the datum page, so the wizard has already moved through its pages by the
        // time Cancel comes.
        Next(frame);
        Next(frame);
        Click(frame, IDCANCEL);
      },
  };
  GEO_REC rec = Built(231);  // no user datum: the template's stays in its slot
  ASSERT_EQ(rec.major_axis, 0.0);
  const auto before = Bytes(rec);
  const unsigned crc = Geo_Rec_CRC(&rec);
  // Zone 7 differs from the record's 31, so a write by one of these runs would show in the text.
  const std::string file = "[Projection 3500]\nGeo zone=7\n";
  std::ofstream(ini(), std::ios::binary) << file;
  for (const auto& end : ends) {
    EXPECT_EQ(Run(&rec, end), -1);
    EXPECT_EQ(Bytes(rec), before);
    EXPECT_EQ(Geo_Rec_CRC(&rec), crc);
    EXPECT_EQ(IniText(), file);
  }
  fs::remove(ini());
  EXPECT_EQ(Run(&rec, ends[0]), -1);
  EXPECT_FALSE(fs::exists(ini()));
}

TEST_F(Wizard, SecondCallWhileOneRunsIsRefusedAtOnce) {
  GEO_REC rec = Built(231);
  GEO_REC inner = Built(101);
  const auto innerBefore = Bytes(inner);
  int innerResult = 0;
  const int result = Run(&rec, [&](HWND frame) {
    // Called from inside the outer dialog's run. The refusal is -8, leaves the inner record alone
    // and opens no second frame, which modalRuns() confirms below.
    innerResult = ProjWizard(frame, ini().c_str(), &inner, "again", 0);
    // Projection, zone, then Finish on the datum page: the refused call has not disturbed the
    // outer wizard.
    Next(frame);
    Next(frame);
    Next(frame);
  });
  EXPECT_EQ(innerResult, -8);
  EXPECT_EQ(Bytes(inner), innerBefore);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ui_.modalRuns(), 1);
}

TEST_F(Wizard, OptionsHideNotProjectedOrOfferOnlyUtm) {
  GEO_REC rec = Built(231);
  std::vector<std::string> all, hidden, utm, datums;
  // Option 0 lists everything, 1 drops the unprojected entry (46 - 1 = 45), and 2 leaves UTM alone
  // and shortens the datum list to 38. None of the runs finishes, so rec stays the same for the
  // next.
  Run(&rec, [&](HWND frame) { all = Items(ShownPage(frame), kProjectionList); });
  Run(&rec, [&](HWND frame) { hidden = Items(ShownPage(frame), kProjectionList); }, 1);
  Run(&rec, [&](HWND frame) {
    utm = Items(ShownPage(frame), kProjectionList);
    Next(frame);
    Next(frame);
    datums = Items(ShownPage(frame), kDatumList);
  }, 2);
  ASSERT_EQ(all.size(), 46u);
  EXPECT_EQ(all[32], "Not Projected (Longitude,Latitude)");
  EXPECT_EQ(all[33], "Oblique Mercator");
  EXPECT_EQ(all[16], "Lambert I   North");
  EXPECT_EQ(hidden.size(), 45u);
  EXPECT_EQ(std::count(hidden.begin(), hidden.end(), "Not Projected (Longitude,Latitude)"), 0);
  EXPECT_EQ(utm, std::vector<std::string>{"Universal Transverse Mercator"});
  EXPECT_EQ(datums.size(), 38u);
  for (const char* absent : {"Sphere", "User Defined Datum", "RD Nesa Datum"})
    EXPECT_EQ(std::count(datums.begin(), datums.end(), absent), 0) << absent;
  EXPECT_EQ(std::count(datums.begin(), datums.end(), "WGS Datum (1984)"), 1);
}

// ---- zone pages ----------------------------------------------------------------

TEST_F(Wizard, StatePlaneZonesRoundTripAndSwitchTheirDatum) {
  struct Case {
    int code;  // 10000 / 20000 + SPCS code
    bool switchDatum;
  };
  // 10101 is code 101 in the 1927 table and 20101 the same code in the 1983 table; the last case
  // starts from the first and moves to the second.
  for (const Case c : {Case{10101, false}, Case{20101, false}, Case{15001, false}, Case{10101, true}}) {
    SCOPED_TRACE(c.code);
    GEO_REC rec = Built(c.code);
    ASSERT_EQ(rec.geo_proj_type, 2);
    std::string selected;
    const int result = Run(&rec, [&](HWND frame) {
      Next(frame);
      const HWND page = ShownPage(frame);
      EXPECT_EQ(PageTitle(page), "Select State Plane");
      // The zone fixes the datum, so no datum page follows and this page already finishes.
      EXPECT_EQ(NextText(frame), "Finish");
      // LB_GETCURSEL gives a negative value when nothing is selected, so this shows that the
      // record's zone was found in the list.
      const LRESULT item = SendDlgItemMessage(page, kStatePlaneList, LB_GETCURSEL, 0, 0);
      EXPECT_GE(item, 0);
      if (c.switchDatum) {
        // 1603 is the 1983 button. It refills the list with that table's 123 zones, and a zone
        // must still be selected afterwards.
        Click(page, 1603);
        EXPECT_GE(SendDlgItemMessage(page, kStatePlaneList, LB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(Items(page, kStatePlaneList).size(), 123u);
      }
      SavePicture(frame, "state_plane");
      Next(frame);
    });
    ASSERT_EQ(result, 0);
    // The switch keeps the SPCS code and changes the leading digit: 10101 + 10000 = 20101.
    const GEO_REC want = Built(c.switchDatum ? c.code + 10000 : c.code);
    EXPECT_EQ(Geo_Rec_Cmp(&rec, &want), 0);
    EXPECT_EQ(Geo_Rec_Check(&rec), 0);
  }
}

TEST_F(Wizard, UtmSouthProjectsAsProjDoes) {
  KRV_NEED_TOOL("proj", "proj-bin");
  GEO_REC rec = Built(231);
  const int result = Run(&rec, [&](HWND frame) {
    Next(frame);
    const HWND page = ShownPage(frame);
    SendDlgItemMessage(page, kUtmList, LB_SETCURSEL, 32, 0);  // zone 33
    Click(page, 1653);
    Next(frame);
    Next(frame);
  });
  ASSERT_EQ(result, 0);
  EXPECT_EQ(rec.geo_zone, 33);
  // Choosing south leaves -1 in geo_y0 as a mark, not the false northing itself.
  EXPECT_EQ(rec.geo_y0, -1.0);
  EXPECT_EQ(Geo_Rec_Check(&rec), 0);
  LLNE_PARAMS fwd{}, inv{};
  ASSERT_EQ(LL_NE_DATA(&rec, &fwd, &inv), 0);
  // Longitude comes first. 16.25 lies in zone 33, which spans 12 to 18 degrees east, and the
  // negative latitude suits the southern choice.
  const double lonlat[2] = {16.25, -33.5};
  double en[2] = {};
  ASSERT_EQ(LL_2_NE(en, lonlat, &fwd), 0);
  // With %.4f the rounding is at most 0.00005 m, far inside the tolerance of 0.0015 m used below.
  FILE* pipe = popen("echo 16.25 -33.5 | proj -f %.4f +proj=utm +zone=33 +south +datum=WGS84", "r");
  ASSERT_NE(pipe, nullptr);
  double e = 0, n = 0;
  ASSERT_EQ(std::fscanf(pipe, "%lf %lf", &e, &n), 2);
  pclose(pipe);
  EXPECT_NEAR(en[0], e, 0.0015);
  EXPECT_NEAR(en[1], n, 0.0015);
  char labels[15][32], values[15][48];
  // 32 and 48 are the row widths of the two arrays, so each line of text gets a row of its own.
  const int lines = Proj_Info_Text(labels[0], 32, 0, values[0], 48, 0, 0, &rec);
  ASSERT_GT(lines, 2);
  EXPECT_STREQ(values[0], "Universal Transverse Mercator");
  EXPECT_STREQ(values[1], "WGS Datum (1984)");
}

}  // namespace
