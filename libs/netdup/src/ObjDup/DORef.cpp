/*
 * Holds a counted reference to a stored object for as long as a scope lasts. The constructors look
 * the object up in a store by its handle; a failure leaves the pointer null, so it must be tested
 * before use. The destructor gives back a reference still held.
 */
#include "ObjDup/DORef.h"

#include "ObjDup/DOCtrlInterface.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

ScopedDORef::ScopedDORef(DuplicatedObjectStore* pStore, DOHandle dohDO) : m_pStore(pStore), m_dohDO(dohDO) { Acquire(); }

ScopedDORef::ScopedDORef(DuplicatedObjectStore* pStore, Message& oMessage) : m_pStore(pStore) {
  if (m_dohDO.Read(oMessage)) Acquire();
}

ScopedDORef::ScopedDORef(DOCtrlInterface* pInterface, DOHandle dohDO)
    : m_pStore(pInterface != nullptr ? pInterface->GetDOS() : nullptr), m_dohDO(dohDO) {
  Acquire();
}

ScopedDORef::~ScopedDORef() {
  if (m_pDO != nullptr) Release();
}

void ScopedDORef::Acquire() {
  if (!SYSTEMCHECK(m_pStore != nullptr, "poStore!=NULL")) return;
  m_pDO = m_pStore->FindAndRef(m_dohDO);
}

bool ScopedDORef::Release() {
  if (m_pDO == nullptr || m_pStore == nullptr) return false;
  // The pointer is cleared only after the store accepts the release, so one reference is not given
  // back twice.
  if (!m_pStore->Release(m_dohDO)) return false;
  m_pDO = nullptr;
  return true;
}

void ScopedDORef::CheckKind(std::uint32_t ulClassID) {
  if (m_pDO == nullptr) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_DO_NOT_FOUND);
    return;
  }
  if (m_pDO->IsAKindOf(ulClassID)) return;
  SystemError::SetLast(SYSTEMERROR_OBJDUP_MISMATCHED_TYPES);
  // An object of the wrong class is let go at once, so the caller finds a null pointer.
  Release();
  SYSTEMCHECK(GetDOPtr() == nullptr, "GetDOPtr()==NULL");
}

DOCtrlInterface* GetUserDOCtrlInterfaceForRef() { return UserDOCtrlInterface::GetInstance(); }
