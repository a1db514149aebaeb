/*
 * Records one object per instance type, so that code can look it up by type instead of holding a
 * pointer. InstanceTable turns a context ID into an InstantiationContext and passes the call on to
 * its slot array. DEFAULT_CONTEXT is the only ID that leads to a table; another ID sets an error
 * and gives null. The table stores plain pointers and deletes none, so an object has to be
 * unregistered before it goes away.
 */
#include "Utility/InstanceTable.h"

#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

namespace {

InstantiationContext s_icDefault;

}  // namespace

InstantiationContextID GetCurrentContext() { return DEFAULT_CONTEXT; }

bool AreContextsEnabled() { return false; }

// Refused for each ID, in line with AreContextsEnabled, so GetCurrentContext stays at the default.
bool SetCurrentContext(InstantiationContextID) {
  SystemError::SetLast(SYSTEMERROR_GEN_INVALID_OPERATION);
  return false;
}

// A taken slot is not replaced, even by the same object; ClearInstance has to empty it first.
bool InstantiationContext::SetInstance(ControlInterface* icElement, std::uint16_t icInstanceType) {
  if (icInstanceType >= NB_INSTANCE_TYPES) {
    SystemError::SetLast(SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND);
    return false;
  }
  if (m_icInstanceContext[icInstanceType] != nullptr) {
    SystemError::SetLast(SYSTEMERROR_GEN_MULTIPLE_INSTANCES);
    return false;
  }
  m_icInstanceContext[icInstanceType] = icElement;
  return true;
}

bool InstantiationContext::ClearInstance(ControlInterface* icElement, std::uint16_t icInstanceType) {
  if (icInstanceType >= NB_INSTANCE_TYPES) {
    SystemError::SetLast(SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND);
    return false;
  }
  // Another object in the slot stays there.
  if (!SYSTEMCHECK(m_icInstanceContext[icInstanceType] == icElement,
                   "m_icInstanceContext[icInstanceType] == icElement"))
    return false;
  m_icInstanceContext[icInstanceType] = nullptr;
  return true;
}

// An empty slot also gives nullptr but sets no error, unlike a type out of range.
ControlInterface* InstantiationContext::GetInstance(std::uint16_t icInstanceType) const {
  if (icInstanceType >= NB_INSTANCE_TYPES) {
    SystemError::SetLast(SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND);
    return nullptr;
  }
  return m_icInstanceContext[icInstanceType];
}

InstantiationContext* InstanceTable::Context(InstantiationContextID icContext) {
  if (icContext == DEFAULT_CONTEXT) return &s_icDefault;
  SystemError::SetLast(SYSTEMERROR_GEN_NOT_INITIALIZED);
  return nullptr;
}

bool InstanceTable::Register(ControlInterface* pObject, std::uint16_t icInstanceType,
                             InstantiationContextID icContext) {
  InstantiationContext* pContext = Context(icContext);
  return pContext != nullptr && pContext->SetInstance(pObject, icInstanceType);
}

void InstanceTable::Unregister(ControlInterface* pObject, std::uint16_t icInstanceType,
                               InstantiationContextID icContext) {
  InstantiationContext* pContext = Context(icContext);
  // The check fails for an unknown context as well as for a slot that holds another object; the &&
  // keeps a null context from being used.
  SYSTEMCHECK(pContext != nullptr && pContext->ClearInstance(pObject, icInstanceType), "false");
}

ControlInterface* InstanceTable::GetInstance(std::uint16_t icInstanceType, InstantiationContextID icContext) {
  InstantiationContext* pContext = Context(icContext);
  return pContext != nullptr ? pContext->GetInstance(icInstanceType) : nullptr;
}

InstantiationContextID InstanceTable::FindContext(const ControlInterface* pObject, std::uint16_t icInstanceType) {
  // A null object is turned away first, because it would match an empty slot. Testing the range
  // here makes a bad type end as item not found, not as the index error of GetInstance.
  if (pObject != nullptr && icInstanceType < NB_INSTANCE_TYPES && s_icDefault.GetInstance(icInstanceType) == pObject)
    return DEFAULT_CONTEXT;
  SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
  return INVALID_CONTEXT;
}
