/*
 * Builds a node's network and cluster, then starts it as primary or secondary, which is refused
 * once it has a role. Init must succeed before either start, since both use the cluster.
 */
#include "Cluster/Node.h"

#include "Utility/SystemError.h"

Node::~Node() {
  // The cluster was created after the network and goes before it.
  m_pCluster.reset();
  m_pNetwork.reset();
}

bool Node::Init(const char* szHostName) {
  m_pNetwork = std::make_unique<NodeNetwork>();
  if (!m_pNetwork->Init(szHostName)) return false;
  m_pCluster = std::make_unique<Cluster>(this);
  return true;
}

bool Node::InitAsPrimary(std::uint16_t usPort) {
  if (GetRole() != CLUSTER_ROLE_NONE) {
    SystemError::SetLast(SYSTEMERROR_DC_REDEFINITION);
    return false;
  }
  // The ID comes first: the algorithms exclude it when they take over the pool.
  m_ulID = 1;
  if (!m_pCluster->InitAsPrimary(usPort)) {
    // A failed start must not leave the node with ID 1.
    m_ulID = NODE_ID_UNDEFINED;
    return false;
  }
  m_bReady = true;
  return true;
}

bool Node::InitAsSecondary(const char* szAddress, std::uint16_t usPort) {
  if (GetRole() != CLUSTER_ROLE_NONE) {
    SystemError::SetLast(SYSTEMERROR_DC_REDEFINITION);
    return false;
  }
  if (!m_pCluster->InitAsSecondary(szAddress, usPort)) return false;
  m_bReady = true;
  return true;
}
