/*
 * Keeps the process-wide tables of window classes and windows, and builds creation, destruction,
 * text, style, relation and property calls on them. The tables live in Global() behind one mutex,
 * and functions ending in Locked expect the caller to hold it. Calls look a window up under the
 * lock, copy or change what they need, and send messages or run callbacks only after unlocking,
 * since a handler may call back in here or wait for another thread. One `parent` field holds the
 * parent of a WS_CHILD window and the owner of any other.
 */
#include "platform/messages/window.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <type_traits>

#include "platform/messages/message_queue.h"
#include "platform/messages/queue_state.h"

namespace plat::msgq {

// Ids below this are never handed out: small values look like other handles.
constexpr DWORD kFirstWindowId = 0x00010000;
// The most extra bytes a window class may ask for.
constexpr int kMaxWindowExtraBytes = 1024;

// The pointer is good only while the lock is held, as another thread may erase the window
// afterwards. Null, a value beyond 32 bits and an id that is not in the table all give nullptr.
Window* FindLocked(HWND hwnd) {
  const auto value = reinterpret_cast<std::uintptr_t>(hwnd);
  if (value == 0 || value > 0xFFFFFFFFu) return nullptr;
  auto& windows = Global().windows;
  auto it = windows.find(IdFromHwnd(hwnd));
  return it == windows.end() ? nullptr : &it->second;
}

// The form in which class names, titles and property names are compared. Null becomes the empty
// string. The inner cast matters because std::tolower is undefined for the negative values a plain
// char may hold.
std::string Fold(const char* text) {
  std::string folded = text ? text : "";
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// Removes the window together with its posted messages and timers, so that none of them is left
// for a handle that is gone. The release functions are only collected here; the caller runs them
// through RunReleases after unlocking. An unknown id changes nothing.
void EraseWindowLocked(DWORD id, Releases& releases) {
  State& s = Global();
  auto it = s.windows.find(id);
  if (it == s.windows.end()) return;
  const HWND hwnd = HwndFromId(id);
  Window& w = it->second;
  Queue& q = *w.queue;
  std::erase_if(q.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
  std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
  // The data pointers are copied out now because the erase below destroys the Window holding them.
  // Slots without data or without a release function are passed over.
  for (int slot = 0; slot < s.extensionSlotsUsed; ++slot)
    if (w.extensions[slot] && s.extensionReleases[slot])
      releases.push_back(Release{hwnd, s.extensionReleases[slot], w.extensions[slot]});
  s.windows.erase(it);
}

// Call this without the lock: the release functions are supplied from outside and may use the
// window calls themselves.
void RunReleases(const Releases& releases) {
  for (const Release& r : releases) r.release(r.hwnd, r.data);
}

}  // namespace plat::msgq

using namespace plat::msgq;

namespace {

DWORD AllocateWindowIdLocked(State& s) {
  // Ids count up through the whole 32-bit range before one comes back.
  DWORD id;
  do {
    // After 0xFFFFFFFF the counter wraps to 0 and is put back to kFirstWindowId. From then on an
    // id may still be in use, which is why the loop tries again.
    id = s.nextWindowId++;
    if (s.nextWindowId < kFirstWindowId) s.nextWindowId = kFirstWindowId;
  } while (s.windows.count(id));
  return id;
}

// Copies at most size - 1 characters, ends them with a null and returns the count without it.
// "hello" into a buffer of 4 gives "hel" and 3. With no buffer or no room nothing is written.
int CopyText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const int n = std::min(static_cast<int>(text.size()), size - 1);
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

// Reads a window's data under the lock; `fallback` when there is no window.
template <typename T, typename F>
T WithWindow(HWND hwnd, T fallback, F&& read) {
  // `read` runs with the lock held and gets the live window, so it may change it too, but it must
  // not send messages or call outside code.
  std::lock_guard lock(Global().mu);
  Window* w = FindLocked(hwnd);
  return w ? read(*w) : fallback;
}

// Applies `change` to the window's style; when it changed the bits in
// `mask`, sends `message` with `wParam`. Returns whether `mask` was set
// before (-1: no window).
int ChangeStyle(HWND hwnd, DWORD mask, bool set, UINT message, WPARAM wParam) {
  bool before;
  {
    std::lock_guard lock(Global().mu);
    Window* w = FindLocked(hwnd);
    if (!w) return -1;
    before = (w->style & mask) != 0;
    // The bits are already as wanted: nothing is written and no message goes out, though the
    // caller still learns the old state.
    if (before == set) return before;
    w->style = set ? (w->style | mask) : (w->style & ~mask);
  }
  if (message) SendMessage(hwnd, message, wParam, 0);
  return before;
}

// Sends WM_NCDESTROY, then removes the window and releases its extensions.
void FinishDestroy(HWND hwnd) {
  // The window is still in the table while it handles this, so its procedure can still reach its
  // text, properties and extensions. Erasing first would leave the message without a receiver.
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  Releases releases;
  {
    std::lock_guard lock(Global().mu);
    EraseWindowLocked(IdFromHwnd(hwnd), releases);
  }
  RunReleases(releases);
}

// The windows of (serial, window) pairs in creation order, or newest first.
std::vector<HWND> BySerial(std::vector<std::pair<std::uint64_t, HWND>> found, bool newestFirst) {
  // Sorted by serial rather than by id, since ids start again from the bottom after a wrap and
  // then no longer follow creation.
  std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
    return newestFirst ? a.first > b.first : a.first < b.first;
  });
  std::vector<HWND> out;
  out.reserve(found.size());
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

// The windows that `keep` accepts, in creation order or newest first; the
// caller holds the lock.
template <typename Keep>
std::vector<HWND> WindowsInOrderLocked(Keep keep, bool newestFirst) {
  std::vector<std::pair<std::uint64_t, HWND>> found;
  for (const auto& [id, w] : Global().windows)
    if (keep(w)) found.emplace_back(w.serial, HwndFromId(id));
  return BySerial(std::move(found), newestFirst);
}

// The windows of the calling thread whose parent (children) or owner (owned
// windows) `hwnd` is: children in creation order, owned windows newest
// first. Those of other threads lose their parent or owner.
std::vector<HWND> RelatedWindows(HWND hwnd, bool children, bool markDestroying) {
  std::shared_ptr<Queue> q = CurrentQueue();
  std::vector<std::pair<std::uint64_t, HWND>> found;
  {
    std::lock_guard lock(Global().mu);
    for (auto& [id, w] : Global().windows) {
      if (w.parent != hwnd || ((w.style & WS_CHILD) != 0) != children || w.destroying) continue;
      // DestroyWindow works only on the creating thread, so this window will outlive `hwnd`;
      // clearing the field keeps it from pointing at a handle that is about to go.
      if (w.queue != q) {
        w.parent = nullptr;
        continue;
      }
      // The mark makes DestroyWindow refuse a child that some handler tries to destroy midway, and
      // tells NcDestroyTree what to remove. Owned windows must stay unmarked, because they go
      // through DestroyWindow, which would turn them away.
      if (markDestroying) w.destroying = true;
      found.emplace_back(w.serial, HwndFromId(id));
    }
  }
  return BySerial(std::move(found), !children);
}

// WM_DESTROY to the window, then to its children and theirs, all of them
// still in place while any of them handles it.
void SendDestroyTree(HWND hwnd) {
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  // The children are looked up after the window's own handler has run, so a child that the handler
  // destroyed is not visited again.
  for (HWND child : RelatedWindows(hwnd, true, true)) SendDestroyTree(child);
}

// WM_NCDESTROY and removal, children before their parents.
void NcDestroyTree(HWND hwnd) {
  std::vector<HWND> children;
  {
    std::lock_guard lock(Global().mu);
    // Only children marked by SendDestroyTree are taken, so none is removed here that has not been
    // through the first pass. The list is copied out so that the lock is free while messages are
    // sent.
    children = WindowsInOrderLocked(
        [&](const Window& w) { return w.parent == hwnd && (w.style & WS_CHILD) && w.destroying; }, false);
  }
  for (HWND child : children) NcDestroyTree(child);
  FinishDestroy(hwnd);
}

// WM_PARENTNOTIFY (WM_CREATE) to the parent and on up, as long as the
// window passed to is a child without WS_EX_NOPARENTNOTIFY.
void NotifyParentsOfCreation(HWND child) {
  const LPARAM lParam = reinterpret_cast<LPARAM>(child);
  WORD id = 0;
  HWND hwnd = child;
  for (;;) {
    HWND parent = nullptr;
    bool goOn = false;
    {
      std::lock_guard lock(Global().mu);
      const Window* w = FindLocked(hwnd);
      // Each round looks the window up again, because the handler of the last round may have
      // destroyed or restyled it.
      if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
      // Taken from the new window once and kept on the way up: if window 8 is created under child
      // 7, the parent of 7 is told 8.
      if (hwnd == child) id = static_cast<WORD>(w->controlId);
      parent = w->parent;
      const Window* p = FindLocked(parent);
      goOn = p != nullptr;
    }
    if (!goOn) return;
    SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<WORD>(WM_CREATE), id), lParam);
    hwnd = parent;
  }
}

