// Script functions of the entities' and pods' state: names and the selection walk, distances
// and containment, attaching and moving, bonus effects, damage, laps, ranks and progress,
// death and revival.
#include <algorithm>

#include "ai/AiRoute.h"
#include "ai/TPathNode.h"
#include "core/DebugLog.h"
#include "core/SaturatedCast.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "netgame/NetPlayers.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyObject.h"
#include "race/EventWrites.h"
#include "race/PodScriptCalls.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TGameMode.h"
#include "race/TPodModule.h"
#include "race/TTrack.h"
#include "render/ClumpFind.h"
#include "render/TRenderEngine.h"
#include "render/TextureHelpers.h"
#include "gfx/Geometry.h"
#include "gfx/Material.h"
#include "gfx/Texture.h"
#include "gfx/Vector.h"
#include "script/EntityNames.h"
#include "script/ScriptFncPods.h"
#include "script/ScriptFncPodState.h"
#include "script/ScriptBinding.h"
#include "script/TScriptObject.h"

namespace {

const char* NameOf(const TEntity* entity) { return entity ? entity->name.c_str() : nullptr; }

int8_t EntityGoToEntity(const char* pod, const char* target) {
  TEntityPod* p = PodNamed(pod);
  TEntity* t = GetEntityByName(target);
  return p && t && IaGoToEntity(p, t) ? 1 : 0;
}

const char* GetEntityName() { return NameOf(GetEntityByName("CURRENT")); }

const char* GetNamePlayer1() {
  if (gTEntityManager) return NameOf(gTEntityManager->player1);
  if (!TNetworkManager::isInitialized()) return "Player1";
  // In a network game the local pod is named after the station's player number.
  static char name[16];
  NetPodName(gNetLocalPlayer, name);
  return name;
}
const char* GetNamePlayer2() { return gTEntityManager ? NameOf(gTEntityManager->playerLocal2) : nullptr; }

int8_t IsAPlayer(const char* name) {
  TEntity* entity = GetEntityByName(name);
  return entity && gTEntityManager && (entity == gTEntityManager->player1 || entity == gTEntityManager->playerLocal2)
             ? 1
             : 0;
}

float DistanceEntityToEntity(const char* a, const char* b) {
  gfx::Frame* fa = GetEntityFrame(GetEntityByName(a), nullptr);
  gfx::Frame* fb = GetEntityFrame(GetEntityByName(b), nullptr);
  if (!fa || !fb) return 0;
  return gfx::Distance(fa->GetLTM().pos, fb->GetLTM().pos);
}

// The walk of the selection; a removed entity ends it.
TKeyedList<TEntity*>::Node* gSelectionWalk = nullptr;

const char* GetFirstSelectedEntity() {
  gSelectionWalk = gSelectedEntities.head;
  return gSelectionWalk ? NameOf(gSelectionWalk->value) : nullptr;
}
const char* GetNextSelectedEntity() {
  bool inList = false;
  for (auto* n = gSelectedEntities.head; n && !inList; n = n->next) inList = n == gSelectionWalk;
  gSelectionWalk = inList ? gSelectionWalk->next : nullptr;
  return gSelectionWalk ? NameOf(gSelectionWalk->value) : nullptr;
}

// The entity's frame moves under the parent's (or its atomic's) without moving in the world. It
// moves with the parent from now on, so it is static no more: the entity pass refreshes its
// position (and a bonus's or trigger's volume) every frame. The two must be entities of one
// manager (a popup's scripts name the race's or the menus' too): each manager takes its own out
// alone, and a frame hung in a model of another would be freed with that model.
int8_t LinkEntities(const char* name, const char* parentName, const char* atomic) {
  if (!name || !parentName || !atomic) return 0;
  TEntity* entity = GetEntityByName(name);
  TEntity* parentEntity = GetEntityByName(parentName);
  gfx::Frame* frame = GetEntityFrame(entity, nullptr);
  gfx::Frame* parent = GetEntityFrame(parentEntity, *atomic ? atomic : nullptr);
  if (!frame || !parent || frame == parent) return 0;
  if (entity->manager != parentEntity->manager) {
    DebugPrintf("SCRIPT ERROR in LinkEntities: '%s' and '%s' are entities of two managers !", name, parentName);
    return 0;
  }
  const gfx::Matrix world = frame->GetLTM();
  // A parent that cannot be inverted refuses the link before anything is touched.
  gfx::Matrix parentInverse;
  if (!gfx::Invert(parentInverse, parent->GetLTM()) || !parent->AddChild(frame)) return 0;
  frame->Transform(gfx::Multiply(world, parentInverse), gfx::CombineOp::Replace);
  entity->isStatic = 0;
  return 1;
}

int8_t MoveEntity(const char* name, const char* referenceName, const char* atomic, float dx, float dy, float dz) {
  if (!name || !referenceName || !atomic) return 0;
  TEntity* entity = GetEntityByName(name);
  gfx::Frame* reference = GetEntityFrame(GetEntityByName(referenceName), *atomic ? atomic : nullptr);
  if (!entity || !reference) return 0;
  gfx::Matrix target = reference->GetLTM();
  target.pos = {target.pos.x + dx, target.pos.y + dy, target.pos.z + dz};
  if (entity->kind == kEntityPod && entity->phyObject) {
    entity->phyObject->SetMatrix(target);
    entity->SyncFrameFromPhysics();
  } else if (gfx::Frame* frame = GetEntityFrame(entity, nullptr)) {
    if (gfx::Frame* parent = frame->Parent()) {
      gfx::Matrix parentInverse;
      if (gfx::Invert(parentInverse, parent->GetLTM())) target = gfx::Multiply(target, parentInverse);
    }
    frame->Transform(target, gfx::CombineOp::Replace);
  } else {
    return 0;
  }
  entity->UpdatePosition();
  entity->UpdateInvLtm();
  return 1;
}

void BonusCancel(const char* name) {
  if (TEntityPod* pod = RacePod(name)) {
    pod->usedBonusCount = 0;
    pod->malus = TPodBonusRecord{};
  }
}

void SetInvisibility(const char* name, int32_t flag) {
  if (TEntityPod* pod = RacePod(name)) pod->invisible = flag != 0;
}

// An entity's integer value, -1 for an unknown entity; its setter gives 1, or 0.
template <int32_t TEntity::*Field>
int32_t GetEntityValue(const char* name) {
  TEntity* entity = GetEntityByName(name);
  return entity ? entity->*Field : -1;
}
template <int32_t TEntity::*Field>
int8_t SetEntityValue(const char* name, int32_t value) {
  TEntity* entity = GetEntityByName(name);
  if (!entity) return 0;
  entity->*Field = value;
  return 1;
}
int32_t GetEntityDamage(const char* name) { return GetEntityValue<&TEntity::damage>(name); }
int8_t SetEntityDamage(const char* name, int32_t value) { return SetEntityValue<&TEntity::damage>(name, value); }
int32_t GetEntityDamageMult(const char* name) { return GetEntityValue<&TEntity::damageMult>(name); }
int8_t SetEntityDamageMult(const char* name, int32_t value) { return SetEntityValue<&TEntity::damageMult>(name, value); }

int32_t GetPodCurrentLap(const char* name) {
  TEntityPod* pod = PodNamed(name);
  if (!pod) {
    DebugPrintf("SCRIPT ERROR in GetPodCurrentLap: Can't find the pod '%s' !", name ? name : "");
    return -1;
  }
  return pod->laps;
}
// A byte result: ranks go to Lua sign-extended, as -1 does.
int8_t GetPodClassement(const char* name) {
  TEntityPod* pod = PodNamed(name);
  return pod ? static_cast<int8_t>(pod->rank) : -1;
}
int8_t GetPodRank(const char* name) {
  TEntityPod* pod = PodNamed(name);
  if (!pod) {
    DebugPrintf("SCRIPT ERROR in GetPodRank: Can't find the pod '%s' !", name ? name : "");
    return -1;
  }
  return static_cast<int8_t>(pod->rank);
}

// The laps done and the progress along the path, out of the race's whole length.
float GetPodPercentAvancement(const char* name) {
  TEntity* entity = GetEntityByName(name);
  if (!entity || !gTrack || gTrack->lapLength == 0 || gTrack->lapCount == 0) return 0;
  double progress = entity->nearestPathNode ? entity->nearestPathNode->progress : 0;
  if (entity->kind == kEntityPod) progress += static_cast<double>(static_cast<TEntityPod*>(entity)->laps) * gTrack->lapLength;
  const double percent = progress / (static_cast<double>(gTrack->lapLength) * gTrack->lapCount) * 100.0;
  return static_cast<float>(std::clamp(percent, 0.0, 100.0));
}

int32_t GetPodPercentLife(const char* name) {
  TEntity* entity = GetEntityByName(name);
  if (!entity || entity->maxLife <= 0) return 0;
  return SaturatedCast<int32_t>(entity->life / entity->maxLife * 100.0f);
}

int8_t IsEntityInAtomic(const char* name, const char* atomicName, const char* containerName) {
  TEntity* entity = GetEntityByName(name);
  TEntity* container = GetEntityByName(containerName);
  if (!entity || !container || !container->clump || !atomicName) return 0;
  gfx::Atomic* atomic = ClumpFindAtomicByName(container->clump, atomicName);
  gfx::Frame* frame = atomic ? atomic->GetFrame() : nullptr;
  if (!frame) return 0;
  return gfx::Distance(entity->position[0], frame->GetLTM().pos) < atomic->GetBoundingSphere().radius ? 1 : 0;
}

int8_t IsEntityIn(const char* name, const char* containerName) {
  TEntity* entity = GetEntityByName(name);
  TEntity* container = GetEntityByName(containerName);
  if (!entity || !container || !container->boundingSphere) return 0;
  return gfx::Distance(entity->position[0], container->position[0]) < container->boundingSphere->radius ? 1 : 0;
}

// The texture (from the engine's dictionary, else read from the interface textures) on every
// material of the entity's named atomic.
void ChangeTexture(const char* name, const char* atomicName, const char* textureName) {
  TEntity* entity = GetEntityByName(name);
  if (!entity || !entity->clump || !atomicName || !textureName || !gTRenderEngine) return;
  gfx::Atomic* atomic = ClumpFindAtomicByName(entity->clump, atomicName);
  gfx::Geometry* geometry = atomic ? atomic->GetGeometry() : nullptr;
  if (!geometry) return;
  gfx::Texture* texture = TexDictionaryFindOrLoad("INTERFACES\\TEXTURES\\", textureName, gTRenderEngine->texDictionary);
  if (!texture) {
    DebugPrintf("Texture %s not found.", textureName);
    return;
  }
  texture->filter = gfx::TextureFilter::Linear;
  texture->SetMaskName("alpha");
  for (gfx::Material* material : geometry->Materials()) material->SetTexture(texture);
}

// Each module of the pod, as current module, has the method run in its two scripts. A module
// that these scripts replace, or whose pod they delete, waits for the frame's end to be destroyed.
void ForEachModuleScript(TEntityPod* pod, void (TScriptObject::*method)()) {
  for (TPodModule* module : pod->modules) {
    if (!module) continue;
    TPodModule* saved = gCurrentModule;
    gCurrentModule = module;
    for (TScriptObject* script : {module->moduleScript, module->effectScript})
      if (module->RunsScripts() && IsLiveScript(script)) (script->*method)();
    gCurrentModule = saved;
  }
}

void RunScript(TEntity* entity, void (TScriptObject::*method)()) {
  if (!IsLiveScript(entity->scriptObject)) return;
  TRaceCurrentScope scope(entity);
  (entity->scriptObject->*method)();
}

}  // namespace

