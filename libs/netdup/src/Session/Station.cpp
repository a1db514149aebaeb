/*
 * Keeps the stations of a session as duplicated objects: a StationDO for each station, listed in a
 * root group that the application object points to. The creator runs CompleteCreation to build the
 * group and its own station; CreateStationFor makes an object for a newcomer and migrates it
 * there, while CompleteJoin waits on the newcomer's side until it arrives. Departures, by choice
 * or after a failure, go through StationDO::Leave and RemoveStation. The bound store and the local
 * station's handle are process-wide atomics, so Bind must come first. The group's members are
 * guarded by its mutexMembers.
 */
#include "Session/Station.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "ObjDup/DOClassGlue.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DORef.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/DuplicationSpaceTable.h"
#include "ObjDup/Migration.h"
#include "ObjDup/Operation.h"
#include "ObjDup/StationIterator.h"
#include "Session/Application.h"
#include "Utility/Message.h"
#include "Utility/ReadWriteLock.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

// Index of a station's single data set, which holds its station ID. It is checked on extraction,
// so sender and receiver must agree on it.
constexpr std::uint8_t DATASET_STATION_INFO = 1;
constexpr std::uint32_t JOIN_POLL_MS = 100;

// Bound and unbound on the game's thread; read by the stations' links on the middleware's threads.
std::atomic<DuplicatedObjectStore*> s_pStore{nullptr};
// Handle value of this station's own object, or 0 while there is none.
std::atomic<std::uint32_t> s_dohLocalStation{0};

// Mastery can move through migration or recovery, so the answer holds only for the moment it is
// given.
bool IsMasteredHere(DuplicatedObjectStore* pStore, DuplicatedObject* pDO) {
  return pDO->GetMasterStation() == pStore->GetStationID();
}

// Sends the group's change, or keeps it for when this station masters the group.
void PublishGroupChange(DuplicatedObjectStore* pStore, DuplicatedObject* pGroup) {
  if (IsMasteredHere(pStore, pGroup)) {
    SYSTEMCHECK(pStore->Update(pGroup), "false");
    return;
  }
  // Another station is the master, so the change is only marked here;
  // StationGroupClass::OperationEnd sends it if a role change makes this station the master.
  // Callers must have released mutexMembers, because it is taken again here.
  StationGroupDO* pStationGroup = StationGroupDO::From(pGroup);
  std::lock_guard lock(pStationGroup->mutexMembers);
  pStationGroup->group.bUpdatePending = true;
}

DOHandle CreateNewStation(std::uint32_t ulStation) {
  Trace::GetInstance()->Output(TRACE_CREATION, "Creating a new station for %u", ulStation);
  StationDO* pStation = DOClassGlue<StationDO>::Create();
  if (pStation == nullptr) return INVALID_DOHANDLE;
  // Set before Publish, so that the object is never published without its station ID.
  pStation->ulStationID = ulStation;
  if (!DOClassGlue<StationDO>::Publish(pStation)) {
    // The object was not published, so it is destroyed here through its class.
    DOClassesTable::Get(STATION_CLASSID)->DeleteInstance(&pStation->base);
    return INVALID_DOHANDLE;
  }
  Trace::GetInstance()->Output(TRACE_CREATION, "Created and published the new station for %u", ulStation);
  return pStation->base.GetHandleRef();
}

// Works only on the application's master; elsewhere the check fails and the group is left alone.
// It also returns false while the root group is not in the local store.
bool AddStationToRootGroup(DuplicatedObjectStore* pStore, DOHandle dohStation) {
  ScopedDORef refApplication(pStore, ApplicationClass::s_whApplication);
  if (!SYSTEMCHECK(refApplication.GetDOPtr() != nullptr && IsMasteredHere(pStore, refApplication.GetDOPtr()),
                   "IsADuplicationMaster()"))
    return false;
  ScopedDORef refGroup(pStore, ApplicationDO::From(refApplication.GetDOPtr())->dohRootGroup.load());
  if (refGroup.GetDOPtr() == nullptr) return false;
  {
    // The lock ends with this block because PublishGroupChange may take the same mutex.
    StationGroupDO* pGroup = StationGroupDO::From(refGroup.GetDOPtr());
    std::lock_guard lock(pGroup->mutexMembers);
    pGroup->group.members.Add(dohStation);
  }
  PublishGroupChange(pStore, refGroup.GetDOPtr());
  Trace::GetInstance()->Output(TRACE_CREATION, "Station %x now belongs to the application RootGroup", dohStation.GetValue());
  return true;
}

}  // namespace