// Widens a field for GetWindowLongPtr. A DWORD goes through LONG so that its top bit becomes the
// sign: a style of 0x80000000 reads as -2147483648, not as a large positive number.
template <typename F>
LONG_PTR AsLongPtr(F value) {
  if constexpr (std::is_pointer_v<F>)
    return reinterpret_cast<LONG_PTR>(value);
  else if constexpr (std::is_same_v<F, DWORD>)
    return static_cast<LONG>(value);  // styles read as signed 32-bit values
  else
    return static_cast<LONG_PTR>(value);
}

// The way back from AsLongPtr. For a DWORD the cast keeps the low 32 bits, so a style that was
// read as negative is stored with the same bits as before.
template <typename F>
F FromLongPtr(LONG_PTR value) {
  if constexpr (std::is_pointer_v<F>)
    return reinterpret_cast<F>(value);
  else
    return static_cast<F>(value);
}

// Calls `fn` with the window field behind a writable window-long index.
template <typename Fn>
void VisitWindowLong(Window& w, int index, Fn&& fn) {
  // Reading and writing share this switch, so both know the same fields. For any other index `fn`
  // is not called and the caller's result stays 0. GWLP_HWNDPARENT is not among them;
  // GetWindowLongPtr answers it itself.
  switch (index) {
    case GWLP_USERDATA: fn(w.userData); break;
    case GWLP_WNDPROC: fn(w.proc); break;
    case GWLP_ID: fn(w.controlId); break;
    case GWLP_HINSTANCE: fn(w.instance); break;
    case GWL_STYLE: fn(w.style); break;
    case GWL_EXSTYLE: fn(w.exStyle); break;
    default: break;
  }
}

