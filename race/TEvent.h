#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "race/EventWrites.h"

class TEntity;
class TEntityManager;

// Kinds of scripted track events.
enum : int32_t {
  kEventRotativeObject = 0,
  kEventForceField = 1,
  kEventJump = 2,
  kEventAlternateCollision = 3,
  kEventTranslation = 4,
  kEventFallingObjects = 5,
  kEventPichnette = 6,
  kEventJumper = 7,
};

// A named scripted track event: it attaches entities of the race and makes them move, fall, push,
// vanish or throw pods. Scripts create events by kind and keep them in one registry keyed by the
// creation name; every entity's event field points at the event that owns or holds it.
//
// Several live events may hold one entity. What an event does to an entity that another event may
// do to it as well is its holding: a jump's flight, a jumper's carrying, a slab's collisions and
// activation. Every value that an event sets on an entity it holds goes through one record of
// writes (race/EventWrites.h): when the event lets go of the entity while another live event holds
// it the same way, its writes are struck out and the entity shows, value by value, the newest write
// left, else what it had before any event took it; when none does, the kind undoes its holding.
class TEvent {
 public:
  enum class Holding : uint8_t {
    kNone,    // an owner, a twin, a field of the event's own name: nothing another event shares
    kJump,    // in the jump, under its gravity, the race camera told (jumps)
    kMotion,  // carried by a pose follower (jumpers)
    kSlab,    // collisions and activation (translations, rotations, alternating collisions,
              // flicks, falling copies)
  };

  TEvent(const char* name, int32_t kind, TEntity* owner);
  virtual ~TEvent() = default;
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  virtual void Start() {}
  virtual void Stop() {}
  virtual void ReInit() {}
  // Gives up every entity the event holds and what it made for them (copies, twins, fields,
  // control values, joints), at once: a deleted event waits for the frame's end to be freed, and
  // another event may take its entities in the meantime. Each kind's destructor calls it for what
  // is left. An entity whose event field named this event names the newest live event that holds
  // it instead (the same way, else any way), or none.
  void LetGo();
  // A carried entity follows this event's path again, from where its carrying has got to (jumpers):
  // the record of writes shows so the carrying it kept of this event.
  virtual void CarryOn(TEntity*) {}
  void Rename(const char* newName) { name = newName; }
  // The entity is being deleted: the event lets go of it wherever it holds it.
  virtual void Forget(TEntity* entity);
  // When the event holds the entity (that way, or any way for kNone): how recently it took it, a
  // count that grows with every hold of every event; else 0.
  uint64_t HeldSince(const TEntity* entity, Holding holding) const;

  std::string name;
  int32_t kind;
  int32_t active = 0;
  TEntity* owner;  // the trigger or entity named at creation
  // The manager of the owner's race: the event goes with it.
  const TEntityManager* manager;

 protected:
  // The kind's part of LetGo: each entity through LetGoOf, then what the kind made for it.
  virtual void LetGoOfKind() {}
  // Points the entity's event field here and counts the event as its newest holder.
  void Hold(TEntity* entity, Holding holding = Holding::kNone);
  // Lets go of the entity at the script's word or at the end of its holding (a detach, a removal, a
  // jumper's end): as LetGoOf, but the owner stays the event's own.
  void Release(TEntity* entity, const std::function<void()>& undo = {});
  // Lets go of the entity as LetGo does. Its writes on the entity are struck out; `undo` runs only
  // when no other live event holds the entity the same way. An event field that named this event
  // names the newest other live event that holds the entity that way, else any way, else none.
  void LetGoOf(TEntity* entity, const std::function<void()>& undo = {});
  // The held entity's collisions or activation, as this event sets them.
  void SetCollisions(TEntity* entity, int32_t on);
  void SetActivation(TEntity* entity, int32_t on);
  // Sets the value, a write of this event in the record when it holds the entity that way.
  void Write(TEntity* entity, HeldValue value, const HeldSetting& setting);

 private:
  struct Held {
    TEntity* entity;
    uint64_t since;
    Holding holding;
  };
  Held* Find(const TEntity* entity);
  Holding HoldingOf(const TEntity* entity);
  void Unhold(TEntity* entity, const std::function<void()>& undo, bool keepOwner);
  std::vector<Held> held_;
};

namespace gfx {
struct Matrix;
}

// The entity's world matrix: a trigger's frame, the physical object's pose, the model's frame,
// or its last position.
gfx::Matrix EntityWorldMatrix(TEntity* entity);
// Moves the entity there: its physical object, or a trigger's frame.
void PlaceEntity(TEntity* entity, const gfx::Matrix& matrix);

// Index of the entity in the list, or -1.
int32_t IndexOf(const std::vector<TEntity*>& list, const TEntity* entity);

// The registry of the events scripts create, keyed by the creation name.
// Null when no event bears the name.
TEvent* FindEvent(const char* name);
// The event of that name with that kind, or null.
TEvent* FindEvent(const char* name, int32_t kind);
// Registers the event under the name, taking it over: 0 (and the event deleted) when the name is
// taken.
int RegisterEvent(TEvent* event);
// Drops the event from the registry and lets go of its entities (LetGo); it goes on letting go of
// deleted entities until DestroyDeletedEvents destroys it. 0 when no event bears the name.
int DestroyEvent(const char* name);
// Destroys the events of the manager that DestroyEvent dropped (the manager's DestroyDeleted).
void DestroyDeletedEvents(const TEntityManager* manager);
// Deletes every event whose owner belongs to the manager, dropped or not, before the manager's
// entities go.
void DeleteEventsOf(const TEntityManager* manager);
// Every registered event lets go of the entity, which is being deleted.
void ForgetEntityInEvents(TEntity* entity);
// Every registered event, in creation order.
std::vector<TEvent*> RegisteredEvents();