// A station that is leaving counts as disconnected at once, even while the link to its peer still
// stands.
bool StationDO::Link::IsConnected() {
  DuplicatedObjectStore* pStore = s_pStore;
  if (m_oStation.bLeaving || pStore == nullptr) return false;
  const std::uint32_t ulStation = m_oStation.ulStationID;
  if (pStore->IsPeerConnected(ulStation)) return true;
  // No peer store of that station to bind to: the lookup's warning.
  const std::vector<std::uint32_t> vPeers = pStore->GetPeerStations();
  if (std::find(vPeers.begin(), vPeers.end(), ulStation) == vPeers.end()) SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
  return false;
}

// Refuses a leaving or disconnected station before the store is asked to send. The second argument
// has no effect.
bool StationDO::Link::SendMessage(const Message& oMessage, bool) {
  if (!IsConnected()) return false;
  // The store signals a refusing link's fault to the cluster.
  return s_pStore.load()->SendToPeer(oMessage, m_oStation.ulStationID);
}

// The flag goes up first so that the link refuses new messages, and the station leaves the group
// before its object is deleted, so the group is not left naming a deleted object. ulStation is the
// station that departs; after a failure it is not the station running this code.
void StationDO::Leave(bool bOnFault, std::uint32_t ulStation) {
  bLeaving = true;
  Trace::GetInstance()->Output(TRACE_CREATION, "Station %x is leaving the application (%s)", base.GetHandleRef().GetValue(),
                               bOnFault ? "on a fault" : "by choice");
  Stations::RemoveStation(base.GetHandleRef(), ulStation);
  if (DuplicatedObjectStore* pStore = s_pStore) pStore->Delete(&base);
}

void StationClass::DeleteInstance(DuplicatedObject* pDO) const {
  StationDO* pStation = StationDO::From(pDO);
  pStation->bLeaving = true;
  std::uint32_t dohSelf = pDO->GetHandleRef().GetValue();
  // Clears the local handle only if it still names this object, so deleting another station's
  // object does not disturb it.
  s_dohLocalStation.compare_exchange_strong(dohSelf, 0);
  delete pStation;
}

