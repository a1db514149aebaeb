/*
 * Defines how the session's object is created, sent, received and initialized, and registers the
 * built-in classes. The object carries three data sets: the root group's handle, the system state
 * and a user state. The system state is also mirrored in a static atomic that the cluster reads
 * through a callback. A full message fills the object's fields first and InitDO then copies the
 * state to the mirror, while a single refreshed data set updates both directly and notifies the
 * control interface.
 */
#include "Session/Application.h"

#include "ObjDup/DOClassesTable.h"
#include "Session/ApplicationCtrlInterface.h"
#include "Cluster/Cluster.h"
#include "Session/Station.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/Message.h"
#include "Utility/SystemCheck.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

// One value per station: the session's state as the update thread or the master's program thread last
// wrote it.
std::atomic<std::uint8_t> s_ucSystemState{0};

// A free function without parameters, so the cluster can ask for the state without holding or
// finding the session's object.
std::uint32_t GetApplicationState() {
  const std::uint32_t ulState = s_ucSystemState;
  Trace::GetInstance()->Output(TRACE_FAULTS, "In GetApplicationState for context %d - value %u", int(GetCurrentContext()), ulState);
  return ulState;
}

}  // namespace

void ApplicationClass::NoteSystemState(std::uint8_t ucState) { s_ucSystemState = ucState; }

// The mirror goes back to 0 before the cluster gets the function, so a new session's object does
// not report the state of an earlier one. The caller receives the embedded base, from which
// ApplicationDO::From leads back to the whole object.
DuplicatedObject* ApplicationClass::CreateInstance() const {
  s_ucSystemState = 0;
  Cluster::SetStateFunction(&GetApplicationState);
  return &(new ApplicationDO)->base;
}

void ApplicationClass::InitDO(DuplicatedObject* pDO) const {
  Trace::GetInstance()->Output(TRACE_CREATION, "The application initializes (DOHandle=%x, role=%s)", pDO->GetHandleRef().GetValue(),
                               pDO->IsADuplica() ? "Duplica" : "DuplicationMaster");
  // The creator's object has no group yet (the creator sets the space as it completes the session); a
  // joiner's arrives with it, possibly before the joiner knows its own station ID.
  const DOHandle dohGroup = ApplicationDO::From(pDO)->dohRootGroup.load();
  if (dohGroup == INVALID_DOHANDLE) return;
  // ExtractAllDataSetsFromMessage fills only the object, so a state that arrived with it, say 3,
  // reaches the mirror here.
  NoteSystemState(ApplicationDO::From(pDO)->ucSystemState);
  GroupDuplicationSpace* pSpace = Stations::GetSpace();
  // A group already set in the space is kept; the arriving handle only fills an empty place.
  if (pSpace != nullptr && pSpace->GetStationGroup() == INVALID_DOHANDLE) pSpace->SetStationGroup(dohGroup);
}

// Handles a request to remove a station, on the master of the session's object only. The message
// holds the station's handle and then its number, read in that order; false means the call was not
// handled.
bool ApplicationClass::DispatchMethodCall(DuplicatedObject* pDO, std::uint32_t ulMethodID, Message& oMessage) const {
  if (FindMethod(ulMethodID) != 0 || !pDO->IsADuplicationMaster()) return false;
  DOHandle dohStation;
  std::uint32_t ulStation = 0;
  if (!dohStation.Read(oMessage) || !oMessage.ExtractULong(ulStation)) return false;
  // Only a station's object names a station to remove.
  if (dohStation.GetClassID() != STATION_CLASSID) return false;
  // True below says that the request was well formed and passed on, not that a station was
  // removed.
  GuardUserCallback("DuplicatedObject", "RemoveStation", true, [&] { Stations::RemoveStation(dohStation, ulStation); });
  return true;
}

