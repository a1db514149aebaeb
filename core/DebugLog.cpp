/*
 * Formats debug messages and hands them to the platform's log sink. Each printing function first
 * asks whether logging is enabled, so a silent log costs no formatting.
 */
#include "core/DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "os/DebugLogSink.h"

namespace {
void EmitFormatted(const char* format, va_list args) {
  if (!format) return;
  char line[1024];
  // Text beyond 1023 characters is cut off.
  std::vsnprintf(line, sizeof line, format, args);
  os::EmitDebugLog(line);
}
}  // namespace

void DebugLogInit() {}

void DebugPrintf(const char* format, ...) {
  if (!os::DebugLogEnabled()) return;
  va_list args;
  va_start(args, format);
  EmitFormatted(format, args);
  va_end(args);
}

void DebugTrace(const char* format, ...) {
  if (!os::DebugLogEnabled()) return;
  va_list args;
  va_start(args, format);
  EmitFormatted(format, args);
  va_end(args);
}

// Shows no box: caption and text become one log line, the flags are ignored and null counts as
// empty.
void DebugMessageBox(const char* caption, const char* text, unsigned) {
  if (!os::DebugLogEnabled()) return;
  os::EmitDebugLog(std::string(caption ? caption : "") + ": " + (text ? text : ""));
}

void DebugErrorWithName(const char* caption, const char* text) { DebugMessageBox(caption, text, 0); }
