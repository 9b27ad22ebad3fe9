// Progress slots, message spinning and the cancel test.
#include "gis/core/progress.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "gis/core/escape.h"
#include "gis/core/library_state.h"
#include "platform/messages/message_queue.h"

namespace {

// Progress-bar and status-bar messages.
constexpr UINT kProgressSetRange = WM_USER + 1;
constexpr UINT kProgressSetPos = WM_USER + 2;
constexpr UINT kProgressSetStep = WM_USER + 4;
// Same number as kProgressSetRange: messages from WM_USER up take their meaning from the receiving
// window's class, so each constant must go only to its own kind of window.
constexpr UINT kStatusSetText = WM_USER + 1;

constexpr int kSlots = 10;

struct PrcntSlot {
  HWND status;
  HWND progress;
  int status_part;  // < 0: the status window is a plain window
  // -1 after SetPrcntHandles, so that a first PCT_LONG of 0 percent still reaches the bar.
  int last_percent;
  // Kept as a fraction of a percent, so that the rounding of single steps does not add up.
  double accumulated;
  double per_step;
};

PrcntSlot g_slots[kSlots] = {};
std::atomic<unsigned char> g_spin_flag{0};
std::atomic<krv::ImageEscapeByteFn> g_image_escape{nullptr};

PrcntSlot* SlotOf(int number) { return number >= 1 && number <= kSlots ? &g_slots[number - 1] : nullptr; }

LPARAM TextParam(const char* text) { return reinterpret_cast<LPARAM>(text != nullptr ? text : ""); }

void ShowStatusText(const PrcntSlot& slot, bool as_part, const char* text) {
  if (slot.status == nullptr) return;
  if (as_part) {
    SendMessage(slot.status, kStatusSetText, static_cast<WPARAM>(slot.status_part), TextParam(text));
  } else {
    SendMessage(slot.status, WM_SETTEXT, 0, TextParam(text));
  }
}

void ResetBar(const PrcntSlot& slot) {
  SendMessage(slot.progress, kProgressSetRange, 0, MAKELPARAM(0, 100));
  SendMessage(slot.progress, kProgressSetStep, 1, 0);
  SendMessage(slot.progress, kProgressSetPos, 0, 0);
}

// Dispatches waiting messages, at most `limit` of them (< 0: all). -1 when
// the quit message came; it is posted again for the host's own loop.
int Spin(int limit) {
  // With spinning off the queue is not even looked at, so a waiting quit message goes unnoticed
  // here.
  if (g_spin_flag.load() == 0) return 0;
  MSG msg;
  for (int n = 0; limit < 0 || n < limit; ++n) {
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) break;
    if (msg.message == WM_QUIT) {
      PostQuitMessage(0);
      return -1;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}

}  // namespace

namespace krv {
void SetImageEscapeByteFn(ImageEscapeByteFn fn) { g_image_escape.store(fn); }
}  // namespace krv

extern "C" {

KRV_API void SetPrcntHandles(int slot, HWND status, HWND progress, int status_part) {
  PrcntSlot* s = SlotOf(slot);
  if (s == nullptr) return;
  *s = PrcntSlot{status, progress, status_part, -1, 0.0, 0.0};
}

KRV_API int PRCENT(int slot, int first, int last, int step, const char* text) {
  PrcntSlot* s = SlotOf(slot == 0 ? 1 : std::abs(slot));
  if (s == nullptr || s->progress == nullptr) return 0;
  if (slot > 0) {
    s->accumulated += s->per_step;
    // Rounds to the nearest percent: with a per_step of 33.33 the bar shows 33, 67 and 100. The
    // clamp below holds it at 100 when more calls come than were planned.
    double pos = s->accumulated + 0.5;
    pos = pos < 0.0 ? 0.0 : (pos > 100.0 ? 100.0 : pos);
    s->last_percent = static_cast<int>(pos);
    SendMessage(s->progress, kProgressSetPos, static_cast<WPARAM>(s->last_percent), 0);
    return 0;
  }
  ShowStatusText(*s, s->status_part > 0, text);
  ResetBar(*s);
  // One call per `step` items, the last one possibly short; at least one.
  const long long items = std::llabs(static_cast<long long>(last) - first) + 1;
  const long long per_call = step > 0 ? step : 1;
  // Rounds up: items 1 to 10 with step 4 give (10 + 3) / 4 = 3 calls of 33.33 percent each.
  const long long calls = std::max(1LL, (items + per_call - 1) / per_call);
  s->per_step = 100.0 / static_cast<double>(calls);
  s->accumulated = 0.0;
  // The result can be dropped, because Spin posts a quit message again and a later STOPIT finds it
  // while spinning is on.
  SPIN_ALL();
  return 0;
}

KRV_API int PCT_LONG(int slot, int percent, const char* text) {
  PrcntSlot* s = SlotOf(std::abs(slot));
  if (s == nullptr || s->progress == nullptr) return 0;
  if (percent < 0) {
    ShowStatusText(*s, s->status_part >= 0, text);
    ResetBar(*s);
    s->last_percent = 0;
    SPIN_ALL();
    return 0;
  }
  // Spares the bar repeated messages when a loop reports the same percentage many times.
  if (percent == s->last_percent) return 0;
  s->last_percent = percent > 100 ? 100 : percent;
  SendMessage(s->progress, kProgressSetPos, static_cast<WPARAM>(s->last_percent), 0);
  return 0;
}

KRV_API int SPIN_ALL() { return Spin(-1); }

KRV_API int SPIN_MSG() { return Spin(1); }

// Only the low byte counts, so 256 switches spinning off.
KRV_API int SPIN_MSG_ON(int on) { return g_spin_flag.exchange(static_cast<unsigned char>(on & 0xFF)); }

KRV_API int STOPIT(IMAGE_CONTEXT* ctx) {
  // Messages are dispatched before the flags are tested, so a cancel set by one of their handlers
  // is noticed in this same call.
  if (g_spin_flag.load() != 0 && SPIN_ALL() == -1) return -1;
  if (krv::EscapeFlag().load() != 0) return -2;
  if (ctx != nullptr) {
    // Loaded once, so the pointer tested is the one called even if another is installed meanwhile.
    if (const krv::ImageEscapeByteFn fn = g_image_escape.load()) {
      unsigned char* escape = fn(ctx);
      if (escape != nullptr && *escape != 0) {
        *escape = 0;
        return -2;
      }
    }
  }
  return 0;
}

}  // extern "C"

CSpin_Msg::CSpin_Msg(int on) : m_previous(SPIN_MSG_ON(on)) {}

CSpin_Msg::~CSpin_Msg() {
  // Also ends the request for enclosing scopes: an outer loop learns of the cancel from the -2
  // handed back to it, not from the flag.
  GIS_Escape(0);
  SPIN_MSG_ON(m_previous);
}
