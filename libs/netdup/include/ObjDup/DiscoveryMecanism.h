#pragma once
#include <atomic>
#include <cstdint>

class DuplicatedObject;
class DuplicatedObjectStore;
class PeerNode;

// How a station learns of the objects other stations master. Attached to a store and to its cluster's
// node arrivals; the store tells it of each object that registers as a master.
class DiscoveryMecanism {
 public:
  virtual ~DiscoveryMecanism();
  DiscoveryMecanism(const DiscoveryMecanism&) = delete;
  DiscoveryMecanism& operator=(const DiscoveryMecanism&) = delete;

  // Binds to the store (which must have its node) and to the arrivals of its cluster's nodes.
  void Associate(DuplicatedObjectStore* pStore);
  void Dissociate();
  DuplicatedObjectStore* GetStore() const { return m_poAssociatedDOS; }

  virtual void NodeJoined(PeerNode* pPeer) = 0;
  virtual void DORegistered(DuplicatedObject* pDO) = 0;

 protected:
  DiscoveryMecanism() = default;

 private:
  // Read by the cluster's thread as nodes arrive while the owner dissociates.
  std::atomic<DuplicatedObjectStore*> m_poAssociatedDOS{nullptr};
  int m_iAddedCookie = 0;
};

// Every station tells every other directly of each object it masters: once when the other becomes known,
// and once for each object published later.
class FullGraphDiscoveryMecanism : public DiscoveryMecanism {
 public:
  FullGraphDiscoveryMecanism() = default;
  // Makes the peer's link, then sends it the discovery of every master here and this station's observer.
  void NodeJoined(PeerNode* pPeer) override;
  // Sends the object's discovery to every peer, in station order.
  void DORegistered(DuplicatedObject* pDO) override;
};
