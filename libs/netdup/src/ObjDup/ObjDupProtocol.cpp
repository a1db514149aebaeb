/*
 * Builds the object messages sent between stations, and decodes those that arrive into calls on
 * ObjDupHandlers. Each message starts with its kind, which Dispatch uses to pick the method that
 * reads the remaining fields, so a Create method and its Handle method must agree on field order.
 * HandleMessage is the way in: it waits until the session is ready, counts the message as in
 * progress and dispatches it. WaitForDispatchEnd watches that count, so that a caller can let
 * running handlers finish.
 */
#include "ObjDup/ObjDupProtocol.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "Utility/Message.h"
#include "Utility/SpinTest.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

constexpr int READY_POLL_MS = 5;

// The kind has to be the first field, since Dispatch extracts it before it knows which handler
// will read the rest.
std::unique_ptr<Message> NewMessage(std::uint32_t ulKind) {
  auto pMessage = std::make_unique<Message>();
  pMessage->AddULong(ulKind);
  return pMessage;
}

bool ReadHandle(Message& oMessage, DOHandle& dohDO) { return dohDO.Read(oMessage); }

}  // namespace

ObjDupProtocol::ObjDupProtocol(ObjDupHandlers& oHandlers) : m_oHandlers(oHandlers) {}

// No handler may still be running here, as it would go on using this object's members.
ObjDupProtocol::~ObjDupProtocol() { SYSTEMCHECK(GetDispatchInProgress() == 0, "m_avDispatchInProgress.Get()==0"); }

// HandleUpdate reads only the handle. The data set index, and whatever the sender appends after
// it, is left in the message for OnUpdate to extract.
std::unique_ptr<Message> ObjDupProtocol::CreateUpdateMessage(DOHandle dohDO, std::uint8_t ucDataSetIndex) {
  auto pMessage = NewMessage(MSG_UPDATE);
  dohDO.Write(*pMessage);
  pMessage->AddUChar(ucDataSetIndex);
  return pMessage;
}

std::unique_ptr<Message> ObjDupProtocol::CreateDiscoveryMessage(DOHandle dohDO, std::uint32_t ulMaster) {
  auto pMessage = NewMessage(MSG_DISCOVERY);
  dohDO.Write(*pMessage);
  pMessage->AddULong(ulMaster);
  return pMessage;
}

std::unique_ptr<Message> ObjDupProtocol::CreateDeleteMessage(DOHandle dohDO) {
  auto pMessage = NewMessage(MSG_DELETE);
  dohDO.Write(*pMessage);
  return pMessage;
}

// Arguments of the call can be added after the method ID: HandleAction stops reading there and
// hands the message on to OnAction.
std::unique_ptr<Message> ObjDupProtocol::CreateActionMessage(DOHandle dohDO, std::uint32_t ulMethodID) {
  auto pMessage = NewMessage(MSG_ACTION);
  dohDO.Write(*pMessage);
  pMessage->AddULong(ulMethodID);
  return pMessage;
}

std::unique_ptr<Message> ObjDupProtocol::CreateImmigrationRequestMessage(DOHandle dohDO, std::uint32_t ulOldMaster) {
  auto pMessage = NewMessage(MSG_IMMIGRATION_REQUEST);
  dohDO.Write(*pMessage);
  pMessage->AddULong(ulOldMaster);
  return pMessage;
}

std::unique_ptr<Message> ObjDupProtocol::CreateMasterChangeMessage(DOHandle dohDO, std::uint32_t ulOldMaster,
                                                                   std::uint32_t ulNewMaster) {
  auto pMessage = NewMessage(MSG_MASTER_CHANGE);
  dohDO.Write(*pMessage);
  pMessage->AddULong(ulOldMaster);
  pMessage->AddULong(ulNewMaster);
  return pMessage;
}

// Here the station comes before the handle, the reverse of the object messages;
// HandleObserverRegistered reads them in that order.
std::unique_ptr<Message> ObjDupProtocol::CreateObserverRegisteredMessage(std::uint32_t ulStation, DOHandle dohObserver) {
  auto pMessage = NewMessage(MSG_OBSERVER_REGISTERED);
  pMessage->AddULong(ulStation);
  dohObserver.Write(*pMessage);
  return pMessage;
}

std::unique_ptr<Message> ObjDupProtocol::CreateObserverUnregisteredMessage(std::uint32_t ulStation) {
  auto pMessage = NewMessage(MSG_OBSERVER_UNREGISTERED);
  pMessage->AddULong(ulStation);
  return pMessage;
}

