#include "platform/messages/message_queue.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/messages/queue_state.h"
#include "platform/messages/sync_event.h"
#include "platform/messages/window.h"

namespace plat::msgq {
namespace {

// Owns the calling thread's queue; when the thread ends its windows go, and
// whoever still waits on a send to it is answered with 0.
struct ThreadQueue {
  std::shared_ptr<Queue> queue;
  ~ThreadQueue();
};
thread_local ThreadQueue t_queue;

ThreadQueue::~ThreadQueue() {
  if (!queue) return;
  State& s = Global();
  {
    std::lock_guard hook(s.hookMu);
    queue->hook = nullptr;
  }
  Releases releases;
  {
    std::lock_guard lock(s.mu);
    queue->alive = false;
    queue->hooked = false;
    std::vector<DWORD> owned;
    for (const auto& [id, w] : s.windows)
      if (w.queue == queue) owned.push_back(id);
    for (DWORD id : owned) EraseWindowLocked(id, releases);
    for (auto& sent : queue->incoming) {
      sent->done = true;
      if (sent->sender) sent->sender->cv.notify_all();
    }
    queue->incoming.clear();
    queue->posted.clear();
    queue->timers.clear();
    s.queues.erase(queue->threadId);
  }
  RunReleases(releases);
}

const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

void PushLocked(Queue& q, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  q.posted.push_back(MSG{hwnd, message, wParam, lParam, TickCount(), POINT{0, 0}});
  q.cv.notify_all();
}

// The messages from other threads that the calling thread is handling,
// innermost last (ReplyMessage, InSendMessage).
thread_local std::vector<SentMessage*> t_handling;

// Answers a message sent from another thread (once); `mu` must be held.
void AnswerLocked(SentMessage& sent, LRESULT result) {
  if (sent.done) return;
  sent.result = result;
  sent.done = true;
  if (sent.sender) sent.sender->cv.notify_all();
}

// Runs the oldest message sent to `q` by another thread and answers it.
void RunOneSentLocked(std::unique_lock<std::mutex>& lock, Queue& q) {
  std::shared_ptr<SentMessage> sent = q.incoming.front();
  q.incoming.pop_front();
  LRESULT result = 0;
  Window* w = FindLocked(sent->hwnd);
  if (w && w->queue.get() == &q) {
    WNDPROC proc = w->proc;
    t_handling.push_back(sent.get());
    lock.unlock();
    result = CallWindowProc(proc, sent->hwnd, sent->message, sent->wParam, sent->lParam);
    lock.lock();
    t_handling.pop_back();
  }
  AnswerLocked(*sent, result);
}

bool FilterValidLocked(const Queue& q, HWND filter) {
  if (!filter || filter == kThreadMessagesOnly) return true;
  const Window* w = FindLocked(filter);
  return w && w->queue.get() == &q;
}

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
  return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

bool WindowMatches(HWND hwnd, HWND filter) {
  if (filter == kThreadMessagesOnly) return hwnd == nullptr;
  return !filter || hwnd == filter;
}

// Runs the messages sent to the thread, then looks for the next message in
// the order posted, quit, timer. `nextDue` gets the earliest future due time
// of a timer that passes the filter.
bool TakeLocked(std::unique_lock<std::mutex>& lock, Queue& q, MSG* out, HWND filter, UINT filterMin,
                UINT filterMax, bool remove, Clock::time_point* nextDue) {
  while (!q.incoming.empty()) RunOneSentLocked(lock, q);
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!WindowMatches(it->hwnd, filter) || !InRange(it->message, filterMin, filterMax)) continue;
    *out = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  if (q.quitPending) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, TickCount(), POINT{0, 0}};
    if (remove) q.quitPending = false;
    return true;
  }
  // Paint comes after everything posted, and only while a window needs it.
  HWND paint = nullptr;
  if (InRange(WM_PAINT, filterMin, filterMax) && PaintPendingLocked(q, filter, &paint)) {
    *out = MSG{paint, WM_PAINT, 0, 0, TickCount(), POINT{0, 0}};
    if (remove) FindLocked(paint)->needsPaint = false;
    return true;
  }
  if (!InRange(WM_TIMER, filterMin, filterMax)) return false;
  const Clock::time_point now = Clock::now();
  for (Timer& t : q.timers) {
    if (!WindowMatches(t.hwnd, filter)) continue;
    if (t.due > now) {
      *nextDue = std::min(*nextDue, t.due);
      continue;
    }
    *out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), TickCount(), POINT{0, 0}};
    if (remove) {
      // Periods that passed uncollected fold into this one message.
      const auto periods = (now - t.due) / t.interval + 1;
      t.due += periods * t.interval;
      if (q.hooked) Global().timerWatchCv.notify_all();
    }
    return true;
  }
  return false;
}

