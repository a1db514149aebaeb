// Updates and calls: the fan-out of a master's messages to its duplication space, dataset updates and
// remote method calls, sent and received.
#include "ObjDup/DuplicatedObjectStore.h"

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DataSetPerfCounters.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicationSpaceTable.h"
#include "ObjDup/Migration.h"
#include "ObjDup/MultipleIteratorsIterator.h"
#include "ObjDup/SendCounter.h"
#include "ObjDup/StationIterator.h"
#include "ObjDup/StationLink.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/Message.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

// The iterator is allocated for the caller and belongs to it until ReleaseStationIterator deletes
// it, so the two calls must be paired. The object plays no part: whatever is passed, the walk
// covers the store's peer stations.
StationIterator* DuplicatedObjectStore::PeerSpace::GetStationIterator(DuplicatedObject*) {
  return new StationListIterator(m_oStore.GetPeerStations());
}

void DuplicatedObjectStore::PeerSpace::ReleaseStationIterator(StationIterator* pIterator) { delete pIterator; }

// Walks the iterator once from its start and sends to connected stations other than this one. An
// entry whose class ID is 0 is a station ID served by the store's own peer link; another entry is
// the handle of a station object that supplies its own link. The control brackets the walk with
// Begin and End, decides for each reachable station whether it gets the message, and hears of the
// result through Sent or Skipped.
void DuplicatedObjectStore::SendToStations(const Message& oMessage, StationIterator& oIterator, SendCounter& oControl) {
  const std::uint32_t ulLocal = GetStationID();
  oIterator.Seek(StationIterator::SEEK_TO_BEGIN);
  oControl.Begin();
  for (; !oIterator.EndReached(); oIterator.Seek(StationIterator::SEEK_TO_NEXT)) {
    const DOHandle dohStation = oIterator.GetCurrent();
    if (dohStation.GetClassID() == 0) {
      // A plain station ID: this store's own peer link.
      const std::uint32_t ulStation = dohStation.GetValue();
      // The local station and unconnected peers are passed over before the control is asked, so
      // they count neither as sent nor as skipped.
      if (ulStation == ulLocal || !IsPeerConnected(ulStation)) continue;
      if (!oControl.ShouldSend(ulStation)) {
        oControl.Skipped(ulStation);
        continue;
      }
      SendToPeer(oMessage, ulStation);
      oControl.Sent(ulStation);
      continue;
    }
    // The reference keeps the station object, and with it the link taken from it, in place during
    // the send. A handle that finds no object, no class or no link ends in the trace below, and
    // the walk goes on to the next station.
    DuplicatedObject* pStation = FindAndRef(dohStation);
    const DOClass* pClass = pStation != nullptr ? DOClassesTable::Find(pStation->GetClassID()) : nullptr;
    StationLink* pLink = pClass != nullptr ? pClass->GetStationLink(pStation) : nullptr;
    if (pLink == nullptr) {
      Trace::GetInstance()->Output(TRACE_CREATION, "Station %x has been deleted - or is not there.", dohStation.GetValue());
    } else {
      const std::uint32_t ulStation = pLink->GetStationID();
      if (ulStation != ulLocal && pLink->IsConnected()) {
        if (oControl.ShouldSend(ulStation)) {
          pLink->SendMessage(oMessage, true);
          oControl.Sent(ulStation);
        } else {
          oControl.Skipped(ulStation);
        }
      }
    }
    // Only a successful FindAndRef is given back; the plain station branch above leaves by
    // continue before it takes a reference.
    if (pStation != nullptr) Release(dohStation);
  }
  oControl.End();
}

// GetStationIterator enters the duplication set read lock and ReleaseStationIterator leaves it, so
// the whole fan-out runs under that lock and no space can be unregistered meanwhile. A return
// added between the two would leave the lock held and block the next Unregister.
void DuplicatedObjectStore::SendToDuplicationSpace(DuplicatedObject* pDO, const Message& oMessage, SendCounter& oControl) {
  DuplicationSpaceTable* pTable = DuplicationSpaceTable::GetInstance();
  MultipleIteratorsIterator* pIterator = pTable->GetStationIterator(pDO);
  SendToStations(oMessage, *pIterator, oControl);
  pTable->ReleaseStationIterator(pIterator);
}

std::uint32_t DuplicatedObjectStore::SendToDuplicas(DuplicatedObject* pDO, const Message& oMessage) {
  SendCounter oCounter;
  SendToDuplicationSpace(pDO, oMessage, oCounter);
  return oCounter.GetSent();
}

bool DuplicatedObjectStore::Update(DuplicatedObject* pDO) { return Update(pDO, 0); }

