/*
 * Sends trace text to an installed sink or, if there is none, to standard error when the
 * environment allows it. Trace formats its text and OutputDebugString passes it on as it is; both
 * end in Emit, which picks the target under one global mutex. ScopedTraceCapture swaps in its own
 * sink and puts the previous one back, so nested captures must end in reverse order.
 */
#include "platform/base/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace plat {
namespace {

std::mutex g_traceMutex;
TraceSink& Sink() {
  static auto* sink = new TraceSink;  // never destroyed: traces may come late
  return *sink;
}

bool EnvEnabled() {
  static const bool enabled = [] {
    const char* v = std::getenv("KRV_TRACE");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return enabled;
}

void Emit(std::string_view text) {
  std::lock_guard lock(g_traceMutex);
  if (Sink()) {
    // The sink runs with the mutex held, which is not recursive, so a sink must not trace or
    // change sinks itself.
    Sink()(text);
    return;
  }
  if (EnvEnabled()) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace

bool TraceEnabled() {
  std::lock_guard lock(g_traceMutex);
  return static_cast<bool>(Sink()) || EnvEnabled();
}

TraceSink SetTraceSink(TraceSink sink) {
  std::lock_guard lock(g_traceMutex);
  TraceSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}

void Trace(const char* format, ...) {
  if (!TraceEnabled()) return;
  va_list args;
  va_start(args, format);
  std::string text = VFormatC(format, args);
  va_end(args);
  Emit(text);
}

struct ScopedTraceCapture::State {
  std::mutex mutex;
  std::string text;
};

ScopedTraceCapture::ScopedTraceCapture() : state_(new State) {
  State* s = state_;
  previous_ = SetTraceSink([s](std::string_view text) {
    std::lock_guard lock(s->mutex);
    s->text.append(text);
  });
}

ScopedTraceCapture::~ScopedTraceCapture() {
  // The sink goes first: once this returns, no Emit can still be writing to the state deleted
  // next.
  SetTraceSink(std::move(previous_));
  delete state_;
}

std::string ScopedTraceCapture::text() const {
  std::lock_guard lock(state_->mutex);
  return state_->text;
}

}  // namespace plat

void OutputDebugString(const char* text) {
  if (text) plat::Emit(text);
}
