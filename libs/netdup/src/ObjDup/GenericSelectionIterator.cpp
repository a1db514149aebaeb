#include "ObjDup/GenericSelectionIterator.h"

#include "ObjDup/DOCtrlInterface.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "Utility/SystemError.h"

GenericSelectionIterator::GenericSelectionIterator(DuplicatedObjectStore* pStore, std::uint32_t ulProperty,
                                                   std::uint32_t ulValue, std::shared_ptr<const SelectionFilter> pFilter)
    : m_pStore(pStore), m_ulProperty(ulProperty), m_ulValue(ulValue), m_pFilter(std::move(pFilter)) {
  GotoStart();
}

void GenericSelectionIterator::GotoStart() {
  m_vHandles.clear();
  SelectionByProperty* pSelections = m_pStore != nullptr ? m_pStore->GetDOSBP().GetSelectionByProperty(m_ulProperty) : nullptr;
  if (pSelections != nullptr) m_vHandles = pSelections->GetHandles(m_ulValue, m_pFilter.get());
  m_uiPosition = 0;
}

bool GenericSelectionIterator::GotoNext() {
  if (EndReached()) {
    SystemError::SetLast(SYSTEMERROR_GEN_BEYOND_END);
    return false;
  }
  ++m_uiPosition;
  return true;
}

DOHandle GenericSelectionIterator::GetCurrent() const {
  if (EndReached()) {
    SystemError::SetLast(SYSTEMERROR_GEN_BEYOND_END);
    return INVALID_DOHANDLE;
  }
  return m_vHandles[m_uiPosition];
}

std::uint32_t GenericSelectionIterator::Count() {
  GotoStart();
  return std::uint32_t(m_vHandles.size());
}

namespace {

DuplicatedObjectStore* UserStore() {
  UserDOCtrlInterface* pInterface = UserDOCtrlInterface::GetInstance();
  return pInterface != nullptr ? pInterface->GetDOS() : nullptr;
}

}  // namespace

UserDOIterator::UserDOIterator()
    : GenericSelectionIterator(UserStore(), DuplicatedObjectStore::PROPERTY_ROLE, DuplicatedObjectStore::PROPERTY_UNKNOWN,
                               std::make_shared<UserDOFilter>()) {}

UserDOIterator::UserDOIterator(std::uint32_t ulRole)
    : GenericSelectionIterator(UserStore(), DuplicatedObjectStore::PROPERTY_ROLE, ulRole, std::make_shared<UserDOFilter>()) {}
