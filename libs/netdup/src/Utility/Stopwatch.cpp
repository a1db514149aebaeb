/*
 * Measures elapsed time across pauses: finished stretches add up in m_ulAccumulated, and a stretch
 * under way counts from m_tStart. Start needs STOPPED, Halt RUNNING and Resume PAUSED; in another
 * state they set the last error and change nothing.
 */
#include "Utility/Stopwatch.h"

#include "Utility/LocalClock.h"
#include "Utility/SystemError.h"

namespace {

bool Refuse() {
  SystemError::SetLast(SYSTEMERROR_GEN_INVALID_OPERATION);
  return false;
}

}  // namespace

bool Stopwatch::Start() {
  if (m_eState != STOPPED) return Refuse();
  m_ulAccumulated = 0;
  m_tStart = LocalClock::Now();
  m_eState = RUNNING;
  return true;
}

std::int32_t Stopwatch::Halt(State eNext) {
  // Refuse() returns false, so a refused halt gives -1.
  if (m_eState != RUNNING) return Refuse() ? 0 : -1;
  m_ulAccumulated += std::uint32_t(LocalClock::Now() - m_tStart);
  m_eState = eNext;
  return std::int32_t(m_ulAccumulated);
}

bool Stopwatch::Resume() {
  if (m_eState != PAUSED) return Refuse();
  m_tStart = LocalClock::Now();
  m_eState = RUNNING;
  return true;
}

std::int32_t Stopwatch::GetElapsed() const {
  if (m_eState == RUNNING) return std::int32_t(m_ulAccumulated + std::uint32_t(LocalClock::Now() - m_tStart));
  return std::int32_t(m_ulAccumulated);
}
