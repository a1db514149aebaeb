/*
 * Keeps a named current value with its lowest and highest values, in atomics that several threads
 * may update. Add raises the value and the maximum, SetBounds takes in a sampled value, and Trace
 * prints them if the level is wanted.
 */
#include "Utility/SampledCounter.h"

#include <algorithm>
#include <cstdio>

#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

SampledCounter::SampledCounter(const char* szName, std::uint32_t ulTraceMask) : m_ulTraceMask(ulTraceMask) {
  // Copies the name, cut to the size of m_szName, so the caller's string need not outlive the
  // counter.
  std::snprintf(m_szName, sizeof m_szName, "%s", szName != nullptr ? szName : "Unnamed");
}

void SampledCounter::Sample() { ++m_ulSamplings; }

void SampledCounter::Trace(std::uint32_t ulLevel) {
  // Comes before the level test, so a sampling is counted even when nothing is printed.
  Sample();
  if (!Traces(ulLevel)) return;
  ::Trace::GetInstance()->Output(TRACE_ERRORS, "Counter %s: %5.2f, Mn= %5.2f, Mx=%5.2f", m_szName,
                                 double(m_ulCurrent.load()), double(m_ulMinimum.load()), double(m_ulMaximum.load()));
}

void SampledCounter::Add(std::uint32_t ulCount) {
  const std::uint32_t ulValue = m_ulCurrent += ulCount;
  // A failed exchange reloads ulMaximum, so a higher value stored by another thread ends the loop
  // and is not overwritten.
  for (std::uint32_t ulMaximum = m_ulMaximum; ulValue > ulMaximum && !m_ulMaximum.compare_exchange_weak(ulMaximum, ulValue);) {
  }
}

void SampledCounter::SetBounds(std::uint32_t ulValue, bool bFirst) {
  m_ulMinimum = bFirst ? ulValue : std::min(m_ulMinimum.load(), ulValue);
  // A reset starts the samplings again but keeps the highest value seen.
  m_ulMaximum = std::max(m_ulMaximum.load(), ulValue);
}
