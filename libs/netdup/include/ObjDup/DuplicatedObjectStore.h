#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Network/Channel.h"
#include "Network/QualityFactor.h"
#include "ObjDup/DOHandle.h"
#include "ObjDup/DuplicationSpace.h"
#include "ObjDup/Load.h"
#include "ObjDup/ObjDupProtocol.h"
#include "ObjDup/Observer.h"
#include "ObjDup/SelectionByProperty.h"
#include "Utility/Counter.h"
#include "Utility/CriticalSection.h"
#include "Utility/PtrSelectionList.h"

class DOCtrlInterface;
class DiscoveryMecanism;
class DuplicatedObject;
class FullGraphDiscoveryMecanism;
class Node;
class PeerNode;
class SelectionFilter;
class SendCounter;
class StationIterator;

// The duplicated objects a station knows, masters and duplicas, by handle, each classed by two
// properties (its role, and once marked its deletion); the reliable update channel the object protocol
// listens on; one link on it to every peer station, with that station's observer. Messages for an
// object's duplicas go to the stations of its duplication spaces; until a session registers its own
// space 0, the store's space 0 is every peer station.
class DuplicatedObjectStore : public ObjDupHandlers, public MessageHandler {
 public:
  static constexpr std::uint16_t UPDATE_CHANNEL_NUMBER = 1;
  static constexpr std::uint32_t FIRST_OBJECT_ID = 258;
  // The properties and their values.
  enum : std::uint32_t { PROPERTY_ROLE = 0, PROPERTY_DELETION = 1, NB_PROPERTIES = 2 };
  enum : std::uint32_t { ROLE_MASTER = 0, ROLE_DUPLICA = 1 };
  enum : std::uint32_t { DELETE_EVERYWHERE = 0, DELETE_LOCALLY = 1 };
  // As a previous value: take the current one. As an answer: the object has no value for the property.
  static constexpr std::uint32_t PROPERTY_UNKNOWN = 0xFFFFFFFF;
  static constexpr std::uint32_t PROPERTY_NONE = 0xFFFFFFFE;
  // A master conflict hands the object to this station.
  static constexpr std::uint32_t CONFLICT_STATION = 0xFFFF;

  // One store per process: a second one is a failed check and GetInstance keeps naming the first.
  DuplicatedObjectStore();
  ~DuplicatedObjectStore() override;
  static DuplicatedObjectStore* GetInstance();
  DuplicatedObjectStore(const DuplicatedObjectStore&) = delete;
  DuplicatedObjectStore& operator=(const DuplicatedObjectStore&) = delete;

  // Binds the store to its node before the node creates or joins a session: the object-ID range, the
  // peers' departures, and, unless another was associated, the store's own full-graph discovery.
  bool SetNode(Node* pNode);
  // The update channel, on a port of the system's choosing that travels in the node's reference: before
  // the node creates a session that others may join, or joins one. A session of this station alone
  // opens none. True when it is open.
  bool OpenUpdateChannel();
  Node* GetNode() const { return m_pNode; }
  // After the node created or joined: takes the station ID and meets every peer already there.
  void SessionStarted();
  std::uint32_t GetStationID() const;
  // The node is in a session.
  bool InSession() const;
  bool IsClusterReady() const;
  // The next object ID of the session's range.
  std::uint32_t AssignID(std::uint32_t ulClassID);

  // A new object of a declared class, not yet in the store: inside a session it has its object ID and
  // this station as master at once; outside one it gets both when published. Null with "invalid
  // construction" for a class that is not declared.
  DuplicatedObject* CreateDO(std::uint32_t ulClassID);
  // Stores the object as a master of this station's and shows it to every peer. Refused outside a session
  // (unless well known: "cluster not initialized"), without a master ("invalid construction"), and for a
  // handle already here ("already published").
  bool PublishDO(DuplicatedObject* pDO);
  // A reference is added; null with "item not found". Every reference goes back through Release.
  DuplicatedObject* FindAndRef(DOHandle dohDO);
  bool Contains(DOHandle dohDO);
  bool Release(DOHandle dohDO);
  // Drops the store's own reference, once: the object leaves every selection and goes when its last
  // holder releases it. False when it was dropped already.
  bool ReleaseStoreReference(DOHandle dohDO);
  std::size_t GetNbDOs();
  // Each object in handle order, under the store's lock: the call must not come back into the store.
  void ForEachDO(const std::function<void(DuplicatedObject*)>& fCall);

