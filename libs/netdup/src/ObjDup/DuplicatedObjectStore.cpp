#include "ObjDup/DuplicatedObjectStore.h"

#include <vector>

#include "Cluster/Cluster.h"
#include "Cluster/Node.h"
#include "Cluster/PeerNode.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicationSpaceTable.h"
#include "ObjDup/Migration.h"
#include "ObjDup/MultipleIteratorsIterator.h"
#include "ObjDup/SendCounter.h"
#include "ObjDup/StationIterator.h"
#include "ObjDup/StationLink.h"
#include "Utility/Message.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"

namespace {

constexpr std::uint32_t TRACE_OBJDUP = 0x20;
constexpr std::uint32_t OBJECTID_CATEGORY = 1;

}  // namespace

DuplicatedObjectStore::DuplicatedObjectStore() {
  DuplicationSpaceTable* pTable = DuplicationSpaceTable::GetInstance();
  if (pTable->Find(0) == nullptr) pTable->Register(0, &m_oPeerSpace);
}

DuplicatedObjectStore::~DuplicatedObjectStore() {
  m_bLeaving = true;
  DuplicationSpaceTable* pTable = DuplicationSpaceTable::GetInstance();
  if (pTable->Find(0) == &m_oPeerSpace) pTable->Unregister(0);
  if (m_pNode != nullptr && m_pNode->GetCluster() != nullptr) {
    Cluster* pCluster = m_pNode->GetCluster();
    pCluster->UnregisterNodeAddedCallback(m_iAddedCookie);
    pCluster->UnregisterNodeLeavingCallback(m_iLeavingCookie);
    pCluster->UnregisterNodeFailureCallback(m_iFailureCookie);
  }
  m_oProtocol.WaitForDispatchEnd();
  {
    ScopedCS lock(m_csPeers);
    for (auto& [ulStation, pConnection] : m_mapPeers) m_pChannel->CloseConnection(pConnection);
    m_mapPeers.clear();
  }
  if (m_pChannel != nullptr) m_pNode->GetNetwork()->DeleteChannel(m_pChannel);
  ScopedCS lock(m_csDOs);
  for (auto& [ulHandle, entry] : m_mapDOs) DestroyDO(entry.pDO);
  m_mapDOs.clear();
}

bool DuplicatedObjectStore::SetNode(Node* pNode) {
  if (!SYSTEMCHECK(m_pNode == nullptr && pNode != nullptr && pNode->GetCluster() != nullptr)) return false;
  m_pNode = pNode;
  Cluster* pCluster = pNode->GetCluster();
  pCluster->GetDispatcher().GetIDGeneration().SetPoolRange(OBJECTID_CATEGORY, FIRST_OBJECT_ID, DOHandle::OBJECTID_MASK);
  m_iAddedCookie = pCluster->RegisterNodeAddedCallback([this](PeerNode* pPeer) { AddPeer(pPeer); });
  m_iLeavingCookie = pCluster->RegisterNodeLeavingCallback([this](PeerNode* pPeer) { RemovePeer(pPeer->GetID()); });
  m_iFailureCookie = pCluster->RegisterNodeFailureCallback([this](PeerNode* pPeer) { RemovePeer(pPeer->GetID()); });
  m_pChannel = pNode->GetNetwork()->CreateChannel(UPDATE_CHANNEL_NUMBER, this);
  if (m_pChannel == nullptr) return false;
  Trace::GetInstance()->Output(0x10, "Created the reliable update channel.  Ready to listen");
  return m_pChannel->Listen(0);
}

void DuplicatedObjectStore::SessionStarted() {
  DuplicatedObject::SetLocalStationID(m_pNode->GetID());
  m_pNode->GetCluster()->ForEachPeerNode([this](PeerNode* pPeer) { AddPeer(pPeer); });
}

// The node's ID is set as the join is accepted, before SessionStarted runs: objects that arrive in between
// are judged by it.
// Without a node the station is the one this process speaks for.
std::uint32_t DuplicatedObjectStore::GetStationID() const {
  return m_pNode != nullptr ? m_pNode->GetID() : DuplicatedObject::GetLocalStationID();
}

