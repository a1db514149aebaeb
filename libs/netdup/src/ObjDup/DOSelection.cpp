/*
 * Turns a kind of selection (all objects, masters or duplicas) into the matching set kept by the
 * store, and runs calls and iterations over it through the selection's filter. The set is looked
 * up at each use, not stored. Without a store, a call fails and an iteration has nothing to visit.
 */
#include "ObjDup/DOSelection.h"

#include "ObjDup/DuplicatedObjectStore.h"
#include "Utility/SystemError.h"

// Needs a store: the callers test m_pStore before they come here.
PtrSelection<DuplicatedObject>* DOSelection::GetSelection() const {
  if (m_eKind == ALL_DOS) return &m_pStore->GetAllDOs();
  return m_pStore->GetDOSBP()
      .GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)
      ->GetSelection(m_eKind == MASTERS ? DuplicatedObjectStore::ROLE_MASTER : DuplicatedObjectStore::ROLE_DUPLICA);
}

std::uint32_t DOSelection::CallMethod(DOHandle dohDO, std::uint32_t ulMethodID, std::uint32_t ulArgument) const {
  if (m_pStore == nullptr) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_DO_NOT_FOUND);
    return std::uint32_t(-1);
  }
  return UserCallback::Call(*m_pStore, *GetSelection(), dohDO, ulMethodID, ulArgument, m_pFilter);
}

DOHandle DOSelection::IterateMethod(std::uint32_t ulMethodID, std::uint32_t ulArgument, std::uint32_t ulMode,
                                    std::uint32_t ulTarget) const {
  if (m_pStore == nullptr) return INVALID_DOHANDLE;
  return UserCallback::Iterate(*m_pStore, *GetSelection(), ulMethodID, ulArgument, ulMode, ulTarget, m_pFilter);
}

std::unique_ptr<GenericSelectionIterator> DOSelection::CreateIterator() const {
  if (m_pStore == nullptr) return std::make_unique<GenericSelectionIterator>();
  return std::make_unique<GenericSelectionIterator>(GetSelection(), m_pFilter);
}
