/*
 * Checks the life of a window and the state it carries: creation, messages, text, window longs,
 * extra bytes, lookup, extension data and destruction. Most tests make windows whose procedure
 * logs into a Recorder, clear that log once the setup is done, act, and compare the logged
 * messages or the return values. WindowThread or a plain std::thread supplies windows owned by
 * another thread, for the rules that depend on ownership. Registered classes and extension slots
 * outlast a single test body, so tests that might run again keep them in static variables.
 */
#include "platform/messages/window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include "platform/messages/message_queue.h"
#include "platform/messages/sync_event.h"
#include "testing/recording_window.h"

using msgtest::CreateRecordingWindow;
using msgtest::Recorder;
using msgtest::WindowThread;

namespace {

// Holds up to 255 characters. The buffer starts uninitialized, so this relies on GetWindowText to
// terminate it even when it copies nothing.
std::string TextOf(HWND hwnd) {
  char buffer[256];
  GetWindowText(hwnd, buffer, sizeof buffer);
  return buffer;
}

// Only its address matters: it stands for extension data that the release callbacks can recognize.
int g_dataToken = 0;

}  // namespace

TEST(WindowTest, CreationSendsNcCreateCreateAndSizeAndKeepsTheWindowsData) {
  Recorder rec;
  HWND parent = CreateRecordingWindow(rec, "Parent");
  HWND child = CreateRecordingWindow(rec, "Child", parent, WS_CHILD | WS_VISIBLE, 1019);
  ASSERT_NE(parent, nullptr);
  ASSERT_NE(child, nullptr);

  // The handle is its 32-bit id and survives a trip through a 32-bit field.
  const std::uint32_t stored = IdFromHwnd(child);
  // The handle holds the id as its numeric value, so no table is needed to turn one into the
  // other.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(child), stored);
  EXPECT_EQ(HwndFromId(stored), child);

  auto log = rec.log();
  std::vector<UINT> parentMessages, childMessages;
  // Both windows log into one recorder, so the entries are split by handle to check each order on
  // its own.
  for (const auto& r : log) (r.hwnd == parent ? parentMessages : childMessages).push_back(r.message);
  // The last message comes from the child's creation, not from the parent's own.
  EXPECT_EQ(parentMessages, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_PARENTNOTIFY}));
  EXPECT_EQ(childMessages, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  // The parent is created first, so entry 2 is its WM_SIZE. Width goes in the low word and height
  // in the high one: 80 * 65536 + 120.
  EXPECT_EQ(log[2].lParam, MAKELPARAM(120, 80));

  EXPECT_TRUE(IsWindow(child));
  EXPECT_EQ(TextOf(child), "Child");
  char cls[64];
  EXPECT_EQ(GetClassName(child, cls, sizeof cls), static_cast<int>(std::strlen(msgtest::kRecordingClass)));
  EXPECT_STREQ(cls, msgtest::kRecordingClass);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetParent(parent), nullptr);
  EXPECT_EQ(GetDlgItem(parent, 1019), child);
  EXPECT_EQ(GetDlgCtrlID(child), 1019);
  EXPECT_EQ(GetDlgItem(parent, 1020), nullptr);
  // Starting from -1 shows that the zeros for left and top were really written.
  RECT rc{-1, -1, -1, -1};
  EXPECT_TRUE(GetClientRect(child, &rc));
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.top, 0);
  EXPECT_EQ(rc.right, 120);
  EXPECT_EQ(rc.bottom, 80);
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(child, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, static_cast<DWORD>(getpid()));
  EXPECT_TRUE(DestroyWindow(parent));
}

