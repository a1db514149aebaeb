#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "Cluster/Cluster.h"
#include "Cluster/NodeNetwork.h"
#include "Session/AuthenticationInfo.h"

// A station's place in a session: its network (channels and reference), its cluster, its ID and the
// authentication record it presents when it joins.
class Node {
 public:
  Node() = default;
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // The host name to resolve for the node's own address (null: the system's).
  bool Init(const char* szHostName = nullptr);
  // SYSTEMERROR_DC_REDEFINITION once the node has a role.
  bool InitAsPrimary(std::uint16_t usPort);
  bool InitAsSecondary(const char* szAddress, std::uint16_t usPort);

  std::uint32_t GetID() const { return m_ulID; }
  void SetID(std::uint32_t ulID) { m_ulID = ulID; }
  std::uint16_t GetRole() const { return m_pCluster ? m_pCluster->GetRole() : CLUSTER_ROLE_NONE; }
  bool IsReady() const { return m_bReady; }
  Cluster* GetCluster() const { return m_pCluster.get(); }
  NodeNetwork* GetNetwork() const { return m_pNetwork.get(); }
  std::uint32_t GetMachineID() const { return m_pNetwork->GetNetworkRef().GetHostAddress(); }
  AuthenticationInfo& GetAuthenticationInfo() { return m_oAuthentication; }

 private:
  std::unique_ptr<NodeNetwork> m_pNetwork;
  std::unique_ptr<Cluster> m_pCluster;
  std::atomic<std::uint32_t> m_ulID{NODE_ID_UNDEFINED};
  std::atomic<bool> m_bReady{false};
  AuthenticationInfo m_oAuthentication;
};
