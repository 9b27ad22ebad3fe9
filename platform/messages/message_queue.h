// Per-thread message queues: post, send, get, peek, dispatch, quit, timers
// and registered messages.
//
// Each thread gets a queue the first time it uses this layer. The rules:
// - PostMessage returns at once; messages from one sender arrive in the order
//   posted, and a message posted during a handler arrives after it returns.
// - SendMessage to a window of the calling thread calls its procedure
//   directly. To a window of another thread it blocks until that thread has
//   run the procedure (inside its GetMessage, PeekMessage or a send of its
//   own); while blocked, the sender runs the messages other threads send to
//   it, so two threads sending to each other do not deadlock. A send to a
//   window that is gone, or whose thread ends before handling it, returns 0.
// - GetMessage and PeekMessage first run the messages sent to the thread, then
//   return posted messages, then WM_QUIT once PostQuitMessage was called and
//   no posted message is left, then WM_PAINT for a window that was
//   invalidated (oldest window first; taking it with PM_REMOVE validates
//   the window), then WM_TIMER for a timer that has come due. Neither
//   dispatches a posted message or input: DispatchMessage does.
#pragma once

#include "platform/messages/msg_types.h"

// hwnd null posts to the calling thread (a thread message, hwnd null in MSG).
// WM_COPYDATA cannot be posted (its payload lives only for a send).
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// For WM_COPYDATA the receiver gets a copy of the COPYDATASTRUCT and its
// payload, valid until its procedure returns.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Filters: hwnd null takes every message of the thread, (HWND)-1 only thread
// messages, a window only that window's; min and max both 0 take every
// number. WM_QUIT passes every filter. GetMessage waits; it returns 0 for
// WM_QUIT, -1 when the filter names no window of this thread, 1 otherwise.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);

// SendMessage that gives up waiting for another thread after `timeoutMs`:
// TRUE with *result set when the answer came, FALSE otherwise (the message
// is still handled later; its answer is dropped). `flags` (SMTO_) are
// accepted; a send is never aborted for a hung thread.
LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           DWORD_PTR* result);
// A send to a window of another thread that does not wait for it (to a
// window of the calling thread it is a SendMessage).
BOOL SendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// While a procedure handles a message sent from another thread: answers
// the sender now with `result`, so that it goes on (TRUE); FALSE when there
// is no such sender or it was answered already. InSendMessage tells whether
// the calling thread is handling a message sent from another thread.
BOOL ReplyMessage(LRESULT result);
BOOL InSendMessage();
// Waits until the queue holds something GetMessage would take.
BOOL WaitMessage();
// Waits until one event (waitAll: every event) is signalled, giving
// WAIT_OBJECT_0 + its index, or until the queue holds input, giving
// WAIT_OBJECT_0 + count; WAIT_TIMEOUT or WAIT_FAILED otherwise. Every kind
// of input wakes it, whatever `wakeMask` (QS_) says.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs, DWORD wakeMask);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);  // no keyboard translation: FALSE
// Calls the procedure of the message's window when it belongs to the calling
// thread; WM_TIMER with a timer procedure calls that procedure instead.
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);

// Names compare without regard to case; the same name gives the same number
// (0xC000 to 0xFFFF) in the whole process. An empty name gives 0.
UINT RegisterWindowMessage(const char* name);

// A timer belongs to the calling thread and to (hwnd, id); hwnd must be a
// window of the calling thread. With hwnd null the layer picks a new id
// unless `id` names an existing thread timer. Setting an existing timer
// again restarts it. Due periods that nobody collected merge into one
// WM_TIMER. KillTimer stops the timer at once: no WM_TIMER of it follows,
// not even one that was already due.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Ids of this layer (not the kernel's), never 0, not reused.
DWORD GetCurrentThreadId();

namespace plat {

// Lets another event loop pump the calling thread's queue: after this call
// the layer calls `hook(context)` whenever something arrives for the thread
// (a posted or sent message, quit, a timer coming due), from whichever
// thread caused it. The hook must return quickly and must not call this
// layer; it schedules a pump in its loop, which then calls PeekMessage with
// PM_REMOVE and DispatchMessage until nothing is left. The hook is also
// called once right after it is installed; calls may repeat, so the hook
// should fold them. A null hook removes it; once this returns, the
// old hook is not called any more.
using MessageQueueHook = void (*)(void* context);
void SetMessageQueueHook(MessageQueueHook hook, void* context);

// Lets the calling thread's other event source run whenever PeekMessage or
// GetMessage finds nothing waiting, before they look once more (the GUI
// thread's Qt events: repaints reach the screen, and the user's input comes
// back as messages in the queue). `poll(context, wait)` runs what that
// source has pending; with `wait` (GetMessage) it first waits until it has
// something, which whatever arrives for the thread gives it through the
// queue hook. It returns false when it cannot run now; GetMessage then
// waits on the queue alone. `done(context)` follows when the PeekMessage or
// GetMessage that polled returns. A poll is not started while one runs.
// Neither call may take posted messages or input out of the queue: only
// the caller retrieves them.
struct QueuePoller {
  bool (*poll)(void* context, bool wait) = nullptr;
  void (*done)(void* context) = nullptr;
  void* context = nullptr;
};
// An empty poller (poll null) removes it.
void SetQueuePoller(const QueuePoller& poller);

// The window needs painting: WM_PAINT waits in its thread's queue until it
// is taken (or the window is validated). Does nothing when it waits already.
void InvalidateWindowPaint(HWND hwnd);
void ValidateWindowPaint(HWND hwnd);

}  // namespace plat
