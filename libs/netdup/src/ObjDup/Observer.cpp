/*
 * Keeps the handle of at most one observer behind a mutex. A second Register is refused and the
 * first handle stays until Unregister; Get reports whether there is one.
 */
#include "ObjDup/Observer.h"

#include "Utility/SystemCheck.h"

void Observer::Register(DOHandle dohObserver) {
  std::lock_guard lock(m_mutex);
  if (!SYSTEMCHECK(!m_bObserverRegistered, "!m_bObserverRegistered")) return;
  m_dohObserver = dohObserver;
  m_bObserverRegistered = true;
}

void Observer::Unregister() {
  std::lock_guard lock(m_mutex);
  m_bObserverRegistered = false;
}

bool Observer::Get(DOHandle* pdohObserver) const {
  std::lock_guard lock(m_mutex);
  if (!m_bObserverRegistered) return false;
  if (pdohObserver != nullptr) *pdohObserver = m_dohObserver;
  return true;
}
