/*
 * Turns what was accumulated since the last sampling into the current value, and keeps a total, an
 * average and bounds over the samplings. Sample drives this, Decrement lowers the current value
 * directly, and Trace prints the figures without taking a sample.
 */
#include "Utility/RateCounter.h"

#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

RateCounter::RateCounter(const char* szName, std::uint32_t ulTraceMask) : SampledCounter(szName, ulTraceMask) {}

void RateCounter::Sample() {
  // Reads and clears in one step, so a count added at that moment falls into this sampling or the
  // next and isn't lost.
  const std::uint32_t ulValue = m_ulAccumulator.exchange(0);
  m_ulTotal += ulValue;
  m_ulCurrent = ulValue;
  const std::uint32_t ulSamplings = ++m_ulSamplings;
  // Values of 10 and 20 make a total of 30 and an average of 15; fractions are dropped.
  m_ulAverage = ulSamplings == 1 ? ulValue : m_ulTotal / ulSamplings;
  SetBounds(ulValue, ulSamplings == 1);
}

void RateCounter::Decrement() {
  // Never below 0, which would read as a huge loss.
  std::uint32_t ulCurrent = m_ulCurrent;
  // A failed exchange loads the fresh value into ulCurrent, so the loop tries again from there and
  // stops at 0.
  while (ulCurrent > 0 && !m_ulCurrent.compare_exchange_weak(ulCurrent, ulCurrent - 1)) {
  }
  const std::uint32_t ulValue = ulCurrent > 0 ? ulCurrent - 1 : 0;
  SetBounds(ulValue, m_ulSamplings++ == 0);
}

void RateCounter::Reset() {
  m_ulAccumulator = 0;
  m_ulAverage = 0;
  m_ulTotal = 0;
  // With the samplings at 0, the next one replaces the old minimum, which is why it isn't cleared
  // here.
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
  if (!Traces(ulLevel)) return;
  ::Trace::GetInstance()->Output(TRACE_ERRORS, "Counter %s: %5.2f, T=%5.2f, Mn= %5.2f, Mx=%5.2f, A=%5.2f",
                                 m_szName, double(m_ulCurrent.load()), double(m_ulTotal.load()),
                                 double(m_ulMinimum.load()), double(m_ulMaximum.load()), double(m_ulAverage.load()));
}
