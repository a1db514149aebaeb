#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>

#include "Utility/ControlInterface.h"

class DuplicatedObjectStore;
class NetworkSignature;
class Node;
struct ApplicationDO;

constexpr std::uint32_t INVALID_STATION_ID = 0xFFFFFFFF;

// The session interface: creates or joins a session, moves its system state, tells who is in it and
// calls the program back when stations come and go. The program derives its session handler from it
// (through UserApplicationCtrlInterface) and overrides the callbacks.
class ApplicationCtrlInterface : public ControlInterface {
 public:
  enum StationEventKind : std::int32_t { STATION_JOINED = 0, STATION_LEFT = 1, STATION_FAILED = 2, STATION_PRIMARY = 3 };
  enum SystemState : std::uint32_t { NOT_STARTED = 0, RUNNING = 1, SUSPENDED = 2, TERMINATING = 3 };
  static constexpr std::uint32_t MAX_AUTHENTICATION_SIZE = 2048;
  // How long a joiner waits for the session's object after the cluster accepted it.
  static constexpr std::uint32_t JOIN_WAIT_MS = 10000;
  // How long a change of the system state waits once sent.
  static constexpr std::uint32_t SYSTEM_STATE_PAUSE_MS = 100;

  ApplicationCtrlInterface();
  ~ApplicationCtrlInterface() override;
  bool IsValid() const { return IsValidInstance(); }
  static ApplicationCtrlInterface* GetInstance();

  virtual void StationEvent(std::uint32_t /*ulStationID*/, std::int32_t /*lKind*/) {}
  virtual void SystemStateUpdate() {}
  virtual void UserStateUpdate() {}
  // Whether a joiner may enter: by default, when the two data types are equal.
  virtual bool Authenticate(std::uint32_t ulLocalType, std::uint32_t ulLocalSize, const std::uint8_t* pLocalData,
                            std::uint32_t ulRemoteType, std::uint32_t ulRemoteSize, const std::uint8_t* pRemoteData);
  virtual void ReceiveMessages(std::uint32_t /*ulSender*/, std::uint32_t /*ulSize*/, const std::uint8_t* /*pData*/) {}

  typedef void (*SignatureCallback)(void* pContext, const NetworkSignature& oSignature);

  // Session life. Each blocks until done; false with the thread's last error.
  // The name goes into the local signature, which LAN scans receive.
  bool CreateApplication(const char* szSessionName, std::uint16_t usPort);
  bool CreateApplicationOnPort(std::uint16_t usPort);
  // A session of this station alone: nothing listens for joiners.
  bool CreateLocalApplication() { return CreateApplicationOnPort(0); }
  bool JoinApplication(const char* szAddress, std::uint16_t usPort);
  // Copies the signature's session name, game version and user data into the local one, then joins.
  bool JoinApplicationBySignature(const NetworkSignature* pSignature);

  // Finding sessions, before this station is in one: each answer in arrival order; the count.
  std::uint32_t EnumerateApplicationsOnLAN(void* pContext, SignatureCallback pfCallback, bool bSameTitleOnly,
                                           std::uint16_t usPort);
  // The last answer of that exact session name; SYSTEMERROR_NET_SIGNATURE_NOT_FOUND when sessions
  // answered but none by that name, false without a code when none answered.
  bool FindApplicationOnLAN(const char* szSessionName, NetworkSignature* pSignature, std::uint16_t usPort);
  bool StartApplication() { return Transition(NOT_STARTED, NOT_STARTED, RUNNING); }
  bool SuspendApplication() { return Transition(RUNNING, RUNNING, SUSPENDED); }
  bool ResumeApplication() { return Transition(SUSPENDED, SUSPENDED, RUNNING); }
  bool TerminateApplication() { return Transition(NOT_STARTED, SUSPENDED, TERMINATING); }
  std::uint32_t GetSystemState();
  std::uint32_t GetUserDefinedState();
  bool SetSystemState(std::uint32_t ulState);
  bool SetUserDefinedState(std::uint32_t ulValue);

