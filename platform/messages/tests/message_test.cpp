/*
 * Tests how messages travel between windows and threads: posts are queued, sends within a thread
 * run at once, and sends from another thread wait until the window's owner peeks, pumps or itself
 * blocks in a send. A Recorder logs what its windows receive, and its react callback can answer a
 * message by returning true. PumpUntil handles this thread's messages until a condition holds,
 * WindowThread puts a window on a thread of its own, and a Latch tells when another thread has
 * reached a given point.
 */
#include "platform/messages/message_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/messages/sync_event.h"
#include "testing/recording_window.h"
#include "platform/messages/window.h"

using msgtest::CreateRecordingWindow;
using msgtest::Latch;
using msgtest::PumpUntil;
using msgtest::Recorder;
using msgtest::WindowThread;

namespace {

// As a window filter, -1 selects only messages posted to the thread itself, with no window.
const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

// Takes and dispatches until PeekMessage finds nothing, so unlike a GetMessage loop it doesn't
// block for new messages.
void DrainQueue() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

}  // namespace

// Traced by number: 2 is sent and runs at once, while 1, posted earlier, waits for the pump. Then
// 3 runs, and from inside its handler posts 4 and sends 5, so 5 comes before 4. The log reads 2,
// 1, 3, 5, 4.
TEST(MessageTest, SendRunsAtOnceWhilePostsWaitAndPostsFromAHandlerComeAfterIt) {
  Recorder rec;
  HWND hwnd = nullptr;
  rec.react = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* result) {
    // The comma expression stores the reply and then yields true, which marks the message as
    // answered.
    if (m == WM_USER + 2) return *result = 42, true;
    if (m == WM_USER + 3) {
      PostMessage(h, WM_USER + 4, 0, 0);
      SendMessage(h, WM_USER + 5, 0, 0);  // runs inside this handler
    }
    return false;
  };
  hwnd = CreateRecordingWindow(rec);
  rec.clear();

  ASSERT_TRUE(PostMessage(hwnd, WM_USER + 1, 0, 0));
  EXPECT_EQ(SendMessage(hwnd, WM_USER + 2, 0, 0), 42);
  EXPECT_EQ(rec.messages(WM_USER, WM_USER + 9), std::vector<UINT>{WM_USER + 2});
  ASSERT_TRUE(PostMessage(hwnd, WM_USER + 3, 0, 0));
  ASSERT_TRUE(PumpUntil([&] { return rec.count(WM_USER + 4) == 1; }));
  EXPECT_EQ(rec.messages(WM_USER, WM_USER + 9),
            (std::vector<UINT>{WM_USER + 2, WM_USER + 1, WM_USER + 3, WM_USER + 5, WM_USER + 4}));
  DestroyWindow(hwnd);
}

// Four threads post 500 numbered messages each, with the sender in wParam and the sequence in
// lParam. Senders may interleave freely, so the log is split by sender and each part must run from
// 0 to 499.
TEST(MessageTest, PostsFromEachSenderArriveInOrder) {
  Recorder rec;
  HWND hwnd = CreateRecordingWindow(rec);
  constexpr int kSenders = 4;
  constexpr int kEach = 500;
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s)
    senders.emplace_back([=] {
      for (int i = 0; i < kEach; ++i) PostMessage(hwnd, WM_USER, static_cast<WPARAM>(s), i);
    });
  EXPECT_TRUE(PumpUntil([&] { return rec.count(WM_USER) == kSenders * kEach; }));
  for (auto& t : senders) t.join();

  std::map<WPARAM, std::vector<LPARAM>> bySender;
  for (const auto& r : rec.log())
    if (r.message == WM_USER) bySender[r.wParam].push_back(r.lParam);
  ASSERT_EQ(bySender.size(), static_cast<std::size_t>(kSenders));
  for (const auto& [sender, seq] : bySender) {
    ASSERT_EQ(seq.size(), static_cast<std::size_t>(kEach));
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seq[i], i) << "sender " << sender;
  }
  DestroyWindow(hwnd);
}

