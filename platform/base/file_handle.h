// File handles on descriptors.
//
// A file HANDLE of the suite's exported interfaces carries an open file
// descriptor in its value; INVALID_HANDLE_VALUE (win_types.h) stands for
// none. The handle does not own the descriptor: whoever opened it closes it.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"

namespace plat {

inline HANDLE HandleFromFd(int fd) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd)); }
inline int FdFromHandle(HANDLE h) { return static_cast<int>(reinterpret_cast<std::intptr_t>(h)); }
// Closes the descriptor behind the handle; 0 or -1.
int CloseFileHandle(HANDLE h);

}  // namespace plat
