#pragma once
#include <cstdint>
#include <memory>

#include "Utility/CriticalSection.h"
#include "Utility/Time.h"

class ControlInterface;
class TimeSyncAlgo;

// The cluster's common time on one node: the local clock (scaled by the rate) plus an offset. The primary
// starts it at 0; a secondary feeds it the primary's time, corrected for the trip, one sample at a time.
// Every operation has a form that takes the local time, so the arithmetic can be followed exactly.
class ClusterClock {
 public:
  // One response of the primary: the corrected cluster time the secondary should read now. The request
  // was sent at tSent (local), waited ulPrimaryWait ms at the primary, and its response was received at
  // tReceived and is handled at tNow (both local); the trip beyond both waits is split in two.
  static Time CorrectedTime(Time tSent, Time tPrimary, std::uint32_t ulPrimaryWait, Time tReceived, Time tNow);

  // The session's common time: the clock of the current context (its station's node), after the
  // synchronisation request that is due on a secondary. Never 0 with a session; without one (no node in
  // the context) 0, with SYSTEMERROR_GEN_NOT_INITIALIZED.
  static Time GetTime();
  // The current context's clock, or null.
  static ClusterClock* GetInstance();

  ClusterClock();
  ~ClusterClock();
  ClusterClock(const ClusterClock&) = delete;
  ClusterClock& operator=(const ClusterClock&) = delete;
  // The algorithm that keeps this clock: it becomes the context's clock. In a process with several
  // nodes (a test program) the first one is the context's; the others are read through their algorithm.
  void Associate(TimeSyncAlgo* pAlgo);

  // This clock's reading, without synchronising.
  Time ReadTime() const;
  Time GetTimeAt(Time tLocal) const;
  void SetTime(Time tTime);
  void SetTimeAt(Time tTime, Time tLocal);
  void SyncPulse(Time tDesired);
  void SyncPulseAt(Time tDesired, Time tLocal);
  void Reset() { SetTime(Time(0)); }
  // No time again, as before the node had a role: its first time comes from the primary it joins.
  void Unset();
  // Refuses a negative rate with SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE; a set clock does not jump.
  bool SetRate(double dRate);
  // SYSTEMERROR_GEN_INVALID_OPERATION when already paused, or when not paused.
  bool Pause();
  bool Resume();

  bool IsSet() const;
  std::uint32_t GetNbPulses() const;
  double GetOffset() const;

 private:
  Time ReadAt(Time tLocal) const;
  void SetTimeLocked(Time tTime, Time tLocal);

  TimeSyncAlgo* m_pAssociatedAlgo = nullptr;
  std::unique_ptr<ControlInterface> m_pInstance;  // the context's registration, when this clock got it
  mutable CriticalSection m_cs;
  double m_dOffset = 0;
  std::uint32_t m_ulNbPulses = 0;
  bool m_bSet = false;
  double m_dRate = 1.0;
  bool m_bPaused = false;
  double m_dSavedRate = 1.0;
};

// The synchronisation settings, process-wide. Each setter refuses a value out of range with
// SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE and keeps the old one.
class ClusterClockSettings {
 public:
  static constexpr std::int32_t NEVER = -1;
  // Responses a joining node waits for before its join completes (above 0; 10).
  static bool SetNbInitialSyncs(std::int32_t lCount);
  static std::int32_t GetNbInitialSyncs();
  // A secondary asks again when its last request is older than this (above 0 or NEVER; 10000 ms).
  static bool SetResyncPeriod(std::int32_t lMs);
  static std::int32_t GetResyncPeriod();
  // W: the secondary asks every 250 ms until it has W responses, and averages over W (above 0; 25).
  static bool SetNbFastSyncs(std::int32_t lCount);
  static std::int32_t GetNbFastSyncs();
  static void ResetDefaults();
};
