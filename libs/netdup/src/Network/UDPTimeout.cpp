/*
 * Keeps timeouts in a queue sorted by expiry and estimates the round trip time from samples. A
 * timeout stores its own place in the queue and a flag saying it is there, so each step that
 * changes the queue must change the flag too. The queue takes no lock; its caller does.
 */
#include "Network/UDPTimeout.h"

#include <cstdlib>

#include "Network/NetworkSubsystem.h"
#include "Utility/LocalClock.h"
#include "Utility/SystemCheck.h"

void UDPTimeout::SetDelay(std::int32_t lDelay) {
  if (!SYSTEMCHECK(lDelay >= 0 && lDelay < 100000, "(m_oRTO >= 0) && (m_oRTO < 100000)"))
    lDelay = lDelay < 0 ? 0 : 99999;
  m_lDelay = lDelay;
}

void UDPTimerQueue::Schedule(UDPTimeout* pTimeout) {
  // A timeout has room for one queue position only, so an earlier entry has to go first.
  Cancel(pTimeout);
  pTimeout->m_tExpiry = LocalClock::GetInstance()->GetTime() + std::int64_t(pTimeout->m_lDelay);
  pTimeout->m_itQueue = m_oQueue.emplace_hint(m_oQueue.lower_bound(pTimeout->m_tExpiry), pTimeout->m_tExpiry, pTimeout);
  pTimeout->m_bQueued = true;
}

void UDPTimerQueue::Cancel(UDPTimeout* pTimeout) {
  if (!pTimeout->m_bQueued) return;
  m_oQueue.erase(pTimeout->m_itQueue);
  pTimeout->m_bQueued = false;
}

UDPTimeout* UDPTimerQueue::PopExpired(Time tNow) {
  // Strictly later: an expiry of 1000 is popped at 1001, not at 1000.
  if (m_oQueue.empty() || !(tNow > m_oQueue.begin()->first)) return nullptr;
  UDPTimeout* pTimeout = m_oQueue.begin()->second;
  m_oQueue.erase(m_oQueue.begin());
  pTimeout->m_bQueued = false;
  return pTimeout;
}

void UDPTimerQueue::Clear() {
  for (auto& [tExpiry, pTimeout] : m_oQueue) pTimeout->m_bQueued = false;
  m_oQueue.clear();
}

RTTEstimate::RTTEstimate()
    : m_ulAverage8(std::uint32_t(NetworkSubsystem::GetInitialRTT()) * 8),
      m_ulDeviation4(std::uint32_t(NetworkSubsystem::GetInitialRTTDeviation()) * 4),
      m_lLastSample(NetworkSubsystem::GetInitialRTT()) {}

void RTTEstimate::Update(std::int32_t lSample) {
  if (m_lLastSample == -1) {
    m_lLastSample = lSample;
    m_ulAverage8 = std::uint32_t(lSample) * 8;
    return;
  }
  // Scaled integers keep the fractions. An average of 100 is held as 800; a sample of 140 makes it
  // 840, or 105. A deviation of 20 is held as 80 and becomes 80 + 40 - 20 = 100, or 25.
  const std::int32_t lError = lSample - std::int32_t(m_ulAverage8 / 8);
  m_ulAverage8 = std::uint32_t(std::int64_t(m_ulAverage8) + lError);
  const std::uint32_t ulDeviation4 = m_ulDeviation4;
  m_ulDeviation4 = std::uint32_t(std::int64_t(ulDeviation4) + std::abs(lError) - std::int32_t(ulDeviation4 / 4));
  m_lLastSample = lSample;
}
