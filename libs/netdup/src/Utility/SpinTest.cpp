/*
 * Paces a loop that polls a condition. The caller calls Test after each failed check; it sleeps
 * for the poll interval, measures the time since construction and tells whether to go on. Only
 * GIVE_UP mode ends the wait at the timeout; otherwise the timeout is traced and the wait
 * continues.
 */
#include "Utility/SpinTest.h"

#include "Utility/LocalClock.h"
#include "Utility/Platform.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

SpinTest::SpinTest(std::uint32_t ulPollInterval, std::uint32_t ulTimeout)
    : m_ulTimeout(ulTimeout), m_tStart(LocalClock::GetInstance()->GetTime()), m_ulPollInterval(ulPollInterval) {}

bool SpinTest::Test(const char* szFile, int iLine, const char* szCondition) {
  // Works on the time measured by the previous test; 0 is left out, as it would count as a
  // multiple before any waiting.
  if (m_ui64Elapsed != 0 && m_ui64Elapsed % REPORT_PERIOD == 0)
    Trace::GetInstance()->Output(TRACE_SPIN, "SpinLocking %d/%d at <%s,%d>", int(m_ui64Elapsed), int(m_ulTimeout),
                                 szFile, iLine);
  Platform::Sleep(m_ulPollInterval);
  m_ui64Elapsed = std::uint64_t(LocalClock::GetInstance()->GetTime() - m_tStart);
  // The limit itself still counts as in time: with a timeout of 100, 100 goes on and 101 is over.
  if (m_ulTimeout == NO_TIMEOUT || m_ui64Elapsed <= m_ulTimeout) return true;
  if (m_usMode == GIVE_UP) return false;
  // Keeps waiting, and says so at every later test.
  TraceTimeout(szFile, iLine, szCondition);
  return true;
}

void SpinTest::TraceTimeout(const char* szFile, int iLine, const char* szCondition) {
  Trace::GetInstance()->Output(TRACE_ERRORS, "Timeout occured waiting to satisfy %s, at <%s,%d>", szCondition, szFile, iLine);
}

void SpinTest::ReportLongWait(std::uint32_t ulWaitedMs, const char* szFile, int iLine, const char* szCondition) {
  // Past the limit only whole seconds are reported, so a caller that counts in small steps doesn't
  // flood the trace.
  if (ulWaitedMs >= LONG_WAIT_MS && ulWaitedMs % 1000 == 0) TraceTimeout(szFile, iLine, szCondition);
}
