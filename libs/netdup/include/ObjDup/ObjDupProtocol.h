#pragma once
#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>

#include "ObjDup/DOHandle.h"
#include "Utility/Counter.h"
#include "Utility/CriticalSection.h"

class Message;

// What the object-duplication protocol does with each message once its fixed fields are read and checked.
// The message is left positioned after those fields for the handlers that read more (datasets, arguments).
class ObjDupHandlers {
 public:
  virtual ~ObjDupHandlers() = default;
  virtual void OnUpdate(DOHandle, Message&) {}
  virtual void OnDiscovery(DOHandle, std::uint32_t /*ulMaster*/, Message&) {}
  virtual void OnDelete(DOHandle) {}
  virtual void OnAction(DOHandle, std::uint32_t /*ulMethodID*/, Message&) {}
  virtual void OnImmigrationRequest(DOHandle, std::uint32_t /*ulOldMaster*/) {}
  virtual void OnMasterChange(DOHandle, std::uint32_t /*ulOldMaster*/, std::uint32_t /*ulNewMaster*/) {}
  virtual void OnObserverRegistered(std::uint32_t /*ulStation*/, DOHandle) {}
  virtual void OnObserverUnregistered(std::uint32_t /*ulStation*/) {}
  virtual void OnEndOfStream(std::uint32_t /*ulStation*/) {}
  // While false, incoming messages are dropped undecoded.
  virtual bool IsAccepting() { return true; }
  // While false (the session is still being set up), a message waits before it is decoded.
  virtual bool IsReady() { return true; }
};

// The messages between the object stores of a session: the builders, and the dispatch of what arrives by
// its kind through a table. A kind outside the table or a message shorter than its kind's fixed fields is
// refused and counted, never handed on.
class ObjDupProtocol {
 public:
  enum Kind : std::uint32_t {
    MSG_UPDATE = 0,
    MSG_DISCOVERY = 1,
    MSG_DELETE = 2,
    MSG_ACTION = 3,
    MSG_IMMIGRATION_REQUEST = 4,
    MSG_MASTER_CHANGE = 5,
    MSG_OBSERVER_REGISTERED = 6,
    MSG_OBSERVER_UNREGISTERED = 7,
    MSG_END_OF_STREAM = 0xFF,
  };

  explicit ObjDupProtocol(ObjDupHandlers& oHandlers);
  ~ObjDupProtocol();
  ObjDupProtocol(const ObjDupProtocol&) = delete;
  ObjDupProtocol& operator=(const ObjDupProtocol&) = delete;

  static std::unique_ptr<Message> CreateUpdateMessage(DOHandle dohDO, std::uint8_t ucDataSetIndex);
  static std::unique_ptr<Message> CreateDiscoveryMessage(DOHandle dohDO, std::uint32_t ulMaster);
  static std::unique_ptr<Message> CreateDeleteMessage(DOHandle dohDO);
  static std::unique_ptr<Message> CreateActionMessage(DOHandle dohDO, std::uint32_t ulMethodID);
  static std::unique_ptr<Message> CreateImmigrationRequestMessage(DOHandle dohDO, std::uint32_t ulOldMaster);
  static std::unique_ptr<Message> CreateMasterChangeMessage(DOHandle dohDO, std::uint32_t ulOldMaster,
                                                            std::uint32_t ulNewMaster);
  static std::unique_ptr<Message> CreateObserverRegisteredMessage(std::uint32_t ulStation, DOHandle dohObserver);
  static std::unique_ptr<Message> CreateObserverUnregisteredMessage(std::uint32_t ulStation);
  static std::unique_ptr<Message> CreateEndOfStreamMessage(std::uint32_t ulStation);

  // Consumes every message (always true), dispatching what is valid.
  bool HandleMessage(Message& oMessage);
  // How long a leave waits for the messages being dispatched before it goes on without them.
  static constexpr std::uint32_t DISPATCH_WAIT_LIMIT_MS = 20000;
  static constexpr std::uint32_t NO_LIMIT = 0xFFFFFFFF;
  // Until no message is being dispatched; false, traced, when the limit passed first. Without a limit the
  // wait goes on (the handlers use the store, which must outlive them) and says so each second past 20 s.
  bool WaitForDispatchEnd(std::uint32_t ulLimitMs = NO_LIMIT);

  Counter& GetDiscoveryCounter() { return m_cDiscovery; }
  Counter& GetActionCounter() { return m_cAction; }
  Counter& GetMigrationCounter() { return m_cMigration; }
  Counter& GetUpdateCounter() { return m_cUpdate; }
  Counter& GetFaultsCounter() { return m_cFaults; }
  // Messages refused before their handler: unknown kind, or shorter than their fixed fields.
  Counter& GetRefusedCounter() { return m_cRefused; }
  std::uint32_t GetDispatchInProgress();

 private:
  using Handler = bool (ObjDupProtocol::*)(Message&);
  static const std::array<Handler, 8>& Table();

  bool HandleUpdate(Message& oMessage);
  bool HandleDiscovery(Message& oMessage);
  bool HandleDelete(Message& oMessage);
  bool HandleAction(Message& oMessage);
  bool HandleImmigrationRequest(Message& oMessage);
  bool HandleMasterChange(Message& oMessage);
  bool HandleObserverRegistered(Message& oMessage);
  bool HandleObserverUnregistered(Message& oMessage);
  bool HandleEndOfStream(Message& oMessage);
  bool Dispatch(Message& oMessage);

  ObjDupHandlers& m_oHandlers;
  Counter m_cDiscovery{0x20, "DiscoveryMsgReceived"};
  Counter m_cAction{0x10000, "ActionMsgReceived"};
  Counter m_cMigration{0x10, "Migration"};
  Counter m_cUpdate{0x20000, "Update"};
  Counter m_cFaults{0x80, "Faults"};
  Counter m_cRefused{0x80, "Refused"};
  CriticalSection m_csDispatch;
  std::condition_variable_any m_cvDispatchEnd;
  std::uint32_t m_ulDispatchInProgress = 0;
};
