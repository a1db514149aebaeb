#pragma once
#include <cstdint>
#include <optional>

#include "Utility/Time.h"

// Milliseconds since the clock was made, from the monotonic high-resolution counter.
// Its fields never change after creation, so every thread reads it without a lock.
class LocalClock {
 public:
  LocalClock(std::uint64_t ui64Frequency, std::uint64_t ui64Start)
      : m_ui64TicksPerMs(ui64Frequency / 1000), m_ui64Start(ui64Start) {}

  static LocalClock* GetInstance();
  static void ReleaseInstance();

  Time GetTime() const;
  static Time Now() { return GetInstance()->GetTime(); }
  Time GetTimeAt(std::uint64_t ui64Counter) const { return Time((ui64Counter - m_ui64Start) / m_ui64TicksPerMs); }
  std::uint64_t GetTicksPerMs() const { return m_ui64TicksPerMs; }

  static std::uint64_t ReadCounter();
  static std::uint64_t CounterFrequency();

  // Tests hold every clock's time where they choose (milliseconds), or let it run on the counter again
  // with none. Any thread may read the clock meanwhile.
  static void SetTestTime(std::optional<Time> tTime);

 private:
  const std::uint64_t m_ui64TicksPerMs;
  const std::uint64_t m_ui64Start;
};