TEST(MessageTest, ASendToAnotherThreadBlocksUntilThatThreadHasHandledIt) {
  Recorder rec;
  rec.react = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT* result) {
    if (m != WM_USER + 7) return false;
    *result = static_cast<LRESULT>(w) * 2;
    return true;
  };
  HWND hwnd = CreateRecordingWindow(rec);
  std::atomic<bool> returned{false};
  LRESULT result = 0;
  Latch sending;
  std::thread sender([&] {
    sending.set();
    result = SendMessage(hwnd, WM_USER + 7, 21, 0);
    returned = true;
  });
  ASSERT_TRUE(sending.wait());
  // Gives the send time to arrive. This thread has not pumped yet, so the message must be neither
  // handled nor answered.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned.load()) << "the send returned before this thread handled it";
  EXPECT_EQ(rec.count(WM_USER + 7), 0u);

  // Pumping has to come before the join: the sender can't return until this thread handles its
  // message, so joining first would deadlock.
  EXPECT_TRUE(PumpUntil([&] { return returned.load(); }));
  sender.join();
  EXPECT_EQ(result, 42);
  auto log = rec.log();
  ASSERT_EQ(rec.count(WM_USER + 7), 1u);
  // The handler must have run on the thread that owns the window, not on the sender's.
  for (const auto& r : log) {
    if (r.message == WM_USER + 7) {
      EXPECT_EQ(r.thread, GetCurrentThreadId());
    }
  }
  DestroyWindow(hwnd);
}

TEST(MessageTest, AWaitThatOnlyPeeksWithoutRemovingStillRunsIncomingSends) {
  // A thread waiting for a worker in steps, peeking between them, lets the
  // worker's send through and leaves its own posted messages queued.
  Recorder rec;
  HWND hwnd = CreateRecordingWindow(rec);
  PostMessage(hwnd, WM_USER + 1, 0, 0);
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    SendMessage(hwnd, WM_USER + 2, 0, 0);
    finished = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  MSG msg;
  while (!finished && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Nothing is removed, yet the peek runs the worker's send, which lets the worker go on to set
    // finished.
    PeekMessage(&msg, hwnd, 0, 0, PM_NOREMOVE);
  }
  worker.join();
  EXPECT_EQ(rec.messages(WM_USER, WM_USER + 9), std::vector<UINT>{WM_USER + 2});
  ASSERT_TRUE(PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);
  DestroyWindow(hwnd);
}

// A send with a wParam of 2 passes through three windows as the value falls to 1 and 0, and each
// level adds 1, so the answer is 3. Four senders doing 100 sends each make the handlers run 4 *
// 100 * 3 = 1200 times.
TEST(MessageTest, ManyThreadsSendingAcrossWindowsThatSendOnFinishEverySend) {
  // Each handler of window k sends on to window k+1 once; senders hit all
  // windows at once, so handlers block on each other in every order.
  constexpr int kWindows = 3, kSenders = 4, kEach = 100;
  Recorder recs[kWindows];
  HWND windows[kWindows] = {};
  for (int k = 0; k < kWindows; ++k) {
    // Captures the array by reference because the handles are filled in later, once the window
    // threads are up; the senders start only after all of them are stored.
    recs[k].react = [&windows, k](HWND, UINT m, WPARAM w, LPARAM, LRESULT* result) {
      if (m != WM_USER + 1) return false;
      *result = w > 0 ? 1 + SendMessage(windows[(k + 1) % kWindows], WM_USER + 1, w - 1, 0) : 1;
      return true;
    };
  }
  std::vector<std::unique_ptr<WindowThread>> owners;
  for (int k = 0; k < kWindows; ++k) {
    owners.push_back(std::make_unique<WindowThread>(recs[k]));
    windows[k] = owners.back()->hwnd();
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s)
    senders.emplace_back([&, s] {
      for (int i = 0; i < kEach; ++i)
        if (SendMessage(windows[(s + i) % kWindows], WM_USER + 1, 2, 0) != 3) wrong++;
    });
  for (auto& t : senders) t.join();
  EXPECT_EQ(wrong.load(), 0);
  // Every send has returned by now, so no handler is still adding to the counts.
  std::size_t handled = 0;
  for (const auto& rec : recs) handled += rec.count(WM_USER + 1);
  EXPECT_EQ(handled, static_cast<std::size_t>(kSenders * kEach * 3));
}

