// Reading back registered window classes.
#include <gtest/gtest.h>

#include "platform/messages/class_info.h"
#include "platform/messages/window.h"

namespace {

// Leaves every message to the default handling; the tests only need a procedure address to
// register and compare.
LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(ClassInfo, GivesBackWhatWasRegistered) {
  WNDCLASS wc{};
  wc.style = 0x0008;
  wc.lpfnWndProc = Proc;
  wc.cbWndExtra = 12;
  wc.lpszClassName = "ClassInfoTest";
  ASSERT_NE(RegisterClass(&wc), 0);
  WNDCLASS read{};
  ASSERT_TRUE(GetClassInfo(nullptr, "classinfotest", &read));  // names ignore case
  // The lookup ignores case, but the name comes back spelled as it was registered.
  EXPECT_STREQ(read.lpszClassName, "ClassInfoTest");
  EXPECT_EQ(read.lpfnWndProc, &Proc);
  EXPECT_EQ(read.style, 0x0008u);
  EXPECT_EQ(read.cbWndExtra, 12);
  // No icon was set in the zeroed wc, so null must come back.
  EXPECT_EQ(read.hIcon, nullptr);
  EXPECT_FALSE(GetClassInfo(nullptr, "NoSuchClassHere", &read));
  EXPECT_FALSE(GetClassInfo(nullptr, nullptr, &read));
  // The class table is process-wide, so without this the registration would outlive the test.
  EXPECT_TRUE(UnregisterClass("ClassInfoTest", nullptr));
}

// A class keeps the icon it was registered with; a copy registered from
// what GetClassInfo gave back carries it on.
TEST(ClassInfo, KeepsTheClassIcon) {
  // Any distinct address will do as an icon handle, because the test only compares it.
  int iconObject = 0;
  const auto icon = reinterpret_cast<HANDLE>(&iconObject);
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.hIcon = icon;
  wc.lpszClassName = "ClassInfoIconTest";
  ASSERT_NE(RegisterClass(&wc), 0);
  WNDCLASS read{};
  ASSERT_TRUE(GetClassInfo(nullptr, "ClassInfoIconTest", &read));
  EXPECT_EQ(read.hIcon, icon);
  // Only the name changes, so the new class takes its procedure and icon from what GetClassInfo
  // filled in.
  read.lpszClassName = "ClassInfoIconCopy";
  ASSERT_NE(RegisterClass(&read), 0);
  WNDCLASS copy{};
  ASSERT_TRUE(GetClassInfo(nullptr, "ClassInfoIconCopy", &copy));
  EXPECT_EQ(copy.hIcon, icon);
  EXPECT_TRUE(UnregisterClass("ClassInfoIconCopy", nullptr));
  EXPECT_TRUE(UnregisterClass("ClassInfoIconTest", nullptr));
}

}  // namespace
