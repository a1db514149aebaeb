#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Network/Channel.h"
#include "ObjDup/DOHandle.h"
#include "ObjDup/DuplicationSpace.h"
#include "ObjDup/ObjDupProtocol.h"
#include "Utility/Counter.h"
#include "Utility/CriticalSection.h"

class DuplicatedObject;
class Node;
class PeerNode;
class SendCounter;
class StationIterator;

// The duplicated objects a station knows, masters and duplicas, by handle; the reliable update channel
// the object protocol listens on; one connection on it to every peer station. Messages for an object's
// duplicas go to the stations of its duplication spaces; until a session registers its own space 0, the
// store's space 0 is every peer station.
class DuplicatedObjectStore : public ObjDupHandlers, public MessageHandler {
 public:
  static constexpr std::uint16_t UPDATE_CHANNEL_NUMBER = 1;
  static constexpr std::uint32_t FIRST_OBJECT_ID = 258;
  // Deletion marks: tell the duplicas, or remove the local copy only.
  enum : std::uint32_t { DELETE_EVERYWHERE = 0, DELETE_LOCALLY = 1 };

  DuplicatedObjectStore();
  ~DuplicatedObjectStore() override;
  DuplicatedObjectStore(const DuplicatedObjectStore&) = delete;
  DuplicatedObjectStore& operator=(const DuplicatedObjectStore&) = delete;

  // Binds the store to its node before the node creates or joins a session: the object-ID range, the
  // update channel (its port travels in the node's reference) and the peers' arrivals and departures.
  bool SetNode(Node* pNode);
  // After the node created or joined: takes the station ID and connects to every peer already there.
  void SessionStarted();
  std::uint32_t GetStationID() const;

  // A new object of a declared class, not yet in the store. Null with "invalid construction" for a class
  // that is not declared.
  DuplicatedObject* CreateDO(std::uint32_t ulClassID);
  // Gives it an object ID, makes this station its master, stores it and shows it to every peer. A
  // well-known object keeps its ID and master.
  bool PublishDO(DuplicatedObject* pDO);
  // A reference is added; null with "item not found". Every reference goes back through Release.
  DuplicatedObject* FindAndRef(DOHandle dohDO);
  bool Release(DOHandle dohDO);
  std::size_t GetNbDOs();
  // Each object in handle order, under the store's lock: the call must not come back into the store.
  void ForEachDO(const std::function<void(DuplicatedObject*)>& fCall);
  std::size_t GetNbPeers();
  // The peer stations, in ascending ID order.
  std::vector<std::uint32_t> GetPeerStations();

  // The message to every station of the object's duplication spaces, each once, leaving out this station
  // and stations without a live peer link; the control is asked before each and told of each. Holds the
  // duplication-set lock for reading meanwhile.
  void SendToDuplicationSpace(DuplicatedObject* pDO, const Message& oMessage, SendCounter& oControl);
  // The same with a fresh counter; answers the number of messages sent.
  std::uint32_t SendToDuplicas(DuplicatedObject* pDO, const Message& oMessage);
  // The message to every station the iterator yields: a `Station` object's handle reaches its station
  // through the object's link, a plain station ID (class bits 0) through this store's peer link.
  void SendToStations(const Message& oMessage, StationIterator& oIterator, SendCounter& oControl);
  // One peer's update link: false when the station is no peer (item not found) or the link refused it.
  bool SendToPeer(const Message& oMessage, std::uint32_t ulStation);
  bool IsPeerConnected(std::uint32_t ulStation);

  // Sends every dataset of a master to the duplicas, each as one update; refused on a duplica.
  bool Update(DuplicatedObject* pDO);
  // Marks a master for deletion; the duplicas hear of it at the next DeleteMarkedDOs. Refused on a
  // duplica, and a second time.
  bool Delete(DuplicatedObject* pDO, bool bNotifyDuplicas = true);
  // Only the marked objects the filter accepts, when one is given.
  void DeleteMarkedDOs(const std::function<bool(DuplicatedObject*)>& fFilter = nullptr);
  std::unique_ptr<Message> CreateMethodCallMessage(DuplicatedObject* pDO, std::uint32_t ulMethodID);
  // Towards the duplicas (from the master) or towards the master (from a duplica).
  bool SendMethodCall(DuplicatedObject* pDO, const Message& oMessage, bool bTowardsDuplicas);

  // Drops what arrives from now on, once what is being dispatched is done.
  void PrepareToLeave();
  // Deletes every master everywhere and forgets every duplica.
  void Leave();
  ObjDupProtocol& GetProtocol() { return m_oProtocol; }
  Counter& GetUpdatesSentCounter() { return m_cUpdatesSent; }

  // The update channel's messages.
  void HandleMessage(AssembledMessage& oMessage) override;

 private:
  struct Entry {
    DuplicatedObject* pDO;
    std::int32_t iDeletionMark = -1;
  };

  bool RegisterDO(DuplicatedObject* pDO);
  void AddPeer(PeerNode* pPeer);
  void RemovePeer(std::uint32_t ulStation);
  std::uint32_t SendToAllPeers(const Message& oMessage);
  void SendDiscovery(DuplicatedObject* pDO, std::uint32_t ulStation);
  void DestroyDO(DuplicatedObject* pDO);

  // Space 0 while no session space stands: every peer station, by station ID.
  class PeerSpace : public DuplicationSpace {
   public:
    explicit PeerSpace(DuplicatedObjectStore& oStore) : m_oStore(oStore) {}
    StationIterator* GetStationIterator(DuplicatedObject* pDO) override;
    void ReleaseStationIterator(StationIterator* pIterator) override;

   private:
    DuplicatedObjectStore& m_oStore;
  };

  void OnUpdate(DOHandle dohDO, Message& oMessage) override;
  void OnDiscovery(DOHandle dohDO, std::uint32_t ulMaster, Message& oMessage) override;
  void OnDelete(DOHandle dohDO) override;
  void OnAction(DOHandle dohDO, std::uint32_t ulMethodID, Message& oMessage) override;
  void OnImmigrationRequest(DOHandle dohDO, std::uint32_t ulOldMaster) override;
  void OnMasterChange(DOHandle dohDO, std::uint32_t ulOldMaster, std::uint32_t ulNewMaster) override;
  bool IsAccepting() override { return !m_bLeaving; }

  Node* m_pNode = nullptr;
  Channel* m_pChannel = nullptr;
  std::atomic<bool> m_bLeaving{false};
  CriticalSection m_csDOs;
  std::map<std::uint32_t, Entry> m_mapDOs;
  CriticalSection m_csPeers;
  std::map<std::uint32_t, ChannelConnection*> m_mapPeers;
  int m_iAddedCookie = 0, m_iLeavingCookie = 0, m_iFailureCookie = 0;
  ObjDupProtocol m_oProtocol{*this};
  PeerSpace m_oPeerSpace{*this};
  Counter m_cUpdatesSent{4, "UpdatesSent"};
};