// The extra bytes at `offset` (0 when they lie outside the window's).
template <typename T>
T ReadExtraBytes(HWND hwnd, int offset) {
  return WithWindow(hwnd, T{0}, [&](Window& w) {
    T value{0};
    // The whole value has to fit. With 8 extra bytes a 4-byte LONG at offset 4 is read (4 + 4 =
    // 8), but at offset 6 it gives 0. The callers pass no negative offset, and memcpy copes with
    // unaligned ones.
    if (static_cast<std::size_t>(offset) + sizeof(T) <= w.extraBytes.size())
      std::memcpy(&value, w.extraBytes.data() + offset, sizeof(T));
    return value;
  });
}

// Stores `value` at `offset` of the extra bytes; returns what was there.
template <typename T>
T WriteExtraBytes(HWND hwnd, int offset, T value) {
  return WithWindow(hwnd, T{0}, [&](Window& w) {
    T old{0};
    if (static_cast<std::size_t>(offset) + sizeof(T) > w.extraBytes.size()) return old;
    std::memcpy(&old, w.extraBytes.data() + offset, sizeof(T));
    std::memcpy(w.extraBytes.data() + offset, &value, sizeof(T));
    return old;
  });
}

// Needs the lock although its name does not say so. Owned pop-ups count as top-level, since only
// WS_CHILD is tested.
std::vector<HWND> TopLevelNewestFirst() {
  return WindowsInOrderLocked([](const Window& w) { return !(w.style & WS_CHILD); }, true);
}

}  // namespace

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
  State& s = Global();
  std::string key = Fold(wc->lpszClassName);
  std::lock_guard lock(s.mu);
  // Names clash without regard to case. A counter of 0 means the atoms have run out; 0 is also the
  // failure result and so cannot be given to a class.
  if (s.classes.count(key) || s.nextClassAtom == 0) return 0;
  const ATOM atom = s.nextClassAtom++;
  // The count is bounded so that a wrong one cannot cost much memory.
  const int extra = std::clamp(wc->cbWndExtra, 0, kMaxWindowExtraBytes);
  s.classes.emplace(std::move(key),
                    WindowClass{wc->lpszClassName, wc->lpfnWndProc, wc->hInstance, wc->style, atom, extra, wc->hIcon});
  return atom;
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
  State& s = Global();
  const std::string key = Fold(className);
  std::lock_guard lock(s.mu);
  auto it = s.classes.find(key);
  if (it == s.classes.end()) return FALSE;
  // A class with a living window stays registered. Windows carry their own copy of the procedure,
  // but this keeps their class name resolvable.
  for (const auto& [id, w] : s.windows)
    if (Fold(w.className.c_str()) == key) return FALSE;
  s.classes.erase(it);
  return TRUE;
}