TEST(MessageTest, ThreadsSendingToEachOtherHandleTheNestedSendsWhileBlocked) {
  // A sends to B, B's handler sends back to A, A's to B again ... down to 0.
  Recorder recA, recB;
  HWND a = nullptr, b = nullptr;
  // Takes the address of the other window's handle, since a and b are still null when the
  // callbacks are installed.
  auto bounce = [](HWND* other) {
    return [other](HWND, UINT m, WPARAM w, LPARAM, LRESULT* result) {
      if (m != WM_USER + 1) return false;
      *result = w == 0 ? 1 : 1 + SendMessage(*other, WM_USER + 1, w - 1, 0);
      return true;
    };
  };
  recA.react = bounce(&b);
  recB.react = bounce(&a);
  a = CreateRecordingWindow(recA, "A");
  WindowThread worker(recB, "B");
  b = worker.hwnd();

  // The wParam is 6 on B, 5 on A and so on down to 0 on B; those seven handlers add up to 7. This
  // thread runs no message loop: it handles A's messages while blocked in its own send.
  EXPECT_EQ(SendMessage(b, WM_USER + 1, 6, 0), 7);
  std::vector<WPARAM> onA, onB;
  for (const auto& r : recA.log()) {
    if (r.message != WM_USER + 1) continue;
    onA.push_back(r.wParam);
    EXPECT_EQ(r.thread, GetCurrentThreadId());
  }
  for (const auto& r : recB.log()) {
    if (r.message != WM_USER + 1) continue;
    onB.push_back(r.wParam);
    EXPECT_EQ(r.thread, worker.threadId());
  }
  EXPECT_EQ(onA, (std::vector<WPARAM>{5, 3, 1}));
  EXPECT_EQ(onB, (std::vector<WPARAM>{6, 4, 2, 0}));
  DestroyWindow(a);
}

// The target goes away at three different moments: before the send, while the send waits in its
// queue, or when its thread ends without pumping. Each time the sender must come back with 0 and
// the window's procedure must not see the message.
TEST(MessageTest, ASendToAWindowThatIsGoneAnswersZeroAndFreesItsCopy) {
  enum Ending { kDestroyedBeforeSend, kDestroyedWhileQueued, kOwnerThreadEnds };
  for (Ending ending : {kDestroyedBeforeSend, kDestroyedWhileQueued, kOwnerThreadEnds}) {
    SCOPED_TRACE(ending);
    Recorder rec;
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> wakes{0};
    HWND target = nullptr;
    Latch ready;
    std::thread owner([&] {
      target = CreateRecordingWindow(rec, "target");
      // The hook tells when the send has reached this thread's queue.
      plat::SetMessageQueueHook([](void* c) { ++*static_cast<std::atomic<int>*>(c); }, &wakes);
      if (ending == kDestroyedBeforeSend) DestroyWindow(target);
      ready.set();
      WaitForSingleObject(go, INFINITE);  // does not pump
      if (ending == kDestroyedWhileQueued) {
        DestroyWindow(target);
        DrainQueue();
      }
    });
    ASSERT_TRUE(ready.wait());
    // Read before the sender starts, so that only a later wake counts as the arrival of the send.
    const int wakesBefore = wakes.load();

    // The payload of a copy-data send is copied; the copy must be freed
    // however the send ends (the leak checker watches).
    std::vector<BYTE> payload(308, 0x5A);
    COPYDATASTRUCT cds{1, static_cast<DWORD>(payload.size()), payload.data()};
    // Starts at -1 so that the 0 checked below can only come from SendMessage.
    LRESULT result = -1;
    std::thread sender([&] { result = SendMessage(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)); });
    // When the window is already gone nothing gets queued, so there is no wake to wait for.
    if (ending != kDestroyedBeforeSend) {
      EXPECT_TRUE(PumpUntil([&] { return wakes.load() > wakesBefore; }));
    }
    // The owner moves on only now, so in the two later cases the send is already queued when the
    // window or thread goes.
    SetEvent(go);
    sender.join();
    owner.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rec.count(WM_COPYDATA), 0u);
    CloseHandle(go);
  }
}

