#pragma once
#include <cstdint>
#include <type_traits>

#include "race/TEvent.h"
#include "script/EntityNames.h"

class TEntity;

// Integer flags reach the events as one byte.
inline uint8_t Byte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }

// The event of that name when it is of the kind that Event is, else null.
template <class Event, int32_t Kind>
Event* EventNamed(const char* name) {
  return static_cast<Event*>(FindEvent(name, Kind));
}

// An event operation on the entity a script names, with the further arguments: the operation's
// result (1 for an operation without one), or 0 when the event or the entity is missing.
template <class Event, int32_t Kind, auto Operation, class Result = int8_t, class... Args>
Result OnEventEntity(const char* name, const char* entityName, Args... args) {
  Event* event = EventNamed<Event, Kind>(name);
  TEntity* entity = GetEntityByName(entityName);
  if (!event || !entity) return Result{};
  if constexpr (std::is_void_v<decltype((event->*Operation)(entity, args...))>) {
    (event->*Operation)(entity, args...);
    return Result{1};
  } else {
    return static_cast<Result>((event->*Operation)(entity, args...));
  }
}

// The same for the script functions that tell only whether the event and the entity were found:
// 1 once the operation has run, whatever it answered (an entity already attached, or not there to
// detach, is no failure of the script's), 0 when either is missing.
template <class Event, int32_t Kind, auto Operation, class... Args>
int8_t OnEventEntityDone(const char* name, const char* entityName, Args... args) {
  Event* event = EventNamed<Event, Kind>(name);
  TEntity* entity = GetEntityByName(entityName);
  if (!event || !entity) return 0;
  (event->*Operation)(entity, args...);
  return 1;
}
