#include "race/TEntity.h"
#include "race/TTrack.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "script/TScriptManager.h"

namespace {
// A clock for the entity's script object; nothing for an unknown entity.
void StartClock(const char* name, float delay, int32_t parameter) {
  TEntity* entity = GetEntityByName(name);
  if (entity && entity->scriptObject) gTScriptManager->StartClock(entity, entity->scriptObject, delay, parameter);
}

void StartClockTrack(float delay, int32_t parameter) {
  if (gTrack && gTrack->scriptObject) gTScriptManager->StartClock(nullptr, gTrack->scriptObject, delay, parameter);
}

void StartClockTrackGlobal(float delay, int32_t parameter) {
  if (gTrack && gTrack->globalScriptObject)
    gTScriptManager->StartClock(nullptr, gTrack->globalScriptObject, delay, parameter);
}
}  // namespace

void AttachScriptFncClocks() {
  SV_ATTACH_SCRIPT_BODY(StartClock);
  SV_ATTACH_SCRIPT_BODY(StartClockTrack);
  SV_ATTACH_SCRIPT_BODY(StartClockTrackGlobal);
}
