// Script functions of the trigger volumes: entities tested against them and selections built
// from them, the camera inside one, and the pod inside a bonus.
#include <algorithm>

#include "ai/TPathNode.h"
#include "core/DebugLog.h"
#include "gfx/Frame.h"
#include "gfx/Intersect.h"
#include "gfx/Vector.h"
#include "race/EntitySnapshot.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TEntityTrigger.h"
#include "render/TRenderEngine.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "sfx/TCamera.h"

namespace {

// The kind test is what makes the static_cast valid: the lookup gives a plain TEntity, and only
// one of the trigger kind may be treated as a TEntityTrigger. Callers get null for an unknown name
// and for a wrong kind alike.
TEntityTrigger* TriggerNamed(const char* name) {
  TEntity* entity = GetTriggerByName(name);
  return entity && entity->kind == kEntityTrigger ? static_cast<TEntityTrigger*>(entity) : nullptr;
}

// Accepts an entity of whatever kind, not just a trigger, and stores the value unchecked. A null
// name is printed as an empty text, since printing null through %s is undefined.
int8_t SetOptimTestTrigger(const char* name, int32_t value) {
  TEntity* entity = GetEntityByName(name);
  if (!entity) {
    DebugPrintf("Error in SetOptimTestTrigger(%s): the_entity is NULL !\n", name ? name : "");
    return 0;
  }
  entity->segmentFilter = value;
  return 1;
}

// The entity and the trigger of a test, each logged by the function's name when unknown.
template <class Test>
int8_t TestInTrigger(const char* function, const char* entityName, const char* triggerName, Test test) {
  // The entity is looked up first, so when both names are unknown only the entity is logged. Note
  // the order of the test's arguments: trigger, then entity, the reverse of the script's.
  TEntity* entity = GetEntityByName(entityName);
  if (!entity) {
    DebugPrintf("Error in %s: the_entity is NULL !\n", function);
    return 0;
  }
  TEntityTrigger* trigger = TriggerNamed(triggerName);
  if (!trigger) {
    DebugPrintf("Error in %s: the_trigger is NULL !\n", function);
    return 0;
  }
  return test(*trigger, entity) ? 1 : 0;
}

// Only a result of exactly 1 counts as inside, whereas the entering and leaving tests below accept
// any non-zero result.
int8_t IsEntityInTrigger(const char* entity, const char* trigger) {
  return TestInTrigger("IsEntityInTrigger", entity, trigger,
                       [](TEntityTrigger& t, TEntity* e) { return t.IsEntityIn(e, 0) == 1; });
}
int8_t IsEntityEnterInTrigger(const char* entity, const char* trigger) {
  return TestInTrigger("IsEntityEnterInTrigger", entity, trigger,
                       [](TEntityTrigger& t, TEntity* e) { return t.IsEntityEntering(e) != 0; });
}
int8_t IsEntityLeaveTrigger(const char* entity, const char* trigger) {
  return TestInTrigger("IsEntityLeaveTrigger", entity, trigger,
                       [](TEntityTrigger& t, TEntity* e) { return t.IsEntityLeaving(e) != 0; });
}

// Replaces the selection with the entities of the group (an empty word: all) whose names
// contain the filter and that pass the test; 1 when any was selected.
template <class Test>
int8_t SelectInTrigger(const char* triggerName, const char* group, const char* filter, Test test) {
  // Cleared before the trigger is looked up, so an unknown trigger leaves an empty selection
  // instead of the old one.
  gSelectedEntities.Clear();
  TEntityTrigger* trigger = TriggerNamed(triggerName);
  if (!trigger || !gTEntityManager) {
    DebugPrintf("Error in SelectEntityEnterInTrigger: Can't get the trigger !\n");
    return 0;
  }
  // Null and empty texts are both turned into null, so a script can leave out the group or the
  // filter either way.
  const int32_t groupKind = TEntity::GroupKind(group && *group ? group : nullptr);
  const char* part = filter && *filter ? filter : nullptr;
  int8_t selected = 0;
  for (TEntity* entity : Snapshot(gTEntityManager->entities)) {
    // The trigger is itself in the entity list and must not select itself. Group and filter are
    // checked before the volume test, which therefore runs only on matching entities.
    if (entity == trigger || !entity->MatchGroupKind(groupKind, part)) continue;
    if (test(*trigger, entity) && AddSelectedEntity(entity)) selected = 1;
  }
  return selected;
}

int8_t SelectEntityInTrigger(const char* trigger, const char* group, const char* filter) {
  return SelectInTrigger(trigger, group, filter, [](TEntityTrigger& t, TEntity* e) { return t.IsEntityIn(e, 0) == 1; });
}
int8_t SelectEntityEnterInTrigger(const char* trigger, const char* group, const char* filter) {
  return SelectInTrigger(trigger, group, filter,
                         [](TEntityTrigger& t, TEntity* e) { return t.IsEntityEntering(e) != 0; });
}
int8_t SelectEntityLeaveTrigger(const char* trigger, const char* group, const char* filter) {
  return SelectInTrigger(trigger, group, filter,
                         [](TEntityTrigger& t, TEntity* e) { return t.IsEntityLeaving(e) != 0; });
}

// The text and the pointer after the trigger are taken and not used.
int8_t SelectSelectedEnterInTrigger(const char* triggerName, const char*, void*) {
  // Narrows the existing selection instead of building a new one, so an unknown trigger leaves it
  // untouched.
  TEntityTrigger* trigger = TriggerNamed(triggerName);
  if (!trigger) {
    DebugPrintf("Error in SelectEntityEnterInTrigger: Can't get the trigger !\n");
    return 0;
  }
  int8_t kept = 0;
  // A Snapshot is needed because RemoveSelectedEntity changes the selection during the loop.
  for (TEntity* entity : Snapshot(gSelectedEntities)) {
    // If the trigger is itself selected it stays so, but does not count towards the result.
    if (entity == trigger) continue;
    if (trigger->IsEntityEntering(entity)) {
      kept = 1;
    } else {
      RemoveSelectedEntity(entity);
    }
  }
  return kept;
}

// Only an unknown trigger is logged. A missing engine, camera or frame quietly gives 0.
int8_t IsCameraInTrigger(const char* triggerName) {
  TEntityTrigger* trigger = TriggerNamed(triggerName);
  if (!trigger) {
    DebugPrintf("Error in IsCameraInTrigger: the_trigger is NULL !\n");
    return 0;
  }
  TCamera* camera = gTRenderEngine ? gTRenderEngine->raceCamera : nullptr;
  gfx::Frame* frame = camera ? camera->GetFrame() : nullptr;
  return frame && trigger->IsVertexIn(frame->GetLTM().pos) ? 1 : 0;
}

// Both in known track segments that differ.
bool InOtherSegments(const TEntity* a, const TEntity* b) {
  // A missing path node or segment on either side gives false, so a pod whose place on the track
  // is unknown is still tested.
  const TPathNode* na = a->nearestPathNode;
  const TPathNode* nb = b->nearestPathNode;
  return na && nb && na->segment && nb->segment && na->segment != nb->segment;
}

// Selects at most one pod, the first that touches the bonus. A bonus that is unknown or has no
// sphere is refused before the selection is cleared, so it survives those errors.
int8_t SelectPodInBonus(const char* bonusName, const char*) {
  TEntity* bonus = GetBonusByName(bonusName);
  if (!bonus) {
    DebugPrintf("Error in SelectPodInBonus: can't find the_bonus %s!\n", bonusName ? bonusName : "");
    return 0;
  }
  if (!bonus->boundingSphere) {
    DebugPrintf("Error in SelectPodInBonus boundingSphere is NULL for %s !\n", bonusName);
    return 0;
  }
  gSelectedEntities.Clear();
  if (!gTEntityManager) return 0;
  // A copy, so that moving the centre to the bonus's position leaves its own sphere unchanged.
  gfx::Sphere sphere = *bonus->boundingSphere;
  sphere.center = bonus->position[0];
  for (TEntity* pod : Snapshot(gTEntityManager->pods)) {
    if (InOtherSegments(bonus, pod)) continue;
    gfx::BBox box{};
    // Half the larger of the x and y extents; z is not considered. A box 4 by 2 gives 2, so a
    // bonus of radius 3 is tested with 5. Without a box the bonus radius stands alone.
    float half = 0;
    if (pod->ComputeBoundingBox(&box))
      half = 0.5f * std::max(box.sup.x - box.inf.x, box.sup.y - box.inf.y);
    gfx::Sphere reach = sphere;
    reach.radius += half;
    float t = 0;
    // Adds pods whose two positions both lie outside the sphere while the line through them meets
    // it: at reach 5, positions 8 away on opposite sides fail both distance tests below.
    const bool crossed = gfx::IntersectLineSphere(pod->position[0], pod->position[1], reach, t) && t >= 0;
    if (gfx::Distance(sphere.center, pod->position[0]) <= reach.radius ||
        gfx::Distance(sphere.center, pod->position[1]) <= reach.radius || crossed) {
      AddSelectedEntity(pod);
      return 1;
    }
  }
  return 0;
}

}  // namespace

// The sole external entry of this file; a new script function has to be listed here as well.
void AttachScriptFncTriggers() {
  SV_ATTACH_SCRIPT_BODY(SetOptimTestTrigger);
  SV_ATTACH_SCRIPT_BODY(IsEntityInTrigger);
  SV_ATTACH_SCRIPT_BODY(IsEntityEnterInTrigger);
  SV_ATTACH_SCRIPT_BODY(IsEntityLeaveTrigger);
  SV_ATTACH_SCRIPT_BODY(SelectEntityInTrigger);
  SV_ATTACH_SCRIPT_BODY(SelectEntityEnterInTrigger);
  SV_ATTACH_SCRIPT_BODY(SelectEntityLeaveTrigger);
  SV_ATTACH_SCRIPT_BODY(SelectSelectedEnterInTrigger);
  SV_ATTACH_SCRIPT_BODY(IsCameraInTrigger);
  SV_ATTACH_SCRIPT_BODY(SelectPodInBonus);
}
