#include "Utility/RateCounter.h"

#include <algorithm>
#include <cstdio>

#include "Utility/Trace.h"

RateCounter::RateCounter(const char* szName, std::uint32_t ulTraceMask) : m_ulTraceMask(ulTraceMask) {
  std::snprintf(m_szName, sizeof m_szName, "%s", szName != nullptr ? szName : "Unnamed");
}

void RateCounter::UpdateBounds(std::uint32_t ulValue) {
  if (m_ulSamplings == 1) {
    m_ulMinimum = m_ulMaximum = ulValue;
    return;
  }
  m_ulMinimum = std::min(m_ulMinimum.load(), ulValue);
  m_ulMaximum = std::max(m_ulMaximum.load(), ulValue);
}

void RateCounter::Sample() {
  const std::uint32_t ulValue = m_ulAccumulator.exchange(0);
  m_ulTotal += ulValue;
  m_ulCurrent = ulValue;
  ++m_ulSamplings;
  m_ulAverage = m_ulSamplings == 1 ? ulValue : m_ulTotal / m_ulSamplings;
  UpdateBounds(ulValue);
}

void RateCounter::Decrement() {
  // A late packet usually arrives in the period that counted it lost; never below 0 either way, which
  // would read as a huge loss.
  std::uint32_t ulAccumulated = m_ulAccumulator;
  while (ulAccumulated > 0 && !m_ulAccumulator.compare_exchange_weak(ulAccumulated, ulAccumulated - 1)) {}
  if (ulAccumulated > 0) return;
  std::uint32_t ulCurrent = m_ulCurrent;
  while (ulCurrent > 0 && !m_ulCurrent.compare_exchange_weak(ulCurrent, ulCurrent - 1)) {}
  if (ulCurrent > 0) m_ulMinimum = std::min(m_ulMinimum.load(), ulCurrent - 1);
}

void RateCounter::Reset() {
  m_ulAccumulator = 0;
  m_ulAverage = 0;
  m_ulTotal = 0;
  m_ulSamplings = 0;
}

std::uint32_t RateCounter::GetValue(ValueKind eKind) const {
  switch (eKind) {
    case CURRENT: return m_ulCurrent;
    case AVERAGE: return m_ulAverage;
    case MINIMUM: return m_ulMinimum;
    case MAXIMUM: return m_ulMaximum;
    case TOTAL: return m_ulTotal;
  }
  return 0;
}

void RateCounter::Trace(std::uint32_t ulLevel) {
  if ((ulLevel & m_ulTraceMask) == 0) return;
  ::Trace::GetInstance()->Output(ulLevel & m_ulTraceMask, "Counter %s: %5.2f, T=%5.2f, Mn= %5.2f, Mx=%5.2f, A=%5.2f",
                               m_szName, double(m_ulCurrent.load()), double(m_ulTotal.load()),
                               double(m_ulMinimum.load()), double(m_ulMaximum.load()), double(m_ulAverage.load()));
}