TEST(WindowTest, CreationCanBeRefused) {
  WNDCLASS wc{};
  wc.lpszClassName = "RefusingWindow";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // Only the two creation messages carry a CREATESTRUCT in lParam; for others the value must not
    // be read as a pointer.
    auto* cs = m == WM_NCCREATE || m == WM_CREATE ? reinterpret_cast<CREATESTRUCT*>(l) : nullptr;
    // The last argument of CreateWindowEx arrives here, so one class serves all cases: 1 refuses
    // at WM_NCCREATE, 2 at WM_CREATE and 0 accepts.
    const int refuse = cs ? *static_cast<int*>(cs->lpCreateParams) : 0;
    if (m == WM_NCCREATE && refuse == 1) return FALSE;
    if (m == WM_CREATE && refuse == 2) return -1;
    return DefWindowProc(h, m, w, l);
  };
  ASSERT_NE(RegisterClass(&wc), 0);

  Recorder rec;
  HWND live = CreateRecordingWindow(rec, "live");
  HWND stale = CreateRecordingWindow(rec, "stale");
  // The handle was valid once, so the "parent gone" case tests a dead parent and not a made-up
  // value.
  DestroyWindow(stale);

  struct Case {
    const char* name;
    const char* cls;
    int refuse;
    HWND parent;
  } cases[] = {
      {"unknown class", "NoSuchClass", 0, nullptr},
      {"NCCREATE refuses", "RefusingWindow", 1, nullptr},
      {"CREATE refuses", "refusingwindow", 2, live},
      {"parent gone", "RefusingWindow", 0, stale},
  };
  // A non-const reference, since the address of `refuse` is passed as a plain void pointer.
  for (auto& c : cases) {
    EXPECT_EQ(CreateWindowEx(0, c.cls, "x", 0, 0, 0, 10, 10, c.parent, nullptr, nullptr, &c.refuse), nullptr)
        << c.name;
  }
  // Class names compare without regard to case.
  int accept = 0;
  HWND ok = CreateWindowEx(0, "REFUSINGWINDOW", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, &accept);
  EXPECT_NE(ok, nullptr);
  EXPECT_TRUE(DestroyWindow(ok));
  DestroyWindow(live);
}

TEST(WindowTest, DestroySendsDestroyDownTheTreeThenNcDestroyUpItAndDropsPostedMessagesAndTimers) {
  Recorder rec;
  HWND parent = CreateRecordingWindow(rec, "p");
  HWND first = CreateRecordingWindow(rec, "c1", parent, WS_CHILD);
  HWND second = CreateRecordingWindow(rec, "c2", parent, WS_CHILD);
  HWND grandchild = CreateRecordingWindow(rec, "g", first, WS_CHILD);
  // A timer and two posted messages are left pending on purpose, so that destruction has something
  // to drop.
  ASSERT_NE(SetTimer(parent, 1, 10, nullptr), 0u);
  ASSERT_TRUE(PostMessage(parent, WM_USER, 0, 0));
  ASSERT_TRUE(PostMessage(second, WM_USER, 0, 0));
  rec.clear();

  EXPECT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> got;
  for (const auto& r : rec.log()) got.emplace_back(r.hwnd, r.message);
  // WM_DESTROY visits a window before its children, and WM_NCDESTROY follows once the children
  // have had theirs. So `first` gets WM_DESTROY ahead of `grandchild` but WM_NCDESTROY after it,
  // and `parent` is first in one pass and last in the other.
  std::vector<std::pair<HWND, UINT>> want = {
      {parent, WM_DESTROY},       {first, WM_DESTROY},   {grandchild, WM_DESTROY}, {second, WM_DESTROY},
      {grandchild, WM_NCDESTROY}, {first, WM_NCDESTROY}, {second, WM_NCDESTROY},   {parent, WM_NCDESTROY},
  };
  EXPECT_EQ(got, want);
  for (HWND h : {parent, first, second, grandchild}) EXPECT_FALSE(IsWindow(h));

  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the timer would be due by now
  MSG msg;
  // The null filter takes whatever this thread has queued, so the check looks only for the four
  // dead handles and does not demand an empty queue.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    for (HWND h : {parent, first, second, grandchild}) EXPECT_NE(msg.hwnd, h) << msg.message;
  EXPECT_FALSE(KillTimer(parent, 1));
}