// A quit is a pending state rather than a place in the queue: message 2, posted after
// PostQuitMessage, still comes out before it.
TEST(MessageTest, QuitComesOnceThePostedMessagesAreTakenAndPassesEveryFilter) {
  Recorder rec;
  HWND hwnd = CreateRecordingWindow(rec);
  PostMessage(hwnd, WM_USER + 1, 0, 0);
  PostQuitMessage(3);
  PostMessage(hwnd, WM_USER + 2, 0, 0);

  MSG msg;
  ASSERT_EQ(GetMessage(&msg, hwnd, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_USER + 1u);
  ASSERT_EQ(GetMessage(&msg, hwnd, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_USER + 2u);
  // Nothing posted matches WM_COMMAND, yet the quit shows through the filter. PM_NOREMOVE leaves
  // it for the GetMessage below, which answers 0.
  ASSERT_TRUE(PeekMessage(&msg, hwnd, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  ASSERT_EQ(GetMessage(&msg, hwnd, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_EQ(msg.hwnd, nullptr);
  // Taking the quit clears it, so it is reported once.
  EXPECT_FALSE(PeekMessage(&msg, hwnd, 0, 0, PM_NOREMOVE));
  DestroyWindow(hwnd);
}

TEST(MessageTest, PeekFiltersByWindowAndRangeAndRemovesOnlyWhenAsked) {
  // Earlier tests on this thread may have left messages behind, and the unfiltered peeks below
  // would find them.
  DrainQueue();
  Recorder rec;
  HWND w1 = CreateRecordingWindow(rec, "w1");
  HWND w2 = CreateRecordingWindow(rec, "w2");
  PostMessage(nullptr, WM_USER, 1, 0);  // a thread message
  PostMessage(w1, WM_USER + 1, 2, 0);
  PostMessage(w2, WM_APP, 3, 0);
  PostMessage(w1, WM_APP, 4, 0);

  // Each posted message has its own wParam, 1 to 4, so the first match can be told by it. For w1
  // with the range WM_APP to 0xFFFF, message 2 is too low and 4 is found. A range of 0 to 0 lets
  // every message through.
  struct Case {
    HWND hwnd;
    UINT min, max;
    WPARAM first;  // 0: nothing
  } cases[] = {
      {nullptr, 0, 0, 1},     {w1, 0, 0, 2},           {w2, 0, 0, 3},          {kThreadOnly, 0, 0, 1},
      {nullptr, WM_APP, WM_APP, 3}, {w1, WM_APP, 0xFFFF, 4}, {w2, WM_USER, WM_USER + 1, 0},
      {kThreadOnly, WM_APP, WM_APP, 0},
  };
  for (const auto& c : cases) {
    MSG msg{};
    // Peeking without removing keeps the queue the same for each case.
    const BOOL found = PeekMessage(&msg, c.hwnd, c.min, c.max, PM_NOREMOVE);
    EXPECT_EQ(found ? msg.wParam : 0, c.first) << c.min << ".." << c.max;
  }
  std::vector<WPARAM> order;
  MSG msg;
  while (PeekMessage(&msg, w1, 0, 0, PM_REMOVE)) order.push_back(msg.wParam);
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) order.push_back(msg.wParam);
  // The pass over w1 takes 2 and 4, and the unfiltered pass then finds 1 and 3 in posting order.
  EXPECT_EQ(order, (std::vector<WPARAM>{2, 4, 1, 3}));
  // The last peek found nothing and left msg as it was, still holding message 3 for w2.
  EXPECT_EQ(msg.hwnd, w2);

  // A filter naming a window that is gone or another thread's is an error.
  DestroyWindow(w2);
  // The answer -1 keeps an error apart from 0, which stands for WM_QUIT.
  EXPECT_EQ(GetMessage(&msg, w2, 0, 0), -1);
  WindowThread worker(rec);
  EXPECT_EQ(GetMessage(&msg, worker.hwnd(), 0, 0), -1);
  DestroyWindow(w1);
}

TEST(MessageTest, ThreadMessagesGoToTheirThreadAndOtherThreadsWindowsAreNotDispatchedHere) {
  std::vector<std::pair<UINT, WPARAM>> got;
  DWORD tid = 0;
  Latch started;
  std::thread receiver([&] {
    // Written before the latch is set, so the main thread can read it once its wait returns.
    tid = GetCurrentThreadId();
    started.set();
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) got.emplace_back(msg.message, msg.wParam);
  });
  ASSERT_TRUE(started.wait());
  EXPECT_NE(tid, GetCurrentThreadId());
  EXPECT_TRUE(PostThreadMessage(tid, WM_APP, 1, 0));
  EXPECT_TRUE(PostThreadMessage(tid, WM_APP, 2, 0));
  // WM_COPYDATA is refused because its lParam points at the sender's data, which is only sure to
  // last during a send.
  EXPECT_FALSE(PostThreadMessage(tid, WM_COPYDATA, 0, 0));
  // Makes GetMessage answer 0 in the receiver, which ends its loop without adding an entry to got.
  EXPECT_TRUE(PostThreadMessage(tid, WM_QUIT, 0, 0));
  receiver.join();
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_APP, 1}, {WM_APP, 2}}));
  EXPECT_FALSE(PostThreadMessage(tid, WM_APP, 3, 0));  // its thread has ended
  EXPECT_FALSE(PostThreadMessage(0xFFFFFFF0u, WM_APP, 3, 0));

  Recorder rec;
  WindowThread worker(rec);
  MSG foreign{worker.hwnd(), WM_USER + 3, 0, 0, 0, {0, 0}};
  EXPECT_EQ(DispatchMessage(&foreign), 0);
  EXPECT_FALSE(PostMessage(worker.hwnd(), WM_COPYDATA, 0, 0));
  SendMessage(worker.hwnd(), WM_NULL, 0, 0);  // the worker has run everything before this
  EXPECT_EQ(rec.count(WM_USER + 3), 0u);
  EXPECT_EQ(rec.count(WM_COPYDATA), 0u);
}

