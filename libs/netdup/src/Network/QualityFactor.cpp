/*
 * Keeps a quality value for a connection that grows by a fixed step while it is not delayed and
 * shrinks by a factor when it is. Evaluate picks the direction and Update applies it, clamps the
 * value to bounds shared by the process and records its percentage. Bounds, refresh interval and
 * last refresh time are common to all objects, while value and statistics belong to each one.
 */
#include "Network/QualityFactor.h"

#include <atomic>
#include <cmath>

#include "Network/Channel.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"

namespace {
constexpr double LOSS_DROP = 0.005;

std::mutex s_mutexBounds;
// With these equal bounds each update pins the value to 1.0; SetBounds has to widen them before
// quality can vary.
double s_dMinimum = 1.0, s_dMaximum = 1.0;
// Shared, so the latest Update on any object decides it for all.
std::atomic<std::uint32_t> s_ulRefreshInterval{100};
std::atomic<std::uint64_t> s_ui64LastRefresh{0};
}  // namespace

void QualityFactor::Associate(ChannelConnection* pConnection, std::uint32_t ulNodeID) {
  std::lock_guard lock(m_mutex);
  m_pAssociatedConnection = pConnection;
  m_ulNodeID = ulNodeID;
}

double QualityFactor::GetValue() const {
  std::lock_guard lock(m_mutex);
  return m_dValue;
}

// The pointer is copied under the lock and the lock released, because Update takes the same mutex.
// The connection therefore has to stay alive for the whole call.
void QualityFactor::Evaluate() {
  ChannelConnection* pConnection = nullptr;
  {
    std::lock_guard lock(m_mutex);
    pConnection = m_pAssociatedConnection;
  }
  if (!SYSTEMCHECK(pConnection != nullptr, "pConnection!=NULL")) return;
  if (!pConnection->IsDelayed())
    Update(0.02, ADD);
  else if (!pConnection->LossRatioDropped(LOSS_DROP))
    Update(0.99, MULTIPLY);
}

void QualityFactor::Update(double dAmount, Mode eMode) {
  double dMinimum, dMaximum;
  {
    // The bounds are copied and this mutex released before the object's own is taken, so the two
    // are not held together.
    std::lock_guard lock(s_mutexBounds);
    dMinimum = s_dMinimum;
    dMaximum = s_dMaximum;
  }
  std::lock_guard lock(m_mutex);
  if (eMode == ADD) {
    m_dValue += dAmount;
    s_ulRefreshInterval = 100;
  } else {
    m_dValue *= dAmount;
    s_ulRefreshInterval = 350;
  }
  m_dValue = std::fmin(std::fmax(m_dValue, dMinimum), dMaximum);
  const std::uint32_t ulPercentage =
      dMinimum == dMaximum ? 50
                           : std::uint32_t(std::trunc((std::log(m_dValue) - std::log(dMinimum)) * 100 /
                                                      (std::log(dMaximum) - std::log(dMinimum))));
  m_ulPercentage = ulPercentage;
  // The first sampling replaces whatever the minimum held before.
  if (m_ulSamplings++ == 0) m_ulMinimum = ulPercentage;
  m_ulMaximum = std::max(m_ulMaximum, ulPercentage);
  m_ulMinimum = std::min(m_ulMinimum, ulPercentage);
}

void QualityFactor::Trace(std::uint32_t ulLevel) const {
  std::lock_guard lock(m_mutex);
  if (!SYSTEMCHECK(m_pAssociatedConnection != nullptr, "m_pAssociatedConnection!=NULL")) return;
  ::Trace::GetInstance()->Output(ulLevel, "Quality towards %u? %d.  QueueSize: %u.  Value: %f", m_ulNodeID,
                                 m_pAssociatedConnection->IsDelayed(), unsigned(m_pAssociatedConnection->GetQueueSize()),
                                 m_dValue);
}

std::uint32_t QualityFactor::GetPercentage() const {
  std::lock_guard lock(m_mutex);
  return m_ulPercentage;
}
std::uint32_t QualityFactor::GetMinimumPercentage() const {
  std::lock_guard lock(m_mutex);
  return m_ulMinimum;
}
std::uint32_t QualityFactor::GetMaximumPercentage() const {
  std::lock_guard lock(m_mutex);
  return m_ulMaximum;
}
std::uint32_t QualityFactor::GetSamplings() const {
  std::lock_guard lock(m_mutex);
  return m_ulSamplings;
}

bool QualityFactor::SetBounds(double dMinimum, double dMaximum) {
  // Both bounds must be positive because Update takes their logarithms; equal ones are allowed.
  // Existing values move into new bounds only at their next update.
  if (dMinimum > dMaximum || dMinimum <= 0 || dMaximum <= 0) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_PARAMETER);
    return false;
  }
  std::lock_guard lock(s_mutexBounds);
  s_dMinimum = dMinimum;
  s_dMaximum = dMaximum;
  return true;
}

std::uint32_t QualityFactor::GetRefreshInterval() { return s_ulRefreshInterval; }
Time QualityFactor::GetLastRefresh() { return Time(s_ui64LastRefresh.load()); }
void QualityFactor::SetLastRefresh(Time tRefresh) { s_ui64LastRefresh = tRefresh.GetUInt64(); }

// Resets only the shared state; the objects keep their values and statistics.
void QualityFactor::ResetProcessState() {
  SetBounds(1.0, 1.0);
  s_ulRefreshInterval = 100;
  s_ui64LastRefresh = 0;
}
