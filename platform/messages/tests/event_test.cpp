/*
 * Tests events through their public calls: both reset modes, both starting states, timed waits,
 * names and closed handles. Waits with a timeout of 0 serve as probes of the current state. On an
 * automatic-reset event a successful probe also consumes the signal, so the order of the checks
 * matters. The threaded tests put real waiters on a shared handle.
 */
#include "platform/messages/sync_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// Runs each pair of mode and initial state through its own list of probes, then through one common
// sequence. The second probe after SetEvent is where the modes part: a manual event still answers
// WAIT_OBJECT_0, an automatic one WAIT_TIMEOUT.
TEST(EventTest, ManualAndAutomaticResetFromEitherStartingState) {
  struct Case {
    BOOL manual;
    BOOL initial;
    std::vector<DWORD> waits;  // WaitForSingleObject(event, 0), repeated
  } cases[] = {
      {TRUE, TRUE, {WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_OBJECT_0}},
      {FALSE, TRUE, {WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_TIMEOUT}},
      {TRUE, FALSE, {WAIT_TIMEOUT, WAIT_TIMEOUT}},
      {FALSE, FALSE, {WAIT_TIMEOUT, WAIT_TIMEOUT}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "manual " << c.manual << " initial " << c.initial);
    HANDLE event = CreateEvent(nullptr, c.manual, c.initial, nullptr);
    ASSERT_NE(event, nullptr);
    for (DWORD want : c.waits) EXPECT_EQ(WaitForSingleObject(event, 0), want);
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    // Sets again so that ResetEvent has a signal to clear even on the automatic event, whose last
    // one was consumed above.
    EXPECT_TRUE(SetEvent(event));
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(event));
  }
}

// One set must let all four threads through. It doesn't matter whether a thread is already waiting
// when SetEvent runs, because the event stays signalled and late starters pass at once.
TEST(EventTest, AManualEventReleasesEveryWaiterAndStaysSet) {
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      if (WaitForSingleObject(event, 5000) == WAIT_OBJECT_0) released++;
    });
  SetEvent(event);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), 4);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  CloseHandle(event);
}

// Waits for the count to reach k before setting again, because two sets with no wait between them
// would merge into one signal and leave a waiter blocked.
TEST(EventTest, AnAutomaticEventReleasesOneWaiterPerSet) {
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  constexpr int kWaiters = 4;
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i)
    waiters.emplace_back([&] {
      if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) released++;
    });
  for (int k = 1; k <= kWaiters; ++k) {
    SetEvent(event);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (released.load() < k && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(released.load(), k);
    // The waiter that went through took the signal with it.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  }
  for (auto& t : waiters) t.join();
  CloseHandle(event);
}

TEST(EventTest, AWaitTimesOutOrEndsWhenAnotherThreadSetsTheEvent) {
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
  // The wait may run long but must not end early.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

  DWORD result = 0;
  std::thread waiter([&] { result = WaitForSingleObject(event, 5000); });
  // Gives the waiter time to block. If it starts later than this, the signal stays set until it
  // takes it, so the result is the same.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  SetEvent(event);
  waiter.join();
  EXPECT_EQ(result, WAIT_OBJECT_0);
  CloseHandle(event);
}

TEST(EventTest, ANameStillOpenGivesTheSameEventInItsCurrentState) {
  HANDLE first = CreateEvent(nullptr, TRUE, TRUE, "OVT_EVENT");
  HANDLE second = CreateEvent(nullptr, FALSE, FALSE, "OVT_EVENT");  // mode and state ignored
  HANDLE opened = OpenEvent(EVENT_ALL_ACCESS, FALSE, "OVT_EVENT");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(opened, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);  // still manual reset
  ResetEvent(opened);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);
  SetEvent(first);
  EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);
  EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, "ovt_event"), nullptr);  // names keep their case

  // The name lives while any handle is open.
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_TRUE(CloseHandle(second));
  HANDLE again = OpenEvent(SYNCHRONIZE, FALSE, "OVT_EVENT");
  EXPECT_NE(again, nullptr);
  EXPECT_TRUE(CloseHandle(again));
  EXPECT_TRUE(CloseHandle(opened));
  EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, "OVT_EVENT"), nullptr);
  // With the name freed this makes a new event, so its own mode and unsignalled state count this
  // time.
  HANDLE fresh = CreateEvent(nullptr, FALSE, FALSE, "OVT_EVENT");
  EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(fresh));
}

// The stale number is looked up in the handle table by each call and is not found there, so every
// call reports failure.
TEST(EventTest, AClosedHandleFailsEverywhere) {
  HANDLE event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  ASSERT_TRUE(CloseHandle(event));
  EXPECT_FALSE(CloseHandle(event));
  EXPECT_FALSE(SetEvent(event));
  EXPECT_FALSE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, nullptr), nullptr);
  // Handles are not handed out again at once.
  HANDLE next = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  EXPECT_NE(next, event);
  CloseHandle(next);
}
