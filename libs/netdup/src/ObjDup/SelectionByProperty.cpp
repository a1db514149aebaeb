/*
 * Groups the store's objects by the value of a property, with one selection per value. An object's
 * value is not recorded here separately: it is the index of the selection that contains it.
 * AddProperty gives the first value and ChangeProperty moves the object to another; both hold the
 * store's m_csDOs from the checks to the update, so that an object stays in one selection at most.
 */
#include "ObjDup/SelectionByProperty.h"

#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/SelectionFilter.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

SelectionByProperty::SelectionByProperty(DuplicatedObjectStore& oStore, std::uint32_t ulNbProperties)
    : m_oStore(oStore), m_ulNbProperties(ulNbProperties) {
  SYSTEMCHECK(ulNbProperties > 0, "ulNbProperties>0");
  for (std::uint32_t ul = 0; ul < ulNbProperties; ++ul)
    m_ppSelection.push_back(std::make_unique<PtrSelection<DuplicatedObject>>(oStore.m_oSelections));
}

SelectionByProperty::~SelectionByProperty() = default;

PtrSelection<DuplicatedObject>* SelectionByProperty::GetSelection(std::uint32_t ulValue) {
  if (!SYSTEMCHECK(ulValue < m_ulNbProperties, "ulProperty<m_ulNbProperties")) return nullptr;
  return m_ppSelection[ulValue].get();
}

// The keys are copied before the filter runs, so the result is a snapshot and an object may have
// changed its value since. A value out of range gives an empty list.
std::vector<DOHandle> SelectionByProperty::GetHandles(std::uint32_t ulValue, const SelectionFilter* pFilter) {
  std::vector<std::uint32_t> vKeys;
  if (PtrSelection<DuplicatedObject>* pSelection = GetSelection(ulValue)) vKeys = pSelection->GetKeys();
  std::vector<DOHandle> vHandles;
  for (std::uint32_t ulKey : vKeys)
    if (pFilter == nullptr || pFilter->AcceptHandle(ulKey)) vHandles.emplace_back(ulKey);
  return vHandles;
}

// AddProperty and ChangeProperty call this with m_csDOs already held, so that lock must let the
// same thread enter again.
std::uint32_t SelectionByProperty::GetProperty(DOHandle dohDO) const {
  ScopedCS lock(m_oStore.m_csDOs);
  for (std::uint32_t ul = 0; ul < m_ulNbProperties; ++ul)
    if (m_ppSelection[ul]->Contains(dohDO.GetValue())) return ul;
  return DuplicatedObjectStore::PROPERTY_NONE;
}

bool SelectionByProperty::HasProperty(DOHandle dohDO) const {
  return GetProperty(dohDO) != DuplicatedObjectStore::PROPERTY_NONE;
}

// Only for an object without a value: adding the value it already has is refused too.
bool SelectionByProperty::AddProperty(DuplicatedObject* pDO, std::uint32_t ulValue) {
  const DOHandle dohDO = pDO->GetHandleRef();
  ScopedCS lock(m_oStore.m_csDOs);
  PtrSelection<DuplicatedObject>* pSelection = GetSelection(ulValue);
  if (pSelection == nullptr || !SYSTEMCHECK(!HasProperty(dohDO), "!HasProperty(id)")) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_PROPERTY_TRANSITION);
    return false;
  }
  // The selections hold plain pointers, so only an object that the store knows may enter.
  if (m_oStore.m_mapDOs.count(dohDO.GetValue()) == 0) {
    SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
    return false;
  }
  return pSelection->Insert(dohDO.GetValue(), pDO);
}

// The caller names the value it expects to leave, and a wrong guess changes nothing: for an object
// at 1, a change from 0 to 1 is refused. PROPERTY_UNKNOWN accepts whatever the current value is.
bool SelectionByProperty::ChangeProperty(DuplicatedObject* pDO, std::uint32_t ulPrevious, std::uint32_t ulNew) {
  const DOHandle dohDO = pDO->GetHandleRef();
  ScopedCS lock(m_oStore.m_csDOs);
  PtrSelection<DuplicatedObject>* pNew = GetSelection(ulNew);
  if (pNew == nullptr) return false;
  if (m_oStore.m_mapDOs.count(dohDO.GetValue()) == 0) {
    SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
    return false;
  }
  const std::uint32_t ulCurrent = GetProperty(dohDO);
  if (ulPrevious == DuplicatedObjectStore::PROPERTY_UNKNOWN) ulPrevious = ulCurrent;
  if (!SYSTEMCHECK(ulCurrent == ulPrevious, "GetProperty(id)==ulSpecifiedPreviousProperty") ||
      !SYSTEMCHECK(ulPrevious != DuplicatedObjectStore::PROPERTY_NONE, "ulPreviousProperty!=PROPERTY_NONE")) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_PROPERTY_TRANSITION);
    return false;
  }
  // Tested after the checks, so a change to the same value succeeds only for an object that really
  // has it.
  if (ulPrevious == ulNew) return true;
  // Nothing walks a selection with an iterator standing on its entries: the move never waits.
  return m_ppSelection[ulPrevious]->Remove(dohDO.GetValue(), false) && pNew->Insert(dohDO.GetValue(), pDO);
}

// Index 0 is the one that Migration asks for when a role changes; an index other than 0 or 1 gives
// null.
SelectionByProperty* DOSBP::GetSelectionByProperty(std::uint32_t ulIndex) {
  switch (ulIndex) {
    case 0: return &m_oRole;
    case 1: return &m_oDeletion;
    default: SYSTEMCHECK(false, "false"); return nullptr;
  }
}
