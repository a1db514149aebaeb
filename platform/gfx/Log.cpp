/*
 * Formats into a 512-byte buffer, so a message is cut after 511 characters, and passes it on.
 */
#include "gfx/Log.h"

#include <cstdarg>
#include <cstdio>

#include "os/DebugLogSink.h"

namespace gfx {

void Log(const char* format, ...) {
  if (!os::DebugLogEnabled()) return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  os::EmitDebugLog(line);
}

}  // namespace gfx