// Dataset indexes start at 1, and 0 asks for all of them: with three datasets, 0 sends 1 to 3 and
// 2 sends just the second. Each dataset travels in its own message. The result tells whether the
// request was valid, not whether a station received it: a master without connected stations still
// gets true.
bool DuplicatedObjectStore::Update(DuplicatedObject* pDO, std::uint8_t ucDataSet) {
  if (!pDO->IsADuplicationMaster()) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);
    return false;
  }
  const DOHandle dohDO = pDO->GetHandle();
  const DOClass* pClass = DOClassesTable::Find(dohDO.GetClassID());
  // An index equal to the number of datasets is valid, since they count from 1.
  if (pClass == nullptr || ucDataSet > pClass->GetNbDataSets()) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_PARAMETER);
    return false;
  }
  Trace::GetInstance()->Output(TRACE_OBJDUP, "Performing dataset update for object <%u,%u>", dohDO.GetClassID(),
                               dohDO.GetObjectID());
  const std::uint8_t ucFirst = ucDataSet == 0 ? 1 : ucDataSet, ucLast = ucDataSet == 0 ? pClass->GetNbDataSets() : ucDataSet;
  // The test for uc >= 1 ends the loop when the 8-bit index wraps. With ucLast at 255, the
  // increment after 255 gives 0, which would still pass uc <= ucLast and run forever. A class
  // without datasets has the range 1 to 0 and sends nothing.
  for (std::uint8_t uc = ucFirst; uc >= 1 && uc <= ucLast; ++uc) {
    const char* szName = pClass->GetDataSetName(uc);
    DataSetPerfCounters* pCounters = szName != nullptr ? DataSetPerfCounters::Get(szName) : nullptr;
    if (pCounters != nullptr && !pCounters->IsRegistered()) pCounters = nullptr;
    auto pMessage = ObjDupProtocol::CreateUpdateMessage(dohDO, uc);
    // When the class adds nothing for this dataset, neither the send nor AfterUpdate takes place,
    // but the loop goes on with the next one.
    if (pClass->AddDataSetToMessage(pDO, *pMessage, uc)) {
      Trace::GetInstance()->Output(TRACE_OBJDUP, "Updating DataSet index %u of DO <%u,%u>", uc, dohDO.GetClassID(), dohDO.GetObjectID());
      pMessage->AddUChar(0);
      const std::uint32_t ulSent = SendToDuplicas(pDO, *pMessage);
      m_cUpdatesSent.Add(ulSent);
      if (pCounters != nullptr) pCounters->CountUpdate(ulSent);
      GuardUserCallback("DataSet", "AfterUpdate", true, [&] { pClass->AfterUpdate(pDO, uc); });
    }
    // Every update asked for counts, sent or not: a sent one counts twice.
    if (pCounters != nullptr) pCounters->CountUpdate(0);
  }
  return true;
}

std::unique_ptr<Message> DuplicatedObjectStore::CreateMethodCallMessage(DuplicatedObject* pDO, std::uint32_t ulMethodID) {
  return ObjDupProtocol::CreateActionMessage(pDO->GetHandle(), ulMethodID);
}

// The direction must fit the role: a call towards the duplicas is refused on a duplica, and a call
// towards the master is refused on the master itself. Towards the duplicas, true does not mean
// that a station was reached, as the number sent is dropped. Towards the master, the call fails
// when the master station is not among the peers.
bool DuplicatedObjectStore::SendMethodCall(DuplicatedObject* pDO, const Message& oMessage, bool bTowardsDuplicas) {
  if (bTowardsDuplicas) {
    if (pDO->IsADuplica()) {
      SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);
      return false;
    }
    SendToDuplicas(pDO, oMessage);
    return true;
  }
  if (pDO->IsADuplicationMaster()) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_MASTER);
    return false;
  }
  {
    // The lock covers just the lookup and is released before SendToPeer runs.
    ScopedCS lock(m_csPeers);
    if (m_mapPeers.count(pDO->GetMasterStation()) == 0) {
      SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
      return false;
    }
  }
  SendToPeer(oMessage, pDO->GetMasterStation());
  return true;
}

// An update for an object that is not in the store is dropped without counting as refused. The
// reference from FindAndRef holds the object through the processing or the emigration, and the
// Release at the end matches it.
void DuplicatedObjectStore::OnUpdate(DOHandle dohDO, Message& oMessage) {
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (pDO == nullptr) return;
  // Two stations that both master the object: the one above the conflict station hands it over.
  const std::uint32_t ulLocal = GetStationID();
  // This branch comes first because a master normally names the local station as its master, and
  // the test below would then just ignore the message. A master at or below the conflict station
  // does ignore it and keeps its role.
  if (pDO->IsADuplicationMaster() && ulLocal > CONFLICT_STATION)
    Migration::Emigrate(*this, pDO, CONFLICT_STATION, Migration::APPROVED | Migration::REASON_MASTER_CONFLICT);
  // A master takes no update: its own values are the ones that hold.
  else if (pDO->GetMasterStation() != ulLocal)
    pDO->ProcessUpdateMessage(oMessage, &m_oProtocol.GetUpdateCounter());
  Release(dohDO);
}

// The object is held while the method runs, and Release must follow whether or not the call was
// accepted. A call that DispatchMethodCall turns down counts as refused; one for an absent object
// does not.
void DuplicatedObjectStore::OnAction(DOHandle dohDO, std::uint32_t ulMethodID, Message& oMessage) {
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (pDO == nullptr) return;
  if (!pDO->DispatchMethodCall(ulMethodID, oMessage)) m_oProtocol.GetRefusedCounter().Increment();
  Release(dohDO);
}
