#pragma once
#include <compare>
#include <cstdint>

// A signed number of milliseconds: differences and offsets of times.
typedef std::int64_t TimeInterval;

// A point in time: unsigned milliseconds of the local clock (or of the cluster clock).
class Time {
 public:
  Time() = default;
  Time(std::uint64_t ui64Value) : m_ui64Value(ui64Value) {}

  std::uint64_t GetUInt64() const { return m_ui64Value; }
  void SetUInt64(std::uint64_t ui64Value) { m_ui64Value = ui64Value; }

  friend bool operator==(Time t1, Time t2) { return t1.m_ui64Value == t2.m_ui64Value; }
  friend auto operator<=>(Time t1, Time t2) { return t1.m_ui64Value <=> t2.m_ui64Value; }

  friend TimeInterval operator-(Time t1, Time t2) { return static_cast<TimeInterval>(t1.m_ui64Value - t2.m_ui64Value); }

  // Offsets wrap below 0 after a failed check.
  Time operator+(std::int32_t tiTime) const;
  Time operator-(std::int32_t tiTime) const;
  Time operator+(std::int64_t tiTime) const;
  Time operator-(std::int64_t tiTime) const;
  Time& operator+=(std::int64_t tiTime) { return *this = *this + tiTime; }
  Time& operator-=(std::int64_t tiTime) { return *this = *this - tiTime; }

  // The time multiplied by a real factor, exact to the millisecond over the whole 64-bit range.
  Time Scale(double dFactor) const;

 private:
  Time Multiply(double dFactor) const;
  Time Divide(double dDivisor) const;

  std::uint64_t m_ui64Value = 0;
};