TEST(MessageTest, RegisteredMessagesAreOneNumberPerNameAcrossThreads) {
  const UINT first = RegisterWindowMessage("Run Notice 0 - {5D1C}");
  EXPECT_GE(first, 0xC000u);
  EXPECT_LE(first, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessage("RUN NOTICE 0 - {5d1c}"), first);
  EXPECT_NE(RegisterWindowMessage("Run Notice 1 - {5D1C}"), first);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
  EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);

  constexpr int kThreads = 8, kNames = 10;
  // Each thread writes only its own row, so the numbers need no lock and are read after the joins.
  std::vector<std::vector<UINT>> ids(kThreads, std::vector<UINT>(kNames));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < kNames; ++k) {
        const int n = (k + t) % kNames;  // each thread in another order
        ids[t][n] = RegisterWindowMessage(("Shared name " + std::to_string(n)).c_str());
      }
    });
  for (auto& th : threads) th.join();
  // Equal rows show that every thread got the same number for a name. The sort and unique check
  // below then show that the ten names have ten different numbers.
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(ids[t], ids[0]);
  std::sort(ids[0].begin(), ids[0].end());
  EXPECT_EQ(std::unique(ids[0].begin(), ids[0].end()), ids[0].end());
}

TEST(MessageTest, CopyDataHandsTheReceiverACopyThatLastsWhileItsProcedureRuns) {
  // Filled in by the handler, which may run on the receiver's thread, and read here only after
  // SendMessage has returned.
  struct Seen {
    const void* record = nullptr;
    const void* data = nullptr;
    ULONG_PTR tag = 0;
    std::vector<BYTE> bytes;
    HWND from = nullptr;
  } seen;
  Recorder rec;
  rec.react = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* result) {
    if (m != WM_COPYDATA) return false;
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
    seen.record = cds;
    seen.data = cds->lpData;
    seen.tag = cds->dwData;
    const auto* p = static_cast<const BYTE*>(cds->lpData);
    seen.bytes.assign(p, p + cds->cbData);
    seen.from = reinterpret_cast<HWND>(w);
    std::int32_t size = 0;
    // The payload starts with its own length: byte 0 is 20 and the next three are 0, which reads
    // as 20 in little-endian order and gives the answer 1.
    if (cds->cbData == 20) std::memcpy(&size, cds->lpData, 4);
    *result = size == 20 ? 1 : 0;
    return true;
  };
  WindowThread receiver(rec, "receiver");
  HWND local = CreateRecordingWindow(rec, "local");

  std::vector<BYTE> payload(20, 0);
  payload[0] = 20;
  payload[4] = 3;
  // The first target belongs to another thread and the second to this one; both routes must make a
  // copy.
  for (HWND target : {receiver.hwnd(), local}) {
    COPYDATASTRUCT cds{1, static_cast<DWORD>(payload.size()), payload.data()};
    seen = Seen{};
    EXPECT_EQ(SendMessage(target, WM_COPYDATA, reinterpret_cast<WPARAM>(local), reinterpret_cast<LPARAM>(&cds)), 1);
    // Only the addresses are compared, because the receiver's copy need not exist any more once
    // the send has returned.
    EXPECT_NE(seen.record, &cds);
    EXPECT_NE(seen.data, payload.data());
    EXPECT_EQ(seen.bytes, payload);
    EXPECT_EQ(seen.tag, 1u);
    EXPECT_EQ(seen.from, local);
    EXPECT_EQ(cds.lpData, payload.data());  // the sender's record is left alone
  }
  COPYDATASTRUCT empty{2, 0, nullptr};
  // With no bytes size stays 0, and so does the answer. Since seen still holds the previous run's
  // values, the null pointer and empty bytes below show that this send was handled.
  EXPECT_EQ(SendMessage(receiver.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 0);
  EXPECT_EQ(seen.data, nullptr);
  EXPECT_TRUE(seen.bytes.empty());
  EXPECT_EQ(seen.tag, 2u);
  DestroyWindow(local);
}

