// Owned windows, the order of destruction, the creation messages of a child,
// the window relations and properties, and the sends and waits beyond plain
// SendMessage: each checked against the recorded message sequence.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/messages/message_queue.h"
#include "platform/messages/sync_event.h"
#include "testing/recording_window.h"
#include "platform/messages/window.h"

using msgtest::CreateRecordingWindow;
using msgtest::Latch;
using msgtest::Recorder;
using msgtest::WindowThread;

namespace {

using Step = std::tuple<HWND, UINT, WPARAM, LPARAM>;

// The recorded (window, message, wParam, lParam) of the given messages.
std::vector<Step> Steps(const Recorder& rec, std::initializer_list<UINT> wanted) {
  // Keeps the order of the log, so comparing the result with an expected list checks the sequence
  // as well as the contents. Messages outside `wanted` are dropped without a trace.
  std::vector<Step> out;
  for (const auto& r : rec.log())
    if (std::find(wanted.begin(), wanted.end(), r.message) != wanted.end())
      out.emplace_back(r.hwnd, r.message, r.wParam, r.lParam);
  return out;
}

// Every window made here measures 10 by 10, which is why ChildCreation expects MAKELPARAM(10, 10)
// with WM_SIZE. For a WS_CHILD window the menu argument carries the control id, widened to pointer
// size before the cast.
HWND CreateWithExStyle(Recorder& rec, DWORD exStyle, HWND parent, int id, int x, int y) {
  return CreateWindowEx(exStyle, msgtest::kRecordingClass, "child", WS_CHILD, x, y, 10, 10, parent,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, &rec);
}

// ---- owned windows ---------------------------------------------------------------------

TEST(OwnedWindows, FindWindowAndEnumWindowsIncludeThem) {
  Recorder rec;
  HWND owner = CreateRecordingWindow(rec, "Owner of pop-ups");
  HWND popup = CreateRecordingWindow(rec, "Owned pop-up", owner, WS_POPUP);
  // The parent argument is the same as for the pop-up; the style alone makes this a child and the
  // other an owned window.
  HWND child = CreateRecordingWindow(rec, "A child", owner, WS_CHILD);
  EXPECT_EQ(FindWindow(msgtest::kRecordingClass, "owned POP-UP"), popup);
  EXPECT_EQ(FindWindow(nullptr, "A child"), nullptr) << "children are not top-level";
  std::vector<HWND> seen;
  EnumWindows(
      [](HWND h, LPARAM p) {
        // The callback has to convert to a plain function pointer and so cannot capture; the
        // vector travels through the LPARAM instead.
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  // Other top-level windows may exist in the process, so the test looks for single handles rather
  // than comparing the whole list.
  EXPECT_NE(std::find(seen.begin(), seen.end(), popup), seen.end());
  EXPECT_EQ(std::find(seen.begin(), seen.end(), child), seen.end());
  EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
  EXPECT_EQ(GetWindow(child, GW_OWNER), nullptr);
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(popup)) << "an owner takes its owned windows along";
}

// ---- destruction order -------------------------------------------------------------------

struct DestroyCase {
  const char* name;
  // Adds a pop-up owned by the root, with a child of its own. That whole tree has to be gone
  // before the root gets its WM_DESTROY.
  bool withOwned;
};

class DestroyOrder : public ::testing::TestWithParam<DestroyCase> {};

// Builds p with the children c1 (which holds g) and c2, then destroys p. WM_DESTROY runs parents
// first: p, c1, g, c2. WM_NCDESTROY runs children first: g, c1, c2, p. Within one tree the second
// pass starts only when the first is complete.
TEST_P(DestroyOrder, OwnedFirstThenDestroyDownThenNcDestroyUp) {
  Recorder rec;
  HWND parent = CreateRecordingWindow(rec, "p");
  HWND first = CreateRecordingWindow(rec, "c1", parent, WS_CHILD, 1);
  HWND grandchild = CreateRecordingWindow(rec, "g", first, WS_CHILD, 2);
  HWND second = CreateRecordingWindow(rec, "c2", parent, WS_CHILD, 3);
  HWND owned = nullptr, ownedChild = nullptr;
  if (GetParam().withOwned) {
    owned = CreateRecordingWindow(rec, "o", parent, WS_POPUP);
    ownedChild = CreateRecordingWindow(rec, "oc", owned, WS_CHILD, 4);
  }
  // Every sibling is still there, under its parent, while one handles WM_DESTROY.
  std::vector<std::pair<HWND, bool>> siblingsAlive;
  rec.react = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_DESTROY && (h == first || h == second)) {
      const HWND other = h == first ? second : first;
      // The grandchild must exist both times. When c2 handles WM_DESTROY, g has already had its
      // own, but removal waits for the WM_NCDESTROY pass.
      siblingsAlive.emplace_back(h, IsWindow(other) && GetParent(other) == parent && IsWindow(grandchild));
    }
    return false;
  };
  rec.clear();
  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<Step> want;
  if (owned)
    want = {{owned, WM_DESTROY, 0, 0}, {ownedChild, WM_DESTROY, 0, 0}, {ownedChild, WM_NCDESTROY, 0, 0},
            {owned, WM_NCDESTROY, 0, 0}};
  for (const Step& s : std::vector<Step>{{parent, WM_DESTROY, 0, 0},
                                         {first, WM_DESTROY, 0, 0},
                                         {grandchild, WM_DESTROY, 0, 0},
                                         {second, WM_DESTROY, 0, 0},
                                         {grandchild, WM_NCDESTROY, 0, 0},
                                         {first, WM_NCDESTROY, 0, 0},
                                         {second, WM_NCDESTROY, 0, 0},
                                         {parent, WM_NCDESTROY, 0, 0}})
    want.push_back(s);
  EXPECT_EQ(Steps(rec, {WM_DESTROY, WM_NCDESTROY}), want);
  EXPECT_EQ(siblingsAlive, (std::vector<std::pair<HWND, bool>>{{first, true}, {second, true}}));
}