// Enters the window in the table under the lock, then sends WM_NCCREATE, WM_CREATE and WM_SIZE,
// for a child also WM_MOVE and the parent notices, and shows it last if asked. It fails before any
// message when the class is unknown or a given parent does not exist. The calling thread's queue
// becomes the window's, which ties its later destruction to this thread.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  std::shared_ptr<Queue> q = CurrentQueue();
  State& s = Global();
  const bool defaultSize = width == CW_USEDEFAULT;
  const int cx = defaultSize ? 0 : std::max(width, 0);
  const int cy = defaultSize ? 0 : std::max(height, 0);
  HWND hwnd;
  {
    std::lock_guard lock(s.mu);
    auto cls = s.classes.find(Fold(className));
    if (cls == s.classes.end()) return nullptr;
    if (parent && !FindLocked(parent)) return nullptr;
    const DWORD id = AllocateWindowIdLocked(s);
    Window& w = s.windows[id];
    w.queue = q;
    // The name as registered, not as spelled by the caller, so GetClassName gives the same text
    // for every window of the class.
    w.className = cls->second.name;
    w.proc = cls->second.proc;
    w.text = windowName ? windowName : "";
    w.parent = parent;
    // WS_VISIBLE is held back for ShowWindow at the end. Were it stored now, ChangeStyle would
    // find it already set and WM_SHOWWINDOW would never be sent.
    w.style = style & ~WS_VISIBLE;
    w.exStyle = exStyle;
    // For a child the menu argument is its control id; any other window starts with id 0.
    w.controlId = (style & WS_CHILD) ? static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(menu)) : 0;
    w.instance = instance;
    w.cx = cx;
    w.cy = cy;
    w.x = x == CW_USEDEFAULT ? 0 : x;
    w.y = x == CW_USEDEFAULT ? 0 : y;
    w.serial = s.nextSerial++;
    w.extraBytes.assign(static_cast<std::size_t>(cls->second.windowExtraBytes), 0);
    hwnd = HwndFromId(id);
  }
  CREATESTRUCT cs{param, instance, menu,       parent,    cy,     cx,
                  y,     x,        static_cast<LONG>(style), windowName, className, exStyle};
  // Refused this early, the window gets WM_NCDESTROY alone. A -1 from WM_CREATE below takes the
  // full DestroyWindow path, with WM_DESTROY first.
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    FinishDestroy(hwnd);
    return nullptr;
  }
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)));
  if (style & WS_CHILD) {
    const int left = x == CW_USEDEFAULT ? 0 : x;
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(left), static_cast<WORD>(y)));
    if (!(exStyle & WS_EX_NOPARENTNOTIFY)) NotifyParentsOfCreation(hwnd);
  }
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  // Any handler run above may have destroyed the window, so the handle is checked before it is
  // given out.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// Works in three stages: owned windows, then WM_DESTROY down the tree, then WM_NCDESTROY and
