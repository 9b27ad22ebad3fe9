// Events: manual or automatic reset, optionally named within the process.
//
// Creating a name that is still open gives a new handle to the same event in
// its current state (the reset mode and initial state given are ignored).
// The name is freed when its last handle is closed.
#pragma once

#include "platform/base/win_types.h"

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

inline constexpr DWORD SYNCHRONIZE = 0x00100000;
inline constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
inline constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;

// Returns null on failure. `security` is not used.
HANDLE CreateEvent(void* security, BOOL manualReset, BOOL initialState, const char* name);
// Null when no event of that name is open.
HANDLE OpenEvent(DWORD access, BOOL inheritHandle, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// WAIT_OBJECT_0 when signalled (an automatic-reset event is reset by the
// wait it releases), WAIT_TIMEOUT, or WAIT_FAILED for a handle that is not
// an open event.
DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs);
BOOL CloseHandle(HANDLE handle);
