// The projection wizard driven from the keyboard as a user drives it: where
// the focus is when the wizard opens and after each page change, what Enter
// presses, type-ahead in the first list and the arrow keys in radio pairs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <functional>
#include <string>

#include "geodesy/geo_rec.h"
#include "platform/messages/window.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/presenters.h"
#include "platform/ui/window_paint.h"
#include "projtools/proj_wizard.h"
#include "projtools/tests/wizard_test_support.h"
#include "testing/temp_folder.h"
#include "testing/ui_test_support.h"

namespace {

using namespace wiztest;

constexpr int kProjectionList = 1501;
constexpr int kDatumList = 1201;
constexpr int kStatePlaneList = 1601;
constexpr int kUtmList = 1651;
constexpr int kBack = 1700;
constexpr int kNad27 = 1602, kNad83 = 1603;
constexpr int kLongitudeEast = 1634, kLongitudeWest = 1635;  // Transverse Mercator, longitude of origin

// A key pressed where the user's keys go: at the widget with the focus.
void Press(Qt::Key key) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr) << "no widget has the focus";
  QTest::keyClick(focus, key);
  uitest::Pump();
  plat::PumpPlatformMessages();
}

// A left click at the middle of the control, through its window as the
// user's click comes (which gives the focus as it does).
void ClickControl(HWND control) {
  plat::HostWidget* host = plat::HostOf(control);
  ASSERT_NE(host, nullptr);
  QWidget* shown = host->content() ? host->content() : host;
  QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, shown->rect().center());
  ASSERT_TRUE(uitest::WaitFor([&] { return GetFocus() == control; }));
  plat::PumpPlatformMessages();
}

// A left click on a list box item, scrolled into view first.
void ClickItem(HWND list, int row) {
  auto* widget = qobject_cast<QListWidget*>(plat::HostOf(list)->content());
  ASSERT_NE(widget, nullptr);
  widget->scrollToItem(widget->item(row));
  uitest::Pump();
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, widget->visualItemRect(widget->item(row)).center());
  uitest::Pump();
  plat::PumpPlatformMessages();
}

// The control of the shown page that has the focus, by its id (-1 when the
// focus is elsewhere, 0 when nothing has it).
int FocusId(HWND frame) {
  const HWND focus = GetFocus();
  if (!focus) return 0;
  return GetParent(focus) == ShownPage(frame) ? GetDlgCtrlID(focus) : -1;
}

// A projected record of WGS 84 in another family.
GEO_REC Family(int code) {
  GEO_REC rec = Built(231);
  rec.geo_proj_code = code;
  return rec;
}

class WizardKeys : public ::testing::Test {
 protected:
  int Run(GEO_REC* rec, std::function<void(HWND)> step) {
    ui_.onModalDialog(Started(std::move(step)));
    return ProjWizard(nullptr, dir_.file("ProjWizard.ini").c_str(), rec, "Define Projection", 0);
  }

  krv_testing::TempFolder dir_;
  plat::ScopedRecordingUiPresenter ui_;
  plat::ScopedRecordingPresenter boxes_;
};

// UTM chosen with Enter, a zone clicked and Enter, then Enter on the datum
// page: each page takes the focus as it is shown, so the last Enter is
// Finish and not Back (the focus left on "< Back" went back a page).
TEST_F(WizardKeys, EnterWalksFromTheProjectionListToFinish) {
  GEO_REC rec = Built(231);  // UTM zone 31 north on WGS 84
  int clickedZone = 0;
  std::vector<std::string> pages;
  const int result = Run(&rec, [&](HWND frame) {
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Select Projection");
    EXPECT_EQ(FocusId(frame), kProjectionList) << "the first page's list has the focus at open";
    Press(Qt::Key_Return);
    const HWND utm = ShownPage(frame);
    pages.push_back(PageTitle(utm));
    EXPECT_EQ(FocusId(frame), kUtmList);
    ClickItem(GetDlgItem(utm, kUtmList), 34);
    clickedZone = static_cast<int>(SendDlgItemMessage(utm, kUtmList, LB_GETCURSEL, 0, 0)) + 1;
    EXPECT_EQ(clickedZone, 35) << "the click chose the zone";
    Press(Qt::Key_Return);
    pages.push_back(PageTitle(ShownPage(frame)));
    EXPECT_EQ(FocusId(frame), kDatumList) << "not on " << Text(GetFocus());
    EXPECT_NE(GetFocus(), GetDlgItem(frame, kBack));
    Press(Qt::Key_Return);
  });
  EXPECT_EQ(pages, (std::vector<std::string>{"Select UTM Zone and Hemisphere", "Select Datum"}));
  ASSERT_EQ(result, 0) << "Enter on the datum page finishes";
  EXPECT_EQ(rec.geo_zone, clickedZone);
  EXPECT_EQ(rec.geo_proj_code, 3503);
}

