#include "Session/UserCommunications.h"

#include <vector>

#include "Cluster/Cluster.h"
#include "Cluster/ClusterDispatcher.h"
#include "Cluster/Node.h"
#include "Cluster/PeerNode.h"
#include "Session/ApplicationCtrlInterface.h"
#include "Utility/Message.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

std::unique_ptr<Message> UserCommunications::Build(std::uint32_t ulSize, const void* pData) const {
  auto pMessage = NewMessage();
  pMessage->AddULong(m_poCluster->GetLocalNode()->GetID()).AddULong(ulSize);
  if (ulSize > 0) pMessage->AddData(pData, ulSize);
  return pMessage;
}

bool UserCommunications::SendToStation(std::uint32_t ulStation, std::uint32_t ulSize, const void* pData) {
  if (m_poCluster == nullptr || (ulSize > 0 && pData == nullptr)) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_PARAMETER);
    return false;
  }
  return SendToNode(*Build(ulSize, pData), ulStation, true, true);
}

bool UserCommunications::SendToAll(std::uint32_t ulSize, const void* pData) {
  if (m_poCluster == nullptr || (ulSize > 0 && pData == nullptr)) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_PARAMETER);
    return false;
  }
  return DCAlgorithm::SendToAll(*Build(ulSize, pData), false, true, true);
}

bool UserCommunications::HandleMessage(AssembledMessage& oMessage) {
  Message& oIn = *oMessage.pMessage;
  std::uint32_t ulSender = 0, ulSize = 0;
  // The size comes from the peer: it must fit in what is left of the message before anything is allocated.
  if (!oIn.ExtractULong(ulSender) || !oIn.ExtractULong(ulSize)) return true;
  if (ulSize > oIn.GetPayloadSize()) return true;
  std::vector<std::uint8_t> vData(ulSize);
  if (ulSize > 0 && !oIn.ExtractData(vData.data(), ulSize)) return true;
  // The interface passes it on only while it is bound, and its unbinding waits for the call. After it, the
  // algorithm stays registered (the facade's, for the dispatcher's lock-free table) but takes nothing more.
  ApplicationCtrlInterface* pInterface = ApplicationCtrlInterface::GetInstance();
  if (pInterface == nullptr || !pInterface->DeliverUserMessage(ulSender, ulSize, vData.data()))
    ClusterDispatcher::TraceInvalidKey(ALGO_USER_COMMUNICATIONS);
  return true;
}

void UserCommunications::OnPromotedToPrimary() {
  ApplicationCtrlInterface* pInterface = ApplicationCtrlInterface::GetInstance();
  if (pInterface == nullptr) return;
  SYSTEMCHECK(pInterface->GetStationID() != INVALID_STATION_ID,
              "m_poApplicationCtrlInterface->GetStationID()!=INVALID_STATION_ID");
  pInterface->OnStationEvent(m_poCluster->GetLocalNode()->GetID(), ApplicationCtrlInterface::STATION_PRIMARY);
}

void UserCommunications::OnNewPrimary(PeerNode* pPeer) {
  if (ApplicationCtrlInterface* pInterface = ApplicationCtrlInterface::GetInstance())
    pInterface->OnStationEvent(pPeer->GetID(), ApplicationCtrlInterface::STATION_PRIMARY);
}