// Calls the hooks of hooked queues whose timers come due; the thread runs
// only once some thread has installed a hook.
void WatchTimers() {
  State& s = Global();
  std::unique_lock lock(s.mu);
  for (;;) {
    const Clock::time_point now = Clock::now();
    Clock::time_point next = Clock::time_point::max();
    std::vector<std::shared_ptr<Queue>> due;
    for (auto& [threadId, q] : s.queues) {
      if (!q->hooked) continue;
      bool wake = false;
      for (Timer& t : q->timers) {
        if (t.due > now) {
          next = std::min(next, t.due);
        } else if (t.hookedFor != t.due) {
          t.hookedFor = t.due;
          wake = true;
        }
      }
      if (wake) due.push_back(q);
    }
    if (!due.empty()) {
      lock.unlock();
      for (auto& q : due) CallHook(*q);
      lock.lock();
      continue;
    }
    if (next == Clock::time_point::max())
      s.timerWatchCv.wait(lock);
    else
      s.timerWatchCv.wait_until(lock, next);
  }
}

}  // namespace

State& Global() {
  static State* state = new State();  // lives until the process ends, past every thread's exit
  return *state;
}

std::shared_ptr<Queue> CurrentQueue() {
  if (!t_queue.queue) {
    auto q = std::make_shared<Queue>();
    State& s = Global();
    std::lock_guard lock(s.mu);
    q->threadId = s.nextThreadId++;
    s.queues.emplace(q->threadId, q);
    t_queue.queue = std::move(q);
  }
  return t_queue.queue;
}

bool PaintPendingLocked(const Queue& q, HWND filter, HWND* hwnd) {
  std::uint64_t oldest = 0;
  for (const auto& [id, w] : Global().windows) {
    if (!w.needsPaint || w.queue.get() != &q) continue;
    const HWND candidate = HwndFromId(id);
    if (!WindowMatches(candidate, filter)) continue;
    if (!*hwnd || w.serial < oldest) {
      *hwnd = candidate;
      oldest = w.serial;
    }
  }
  return *hwnd != nullptr;
}

DWORD TickCount() {
  return static_cast<DWORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

void CallHook(Queue& queue) {
  std::lock_guard hook(Global().hookMu);
  if (queue.hook) queue.hook(queue.hookContext);
}

}  // namespace plat::msgq

using namespace plat::msgq;

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) return FALSE;
  if (!hwnd) return PostThreadMessage(GetCurrentThreadId(), message, wParam, lParam);
  State& s = Global();
  std::shared_ptr<Queue> target;
  {
    std::lock_guard lock(s.mu);
    Window* w = FindLocked(hwnd);
    if (!w) return FALSE;
    target = w->queue;
    PushLocked(*target, hwnd, message, wParam, lParam);
  }
  CallHook(*target);
  return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) return FALSE;
  State& s = Global();
  std::shared_ptr<Queue> target;
  {
    std::lock_guard lock(s.mu);
    auto it = s.queues.find(threadId);
    if (it == s.queues.end() || !it->second->alive) return FALSE;
    target = it->second;
    PushLocked(*target, nullptr, message, wParam, lParam);
  }
  CallHook(*target);
  return TRUE;
}

