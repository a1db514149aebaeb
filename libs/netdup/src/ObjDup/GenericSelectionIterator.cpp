#include "ObjDup/GenericSelectionIterator.h"

#include "ObjDup/DuplicatedObjectStore.h"
#include "Utility/SystemError.h"

GenericSelectionIterator::GenericSelectionIterator(DuplicatedObjectStore& oStore, std::uint32_t ulProperty,
                                                   std::uint32_t ulValue, std::unique_ptr<SelectionFilter> pFilter)
    : m_oStore(oStore), m_ulProperty(ulProperty), m_ulValue(ulValue), m_pFilter(std::move(pFilter)) {
  GotoStart();
}

void GenericSelectionIterator::GotoStart() {
  m_vHandles = m_oStore.GetSelection(m_ulProperty, m_ulValue, m_pFilter.get());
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