void DuplicatedObjectStore::AddPeer(PeerNode* pPeer) {
  const std::uint32_t ulStation = pPeer->GetID();
  if (m_bLeaving || ulStation == NODE_ID_UNDEFINED || m_pChannel == nullptr) return;
  ScopedCS lock(m_csPeers);
  if (m_mapPeers.count(ulStation) != 0) return;
  ChannelConnection* pConnection = m_pChannel->CreateConnection(pPeer->GetNetworkRef());
  if (pConnection == nullptr) {
    Trace::GetInstance()->Output(0x80, "No update connection to station %u", ulStation);
    return;
  }
  m_mapPeers[ulStation] = pConnection;
  // Under the peer lock: no update of these objects reaches the new peer before their discovery.
  std::vector<DuplicatedObject*> vMasters;
  {
    ScopedCS lockDOs(m_csDOs);
    for (auto& [ulHandle, entry] : m_mapDOs)
      if (entry.pDO->IsADuplicationMaster() && entry.iDeletionMark < 0) {
        entry.pDO->AddRef();
        vMasters.push_back(entry.pDO);
      }
  }
  for (DuplicatedObject* pDO : vMasters) {
    SendDiscovery(pDO, ulStation);
    Release(pDO->GetHandle());
  }
}

void DuplicatedObjectStore::RemovePeer(std::uint32_t ulStation) {
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  if (it == m_mapPeers.end()) return;
  m_pChannel->CloseConnection(it->second);
  m_mapPeers.erase(it);
}

std::vector<std::uint32_t> DuplicatedObjectStore::GetPeerStations() {
  std::vector<std::uint32_t> vStations;
  ScopedCS lock(m_csPeers);
  for (const auto& [ulStation, pConnection] : m_mapPeers) vStations.push_back(ulStation);
  return vStations;
}

std::size_t DuplicatedObjectStore::GetNbPeers() {
  ScopedCS lock(m_csPeers);
  return m_mapPeers.size();
}

bool DuplicatedObjectStore::IsPeerConnected(std::uint32_t ulStation) {
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  return it != m_mapPeers.end() && it->second->IsConnected();
}

StationIterator* DuplicatedObjectStore::PeerSpace::GetStationIterator(DuplicatedObject*) {
  std::vector<std::uint32_t> vStations;
  {
    ScopedCS lock(m_oStore.m_csPeers);
    for (const auto& [ulStation, pConnection] : m_oStore.m_mapPeers) vStations.push_back(ulStation);
  }
  return new StationListIterator(std::move(vStations));
}

void DuplicatedObjectStore::PeerSpace::ReleaseStationIterator(StationIterator* pIterator) { delete pIterator; }

void DuplicatedObjectStore::SendToStations(const Message& oMessage, StationIterator& oIterator, SendCounter& oControl) {
  const std::uint32_t ulLocal = GetStationID();
  oIterator.Seek(StationIterator::SEEK_TO_BEGIN);
  oControl.Begin();
  for (; !oIterator.EndReached(); oIterator.Seek(StationIterator::SEEK_TO_NEXT)) {
    const DOHandle dohStation = oIterator.GetCurrent();
    if (dohStation.GetClassID() == 0) {
      // A plain station ID: this store's own peer link.
      const std::uint32_t ulStation = dohStation.GetValue();
      if (ulStation == ulLocal || !IsPeerConnected(ulStation)) continue;
      if (!oControl.ShouldSend(ulStation)) {
        oControl.Skipped(ulStation);
        continue;
      }
      SendToPeer(oMessage, ulStation);
      oControl.Sent(ulStation);
      continue;
    }
    DuplicatedObject* pStation = FindAndRef(dohStation);
    const DOClass* pClass = pStation != nullptr ? DOClassesTable::Find(pStation->GetClassID()) : nullptr;
    StationLink* pLink = pClass != nullptr ? pClass->GetStationLink(pStation) : nullptr;
    if (pLink == nullptr) {
      Trace::GetInstance()->Output(0x10, "Station %x has been deleted - or is not there.", dohStation.GetValue());
    } else {
      const std::uint32_t ulStation = pLink->GetStationID();
      if (ulStation != ulLocal && pLink->IsConnected()) {
        if (oControl.ShouldSend(ulStation)) {
          pLink->SendMessage(oMessage, true);
          oControl.Sent(ulStation);
        } else {
          oControl.Skipped(ulStation);
        }
      }
    }
    if (pStation != nullptr) Release(dohStation);
  }
  oControl.End();
}

