#include "ObjDup/DOSelection.h"

#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "Utility/SystemError.h"

namespace {

std::uint32_t RoleOf(DOSelection::Kind eKind) {
  switch (eKind) {
    case DOSelection::MASTERS: return DuplicatedObjectStore::ROLE_MASTER;
    case DOSelection::DUPLICAS: return DuplicatedObjectStore::ROLE_DUPLICA;
    default: return DuplicatedObjectStore::PROPERTY_UNKNOWN;
  }
}

}  // namespace

bool DOSelection::Holds(DuplicatedObject* pDO) const {
  const std::uint32_t ulRole =
      m_pStore->GetDOSBP().GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)->GetProperty(pDO->GetHandleRef());
  const std::uint32_t ulWanted = RoleOf(m_eKind);
  return ulRole != DuplicatedObjectStore::PROPERTY_NONE && (ulWanted == DuplicatedObjectStore::PROPERTY_UNKNOWN || ulRole == ulWanted) &&
         (m_pFilter == nullptr || m_pFilter->AcceptDO(pDO));
}

std::uint32_t DOSelection::CallMethod(DOHandle dohDO, std::uint32_t ulMethodID, std::uint32_t ulArgument) const {
  if (m_pStore == nullptr) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_DO_NOT_FOUND);
    return std::uint32_t(-1);
  }
  return UserCallback::Call(*m_pStore, dohDO, ulMethodID, ulArgument, [this](DuplicatedObject* pDO) { return Holds(pDO); });
}

DOHandle DOSelection::IterateMethod(std::uint32_t ulMethodID, std::uint32_t ulArgument, std::uint32_t ulMode,
                                    std::uint32_t ulTarget) const {
  if (m_pStore == nullptr) return INVALID_DOHANDLE;
  return UserCallback::Iterate(*m_pStore, ulMethodID, ulArgument, ulMode, ulTarget,
                               [this](DuplicatedObject* pDO) { return Holds(pDO); });
}

std::unique_ptr<GenericSelectionIterator> DOSelection::CreateIterator() const {
  return std::make_unique<GenericSelectionIterator>(m_pStore, DuplicatedObjectStore::PROPERTY_ROLE, RoleOf(m_eKind), m_pFilter);
}
