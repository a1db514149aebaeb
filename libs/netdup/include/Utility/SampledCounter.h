#pragma once
#include <atomic>
#include <cstdint>

// A named figure that the counter manager samples once a second beside the others and traces on request:
// its value, with the lowest and highest it took. Counted by the thread that owns its subject and read by
// the manager's without a lock, so each figure is atomic.
class SampledCounter {
 public:
  static constexpr std::uint32_t NAME_SIZE = 80;

  explicit SampledCounter(const char* szName = nullptr, std::uint32_t ulTraceMask = 0);
  virtual ~SampledCounter() = default;
  SampledCounter(const SampledCounter&) = delete;
  SampledCounter& operator=(const SampledCounter&) = delete;

  // Closes one sampling period: here only counted.
  virtual void Sample();
  // Samples, then traces the value and its bounds when the level shares a bit with the trace mask.
  virtual void Trace(std::uint32_t ulLevel);
  // Adds to the value, which raises the maximum.
  virtual void Add(std::uint32_t ulCount);
  void Increment() { Add(1); }

  const char* GetName() const { return m_szName; }
  std::uint32_t GetCurrent() const { return m_ulCurrent; }
  std::uint32_t GetMinimum() const { return m_ulMinimum; }
  std::uint32_t GetMaximum() const { return m_ulMaximum; }
  std::uint32_t GetSamplings() const { return m_ulSamplings; }

 protected:
  // Traces the line of a counter when the level shares a bit with the trace mask.
  bool Traces(std::uint32_t ulLevel) const { return (ulLevel & m_ulTraceMask) != 0; }
  // The value becomes ulValue: the first sampling sets the minimum to it, later ones widen it; the maximum
  // only ever rises.
  void SetBounds(std::uint32_t ulValue, bool bFirst);

  char m_szName[NAME_SIZE];
  std::uint32_t m_ulTraceMask;
  std::atomic<std::uint32_t> m_ulCurrent{0};
  std::atomic<std::uint32_t> m_ulMinimum{0};
  std::atomic<std::uint32_t> m_ulMaximum{0};
  std::atomic<std::uint32_t> m_ulSamplings{0};
};
