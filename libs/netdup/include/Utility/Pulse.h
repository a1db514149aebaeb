#pragma once
#include <cstdint>

#include "Utility/EventHandler.h"
#include "Utility/Stopwatch.h"

// Paces a periodic loop: each Wait sleeps for what is left of the period after the work since the last
// one. A cycle whose work outlasts the period is followed at once by the next; lost cycles are not made up.
class Pulse {
 public:
  explicit Pulse(double dFrequency = 0);
  virtual ~Pulse();
  Pulse(const Pulse&) = delete;
  Pulse& operator=(const Pulse&) = delete;

  void SetFrequency(double dFrequency);
  double GetFrequency() const { return m_dFrequency; }
  std::int32_t GetPeriod() const { return m_lPeriod; }
  virtual void Wait();
  // Ends a pending wait early.
  void Wake();
  // Each pointer may be null.
  void GetStatistics(std::int32_t* plTotalCycle, std::int32_t* plTotalWork, std::int32_t* plMinWork,
                     std::int32_t* plMaxWork, std::uint32_t* pulCycles) const;

 private:
  double m_dFrequency = 0;
  std::int32_t m_lPeriod = 0;
  Stopwatch m_oStopwatch;
  EventHandler m_oEvents{1};
  Event* m_pWakeEvent;
  bool m_bFirst = true;
  bool m_bStatsStarted = false;
  std::int32_t m_lTotalCycle = 0;
  std::int32_t m_lTotalWork = 0;
  std::int32_t m_lMinWork = 0;
  std::int32_t m_lMaxWork = 0;
  std::uint32_t m_ulCycles = 0;
};
