#pragma once
#include <cstdint>

#include "race/TEvent.h"
#include "script/EntityNames.h"

class TEntity;

// The event of that name when it is of the kind that Event is, else null.
template <class Event, int32_t Kind>
Event* EventNamed(const char* name) {
  return static_cast<Event*>(FindEvent(name, Kind));
}

// An event operation on the entity a script names: the operation's result, or 0 when the event
// or the entity is missing.
template <class Event, int32_t Kind, int (Event::*Operation)(TEntity*)>
int8_t OnEventEntity(const char* name, const char* entityName) {
  Event* event = EventNamed<Event, Kind>(name);
  TEntity* entity = GetEntityByName(entityName);
  return event && entity ? static_cast<int8_t>((event->*Operation)(entity)) : 0;
}
