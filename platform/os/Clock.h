#pragma once
#include <cstdint>
#include <optional>

namespace os {

// The high-resolution counter that the game's millisecond clock is built on.
// Ticks come from a monotonic clock; their rate never changes while the process runs.
int64_t CounterFrequency();
int64_t ReadCounter();

// Test seam: while set, ReadCounter returns the given time (in milliseconds, turned into ticks)
// instead of the real clock. Any thread may read the counter meanwhile.
void SetFakeTimeMs(std::optional<uint64_t> ms);

}  // namespace os