TEST(WindowTest, AStaleHandleFailsCleanlyAndIdsAreNotReusedSoon) {
  Recorder rec;
  HWND hwnd = CreateRecordingWindow(rec, "gone");
  ASSERT_TRUE(DestroyWindow(hwnd));
  rec.clear();

  // Filled beforehand to show that a failed GetWindowText still leaves an empty string.
  char text[8] = "junk";
  RECT rc{};
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 1, 2), 0);
  EXPECT_FALSE(PostMessage(hwnd, WM_USER, 1, 2));
  EXPECT_FALSE(SetWindowText(hwnd, "new"));
  EXPECT_EQ(GetWindowText(hwnd, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(GetWindowLongPtr(hwnd, GWLP_USERDATA), 0);
  EXPECT_EQ(SetWindowLongPtr(hwnd, GWLP_USERDATA, 5), 0);
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_FALSE(EnableWindow(hwnd, FALSE));
  EXPECT_FALSE(GetClientRect(hwnd, &rc));
  EXPECT_FALSE(SetClientSize(hwnd, 5, 5));
  EXPECT_EQ(SetTimer(hwnd, 1, 10, nullptr), 0u);
  EXPECT_FALSE(DestroyWindow(hwnd));
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), 0u);
  // None of the calls above reached the window procedure.
  EXPECT_TRUE(rec.log().empty());
  // Handles that cannot be window ids are no windows either.
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1))));

  // The set starts with the destroyed window's id, and each insert fails if the id was seen
  // before, so 301 ids in a row must differ.
  std::set<std::uint32_t> ids{IdFromHwnd(hwnd)};
  for (int i = 0; i < 300; ++i) {
    HWND h = CreateRecordingWindow(rec, "again");
    ASSERT_TRUE(ids.insert(IdFromHwnd(h)).second) << "id reused after " << i << " windows";
    DestroyWindow(h);
  }
}

TEST(WindowTest, OnlyTheOwningThreadDestroysAWindowAndItsEndDestroysTheRest) {
  static std::atomic<int> released{0};
  // The callback is a lambda without captures, so the counter it changes has to be static. The
  // slot is static too, so it is registered once however often the test runs.
  static const int slot = plat::RegisterWindowExtension([](HWND, void* data) {
    EXPECT_EQ(data, &g_dataToken);
    released++;
  });
  ASSERT_GE(slot, 0);

  Recorder rec;
  HWND left = nullptr;
  {
    WindowThread worker(rec, "owned elsewhere");
    EXPECT_FALSE(DestroyWindow(worker.hwnd()));
    EXPECT_TRUE(IsWindow(worker.hwnd()));
    EXPECT_EQ(GetWindowThreadProcessId(worker.hwnd(), nullptr), worker.threadId());
    // This thread ends right after creating the window and never calls DestroyWindow. The join
    // guarantees that the thread is over and that `left` can be read here.
    std::thread([&] {
      left = CreateRecordingWindow(rec, "left behind");
      plat::SetWindowExtension(left, slot, &g_dataToken);
    }).join();
  }
  // The thread ended without destroying its window: the window is gone, its
  // extension data released once, and a send to it answers 0.
  EXPECT_FALSE(IsWindow(left));
  EXPECT_EQ(released.load(), 1);
  EXPECT_EQ(SendMessage(left, WM_USER, 0, 0), 0);
}

TEST(WindowTest, TextIsSetThroughWmSetTextAndReadWithinTheBuffer) {
  Recorder rec;
  HWND hwnd = CreateRecordingWindow(rec, "");
  rec.clear();
  ASSERT_TRUE(SetWindowText(hwnd, "Veltramap \xB0 title"));
  ASSERT_EQ(rec.messages(), std::vector<UINT>{WM_SETTEXT});
  // Nine letters, a space, the single byte \xB0, a space and five letters make 17. Length is
  // counted in bytes, without the terminator.
  EXPECT_EQ(GetWindowTextLength(hwnd), 17);

  struct Case {
    int size;
    int copied;
    const char* text;
  } cases[] = {{1, 0, ""}, {5, 4, "Velt"}, {17, 16, "Veltramap \xB0 titl"}, {18, 17, "Veltramap \xB0 title"},
               {64, 17, "Veltramap \xB0 title"}};
  // The size includes the terminator: 17 leaves room for 16 characters and loses the final "e",
  // while 18 is the smallest that holds the whole title.
  for (const auto& c : cases) {
    char buffer[64];
    // With no zero bytes in the buffer beforehand, a missing terminator would show in the
    // comparison.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetWindowText(hwnd, buffer, c.size), c.copied) << c.size;
    EXPECT_STREQ(buffer, c.text) << c.size;
  }
  char untouched = 'x';
  // With size 0 there is no room even for a terminator, so nothing may be written.
  EXPECT_EQ(GetWindowText(hwnd, &untouched, 0), 0);
  EXPECT_EQ(untouched, 'x');
  EXPECT_TRUE(SetWindowText(hwnd, nullptr));
  EXPECT_EQ(TextOf(hwnd), "");
  DestroyWindow(hwnd);
}

