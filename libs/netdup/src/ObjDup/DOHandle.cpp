/*
 * Packs a class ID and an object ID into one 32-bit value, the class ID in the upper bits, and
 * sends that value as it is in messages. Each setter replaces its own part, keeps the other, and
 * leaves the handle unchanged when the ID is out of range.
 */
#include "ObjDup/DOHandle.h"

#include "ObjDup/WKHandle.h"

#include "ObjDup/DOClassesTable.h"
#include "Utility/Message.h"
#include "Utility/SystemCheck.h"

bool DOHandle::IsAKindOf(std::uint32_t ulClassID) const {
  // An equal class ID answers without the class table, so it holds even for a class not registered
  // here.
  if (HasClassID(ulClassID)) return true;
  const DOClass* pClass = DOClassesTable::Find(GetClassID());
  return pClass != nullptr && pClass->IsAKindOf(ulClassID);
}

bool DOHandle::IsWellKnown() const { return WKHandle::IsWellKnown(*this); }

void DOHandle::SetClassID(std::uint32_t ulClassID) {
  if (!SYSTEMCHECK(ulClassID < MAX_NB_CLASSID, "ulClassID<MAX_NB_CLASSID")) return;
  m_ulValue = (ulClassID << CLASSID_SHIFT) | GetObjectID();
}

void DOHandle::SetObjectID(std::uint32_t ulObjectID) {
  if (!SYSTEMCHECK((ulObjectID & OBJECTID_MASK) == ulObjectID, "(ulObjectID & OBJECTID_MASK)==ulObjectID")) return;
  m_ulValue = (m_ulValue & ~OBJECTID_MASK) | ulObjectID;
}

void DOHandle::Write(Message& oMessage) const { oMessage.AddULong(m_ulValue); }

bool DOHandle::Read(Message& oMessage) {
  std::uint32_t ulValue = 0;
  if (!oMessage.ExtractULong(ulValue)) return false;
  m_ulValue = ulValue;
  return true;
}
