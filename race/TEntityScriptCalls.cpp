/*
 * Calls a live script's Fnc1 while the entity's race scope lasts.
 */
#include "race/PodScriptCalls.h"
#include "race/TEntity.h"

void TEntity::CallScriptFnc1() {
  TRaceCurrentScope scope(this);
  if (IsLiveScript(scriptObject)) scriptObject->Fnc1();
}
