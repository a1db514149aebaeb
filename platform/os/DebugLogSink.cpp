/*
 * Keeps one process-wide log sink under a mutex, mirrored by an atomic flag so that the enabled
 * check takes no lock.
 */
#include "os/DebugLogSink.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace os {
namespace {
std::mutex gSinkMutex;
DebugLogSink gSink;
std::atomic<bool> gHasSink{false};
#ifdef SV_DEBUG_LOG
constexpr bool kToStderr = true;
#else
constexpr bool kToStderr = false;
#endif
}  // namespace

DebugLogSink SetDebugLogSink(DebugLogSink sink) {
  std::lock_guard lock(gSinkMutex);
  DebugLogSink old = std::move(gSink);
  gSink = std::move(sink);
  gHasSink.store(static_cast<bool>(gSink));
  return old;
}

bool DebugLogEnabled() { return kToStderr || gHasSink.load(std::memory_order_relaxed); }

void EmitDebugLog(std::string_view line) {
  std::lock_guard lock(gSinkMutex);
  // The sink runs with the mutex held, so calls never overlap; it must not call EmitDebugLog or
  // SetDebugLogSink itself.
  if (gSink) gSink(line);
  if (kToStderr) {
    std::string text(line);
    if (text.empty() || text.back() != '\n') text += '\n';
    std::fputs(text.c_str(), stderr);
  }
}

}  // namespace os
