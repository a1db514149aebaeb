/*
 * Makes a group of object handles a duplicated object of its own, whose one dataset is the member
 * list. The class descriptor creates groups, passes their members to and from messages, and reacts
 * to role changes. Declare must have run before the class table can produce a group.
 */
#include "ObjDup/DOGroup.h"

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/Operation.h"
#include "Utility/SystemCheck.h"

void DOGroup::Declare() {
  if (DOClassesTable::Find(CLASSID) == nullptr) DOClassesTable::Register(CLASSID, new DOGroupClass);
}

// Callers see only the embedded base; From gets back to the group around it.
DuplicatedObject* DOGroupClass::CreateInstance() const { return &(new DOGroup)->base; }

void DOGroupClass::DeleteInstance(DuplicatedObject* pDO) const { delete DOGroup::From(pDO); }

bool DOGroupClass::AddDataSetToMessage(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const {
  if (ucIndex != 1) return false;
  // False lets the members go out as a change log; AddAllDataSetsToMessage forces the full list,
  // which needs no earlier state at the receiver.
  DOGroup::From(pDO)->members.Write(oMessage, false);
  return true;
}

void DOGroupClass::AddAllDataSetsToMessage(DuplicatedObject* pDO, Message& oMessage) const {
  DOGroup::From(pDO)->members.Write(oMessage, true);
}

bool DOGroupClass::ExtractAllDataSetsFromMessage(DuplicatedObject* pDO, Message& oMessage) const {
  return DOGroup::From(pDO)->members.Read(oMessage);
}

bool DOGroupClass::ExtractDataSet(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const {
  return ucIndex == 1 && DOGroup::From(pDO)->members.Read(oMessage);
}

// Once a promotion has ended, sends an update that was left pending and clears the flag so that it
// goes out once. Other operations are ignored.
void DOGroupClass::OperationEnd(DuplicatedObject* pDO, const Operation& oOperation) const {
  const auto* pRoleChange = dynamic_cast<const DOOperation*>(&oOperation);
  DOGroup* pGroup = DOGroup::From(pDO);
  if (pRoleChange == nullptr || pRoleChange->GetType() != OPERATION_ROLE_CHANGE || !pRoleChange->IsPromotion() ||
      !pGroup->bUpdatePending)
    return;
  DuplicatedObjectStore* pStore = DuplicatedObjectStore::GetInstance();
  SYSTEMCHECK(pStore != nullptr && pStore->Update(pDO), "false");
  pGroup->bUpdatePending = false;
}
