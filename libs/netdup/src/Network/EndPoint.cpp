/*
 * Holds at most one fault callback for an endpoint and invokes it when a fault is signalled, with
 * one lock around registering, removing and invoking.
 */
#include "Network/EndPoint.h"

#include "Utility/SystemCheck.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"


EndPoint::~EndPoint() { UnregisterFaultCallback(); }

void EndPoint::RegisterFaultCallback(CallbackFunction pfFunction, CallbackValue userValue) {
  Trace::GetInstance()->Output(TRACE_CHANNELS, "Registering fault callback for %p", static_cast<void*>(this));
  ScopedCS lock(m_csFault);
  if (!SYSTEMCHECK(m_pFaultCallback == nullptr, "m_pFaultCallback == NULL")) delete m_pFaultCallback;
  m_pFaultCallback = new Callback(pfFunction, userValue);
}

void EndPoint::UnregisterFaultCallback() {
  ScopedCS lock(m_csFault);
  if (m_pFaultCallback == nullptr) return;
  Trace::GetInstance()->Output(TRACE_CHANNELS, "Unregistering fault callback for %p", static_cast<void*>(this));
  delete m_pFaultCallback;
  m_pFaultCallback = nullptr;
}

void EndPoint::SignalFault(std::uint32_t ulReason) {
  // Held during the call, so once another thread's UnregisterFaultCallback returns, the callback
  // is no longer running and its context may go.
  ScopedCS lock(m_csFault);
  if (m_pFaultCallback != nullptr) m_pFaultCallback->Invoke(ulReason);
}
