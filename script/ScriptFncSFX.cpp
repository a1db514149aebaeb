#include "script/ScriptFncSFX.h"

#include <cstring>
#include <string>

#include "core/DebugLog.h"
#include "core/GameState.h"
#include "core/PlainName.h"
#include "render/RpNamePlugins.h"
#include "render/TRenderEngine.h"
#include "render/TextureHelpers.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Material.h"
#include "gfx/TexDictionary.h"
#include "gfx/Texture.h"
#include "gfx/World.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "sfx/SFXMaterialEffects.h"
#include "frontend/TInterfaceGame.h"
#include "sfx/TSFX_Arrow.h"
#include "sfx/TSFX_FlagPos.h"
#include "sfx/TSFX_Damages.h"
#include "sfx/TSFX_Envmap.h"
#include "sfx/TSFX_PodLight.h"
#include "sfx/TSFX_Shadow.h"
#include "sfx/TSFX_Sparks.h"
#include "race/TEntity.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncPods.h"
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

// Registers the effect under its name and starts it; one the manager refuses is deleted.
bool RegisterAndStart(TSFX* effect) {
  if (gTSFXManager) return gTSFXManager->AddAndStart(effect);
  delete effect;
  return false;
}

// "CURRENT" and "SELECTED" may name a bonus, trigger or object: those effects read a pod's
// fields every frame, so anything else is refused as no pod at all.
TEntityPod* Pod(const char* name, const char* function) {
  TEntityPod* pod = PodNamed(name);
  if (!pod) DebugPrintf("TScriptFncSFX: %s() entity is NULL.", function);
  return pod;
}

void sparks(const char* podName, const char* script) {
  if (TEntityPod* pod = Pod(podName, "sparks")) RegisterAndStart(new TSFX_Sparks(pod, script ? script : ""));
}

void damages(const char* podName, const char* base) {
  if (TEntityPod* pod = Pod(podName, "damages")) RegisterAndStart(new TSFX_Damages(pod, base ? base : ""));
}

// In the menus for any entity, in a race for the first player's pod only.
void envmap(const char* entityName, const char* texture) {
  TEntity* entity = GetEntityByName(entityName);
  if (!entity) {
    DebugPrintf("TScriptFncSFX: envmap() entity is NULL.");
    return;
  }
  if (gTEntityManager && entity != gTEntityManager->player1) return;
  RegisterAndStart(new TSFX_Envmap(entity, texture));
}

void podlight(const char* entityName) {
  TEntity* entity = GetEntityByName(entityName);
  if (!entity) {
    DebugPrintf("TScriptFncSFX: light() entity is NULL.");
    return;
  }
  RegisterAndStart(new TSFX_PodLight(entity));
}

void bumpmap(const char* podName, const char* texture) {
  TEntity* pod = GetPodByName(podName);
  if (!pod) {
    DebugPrintf("TScriptFncSFX: envmap() entity is NULL.");
    return;
  }
  if (pod->levelCount < 2) {
    ApplyBumpMap(pod->clump, texture);
  } else {
    for (int i = 0; i < pod->levelCount; ++i) ApplyBumpMap(pod->levels[i], texture);
  }
}

void HideAtomic(const char* entityName, const char* atomicName, int32_t hide) {
  TEntity* entity = GetEntityByName(entityName);
  if (!entity) {
    DebugPrintf("TScriptFncSFX: HideAtomic() entity is NULL.");
    return;
  }
  if (!entity->clump || !atomicName || !gTRenderEngine) return;
  gfx::World* shown = gGameState == 1 ? gTRenderEngine->interfaceWorld : gTRenderEngine->objectsWorld;
  for (gfx::Atomic* atomic : entity->clump->Atomics()) {
    const char* own = RpAtomicGetName(atomic);
    if (!own || std::strcmp(own, atomicName) != 0) continue;
    if (hide) {
      if (gfx::World* world = atomic->GetWorld()) world->RemoveAtomic(atomic);
    } else if (!atomic->GetWorld() && shown) {
      shown->AddAtomic(atomic);
    }
  }
}

