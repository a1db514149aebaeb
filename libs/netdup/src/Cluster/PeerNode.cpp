#include "Cluster/PeerNode.h"

#include "Cluster/Cluster.h"
#include "Cluster/FaultRecoveryAlgo.h"
#include "Cluster/Node.h"
#include "Network/Channel.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

PeerNode::~PeerNode() {
  SYSTEMCHECK(m_ulRefCount == 0, "m_uiRefCount==0");
  Trace::GetInstance()->Output(TRACE_DELETION, "[Node %u] Deleted PeerNode %u", m_pCluster->GetLocalNode()->GetID(), GetID());
  // A failed node acknowledges nothing more: waiting for it would hold the cluster (the last reference
  // often goes under its main lock, on the dispatch thread) for the transport's whole time-out.
  if (m_pConnection != nullptr) m_pCluster->GetChannel()->CloseConnection(m_pConnection, !IsFailed());
}

bool PeerNode::InitFromAddress(const char* szAddress, std::uint16_t usPort) {
  NetworkRef oRef;
  if (!oRef.SetAddress(szAddress)) return false;
  oRef.SetPort(0, usPort);
  SetNetworkRef(oRef);
  return Connect();
}

bool PeerNode::InitFromNetRef(const NetworkRef& oRef) {
  SetNetworkRef(oRef);
  return Connect();
}

NetworkRef PeerNode::GetNetworkRef() const {
  std::lock_guard lock(m_mutexRef);
  return m_oRef;
}

void PeerNode::SetNetworkRef(const NetworkRef& oRef) {
  std::lock_guard lock(m_mutexRef);
  m_oRef = oRef;
}

bool PeerNode::Connect() {
  Channel* pChannel = m_pCluster->GetChannel();
  m_pConnection = pChannel != nullptr ? pChannel->CreateConnection(GetNetworkRef()) : nullptr;
  if (m_pConnection == nullptr) {
    SystemError::SetLast(SYSTEMERROR_DC_JOIN_FAILED);
    return false;
  }
  m_pConnection->RegisterFaultCallback(&PeerNode::OnConnectionFault, CallbackValue(this));
  return true;
}

CallbackValue PeerNode::OnConnectionFault(CallbackValue, CallbackValue context) {
  // On the transport's thread, which every send waits for: no cluster lock may be taken here. The peer
  // lives while its connection's callback is registered.
  auto* pThis = reinterpret_cast<PeerNode*>(context);
  SignalFault(pThis->m_pCluster, pThis, FAULT_COMMUNICATION_PROBLEM);
  return 0;
}

std::uint32_t PeerNode::Release() {
  SYSTEMCHECK(m_ulRefCount != 0, "m_uiRefCount!=0");
  return --m_ulRefCount;
}

bool PeerNode::MarkForDeletion() {
  SYSTEMCHECK(!m_bMarkedForDeletion, "!m_bMarkedForDeletion");
  return m_bMarkedForDeletion.exchange(true);
}

void PeerNode::SetLeaving() {
  SYSTEMCHECK(!m_bLeaving, "!m_bLeaving");
  m_bLeaving = true;
}

std::uint16_t PeerNode::GetRole() const {
  return m_pCluster->GetPrimaryID() == GetID() && m_pCluster->GetLocalNode()->GetID() != GetID() ? CLUSTER_ROLE_PRIMARY
                                                                                                  : CLUSTER_ROLE_SECONDARY;
}

PeerNodeRef::PeerNodeRef(Cluster* pCluster, std::uint32_t ulID) : m_pCluster(pCluster), m_pPeer(pCluster->GetPeerNode(ulID)) {}

PeerNodeRef::~PeerNodeRef() {
  if (m_pPeer != nullptr) m_pCluster->ReleasePeerNode(m_pPeer);
}
