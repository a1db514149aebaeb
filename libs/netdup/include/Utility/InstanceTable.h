#pragma once
#include <cstdint>

class ControlInterface;

// The singleton kinds of a context, by slot.
enum InstanceType : std::uint16_t {
  INSTANCE_PRODUCT_FACADE = 0,
  INSTANCE_APPLICATION_CTRL_INTERFACE = 1,
  INSTANCE_USER_DO_CTRL_INTERFACE = 2,
  INSTANCE_CORE_DO_CTRL_INTERFACE = 3,
  INSTANCE_DUPLICATED_OBJECT_STORE = 4,
  INSTANCE_LOAD_BALANCING_ACTIVITY = 5,
  INSTANCE_DUPLICATION_SPACE_TABLE = 6,
  INSTANCE_CLUSTER_CLOCK = 7,
  NB_INSTANCE_TYPES = 8,
};

typedef std::uint16_t InstantiationContextID;
constexpr InstantiationContextID DEFAULT_CONTEXT = 0;
constexpr InstantiationContextID INVALID_CONTEXT = 0xFFFF;

// The station runs in the default context only: there is no multiple-contexts mode.
InstantiationContextID GetCurrentContext();
bool AreContextsEnabled();
bool SetCurrentContext(InstantiationContextID icContext);

// The singletons of one context, one slot per instance type.
class InstantiationContext {
 public:
  bool SetInstance(ControlInterface* icElement, std::uint16_t icInstanceType);
  bool ClearInstance(ControlInterface* icElement, std::uint16_t icInstanceType);
  // Null, with SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND, for a type beyond the slots.
  ControlInterface* GetInstance(std::uint16_t icInstanceType) const;

 private:
  ControlInterface* m_icInstanceContext[NB_INSTANCE_TYPES] = {};
};

// The process's instantiation contexts.
class InstanceTable {
 public:
  static bool Register(ControlInterface* pObject, std::uint16_t icInstanceType, InstantiationContextID icContext);
  static void Unregister(ControlInterface* pObject, std::uint16_t icInstanceType, InstantiationContextID icContext);
  static ControlInterface* GetInstance(std::uint16_t icInstanceType, InstantiationContextID icContext);
  // The context whose slot holds the object, or INVALID_CONTEXT with the warning SYSTEMERROR_GEN_ITEM_NOT_FOUND.
  static InstantiationContextID FindContext(const ControlInterface* pObject, std::uint16_t icInstanceType);

 private:
  // Only the default context exists; any other is refused as not initialised.
  static InstantiationContext* Context(InstantiationContextID icContext);
};