  // Stations.
  std::uint32_t NbStations();
  std::uint32_t GetStationID();
  std::uint32_t GetMasterStationID();
  bool IsPrimary();
  // The cluster's stations, this one included; every other one, in the cluster's order (as they joined).
  bool ForEachStation(const std::function<void(std::uint32_t)>& fCall);
  // How far an object is from the point of view (observer object) that station registered, by the
  // observer's class; -1.0 when unknown.
  double GetDistance(std::uint32_t ulStation, std::uint32_t ulHandle);
  // The process's own signature, which LAN scans receive while this station hosts; null before the
  // middleware starts and on an invalid interface.
  NetworkSignature* GetLocalNetworkSignature();

  // The program's messages: to one other station, or to every other one.
  bool SendUserMessage(std::uint32_t ulStation, std::uint32_t ulSize, const void* pData);
  bool BroadcastUserMessage(std::uint32_t ulSize, const void* pData);

  // The data a joiner presents; refused once in a session and above MAX_AUTHENTICATION_SIZE bytes.
  bool SetAuthenticationData(std::uint32_t ulType, std::uint32_t ulSize, const void* pData);
  // As the session's primary, admits joiners of other kit versions and builds (the title still counts).
  bool SkipVersionCheck();

  // Binding to the station's store and node (the facade's doing), once: a bound interface fails a check
  // and stays bound as it was.
  bool AssociateDOS(DuplicatedObjectStore* pStore, Node* pNode);
  // Leaves the session by choice: the store's objects are deleted everywhere and the callbacks stop.
  bool DissociateDOS();
  DuplicatedObjectStore* GetAssociatedDOS();

  // Called by the session object's class as a duplica's state changes; guarded callbacks.
  void RaiseSystemStateUpdate();
  void RaiseUserStateUpdate();
  // A user message that arrived, to ReceiveMessages while the interface is bound; false once it unbound.
  bool DeliverUserMessage(std::uint32_t ulSender, std::uint32_t ulSize, const std::uint8_t* pData);
  // A station's news, to StationEvent while the interface is bound. A join or a departure is passed on
  // once per station; a promotion to primary every time, and the station stays.
  void OnStationEvent(std::uint32_t ulStationID, std::int32_t lKind);

 private:
  bool Transition(std::uint32_t ulFirstAllowed, std::uint32_t ulLastAllowed, std::uint32_t ulNewState);
  bool InSession();
  // On the session object's master: the new station gets its object.
  void OnStationAdded(std::uint32_t ulStationID);
  // The session's object with a reference taken, or null; released with ReleaseApplication.
  ApplicationDO* FindApplication();
  void ReleaseApplication(ApplicationDO* pApplication);
  // A field of this station's copy; 0 without one.
  std::uint32_t ReadApplication(std::uint32_t (*pfRead)(const ApplicationDO*));
  // Changes this station's copy and sends that dataset to the duplicas.
  bool WriteApplication(std::uint8_t ucDataSet, const std::function<void(ApplicationDO*)>& fWrite);

  // The middleware's threads call the program back only between these two; false once the interface
  // unbinds. DissociateDOS closes the gate and waits for the calls under way on other threads.
  bool EnterCallback();
  void LeaveCallback();
  void CloseCallbacks();
  // False when the gate is closed and the program was not called.
  template <class F>
  bool CallProgram(const char* szCallback, F&& fCall);

  // Unbound on the game's thread while the middleware's threads may still be in a callback.
  std::atomic<DuplicatedObjectStore*> m_pStore{nullptr};
  std::mutex m_mutexCallbacks;
  std::condition_variable m_cvCallbacks;
  bool m_bCallbacksOpen = false;
  std::uint32_t m_ulCallbacksRunning = 0;
  Node* m_pNode = nullptr;
  int m_iAddedCookie = 0, m_iLeavingCookie = 0, m_iFailureCookie = 0;
  std::mutex m_mutexStations;
  std::set<std::uint32_t> m_setStations;  // the other stations whose joining the program heard
};

// The program's base for its session handler; adds nothing.
class UserApplicationCtrlInterface : public ApplicationCtrlInterface {};
