#pragma once

namespace gfx {

// One line to the debug log, printf-style; nothing is formatted while the log is off.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gfx
