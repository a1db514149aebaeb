/*
 * Derives the cluster time from the local clock: local time scaled by a rate, plus an offset.
 * SetTime fixes the offset outright, SyncPulse moves it by averaging, and a change of rate
 * recomputes it so that the reading does not jump. The static GetTime finds the current context's
 * clock and asks its associated algorithm, while ReadTime works from the clock's own state. Rate,
 * offset and set flag are shared under m_cs, and a time must be set before one is read.
 */
#include "Cluster/ClusterClock.h"

#include <atomic>
#include <cinttypes>

#include "Cluster/TimeSyncAlgo.h"
#include "Utility/ControlInterface.h"
#include "Utility/LocalClock.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

// Atomic because they are read and set without m_cs. ResetDefaults repeats these three starting
// values, so a new default has to change in both places.
std::atomic<std::int32_t> s_lNbInitialSyncs{10};
std::atomic<std::int32_t> s_lResyncPeriod{10000};
std::atomic<std::int32_t> s_lNbFastSyncs{25};

// The clock's offsets are 32-bit: differences of times taken modulo 2^32, read as signed.
std::int32_t Low32Difference(std::uint64_t ui64A, std::uint64_t ui64B) {
  // Unsigned subtraction wraps cleanly: 5 minus 4294967295 gives 6, and 3 minus 10 gives -7 once
  // read as signed.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ui64A) - static_cast<std::uint32_t>(ui64B));
}

// A clock's place as its context's instance.
class ClockInstance : public ControlInterface {
 public:
  explicit ClockInstance(ClusterClock* pClock) : ControlInterface(INSTANCE_CLUSTER_CLOCK) { SetAssociatedObject(pClock); }
};

bool RefuseOutOfRange() {
  SystemError::SetLast(SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE);
  return false;
}
}  // namespace

// Takes the request and the reply to have travelled equally long. With tSent 1000, tReceived 1100,
// tNow 1110, ulPrimaryWait 20 and tPrimary 5000, the round trip is 110, the wait here 10, one way
// (110 - 10 - 20) / 2 = 40, and the result 5000 + 10 + 40 = 5050.
Time ClusterClock::CorrectedTime(Time tSent, Time tPrimary, std::uint32_t ulPrimaryWait, Time tReceived, Time tNow) {
  const std::int32_t lWaitHere = Low32Difference(tNow.GetUInt64(), tReceived.GetUInt64());
  const std::int32_t lRoundTrip = Low32Difference(tNow.GetUInt64(), tSent.GetUInt64());
  SYSTEMCHECK(lRoundTrip >= 0, "tiLatency>=0");
  const std::int64_t i64Correction = lWaitHere + (std::int64_t(lRoundTrip) - lWaitHere - std::int64_t(ulPrimaryWait)) / 2;
  SYSTEMCHECK(i64Correction >= 0, "tiCorrection>=0");
  const Time tCorrected = tPrimary + static_cast<std::int32_t>(i64Correction);
  Trace::GetInstance()->Output(TRACE_CLOCK, "Time synch: Sent at %" PRIu64 ", received at %" PRIu64, tSent.GetUInt64(),
                               tNow.GetUInt64());
  Trace::GetInstance()->Output(TRACE_CLOCK, "Corrected time = %" PRIu64 " + %d = %" PRIu64, tPrimary.GetUInt64(),
                               static_cast<int>(i64Correction), tCorrected.GetUInt64());
  return tCorrected;
}

// The caller must hold m_cs. The cast drops the fraction that averaging leaves in the offset:
// 105.7 counts as 105.
Time ClusterClock::ReadAt(Time tLocal) const {
  SYSTEMCHECK(m_bSet, "m_bSet");
  const Time tTime = tLocal.Scale(m_dRate) + static_cast<std::int32_t>(m_dOffset);
  // 0 means "no time" to the callers: the cluster time never reads 0.
  return tTime.GetUInt64() == 0 ? Time(1) : tTime;
}

ClusterClock::ClusterClock() = default;

ClusterClock::~ClusterClock() = default;

void ClusterClock::Associate(TimeSyncAlgo* pAlgo) {
  m_pAssociatedAlgo = pAlgo;
  // A refused registration (another node's clock is the context's) is no error of the caller's.
  const std::uint32_t ulLast = SystemError::GetLast();
  auto pInstance = std::make_unique<ClockInstance>(this);
  // Only a valid registration is kept; a refused one is destroyed on return, and the last error
  // saved before the attempt is put back.
  if (pInstance->IsValidInstance())
    m_pInstance = std::move(pInstance);
  else
    SystemError::SetLast(ulLast);
}

ClusterClock* ClusterClock::GetInstance() {
  ControlInterface* pInstance = InstanceTable::GetInstance(INSTANCE_CLUSTER_CLOCK, GetCurrentContext());
  return pInstance != nullptr ? static_cast<ClusterClock*>(ControlInterface::GetInstance(INSTANCE_CLUSTER_CLOCK)) : nullptr;
}

Time ClusterClock::GetTime() {
  ClusterClock* pClock = GetInstance();
  if (pClock == nullptr) {
    SystemError::SetLast(SYSTEMERROR_GEN_NOT_INITIALIZED);
    return Time(0);
  }
  if (!SYSTEMCHECK(pClock->m_pAssociatedAlgo != nullptr, "m_pAssociatedAlgo!=NULL")) return pClock->ReadTime();
  return pClock->m_pAssociatedAlgo->GetTime();
}

Time ClusterClock::ReadTime() const { return GetTimeAt(LocalClock::Now()); }