namespace {

// Sends a message; to another thread's window it waits until `deadline`
// unless `wait` is false (a notification). `*answered` tells whether the
// result came back.
LRESULT SendCore(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool wait, Clock::time_point deadline,
                 bool* answered) {
  *answered = false;
  std::shared_ptr<Queue> self = CurrentQueue();
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  if (message == WM_COPYDATA && lParam) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data->lpData && data->cbData) {
      const auto* bytes = static_cast<const BYTE*>(data->lpData);
      sent->payload.assign(bytes, bytes + data->cbData);
    }
    sent->copy = COPYDATASTRUCT{data->dwData, static_cast<DWORD>(sent->payload.size()),
                                sent->payload.empty() ? nullptr : sent->payload.data()};
    sent->lParam = reinterpret_cast<LPARAM>(&sent->copy);
  }

  State& s = Global();
  std::unique_lock lock(s.mu);
  Window* w = FindLocked(hwnd);
  if (!w) return 0;
  if (w->queue == self) {
    WNDPROC proc = w->proc;
    lock.unlock();
    *answered = true;
    return CallWindowProc(proc, hwnd, message, wParam, sent->lParam);
  }
  std::shared_ptr<Queue> target = w->queue;
  if (wait) sent->sender = self;
  target->incoming.push_back(sent);
  target->cv.notify_all();
  lock.unlock();
  CallHook(*target);
  if (!wait) return 0;
  lock.lock();
  while (!sent->done) {
    if (!self->incoming.empty())
      RunOneSentLocked(lock, *self);
    else if (deadline == Clock::time_point::max())
      self->cv.wait(lock);
    else if (self->cv.wait_until(lock, deadline) == std::cv_status::timeout && !sent->done)
      return 0;
  }
  *answered = true;
  return sent->result;
}

}  // namespace

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  bool answered;
  return SendCore(hwnd, message, wParam, lParam, true, Clock::time_point::max(), &answered);
}

LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                           DWORD_PTR* result) {
  bool answered;
  const LRESULT value = SendCore(hwnd, message, wParam, lParam, true,
                                 Clock::now() + std::chrono::milliseconds(timeoutMs), &answered);
  if (answered && result) *result = static_cast<DWORD_PTR>(value);
  return answered ? TRUE : FALSE;
}

BOOL SendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA || !IsWindow(hwnd)) return FALSE;
  bool answered;
  SendCore(hwnd, message, wParam, lParam, false, Clock::time_point::max(), &answered);
  return TRUE;
}

BOOL ReplyMessage(LRESULT result) {
  if (t_handling.empty()) return FALSE;
  std::lock_guard lock(Global().mu);
  SentMessage& sent = *t_handling.back();
  if (sent.done || !sent.sender) return FALSE;
  AnswerLocked(sent, result);
  return TRUE;
}

BOOL InSendMessage() { return t_handling.empty() ? FALSE : TRUE; }

namespace {

thread_local plat::QueuePoller t_poller;
thread_local bool t_polling = false;

// The polls of one PeekMessage or GetMessage call; the poller hears when
// the call returns.
class Polls {
 public:
  Polls() : poller_(t_poller) {}
  ~Polls() {
    if (polled_ && poller_.done) poller_.done(poller_.context);
  }
  Polls(const Polls&) = delete;
  Polls& operator=(const Polls&) = delete;

  bool available() const { return poller_.poll && !t_polling && !declined_; }
  // Runs the other event source once; false when it declined.
  bool run(bool wait) {
    t_polling = true;
    const bool ran = poller_.poll(poller_.context, wait);
    t_polling = false;
    polled_ = true;
    declined_ = !ran;
    return ran;
  }
  bool polled() const { return polled_; }