// removal from the bottom up. It returns FALSE for an unknown handle, for a window of another
// thread and for one already being destroyed, so a handler calling it again for the same window
// starts no second round.
BOOL DestroyWindow(HWND hwnd) {
  std::shared_ptr<Queue> q = CurrentQueue();
  State& s = Global();
  {
    std::lock_guard lock(s.mu);
    Window* w = FindLocked(hwnd);
    if (!w || w->queue != q || w->destroying) return FALSE;
    w->destroying = true;
  }
  // Windows it owns go first, newest first; one another thread owns cannot
  // be destroyed here: it loses its owner instead.
  for (HWND owned : RelatedWindows(hwnd, false, false)) DestroyWindow(owned);
  SendDestroyTree(hwnd);
  NcDestroyTree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return WithWindow(hwnd, FALSE, [](Window&) { return TRUE; }); }

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      // CreateWindowEx gives up on a zero, so a procedure that passes this message on needs a
      // non-zero answer from here.
      return TRUE;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      return WithWindow(hwnd, LRESULT{FALSE}, [&](Window& w) {
        w.text = text ? text : "";
        return LRESULT{TRUE};
      });
    }
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      const int size = static_cast<int>(wParam);
      return WithWindow(hwnd, LRESULT{0}, [&](Window& w) { return LRESULT{CopyText(w.text, buffer, size)}; });
    }
    case WM_GETTEXTLENGTH:
      return WithWindow(hwnd, LRESULT{0}, [](Window& w) { return static_cast<LRESULT>(w.text.size()); });
    default:
      return 0;
  }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

BOOL SetWindowText(HWND hwnd, const char* text) {
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// For a window of the calling thread the text comes from WM_GETTEXT, so its procedure may supply
// its own. For another thread's window the stored text is copied directly, so the caller never
// waits for that thread. The buffer is emptied first and holds "" if there is no such window.
int GetWindowText(HWND hwnd, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::shared_ptr<Queue> q = CurrentQueue();
  buffer[0] = '\0';
  bool own = false;
  const int copied = WithWindow(hwnd, 0, [&](Window& w) {
    own = w.queue == q;
    return own ? 0 : CopyText(w.text, buffer, size);
  });
  if (!own) return copied;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  std::shared_ptr<Queue> q = CurrentQueue();
  bool own = false;
  const int length = WithWindow(hwnd, 0, [&](Window& w) {
    own = w.queue == q;
    return static_cast<int>(w.text.size());
  });
  return own ? static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)) : length;
}

