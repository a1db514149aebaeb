#include "ObjDup/SelectionByProperty.h"

#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/SelectionFilter.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

std::vector<DOHandle> SelectionByProperty::GetSelection(std::uint32_t ulValue, const SelectionFilter* pFilter) const {
  std::vector<DOHandle> vHandles;
  ScopedCS lock(m_oStore.m_csDOs);
  for (const auto& [ulHandle, entry] : m_oStore.m_mapDOs) {
    const std::uint32_t ulHeld = entry.aulProperty[m_ulProperty];
    if ((ulValue == DuplicatedObjectStore::PROPERTY_UNKNOWN ? ulHeld != DuplicatedObjectStore::PROPERTY_NONE
                                                            : ulHeld == ulValue) &&
        (pFilter == nullptr || pFilter->AcceptHandle(ulHandle)))
      vHandles.emplace_back(ulHandle);
  }
  return vHandles;
}

std::uint32_t SelectionByProperty::GetProperty(DOHandle dohDO) const {
  ScopedCS lock(m_oStore.m_csDOs);
  const auto it = m_oStore.m_mapDOs.find(dohDO.GetValue());
  return it != m_oStore.m_mapDOs.end() ? it->second.aulProperty[m_ulProperty] : DuplicatedObjectStore::PROPERTY_NONE;
}

bool SelectionByProperty::ChangeProperty(DuplicatedObject* pDO, std::uint32_t ulPrevious, std::uint32_t ulNew) {
  if (!SYSTEMCHECK(ulNew < m_ulNbProperties, "ulProperty<m_ulNbProperties")) return false;
  ScopedCS lock(m_oStore.m_csDOs);
  const auto it = m_oStore.m_mapDOs.find(pDO->GetHandleRef().GetValue());
  if (it == m_oStore.m_mapDOs.end()) {
    SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
    return false;
  }
  std::uint32_t& ulCurrent = it->second.aulProperty[m_ulProperty];
  if (ulPrevious == DuplicatedObjectStore::PROPERTY_UNKNOWN) ulPrevious = ulCurrent;
  if (!SYSTEMCHECK(ulCurrent == ulPrevious, "GetProperty(id)==ulSpecifiedPreviousProperty") ||
      !SYSTEMCHECK(ulPrevious != DuplicatedObjectStore::PROPERTY_NONE, "ulPreviousProperty!=PROPERTY_NONE")) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_PROPERTY_TRANSITION);
    return false;
  }
  ulCurrent = ulNew;
  return true;
}

SelectionByProperty* DOSBP::GetSelectionByProperty(std::uint32_t ulIndex) {
  switch (ulIndex) {
    case 0: return &m_oRole;
    case 1: return &m_oDeletion;
    default: SYSTEMCHECK(false, "false"); return nullptr;
  }
}