 private:
  const plat::QueuePoller poller_;
  bool polled_ = false;
  bool declined_ = false;
};

}  // namespace

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  std::shared_ptr<Queue> q = CurrentQueue();
  Polls polls;
  std::unique_lock lock(Global().mu);
  for (;;) {
    if (!FilterValidLocked(*q, hwnd)) return -1;
    Clock::time_point next = Clock::time_point::max();
    if (TakeLocked(lock, *q, msg, hwnd, filterMin, filterMax, true, &next)) return msg->message == WM_QUIT ? 0 : 1;
    if (polls.available()) {
      // The other event source waits until it or the queue has something.
      lock.unlock();
      polls.run(true);
      lock.lock();
    } else if (next == Clock::time_point::max()) {
      q->cv.wait(lock);
    } else {
      q->cv.wait_until(lock, next);
    }
  }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  std::shared_ptr<Queue> q = CurrentQueue();
  Polls polls;
  for (;;) {
    {
      std::unique_lock lock(Global().mu);
      if (!FilterValidLocked(*q, hwnd)) return FALSE;
      Clock::time_point next = Clock::time_point::max();
      if (TakeLocked(lock, *q, msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, &next)) return TRUE;
    }
    // Nothing waits: the other event source runs, once, and the queue is
    // looked at again only when it did run.
    if (polls.polled() || !polls.available() || !polls.run(false)) return FALSE;
  }
}

namespace {

// True when the queue holds something GetMessage would take: a sent or
// posted message, quit, or a timer that is due. `nextDue` gets the next
// due time of a timer that is not.
bool HasInputLocked(const Queue& q, Clock::time_point* nextDue) {
  HWND paint = nullptr;
  if (!q.incoming.empty() || !q.posted.empty() || q.quitPending || PaintPendingLocked(q, nullptr, &paint)) return true;
  const Clock::time_point now = Clock::now();
  for (const Timer& t : q.timers) {
    if (t.due <= now) return true;
    *nextDue = std::min(*nextDue, t.due);
  }
  return false;
}

// Waits until the queue has input or `deadline` passes; true for input.
bool WaitForInput(Clock::time_point deadline) {
  std::shared_ptr<Queue> q = CurrentQueue();
  std::unique_lock lock(Global().mu);
  for (;;) {
    Clock::time_point next = deadline;
    if (HasInputLocked(*q, &next)) return true;
    if (Clock::now() >= deadline) return false;
    q->cv.wait_until(lock, std::min(next, deadline));
  }
}

// One look at the handles: WAIT_OBJECT_0 + the index of the first that is
// signalled (WAIT_OBJECT_0 when all are, with `waitAll`), WAIT_FAILED for a
// handle that cannot be waited for; nothing while the wait goes on.
std::optional<DWORD> PollHandles(DWORD count, const HANDLE* handles, bool waitAll) {
  DWORD signalled = 0;
  for (DWORD i = 0; i < count; ++i) {
    const DWORD state = WaitForSingleObject(handles[i], 0);
    if (state == WAIT_FAILED) return WAIT_FAILED;
    if (state != WAIT_OBJECT_0) continue;
    if (!waitAll) return WAIT_OBJECT_0 + i;
    ++signalled;
  }
  if (count > 0 && signalled == count) return WAIT_OBJECT_0;
  return std::nullopt;
}

}  // namespace

