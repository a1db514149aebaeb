#pragma once
#include <cstdint>
#include <map>

#include "Utility/CriticalSection.h"

// Arguments and contexts are pointer-sized so that either can carry an object or a number.
typedef std::uintptr_t CallbackValue;
typedef CallbackValue (*CallbackFunction)(CallbackValue argument, CallbackValue context);

// A function and the context it is called with.
class Callback {
 public:
  Callback() = default;
  Callback(CallbackFunction pfCallback, CallbackValue context) : m_pfCallback(pfCallback), m_context(context) {}

  CallbackValue Invoke(CallbackValue argument) const;
  bool IsDefined() const { return m_pfCallback != nullptr; }

  // Stock callbacks: add the argument to, or subtract it from, the int their context points to.
  static CallbackValue AddToInteger(CallbackValue argument, CallbackValue context);
  static CallbackValue SubtractFromInteger(CallbackValue argument, CallbackValue context);

 private:
  CallbackFunction m_pfCallback = nullptr;
  CallbackValue m_context = 0;
};

// Callbacks under increasing keys, all invoked in key order. The chain stays locked while its
// callbacks run: a callback must not add to or remove from the chain that calls it.
class CallbackChain {
 public:
  std::uint32_t Add(CallbackFunction pfCallback, CallbackValue context);
  void Remove(std::uint32_t uiKey);
  void InvokeAll(CallbackValue argument);

 private:
  std::uint32_t m_uiNextKey = 0;
  CriticalSection m_cs;
  std::map<std::uint32_t, Callback> m_mapCB;
};
