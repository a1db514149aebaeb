#pragma once
#include <cstdint>

#include "Utility/Time.h"

// Polls a condition until it holds or a time-out passes:
//   SpinTest st(10, 5000);
//   while (!condition && st.Test(__FILE_NAME__, __LINE__, "condition")) {}
// At the time-out it either traces and keeps waiting (the default) or gives up.
class SpinTest {
 public:
  static constexpr std::uint32_t NO_TIMEOUT = 0xFFFFFFFF;

  SpinTest(std::uint32_t ulPollInterval, std::uint32_t ulTimeout);

  // True: keep waiting.
  bool Test(const char* szFile, int iLine, const char* szCondition);
  void SetGiveUpOnTimeout() { m_usMode = GIVE_UP; }
  void SetKeepWaitingOnTimeout() { m_usMode = KEEP_WAITING; }
  // The line of a wait that goes on past its time-out.
  static void TraceTimeout(const char* szFile, int iLine, const char* szCondition);
  // How long a wait that must not give up waits before it says so.
  static constexpr std::uint32_t LONG_WAIT_MS = 20000;
  // For such a wait, counted in steps that divide a second: the time-out line once a second from
  // LONG_WAIT_MS on.
  static void ReportLongWait(std::uint32_t ulWaitedMs, const char* szFile, int iLine, const char* szCondition);

 private:
  enum : std::uint16_t { KEEP_WAITING = 1, GIVE_UP = 3 };
  static constexpr std::uint32_t REPORT_PERIOD = 1000;

  std::uint16_t m_usMode = KEEP_WAITING;
  std::uint32_t m_ulTimeout;
  Time m_tStart;
  std::uint64_t m_ui64Elapsed = 0;
  std::uint32_t m_ulPollInterval;
};
