// The per-frame entity pass.
#include "race/EntitySnapshot.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"

// Each step may run a script that deletes entities, the stepped one included: the pass walks
// copies of the lists and asks after every step that can run a script whether the entity is
// still there.
void TEntityManager::StepPlacedEntity(TEntity* entity) {
  if (entity->flags & kEntityPhysicsFrame) entity->SyncFrameFromPhysics();
  if (entity->flags & kEntityAnimated) {
    entity->UpdateAnim();
    if (!Holds(entity)) return;
  }
  if (!entity->isStatic || entity->flags & (kEntityPhysicsFrame | kEntityAnimated)) entity->UpdatePosition();
  entity->CallScriptUpdate();
}

int TEntityManager::Update(float) {
  // Missiles fly on their bodies; until those exist a missile only follows its frame.
  for (TEntity* missile : Snapshot(missiles)) {
    if (!Holds(missile) || !missile->visible) continue;
    current = missile;
    missile->SyncFrameFromPhysics();
    missile->UpdatePosition();
  }
  for (TEntity* bonus : Snapshot(bonuses)) {
    if (!Holds(bonus)) continue;
    current = bonus;
    if (!bonus->isStatic) bonus->UpdatePosition();
  }
  for (TEntity* trigger : Snapshot(triggers)) {
    if (!Holds(trigger)) continue;
    current = trigger;
    StepPlacedEntity(trigger);
  }
  for (TEntity* object : Snapshot(objects)) {
    if (!Holds(object) || object->dead) continue;
    current = object;
    StepPlacedEntity(object);
  }
  current = nullptr;
  return 1;
}
