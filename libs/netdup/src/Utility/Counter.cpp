#include "Utility/Counter.h"

#include <cstdio>

#include "Utility/Trace.h"

Counter::Counter(std::uint32_t ulMask, const char* szName) : m_ulMask(ulMask) {
  std::snprintf(m_szName, sizeof m_szName, "%s", szName);
}

void Counter::Add(std::uint32_t ulCount) {
  m_ulValue += ulCount;
  if (m_ulValue > m_ulMaximum) m_ulMaximum = m_ulValue;
  if (m_bTraceChanges) Trace::GetInstance()->Output(1, "***Incrementing %s counter to %d***", m_szName, int(m_ulValue));
}

void Counter::Report(bool bReport) {
  if (bReport && m_bReport) Trace::GetInstance()->Output(1, "<%s counter value : %d>", m_szName, int(GetValue()));
}
