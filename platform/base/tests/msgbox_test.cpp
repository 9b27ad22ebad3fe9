/*
 * Checks what message boxes answer when no person is there to click. Without a presenter,
 * MessageBox returns the default answer for its buttons; a recording presenter answers from a
 * script and keeps the calls. Presenter and active-window query are process-wide state, so each
 * test leaves them unset for the next.
 */
#include "platform/base/msgbox.h"

#include <gtest/gtest.h>

TEST(MessageBoxTest, DefaultAnswersAreTheSafeOnes) {
  // The last case adds an icon and a default-button flag and still expects IDNO: the answer
  // follows the button set.
  struct Case { UINT flags; int answer; } cases[] = {
      {MB_OK, IDOK},           {MB_OKCANCEL, IDCANCEL},        {MB_YESNO, IDNO},
      {MB_YESNOCANCEL, IDCANCEL}, {MB_RETRYCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1, IDNO},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::DefaultAnswer(c.flags), c.answer) << c.flags;
    EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.flags), c.answer) << c.flags;
  }
}

TEST(MessageBoxTest, RecordingPresenterRecordsAndAnswersFromItsScript) {
  plat::ScopedRecordingPresenter rec;
  rec.answer(IDYES);
  EXPECT_EQ(MessageBox(HwndFromId(7), "Delete?", "Veltra MST", MB_YESNO | MB_ICONQUESTION), IDYES);
  // The one scripted answer was used by the call above, so this falls back to the default for
  // MB_YESNO.
  EXPECT_EQ(MessageBox(nullptr, "Again?", "Veltra MST", MB_YESNO), IDNO);  // script exhausted
  MessageBeep(MB_ICONEXCLAMATION);
  auto calls = rec.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(IdFromHwnd(calls[0].owner), 7u);
  EXPECT_EQ(calls[0].text, "Delete?");
  EXPECT_EQ(calls[0].caption, "Veltra MST");
  EXPECT_EQ(calls[0].flags, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(rec.beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
}

TEST(MessageBoxTest, ScopedPresenterRestoresThePrevious) {
  EXPECT_EQ(plat::GetMessagePresenter(), nullptr);
  {
    plat::ScopedRecordingPresenter outer;
    {
      plat::ScopedRecordingPresenter inner;
      EXPECT_EQ(plat::GetMessagePresenter(), &inner);
    }
    EXPECT_EQ(plat::GetMessagePresenter(), &outer);
  }
  EXPECT_EQ(plat::GetMessagePresenter(), nullptr);
}

// Without a user interface no window is active; an installed query answers.
TEST(MessageBoxTest, ActiveWindowComesFromTheInstalledQuery) {
  EXPECT_EQ(GetActiveWindow(), nullptr);
  // Kept in a variable so that it can be compared when the setter hands back the previous query.
  const plat::ActiveWindowQuery query = [] { return HwndFromId(9); };
  EXPECT_EQ(plat::SetActiveWindowQuery(query), nullptr);
  EXPECT_EQ(IdFromHwnd(GetActiveWindow()), 9u);
  EXPECT_EQ(plat::SetActiveWindowQuery(nullptr), query);
  EXPECT_EQ(GetActiveWindow(), nullptr);
}
