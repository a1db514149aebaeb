/*
 * Turns the names scripts give into pods: the entity's kind is checked before each downcast,
 * because static_cast itself checks nothing, and PhyPodNamed goes through PodNamed for that check.
 */
#include "script/ScriptFncPods.h"

#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "script/EntityNames.h"

TEntityPod* PodNamed(const char* name) {
  TEntity* entity = GetPodByName(name);
  return entity && entity->kind == kEntityPod ? static_cast<TEntityPod*>(entity) : nullptr;
}

TPhyPod* PhyPodNamed(const char* name) {
  TEntityPod* pod = PodNamed(name);
  return pod ? pod->GetPhyPod() : nullptr;
}

TEntityPod* RacePod(const char* name) {
  TEntity* entity = gTEntityManager && name ? gTEntityManager->GetPod(name) : nullptr;
  return entity && entity->kind == kEntityPod ? static_cast<TEntityPod*>(entity) : nullptr;
}