  // Properties: each object has at most one value of each (PROPERTY_ROLE, PROPERTY_DELETION), and the
  // store's objects split by them.
  DOSBP& GetDOSBP() { return m_oDOSBP; }
  // A stored object's first value of a property, and a move from the previous value (PROPERTY_UNKNOWN: its
  // current one) to another, as the property's selections make them. A property the store does not keep:
  // "invalid parameter".
  bool AddProperty(DuplicatedObject* pDO, std::uint32_t ulProperty, std::uint32_t ulValue);
  bool ChangeProperty(DuplicatedObject* pDO, std::uint32_t ulProperty, std::uint32_t ulPrevious, std::uint32_t ulNew);
  // Every object of the store, kept like the property selections: an object is in it from its
  // registration until it leaves them all.
  PtrSelection<DuplicatedObject>& GetAllDOs() { return *m_pAllDOs; }

  // The message to every station of the object's duplication spaces, each once, leaving out this station
  // and stations without a live peer link; the control is asked before each and told of each. Holds the
  // duplication-set lock for reading meanwhile.
  void SendToDuplicationSpace(DuplicatedObject* pDO, const Message& oMessage, SendCounter& oControl);
  // The same with a fresh counter; answers the number of messages sent.
  std::uint32_t SendToDuplicas(DuplicatedObject* pDO, const Message& oMessage);
  // The message to every station the iterator yields: a `Station` object's handle reaches its station
  // through the object's link, a plain station ID (class bits 0) through this store's peer link.
  void SendToStations(const Message& oMessage, StationIterator& oIterator, SendCounter& oControl);

  // Peers: one update link each, made when the cluster reports the station.
  // False with "duplicated key" for a station already here, or when no link could be made.
  bool AddPeerDOS(PeerNode* pPeer);
  // With the end of stream, every message the peer sent before is dispatched first (bounded wait).
  bool RemovePeerDOS(std::uint32_t ulStation, bool bEndOfStream);
  std::size_t GetNbPeers();
  std::vector<std::uint32_t> GetPeerStations();
  // Held while a peer's arrival or a publication sends discoveries: no update overtakes them.
  CriticalSection& GetPeersLock() { return m_csPeers; }
  // This station's load, as load balancing last counted it; each peer's in station order, under the
  // peers' lock (the call must not come back into the store's peers).
  Load& GetLoad() { return m_oLoad; }
  void ForEachPeerLoad(const std::function<void(std::uint32_t ulStation, Load& oLoad)>& fCall);
  // One peer's update link: false when the station is no peer (item not found), has a communication
  // problem (nothing is sent), or its link refused the message (a sound message refused signals a
  // communication problem of that station's to the cluster).
  bool SendToPeer(const Message& oMessage, std::uint32_t ulStation);
  std::uint32_t SendToAllPeers(const Message& oMessage);
  bool IsPeerConnected(std::uint32_t ulStation);
  // The observer a peer registered: false when none.
  bool GetPeerObserver(std::uint32_t ulStation, DOHandle& dohObserver);
  bool IsPeerAtEndOfStream(std::uint32_t ulStation);
  // A peer link's quality and how many times it was refreshed; false when the station is no peer.
  bool GetPeerQuality(std::uint32_t ulStation, double& dValue, std::uint32_t& ulSamplings);
  // The distance of an object from a peer's point of view, by the observer's class; -1.0 when the peer
  // has no observer or either object is not here. Computed at most once a second per peer and object.
  double GetDistance(std::uint32_t ulStation, DOHandle dohDO);

  // The discovery of a master, with all its datasets, to one peer.
  void SendDiscovery(DuplicatedObject* pDO, std::uint32_t ulStation);
  // Replaces the store's own discovery, which stops.
  void SetDiscoveryMecanism(DiscoveryMecanism* pDiscovery);
  void ForgetDiscoveryMecanism(DiscoveryMecanism* pDiscovery);
  // The user and core control interfaces, each set once.
  void SetDOCtrlInterface(DOCtrlInterface* pInterface);
  void ForgetDOCtrlInterface(DOCtrlInterface* pInterface);
  DOCtrlInterface* GetUserDOCtrlInterface() const { return m_pUserInterface; }
  DOCtrlInterface* GetCoreDOCtrlInterface() const { return m_pCoreInterface; }
  // The arrival of a duplica, to the interface of its kind.
  void SignalDiscovery(DuplicatedObject* pDO);

