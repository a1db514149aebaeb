#pragma once
#include <atomic>
#include <cstdint>

// A counter measured per sampling period: what was added since the last sampling becomes the current value,
// with minimum, maximum, average and total over the samplings. Added to from the transports' threads and
// sampled on the scheduler's without a lock: each value is atomic, and a sampling that meets an addition
// only blurs a statistic.
class RateCounter {
 public:
  static constexpr std::uint32_t NAME_SIZE = 80;
  enum ValueKind : std::uint32_t { CURRENT = 1, AVERAGE = 2, MINIMUM = 3, MAXIMUM = 4, TOTAL = 5 };

  explicit RateCounter(const char* szName = nullptr, std::uint32_t ulTraceMask = 0);
  virtual ~RateCounter() = default;

  // Closes one sampling period.
  virtual void Sample();
  // Traces when the level shares a bit with the trace mask.
  virtual void Trace(std::uint32_t ulLevel);
  void Add(std::uint32_t ulCount) { m_ulAccumulator.fetch_add(ulCount, std::memory_order_relaxed); }
  // One less (a packet counted as lost arrived after all): from what was added since the last sampling,
  // else from the current value, never below 0.
  void Decrement();
  // Accumulator, average, total and samplings to 0.
  void Reset();

  const char* GetName() const { return m_szName; }
  std::uint32_t GetValue(ValueKind eKind) const;
  std::uint32_t GetCurrent() const { return m_ulCurrent; }
  std::uint32_t GetSamplings() const { return m_ulSamplings; }

 private:
  void UpdateBounds(std::uint32_t ulValue);

  char m_szName[NAME_SIZE];
  std::uint32_t m_ulTraceMask;
  std::atomic<std::uint32_t> m_ulAccumulator{0};
  std::atomic<std::uint32_t> m_ulCurrent{0};
  std::atomic<std::uint32_t> m_ulMinimum{0};
  std::atomic<std::uint32_t> m_ulMaximum{0};
  std::atomic<std::uint32_t> m_ulAverage{0};
  std::atomic<std::uint32_t> m_ulTotal{0};
  std::atomic<std::uint32_t> m_ulSamplings{0};
};