// The case name ends up in the test name, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Trees, DestroyOrder,
                         ::testing::Values(DestroyCase{"ChildrenOnly", false}, DestroyCase{"WithOwnedPopup", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DestroyOrder, AnOwnedWindowOfAnotherThreadLosesItsOwner) {
  Recorder rec, workerRec;
  HWND owner = CreateRecordingWindow(rec, "owner");
  // Written by the worker and read by the main thread, hence atomic; the `made` latch tells when
  // the handle is there.
  std::atomic<HWND> popup{nullptr};
  Latch made, release;
  std::thread worker([&] {
    popup = CreateRecordingWindow(workerRec, "foreign pop-up", owner, WS_POPUP);
    made.set();
    release.wait();
    // The worker has to do this itself, since DestroyWindow refuses a window that another thread
    // created.
    DestroyWindow(popup);
  });
  ASSERT_TRUE(made.wait());
  // Succeeds although the pop-up cannot be destroyed from this thread: the pop-up stays a window
  // and merely has its owner cleared.
  EXPECT_TRUE(DestroyWindow(owner));
  EXPECT_TRUE(IsWindow(popup));
  EXPECT_EQ(GetWindow(popup, GW_OWNER), nullptr);
  release.set();
  worker.join();
}

// ---- creation messages of a child --------------------------------------------------------

struct CreationCase {
  const char* name;
  DWORD childExStyle;
  DWORD grandchildExStyle;
  bool parentHears;       // WM_PARENTNOTIFY for the child
  bool grandparentHears;  // ... and for the grandchild, through the child
};

class ChildCreation : public ::testing::TestWithParam<CreationCase> {};

// Creates top, child (id 7) and grandchild (id 8), and builds the expected list from the case.
// Each new window gets its own WM_SIZE and WM_MOVE before any ancestor hears of it, and the
// nearest ancestor hears first.
TEST_P(ChildCreation, MoveThenParentNotify) {
  Recorder rec;
  HWND top = CreateRecordingWindow(rec, "top");
  HWND child = CreateWithExStyle(rec, GetParam().childExStyle, top, 7, 12, 34);
  HWND grandchild = CreateWithExStyle(rec, GetParam().grandchildExStyle, child, 8, 5, 6);
  ASSERT_NE(grandchild, nullptr);
  std::vector<Step> want = {{child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(10, 10)}, {child, WM_MOVE, 0, MAKELPARAM(12, 34)}};
  if (GetParam().parentHears)
    want.emplace_back(top, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 7), reinterpret_cast<LPARAM>(child));
  want.emplace_back(grandchild, WM_SIZE, SIZE_RESTORED, MAKELPARAM(10, 10));
  want.emplace_back(grandchild, WM_MOVE, 0, MAKELPARAM(5, 6));
  // The grandchild's own style decides whether anyone hears of it at all; the child's style
  // decides whether the news travels on from the child to top.
  if (!(GetParam().grandchildExStyle & WS_EX_NOPARENTNOTIFY)) {
    want.emplace_back(child, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 8), reinterpret_cast<LPARAM>(grandchild));
    if (GetParam().grandparentHears)
      want.emplace_back(top, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 8), reinterpret_cast<LPARAM>(grandchild));
  }
  std::vector<Step> got = Steps(rec, {WM_SIZE, WM_MOVE, WM_PARENTNOTIFY});
  // The size of top comes from CreateRecordingWindow and is not under test, so its WM_SIZE is
  // taken out before comparing.
  std::erase_if(got, [&](const Step& s) { return std::get<0>(s) == top && std::get<1>(s) == WM_SIZE; });
  EXPECT_EQ(got, want);
  DestroyWindow(top);
}

