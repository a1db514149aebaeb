/*
 * Builds and destroys duplicated objects through the descriptors in the class table, and stamps
 * each new one with its identity. The three creation paths differ in that stamp: a new object gets
 * a class ID only, a well-known one gets its fixed handle and station 1 as master, and a duplica
 * gets the handle and master it is told.
 */
#include "ObjDup/DOFactory.h"

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/WKHandle.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

DuplicatedObject* DOFactory::Create(std::uint32_t ulClassID) {
  const DOClass* pClass = DOClassesTable::Find(ulClassID);
  DuplicatedObject* pDO = pClass != nullptr ? pClass->CreateInstance() : nullptr;
  // Covers both an unregistered class and a class that returns no instance.
  if (pDO == nullptr) SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_CONSTRUCTION);
  return pDO;
}

DuplicatedObject* DOFactory::CreateNew(std::uint32_t ulClassID) {
  DuplicatedObject* pDO = Create(ulClassID);
  if (pDO == nullptr) return nullptr;
  pDO->GetHandleRef().SetClassID(ulClassID);
  SYSTEMCHECK(pDO->GetHandleRef().GetObjectID() == 0, "pDO->GetObjectID()==0");
  return pDO;
}

DuplicatedObject* DOFactory::CreateWellKnown(const WKHandle& whHandle) {
  DuplicatedObject* pDO = Create(whHandle.GetHandle().GetClassID());
  if (pDO == nullptr) return nullptr;
  pDO->GetHandleRef() = whHandle.GetHandle();
  // The creator of a session is always station 1: every station can name the master in advance.
  pDO->SetMasterStation(1);
  return pDO;
}

DuplicatedObject* DOFactory::CreateDuplica(DOHandle dohDO, std::uint32_t ulMaster) {
  DuplicatedObject* pDO = Create(dohDO.GetClassID());
  if (pDO == nullptr) return nullptr;
  pDO->GetHandleRef() = dohDO;
  pDO->SetMasterStation(ulMaster);
  return pDO;
}

void DOFactory::Delete(DuplicatedObject* pDO) {
  if (pDO == nullptr) return;
  // The class frees what its own CreateInstance allocated, which may be a larger object around the
  // DuplicatedObject.
  if (const DOClass* pClass = DOClassesTable::Find(pDO->GetClassID())) pClass->DeleteInstance(pDO);
}