BOOL WaitMessage() { return WaitForInput(Clock::time_point::max()) ? TRUE : FALSE; }

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs, DWORD) {
  if (count > 0 && !handles) return WAIT_FAILED;
  const Clock::time_point deadline = timeoutMs == INFINITE ? Clock::time_point::max()
                                                           : Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Events have their own waits; they are looked at every few milliseconds
  // while the wait for input sleeps.
  constexpr auto kSlice = std::chrono::milliseconds(2);
  for (;;) {
    if (const std::optional<DWORD> state = PollHandles(count, handles, waitAll)) return *state;
    const Clock::time_point now = Clock::now();
    const Clock::time_point slice = count == 0 || deadline - now < kSlice ? deadline : now + kSlice;
    if (WaitForInput(slice)) return WAIT_OBJECT_0 + count;
    if (Clock::now() >= deadline) return WAIT_TIMEOUT;
  }
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  std::shared_ptr<Queue> q = CurrentQueue();
  WNDPROC proc = nullptr;
  TIMERPROC timerProc = nullptr;
  {
    std::lock_guard lock(Global().mu);
    if (msg->message == WM_TIMER && msg->lParam) {
      // Only a procedure this thread's timer really holds is called.
      for (const Timer& t : q->timers)
        if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
          timerProc = t.proc;
    }
    if (!timerProc) {
      Window* w = msg->hwnd ? FindLocked(msg->hwnd) : nullptr;
      if (!w || w->queue != q) return 0;
      proc = w->proc;
    }
  }
  if (timerProc) {
    timerProc(msg->hwnd, WM_TIMER, msg->wParam, TickCount());
    return 0;
  }
  return CallWindowProc(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  std::shared_ptr<Queue> q = CurrentQueue();
  {
    std::lock_guard lock(Global().mu);
    q->quitPending = true;
    q->quitCode = exitCode;
    q->cv.notify_all();
  }
  CallHook(*q);
}

UINT RegisterWindowMessage(const char* name) {
  if (!name || !*name) return 0;
  State& s = Global();
  std::string key = Fold(name);
  std::lock_guard lock(s.mu);
  auto it = s.registeredMessages.find(key);
  if (it != s.registeredMessages.end()) return it->second;
  if (s.nextRegisteredMessage > 0xFFFF) return 0;
  UINT id = s.nextRegisteredMessage++;
  s.registeredMessages.emplace(std::move(key), id);
  return id;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  std::shared_ptr<Queue> q = CurrentQueue();
  elapseMs = std::clamp(elapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  State& s = Global();
  std::lock_guard lock(s.mu);
  if (hwnd) {
    const Window* w = FindLocked(hwnd);
    if (!w || w->queue != q) return 0;
  }
  auto same = [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; };
  auto it = (hwnd || id) ? std::find_if(q->timers.begin(), q->timers.end(), same) : q->timers.end();
  if (it == q->timers.end()) {
    if (!hwnd) {
      // A thread timer gets a fresh id.
      do {
        id = s.nextThreadTimerId++;
      } while (id == 0 || std::any_of(q->timers.begin(), q->timers.end(), same));
    }
    q->timers.push_back(Timer{hwnd, id, {}, nullptr, {}, {}});
    it = q->timers.end() - 1;
  }
  it->interval = std::chrono::milliseconds(elapseMs);
  it->proc = proc;
  it->due = Clock::now() + it->interval;
  it->hookedFor = {};
  if (q->hooked) s.timerWatchCv.notify_all();
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<Queue> q = CurrentQueue();
  std::lock_guard lock(Global().mu);
  auto it = std::find_if(q->timers.begin(), q->timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  // A window timer set with id 0 is known by the 1 SetTimer returned for it.
  if (it == q->timers.end() && hwnd && id == 1)
    it = std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == 0; });
  if (it == q->timers.end()) return FALSE;
  q->timers.erase(it);
  return TRUE;
}

DWORD GetCurrentThreadId() { return CurrentQueue()->threadId; }

namespace plat {

void SetQueuePoller(const QueuePoller& poller) { t_poller = poller.poll ? poller : QueuePoller{}; }

void InvalidateWindowPaint(HWND hwnd) {
  std::shared_ptr<Queue> target;
  {
    std::lock_guard lock(Global().mu);
    Window* w = FindLocked(hwnd);
    if (!w || w->needsPaint) return;
    w->needsPaint = true;
    target = w->queue;
    target->cv.notify_all();
  }
  CallHook(*target);
}

void ValidateWindowPaint(HWND hwnd) {
  std::lock_guard lock(Global().mu);
  if (Window* w = FindLocked(hwnd)) w->needsPaint = false;
}

void SetMessageQueueHook(MessageQueueHook hook, void* context) {
  std::shared_ptr<Queue> q = CurrentQueue();
  State& s = Global();
  {
    std::lock_guard guard(s.hookMu);
    q->hook = hook;
    q->hookContext = context;
  }
  {
    std::lock_guard lock(s.mu);
    q->hooked = hook != nullptr;
    if (hook && !s.timerWatcherStarted) {
      std::thread(WatchTimers).detach();
      s.timerWatcherStarted = true;
    }
    s.timerWatchCv.notify_all();
  }
  // Whatever waits already is pumped by the new loop too.
  if (hook) CallHook(*q);
}

}  // namespace plat
