/*
 * Emulates a link of limited speed and quality. LinkPacer turns each packet size into the time at
 * which the link is free again, so successive packets queue one behind another. LinkSettings keeps
 * the byte budget of the queue, where bytes taken with Reserve are given back with Release, and
 * draws random jitter and losses. The pacer, the budget and the random generator each have their
 * own mutex.
 */
#include "Network/LinkSettings.h"

#include <algorithm>
#include <random>

#include "Utility/LocalClock.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

// The transports' threads draw in turn from the one generator.
std::mutex s_mutexRandom;

// Seeded once, on first use. Callers hold s_mutexRandom while they draw, because a draw changes
// the generator.
std::mt19937& Random() {
  static std::mt19937 s_oRandom(std::random_device{}());
  return s_oRandom;
}

}  // namespace

LinkPacer::LinkPacer(const LinkSettings& oSettings)
    : m_oSettings(oSettings), m_tNextFree(LocalClock::GetInstance()->GetTime()) {}

Time LinkPacer::NextIOTime(std::uint32_t ulSize) {
  const std::uint32_t ulBandwidth = m_oSettings.GetBandwidth();
  const double dDelay = ulBandwidth == LinkSettings::UNLIMITED
                            ? 0.0
                            : double(ulSize + m_oSettings.GetOverhead()) * 1000.0 / (double(ulBandwidth) / 8.0);
  std::lock_guard lock(m_mutex);
  // Whole units are spent now and the fraction is carried over, so rounding does not speed up the
  // link. At 64000 bits per second, 100 bytes with overhead take 12.5: the first call gives 12,
  // the next 13.
  const float fTime = float(dDelay) + m_fCarry;
  const std::uint32_t ulWhole = std::uint32_t(fTime);
  m_fCarry = fTime - float(ulWhole);
  Trace::GetInstance()->Output(TRACE_QUEUES, "IOTime = %d", int(ulWhole));
  // An idle link starts from the present time and saves up no credit; a busy one continues from
  // the end of the previous packet.
  m_tNextFree = std::max(m_tNextFree, LocalClock::GetInstance()->GetTime()) + std::int64_t(ulWhole);
  return m_tNextFree;
}

void LinkSettings::SetQueueCapacity(std::uint32_t ulBytes) {
  std::lock_guard lock(m_mutexQueue);
  m_ulQueueCapacity = ulBytes;
}

std::uint32_t LinkSettings::GetQueueCapacity() const {
  std::lock_guard lock(m_mutexQueue);
  return m_ulQueueCapacity;
}

std::uint32_t LinkSettings::GetBytesQueued() const {
  std::lock_guard lock(m_mutexQueue);
  return m_ulBytesQueued;
}

bool LinkSettings::Reserve(std::uint32_t ulBytes) {
  std::lock_guard lock(m_mutexQueue);
  // The sum is made in 64 bits so that it cannot wrap and pass the test. Filling the queue exactly
  // is allowed.
  if (std::uint64_t(m_ulBytesQueued) + ulBytes > m_ulQueueCapacity) return false;
  m_ulBytesQueued += ulBytes;
  return true;
}

void LinkSettings::Release(std::uint32_t ulBytes) {
  std::lock_guard lock(m_mutexQueue);
  // Releasing more than is queued stops at zero instead of wrapping round.
  m_ulBytesQueued -= std::min(ulBytes, m_ulBytesQueued);
}

bool LinkSettings::SetLossProbability(double dProbability) {
  // Written as a negation so that NaN, which fails both comparisons, is refused too.
  if (!(dProbability >= 0.0 && dProbability <= 1.0)) {
    SystemError::SetLast(SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE);
    return false;
  }
  m_dLossProbability = dProbability;
  return true;
}

std::uint16_t LinkSettings::DrawJitter() const {
  // Both ends are included, so a jitter setting of 0 yields 0.
  std::uniform_int_distribution<std::uint32_t> oJitter(0, m_usJitter);
  std::lock_guard lock(s_mutexRandom);
  return std::uint16_t(oJitter(Random()));
}

bool LinkSettings::LosesDatagram() {
  std::uniform_real_distribution<double> oDraw(0.0, 1.0);
  double dDraw = 0;
  {
    std::lock_guard lock(s_mutexRandom);
    dDraw = oDraw(Random());
  }
  // Draws lie from 0 up to but not including 1, so probability 0 loses nothing and probability 1
  // loses everything. At 0.25, a draw of 0.1 is a loss and a draw of 0.25 is not.
  if (!(m_dLossProbability > dDraw)) return false;
  ++m_ulNbLost;
  return true;
}