// Makes a track texture available in the main dictionary.
void loadMap(const char* texture) {
  gfx::TexDictionary* dictionary = gTRenderEngine ? gTRenderEngine->texDictionary : nullptr;
  gfx::Texture* found =
      texture && IsPlainName(texture) ? TexDictionaryAcquire("CIRCUITS\\TEXTURES\\", texture, dictionary) : nullptr;
  if (!found) {
    DebugPrintf("TScriptFncSFX: loadMap() texture %s not found.", texture ? texture : "(null)");
    return;
  }
  found->filter = gfx::TextureFilter::Linear;
  gfx::Texture::Destroy(found);  // the dictionary keeps it
}

void replaceMap(const char* oldName, const char* newName) {
  gfx::TexDictionary* dictionary = gTRenderEngine ? gTRenderEngine->texDictionary : nullptr;
  gfx::World* track = gTRenderEngine ? gTRenderEngine->trackWorld : nullptr;
  gfx::Texture* from = dictionary && oldName ? dictionary->Find(oldName) : nullptr;
  gfx::Texture* to = dictionary && newName ? dictionary->Find(newName) : nullptr;
  if (!from || !to) {
    DebugPrintf("TScriptFncSFX: replaceMap() texture %s not found.", !from ? oldName : newName);
    return;
  }
  if (!track) return;
  for (gfx::Material* material : track->Materials())
    if (material->GetTexture() == from) material->SetTexture(to);
}

// The pod's shadow over the track, kept in the manager's shadow table.
void shadow(const char* podName, const char* model) {
  TEntityPod* pod = Pod(podName, "shadow");
  if (!pod || !gTSFXManager || !gTRenderEngine) return;
  const gfx::V3d at = gTRenderEngine->trackOrigin;
  auto* effect = new TSFX_Shadow(model, gTRenderEngine->trackWorld, at.x, at.y, at.z, pod);
  if (!effect->enabled || !gTSFXManager->AddShadow(effect->name.c_str(), effect) || !effect->owned) {
    delete effect;
    return;
  }
  effect->SetActive(1);
}

// A marker over every pod of the race; 1 when every one was registered (or there is no pod).
int8_t DisplayArrowOnPods() {
  if (!gTEntityManager) return 1;
  int8_t all = 1;
  for (auto* node = gTEntityManager->pods.head; node; node = node->next)
    if (!RegisterAndStart(new TSFX_Arrow(static_cast<TEntityPod*>(node->value)))) all = 0;
  return all;
}

// The pointer toward the flag holder, in flag games only; 1 when it was registered.
int8_t DisplayFlagPos() {
  if (!gTInterfaceGame || !gTInterfaceGame->markerFlag) return 0;
  return RegisterAndStart(new TSFX_FlagPos()) ? 1 : 0;
}

void initLOD(const char*) {}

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
  // Its own: the effect's script may load others, each answering with its name, as it loads.
  std::string loaded = name;
  TSFX* existing = gTSFXManager->FindSFX(name);
  if (existing) {
    effect->cloneSource = existing;
    effect->SetName(effect->name + std::to_string(++existing->cloneCounter));
    loaded = effect->name;
  }
  if (!gTSFXManager->AddSFX(loaded.c_str(), effect)) {
    delete effect;
    DebugPrintf("SFX ERROR: %s not loaded.", script ? script : "(null)");
    // A refused first load still answers with its name, which finds nothing: scripts pass
    // it on to startSFX as they got it.
    if (existing) return nullptr;
  } else if (existing) {
    DebugPrintf("sfx cloned %s", loaded.c_str());
  }
  gLoadedName = loaded;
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
  SV_ATTACH_SCRIPT_BODY(sparks);
  SV_ATTACH_SCRIPT_BODY(damages);
  SV_ATTACH_SCRIPT_BODY(envmap);
  SV_ATTACH_SCRIPT_BODY(podlight);
  SV_ATTACH_SCRIPT_BODY(bumpmap);
  SV_ATTACH_SCRIPT_BODY(HideAtomic);
  SV_ATTACH_SCRIPT_BODY(loadMap);
  SV_ATTACH_SCRIPT_BODY(replaceMap);
  SV_ATTACH_SCRIPT_BODY(initLOD);
  SV_ATTACH_SCRIPT_BODY(shadow);
  SV_ATTACH_SCRIPT_BODY(DisplayArrowOnPods);
  SV_ATTACH_SCRIPT_BODY(DisplayFlagPos);
  AttachScriptFncSFXScript();
}
