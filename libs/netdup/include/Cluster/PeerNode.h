#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "Network/NetworkRef.h"
#include "Utility/Callback.h"

class ChannelConnection;
class Cluster;

constexpr std::uint16_t CLUSTER_ROLE_NONE = 0, CLUSTER_ROLE_PRIMARY = 1, CLUSTER_ROLE_SECONDARY = 2;
constexpr std::uint32_t NODE_ID_UNDEFINED = 0;

// Another node of the cluster as this node knows it: how to reach it, the reliable connection to it on
// channel 0, and what has been recorded about its faults. References are counted by the cluster.
class PeerNode {
 public:
  explicit PeerNode(Cluster* pCluster) : m_pCluster(pCluster) {}
  virtual ~PeerNode();
  PeerNode(const PeerNode&) = delete;
  PeerNode& operator=(const PeerNode&) = delete;

  // Resolve the address (false with the resolver's error) or copy the reference, then connect. A peer
  // without a connection is discarded by its creator.
  bool InitFromAddress(const char* szAddress, std::uint16_t usPort);
  bool InitFromNetRef(const NetworkRef& oRef);

  void AddRef() { ++m_ulRefCount; }
  // The cluster deletes a marked peer when its last reference goes; this only counts.
  std::uint32_t Release();
  std::uint32_t GetRefCount() const { return m_ulRefCount; }
  bool MarkForDeletion();
  bool IsMarkedForDeletion() const { return m_bMarkedForDeletion; }
  void SetLeaving();
  bool IsLeaving() const { return m_bLeaving; }
  // Test-and-set: whether the flag was already set.
  bool MarkFailed() { return m_bFailed.exchange(true); }
  bool MarkCommunicationProblem() { return m_bCommunicationProblem.exchange(true); }
  bool IsFailed() const { return m_bFailed; }
  bool HasCommunicationProblem() const { return m_bCommunicationProblem; }
  bool InInstanceOfDeath() const { return m_bLeaving || m_bMarkedForDeletion || m_bFailed; }
  std::uint16_t GetRole() const;

  std::uint32_t GetID() const { return m_ulID; }
  void SetID(std::uint32_t ulID) { m_ulID = ulID; }
  ChannelConnection* GetConnection() const { return m_pConnection; }
  // Copies: the join's handlers replace the reference while other threads read it.
  NetworkRef GetNetworkRef() const;
  void SetNetworkRef(const NetworkRef& oRef);
  Cluster* GetCluster() const { return m_pCluster; }
  // The address the node found for its own host: its machine.
  std::uint32_t GetMachineID() const { return GetNetworkRef().GetHostAddress(); }

 private:
  bool Connect();
  static CallbackValue OnConnectionFault(CallbackValue connection, CallbackValue context);

  Cluster* m_pCluster;
  ChannelConnection* m_pConnection = nullptr;
  mutable std::mutex m_mutexRef;
  NetworkRef m_oRef;
  std::atomic<std::uint32_t> m_ulID{NODE_ID_UNDEFINED};
  std::atomic<bool> m_bFailed{false};
  std::atomic<bool> m_bCommunicationProblem{false};
  std::atomic<std::uint32_t> m_ulRefCount{0};
  std::atomic<bool> m_bMarkedForDeletion{false};
  std::atomic<bool> m_bLeaving{false};
};

// A reference to a peer node by ID for the life of a scope; null when the ID is unknown.
class PeerNodeRef {
 public:
  PeerNodeRef(Cluster* pCluster, std::uint32_t ulID);
  ~PeerNodeRef();
  PeerNodeRef(const PeerNodeRef&) = delete;
  PeerNodeRef& operator=(const PeerNodeRef&) = delete;
  PeerNode* Get() const { return m_pPeer; }
  PeerNode* operator->() const { return m_pPeer; }
  explicit operator bool() const { return m_pPeer != nullptr; }

 private:
  Cluster* m_pCluster;
  PeerNode* m_pPeer;
};