// Back activates a page too: its list takes the focus.
TEST_F(WizardKeys, BackGivesTheFocusToThePageShown) {
  GEO_REC rec = Built(231);
  const int result = Run(&rec, [&](HWND frame) {
    Next(frame);
    Next(frame);
    ASSERT_EQ(PageTitle(ShownPage(frame)), "Select Datum");
    Back(frame);
    EXPECT_EQ(PageTitle(ShownPage(frame)), "Select UTM Zone and Hemisphere");
    EXPECT_EQ(FocusId(frame), kUtmList);
    Click(frame, IDCANCEL);
  });
  EXPECT_EQ(result, -1);
}

// Typing at open reaches the projection list: "u" selects "Universal
// Transverse Mercator" and Enter goes to its page.
TEST_F(WizardKeys, TypeAheadWorksInTheProjectionListAtOpen) {
  GEO_REC rec = Family(1803);
  std::string page;
  Run(&rec, [&](HWND frame) {
    const HWND first = ShownPage(frame);
    ASSERT_EQ(Items(first, kProjectionList)[static_cast<std::size_t>(
                  SendDlgItemMessage(first, kProjectionList, LB_GETCURSEL, 0, 0))],
              "Mercator");
    Press(Qt::Key_U);
    const LRESULT chosen = SendDlgItemMessage(first, kProjectionList, LB_GETCURSEL, 0, 0);
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(Items(first, kProjectionList)[static_cast<std::size_t>(chosen)], "Universal Transverse Mercator");
    Press(Qt::Key_Return);
    page = PageTitle(ShownPage(frame));
    Click(frame, IDCANCEL);
  });
  EXPECT_EQ(page, "Select UTM Zone and Hemisphere");
}

// From "E" of the longitude of origin, Right checks "W": the record comes
// back with the longitude west.
TEST_F(WizardKeys, RightArrowInTheHemispherePairChecksWest) {
  GEO_REC rec = Family(3403);
  rec.geo_meridian = 9.0;
  const int result = Run(&rec, [&](HWND frame) {
    Press(Qt::Key_Return);
    const HWND page = ShownPage(frame);
    ASSERT_EQ(PageTitle(page), "Transverse Mercator Parameters");
    ASSERT_EQ(IsDlgButtonChecked(page, kLongitudeEast), BST_CHECKED);
    ClickControl(GetDlgItem(page, kLongitudeEast));
    Press(Qt::Key_Right);
    EXPECT_EQ(FocusId(frame), kLongitudeWest);
    EXPECT_EQ(IsDlgButtonChecked(page, kLongitudeWest), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page, kLongitudeEast), BST_UNCHECKED);
    Press(Qt::Key_Return);
    ASSERT_EQ(PageTitle(ShownPage(frame)), "Select Datum");
    Press(Qt::Key_Return);
  });
  ASSERT_EQ(result, 0);
  EXPECT_EQ(rec.geo_meridian, -9.0);
}

// The State Plane datum pair: Left from 1983 checks 1927, and the page
// hears the click and shows the 1927 zones.
TEST_F(WizardKeys, LeftArrowInTheStatePlaneDatumPairSwitchesTheTable) {
  GEO_REC rec = Built(20101);  // a 1983 state-plane zone
  Run(&rec, [&](HWND frame) {
    Press(Qt::Key_Return);
    const HWND page = ShownPage(frame);
    ASSERT_EQ(PageTitle(page), "Select State Plane");
    ASSERT_EQ(IsDlgButtonChecked(page, kNad83), BST_CHECKED);
    const std::size_t zones1983 = Items(page, kStatePlaneList).size();
    ClickControl(GetDlgItem(page, kNad83));
    Press(Qt::Key_Left);
    EXPECT_EQ(FocusId(frame), kNad27);
    EXPECT_EQ(IsDlgButtonChecked(page, kNad27), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page, kNad83), BST_UNCHECKED);
    EXPECT_EQ(Items(page, kStatePlaneList).size(), 137u);
    EXPECT_NE(Items(page, kStatePlaneList).size(), zones1983);
    Click(frame, IDCANCEL);
  });
}

}  // namespace