// In the second case the child's style silences its own creation and also stops the grandchild's
// notice at the child. In the third, top hears of the child but nobody hears of the grandchild.
INSTANTIATE_TEST_SUITE_P(
    Styles, ChildCreation,
    ::testing::Values(CreationCase{"EveryoneHears", 0, 0, true, true},
                      CreationCase{"ChildWithoutNotify", WS_EX_NOPARENTNOTIFY, 0, false, false},
                      CreationCase{"GrandchildWithoutNotify", 0, WS_EX_NOPARENTNOTIFY, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Timers, KillTimerTakesTheValueSetTimerReturnedForIdZero) {
  Recorder rec;
  HWND hwnd = CreateRecordingWindow(rec, "timer");
  // With id 0 the caller does not choose the id, so the returned value is the one handle on the
  // timer.
  const UINT_PTR returned = SetTimer(hwnd, 0, 10, nullptr);
  ASSERT_NE(returned, 0u);
  EXPECT_TRUE(KillTimer(hwnd, returned));
  // Longer than two periods of 10 ms, so a timer that survived KillTimer would be due by the time
  // of the PeekMessage.
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE));
  DestroyWindow(hwnd);
}

// ---- relations and properties ---------------------------------------------------------------

TEST(Relations, ChildrenEnumerateInCreationOrderAndRelationsFollowIt) {
  Recorder rec;
  HWND top = CreateRecordingWindow(rec, "top");
  HWND a = CreateRecordingWindow(rec, "a", top, WS_CHILD, 1);
  HWND a1 = CreateRecordingWindow(rec, "a1", a, WS_CHILD, 2);
  HWND b = CreateRecordingWindow(rec, "b", top, WS_CHILD, 3);
  HWND other = CreateRecordingWindow(rec, "other");
  std::vector<HWND> seen;
  EXPECT_TRUE(EnumChildWindows(
      top,
      [](HWND h, LPARAM p) {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen)));
  // Depth first: a1 follows its parent a and comes before b, although b is a direct child of top.
  EXPECT_EQ(seen, (std::vector<HWND>{a, a1, b}));

  // Each row is (start, relation, expected window). Children run in creation order, so b follows
  // a. Top-level windows run newest first, so the later `other` comes before top.
  const std::tuple<HWND, UINT, HWND> relations[] = {
      {top, GW_CHILD, a},        {a, GW_HWNDNEXT, b},     {b, GW_HWNDPREV, a},  {b, GW_HWNDNEXT, nullptr},
      {b, GW_HWNDFIRST, a},      {a, GW_HWNDLAST, b},     {a, GW_CHILD, a1},    {a1, GW_CHILD, nullptr},
      {other, GW_HWNDNEXT, top}, {top, GW_HWNDPREV, other},
  };
  for (const auto& [from, relation, to] : relations) EXPECT_EQ(GetWindow(from, relation), to) << relation;

  EXPECT_TRUE(IsChild(top, a1));
  EXPECT_FALSE(IsChild(a, b));
  EXPECT_FALSE(IsChild(other, a));
  // SetParent answers with the previous parent. From here on b sits under a, which the next
  // IsChild confirms.
  EXPECT_EQ(SetParent(b, a), top);
  EXPECT_TRUE(IsChild(a, b));
  // Accepting this would make a and a1 each other's parent, and any walk up the parents would
  // never end. The refusal must leave a under top.
  EXPECT_EQ(SetParent(a, a1), nullptr) << "no window goes under its own child";
  EXPECT_EQ(GetParent(a), top);
  DestroyWindow(top);
  DestroyWindow(other);
}

