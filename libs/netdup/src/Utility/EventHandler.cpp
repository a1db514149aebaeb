/*
 * Keeps a fixed table of events with one signaled flag per slot and lets threads wait until a flag
 * is set. Signal, reset and test calls on an Event go to its handler, which finds the slot by
 * pointer and changes the flag under m_mutex. Setting a flag wakes the waiters on m_cvSignaled,
 * and Wait, TryTake or IsSignaled then clears it, so one signal is consumed by one taker. When
 * several flags are set, Wait and TryTake serve the lowest slot first.
 */
#include "Utility/EventHandler.h"

#include <chrono>

#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

void Event::Signal() { m_pHandler->SetSignal(this, true); }

void Event::Reset() { m_pHandler->SetSignal(this, false); }

bool Event::IsSignaled() { return m_pHandler->TestAndReset(this); }

EventHandler::EventHandler(std::uint16_t usMaxNbEvents)
    : m_usMaxNbEvents(usMaxNbEvents),
      m_abSignaled(new bool[usMaxNbEvents]()),
      m_apEvents(new Event*[usMaxNbEvents]()) {}

EventHandler::~EventHandler() {
  for (std::uint16_t us = 0; us < m_usMaxNbEvents; ++us) delete m_apEvents[us];
}

// Takes the lowest free slot, so an event registered into a freed slot can be served before older
// ones. The handler owns the returned event and deletes it in UnregisterEvent or in its
// destructor. A full table fails the check and gives nullptr.
Event* EventHandler::RegisterEvent(std::uint32_t ulID, const Callback& cbCallback) {
  std::lock_guard lock(m_mutex);
  for (std::uint16_t us = 0; us < m_usMaxNbEvents; ++us) {
    if (m_apEvents[us] != nullptr) continue;
    m_apEvents[us] = new Event(this, ulID, cbCallback);
    m_abSignaled[us] = false;
    ++m_usNbEvents;
    return m_apEvents[us];
  }
  SYSTEMCHECK(false, "false");
  return nullptr;
}

void EventHandler::UnregisterEvent(Event* pEvent) {
  std::lock_guard lock(m_mutex);
  if (!SYSTEMCHECK(pEvent != nullptr && this == pEvent->GetEventHandler(), "this == pEvent->GetEventHandler()")) return;
  const std::uint16_t usSlot = SlotOf(pEvent);
  if (usSlot == m_usMaxNbEvents) return;
  // A flag left set on an empty slot would be picked by FirstSignaled, and Wait would then fail
  // its check.
  m_abSignaled[usSlot] = false;
  m_apEvents[usSlot] = nullptr;
  --m_usNbEvents;
  delete pEvent;
}

std::uint16_t EventHandler::GetNbEvents() const {
  std::lock_guard lock(m_mutex);
  return m_usNbEvents;
}

// The caller must hold m_mutex. An unknown event gives m_usMaxNbEvents, which is no valid index,
// so callers compare with it before touching the arrays.
std::uint16_t EventHandler::SlotOf(const Event* pEvent) const {
  std::uint16_t us = 0;
  while (us < m_usMaxNbEvents && m_apEvents[us] != pEvent) ++us;
  SYSTEMCHECK(us < m_usMaxNbEvents, "false");
  return us;
}

void EventHandler::SetSignal(const Event* pEvent, bool bSignaled) {
  {
    std::lock_guard lock(m_mutex);
    const std::uint16_t usSlot = SlotOf(pEvent);
    if (usSlot == m_usMaxNbEvents) return;
    m_abSignaled[usSlot] = bSignaled;
  }
  if (!bSignaled) return;
  // Notified after the lock is left, so a woken thread doesn't block on it at once, and the hook
  // below may call back into the handler.
  m_cvSignaled.notify_all();
  if (m_cbSignalHook.IsDefined()) m_cbSignalHook.Invoke(0);
}

bool EventHandler::TestAndReset(const Event* pEvent) {
  std::lock_guard lock(m_mutex);
  const std::uint16_t usSlot = SlotOf(pEvent);
  if (usSlot == m_usMaxNbEvents || !m_abSignaled[usSlot]) return false;
  m_abSignaled[usSlot] = false;
  return true;
}

std::uint16_t EventHandler::FirstSignaled() const {
  std::uint16_t us = 0;
  while (us < m_usMaxNbEvents && !m_abSignaled[us]) ++us;
  return us;
}

bool EventHandler::TryTake(Event** ppEvent) {
  std::lock_guard lock(m_mutex);
  const std::uint16_t usEventId = FirstSignaled();
  if (usEventId == m_usMaxNbEvents) return false;
  m_abSignaled[usEventId] = false;
  if (!SYSTEMCHECK(m_apEvents[usEventId] != nullptr, "m_apEvents[usEventId] != NULL")) return false;
  *ppEvent = m_apEvents[usEventId];
  return true;
}

bool EventHandler::Wait(std::uint32_t ulMilliseconds, Event** ppEvent) {
  std::unique_lock lock(m_mutex);
  auto anySignaled = [this] { return FirstSignaled() < m_usMaxNbEvents; };
  if (ulMilliseconds == INFINITE_WAIT) {
    m_cvSignaled.wait(lock, anySignaled);
  } else if (!m_cvSignaled.wait_for(lock, std::chrono::milliseconds(ulMilliseconds), anySignaled)) {
    SystemError::SetLast(SYSTEMERROR_GEN_TIMEOUT);
    return false;
  }
  // Still under the lock that the predicate was tested with, so this finds a flag that is set;
  // another taker can't have cleared it in between.
  const std::uint16_t usEventId = FirstSignaled();
  m_abSignaled[usEventId] = false;
  if (!SYSTEMCHECK(m_apEvents[usEventId] != nullptr, "m_apEvents[usEventId] != NULL")) return false;
  if (ppEvent != nullptr) *ppEvent = m_apEvents[usEventId];
  return true;
}
