/*
 * Loads, starts and controls the animations of entities that scripts name. Each entity carries its
 * own animation block, anim, and the functions here find the entity and pass the request on to
 * that block. Loading comes first: it marks the entity as animated and gives the block its model,
 * then reads the animation from the folder of the entity's kind. The start functions also clear
 * animFinished.
 */
#include "script/ScriptFncEntityAnim.h"

#include <string>

#include "core/DebugLog.h"
#include "core/PlainName.h"
#include "race/EntityFolders.h"
#include "race/TEntity.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"

namespace {

// Where an entity's animations lie: its kind's model folder; a trigger's come by name alone.
std::string AnimationFolder(const TEntity& entity) {
  switch (entity.kind) {
    case kEntityObject:
    case kEntityPod:
    case kEntityInterface:
    case kEntityBonus:
    case kEntityMissile:
      return EntityFoldersFor(entity.kind, entity.modelFile.c_str()).model;
    default:
      // With an empty folder the path handed to Load is the bare animation name.
      return "";
  }
}

}  // namespace

int32_t LoadEntityAnimation(TEntity* entity, const char* animation) {
  if (!entity || !entity->clump) return 0;
  // The name becomes part of a path.
  if (!IsPlainName(animation)) {
    // A null name is replaced for the message, as %s must not be given a null pointer.
    DebugPrintf("ERROR in LoadEntityAnim(%s): not a plain animation name !", animation ? animation : "(null)");
    return 0;
  }
  // Set before the load, so the entity stays marked as animated even when Load fails.
  entity->flags |= kEntityAnimated;
  // A block that already has a model keeps it, so later loads add to the same one.
  if (!entity->anim.clump) entity->anim.clump = entity->clump;
  return entity->anim.Load(animation, (AnimationFolder(*entity) + animation).c_str(), 0);
}

// Drops the result; an unknown entity arrives as null and is turned away by LoadEntityAnimation.
void LoadEntityAnim(const char* entityName, const char* animation) {
  LoadEntityAnimation(GetEntityByName(entityName), animation);
}

void StartEntityAnim(const char* entityName, const char* animation, int32_t, int32_t loops, float speed) {
  TEntity* entity = GetEntityByName(entityName);
  if (!entity) return;
  entity->anim.Start(animation, speed, loops);
  entity->animFinished = 0;
}

namespace {

// The entity's animation block under the operation; an unknown name does nothing.
template <class Operation>
void OnAnim(const char* entityName, Operation operation) {
  if (TEntity* entity = GetEntityByName(entityName)) operation(*entity);
}

void SetAnimFinishMode(const char* name, int32_t mode) {
  OnAnim(name, [mode](TEntity& e) { e.anim.SetFinishMode(mode); });
}
// Like StartEntityAnim, but given a duration in place of a speed. Capturing by reference is fine
// here because OnAnim runs the operation before it returns.
void StartEntityTimedAnim(const char* name, const char* animation, int32_t, int32_t loops, float duration) {
  OnAnim(name, [&](TEntity& e) {
    e.anim.StartTimed(animation, duration, loops);
    e.animFinished = 0;
  });
}
// The animation name is not read: whatever the block is playing stops.
void StopEntityAnim(const char* name, const char*) {
  OnAnim(name, [](TEntity& e) { e.anim.Stop(); });
}
void PauseEntityAnim(const char* name) {
  OnAnim(name, [](TEntity& e) { e.anim.Pause(); });
}
void ResumeEntityAnim(const char* name) {
  OnAnim(name, [](TEntity& e) { e.anim.Resume(); });
}

}  // namespace

void AttachScriptFncEntityAnim() {
  SV_ATTACH_SCRIPT_BODY(LoadEntityAnim);
  SV_ATTACH_SCRIPT_BODY(StartEntityAnim);
  SV_ATTACH_SCRIPT_BODY(SetAnimFinishMode);
  SV_ATTACH_SCRIPT_BODY(StartEntityTimedAnim);
  SV_ATTACH_SCRIPT_BODY(StopEntityAnim);
  SV_ATTACH_SCRIPT_BODY(PauseEntityAnim);
  SV_ATTACH_SCRIPT_BODY(ResumeEntityAnim);
}
