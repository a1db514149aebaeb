/*
 * Pairs a function with a context value that is handed back as its second argument, and keeps
 * keyed sets of such pairs to be invoked together.
 */
#include "Utility/Callback.h"

#include "Utility/SystemCheck.h"

CallbackValue Callback::Invoke(CallbackValue argument) const {
  if (!SYSTEMCHECK(m_pfCallback != nullptr, "m_pfCallback!=NULL")) return 0;
  return m_pfCallback(argument, m_context);
}

// The context is the address of an int, which must still exist when the callback runs.
CallbackValue Callback::AddToInteger(CallbackValue argument, CallbackValue context) {
  *reinterpret_cast<int*>(context) += static_cast<int>(argument);
  return 0;
}

CallbackValue Callback::SubtractFromInteger(CallbackValue argument, CallbackValue context) {
  *reinterpret_cast<int*>(context) -= static_cast<int>(argument);
  return 0;
}

std::uint32_t CallbackChain::Add(CallbackFunction pfCallback, CallbackValue context) {
  ScopedCS lock(m_cs);
  const std::uint32_t uiKey = m_uiNextKey++;
  m_mapCB[uiKey] = Callback(pfCallback, context);
  return uiKey;
}

void CallbackChain::Remove(std::uint32_t uiKey) {
  ScopedCS lock(m_cs);
  auto it = m_mapCB.find(uiKey);
  if (SYSTEMCHECK(it != m_mapCB.end(), "it!=m_mapCB.end()")) m_mapCB.erase(it);
}

// The lock is held for the whole round, so once Remove returns to another thread, that callback is
// no longer running.
void CallbackChain::InvokeAll(CallbackValue argument) {
  ScopedCS lock(m_cs);
  for (const auto& [uiKey, cb] : m_mapCB) cb.Invoke(argument);
}
