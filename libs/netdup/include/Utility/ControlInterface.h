#pragma once
#include <cstdint>

#include "Utility/InstanceTable.h"

// Base of the per-station singletons: registers itself in the current context under its type, and is
// found there by type. A second one of a type is refused (SYSTEMERROR_GEN_MULTIPLE_INSTANCES) and
// stays invalid; its users test IsValidInstance before anything else.
class ControlInterface {
 public:
  explicit ControlInterface(std::uint16_t icInstanceType);
  virtual ~ControlInterface();
  ControlInterface(const ControlInterface&) = delete;
  ControlInterface& operator=(const ControlInterface&) = delete;

  bool IsValidInstance() const { return m_bValid; }
  InstantiationContextID GetContext() const { return m_icContext; }

  // The associated object of the singleton registered under the type in the current context, or null.
  static void* GetInstance(std::uint16_t icInstanceType);

 protected:
  // The object that GetInstance returns for this singleton, as a rule the subclass itself.
  void SetAssociatedObject(void* pObject) { m_pAssociatedObject = pObject; }

 private:
  const InstantiationContextID m_icContext;
  const std::uint16_t m_icInstanceType;
  void* m_pAssociatedObject = nullptr;
  bool m_bValid;
};