int GetClassName(HWND hwnd, char* buffer, int size) {
  return WithWindow(hwnd, 0, [&](Window& w) { return CopyText(w.className, buffer, size); });
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  if (index >= 0) return ReadExtraBytes<LONG_PTR>(hwnd, index);
  return WithWindow(hwnd, LONG_PTR{0}, [&](Window& w) {
    if (index == GWLP_HWNDPARENT) return reinterpret_cast<LONG_PTR>(w.parent);
    LONG_PTR value = 0;
    VisitWindowLong(w, index, [&](auto& field) { value = AsLongPtr(field); });
    return value;
  });
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  if (index >= 0) return WriteExtraBytes<LONG_PTR>(hwnd, index, value);
  return WithWindow(hwnd, LONG_PTR{0}, [&](Window& w) {
    LONG_PTR old = 0;
    VisitWindowLong(w, index, [&](auto& field) {
      old = AsLongPtr(field);
      // Here decltype(field) is a reference type; the reference has to go before FromLongPtr can
      // pick the right cast.
      field = FromLongPtr<std::remove_reference_t<decltype(field)>>(value);
    });
    return old;
  });
}

LONG GetWindowLong(HWND hwnd, int index) {
  // Extra bytes are read at LONG width here. Going through GetWindowLongPtr would ask for a wider
  // value where LONG_PTR is larger, and miss a LONG in the last bytes.
  if (index >= 0) return ReadExtraBytes<LONG>(hwnd, index);
  return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  if (index >= 0) return WriteExtraBytes<LONG>(hwnd, index, value);
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

HWND GetParent(HWND hwnd) { return WithWindow(hwnd, HWND{nullptr}, [](Window& w) { return w.parent; }); }

BOOL IsChild(HWND parent, HWND hwnd) {
  std::lock_guard lock(Global().mu);
  if (!FindLocked(parent)) return FALSE;
  // Climbs from `hwnd` until it meets `parent`. The climb stops at the first window without
  // WS_CHILD, so an owned pop-up does not count as a child of its owner.
  for (Window* w = FindLocked(hwnd); w && (w->style & WS_CHILD); w = FindLocked(w->parent))
    if (w->parent == parent) return TRUE;
  return FALSE;
}

HWND GetDlgItem(HWND parent, int controlId) {
  State& s = Global();
  std::lock_guard lock(s.mu);
  HWND found = nullptr;
  std::uint64_t serial = 0;
  for (const auto& [id, w] : s.windows) {
    if (!parent || w.parent != parent || w.controlId != controlId) continue;
    // When several windows share the id, the one created first wins, whatever order the table is
    // walked in.
    if (!found || w.serial < serial) {
      found = HwndFromId(id);
      serial = w.serial;
    }
  }
  return found;
}

int GetDlgCtrlID(HWND hwnd) {
  return WithWindow(hwnd, 0, [](Window& w) { return static_cast<int>(w.controlId); });
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  if (processId) *processId = static_cast<DWORD>(getpid());
  return WithWindow(hwnd, DWORD{0}, [](Window& w) { return w.queue->threadId; });
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  // ChangeStyle reports 1 only if WS_DISABLED was set before, so the result is TRUE for a window
  // that had been disabled; a missing window (-1) gives FALSE.
  return ChangeStyle(hwnd, WS_DISABLED, !enable, WM_ENABLE, enable ? TRUE : FALSE) == 1 ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  return WithWindow(hwnd, FALSE, [](Window& w) { return (w.style & WS_DISABLED) ? FALSE : TRUE; });
}

BOOL ShowWindow(HWND hwnd, int command) {
  const bool show = command != SW_HIDE;
  const BOOL wasVisible = ChangeStyle(hwnd, WS_VISIBLE, show, WM_SHOWWINDOW, show ? TRUE : FALSE) == 1 ? TRUE : FALSE;
  // The maximised state is kept as WS_MAXIMIZE; the window keeps its size
  // and is told of the state change with WM_SIZE.
  const bool maximise = command == SW_SHOWMAXIMIZED;
  const bool restore = command == SW_SHOWNORMAL || command == SW_RESTORE || command == SW_MINIMIZE ||
                       command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
  if (maximise || restore) {
    RECT client{};
    GetClientRect(hwnd, &client);
    const LPARAM size = MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom));
    // WM_SIZE follows only a real change: maximising needs the bit to have been clear (0),
    // restoring needs it to have been set (1). Maximising twice therefore sends one message, and
    // -1 for a missing window matches neither.
    if (ChangeStyle(hwnd, WS_MAXIMIZE, maximise, 0, 0) == (maximise ? 0 : 1))
      SendMessage(hwnd, WM_SIZE, maximise ? SIZE_MAXIMIZED : SIZE_RESTORED, size);
  }
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
  std::lock_guard lock(Global().mu);
  Window* w = FindLocked(hwnd);
  if (!w) return FALSE;
  // A child shows only if every window up to its top-level one has WS_VISIBLE. The climb ends
  // there, so whether an owner is visible plays no part.
  for (;;) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!(w->style & WS_CHILD)) return TRUE;
    w = FindLocked(w->parent);
    if (!w) return TRUE;
  }
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  return WithWindow(hwnd, FALSE, [&](Window& w) {
    *rect = RECT{0, 0, w.cx, w.cy};
    return TRUE;
  });
}

