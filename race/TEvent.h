#pragma once
#include <cstdint>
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
class TEvent {
 public:
  TEvent(const char* name, int32_t kind, TEntity* owner);
  // Clears the owner's event field when it still points here.
  virtual ~TEvent();
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  virtual void Start() {}
  virtual void Stop() {}
  virtual void ReInit() {}
  // Gives up every entity the event holds and what it made for them (copies, twins, fields,
  // control values, joints), at once: a deleted event waits for the frame's end to be freed, and
  // another event may take its entities in the meantime. Each kind's destructor calls it for what
  // is left.
  virtual void LetGo() {}
  void Rename(const char* newName) { name = newName; }
  // The entity is being deleted: the event lets go of it wherever it holds it.
  virtual void Forget(TEntity* entity) {
    if (owner == entity) owner = nullptr;
  }

  std::string name;
  int32_t kind;
  int32_t active = 0;
  TEntity* owner;  // the trigger or entity named at creation
  // The manager of the owner's race: the event goes with it.
  const TEntityManager* manager;

 protected:
  // Points the entity's event field here, or clears it when it points here.
  void Hold(TEntity* entity);
  void Release(TEntity* entity);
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
// Drops the event from the registry, clears every event field of the manager's entities that
// points at it and lets go of its entities (LetGo); it goes on letting go of deleted entities until
// DestroyDeletedEvents destroys it. 0 when no event bears the name.
int DestroyEvent(const char* name, TEntityManager* manager);
// Destroys the events of the manager that DestroyEvent dropped (the manager's DestroyDeleted).
void DestroyDeletedEvents(const TEntityManager* manager);
// Deletes every event whose owner belongs to the manager, dropped or not, before the manager's
// entities go.
void DeleteEventsOf(const TEntityManager* manager);
// Every registered event lets go of the entity, which is being deleted.
void ForgetEntityInEvents(TEntity* entity);
// Every registered event, in creation order.
std::vector<TEvent*> RegisteredEvents();