TEST(Relations, PropertiesAreKeptByNameWithoutRegardToCase) {
  Recorder rec;
  HWND hwnd = CreateRecordingWindow(rec, "props");
  int a = 0, b = 0;
  EXPECT_TRUE(SetProp(hwnd, "Mosaic.Link", &a));
  EXPECT_TRUE(SetProp(hwnd, "other", &b));
  EXPECT_EQ(GetProp(hwnd, "MOSAIC.LINK"), &a);
  // Differs from the first name only in case, so it replaces that entry instead of adding one;
  // RemoveProp then hands back &b, not &a.
  EXPECT_TRUE(SetProp(hwnd, "mosaic.link", &b));
  EXPECT_EQ(RemoveProp(hwnd, "Mosaic.Link"), &b);
  EXPECT_EQ(GetProp(hwnd, "Mosaic.Link"), nullptr);
  EXPECT_EQ(GetProp(hwnd, "other"), &b);
  EXPECT_FALSE(SetProp(hwnd, "", &a));
  DestroyWindow(hwnd);
  // Properties live in the window and vanish with it, even those nobody removed.
  EXPECT_EQ(GetProp(hwnd, "other"), nullptr);
}

// ---- sends and waits across threads ----------------------------------------------------------

TEST(Sends, TimeoutNotifyReplyAndInSendMessage) {
  Recorder workerRec;
  std::atomic<bool> inSend{false};
  // One handler for the whole test, set before the worker starts: the
  // worker calls it for every message, so it is never replaced while the
  // worker may be inside it.
  Latch handling, finish, handling2, finish2;
  workerRec.react = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT* result) {
    if (m == WM_USER + 1) {  // slow: answers only when told
      // Tells the test that the worker is inside the handler; waiting for `finish` then keeps it
      // busy past the 30 ms timeout of the sender.
      handling.set();
      finish.wait();
      *result = 11;
      return true;
    }
    if (m == WM_USER + 2) {  // replies early, then goes on
      // Has to be stored before ReplyMessage, because the sender may read the flag as soon as it
      // has its answer.
      inSend = InSendMessage() != FALSE;
      ReplyMessage(static_cast<LRESULT>(w) * 2);
      handling2.set();
      finish2.wait();
      *result = 99;  // too late: the sender has its answer
      return true;
    }
    return false;
  };
  WindowThread worker(workerRec);
  EXPECT_FALSE(InSendMessage());

  DWORD_PTR result = 0;
  EXPECT_TRUE(SendMessageTimeout(worker.hwnd(), WM_USER + 3, 0, 0, SMTO_NORMAL, 1000, &result));
  EXPECT_FALSE(SendMessageTimeout(worker.hwnd(), WM_USER + 1, 0, 0, SMTO_NORMAL, 30, &result))
      << "the worker is busy longer than the timeout";
  ASSERT_TRUE(handling.wait());
  // Lets the worker leave the slow handler; until then it cannot take up the messages sent below.
  finish.set();

  // A notification returns at once, even while the worker is busy.
  EXPECT_TRUE(SendNotifyMessage(worker.hwnd(), WM_USER + 4, 4, 0));
  EXPECT_TRUE(msgtest::PumpUntil([&] { return workerRec.count(WM_USER + 4) == 1; }));

  // `finish2` is set only after this call returns, so the answer must be the early reply, 21 * 2 =
  // 42, and not the 99 stored later.
  EXPECT_EQ(SendMessage(worker.hwnd(), WM_USER + 2, 21, 0), 42);
  EXPECT_TRUE(inSend.load());
  finish2.set();
  ASSERT_TRUE(handling2.wait());
}

TEST(Waits, WaitMessageAndMsgWaitWakeOnInputOrAnEvent) {
  Recorder rec;
  HWND hwnd = CreateRecordingWindow(rec, "waiter");
  // The two FALSE arguments make an auto-reset event that starts unsignalled, so the first wait
  // below has nothing to wake it and times out.
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);

  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 20, QS_ALLINPUT), WAIT_TIMEOUT);
  std::thread([&] { PostMessage(hwnd, WM_USER, 0, 0); }).join();
  // With one handle, index 0 stands for the event and the next index, 1, for input in the queue.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 1000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  EXPECT_TRUE(WaitMessage()) << "the posted message is still there";
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);

  // The short sleep gives the main thread time to be inside the wait, so that the event wakes it
  // rather than being found already set. The queue was emptied just before, or input could end the
  // wait first.
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    SetEvent(event);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 1000, QS_ALLINPUT), WAIT_OBJECT_0);
  setter.join();

  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    PostMessage(hwnd, WM_USER + 1, 0, 0);
  });
  EXPECT_TRUE(WaitMessage());
  poster.join();
  EXPECT_TRUE(PeekMessage(&msg, hwnd, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  CloseHandle(event);
  DestroyWindow(hwnd);
}

}  // namespace
