// Trace output: the stand-in for the debugger output (OutputDebugString).
//
// Traces are dropped unless enabled: by the environment variable KRV_TRACE
// (any value but "" or "0"; read once, at the first trace) they go to
// standard error; a sink installed with SetTraceSink (tests) receives them
// whatever the environment says.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/base/numbers.h"

void OutputDebugString(const char* text);

namespace plat {

// printf-style trace, formatted in the C locale.
void Trace(const char* format, ...) KRV_PRINTF_FORMAT(1, 2);
bool TraceEnabled();

using TraceSink = std::function<void(std::string_view text)>;
// Installs a sink (an empty function removes it); returns the previous one.
TraceSink SetTraceSink(TraceSink sink);

// Installs a sink that collects the traces for one scope.
class ScopedTraceCapture {
 public:
  ScopedTraceCapture();
  ~ScopedTraceCapture();
  ScopedTraceCapture(const ScopedTraceCapture&) = delete;
  ScopedTraceCapture& operator=(const ScopedTraceCapture&) = delete;
  std::string text() const;

 private:
  struct State;
  State* state_;
  TraceSink previous_;
};

}  // namespace plat