TEST(WindowTest, AnotherThreadsTitleIsReadWithoutWaitingForThatThread) {
  Recorder rec;
  // A manual-reset event that starts unsignaled; the owner thread blocks on it until the title has
  // been read.
  HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  msgtest::Latch created;
  HWND busy = nullptr;
  std::thread owner([&] {
    busy = CreateRecordingWindow(rec, "Busy window");
    // Signaled after `busy` is assigned, so the test thread reads a finished handle.
    created.set();
    WaitForSingleObject(release, INFINITE);  // does not pump
    DestroyWindow(busy);
  });
  ASSERT_TRUE(created.wait());
  // The owner is not handling messages and is released only further down, so a read that sent it a
  // message and waited would hang here.
  EXPECT_EQ(TextOf(busy), "Busy window");
  EXPECT_EQ(GetWindowTextLength(busy), 11);
  EXPECT_EQ(FindWindow(nullptr, "busy WINDOW"), busy);
  SetEvent(release);
  // The owner may still be inside its wait, so the handle is closed only after the join.
  owner.join();
  CloseHandle(release);
}

TEST(WindowTest, WindowLongsKeepUserDataIdsStylesAndTheProcedure) {
  Recorder rec;
  HWND parent = CreateRecordingWindow(rec, "p");
  HWND hwnd = CreateRecordingWindow(rec, "c", parent, WS_CHILD, 7);

  // A pointer-sized user value survives whole; the 32-bit call sees its low half.
  const LONG_PTR wide = static_cast<LONG_PTR>(0x123456789ABCDEF0ull & static_cast<std::uintptr_t>(-1));
  // The setters return the previous value, which is 0 for a new window.
  EXPECT_EQ(SetWindowLongPtr(hwnd, GWLP_USERDATA, wide), 0);
  EXPECT_EQ(GetWindowLongPtr(hwnd, GWLP_USERDATA), wide);
  // On a 64-bit build the low half is 0x9ABCDEF0, which is negative as a LONG.
  EXPECT_EQ(GetWindowLong(hwnd, GWL_USERDATA), static_cast<LONG>(wide));
  EXPECT_EQ(SetWindowLong(hwnd, GWL_USERDATA, -5), static_cast<LONG>(wide));
  // The 32-bit write replaced the whole value and extended the sign; had the old upper half
  // stayed, this would not read as -5.
  EXPECT_EQ(GetWindowLongPtr(hwnd, GWLP_USERDATA), -5);

  EXPECT_EQ(GetWindowLong(hwnd, GWL_ID), 7);
  EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtr(hwnd, GWLP_HWNDPARENT)), parent);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)), WS_CHILD);
  EXPECT_EQ(GetWindowLong(hwnd, 12345), 0);

  // Subclassing: the new procedure sees the message first and hands on.
  static std::atomic<int> seen{0};
  // Static because the new procedure is a lambda without captures and has no other way to reach
  // the old one.
  static WNDPROC previous = nullptr;
  // The unary plus turns the lambda into a function pointer, since reinterpret_cast does not
  // accept the lambda itself.
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
      hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER) seen++;
        return CallWindowProc(previous, h, m, w, l);
      })));
  ASSERT_NE(previous, nullptr);
  rec.clear();
  SendMessage(hwnd, WM_USER, 0, 0);
  EXPECT_EQ(seen.load(), 1);
  // The original procedure logged the message as well, which shows that CallWindowProc passed it
  // on.
  EXPECT_EQ(rec.messages(), std::vector<UINT>{WM_USER});
  DestroyWindow(parent);
}