std::unique_ptr<Message> ObjDupProtocol::CreateEndOfStreamMessage(std::uint32_t ulStation) {
  auto pMessage = NewMessage(MSG_END_OF_STREAM);
  pMessage->AddULong(ulStation);
  return pMessage;
}

// The kind is the index into this table, so the entries must stay in the order of the MSG_ values.
// A new kind needs its entry at the matching place and the array size raised. The end of stream
// has no entry because Dispatch tests for it first.
const std::array<ObjDupProtocol::Handler, 8>& ObjDupProtocol::Table() {
  static const std::array<Handler, 8> s_aHandlers = {
      &ObjDupProtocol::HandleUpdate,           &ObjDupProtocol::HandleDiscovery,
      &ObjDupProtocol::HandleDelete,           &ObjDupProtocol::HandleAction,
      &ObjDupProtocol::HandleImmigrationRequest, &ObjDupProtocol::HandleMasterChange,
      &ObjDupProtocol::HandleObserverRegistered, &ObjDupProtocol::HandleObserverUnregistered,
  };
  return s_aHandlers;
}

bool ObjDupProtocol::HandleUpdate(Message& oMessage) {
  DOHandle dohDO;
  if (!ReadHandle(oMessage, dohDO)) return false;
  m_oHandlers.OnUpdate(dohDO, oMessage);
  return true;
}

bool ObjDupProtocol::HandleDiscovery(Message& oMessage) {
  DOHandle dohDO;
  std::uint32_t ulMaster = 0;
  if (!ReadHandle(oMessage, dohDO) || !oMessage.ExtractULong(ulMaster)) return false;
  Trace::GetInstance()->Output(TRACE_OBJDUP, "ObjDupProtocol received a discovery message about <%u,%u>, from %u",
                               dohDO.GetClassID(), dohDO.GetObjectID(), ulMaster);
  m_oHandlers.OnDiscovery(dohDO, ulMaster, oMessage);
  return true;
}

bool ObjDupProtocol::HandleDelete(Message& oMessage) {
  DOHandle dohDO;
  if (!ReadHandle(oMessage, dohDO)) return false;
  Trace::GetInstance()->Output(TRACE_OBJDUP, "Received a message requesting to delete DO <%u,%u>", dohDO.GetClassID(),
                               dohDO.GetObjectID());
  m_oHandlers.OnDelete(dohDO);
  return true;
}

bool ObjDupProtocol::HandleAction(Message& oMessage) {
  // Counted before the fields are read, so an action that turns out to be unreadable is included;
  // an immigration request is counted only after its fields were read.
  m_cAction.Increment();
  DOHandle dohDO;
  std::uint32_t ulMethodID = 0;
  if (!ReadHandle(oMessage, dohDO) || !oMessage.ExtractULong(ulMethodID)) return false;
  m_oHandlers.OnAction(dohDO, ulMethodID, oMessage);
  return true;
}

bool ObjDupProtocol::HandleImmigrationRequest(Message& oMessage) {
  DOHandle dohDO;
  std::uint32_t ulOldMaster = 0;
  if (!ReadHandle(oMessage, dohDO) || !oMessage.ExtractULong(ulOldMaster)) return false;
  m_cMigration.Increment();
  Trace::GetInstance()->Output(TRACE_MIGRATION, "Processing an immigration request <%u,%u>", dohDO.GetClassID(),
                               dohDO.GetObjectID());
  m_oHandlers.OnImmigrationRequest(dohDO, ulOldMaster);
  return true;
}

bool ObjDupProtocol::HandleMasterChange(Message& oMessage) {
  DOHandle dohDO;
  std::uint32_t ulOldMaster = 0, ulNewMaster = 0;
  // Extraction stops at the first field that is missing, and the handler is then not called with
  // half-read values.
  if (!ReadHandle(oMessage, dohDO) || !oMessage.ExtractULong(ulOldMaster) || !oMessage.ExtractULong(ulNewMaster))
    return false;
  m_oHandlers.OnMasterChange(dohDO, ulOldMaster, ulNewMaster);
  return true;
}

bool ObjDupProtocol::HandleObserverRegistered(Message& oMessage) {
  std::uint32_t ulStation = 0;
  DOHandle dohObserver;
  if (!oMessage.ExtractULong(ulStation) || !ReadHandle(oMessage, dohObserver)) return false;
  m_oHandlers.OnObserverRegistered(ulStation, dohObserver);
  return true;
}

