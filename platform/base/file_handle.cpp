/*
 * Unwraps the descriptor from a handle and passes it to close(2).
 */
#include "platform/base/file_handle.h"

#include <unistd.h>

namespace plat {

int CloseFileHandle(HANDLE h) { return ::close(FdFromHandle(h)); }

}  // namespace plat
