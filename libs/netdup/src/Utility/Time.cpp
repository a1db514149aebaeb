#include "Utility/Time.h"

#include <cmath>

#include "Utility/SystemCheck.h"

Time Time::operator+(std::int32_t tiTime) const {
  SYSTEMCHECK(tiTime >= 0 || m_ui64Value >= std::uint64_t(-std::int64_t(tiTime)), "m_ui64Value>=-tiTime");
  return Time(m_ui64Value + std::uint64_t(std::int64_t(tiTime)));
}

Time Time::operator-(std::int32_t tiTime) const {
  if (m_ui64Value != 0)
    SYSTEMCHECK(tiTime <= 0 || m_ui64Value >= std::uint64_t(tiTime), "m_ui64Value>=(_ULONGLONG)tiTime");
  return Time(m_ui64Value - std::uint64_t(std::int64_t(tiTime)));
}

Time Time::operator+(std::int64_t tiTime) const {
  SYSTEMCHECK(tiTime >= 0 || m_ui64Value >= -std::uint64_t(tiTime), "m_ui64Value>=_ULONGLONG(-tiTime)");
  return Time(m_ui64Value + std::uint64_t(tiTime));
}

Time Time::operator-(std::int64_t tiTime) const {
  if (m_ui64Value != 0)
    SYSTEMCHECK(tiTime <= 0 || m_ui64Value >= std::uint64_t(tiTime), "m_ui64Value>=(_ULONGLONG)tiTime");
  return Time(m_ui64Value - std::uint64_t(tiTime));
}

Time Time::Scale(double dFactor) const {
  if (dFactor == 0) return Time();
  if (dFactor == 1) return *this;
  if (dFactor > 1) return Multiply(dFactor);
  // A negative factor means nothing; refusing it also keeps the division below away from 0.
  if (!SYSTEMCHECK(dFactor > 0, "dFactor>0")) return Time();
  return Divide(1 / dFactor);
}

Time Time::Multiply(double dFactor) const {
  if (m_ui64Value < (std::uint64_t(1) << 32)) return Time(std::uint64_t(double(m_ui64Value) * dFactor));
  // A double holds only 53 bits: scale each 32-bit half apart. The high half's fraction is carried into
  // the low half, or a factor like 1.5 on an odd high half would lose 2^31 milliseconds.
  const std::uint64_t ui64LargePortion = m_ui64Value >> 32;
  const std::uint64_t ui64SmallPortion = m_ui64Value & 0xFFFFFFFFu;
  const double dLarge = double(ui64LargePortion) * dFactor;
  const double dLargeWhole = std::trunc(dLarge);
  const double dSmall = double(ui64SmallPortion) * dFactor + (dLarge - dLargeWhole) * 4294967296.0;
  return Time((std::uint64_t(dLargeWhole) << 32) + std::uint64_t(dSmall));
}

Time Time::Divide(double dDivisor) const {
  const std::uint64_t ui64Quotient = m_ui64Value / std::uint64_t(dDivisor);
  const Time tProduct = Time(ui64Quotient).Multiply(dDivisor);
  const std::int32_t iRest = std::int32_t(std::uint32_t(m_ui64Value - tProduct.m_ui64Value));
  return Time(ui64Quotient) + std::int32_t(double(iRest) / dDivisor);
}