bool ApplicationClass::AddDataSetToMessage(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const {
  ApplicationDO* p = ApplicationDO::From(pDO);
  if (ucIndex == ApplicationDO::DATASET_INFO) DOHandle(p->dohRootGroup.load()).Write(oMessage);
  else if (ucIndex == ApplicationDO::DATASET_STATE) oMessage.AddUChar(p->ucSystemState.load());
  else if (ucIndex == ApplicationDO::DATASET_USER_STATE) oMessage.AddULong(p->ulUserState.load());
  else return false;
  return true;
}

// The order here is the wire format: ExtractAllDataSetsFromMessage reads handle, byte and 32-bit
// value in the same sequence, so both must change together.
void ApplicationClass::AddAllDataSetsToMessage(DuplicatedObject* pDO, Message& oMessage) const {
  AddDataSetToMessage(pDO, oMessage, ApplicationDO::DATASET_INFO);
  AddDataSetToMessage(pDO, oMessage, ApplicationDO::DATASET_STATE);
  AddDataSetToMessage(pDO, oMessage, ApplicationDO::DATASET_USER_STATE);
}

bool ApplicationClass::ExtractAllDataSetsFromMessage(DuplicatedObject* pDO, Message& oMessage) const {
  DOHandle dohGroup;
  unsigned char ucState = 0;
  std::uint32_t ulUser = 0;
  // Every field is read before any changes: a message cut short changes nothing.
  if (!dohGroup.Read(oMessage) || !oMessage.ExtractUChar(ucState) || !oMessage.ExtractULong(ulUser)) return false;
  ApplicationDO* p = ApplicationDO::From(pDO);
  p->dohRootGroup = dohGroup.GetValue();
  p->ucSystemState = ucState;
  p->ulUserState = ulUser;
  return true;
}

// Applies one refreshed data set. Each branch extracts its value before storing it, so a short
// message leaves the old value, and an unknown index returns false.
bool ApplicationClass::ExtractDataSet(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const {
  ApplicationDO* p = ApplicationDO::From(pDO);
  ApplicationCtrlInterface* pInterface = ApplicationCtrlInterface::GetInstance();
  if (ucIndex == ApplicationDO::DATASET_INFO) {
    DOHandle dohGroup;
    if (!dohGroup.Read(oMessage)) return false;
    p->dohRootGroup = dohGroup.GetValue();
    return true;
  }
  if (ucIndex == ApplicationDO::DATASET_STATE) {
    unsigned char ucState = 0;
    if (!oMessage.ExtractUChar(ucState)) return false;
    // Mirror and object both hold the new state before the callback is raised, so a program that
    // reads the state from inside it gets the new value.
    NoteSystemState(ucState);
    // Each refresh is news, the same value again too: the master wrote it once more.
    p->ucSystemState = ucState;
    if (pInterface != nullptr) pInterface->RaiseSystemStateUpdate();
    return true;
  }
  if (ucIndex == ApplicationDO::DATASET_USER_STATE) {
    std::uint32_t ulUser = 0;
    if (!oMessage.ExtractULong(ulUser)) return false;
    p->ulUserState = ulUser;
    // The value is stored even without an interface. Unlike for the system state, a missing
    // interface counts as a failed check here.
    if (SYSTEMCHECK(pInterface != nullptr, "ApplicationCtrlInterface::GetInstance()!=NULL"))
      pInterface->RaiseUserStateUpdate();
    return true;
  }
  return false;
}

const char* ApplicationClass::GetDataSetName(std::uint8_t ucIndex) const {
  switch (ucIndex) {
    case ApplicationDO::DATASET_INFO: return "ApplicationInfo";
    case ApplicationDO::DATASET_STATE: return "ApplicationState";
    case ApplicationDO::DATASET_USER_STATE: return "UserDefinedState";
    default: return nullptr;
  }
}

WKHandle ApplicationClass::s_whApplication;

// May be called repeatedly: a class is allocated and registered only if its ID has none yet, and
// the handle is initialized only once, since WKHandle::Init treats a second call as a failed
// check.
void RegisterBuiltInDOClasses() {
  if (DOClassesTable::Find(APPLICATION_CLASSID) == nullptr) DOClassesTable::Register(APPLICATION_CLASSID, new ApplicationClass);
  DOGroup::Declare();
  if (DOClassesTable::Find(STATION_CLASSID) == nullptr) DOClassesTable::Register(STATION_CLASSID, new StationClass);
  if (DOClassesTable::Find(STATION_GROUP_CLASSID) == nullptr)
    DOClassesTable::Register(STATION_GROUP_CLASSID, new StationGroupClass);
  if (!ApplicationClass::s_whApplication.IsInitialized()) ApplicationClass::s_whApplication.Init(APPLICATION_CLASSID);
}