void DuplicatedObjectStore::SendToDuplicationSpace(DuplicatedObject* pDO, const Message& oMessage, SendCounter& oControl) {
  DuplicationSpaceTable* pTable = DuplicationSpaceTable::GetInstance();
  MultipleIteratorsIterator* pIterator = pTable->GetStationIterator(pDO);
  SendToStations(oMessage, *pIterator, oControl);
  pTable->ReleaseStationIterator(pIterator);
}

std::uint32_t DuplicatedObjectStore::SendToDuplicas(DuplicatedObject* pDO, const Message& oMessage) {
  SendCounter oCounter;
  SendToDuplicationSpace(pDO, oMessage, oCounter);
  return oCounter.GetSent();
}

bool DuplicatedObjectStore::SendToPeer(const Message& oMessage, std::uint32_t ulStation) {
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  if (it == m_mapPeers.end()) {
    SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
    return false;
  }
  if (!it->second->IsConnected()) return false;
  if (it->second->Send(oMessage, true)) return true;
  SystemError::TraceLast(0x80);
  return false;
}

std::uint32_t DuplicatedObjectStore::SendToAllPeers(const Message& oMessage) {
  ScopedCS lock(m_csPeers);
  std::uint32_t ulSent = 0;
  for (const auto& [ulStation, pConnection] : m_mapPeers)
    if (pConnection->IsConnected() && pConnection->Send(oMessage, true)) ++ulSent;
  return ulSent;
}

void DuplicatedObjectStore::SendDiscovery(DuplicatedObject* pDO, std::uint32_t ulStation) {
  const DOHandle dohDO = pDO->GetHandle();
  Trace::GetInstance()->Output(TRACE_OBJDUP, "Object <%u,%u> has been discovered", dohDO.GetClassID(), dohDO.GetObjectID());
  auto pMessage = ObjDupProtocol::CreateDiscoveryMessage(dohDO, GetStationID());
  pDO->GetClass()->AddAllDataSetsToMessage(pDO, *pMessage);
  SendToPeer(*pMessage, ulStation);
}

DuplicatedObject* DuplicatedObjectStore::CreateDO(std::uint32_t ulClassID) {
  const DOClass* pClass = DOClassesTable::Find(ulClassID);
  if (pClass == nullptr) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_CONSTRUCTION);
    return nullptr;
  }
  return pClass->CreateInstance();
}

void DuplicatedObjectStore::DestroyDO(DuplicatedObject* pDO) {
  if (const DOClass* pClass = DOClassesTable::Find(pDO->GetClassID())) pClass->DeleteInstance(pDO);
}

bool DuplicatedObjectStore::RegisterDO(DuplicatedObject* pDO) {
  const DOClass* pClass = pDO->GetClass();
  if (pClass == nullptr) return false;
  pClass->InitDO(pDO);
  const DOHandle dohDO = pDO->GetHandle();
  if (!SYSTEMCHECK(dohDO != INVALID_DOHANDLE)) return false;
  {
    ScopedCS lock(m_csDOs);
    if (!m_mapDOs.emplace(dohDO.GetValue(), Entry{pDO}).second) {
      SystemError::SetLast(SYSTEMERROR_GEN_DUPLICATED_KEY);
      return false;
    }
    pDO->AddRef();
  }
  if (m_pNode != nullptr)
    m_pNode->GetCluster()->GetDispatcher().GetIDGeneration().ExcludeID(OBJECTID_CATEGORY, dohDO.GetObjectID());
  return true;
}

bool DuplicatedObjectStore::PublishDO(DuplicatedObject* pDO) {
  if (pDO == nullptr || pDO->GetRefCount() != 0) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_ALREADY_PUBLISHED);
    return false;
  }
  if (pDO->GetHandleRef().GetObjectID() == 0) {
    const std::uint32_t ulObjectID =
        m_pNode != nullptr ? m_pNode->GetCluster()->GetDispatcher().GetIDGeneration().GetID(OBJECTID_CATEGORY) : 0;
    if (ulObjectID == 0 || ulObjectID > DOHandle::OBJECTID_MASK) {
      SystemError::SetLast(SYSTEMERROR_GEN_OUT_OF_ID);
      return false;
    }
    Trace::GetInstance()->Output(0x10, "Assigning ID %u for an object of class %u", ulObjectID, pDO->GetClassID());
    pDO->GetHandleRef().SetObjectID(ulObjectID);
    pDO->SetMasterStation(GetStationID());
  }
  if (!RegisterDO(pDO)) return false;
  // Under the peer lock, as a peer's arrival is: each peer sees the discovery once, before any update.
  ScopedCS lock(m_csPeers);
  for (const auto& [ulStation, pConnection] : m_mapPeers) SendDiscovery(pDO, ulStation);
  return true;
}

