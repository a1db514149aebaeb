#pragma once
#include <cstdint>

class TEntity;
class TEvent;

// What a track event sets on an entity that it holds: each value apart, which several live events,
// and the scripts, may set in turn.
enum class HeldValue : uint8_t {
  kCollisions,     // a slab's
  kActivation,     // a slab's
  kJumpGravity,    // a pod's in a jump
  kCameraSetting,  // the race camera's jump setting, for player 1's pod in a jump
  kCarrying,       // a carried entity's scripted motion: its writer draws it along
};

struct HeldSetting {
  int32_t flag = 0;  // collisions, activation, camera setting; the gravity's own direction
  float magnitude = 0;
  float direction[3] = {};
};

// The one record of writes on held entities. Every write of a held value is kept, the newest per
// writer (a live event, or the scripts, whose own changes nothing strikes out), with what the
// entity had before the first of them, so that whatever order the events took and let go in, the
// entity shows value by value the newest write of a writer still there.
//
// The writer holds the entity: the value is set at once and recorded, the first write of that value
// recording what the entity had until then.
void RecordWrite(TEntity* entity, HeldValue value, TEvent* writer, const HeldSetting& setting);
// A script function's own change: set at once, and recorded when events have written the value.
void RecordScriptWrite(TEntity* entity, HeldValue value, const HeldSetting& setting);
// The writer no longer holds the entity: its writes of the values are struck out. With `shown`, the
// entity shows each value that the record kept as the newest write left, else as it had it before
// any; without, the record of those values goes (nothing holds them any more).
void StrikeOutWrites(TEntity* entity, const TEvent* writer, const HeldValue* values, int count, bool shown);
// Sets the value without recording it: an event's write on an entity it does not hold that way.
void SetHeld(TEntity* entity, HeldValue value, const HeldSetting& setting);
// The entity is being deleted.
void ForgetWrites(const TEntity* entity);
// The value as the entity has it now.
HeldSetting ReadHeld(TEntity* entity, HeldValue value);
