/*
 * Counts with atomic updates, keeps the highest value reached, and traces changes or reports when
 * enabled.
 */
#include "Utility/Counter.h"

#include <cstdio>

#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

Counter::Counter(std::uint32_t ulMask, const char* szName) : m_ulMask(ulMask) {
  std::snprintf(m_szName, sizeof m_szName, "%s", szName);
}

void Counter::Add(std::uint32_t ulCount) {
  const std::uint32_t ulValue = m_ulValue += ulCount;
  // A failed exchange reloads ulMaximum, so the loop ends once this value is stored or another
  // thread has stored one at least as high.
  for (std::uint32_t ulMaximum = m_ulMaximum; ulValue > ulMaximum && !m_ulMaximum.compare_exchange_weak(ulMaximum, ulValue);) {
  }
  if (m_bTraceChanges) Trace::GetInstance()->Output(TRACE_ERRORS, "***Incrementing %s counter to %d***", m_szName, int(ulValue));
}

void Counter::Report(bool bReport) {
  if (bReport && m_bReport) Trace::GetInstance()->Output(TRACE_ERRORS, "<%s counter value : %d>", m_szName, int(GetValue()));
}