  // This station's point of view, told to every peer. A second registration, or an unregistration of
  // nothing: "invalid operation".
  bool RegisterObserver(DOHandle dohObserver);
  bool UnregisterObserver();
  Observer& GetObserver() { return m_oObserver; }

  // Sends every dataset of a master to the duplicas, each as one update; refused on a duplica.
  bool Update(DuplicatedObject* pDO);
  // One dataset (1-based; 0 all of them); an index the class does not have: "invalid parameter".
  bool Update(DuplicatedObject* pDO, std::uint8_t ucDataSet);
  // Marks a master for deletion; the duplicas hear of it at the next DeleteMarkedDOs. Refused on a
  // duplica, and a second time.
  bool Delete(DuplicatedObject* pDO, bool bNotifyDuplicas = true);
  // Completes the deletion of the marked objects the filter accepts (all with none).
  void DeleteMarkedDOs(const std::function<bool(DuplicatedObject*)>& fFilter = nullptr);
  std::unique_ptr<Message> CreateMethodCallMessage(DuplicatedObject* pDO, std::uint32_t ulMethodID);
  // Towards the duplicas (from the master) or towards the master (from a duplica).
  bool SendMethodCall(DuplicatedObject* pDO, const Message& oMessage, bool bTowardsDuplicas);

  // Asks the masters the filter accepts (all with none), in handle order, to emigrate for that reason to
  // the station (MIGRATE_TO_ANY_LOCATION: the first peer), until that many have; answers how many did.
  std::uint32_t AttemptEmigrationOnDuplicationMasters(std::uint32_t ulReason, std::uint32_t ulMaxCount,
                                                      std::uint32_t ulDestination, const SelectionFilter* pFilter);
  // Hands a master to that station, approved in advance (the station's own objects go to it this way).
  bool RequestEmigration(DuplicatedObject* pDO, std::uint32_t ulStation);
  // How long MigrateAndWait waits for the station's answer before it gives up.
  static constexpr std::uint32_t MIGRATE_WAIT_LIMIT_MS = 30000;
  // The same, then waits until the copy here has become a duplica; false with "cannot emigrate" when the
  // station goes first, with "timeout" (traced) when the limit passes first: the request stands, and the
  // station's answer may still make the copy here a duplica later. The caller holds a reference on the
  // object.
  bool MigrateAndWait(DuplicatedObject* pDO, std::uint32_t ulStation, std::uint32_t ulLimitMs = MIGRATE_WAIT_LIMIT_MS);

  // Drops what arrives from now on, once what is being dispatched is done or the dispatch wait's limit
  // passed (the handler keeps references on its objects, and the store stays).
  void PrepareToLeave();
  // How long a leave waits for the messages being dispatched; ObjDupProtocol::DISPATCH_WAIT_LIMIT_MS unless set.
  void SetDispatchWaitLimit(std::uint32_t ulLimitMs) { m_ulDispatchWaitLimitMs = ulLimitMs; }
  std::uint32_t GetDispatchWaitLimit() const { return m_ulDispatchWaitLimitMs; }
  bool IsLeaving() const { return m_bLeaving; }
  // The session's own object: while it is here and the session is not terminating, a leave hands the
  // masters that agree to another station.
  void SetSessionObject(DOHandle dohSession) { m_dohSession = dohSession.GetValue(); }
  // After PrepareToLeave, for the objects the filter accepts (all with none): completes the marked
  // deletions, hands each master that agrees to another station (forgotten here) and deletes the others
  // everywhere, waits (bounded) until the peer links have sent it all, then forgets the duplicas. From
  // its start on, exceptions out of the program's callbacks are neither traced nor propagated. False
  // when an object could not be marked or forgotten.
  bool Leave(const SelectionFilter* pFilter = nullptr);
  ObjDupProtocol& GetProtocol() { return m_oProtocol; }
  Counter& GetUpdatesSentCounter() { return m_cUpdatesSent; }

  // The update channel's messages. One from a station that is not a peer of the cluster's is dropped and
  // counted as refused.
  void HandleMessage(AssembledMessage& oMessage) override;

 private:
  // The split of the objects by their property values: its selections are attached to the store.
  friend class SelectionByProperty;
  struct Entry {
    DuplicatedObject* pDO;
  };
  struct Peer {
    ChannelConnection* pConnection = nullptr;
    // Held while the link's fault callback may name it.
    PeerNode* pPeerNode = nullptr;
    Observer oObserver;
    Load oLoad;
    QualityFactor oQuality;
    std::atomic<bool> bAtEOS{false};
    // The last distance computed for this peer: for which observer and object, and when.
    DOHandle dohCachedObserver;
    DOHandle dohCachedDO;
    double dDistance = -1.0;
    std::chrono::steady_clock::time_point tComputed;
  };