Time ClusterClock::GetTimeAt(Time tLocal) const {
  ScopedCS lock(m_cs);
  return ReadAt(tLocal);
}

void ClusterClock::SetTime(Time tTime) { SetTimeAt(tTime, LocalClock::Now()); }

void ClusterClock::SetTimeAt(Time tTime, Time tLocal) {
  ScopedCS lock(m_cs);
  SetTimeLocked(tTime, tLocal);
}

// Solves ReadAt for the offset: at rate 1, time 5000 at local time 1200 gives 3800. The caller
// must hold m_cs.
void ClusterClock::SetTimeLocked(Time tTime, Time tLocal) {
  m_dOffset = Low32Difference(tTime.GetUInt64(), tLocal.Scale(m_dRate).GetUInt64());
  m_bSet = true;
}

void ClusterClock::Unset() {
  ScopedCS lock(m_cs);
  m_dOffset = 0;
  m_bSet = false;
}

void ClusterClock::SyncPulse(Time tDesired) { SyncPulseAt(tDesired, LocalClock::Now()); }

void ClusterClock::SyncPulseAt(Time tDesired, Time tLocal) {
  ScopedCS lock(m_cs);
  // A pulse on an unset clock has no offset to average with, so it sets the time outright and is
  // not counted.
  if (!m_bSet) {
    SetTimeLocked(tDesired, tLocal);
    return;
  }
  const Time tBefore = ReadAt(tLocal);
  const double dSample = static_cast<double>(static_cast<std::int32_t>(
      static_cast<double>(tDesired.GetUInt64()) - static_cast<double>(tLocal.GetUInt64()) * m_dRate));
  // Loaded once, so that the weight and the test below agree even if the setting changes
  // meanwhile.
  const std::int32_t lWindow = s_lNbFastSyncs.load();
  const double dAlpha = 1.0 / lWindow;
  const std::uint32_t ulPulse = ++m_ulNbPulses;
  // With a window of 25, pulse 1 has weight 1 and replaces the offset; samples 100 and 110 then
  // give 100 and 105. From pulse 25 on, a new sample weighs 1/25 = 0.04.
  if (ulPulse < static_cast<std::uint32_t>(lWindow)) {
    // Until the window is full the offset is the plain mean of the samples so far.
    const double dWeight = 1.0 / ulPulse;
    m_dOffset = (1 - dWeight) * m_dOffset + dWeight * dSample;
  } else {
    m_dOffset = (1 - dAlpha) * m_dOffset + dAlpha * dSample;
  }
  Trace::GetInstance()->Output(TRACE_CLOCK, "Sync pulse effect: Before: %" PRIu64 ".  Desired: %" PRIu64 ".  After: %" PRIu64,
                               tBefore.GetUInt64(), tDesired.GetUInt64(), ReadAt(tLocal).GetUInt64());
}

bool ClusterClock::SetRate(double dRate) {
  if (dRate < 0) return RefuseOutOfRange();
  ScopedCS lock(m_cs);
  if (!m_bSet) {
    m_dRate = dRate;
    return true;
  }
  // One local time serves both the reading and the new offset, so the clock goes on from the same
  // value. At local 1000 with rate 1 and offset 500 it reads 1500; rate 2 makes the offset -500,
  // and 2000 - 500 is still 1500.
  const Time tLocal = LocalClock::Now();
  const Time tNow = ReadAt(tLocal);
  m_dRate = dRate;
  SetTimeLocked(tNow, tLocal);
  return true;
}

// Rate 0 freezes the reading where it stands. SetRate enters m_cs again while it is held here, so
// the lock has to be re-entrant; the same goes for Resume.
bool ClusterClock::Pause() {
  ScopedCS lock(m_cs);
  if (m_bPaused) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_OPERATION);
    return false;
  }
  m_dSavedRate = m_dRate;
  m_bPaused = true;
  return SetRate(0);
}

bool ClusterClock::Resume() {
  ScopedCS lock(m_cs);
  if (!m_bPaused) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_OPERATION);
    return false;
  }
  m_bPaused = false;
  return SetRate(m_dSavedRate);
}

bool ClusterClock::IsSet() const {
  ScopedCS lock(m_cs);
  return m_bSet;
}

std::uint32_t ClusterClock::GetNbPulses() const {
  ScopedCS lock(m_cs);
  return m_ulNbPulses;
}

double ClusterClock::GetOffset() const {
  ScopedCS lock(m_cs);
  return m_dOffset;
}

bool ClusterClockSettings::SetNbInitialSyncs(std::int32_t lCount) {
  if (lCount <= 0) return RefuseOutOfRange();
  s_lNbInitialSyncs = lCount;
  return true;
}
std::int32_t ClusterClockSettings::GetNbInitialSyncs() { return s_lNbInitialSyncs; }

bool ClusterClockSettings::SetResyncPeriod(std::int32_t lMs) {
  if (lMs <= 0 && lMs != NEVER) return RefuseOutOfRange();
  s_lResyncPeriod = lMs;
  return true;
}
std::int32_t ClusterClockSettings::GetResyncPeriod() { return s_lResyncPeriod; }

bool ClusterClockSettings::SetNbFastSyncs(std::int32_t lCount) {
  if (lCount <= 0) return RefuseOutOfRange();
  s_lNbFastSyncs = lCount;
  return true;
}
std::int32_t ClusterClockSettings::GetNbFastSyncs() { return s_lNbFastSyncs; }

void ClusterClockSettings::ResetDefaults() {
  s_lNbInitialSyncs = 10;
  s_lResyncPeriod = 10000;
  s_lNbFastSyncs = 25;
}
