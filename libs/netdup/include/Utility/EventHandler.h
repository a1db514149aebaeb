#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Utility/Callback.h"

class EventHandler;

// One registered event of a handler: an identifier of the registrant's choosing and a callback, which
// may be undefined.
class Event {
 public:
  EventHandler* GetEventHandler() const { return m_pHandler; }
  std::uint32_t GetID() const { return m_ulID; }
  const Callback& GetCallback() const { return m_cbCallback; }
  void SetCallback(const Callback& cbCallback) { m_cbCallback = cbCallback; }

  void Signal();
  void Reset();
  // Like a zero-time wait on an auto-reset event, a signalled event is reset by this test.
  bool IsSignaled();

 private:
  friend class EventHandler;
  Event(EventHandler* pHandler, std::uint32_t ulID, const Callback& cbCallback)
      : m_pHandler(pHandler), m_ulID(ulID), m_cbCallback(cbCallback) {}

  EventHandler* m_pHandler;
  std::uint32_t m_ulID;
  Callback m_cbCallback;
};

// A fixed set of auto-reset events that one thread waits on. When several are signalled,
// the lowest slot is taken first.
class EventHandler {
 public:
  static constexpr std::uint32_t INFINITE_WAIT = 0xFFFFFFFF;

  explicit EventHandler(std::uint16_t usMaxNbEvents);
  ~EventHandler();
  EventHandler(const EventHandler&) = delete;
  EventHandler& operator=(const EventHandler&) = delete;

  Event* RegisterEvent(std::uint32_t ulID, const Callback& cbCallback = Callback());
  void UnregisterEvent(Event* pEvent);
  std::uint16_t GetNbEvents() const;

  // Waits for any event; false with SYSTEMERROR_GEN_TIMEOUT when none came in time.
  bool Wait(std::uint32_t ulMilliseconds, Event** ppEvent);
  // Takes a signalled event without waiting (nor sleeping); false, setting no error, when none is.
  bool TryTake(Event** ppEvent);
  // Called after every signal, on the signalling thread: lets a waiter that sleeps elsewhere than in Wait
  // (in a wait on sockets) hear of the events too. Set before the events are used.
  void SetSignalHook(const Callback& cbHook) { m_cbSignalHook = cbHook; }

 private:
  friend class Event;
  // The slot of a registered event, or m_usMaxNbEvents after a failed check. Called with the lock held.
  std::uint16_t SlotOf(const Event* pEvent) const;
  void SetSignal(const Event* pEvent, bool bSignaled);
  bool TestAndReset(const Event* pEvent);
  // The lowest signalled slot, or m_usMaxNbEvents. Called with the lock held.
  std::uint16_t FirstSignaled() const;

  const std::uint16_t m_usMaxNbEvents;
  mutable std::mutex m_mutex;
  std::condition_variable m_cvSignaled;
  std::unique_ptr<bool[]> m_abSignaled;
  std::unique_ptr<Event*[]> m_apEvents;
  std::uint16_t m_usNbEvents = 0;
  Callback m_cbSignalHook;
};
