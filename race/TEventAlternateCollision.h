#pragma once
#include <string>

#include "race/TEvent.h"

// Reactions of an alternating collision to the entities it caught inside its objects.
enum : uint8_t {
  kAlternateDeath = 0,
  kAlternateCrash = 1,
  kAlternateDamage = 2,
};

// Objects that are solid or passable in turn: each attached object has a phantom twin in its
// place that records what drives into it while the object is passable; making the objects solid
// again kills, crashes or damages the first recorded entity still inside.
class TEventAlternateCollision : public TEvent {
 public:
  TEventAlternateCollision(const char* name, TEntity* owner, uint8_t reaction);
  ~TEventAlternateCollision() override;

  void Start() override { active = 1; }
  void Stop() override { active = 0; }
  void ReInit() override;
  void Forget(TEntity* entity) override;
  // 1, or 0 when the twin could not get a body (it stays in the entity manager then).
  int AttachEntity(TEntity* entity);
  // 1, or 0 when the entity was not attached; its collisions stay as they are.
  int DetachEntity(TEntity* entity);
  // While active: the opposite of the selector.
  int SwitchCollisions();
  // While active: the objects' collisions follow on; on treats the first recorded entity still
  // inside a twin and forgets those that have left. 1 when one was treated.
  int EnableCollisions(int32_t on);
  // While active: records the entities inside the twins.
  void Update();

  std::vector<TEntity*> entities;
  std::vector<TEntity*> twins;
  // Kept by name: a recorded entity may be deleted before it is treated.
  std::vector<std::string> intruders;
  int32_t selector = 0;
  uint8_t reaction;

 protected:
  // Deletes every twin; an entity that another event holds as a slab is that event's again.
  void LetGoOfKind() override;

 private:
  // Whether a body of that name lies inside one of the twins now.
  bool InsideATwin(const std::string& name) const;
  // Takes the attached entity at the index and its twin out, then deletes the twin.
  void DeleteTwin(size_t index);
};
