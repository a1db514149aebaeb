/*
 * Registers an object in the instance table under its type and the context it was created in, so
 * that GetInstance can find the associated object from that context.
 */
#include "Utility/ControlInterface.h"

#include "Utility/SystemCheck.h"

ControlInterface::ControlInterface(std::uint16_t icInstanceType)
    : m_icContext(GetCurrentContext()),
      m_icInstanceType(icInstanceType),
      m_bValid(InstanceTable::Register(this, icInstanceType, m_icContext)) {}

ControlInterface::~ControlInterface() {
  // Uses the stored context, as the destructor may run in another one.
  if (m_bValid) InstanceTable::Unregister(this, m_icInstanceType, m_icContext);
}

void* ControlInterface::GetInstance(std::uint16_t icInstanceType) {
  ControlInterface* pIC = InstanceTable::GetInstance(icInstanceType, GetCurrentContext());
  if (!SYSTEMCHECK(pIC != nullptr, "pIC!=NULL")) return nullptr;
  return pIC->m_pAssociatedObject;
}
