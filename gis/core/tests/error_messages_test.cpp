// Messages of the result codes: the message box, the text, database errors.
#include "gis/core/err_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/msgbox.h"

namespace {

// Checks how result codes become text for the user. Error_Msg shows one box for a failure and
// returns -1, but stays silent for the stop codes -1 and -2 and for codes from 0 up. Error_String
// puts the text in the caller's buffer and refuses codes that have no message. DB_Error turns a
// database error number into a code and keeps the description, which Error_String later works into
// the texts of -61 and -62, so the order of those calls matters.
TEST(ErrorMsg, FileIoCodeShowsTheFileNameAndTheAppendedLine) {
  plat::ScopedRecordingPresenter boxes;
  const HWND owner = HwndFromId(77);
  EXPECT_EQ(Error_Msg(owner, -22, nullptr, "/data/map.kif"), -1);
  const auto calls = boxes.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].owner, owner);
  EXPECT_EQ(calls[0].text, "/data/map.kif\n\nImage file : File I/O error.");
  EXPECT_EQ(calls[0].caption, "The Nevira System 4.1");
  EXPECT_EQ(calls[0].flags, MB_OK | MB_ICONERROR);
}

TEST(ErrorMsg, UnlistedCodesShowInvalidParameter) {
  for (int code : {-6, -9, -44, -199, -231}) {
    // A new presenter for each code keeps the count at one box per round.
    plat::ScopedRecordingPresenter boxes;
    EXPECT_EQ(Error_Msg(nullptr, code, "Title", nullptr), -1) << code;
    const auto calls = boxes.calls();
    ASSERT_EQ(calls.size(), 1u) << code;
    EXPECT_EQ(calls[0].text, "Invalid parameter.") << code;
    EXPECT_EQ(calls[0].caption, "Title") << code;
  }
}

TEST(ErrorMsg, StopRequestsAndSuccessShowNothing) {
  plat::ScopedRecordingPresenter boxes;
  // The return value still reports a stop request as -1, although no box appears.
  EXPECT_EQ(Error_Msg(nullptr, -1, nullptr, nullptr), -1);
  EXPECT_EQ(Error_Msg(nullptr, -2, nullptr, "x"), -1);
  EXPECT_EQ(Error_Msg(nullptr, 5, nullptr, nullptr), 0);
  EXPECT_EQ(Error_Msg(nullptr, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(boxes.calls().empty());
}

TEST(ErrorMsg, LongFileNameIsCutSoThatTheMessageStillFits) {
  plat::ScopedRecordingPresenter boxes;
  const std::string long_name(2000, 'n');
  const std::string long_caption(400, 'c');
  Error_Msg(nullptr, -3, long_caption.c_str(), long_name.c_str());
  const auto calls = boxes.calls();
  ASSERT_EQ(calls.size(), 1u);
  const std::string tail = "\n\nUnable to allocate memory or buffer overflow.";
  // The tail takes 47 characters, which leaves 976 of the 1023 for the file name. The name is
  // shortened, never the message.
  EXPECT_EQ(calls[0].text.size(), 1023u);
  EXPECT_EQ(calls[0].text.substr(calls[0].text.size() - tail.size()), tail);
  EXPECT_EQ(calls[0].caption, std::string(259, 'c'));
}

TEST(ErrorString, TextsOfTheTable) {
  struct Case {
    int code;
    const char* text;
  };
  // These texts do not depend on earlier calls, unlike -61 and -62, which include the last
  // description kept by DB_Error.
  const Case cases[] = {
      {-3, "Unable to allocate memory or buffer overflow."},
      {-8, "Function error."},
      {-12, "GIS file : File I/O error."},
      {-58, "label file key does not match drawing object or image file."},
      {-70, "Unable to create temporary file."},
      {-113, "File is not a valid ZRB file."},
      {-192, "Nevira Data Card:File I/O error."},
      {-223, "File is not a Map Template File."},
      {-230, "The following characters cannot be used in field names :\n. ! ` [  ] / \\ * : \" ? < > |"},
  };
  for (const Case& c : cases) {
    char out[320];
    EXPECT_EQ(Error_String(c.code, out), 0) << c.code;
    EXPECT_STREQ(out, c.text) << c.code;
  }
}

TEST(ErrorString, StopRequestsAndSuccessAreNotMessages) {
  for (int code : {-2, -1, 0, 7}) {
    char out[320];
    // The fill reveals a refused call that writes so much as a terminator.
    std::memset(out, 'X', sizeof out);
    EXPECT_EQ(Error_String(code, out), -6);
    EXPECT_EQ(out[0], 'X');
  }
}

TEST(DbError, MapsErrorNumbersAndKeepsTheDescriptionForDatabaseMessages) {
  struct Case {
    long number;
    int code;
  };
  const Case cases[] = {{3005, -61}, {3009, -61}, {3010, -60}, {3021, -65},
                        {3044, -63}, {3265, -64}, {3004, -62}, {0, -62}};
  for (const Case& c : cases) {
    const krv::DaoException e{c.number, "x"};
    EXPECT_EQ(DB_Error(&e), c.code) << c.number;
  }

  // The loop above left "x" as the kept description, so a new one is stored. It is kept even
  // though the text of -65 does not use it.
  const krv::DaoException no_record{3021, "No current record."};
  EXPECT_EQ(DB_Error(&no_record), -65);
  char out[320];
  ASSERT_EQ(Error_String(-65, out), 0);
  EXPECT_STREQ(out, "Database record not found.");
  ASSERT_EQ(Error_String(-62, out), 0);
  EXPECT_STREQ(out, "Database : File I/O error.No current record.");
  ASSERT_EQ(Error_String(-61, out), 0);
  EXPECT_STREQ(out, "Database : No current record.");

  // The kept description is cut to 119 characters.
  const krv::DaoException long_text{3005, std::string(300, 'd')};
  EXPECT_EQ(DB_Error(&long_text), -61);
  ASSERT_EQ(Error_String(-61, out), 0);
  EXPECT_EQ(std::string(out), "Database : " + std::string(119, 'd'));
}

}  // namespace
