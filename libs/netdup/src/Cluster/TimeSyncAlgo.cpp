/*
 * Keeps a secondary's clock in step with the primary's. A REQUEST carries the secondary's local
 * time; the primary echoes it in a RESPONSE with its own cluster time, and the secondary feeds a
 * corrected sample to m_oClock. GetTime sends requests as they fall due, while OnJoined gathers
 * the first samples.
 */
#include "Cluster/TimeSyncAlgo.h"

#include <chrono>
#include <thread>

#include "Cluster/Cluster.h"
#include "Cluster/Node.h"
#include "Utility/LocalClock.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

namespace {
constexpr std::int64_t FAST_PERIOD = 250;
}  // namespace

Time TimeSyncAlgo::GetTime() {
  CheckSync();
  return m_oClock.ReadTime();
}

bool TimeSyncAlgo::SetClusterTime(Time tTime) {
  if (m_poCluster->GetRole() != CLUSTER_ROLE_PRIMARY) {
    SystemError::SetLast(SYSTEMERROR_DC_NOT_GAME_MASTER);
    return false;
  }
  const Time tOld = m_oClock.ReadTime();
  m_oClock.SetTime(tTime);
  auto pMessage = NewMessage();
  // The difference is sent, not the new time, so the message's delay adds no error: from 1000 to
  // 5000 sends 4000, and a secondary at 990 goes to 4990.
  pMessage->AddULong(SHIFT).AddInt64(tTime - tOld);
  SendToAll(*pMessage, false, false, true);
  return true;
}

void TimeSyncAlgo::RequestSync() {
  auto pMessage = NewMessage();
  const Time tNow = LocalClock::Now();
  pMessage->AddULong(REQUEST).AddULong(m_poCluster->GetLocalNode()->GetID()).AddTime(tNow);
  SendToPrimary(*pMessage, false, false);
  std::lock_guard lock(m_mutexRequest);
  // Recorded even if the send failed, so CheckSync waits out a period before it tries again.
  m_tLastRequest = tNow;
}

void TimeSyncAlgo::CheckSync() {
  if (m_poCluster == nullptr || m_poCluster->GetRole() != CLUSTER_ROLE_SECONDARY || !m_poCluster->IsReady()) return;
  const Time tNow = LocalClock::Now();
  Time tLast;
  {
    std::lock_guard lock(m_mutexRequest);
    tLast = m_tLastRequest;
  }
  const std::int32_t lPeriod = ClusterClockSettings::GetResyncPeriod();
  if (lPeriod != ClusterClockSettings::NEVER && tNow - tLast > lPeriod) {
    RequestSync();
    return;
  }
  // Until enough responses have come in, requests follow the shorter period, even when regular
  // resyncs are set to NEVER.
  if (m_ulNbResponses < std::uint32_t(ClusterClockSettings::GetNbFastSyncs()) && tNow - tLast > FAST_PERIOD) RequestSync();
}

// Blocks while HandleMessage counts the responses, so it must not run on the thread that delivers
// them.
void TimeSyncAlgo::OnJoined() {
  while (m_ulNbResponses < std::uint32_t(ClusterClockSettings::GetNbInitialSyncs()) && !m_poCluster->IsLeaving()) {
    RequestSync();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool TimeSyncAlgo::HandleMessage(AssembledMessage& oMessage) {
  Message& oIn = *oMessage.pMessage;
  std::uint32_t ulKind = 0;
  if (!oIn.ExtractULong(ulKind)) return true;
  const std::uint16_t usRole = m_poCluster->GetRole();
  if (ulKind == REQUEST && usRole == CLUSTER_ROLE_PRIMARY) {
    std::uint32_t ulRequester = 0;
    Time tSent;
    if (!oIn.ExtractULong(ulRequester) || !oIn.ExtractTime(tSent)) return true;
    const TimeInterval tiWaited = LocalClock::Now() - oIn.GetReceptionTime();
    SYSTEMCHECK(tiWaited >= 0, "tiLostInDispatch>=0");
    auto pResponse = NewMessage();
    // tSent goes back unchanged, so the requester compares it with its own clock. A negative wait
    // is sent as 0, since -1 would become 4294967295 as unsigned.
    pResponse->AddULong(RESPONSE).AddTime(tSent).AddTime(m_oClock.ReadTime()).AddULong(std::uint32_t(tiWaited < 0 ? 0 : tiWaited));
    SendToNode(*pResponse, ulRequester, false, false);
  } else if (ulKind == RESPONSE && usRole == CLUSTER_ROLE_SECONDARY) {
    Time tSent, tPrimary;
    std::uint32_t ulWaited = 0;
    if (!oIn.ExtractTime(tSent) || !oIn.ExtractTime(tPrimary) || !oIn.ExtractULong(ulWaited)) return true;
    const Time tNow = LocalClock::Now();
    // A response from the future or far past of this node's own requests is no sample.
    if (tSent > tNow) return true;
    m_oClock.SyncPulse(ClusterClock::CorrectedTime(tSent, tPrimary, ulWaited, oIn.GetReceptionTime(), tNow));
    ++m_ulNbResponses;
  } else if (ulKind == SHIFT) {
    std::int64_t i64Shift = 0;
    if (oIn.ExtractInt64(i64Shift)) m_oClock.SetTime(m_oClock.ReadTime() + i64Shift);
  }
  return true;
}
