#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
// activation. An event that lets go of an entity undoes its holding only when no other live event
// holds the entity the same way; otherwise the newest of those takes it back (Retake). A slab's
// holder keeps both values from its taking on, those it found until it sets them, so that taking
// the slab back gives it all its holder had.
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
  // it instead (the one that took it back, else any), or none.
  void LetGo();
  // The event gives the entity back its holding, which another event that let go of it may have
  // overridden: by default the collisions and activation it last had it with.
  virtual void Retake(TEntity* entity);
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
  // Points the entity's event field here and counts the event as its newest holder. A slab taken
  // for the first time is held with the collisions and activation it has.
  void Hold(TEntity* entity, Holding holding = Holding::kNone);
  // Lets go of the entity at the script's word: its event field is cleared when it points here.
  void Release(TEntity* entity);
  // Lets go of the entity at the end of a holding that other live events may share (a jumper's
  // path): as Release, but `undo` runs only when no other live event holds the entity the same
  // way; otherwise the newest of those takes it back, and the event field that named this event
  // names that one.
  void Release(TEntity* entity, const std::function<void()>& undo);
  // Lets go of the entity as LetGo does: `undo` runs only when no other live event holds it the
  // same way, the newest of which takes it back otherwise.
  void LetGoOf(TEntity* entity, const std::function<void()>& undo = {});
  // The held entity's collisions or activation, as this event has them from now on.
  void SetCollisions(TEntity* entity, int32_t on);
  void SetActivation(TEntity* entity, int32_t on);

 private:
  struct Held {
    TEntity* entity;
    uint64_t since;
    Holding holding;
    int32_t collisions;  // a slab's
    int32_t activation;
  };
  Held* Find(const TEntity* entity);
  Holding HoldingOf(const TEntity* entity);
  // The entity, no longer held by this event the way it was: the newest other live event that
  // holds it so takes it back and is returned; without one, `undo` runs.
  TEvent* HandOver(TEntity* entity, Holding holding, const std::function<void()>& undo);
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
