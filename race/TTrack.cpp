/*
 * Passes Init, Update and race events to the track's script objects, and drops deleted entities
 * from the track's lists.
 */
#include "race/TTrack.h"

#include <initializer_list>

#include "ai/TPathNode.h"
#include "script/TScriptManager.h"
#include "script/TScriptObject.h"

TTrack* gTrack = nullptr;

int TTrack::CallScriptInit() {
  if (globalScriptObject) globalScriptObject->Init();
  if (scriptObject) scriptObject->Init();
  return 1;
}

int TTrack::CallScriptUpdate() {
  if (scriptObject) scriptObject->Update();
  return 1;
}

void TTrack::ForgetEntity(const TEntity& gone) {
  if (background == &gone) background = nullptr;
  RemoveEveryNodeOf(checkpoints, &gone);
  // FindZones tests each marker separately, so one trigger can sit in several zones.
  for (TList<TEntity*>* zone : {&finishTriggers, &smokeZones, &mineZones}) RemoveEveryNodeOf(*zone, &gone);
  // An emptied pool list stays in the map, still owned by the track.
  for (auto* n = missilePools.head; n; n = n->next) RemoveEveryNodeOf(*n->value, &gone);
}

bool TTrack::HasPathNetwork() const { return gPathNodes.head != nullptr; }

int TTrack::NotifyRaceEvent(int32_t kind, const TRaceEventRecord& record) {
  if (kind < 0 || kind > 4) return 0;
  // A known kind returns 1 even when no script receives it.
  if (!gTScriptManager) return 1;
  for (TScriptObject* object : {scriptObject, globalScriptObject})
    if (object) gTScriptManager->SendRaceEvent(object, kind, record.name, record.lapSeconds);
  return 1;
}
