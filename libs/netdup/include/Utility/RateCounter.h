#pragma once
#include <atomic>
#include <cstdint>

#include "Utility/SampledCounter.h"

// A counter measured per sampling period: what was added since the last sampling becomes the current value,
// with minimum, maximum, average and total over the samplings. Added to from the transports' threads and
// sampled on the scheduler's without a lock: each value is atomic, and a sampling that meets an addition
// only blurs a statistic.
class RateCounter : public SampledCounter {
 public:
  enum ValueKind : std::uint32_t { CURRENT = 1, AVERAGE = 2, MINIMUM = 3, MAXIMUM = 4, TOTAL = 5 };

  explicit RateCounter(const char* szName = nullptr, std::uint32_t ulTraceMask = 0);

  // Closes one sampling period.
  void Sample() override;
  // Traces when the level shares a bit with the trace mask.
  void Trace(std::uint32_t ulLevel) override;
  // To what the next sampling takes.
  void Add(std::uint32_t ulCount) override { m_ulAccumulator.fetch_add(ulCount, std::memory_order_relaxed); }
  // One less on the current value (a packet counted as lost arrived after all), never below 0; it counts as
  // a sampling of the new value.
  void Decrement();
  // Accumulator, average, total and samplings to 0; the current value and its bounds stay.
  void Reset();

  std::uint32_t GetValue(ValueKind eKind) const;

 private:
  std::atomic<std::uint32_t> m_ulAccumulator{0};
  std::atomic<std::uint32_t> m_ulAverage{0};
  std::atomic<std::uint32_t> m_ulTotal{0};
};