void KillEntityRespawn(const char* name, int32_t keepStats) {
  TEntity* entity = GetEntityByName(name);
  if (!entity) return;
  // The script's own settings, as EnableCollisionDetection's are: a track event that lets go of
  // the entity does not bring the dead back, nor undo a revival.
  if (entity->phyObject) {
    RecordScriptWrite(entity, HeldValue::kCollisions, {.flag = 0});
    RecordScriptWrite(entity, HeldValue::kActivation, {.flag = 0});
  }
  entity->SetVisible(0);
  entity->dead = 1;
  RunScript(entity, &TScriptObject::Fnc1);
  if (entity->kind != kEntityPod) return;
  auto* pod = static_cast<TEntityPod*>(entity);
  if ((keepStats & 0xFF) == 0) {
    pod->PauseChronos();
    pod->UpdateMaxChrono();
    pod->ResetStatMarks();
  }
  ForEachModuleScript(pod, &TScriptObject::KillSfx);
}

namespace {

void KillEntity(const char* name) { KillEntityRespawn(name, 0); }

}  // namespace

void ResurectEntity(const char* name, int32_t collisions, int32_t keepChronos) {
  TEntity* entity = GetEntityByName(name);
  if (!entity) return;
  if (entity->phyObject) {
    RecordScriptWrite(entity, HeldValue::kCollisions, {.flag = collisions});
    RecordScriptWrite(entity, HeldValue::kActivation, {.flag = 1});
  }
  entity->SetVisible(1);
  entity->dead = 0;
  RunScript(entity, &TScriptObject::ReInit);
  if (entity->kind != kEntityPod) return;
  auto* pod = static_cast<TEntityPod*>(entity);
  // Kept, the chronometers that the death or the kill paused run on from where they stopped; a
  // revived pod whose clocks stayed stopped would race its laps in no time.
  if ((keepChronos & 0xFF) == 0) {
    pod->StartChronos();
  } else {
    pod->ResumeChronos();
  }
  ForEachModuleScript(pod, &TScriptObject::ReInit);
  StartEngineSound(pod);
}