namespace {

// What another event loop would do: wait for the hook, then pump.
struct HookedLoop {
  std::mutex mu;
  std::condition_variable cv;
  // Only ever goes up. A loop compares it with the last value it saw, so a wake that comes between
  // two waits isn't lost.
  int wakes = 0;

  // Takes the loop through the context pointer. It can run on a posting thread as well as the
  // loop's own, hence the lock.
  static void Wake(void* context) {
    auto* loop = static_cast<HookedLoop*>(context);
    std::lock_guard lock(loop->mu);
    loop->wakes++;
    loop->cv.notify_all();
  }
  int count() {
    std::lock_guard lock(mu);
    return wakes;
  }
};

}  // namespace

// The gui thread sleeps on the hook's counter and drains its queue with PeekMessage. Message 1
// starts a timer, 2 answers 77, 3 is a plain post, and 5 ends the loop by killing the timer and
// removing the hook from inside a handler.
TEST(MessageTest, AHookedQueueIsPumpedForPostsSendsAndTimersWithoutGetMessage) {
  HookedLoop loop;
  Recorder rec;
  std::atomic<bool> unhooked{false};
  std::atomic<int> wakesAfterUnhook{-1};
  rec.react = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* result) {
    if (m == WM_USER + 1) return *result = static_cast<LRESULT>(SetTimer(h, 4, 10, nullptr)), true;
    if (m == WM_USER + 2) return *result = 77, true;
    if (m == WM_USER + 5) {
      KillTimer(h, 4);
      plat::SetMessageQueueHook(nullptr, nullptr);
      // With the hook removed, a post to the same queue must leave the counter unchanged. The
      // initial -1 would show that this step never ran.
      const int before = loop.count();
      PostMessage(h, WM_USER + 6, 0, 0);
      wakesAfterUnhook = loop.count() - before;
      unhooked = true;
      return true;
    }
    return false;
  };
  HWND hwnd = nullptr;
  Latch ready;
  std::atomic<bool> guardExpired{false};
  std::thread gui([&] {
    hwnd = CreateRecordingWindow(rec, "gui");
    plat::SetMessageQueueHook(&HookedLoop::Wake, &loop);
    ready.set();
    // Starting from 0 is right even if a wake has already come: the counter then differs and the
    // first wait passes at once.
    int seen = 0;
    while (!unhooked) {
      {
        std::unique_lock lock(loop.mu);
        // Five seconds without a wake counts as a missed hook call; the flag reports it after the
        // join.
        if (!loop.cv.wait_for(lock, std::chrono::seconds(5), [&] { return loop.wakes != seen; })) {
          guardExpired = true;
          break;
        }
        // Noted before the drain, so a wake that arrives during it causes another pass.
        seen = loop.wakes;
      }
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
  });
  ASSERT_TRUE(ready.wait());

  PostMessage(hwnd, WM_USER + 3, 0, 0);
  EXPECT_EQ(SendMessage(hwnd, WM_USER + 2, 0, 0), 77);
  EXPECT_EQ(SendMessage(hwnd, WM_USER + 1, 0, 0), 4);
  // The timer's messages need the hook too: nobody waits in GetMessage.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (rec.count(WM_TIMER) < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The timer repeats every 10 ms until it is killed, so more than three ticks may have come; the
  // check is a minimum.
  EXPECT_GE(rec.count(WM_TIMER), 3u);
  EXPECT_EQ(rec.count(WM_USER + 3), 1u);
  SendMessage(hwnd, WM_USER + 5, 0, 0);
  gui.join();
  EXPECT_FALSE(guardExpired.load());
  EXPECT_EQ(wakesAfterUnhook.load(), 0);
}