  // Space 0 while no session space stands: every peer station, by station ID.
  class PeerSpace : public DuplicationSpace {
   public:
    explicit PeerSpace(DuplicatedObjectStore& oStore) : m_oStore(oStore) {}
    StationIterator* GetStationIterator(DuplicatedObject* pDO) override;
    void ReleaseStationIterator(StationIterator* pIterator) override;

   private:
    DuplicatedObjectStore& m_oStore;
  };

  // The selections of a property the store keeps; null with "invalid parameter" for another.
  SelectionByProperty* KeptProperty(std::uint32_t ulProperty);
  // With bHold the caller keeps a reference of its own, to release.
  bool RegisterDO(DuplicatedObject* pDO, bool bHold = false);
  // A peer's update link failed (on the transport's thread): a communication problem of that station's.
  static CallbackValue OnLinkFault(CallbackValue connection, CallbackValue context);
  // Before each message it sends: every peer link's quality, at most once per the links' refresh interval.
  void RefreshPeerQualities();
  // The peer station whose update channel sends from that address; 0 for none.
  std::uint32_t PeerStationAt(const SocketAddress& oSender);
  void DestroyDO(DuplicatedObject* pDO);
  // Leave's work, inside its guard.
  bool LeaveSelected(const SelectionFilter* pFilter);
  // Until every peer link has sent what it holds, or a bounded wait gives up (traced).
  void WaitUntilPeersSent();

  void OnUpdate(DOHandle dohDO, Message& oMessage) override;
  void OnDiscovery(DOHandle dohDO, std::uint32_t ulMaster, Message& oMessage) override;
  void OnDelete(DOHandle dohDO) override;
  void OnAction(DOHandle dohDO, std::uint32_t ulMethodID, Message& oMessage) override;
  void OnImmigrationRequest(DOHandle dohDO, std::uint32_t ulOldMaster) override;
  void OnMasterChange(DOHandle dohDO, std::uint32_t ulOldMaster, std::uint32_t ulNewMaster) override;
  void OnObserverRegistered(std::uint32_t ulStation, DOHandle dohObserver) override;
  void OnObserverUnregistered(std::uint32_t ulStation) override;
  void OnEndOfStream(std::uint32_t ulStation) override;
  bool IsAccepting() override { return !m_bLeaving; }
  bool IsReady() override;

  // The cluster's ID category of the objects.
  static constexpr std::uint32_t OBJECTID_CATEGORY = 1;
  // The peer station whose message this thread is dispatching; 0 for one made on this station. The
  // handlers that move an object's master check who asks.
  static thread_local std::uint32_t s_ulDispatchSender;

  Node* m_pNode = nullptr;
  // Opened on the game's thread before the node takes a role; read by the cluster's threads after.
  Channel* m_pChannel = nullptr;
  std::atomic<bool> m_bLeaving{false};
  std::atomic<std::uint32_t> m_ulDispatchWaitLimitMs{ObjDupProtocol::DISPATCH_WAIT_LIMIT_MS};
  std::atomic<std::uint32_t> m_dohSession{0};
  CriticalSection m_csDOs;
  std::map<std::uint32_t, Entry> m_mapDOs;
  // The selections of the objects; an object that leaves the store leaves them.
  PtrSelectionList<DuplicatedObject> m_oSelections;
  std::unique_ptr<PtrSelection<DuplicatedObject>> m_pAllDOs;
  CriticalSection m_csPeers;
  std::map<std::uint32_t, std::unique_ptr<Peer>> m_mapPeers;
  int m_iLeavingCookie = 0, m_iFailureCookie = 0;
  ObjDupProtocol m_oProtocol{*this};
  PeerSpace m_oPeerSpace{*this};
  std::unique_ptr<FullGraphDiscoveryMecanism> m_pOwnDiscovery;
  std::atomic<DiscoveryMecanism*> m_pDiscovery{nullptr};
  // Read by the dispatch thread while the facade binds and unbinds them.
  std::atomic<DOCtrlInterface*> m_pUserInterface{nullptr};
  std::atomic<DOCtrlInterface*> m_pCoreInterface{nullptr};
  Observer m_oObserver;
  Load m_oLoad;
  DOSBP m_oDOSBP{*this};
  Counter m_cUpdatesSent{4, "UpdatesSent"};
};
