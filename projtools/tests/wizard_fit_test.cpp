// The wizard's texts as a user sees them: the frame and every page that a
// projection of the list leads to, with every label and button text whole
// and every number shown from its first digit, in the font the dialogs are
// drawn with. Pictures of the pages go to the build folder.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "geodesy/geo_rec.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/presenters.h"
#include "projtools/proj_wizard.h"
#include "projtools/tests/wizard_test_support.h"
#include "testing/dialog_fit.h"
#include "testing/temp_folder.h"

namespace {

using namespace wiztest;
using krv_testing::CheckDialogFit;
using krv_testing::FitReport;

constexpr int kProjectionList = 1501;
constexpr int kNad27 = 1602;
constexpr int kNad83 = 1603;

// The buttons of a page whose text is one of `texts`, in page order.
std::vector<HWND> Buttons(HWND page, const std::set<std::string>& texts) {
  std::vector<HWND> found;
  for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[16] = {};
    GetClassName(child, cls, sizeof cls);
    if (std::strcmp(cls, WC_BUTTON) == 0 && texts.count(Text(child)) && IsWindowEnabled(child)) found.push_back(child);
  }
  return found;
}

// A name for a picture file: letters and digits of the page's title.
std::string FileName(const std::string& title, const std::string& state) {
  std::string name;
  for (const char c : title + " " + state) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte))
      name += static_cast<char>(std::tolower(byte));
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  if (!name.empty() && name.back() == '_') name.pop_back();
  return "fit_" + name;
}

class WizardFit : public ::testing::Test {
 protected:
  int Run(std::function<void(HWND)> step) {
    GEO_REC rec{};
    Geo_Rec_Build(&rec, 231);
    ui_.onModalDialog(Started(std::move(step)));
    return ProjWizard(nullptr, dir_.file("ProjWizard.ini").c_str(), &rec, "Define Projection", 0);
  }

  // Measures the page on show and keeps its picture; `state` names what
  // was chosen on it.
  void Measure(HWND frame, const std::string& state) {
    const HWND page = ShownPage(frame);
    const std::string title = PageTitle(page);
    const FitReport report = CheckDialogFit(page);
    all_ += report;
    misfits_ += report.describe(title + (state.empty() ? "" : " (" + state + ")"));
    SavePicture(frame, FileName(title, state));
  }

  // Measures the shown page in both angle entries, decimal first.
  void MeasureBothEntries(HWND frame, const std::string& state) {
    const HWND page = ShownPage(frame);
    const std::vector<HWND> decimal = Buttons(page, {"Decimal Degrees"});
    const std::vector<HWND> dms = Buttons(page, {"Degrees,Minutes,Seconds"});
    if (decimal.empty() || dms.empty()) return Measure(frame, state);
    Click(page, GetDlgCtrlID(decimal[0]));
    Measure(frame, state + " decimal");
    Click(page, GetDlgCtrlID(dms[0]));
    Measure(frame, state + " dms");
  }

  void ExpectAllFit(int minTexts, int minEdits) {
    EXPECT_EQ(misfits_, "");
    EXPECT_GE(all_.texts, minTexts);
    EXPECT_GE(all_.edits, minEdits);
  }

  krv_testing::TempFolder dir_;
  plat::ScopedRecordingUiPresenter ui_;
  FitReport all_;
  std::string misfits_;
};

TEST_F(WizardFit, FrameProjectionListAndDatumPage) {
  Run([&](HWND frame) {
    EXPECT_EQ(krv_testing::DialogFontProblem(frame), "");
    const FitReport frameReport = CheckDialogFit(frame);
    all_ += frameReport;
    misfits_ += frameReport.describe("frame");
    Measure(frame, "");
    ASSERT_TRUE(Choose(frame, kProjectionList, "Universal Transverse Mercator"));
    Next(frame);
    Next(frame);
    ASSERT_EQ(PageTitle(ShownPage(frame)), "Select Datum");
    Measure(frame, "");
  });
  // Back, Next, Cancel, two titles, nine labels and two group boxes; nine
  // filled edits.
  ExpectAllFit(16, 9);
}

// Each projection of the list leads to its page, measured in both angle
// entries; the cylindrical page in each aspect (its rows are labelled by
// aspect) and the state-plane page with each table. The azimuthal pages keep
// their aspect from one wizard run to the next, so they are measured in the
// aspect that their template gives. The list is shared out over a few
// tests, a wizard run each: test g takes the lines g, g + 6, g + 12, ...
constexpr int kGroups = 6;

class WizardProjectionFit : public WizardFit, public ::testing::WithParamInterface<int> {};

TEST_P(WizardProjectionFit, PagesShowTheirTextsWholeAndTheirNumbersFromTheFirstDigit) {
  Run([&](HWND frame) {
    const std::vector<std::string> list = Items(ShownPage(frame), kProjectionList);
    for (std::size_t line = static_cast<std::size_t>(GetParam()); line < list.size(); line += kGroups) {
      for (int walk = 0; walk < 3 && PageTitle(ShownPage(frame)) != "Select Projection"; ++walk) Back(frame);
      ASSERT_TRUE(Choose(frame, kProjectionList, list[line])) << list[line];
      Next(frame);
      const HWND page = ShownPage(frame);
      const std::vector<HWND> aspects = Buttons(page, {"Normal", "Oblique", "Transverse"});
      if (aspects.size() == 3) {
        for (HWND aspect : aspects) {
          Click(page, GetDlgCtrlID(aspect));
          MeasureBothEntries(frame, Text(aspect));
        }
      } else if (GetDlgItem(page, kNad27)) {
        Click(page, kNad27);
        Measure(frame, "1927");
        Click(page, kNad83);
        Measure(frame, "1983");
      } else {
        MeasureBothEntries(frame, "");
      }
    }
  });
  ExpectAllFit(100, 30);
}

INSTANTIATE_TEST_SUITE_P(ShareOfTheList, WizardProjectionFit, ::testing::Range(0, kGroups));

}  // namespace
