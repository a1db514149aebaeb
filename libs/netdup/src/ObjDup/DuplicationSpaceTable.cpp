/*
 * Maps IDs to duplication spaces and joins the spaces of one object into a single walk over
 * stations. A walk starts in GetStationIterator, which takes the duplication set read lock, and
 * ends in ReleaseStationIterator, which hands each sub-iterator back to its space and then drops
 * the lock. Unregister takes the same lock for writing, so a space stays registered while a walk
 * uses it. The map has its own short lock, m_cs, and holds plain pointers that it never deletes.
 */
#include "ObjDup/DuplicationSpaceTable.h"

#include <vector>

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicationSpace.h"
#include "ObjDup/MultipleIteratorsIterator.h"
#include "ObjDup/Operation.h"
#include "Utility/ReadWriteLock.h"
#include "Utility/SystemCheck.h"

DuplicationSpaceTable::DuplicationSpaceTable() : ControlInterface(INSTANCE_DUPLICATION_SPACE_TABLE) {
  SetAssociatedObject(this);
}

DuplicationSpaceTable::~DuplicationSpaceTable() { SYSTEMCHECK(m_mapDS.size() == 0, "m_mapDS.size()==0"); }

DuplicationSpaceTable* DuplicationSpaceTable::GetInstance() {
  // Never destroyed: spaces of objects that outlive static destruction may still be released.
  static DuplicationSpaceTable* s_pTable = new DuplicationSpaceTable();
  return s_pTable;
}

// Registering an ID a second time replaces the earlier pointer without a report.
void DuplicationSpaceTable::Register(std::uint32_t ulID, DuplicationSpace* pSpace) {
  ScopedCS lock(m_cs);
  m_mapDS[ulID] = pSpace;
}

void DuplicationSpaceTable::Unregister(std::uint32_t ulID) {
  // No walk may stand on a space while it goes.
  ScopedWrite write(Operation::GetLock(OPERATION_DUPLICATION_SET_UPDATE));
  // The order is the write lock first, then m_cs. A walk holds the read lock when its lookups take
  // m_cs, so the opposite order here could deadlock with it.
  ScopedCS lock(m_cs);
  const auto it = m_mapDS.find(ulID);
  if (!SYSTEMCHECK(it != m_mapDS.end(), "it!=m_mapDS.end()")) return;
  m_mapDS.erase(it);
}

// The pointer is returned after m_cs is released, so this lock does not protect the space itself.
// The walks rely on the read lock they hold for that.
DuplicationSpace* DuplicationSpaceTable::Find(std::uint32_t ulID) {
  ScopedCS lock(m_cs);
  const auto it = m_mapDS.find(ulID);
  return it != m_mapDS.end() ? it->second : nullptr;
}

// Unlike Find, this reports an unknown ID as a failed check, yet it can still return null, so
// callers must test the result.
DuplicationSpace* DuplicationSpaceTable::Get(std::uint32_t ulID) {
  DuplicationSpace* pSpace = Find(ulID);
  if (pSpace == nullptr) {
    SYSTEMCHECK(false, "it!=m_mapDS.end()");
    SYSTEMCHECK(false, "false");
  }
  return pSpace;
}

// The read lock taken here stays held after the return, and ReleaseStationIterator ends it. Even
// an object without class or spaces gets an iterator, an empty one, which must be released as
// well.
MultipleIteratorsIterator* DuplicationSpaceTable::GetStationIterator(DuplicatedObject* pDO) {
  Operation::GetLock(OPERATION_DUPLICATION_SET_UPDATE).BeginRead();
  const DOClass* pClass = DOClassesTable::Find(pDO->GetClassID());
  const std::uint32_t uiNb = pClass != nullptr ? pClass->GetNbDuplicationSpaces(pDO) : 0;
  std::vector<std::uint32_t> vIDs(uiNb, 0);
  std::uint32_t uiIndex = 0;
  if (uiNb > 0) pClass->GetDuplicationSpaces(pDO, vIDs.data(), uiIndex);
  SYSTEMCHECK(uiIndex == uiNb, "uiCurrentIndex==uiNbDuplicationSpaces");
  auto* pIterator = new MultipleIteratorsIterator(int(uiNb));
  for (std::uint32_t ui = 0; ui < uiNb; ++ui) {
    DuplicationSpace* pSpace = Get(vIDs[ui]);
    // The slot of a missing space stays empty, so slot and ID keep the same index. The release
    // depends on that pairing.
    if (!SYSTEMCHECK(pSpace != nullptr, "pDS!=NULL")) continue;
    if (StationIterator* pSub = pSpace->GetStationIterator(pDO)) pIterator->SetIterator(int(ui), pSub, false);
  }
  pIterator->GetSpaceIDs() = std::move(vIDs);
  pIterator->Seek(StationIterator::SEEK_TO_BEGIN);
  return pIterator;
}

void DuplicationSpaceTable::ReleaseStationIterator(MultipleIteratorsIterator* pIterator) {
  if (pIterator == nullptr) return;
  // The list lives inside the iterator, so the delete must come after the loop.
  const std::vector<std::uint32_t>& vIDs = pIterator->GetSpaceIDs();
  for (std::size_t ui = 0; ui < vIDs.size(); ++ui) {
    StationIterator* pSub = pIterator->GetIterator(int(ui));
    if (pSub == nullptr) continue;
    if (DuplicationSpace* pSpace = Find(vIDs[ui])) pSpace->ReleaseStationIterator(pSub);
  }
  delete pIterator;
  // The lock goes last, because the spaces must stay registered until they have taken back their
  // sub-iterators.
  Operation::GetLock(OPERATION_DUPLICATION_SET_UPDATE).EndRead();
}
