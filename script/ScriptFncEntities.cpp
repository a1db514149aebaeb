// Script functions of the entities: messages under the second spelling, visibility, the model
// name, and the computer pods' catch-up.
#include "race/TEntity.h"
#include "race/TEntityPod.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncPodCreation.h"

namespace {

// The scripts know both spellings.
void NotifyToEntiy(const char* name, int32_t id, int32_t value) { NotifyToEntity(name, id, value); }

// Shared by HideEntity and ShowEntity. The 1 tells that the name was found, not that the
// visibility changed.
int8_t SetEntityVisible(const char* name, int32_t visible) {
  TEntity* entity = GetEntityByName(name);
  if (!entity) return 0;
  entity->SetVisible(visible);
  return 1;
}
int8_t HideEntity(const char* name) { return SetEntityVisible(name, 0); }
int8_t ShowEntity(const char* name) { return SetEntityVisible(name, 1); }

// The text belongs to the entity, so the pointer holds only while the entity lives and its
// modelFile is left alone. An unknown name gives null.
const char* GetNameTypeEntitee(const char* name) {
  TEntity* entity = GetEntityByName(name);
  return entity ? entity->modelFile.c_str() : nullptr;
}

int8_t SetPodIaRatrappage(const char* name, float ahead, float behind) {
  TEntity* entity = GetPodByName(name);
  // The lookup returns a plain TEntity, so the kind must be checked before the downcast below.
  if (!entity || entity->kind != kEntityPod) return 0;
  auto* pod = static_cast<TEntityPod*>(entity);
  pod->driving.catchUpAhead = ahead;
  pod->driving.catchUpBehind = behind;
  return 1;
}

}  // namespace

// SetEntityVisible is not attached; scripts reach it through HideEntity and ShowEntity.
void AttachScriptFncEntities() {
  SV_ATTACH_SCRIPT_BODY(NotifyToEntiy);
  SV_ATTACH_SCRIPT_BODY(HideEntity);
  SV_ATTACH_SCRIPT_BODY(ShowEntity);
  SV_ATTACH_SCRIPT_BODY(GetNameTypeEntitee);
  SV_ATTACH_SCRIPT_BODY(SetPodIaRatrappage);
}
