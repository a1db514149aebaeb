#include "script/ScriptFncSFX.h"

#include <string>

#include "core/DebugLog.h"
#include "race/TEntity.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "script/TScriptManager.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_Script.h"

namespace {

TSFX* Find(const char* name) { return gTSFXManager && name ? gTSFXManager->FindSFX(name) : nullptr; }

// The name handed back to the script, valid until the next call.
std::string gLoadedName;

void SFXClippingDist(float distance) {
  if (gTSFXManager) gTSFXManager->clipDistance = distance;
}

}  // namespace

const char* loadSFX(const char* entityName, const char* name, const char* script) {
  TEntity* entity = GetEntityByName(entityName);
  if (!entity) {
    DebugPrintf("loadSFX(): error entity %s not found", entityName ? entityName : "(null)");
    return nullptr;
  }
  if (!gTSFXManager || !name) return nullptr;
  auto* effect = new TSFX_Script(name, gTScriptManager, script);
  effect->SetClump(entity->clump);
  effect->SetEntity(entity->name.c_str());
  gLoadedName = name;
  TSFX* existing = gTSFXManager->FindSFX(name);
  if (existing) {
    effect->cloneSource = existing;
    gLoadedName += std::to_string(++existing->cloneCounter);
    effect->name = gLoadedName;
  }
  if (!gTSFXManager->AddSFX(gLoadedName.c_str(), effect)) {
    delete effect;
    DebugPrintf("SFX ERROR: %s not loaded.", script ? script : "(null)");
    return nullptr;
  }
  if (existing) DebugPrintf("sfx cloned %s", gLoadedName.c_str());
  return gLoadedName.c_str();
}

void startSFX(const char* name) {
  TSFX* effect = Find(name);
  if (effect && !(effect->active && effect->visible)) effect->SetActive(1);
}

void stopSFX(const char* name) {
  TSFX* effect = Find(name);
  if (!effect || !effect->active) return;
  if (effect->cloneSource || effect->cloneCounter > 1) {
    effect->SetVisible(0);
  } else {
    effect->SetActive(0);
  }
}

void AttachScriptFncSFXScript();

void AttachScriptFncSFX() {
  SV_ATTACH_SCRIPT_BODY(loadSFX);
  SV_ATTACH_SCRIPT_BODY(startSFX);
  SV_ATTACH_SCRIPT_BODY(stopSFX);
  SV_ATTACH_SCRIPT_BODY(SFXClippingDist);
  AttachScriptFncSFXScript();
}
