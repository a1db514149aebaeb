#pragma once
#include <functional>
#include <string_view>

namespace os {

// Where debug-log lines go. Nothing is written unless a sink is installed, or the build
// enables the log (then lines go to standard error). Any thread may log.
using DebugLogSink = std::function<void(std::string_view line)>;

// Installs a sink (an empty function removes it) and returns the previous one.
DebugLogSink SetDebugLogSink(DebugLogSink sink);

// True when a logged line would go anywhere; callers skip formatting otherwise.
bool DebugLogEnabled();

void EmitDebugLog(std::string_view line);

}  // namespace os
