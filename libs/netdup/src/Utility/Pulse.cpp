/*
 * Paces a loop that calls Wait once per cycle: Wait sleeps for what the work has left of the
 * period and records the cycle and work times. The sleep is a timed wait on an event, so Wake can
 * end it early from another thread.
 */
#include "Utility/Pulse.h"

#include <algorithm>

Pulse::Pulse(double dFrequency) : m_pWakeEvent(m_oEvents.RegisterEvent(0)) { SetFrequency(dFrequency); }

Pulse::~Pulse() { m_oEvents.UnregisterEvent(m_pWakeEvent); }

void Pulse::SetFrequency(double dFrequency) {
  m_dFrequency = dFrequency;
  // Whole milliseconds, rounded down: 30 per second gives 33. Frequency 0 gives period 0, so Wait
  // doesn't sleep.
  m_lPeriod = dFrequency == 0 ? 0 : std::int32_t(1000.0 / dFrequency);
}

void Pulse::Wake() { m_pWakeEvent->Signal(); }

void Pulse::Wait() {
  // The first call has no earlier cycle to measure, so it only starts the stopwatch.
  if (m_bFirst) {
    m_bFirst = false;
  } else {
    std::int32_t lWork = m_oStopwatch.GetElapsed();
    // A negative reading counts as a full period, which skips the sleep and keeps the work
    // statistics from going below 0.
    if (lWork < 0) lWork = m_lPeriod;
    if (lWork < m_lPeriod) m_oEvents.Wait(std::uint32_t(m_lPeriod - lWork), nullptr);
    // Read after the sleep, so the cycle time includes it while lWork doesn't: 10 ms of work in a
    // period of 33 sleeps up to 23.
    const std::int32_t lCycle = m_oStopwatch.Stop();
    if (!m_bStatsStarted) {
      m_bStatsStarted = true;
      m_lTotalCycle = lCycle;
      m_lTotalWork = m_lMinWork = m_lMaxWork = lWork;
      m_ulCycles = 1;
    } else {
      m_lTotalCycle += lCycle;
      m_lTotalWork += lWork;
      ++m_ulCycles;
      m_lMinWork = std::min(m_lMinWork, lWork);
      m_lMaxWork = std::max(m_lMaxWork, lWork);
    }
  }
  m_oStopwatch.Start();
}

void Pulse::GetStatistics(std::int32_t* plTotalCycle, std::int32_t* plTotalWork, std::int32_t* plMinWork,
                          std::int32_t* plMaxWork, std::uint32_t* pulCycles) const {
  if (plTotalCycle != nullptr) *plTotalCycle = m_lTotalCycle;
  if (plTotalWork != nullptr) *plTotalWork = m_lTotalWork;
  if (plMinWork != nullptr) *plMinWork = m_lMinWork;
  if (plMaxWork != nullptr) *plMaxWork = m_lMaxWork;
  if (pulCycles != nullptr) *pulCycles = m_ulCycles;
}