void AttachScriptFncPodState() {
  SV_ATTACH_SCRIPT_BODY(EntityGoToEntity);
  SV_ATTACH_SCRIPT_BODY(GetEntityName);
  SV_ATTACH_SCRIPT_BODY(GetNamePlayer1);
  SV_ATTACH_SCRIPT_BODY(GetNamePlayer2);
  SV_ATTACH_SCRIPT_BODY(IsAPlayer);
  SV_ATTACH_SCRIPT_BODY(DistanceEntityToEntity);
  SV_ATTACH_SCRIPT_BODY(GetFirstSelectedEntity);
  SV_ATTACH_SCRIPT_BODY(GetNextSelectedEntity);
  SV_ATTACH_SCRIPT_BODY(LinkEntities);
  SV_ATTACH_SCRIPT_BODY(MoveEntity);
  SV_ATTACH_SCRIPT_BODY(BonusCancel);
  SV_ATTACH_SCRIPT_BODY(SetInvisibility);
  SV_ATTACH_SCRIPT_BODY(GetEntityDamage);
  SV_ATTACH_SCRIPT_BODY(SetEntityDamage);
  SV_ATTACH_SCRIPT_BODY(GetEntityDamageMult);
  SV_ATTACH_SCRIPT_BODY(SetEntityDamageMult);
  SV_ATTACH_SCRIPT_BODY(GetPodCurrentLap);
  SV_ATTACH_SCRIPT_BODY(GetPodClassement);
  SV_ATTACH_SCRIPT_BODY(GetPodRank);
  SV_ATTACH_SCRIPT_BODY(GetPodPercentAvancement);
  SV_ATTACH_SCRIPT_BODY(GetPodPercentLife);
  SV_ATTACH_SCRIPT_BODY(IsEntityInAtomic);
  SV_ATTACH_SCRIPT_BODY(IsEntityIn);
  SV_ATTACH_SCRIPT_BODY(KillEntityRespawn);
  SV_ATTACH_SCRIPT_BODY(KillEntity);
  SV_ATTACH_SCRIPT_BODY(ResurectEntity);
  SV_ATTACH_SCRIPT_BODY(ChangeTexture);
}
