/*
 * Answers what the physics asks about race entities and hands its messages on to them, through the
 * one TRaceLink that InstallRaceLink puts in gTPhyRaceLink. Lookups go to the entity manager, race
 * events to the track, and questions about a pod through AsPod, whose result is tested for null. A
 * missing entity, manager or track gives a neutral answer or no action.
 */
#include "race/TRaceLink.h"
#include "race/TSoundRaceLink.h"

#include "frontend/TInterfaceGame.h"
#include "race/TEntityManager.h"
#include "race/TEntityMissile.h"
#include "race/TEntityPod.h"
#include "race/TEventFallingObjects.h"
#include "race/TEventJump.h"
#include "race/TPodModule.h"
#include "race/TTrack.h"

TEntity* TRaceLink::GetEntity(const char* name) { return gTEntityManager ? gTEntityManager->GetEntity(name) : nullptr; }

TEntity* TRaceLink::GetEntityByKey(uint32_t low, uint32_t high) {
  return gTEntityManager ? gTEntityManager->GetEntityByKey(low, high) : nullptr;
}

TPhyObject* TRaceLink::GetPhysicalObject(TEntity* entity) { return entity ? entity->phyObject : nullptr; }

// The list is emptied even without a manager, so no pods of an earlier call remain in it.
void TRaceLink::GetPods(std::vector<TEntity*>* pods) {
  pods->clear();
  if (!gTEntityManager) return;
  for (auto* n = gTEntityManager->pods.head; n; n = n->next) pods->push_back(n->value);
}

// The partner stands in lastEntityHit only while notify runs, where the message's handlers can
// read it; the earlier entity comes back afterwards.
int TRaceLink::NotifyWithPartner(TEntity* entity, TEntity* partner, int32_t id, int32_t value, int32_t extra) {
  if (!entity) return 0;
  TEntity* saved = entity->lastEntityHit;
  entity->lastEntityHit = partner;
  const int result = entity->notify(id, value, extra);
  // The message's script may have deleted the entity that was hit before.
  entity->lastEntityHit = entity->manager && entity->manager->Holds(saved) ? saved : nullptr;
  return result;
}

// Null unless the entity's event is of that kind. The text belongs to the event, so the pointer
// must not outlive it.
const char* TRaceLink::GetAlternateCollisionEventName(TEntity* entity) {
  return entity && entity->event && entity->event->kind == kEventAlternateCollision ? entity->event->name.c_str()
                                                                                    : nullptr;
}

void TRaceLink::NotifyRaceEvent(int32_t kind, const char* name) {
  if (gTrack) gTrack->NotifyRaceEvent(kind, TRaceEventRecord{name, 0});
}

int32_t TRaceLink::GetEntityFlags(TEntity* entity) { return entity ? entity->flags : 0; }

// Gives an empty string, not null, for no entity.
const char* TRaceLink::GetEntityName(TEntity* entity) { return entity ? entity->name.c_str() : ""; }

// Gives 0 while there is no game interface, since that is what tells whether the wrong way is
// allowed.
int TRaceLink::IsWrongWayBlocked(TEntity* entity) {
  const TEntityPod* pod = AsPod(entity);
  return pod && pod->wrongWay && gTInterfaceGame && !gTInterfaceGame->wrongWayAllowed ? 1 : 0;
}

void TRaceLink::ClearHitSide(TEntity* entity) {
  if (TEntityPod* pod = AsPod(entity)) pod->lastHitSide = 0;
}

int TRaceLink::GetCrashStage(TEntity* entity) {
  const TEntityPod* pod = AsPod(entity);
  return pod ? pod->crashStage : 0;
}

// On 0 the angle is left unwritten, so the caller must test the result before using it.
int TRaceLink::GetPathAngle(TEntity* entity, float* angle) {
  if (!entity || !entity->nearestPathNode) return 0;
  *angle = entity->pathAngle;
  return 1;
}

void TRaceLink::NotifyCrash(TEntity* entity, const gfx::Matrix* pose) {
  if (TEntityPod* pod = AsPod(entity)) pod->NotifyCrash(pose);
}

int32_t TRaceLink::GetEntityKind(TEntity* entity) { return entity ? entity->kind : -1; }

void TRaceLink::GetContactDamage(TEntity* entity, int32_t* damage, int32_t* multiplier) {
  *damage = entity ? entity->damage : 0;
  *multiplier = entity ? entity->damageMult : 0;
}

void TRaceLink::StopModuleInAction(TEntity* entity) {
  TEntityPod* pod = AsPod(entity);
  if (!pod) return;
  const TPodModule* module = pod->modules[pod->activeModule];
  // Only a module between Activate and Deactivate is stopped; one that has not fired is left
  // alone.
  if (module && module->active) pod->StopModule();
}

int TRaceLink::ReenterJump(TEntity* entity) {
  if (!entity || !entity->inJump || !entity->event || entity->event->kind != kEventJump) return 0;
  // Held in a local because RemoveEntity may change the entity's own event; leaving before
  // entering makes the jump take the entity in afresh.
  auto* jump = static_cast<TEventJump*>(entity->event);
  jump->RemoveEntity(entity);
  jump->InsertEntity(entity);
  return 1;
}

int TRaceLink::TouchFallingObject(TEntity* entity) {
  if (!entity || !entity->event || entity->event->kind != kEventFallingObjects) return 0;
  // The event also holds the entity its objects are made from, which falls as none of them.
  return static_cast<TEventFallingObjects*>(entity->event)->OnContact(entity);
}

void InstallRaceLink() {
  // Made on the first call and kept until the program ends, so gTPhyRaceLink stays valid; a later
  // call installs the same object again.
  static TRaceLink link;
  gTPhyRaceLink = &link;
  InstallMissileLink();
  InstallSoundRaceLink();
}