BOOL SetClientSize(HWND hwnd, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  bool changed = false;
  {
    std::lock_guard lock(Global().mu);
    Window* w = FindLocked(hwnd);
    if (!w) return FALSE;
    changed = w->cx != width || w->cy != height;
    w->cx = width;
    w->cy = height;
  }
  // The message holds only the low 16 bits of each side, while GetClientRect returns the full
  // values. Setting the same size again sends nothing.
  if (changed)
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
  return TRUE;
}

// A null argument matches anything, while an empty title matches only windows without text. Among
// several matches the newest wins. The stored text is compared, so no window procedure is asked.
HWND FindWindow(const char* className, const char* windowName) {
  const std::string cls = Fold(className);
  const std::string title = Fold(windowName);
  std::lock_guard lock(Global().mu);
  for (HWND hwnd : TopLevelNewestFirst()) {
    // Not null, because the handle was read from the table under the lock still held here.
    const Window& w = *FindLocked(hwnd);
    if (className && Fold(w.className.c_str()) != cls) continue;
    if (windowName && Fold(w.text.c_str()) != title) continue;
    return hwnd;
  }
  return nullptr;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
  if (!callback) return FALSE;
  std::vector<HWND> windows;
  {
    std::lock_guard lock(Global().mu);
    windows = TopLevelNewestFirst();
  }
  // The callback runs unlocked on a copied list, so it may create or destroy windows. Those
  // destroyed meanwhile are skipped, new ones are not seen, and the first FALSE ends the walk.
  for (HWND hwnd : windows)
    if (IsWindow(hwnd) && !callback(hwnd, lParam)) return FALSE;
  return TRUE;
}

namespace {

std::vector<HWND> ChildrenInOrderLocked(HWND parent) {
  return WindowsInOrderLocked([&](const Window& w) { return (w.style & WS_CHILD) && w.parent == parent; }, false);
}

// The siblings of `hwnd` in GetWindow order; `hwnd` is among them.
std::vector<HWND> SiblingsLocked(const Window& w) {
  return (w.style & WS_CHILD) ? ChildrenInOrderLocked(w.parent) : TopLevelNewestFirst();
}

// Puts each child straight before its own descendants: a with child a1, then b, gives a, a1, b.
void AddDescendantsLocked(HWND parent, std::vector<HWND>& out) {
  for (HWND child : ChildrenInOrderLocked(parent)) {
    out.push_back(child);
    AddDescendantsLocked(child, out);
  }
}

}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam) {
  if (!callback) return FALSE;
  std::vector<HWND> windows;
  {
    std::lock_guard lock(Global().mu);
    if (!FindLocked(parent)) return FALSE;
    AddDescendantsLocked(parent, windows);
  }
  for (HWND hwnd : windows)
    if (IsWindow(hwnd) && !callback(hwnd, lParam)) return FALSE;
  return TRUE;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  std::lock_guard lock(Global().mu);
  const Window* w = FindLocked(hwnd);
  if (!w) return nullptr;
  if (relation == GW_CHILD) {
    const std::vector<HWND> children = ChildrenInOrderLocked(hwnd);
    return children.empty() ? nullptr : children.front();
  }
  if (relation == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->parent;
  const std::vector<HWND> siblings = SiblingsLocked(*w);
  // Always found, since the list is built under the same lock and by the same test that places
  // `hwnd` in it; `siblings` is thus never empty either.
  const auto at = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return at + 1 < siblings.end() ? *(at + 1) : nullptr;
    case GW_HWNDPREV: return at != siblings.begin() ? *(at - 1) : nullptr;
    default: return nullptr;
  }
}