// A class with 24 extra bytes; each step writes or reads one offset.
struct ExtraStep {
  bool wide;  // LONG_PTR calls; otherwise LONG
  int offset;
  bool write;
  // Used by writes only; reads leave it at 0.
  LONG_PTR value;
  // A write returns what was stored at the offset before, or 0 when the offset is out of range.
  LONG_PTR expected;  // what the call returns
};

// The steps run in order on one window, so later steps see what earlier ones wrote. The name
// becomes part of the test name, so it may hold only characters that googletest accepts there.
struct ExtraCase {
  const char* name;
  std::vector<ExtraStep> steps;
};

// Every byte differs, so a value that is shifted, cut or swapped cannot pass for the right one.
const LONG_PTR kWide = static_cast<LONG_PTR>(0x0123456789ABCDEFull);

class WindowExtraBytes : public ::testing::TestWithParam<ExtraCase> {};

TEST_P(WindowExtraBytes, SetWindowLongPtrWritesAtTheOffsetAndTheBytesKeepIt) {
  // The body runs once per case, but a class can be registered only once, so the result is kept
  // for later runs.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.cbWndExtra = 24;
    wc.lpszClassName = "ExtraBytesWindow";
    return RegisterClass(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  HWND hwnd = CreateWindow("ExtraBytesWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    const ExtraStep& step = GetParam().steps[i];
    LONG_PTR got;
    // The LONG calls return 32 bits that widen with their sign into `got`, so the expected values
    // are written as sign-extended too.
    if (step.wide)
      got = step.write ? SetWindowLongPtr(hwnd, step.offset, step.value) : GetWindowLongPtr(hwnd, step.offset);
    else
      got = step.write ? SetWindowLong(hwnd, step.offset, static_cast<LONG>(step.value))
                       : GetWindowLong(hwnd, step.offset);
    EXPECT_EQ(got, step.expected) << "step " << i;
  }
  DestroyWindow(hwnd);
}

// A value must fit entirely within the 24 bytes. The last offset for an 8-byte LONG_PTR is
// therefore 16, and for a 4-byte LONG it is 20; 17 and 21 would each end at byte 25 and are
// refused. The split reads assume little-endian order: after kWide is written at 0, the LONG at 0
// is 0x89ABCDEF and the one at 4 is 0x01234567. Writing -1 at 4 then turns the whole into
// 0xFFFFFFFF89ABCDEF.
INSTANTIATE_TEST_SUITE_P(
    Offsets, WindowExtraBytes,
    ::testing::Values(
        ExtraCase{"ZeroAtCreation", {{true, 0, false, 0, 0}, {true, 16, false, 0, 0}, {false, 20, false, 0, 0}}},
        ExtraCase{"PointerSizedValuesStayWhole",
                  {{true, 8, true, kWide, 0}, {true, 8, false, 0, kWide}, {true, 8, true, 5, kWide},
                   {true, 8, false, 0, 5}, {true, 0, false, 0, 0}, {true, 16, false, 0, 0}}},
        ExtraCase{"LongCallsSeeFourBytes",
                  {{true, 0, true, kWide, 0},
                   {false, 0, false, 0, static_cast<LONG>(0x89ABCDEF)},
                   {false, 4, false, 0, 0x01234567},
                   {false, 4, true, -1, 0x01234567},
                   {true, 0, false, 0, static_cast<LONG_PTR>(0xFFFFFFFF89ABCDEFull)}}},
        ExtraCase{"UnalignedOffsets", {{false, 3, true, 0x11223344, 0}, {false, 3, false, 0, 0x11223344}}},
        ExtraCase{"OutsideTheBytesReadsZeroAndWritesNothing",
                  {{true, 17, true, kWide, 0}, {true, 17, false, 0, 0}, {false, 21, true, 7, 0},
                   {false, 21, false, 0, 0}, {true, 16, false, 0, 0}, {false, 20, true, 9, 0},
                   {false, 20, false, 0, 9}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowTest, AClassWithoutExtraBytesHasNone) {
  Recorder rec;
  HWND hwnd = CreateRecordingWindow(rec, "no extra");
  // With no extra bytes, even offset 0 is out of range, so the write is dropped and the read below
  // still gives 0.
  EXPECT_EQ(SetWindowLongPtr(hwnd, 0, 5), 0);
  EXPECT_EQ(GetWindowLongPtr(hwnd, 0), 0);
  DestroyWindow(hwnd);
}

TEST(WindowTest, EnableShowAndSizeSendTheirMessagesOnlyOnAChange) {
  Recorder rec;
  HWND parent = CreateRecordingWindow(rec, "p");
  HWND child = CreateRecordingWindow(rec, "c", parent, WS_CHILD | WS_VISIBLE);
  rec.clear();

  EXPECT_TRUE(IsWindowEnabled(child));
  // EnableWindow returns whether the window was disabled before the call, not whether the call
  // succeeded.
  EXPECT_FALSE(EnableWindow(child, FALSE));  // was enabled
  EXPECT_TRUE(EnableWindow(child, FALSE));   // was disabled already: no message
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_TRUE(EnableWindow(child, TRUE));

  // The child has WS_VISIBLE, but a window counts as visible only if its parents are visible too.
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  // ShowWindow returns the earlier visibility: FALSE here because the parent was hidden, TRUE on
  // the second call.
  EXPECT_FALSE(ShowWindow(parent, SW_SHOWNORMAL));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(ShowWindow(parent, SW_SHOW));
  EXPECT_TRUE(ShowWindow(child, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(child));

  EXPECT_TRUE(SetClientSize(child, 300, 200));
  // The same size again still succeeds, but sends no second WM_SIZE.
  EXPECT_TRUE(SetClientSize(child, 300, 200));
  RECT rc{};
  GetClientRect(child, &rc);
  EXPECT_EQ(rc.right, 300);
  EXPECT_EQ(rc.bottom, 200);

  std::vector<std::tuple<HWND, UINT, WPARAM, LPARAM>> got;
  for (const auto& r : rec.log()) got.emplace_back(r.hwnd, r.message, r.wParam, r.lParam);
  // Eight calls give five messages: the repeated disable, show and resize change nothing. Showing
  // the parent also sends nothing to the child, although the child becomes visible through it.
  std::vector<std::tuple<HWND, UINT, WPARAM, LPARAM>> want = {
      {child, WM_ENABLE, FALSE, 0},         {child, WM_ENABLE, TRUE, 0},
      {parent, WM_SHOWWINDOW, TRUE, 0},     {child, WM_SHOWWINDOW, FALSE, 0},
      {child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200)},
  };
  EXPECT_EQ(got, want);
  DestroyWindow(parent);
}

TEST(WindowTest, TopLevelWindowsOfEveryThreadAreFoundByClassAndTitle) {
  Recorder rec;
  // Created before `mine`, so it comes later in the newest-first order that the checks below
  // depend on.
  WindowThread map(rec, "Survey - VELTRAMAP 5");
  HWND mine = CreateRecordingWindow(rec, "GEOWINDOW");
  HWND child = CreateRecordingWindow(rec, "child title", mine, WS_CHILD);

  EXPECT_EQ(FindWindow("recordingwindow", "geowindow"), mine);
  // The window belongs to the worker thread, so the search is not limited to the caller's own
  // windows.
  EXPECT_EQ(FindWindow(nullptr, "survey - veltramap 5"), map.hwnd());
  EXPECT_EQ(FindWindow("OtherClass", "GEOWINDOW"), nullptr);
  EXPECT_EQ(FindWindow(nullptr, "child title"), nullptr);  // children are not top-level
  // Both top-level windows have this class, so the order decides which one is returned.
  EXPECT_EQ(FindWindow(msgtest::kRecordingClass, nullptr), mine);  // newest first

  // Enumeration as a lookup by a word in the title does it; stopping early
  // makes EnumWindows return FALSE.
  struct Search {
    std::vector<HWND> seen;
    HWND found = nullptr;
  } search;
  auto byWord = [](HWND h, LPARAM lp) -> BOOL {
    auto* s = reinterpret_cast<Search*>(lp);
    s->seen.push_back(h);
    char title[201];
    GetWindowText(h, title, sizeof title);
    std::string upper = title;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("VELTRAMAP") == std::string::npos) return TRUE;
    s->found = h;
    return FALSE;
  };
  EXPECT_FALSE(EnumWindows(byWord, reinterpret_cast<LPARAM>(&search)));
  EXPECT_EQ(search.found, map.hwnd());
  // `mine` comes first and has no matching word in its title, so the callback returned TRUE there
  // and the search went on to the worker's window.
  EXPECT_EQ(search.seen.front(), mine);
  EXPECT_EQ(std::count(search.seen.begin(), search.seen.end(), child), 0);

  std::size_t all = 0;
  // The comma expression raises the count and then returns TRUE, so the enumeration runs to its
  // end.
  EXPECT_TRUE(EnumWindows([](HWND, LPARAM lp) -> BOOL { return ++*reinterpret_cast<std::size_t*>(lp), TRUE; },
                          reinterpret_cast<LPARAM>(&all)));
  // A lower bound, since other top-level windows may exist besides the two made here.
  EXPECT_GE(all, 2u);
  DestroyWindow(mine);
}

TEST(WindowTest, ASecondRegistrationOfAClassFailsAndTheFirstStays) {
  static std::atomic<int> firstCalls{0};
  WNDCLASS wc{};
  wc.lpszClassName = "GEOCLASS";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) firstCalls++;
    return DefWindowProc(h, m, w, l);
  };
  ASSERT_NE(RegisterClass(&wc), 0);
  WNDCLASS again = wc;
  // Differs from the first name only in case, which still counts as the same class.
  again.lpszClassName = "GeoClass";
  again.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(h, m, w, l); };
  EXPECT_EQ(RegisterClass(&again), 0);

  HWND hwnd = CreateWindow("GEOCLASS", "GEOWINDOW", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  SendMessage(hwnd, WM_USER, 0, 0);
  // The window runs the first procedure, so the failed registration did not replace it.
  EXPECT_EQ(firstCalls.load(), 1);
  EXPECT_FALSE(UnregisterClass("geoclass", nullptr));  // a window still uses it
  // WM_CLOSE through DefWindowProc destroys the window.
  SendMessage(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  // Succeeds now that the last window of the class is gone; the repeat below finds no class to
  // remove.
  EXPECT_TRUE(UnregisterClass("geoclass", nullptr));
  EXPECT_FALSE(UnregisterClass("geoclass", nullptr));
}

TEST(WindowTest, ExtensionDataIsReleasedOnceWhenTheWindowIsDestroyed) {
  static std::vector<std::pair<HWND, void*>> releases;
  // Static for the same reason as the vector: the callback captures nothing and the slot should be
  // registered once.
  static const int slot = plat::RegisterWindowExtension([](HWND h, void* data) {
    // By the time of release the handle is no longer a window, so a callback can use it to
    // identify the window but not to call window functions on it.
    EXPECT_FALSE(IsWindow(h));
    releases.emplace_back(h, data);
  });
  ASSERT_GE(slot, 0);
  Recorder rec;
  HWND with = CreateRecordingWindow(rec, "with data");
  HWND without = CreateRecordingWindow(rec, "without data");
  EXPECT_TRUE(plat::SetWindowExtension(with, slot, &g_dataToken));
  EXPECT_EQ(plat::GetWindowExtension(with, slot), &g_dataToken);
  EXPECT_EQ(plat::GetWindowExtension(without, slot), nullptr);
  // A slot number that was never handed out is refused, whether negative or too large.
  EXPECT_FALSE(plat::SetWindowExtension(with, -1, &g_dataToken));
  EXPECT_FALSE(plat::SetWindowExtension(with, 1000, &g_dataToken));
  DestroyWindow(without);
  // The callback is skipped for a window that has no data in the slot.
  EXPECT_TRUE(releases.empty());
  DestroyWindow(with);
  ASSERT_EQ(releases.size(), 1u);
  EXPECT_EQ(releases[0], std::make_pair(with, static_cast<void*>(&g_dataToken)));
  EXPECT_EQ(plat::GetWindowExtension(with, slot), nullptr);
}