DuplicatedObject* DuplicatedObjectStore::FindAndRef(DOHandle dohDO) {
  ScopedCS lock(m_csDOs);
  const auto it = m_mapDOs.find(dohDO.GetValue());
  if (it == m_mapDOs.end()) {
    SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
    return nullptr;
  }
  it->second.pDO->AddRef();
  return it->second.pDO;
}

bool DuplicatedObjectStore::Release(DOHandle dohDO) {
  DuplicatedObject* pDO = nullptr;
  {
    ScopedCS lock(m_csDOs);
    const auto it = m_mapDOs.find(dohDO.GetValue());
    if (it == m_mapDOs.end()) {
      SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
      return false;
    }
    if (it->second.pDO->Release() > 0) return true;
    pDO = it->second.pDO;
    m_mapDOs.erase(it);
  }
  DestroyDO(pDO);
  return true;
}

std::size_t DuplicatedObjectStore::GetNbDOs() {
  ScopedCS lock(m_csDOs);
  return m_mapDOs.size();
}

void DuplicatedObjectStore::ForEachDO(const std::function<void(DuplicatedObject*)>& fCall) {
  ScopedCS lock(m_csDOs);
  for (auto& [ulHandle, entry] : m_mapDOs) fCall(entry.pDO);
}

bool DuplicatedObjectStore::Update(DuplicatedObject* pDO) {
  if (!pDO->IsADuplicationMaster()) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);
    return false;
  }
  const DOHandle dohDO = pDO->GetHandle();
  Trace::GetInstance()->Output(0x20, "Performing dataset update for object <%u,%u>", dohDO.GetClassID(), dohDO.GetObjectID());
  const DOClass* pClass = pDO->GetClass();
  for (std::uint8_t uc = 1; uc <= pClass->GetNbDataSets(); ++uc) {
    auto pMessage = ObjDupProtocol::CreateUpdateMessage(dohDO, uc);
    if (!pClass->AddDataSetToMessage(pDO, *pMessage, uc)) continue;
    pMessage->AddUChar(0);
    m_cUpdatesSent.Add(SendToDuplicas(pDO, *pMessage));
  }
  return true;
}

bool DuplicatedObjectStore::Delete(DuplicatedObject* pDO, bool bNotifyDuplicas) {
  if (pDO->IsADuplica()) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);
    return false;
  }
  ScopedCS lock(m_csDOs);
  const auto it = m_mapDOs.find(pDO->GetHandle().GetValue());
  if (it == m_mapDOs.end() || it->second.iDeletionMark >= 0) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_PROPERTY_TRANSITION);
    return false;
  }
  it->second.iDeletionMark = bNotifyDuplicas ? DELETE_EVERYWHERE : DELETE_LOCALLY;
  return true;
}

void DuplicatedObjectStore::DeleteMarkedDOs(const std::function<bool(DuplicatedObject*)>& fFilter) {
  std::vector<std::pair<DOHandle, bool>> vMarked;
  {
    ScopedCS lock(m_csDOs);
    for (auto& [ulHandle, entry] : m_mapDOs)
      if (entry.iDeletionMark >= 0 && (!fFilter || fFilter(entry.pDO))) vMarked.emplace_back(DOHandle(ulHandle), entry.iDeletionMark == DELETE_EVERYWHERE);
  }
  for (const auto& [dohDO, bEverywhere] : vMarked) {
    if (bEverywhere) {
      DuplicatedObject* pDO = FindAndRef(dohDO);
      if (pDO == nullptr) continue;
      SendToDuplicas(pDO, *ObjDupProtocol::CreateDeleteMessage(dohDO));
      Release(dohDO);
    }
    Release(dohDO);
  }
}

std::unique_ptr<Message> DuplicatedObjectStore::CreateMethodCallMessage(DuplicatedObject* pDO, std::uint32_t ulMethodID) {
  return ObjDupProtocol::CreateActionMessage(pDO->GetHandle(), ulMethodID);
}