bool StationClass::AddDataSetToMessage(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const {
  if (ucIndex != DATASET_STATION_INFO) return false;
  oMessage.AddULong(StationDO::From(pDO)->ulStationID.load());
  return true;
}

void StationClass::AddAllDataSetsToMessage(DuplicatedObject* pDO, Message& oMessage) const {
  AddDataSetToMessage(pDO, oMessage, DATASET_STATION_INFO);
}

bool StationClass::ExtractAllDataSetsFromMessage(DuplicatedObject* pDO, Message& oMessage) const {
  return ExtractDataSet(pDO, oMessage, DATASET_STATION_INFO);
}

// The ID is read into a local first, so a wrong index or a short message leaves the station's ID
// unchanged.
bool StationClass::ExtractDataSet(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const {
  std::uint32_t ulStation = 0;
  if (ucIndex != DATASET_STATION_INFO || !oMessage.ExtractULong(ulStation)) return false;
  StationDO::From(pDO)->ulStationID = ulStation;
  return true;
}

// Notes the master before recovery replaces it; by OperationEnd the object no longer tells which
// station failed.
void StationClass::OperationBegin(DuplicatedObject* pDO, const Operation& oOperation) const {
  if (oOperation.GetType() == OPERATION_FAULT_RECOVERY) StationDO::From(pDO)->ulFailedStation = pDO->GetMasterStation();
}

// The station that recovers a failed station's object removes that station from the session.
void StationClass::OperationEnd(DuplicatedObject* pDO, const Operation& oOperation) const {
  if (oOperation.GetType() != OPERATION_FAULT_RECOVERY) return;
  StationDO* pStation = StationDO::From(pDO);
  // Reads and clears in one step, so one failure is handled once. Zero means that OperationBegin
  // recorded nothing.
  const std::uint32_t ulFailed = pStation->ulFailedStation.exchange(0);
  if (ulFailed == 0) return;
  // Recovery made this station its master; a master change that came first leaves it to its new master.
  if (DuplicatedObjectStore* pStore = s_pStore; pStore == nullptr || !IsMasteredHere(pStore, pDO)) return;
  pStation->Leave(true, ulFailed);
  SYSTEMCHECK(pStation->bLeaving, "IsLeaving()");
}

// This and the three methods below add just the lock to the base class's work, so that a message
// is not built from, or read into, a member list that another thread is changing. They must not be
// called with mutexMembers held.
bool StationGroupClass::AddDataSetToMessage(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const {
  std::lock_guard lock(StationGroupDO::From(pDO)->mutexMembers);
  return DOGroupClass::AddDataSetToMessage(pDO, oMessage, ucIndex);
}

void StationGroupClass::AddAllDataSetsToMessage(DuplicatedObject* pDO, Message& oMessage) const {
  std::lock_guard lock(StationGroupDO::From(pDO)->mutexMembers);
  DOGroupClass::AddAllDataSetsToMessage(pDO, oMessage);
}

bool StationGroupClass::ExtractAllDataSetsFromMessage(DuplicatedObject* pDO, Message& oMessage) const {
  std::lock_guard lock(StationGroupDO::From(pDO)->mutexMembers);
  return DOGroupClass::ExtractAllDataSetsFromMessage(pDO, oMessage);
}

bool StationGroupClass::ExtractDataSet(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const {
  std::lock_guard lock(StationGroupDO::From(pDO)->mutexMembers);
  return DOGroupClass::ExtractDataSet(pDO, oMessage, ucIndex);
}

// Sends the change that PublishGroupChange held back, once a role change has ended with this
// station as master. Without it the removal or addition made here would stay unknown to the other
// stations.
void StationGroupClass::OperationEnd(DuplicatedObject* pDO, const Operation& oOperation) const {
  DuplicatedObjectStore* pStore = s_pStore;
  if (oOperation.GetType() != OPERATION_ROLE_CHANGE || pStore == nullptr || !IsMasteredHere(pStore, pDO)) return;
  StationGroupDO* pGroup = StationGroupDO::From(pDO);
  {
    // The flag is tested and cleared under one lock, so a pending change is claimed once. Update
    // runs after the lock is released, because writing the group into a message takes the same
    // mutex.
    std::lock_guard lock(pGroup->mutexMembers);
    if (!pGroup->group.bUpdatePending) return;
    pGroup->group.bUpdatePending = false;
  }
  SYSTEMCHECK(pStore->Update(pDO), "false");
}

// The group can be set once: the exchange succeeds only while the handle is invalid, and a second
// call leaves the first group in place.
void GroupDuplicationSpace::SetStationGroup(DOHandle dohGroup) {
  std::uint32_t dohNone = INVALID_DOHANDLE;
  if (!SYSTEMCHECK(m_dohStationGroup.compare_exchange_strong(dohNone, dohGroup.GetValue()),
                   "m_hStationGroup==INVALID_DOHANDLE"))
    return;
  SYSTEMCHECK(dohGroup != INVALID_DOHANDLE, "m_hStationGroup!=INVALID_DOHANDLE");
  Trace::GetInstance()->Output(TRACE_CREATION, "The application duplication space %x has been initialized", 0);
}

// Returns null while the group is unknown or absent from the store. Otherwise the caller owns the
// iterator and gives it back through ReleaseStationIterator.
StationIterator* GroupDuplicationSpace::GetStationIterator(DuplicatedObject*) {
  ScopedDORef refGroup(&m_oStore, m_dohStationGroup.load());
  if (refGroup.GetDOPtr() == nullptr) return nullptr;
  StationGroupDO* pGroup = StationGroupDO::From(refGroup.GetDOPtr());
  std::vector<std::uint32_t> vStations;
  {
    // The handles are copied under the lock, so the iterator walks a snapshot and the group may
    // change meanwhile.
    std::lock_guard lock(pGroup->mutexMembers);
    for (DOHandle dohStation : pGroup->group.members.GetMembers()) vStations.push_back(dohStation.GetValue());
  }
  return new StationListIterator(std::move(vStations));
}

void GroupDuplicationSpace::ReleaseStationIterator(StationIterator* pIterator) {
  SYSTEMCHECK(pIterator != nullptr, "pIt!=NULL");
  delete pIterator;
}

namespace Stations {

// Accepts one store at a time; a second Bind without an Unbind between them is refused and the
// first store stays.
void Bind(DuplicatedObjectStore* pStore) {
  if (!SYSTEMCHECK(s_pStore == nullptr && pStore != nullptr, "s_pStore==NULL && pStore!=NULL")) return;
  s_pStore = pStore;
  pStore->SetSessionObject(ApplicationClass::s_whApplication);
}

// The session object is cleared while the store can still be reached through the pointer. Calling
// it again does nothing.
void Unbind() {
  if (s_pStore == nullptr) return;
  s_pStore.load()->SetSessionObject(INVALID_DOHANDLE);
  s_pStore = nullptr;
  s_dohLocalStation = 0;
}

DuplicatedObjectStore* GetStore() { return s_pStore; }
// The session's space is registered under ID 0. The result is null when that space is absent or of
// another type, so callers must check it.
GroupDuplicationSpace* GetSpace() { return dynamic_cast<GroupDuplicationSpace*>(DuplicationSpaceTable::GetInstance()->Find(0)); }
DOHandle GetLocalStation() { return s_dohLocalStation.load(); }
void SetLocalStation(DOHandle dohStation) { s_dohLocalStation = dohStation.GetValue(); }

// Runs on the application's master, since AddStationToRootGroup refuses elsewhere. The station
// joins the group before it is handed over, so its new master receives an object that is already a
// member.
bool CreateStationFor(std::uint32_t ulStation) {
  DuplicatedObjectStore* pStore = s_pStore;
  if (pStore == nullptr) return false;
  const DOHandle dohStation = CreateNewStation(ulStation);
  if (dohStation == INVALID_DOHANDLE || !AddStationToRootGroup(pStore, dohStation)) return false;
  Trace::GetInstance()->Output(TRACE_CREATION, "And let's now emigrate to myself!");
  ScopedDORef refNewStation(pStore, dohStation);
  if (!SYSTEMCHECK(refNewStation.GetDOPtr() != nullptr, "refNewStation.IsValid()")) return false;
  if (!Migration::Emigrate(*pStore, refNewStation.GetDOPtr(), ulStation, Migration::REASON_REQUEST | Migration::APPROVED)) return false;
  Trace::GetInstance()->Output(TRACE_CREATION, "Called attempt emigration towards %u", ulStation);
  return true;
}

// Builds the session's first objects in an order that matters: the group, its handle in the
// application, the duplication space, and last this station, whose entry into the group needs the
// steps before it.
bool CompleteCreation(DuplicatedObject* pApplication) {
  DuplicatedObjectStore* pStore = s_pStore;
  Trace::GetInstance()->Output(TRACE_CREATION, "Completing the creation of the application");
  if (pStore == nullptr || !SYSTEMCHECK(IsMasteredHere(pStore, pApplication), "IsADuplicationMaster()")) return false;
  StationGroupDO* pGroup = DOClassGlue<StationGroupDO>::Create();
  if (pGroup == nullptr) return false;
  if (!DOClassGlue<StationGroupDO>::Publish(pGroup)) {
    DOClassesTable::Get(STATION_GROUP_CLASSID)->DeleteInstance(&pGroup->group.base);
    return false;
  }
  const DOHandle dohGroup = pGroup->group.base.GetHandleRef();
  // Stored before the update so that the update carries it, and before AddStationToRootGroup,
  // which finds the group through this field.
  ApplicationDO::From(pApplication)->dohRootGroup = dohGroup.GetValue();
  pStore->Update(pApplication);
  // Until this is set, the space finds no group and GetStationIterator returns null.
  if (GroupDuplicationSpace* pSpace = GetSpace()) pSpace->SetStationGroup(dohGroup);
  const DOHandle dohOwn = CreateNewStation(pStore->GetStationID());
  if (dohOwn == INVALID_DOHANDLE) return false;
  // The creator's own station is not migrated, so its handle is known here at once; a joining
  // station has to look for its own in CompleteJoin.
  SetLocalStation(dohOwn);
  return AddStationToRootGroup(pStore, dohOwn);
}

// Polls the store until the object that CreateStationFor made for this station has arrived and is
// mastered here, or until the limit has passed. It blocks the calling thread.
bool CompleteJoin(std::uint32_t ulLimitMs) {
  DuplicatedObjectStore* pStore = s_pStore;
  if (pStore == nullptr) return false;
  Trace::GetInstance()->Output(TRACE_CREATION, "Completing application join");
  for (std::uint32_t ulWaited = 0;; ulWaited += JOIN_POLL_MS) {
    const std::uint32_t ulLocal = pStore->GetStationID();
    DOHandle dohOwn = INVALID_DOHANDLE;
    pStore->ForEachDO([&](DuplicatedObject* pDO) {
      // Both tests are needed: during the hand-over the object may already be here with this
      // station's ID while its creator is still the master, and it must not be taken yet.
      if (dohOwn == INVALID_DOHANDLE && pDO->GetClassID() == STATION_CLASSID && pDO->GetMasterStation() == ulLocal &&
          StationDO::From(pDO)->ulStationID == ulLocal)
        dohOwn = pDO->GetHandleRef();
    });
    if (dohOwn != INVALID_DOHANDLE) {
      SetLocalStation(dohOwn);
      // The object was handed over before this station had links to every peer: they hear it now.
      ScopedDORef refOwn(pStore, dohOwn);
      ScopedDORef refApplication(pStore, ApplicationClass::s_whApplication);
      // The application's master is named as the old master, because CreateStationFor created the
      // object there.
      if (refOwn.GetDOPtr() != nullptr && refApplication.GetDOPtr() != nullptr)
        Migration::AnnounceMasterChange(*pStore, refOwn.GetDOPtr(), refApplication.GetDOPtr()->GetMasterStation(), ulLocal);
      Trace::GetInstance()->Output(TRACE_CREATION, "Completed join");
      return true;
    }
    // Tested after the search, so a limit of 0 still looks once. The limit is rounded up to whole
    // polls: 250 ms gives up after three sleeps, at 300.
    if (ulWaited >= ulLimitMs) {
      SystemError::SetLast(SYSTEMERROR_GEN_TIMEOUT);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(JOIN_POLL_MS));
  }
}

// Takes the station out of the root group here, or asks the application's master to do it. Without
// a store or an application object it does nothing.
void RemoveStation(DOHandle dohStation, std::uint32_t ulStation) {
  DuplicatedObjectStore* pStore = s_pStore;
  if (pStore == nullptr) return;
  // Never while an object changes role: the group's master must not move under the change.
  ScopedRead lockRoles(Operation::GetLock(OPERATION_ROLE_CHANGE));
  ScopedDORef refApplication(pStore, ApplicationClass::s_whApplication);
  DuplicatedObject* pApplication = refApplication.GetDOPtr();
  if (pApplication == nullptr) return;
  // The edit is made here when this station masters the application, and also when the departing
  // station does, since there is then no lasting master to ask. In the second case the group may
  // still be mastered elsewhere, and PublishGroupChange keeps the change pending.
  if (ulStation == pApplication->GetMasterStation() || IsMasteredHere(pStore, pApplication)) {
    ScopedDORef refGroup(pStore, ApplicationDO::From(pApplication)->dohRootGroup.load());
    if (refGroup.GetDOPtr() == nullptr) return;
    bool bRemoved = false;
    {
      StationGroupDO* pGroup = StationGroupDO::From(refGroup.GetDOPtr());
      std::lock_guard lock(pGroup->mutexMembers);
      bRemoved = pGroup->group.members.Remove(dohStation);
    }
    // Remove returns false for a station that is not a member, so a repeated removal sends
    // nothing. The lock is already released, as PublishGroupChange needs.
    if (bRemoved) PublishGroupChange(pStore, refGroup.GetDOPtr());
    return;
  }
  const DOClass* pClass = DOClassesTable::Find(APPLICATION_CLASSID);
  // Calls the application's first registered method on its master. The handle goes first and the
  // station ID second, so the order of the methods and of the arguments must stay in step with the
  // receiver.
  auto pMessage = pStore->CreateMethodCallMessage(pApplication, pClass->GetMethodIDs()[0]);
  dohStation.Write(*pMessage);
  pMessage->AddULong(ulStation);
  pStore->SendMethodCall(pApplication, *pMessage, false);
}

void LeaveByChoice() {
  DuplicatedObjectStore* pStore = s_pStore;
  if (pStore == nullptr) return;
  // The reference is held throughout Leave, which deletes this very object from the store while
  // one of its methods is running.
  ScopedDORef refOwn(pStore, GetLocalStation());
  if (refOwn.GetDOPtr() == nullptr) return;
  StationDO::From(refOwn.GetDOPtr())->Leave(false, pStore->GetStationID());
}

// Returns a copy taken under the lock. The values are handles of station objects, not station IDs,
// and an empty result can mean an empty group or no session at all.
std::vector<std::uint32_t> GetRootGroupMembers() {
  std::vector<std::uint32_t> vMembers;
  DuplicatedObjectStore* pStore = s_pStore;
  if (pStore == nullptr) return vMembers;
  ScopedDORef refApplication(pStore, ApplicationClass::s_whApplication);
  if (refApplication.GetDOPtr() == nullptr) return vMembers;
  ScopedDORef refGroup(pStore, ApplicationDO::From(refApplication.GetDOPtr())->dohRootGroup.load());
  if (refGroup.GetDOPtr() == nullptr) return vMembers;
  StationGroupDO* pGroup = StationGroupDO::From(refGroup.GetDOPtr());
  std::lock_guard lock(pGroup->mutexMembers);
  for (DOHandle dohStation : pGroup->group.members.GetMembers()) vMembers.push_back(dohStation.GetValue());
  return vMembers;
}

}  // namespace Stations