// Changes the link alone: WS_CHILD stays as it is, so for a top-level window `newParent` becomes
// the owner. A null `newParent` detaches. The result is nullptr on refusal, but also when there
// was no parent before.
HWND SetParent(HWND child, HWND newParent) {
  std::lock_guard lock(Global().mu);
  Window* w = FindLocked(child);
  if (!w || (newParent && !FindLocked(newParent)) || newParent == child) return nullptr;
  // A window cannot go under one of its own children.
  for (Window* p = FindLocked(newParent); p; p = FindLocked(p->parent))
    if (p == w) return nullptr;
  HWND old = w->parent;
  w->parent = newParent;
  return old;
}

BOOL SetProp(HWND hwnd, const char* name, HANDLE data) {
  // Without an empty name in the table, GetProp and RemoveProp find nothing for null, which Fold
  // turns into "".
  if (!name || !*name) return FALSE;
  return WithWindow(hwnd, FALSE, [&](Window& w) {
    w.properties[Fold(name)] = data;
    return TRUE;
  });
}

HANDLE GetProp(HWND hwnd, const char* name) {
  return WithWindow(hwnd, HANDLE{nullptr}, [&](Window& w) {
    auto it = w.properties.find(Fold(name));
    return it == w.properties.end() ? HANDLE{nullptr} : it->second;
  });
}

HANDLE RemoveProp(HWND hwnd, const char* name) {
  return WithWindow(hwnd, HANDLE{nullptr}, [&](Window& w) {
    auto it = w.properties.find(Fold(name));
    if (it == w.properties.end()) return HANDLE{nullptr};
    HANDLE data = it->second;
    w.properties.erase(it);
    return data;
  });
}

namespace plat {

// Hands out slot numbers from 0 up and -1 once all are taken; slots are not given back. The
// release function belongs to the slot and serves every window that stores data there.
int RegisterWindowExtension(WindowExtensionRelease release) {
  State& s = Global();
  std::lock_guard lock(s.mu);
  if (s.extensionSlotsUsed >= kExtensionSlots) return -1;
  s.extensionReleases[s.extensionSlotsUsed] = release;
  return s.extensionSlotsUsed++;
}

BOOL SetWindowExtension(HWND hwnd, int slot, void* data) {
  if (slot < 0 || slot >= kExtensionSlots) return FALSE;
  return WithWindow(hwnd, FALSE, [&](Window& w) {
    // A pointer already in the slot is overwritten without its release function being called; that
    // function runs for whatever the slot holds when the window is erased.
    w.extensions[slot] = data;
    return TRUE;
  });
}

void* GetWindowExtension(HWND hwnd, int slot) {
  if (slot < 0 || slot >= kExtensionSlots) return nullptr;
  return WithWindow(hwnd, static_cast<void*>(nullptr), [&](Window& w) { return w.extensions[slot]; });
}

// Gives the position stored by CreateWindowEx, where CW_USEDEFAULT for x turns both coordinates
// into 0. `position` is left alone when there is no such window.
BOOL GetCreationPosition(HWND hwnd, POINT* position) {
  if (!position) return FALSE;
  return WithWindow(hwnd, FALSE, [&](Window& w) {
    *position = POINT{w.x, w.y};
    return TRUE;
  });
}

}  // namespace plat