bool DuplicatedObjectStore::SendMethodCall(DuplicatedObject* pDO, const Message& oMessage, bool bTowardsDuplicas) {
  if (bTowardsDuplicas) {
    if (pDO->IsADuplica()) {
      SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);
      return false;
    }
    SendToDuplicas(pDO, oMessage);
    return true;
  }
  if (pDO->IsADuplicationMaster()) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_MASTER);
    return false;
  }
  {
    ScopedCS lock(m_csPeers);
    if (m_mapPeers.count(pDO->GetMasterStation()) == 0) {
      SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
      return false;
    }
  }
  SendToPeer(oMessage, pDO->GetMasterStation());
  return true;
}

void DuplicatedObjectStore::PrepareToLeave() {
  m_bLeaving = true;
  m_oProtocol.WaitForDispatchEnd();
}

void DuplicatedObjectStore::Leave() {
  std::vector<DOHandle> vDuplicas;
  {
    ScopedCS lock(m_csDOs);
    for (auto& [ulHandle, entry] : m_mapDOs) {
      if (entry.pDO->IsADuplica()) vDuplicas.emplace_back(ulHandle);
      else if (entry.iDeletionMark < 0) entry.iDeletionMark = DELETE_EVERYWHERE;
    }
  }
  DeleteMarkedDOs();
  for (DOHandle dohDO : vDuplicas) Release(dohDO);
}

void DuplicatedObjectStore::HandleMessage(AssembledMessage& oMessage) {
  if (oMessage.pMessage) m_oProtocol.HandleMessage(*oMessage.pMessage);
}

void DuplicatedObjectStore::OnUpdate(DOHandle dohDO, Message& oMessage) {
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (pDO == nullptr) return;
  // A master takes no update: its own values are the ones that hold.
  if (pDO->GetMasterStation() != GetStationID()) pDO->ProcessUpdateMessage(oMessage, &m_oProtocol.GetUpdateCounter());
  Release(dohDO);
}

void DuplicatedObjectStore::OnDiscovery(DOHandle dohDO, std::uint32_t ulMaster, Message& oMessage) {
  if (DuplicatedObject* pKnown = FindAndRef(dohDO)) {
    Release(pKnown->GetHandle());
    return;
  }
  const DOClass* pClass = DOClassesTable::Find(dohDO.GetClassID());
  if (pClass == nullptr || dohDO.GetObjectID() == 0 || ulMaster == 0 || ulMaster == GetStationID()) {
    Trace::GetInstance()->Output(1, "Refused the discovery of <%u,%u> from %u", dohDO.GetClassID(), dohDO.GetObjectID(), ulMaster);
    m_oProtocol.GetRefusedCounter().Increment();
    return;
  }
  DuplicatedObject* pDO = pClass->CreateInstance();
  if (pDO == nullptr) return;
  pDO->GetHandleRef() = dohDO;
  pDO->SetMasterStation(ulMaster);
  // A duplica whose datasets do not read whole is not made: its fields would be half the master's.
  if (!pClass->ExtractAllDataSetsFromMessage(pDO, oMessage) || !RegisterDO(pDO)) {
    m_oProtocol.GetRefusedCounter().Increment();
    pClass->DeleteInstance(pDO);
    return;
  }
  m_oProtocol.GetDiscoveryCounter().Increment();
}

void DuplicatedObjectStore::OnDelete(DOHandle dohDO) {
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (pDO == nullptr) return;
  // Only a duplica is removed by a peer; a master here is not that peer's to delete.
  const bool bDuplica = pDO->IsADuplica();
  Release(dohDO);
  if (bDuplica) Release(dohDO);
}

void DuplicatedObjectStore::OnAction(DOHandle dohDO, std::uint32_t ulMethodID, Message& oMessage) {
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (pDO == nullptr) return;
  if (!pDO->DispatchMethodCall(ulMethodID, oMessage)) m_oProtocol.GetRefusedCounter().Increment();
  Release(dohDO);
}

void DuplicatedObjectStore::OnImmigrationRequest(DOHandle dohDO, std::uint32_t ulOldMaster) {
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (!SYSTEMCHECK_TEXT(pDO != nullptr, "pDO!=NULL")) return;
  Migration::HandleImmigrationRequest(*this, pDO, ulOldMaster);
  Release(dohDO);
}

void DuplicatedObjectStore::OnMasterChange(DOHandle dohDO, std::uint32_t ulOldMaster, std::uint32_t ulNewMaster) {
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (pDO == nullptr) return;
  Migration::HandleMasterChange(*this, pDO, ulOldMaster, ulNewMaster);
  Release(dohDO);
}