bool ObjDupProtocol::HandleObserverUnregistered(Message& oMessage) {
  std::uint32_t ulStation = 0;
  if (!oMessage.ExtractULong(ulStation)) return false;
  m_oHandlers.OnObserverUnregistered(ulStation);
  return true;
}

bool ObjDupProtocol::HandleEndOfStream(Message& oMessage) {
  std::uint32_t ulStation = 0;
  if (!oMessage.ExtractULong(ulStation)) return false;
  m_oHandlers.OnEndOfStream(ulStation);
  return true;
}

// False means that the kind is unknown or a field could not be read; HandleMessage counts both as
// refused. The table has eight entries, so index 7 is the last one accepted.
bool ObjDupProtocol::Dispatch(Message& oMessage) {
  std::uint32_t ulKind = 0;
  if (!oMessage.ExtractULong(ulKind)) return false;
  if (ulKind == MSG_END_OF_STREAM) return HandleEndOfStream(oMessage);
  if (!SYSTEMCHECK(ulKind < Table().size(), "false")) return false;
  return (this->*Table()[ulKind])(oMessage);
}

// Returns true in every case, also for a message that was dropped, refused or whose handler threw.
// The calling thread is held here while the session is accepting but not yet ready.
bool ObjDupProtocol::HandleMessage(Message& oMessage) {
  // A message that arrives while the session is being set up waits for it; a leave drops it.
  while (m_oHandlers.IsAccepting() && !m_oHandlers.IsReady()) std::this_thread::sleep_for(std::chrono::milliseconds(READY_POLL_MS));
  if (!m_oHandlers.IsAccepting()) return true;
  {
    // The lock covers only the count, not the dispatch. Held across the handler, it would let one
    // message through at a time and keep WaitForDispatchEnd from timing its wait.
    std::lock_guard lock(m_csDispatch);
    ++m_ulDispatchInProgress;
  }
  bool bHandled = false;
  // Nothing thrown by a handler may leave this method: the count below would stay raised, and each
  // later WaitForDispatchEnd would run to its limit.
  try {
    bHandled = Dispatch(oMessage);
  } catch (const SystemError& error) {
    Trace::GetInstance()->Output(TRACE_ERRORS, "ObjDupProtocol: a handler threw the error 0x%08X", error.GetCode());
    // A handler that threw did get its message, so this is traced as an error but not added to the
    // refused ones.
    bHandled = true;
  } catch (...) {
    Trace::GetInstance()->Output(TRACE_ERRORS, "ObjDupProtocol: a handler threw an exception");
    bHandled = true;
  }
  if (!bHandled) m_cRefused.Increment();
  {
    std::lock_guard lock(m_csDispatch);
    --m_ulDispatchInProgress;
  }
  // Sent after each message, not just the last; the waiter checks for itself whether the count is
  // down to 0.
  m_cvDispatchEnd.notify_all();
  return true;
}

std::uint32_t ObjDupProtocol::GetDispatchInProgress() {
  std::lock_guard lock(m_csDispatch);
  return m_ulDispatchInProgress;
}

// Waits in steps of 100 ms and tests the limit before each one, so the limit is in effect rounded
// up: 250 gives up after 300 ms. With a limit of 0 it only reports whether the count is 0. Do not
// call it from a handler, whose own message is in the count and keeps it above 0.
bool ObjDupProtocol::WaitForDispatchEnd(std::uint32_t ulLimitMs) {
  constexpr std::uint32_t STEP_MS = 100;
  constexpr const char* DISPATCH_WAIT_CONDITION = "m_avDispatchInProgress.Get()>0";
  std::unique_lock lock(m_csDispatch);
  for (std::uint32_t ulWaited = 0; m_ulDispatchInProgress > 0; ulWaited += STEP_MS) {
    if (ulWaited >= ulLimitMs) {
      SpinTest::TraceTimeout(__FILE_NAME__, __LINE__, DISPATCH_WAIT_CONDITION);
      Trace::GetInstance()->Output(TRACE_ERRORS, "Gave up waiting %u ms for %u object messages in dispatch", ulWaited,
                                   m_ulDispatchInProgress);
      return false;
    }
    SpinTest::ReportLongWait(ulWaited, __FILE_NAME__, __LINE__, DISPATCH_WAIT_CONDITION);
    // The wait releases the lock, which HandleMessage needs to lower the count.
    m_cvDispatchEnd.wait_for(lock, std::chrono::milliseconds(STEP_MS), [this] { return m_ulDispatchInProgress == 0; });
  }
  return true;
}
