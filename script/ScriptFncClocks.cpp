#include "race/TEntity.h"
#include "race/TTrack.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "script/TScriptManager.h"

namespace {
// A clock for the object; nothing without one. The start-up scripts run before the manager is
// published in gTScriptManager.
void StartClockFor(TEntity* entity, TScriptObject* object, float delay, int32_t parameter) {
  if (gTScriptManager && object) gTScriptManager->StartClock(entity, object, delay, parameter);
}

void StartClock(const char* name, float delay, int32_t parameter) {
  if (TEntity* entity = GetEntityByName(name)) StartClockFor(entity, entity->scriptObject, delay, parameter);
}

void StartClockTrack(float delay, int32_t parameter) {
  if (gTrack) StartClockFor(nullptr, gTrack->scriptObject, delay, parameter);
}

void StartClockTrackGlobal(float delay, int32_t parameter) {
  if (gTrack) StartClockFor(nullptr, gTrack->globalScriptObject, delay, parameter);
}
}  // namespace

void AttachScriptFncClocks() {
  SV_ATTACH_SCRIPT_BODY(StartClock);
  SV_ATTACH_SCRIPT_BODY(StartClockTrack);
  SV_ATTACH_SCRIPT_BODY(StartClockTrackGlobal);
}
