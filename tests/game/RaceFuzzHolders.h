/*
 * Collects the addresses in the entity manager's main list into a set, then walks the other
 * holders and reports each pointer that is not in it. A null pointer means an empty holder and
 * passes. The main walk hands its set to the effects' check, so both judge against the same
 * moment. The entity manager, track, script manager and render engine must exist, while the sound,
 * text, effect, in-game display and menu objects may be null. Failures are non-fatal, so one call
 * can report several stale holders.
 */
#pragma once
// What the randomised race checks after each of its frames: every list of the race's entity
// manager, and everything else that holds entities of the race, names only entities of the race.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "physics/TPhyMissile.h"
#include "race/TEntityManager.h"
#include "race/TEntityMissile.h"
#include "race/TEntityPod.h"
#include "race/TEvent.h"
#include "race/TEventAlternateCollision.h"
#include "race/TEventFallingObjects.h"
#include "race/TEventForceField.h"
#include "race/TEventJump.h"
#include "race/TEventJumper.h"
#include "race/TEventPichnette.h"
#include "race/TEventRotativeObject.h"
#include "race/TEventTranslation.h"
#include "race/TPodModule.h"
#include "race/TTrack.h"
#include "render/TRenderEngine.h"
#include "script/EntityNames.h"
#include "script/TScriptManager.h"
#include "sfx/TCamera.h"
#include "sfx/TSFX.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_Arrow.h"
#include "sfx/TSFX_Damages.h"
#include "sfx/TSFX_PodLight.h"
#include "sfx/TSFX_Shadow.h"
#include "sound/TSoundManager.h"

namespace gametest {

// Every effect in use follows only entities of the race; one that let go of an entity that
// went is disabled for good and found by no name.
inline void ExpectEffectsOfLiveEntities(const std::set<const TEntity*>& live) {
  if (!gTSFXManager) return;
  const auto check = [&](const TSFX* effect) {
    // A disabled effect may stay in the list; it is skipped before its parent or followed entity
    // is looked at.
    if (!effect || !effect->enabled) return;
    const std::string holder = "the effect " + effect->name;
    // The parent is a model and not an entity, so it cannot be looked up in the set: the live
    // entities are asked in turn whether it is theirs.
    if (const gfx::Clump* parent = effect->GetParentClump())
      if (std::none_of(live.begin(), live.end(), [&](const TEntity* e) { return e->HasClump(parent); }))
        ADD_FAILURE() << holder << " hangs on a model of no entity of the race";
    // Stays null for an effect of none of the four types below, which then passes: only its parent
    // model was checked.
    const TEntity* followed = nullptr;
    if (auto* shadow = dynamic_cast<const TSFX_Shadow*>(effect)) followed = shadow->pod;
    if (auto* arrow = dynamic_cast<const TSFX_Arrow*>(effect)) followed = arrow->pod;
    if (auto* light = dynamic_cast<const TSFX_PodLight*>(effect)) followed = light->entity;
    if (auto* damages = dynamic_cast<const TSFX_Damages*>(effect)) followed = damages->pod;
    if (followed && !live.count(followed)) ADD_FAILURE() << holder << " follows an entity that is not in the race";
  };
  for (auto* n = gTSFXManager->effects.head; n; n = n->next) {
    check(n->value);
    // The lookup must return this very object. If two enabled effects shared a name, it could
    // return only one of them, and the other would be reported here.
    if (n->value && n->value->enabled && gTSFXManager->FindSFX(n->value->name.c_str()) != n->value)
      ADD_FAILURE() << "the effect " << n->value->name << " is in use under a name that does not find it";
  }
  // The shadows also sit in an array of their own, which gets the holder check but not the lookup
  // by name.
  for (uint32_t i = 0; i < gTSFXManager->shadowCount; ++i) check(gTSFXManager->shadows[i]);
}

// Every list of the race's entity manager, and everything else that holds entities of the race,
// names only entities of the race.
inline void ExpectOnlyLiveEntities(const std::string& when) {
  // Puts the caller's text, such as "after frame 12", on each failure below, those of the effects'
  // check included.
  SCOPED_TRACE(when);
  TEntityManager& manager = *gTEntityManager;
  std::set<const TEntity*> live;
  for (auto* n = manager.entities.head; n; n = n->next) live.insert(n->value);
  // Compares addresses only and does not read the entity, so a pointer to a freed one can be
  // passed in and reported.
  auto expectLive = [&](const TEntity* entity, const std::string& holder) {
    if (entity && !live.count(entity)) ADD_FAILURE() << holder << " holds an entity that is not in the race";
  };
  // Each list accepts two kinds. A list with a single kind repeats it, so that one test serves
  // them all; only the objects' list really takes two, objects and interface entities.
  const struct {
    const char* name;
    const TKeyedList<TEntity*>& list;
    int kinds[2];
  } lists[] = {{"pods", manager.pods, {kEntityPod, kEntityPod}},
               {"objects", manager.objects, {kEntityObject, kEntityInterface}},
               {"triggers", manager.triggers, {kEntityTrigger, kEntityTrigger}},
               {"bonuses", manager.bonuses, {kEntityBonus, kEntityBonus}},
               {"missiles", manager.missiles, {kEntityMissile, kEntityMissile}}};
  for (const auto& list : lists)
    for (auto* n = list.list.head; n; n = n->next) {
      expectLive(n->value, list.name);
      if (n->value->kind != list.kinds[0] && n->value->kind != list.kinds[1])
        ADD_FAILURE() << n->value->name << " of kind " << int(n->value->kind) << " in the " << list.name;
    }
  for (const TEntity* special : {manager.current, manager.player1, manager.playerLocal2, manager.bonusUser})
    expectLive(special, "the manager's special entities");
  // Taken once and used twice: to test the event that an entity points to, and at the end to walk
  // what the events hold.
  const std::vector<TEvent*> events = RegisteredEvents();
  for (auto* n = manager.entities.head; n; n = n->next) {
    const TEntity& e = *n->value;
    // Being in the main list is not enough: the entity must also be unmarked as deleted and name
    // this manager as its own. Either breach gives the same message.
    if (e.deleted || e.manager != &manager) ADD_FAILURE() << e.name << " is listed but deleted";
    expectLive(e.lastEntityHit, e.name + "'s last entity hit");
    expectLive(e.lastAttacker, e.name + "'s last attacker");
    // The event is searched for by address among the registered ones, so one already freed is
    // reported without being read.
    if (e.event && std::find(events.begin(), events.end(), e.event) == events.end())
      ADD_FAILURE() << e.name << " holds an event that is not registered";
    if (e.kind == kEntityPod) {
      const auto& pod = static_cast<const TEntityPod&>(e);
      // The stock index is that of the last bonus, -1 when there is none, hence "<=": at 0 the
      // loop checks one bonus, at -1 none. The used bonuses have a count, hence "<" on the next
      // line.
      for (int32_t i = 0; i <= pod.bonusStockIndex; ++i) expectLive(pod.bonusStock[i], e.name + "'s bonus stock");
      for (int32_t i = 0; i < pod.usedBonusCount; ++i) expectLive(pod.usedBonuses[i].bonus, e.name + "'s used bonus");
      expectLive(pod.malus.bonus, e.name + "'s malus");
      // A module slot may be empty. A filled one must point back to the pod that holds it.
      for (const TPodModule* module : pod.modules)
        if (module && module->pod != &pod) ADD_FAILURE() << e.name << "'s module belongs to another pod";
    }
    if (e.kind == kEntityMissile)
      if (const TPhyMissile* body = static_cast<const TEntityMissile&>(e).GetPhyMissile()) {
        expectLive(body->owner, e.name + "'s owner");
        expectLive(body->target, e.name + "'s target");
        for (const auto& hit : body->atomicHits) expectLive(hit.entity, e.name + "'s atomics to hit");
      }
  }
  if (gCurrentModule) expectLive(gCurrentModule->pod, "the current module");
  expectLive(gTrack->background, "the track's background");
  for (auto* n = gTrack->checkpoints.head; n; n = n->next) expectLive(n->value, "the track's checkpoints");
  for (const TList<TEntity*>* zones : {&gTrack->finishTriggers, &gTrack->smokeZones, &gTrack->mineZones})
    for (auto* n = zones->head; n; n = n->next) expectLive(n->value, "the track's zones");
  // A list of lists: the outer nodes hold the pools, the inner ones their missiles. A pooled
  // missile must therefore still be in the manager's main list.
  for (auto* pool = gTrack->missilePools.head; pool; pool = pool->next)
    for (auto* n = pool->value->head; n; n = n->next) expectLive(n->value, "the track's missile pools");
  if (gTInterfaceGame)
    for (const TEntity* held :
         {gTInterfaceGame->pod, gTInterfaceGame->respawnPod, gTInterfaceGame->flagHolder, gTInterfaceGame->previousPod})
      expectLive(held, "the in-game display");
  if (const TCamera* camera = gTRenderEngine->raceCamera)
    for (const TEntity* held : {camera->target, camera->scriptedFrom, camera->scriptedLookAt})
      expectLive(held, "the race camera");
  for (auto* n = gSelectedEntities.head; n; n = n->next) expectLive(n->value, "the selection");
  if (gTText)
    for (const TList<TTextRecord>* queue : {&gTText->queue, &gTText->popupQueue})
      for (auto* n = queue->head; n; n = n->next) expectLive(n->value.entity, "the texts");
  // The script clocks, the effects, the sounds, the computer pods' driving, the modules, the
  // progress bars and the popup's opener.
  for (auto* n = gTScriptManager->Clocks().head; n; n = n->next) {
    expectLive(n->value->entity, "a script clock");
    // A clock holds two things that can go separately, its entity and its script object, so the
    // script manager is asked about the second.
    if (!gTScriptManager->Owns(n->value->scriptObject)) ADD_FAILURE() << "a script clock has a freed script object";
  }
  ExpectEffectsOfLiveEntities(live);
  if (gTSoundManager)
    for (const TEntity* entity : gTSoundManager->HeldEntities()) expectLive(entity, "the sounds");
  for (auto* n = manager.pods.head; n; n = n->next) {
    const auto& pod = static_cast<const TEntityPod&>(*n->value);
    const TPodDriving& d = pod.driving;
    const std::string holder = pod.name + "'s driving";
    // Naming the element type lets pointers to different entity classes stand in one list, which a
    // deduced list would refuse.
    for (const TEntity* held :
         std::initializer_list<const TEntity*>{d.podAhead, d.podBehind, d.aheadCandidate, d.mineAhead, d.targetEntity})
      expectLive(held, holder);
    for (const TEntity* bonus : d.bonusTargets) expectLive(bonus, holder + "'s bonus targets");
    for (const TPodModule* module : pod.modules)
      if (module && module->retired) ADD_FAILURE() << pod.name << " holds a retired module in a slot";
  }
  if (gTInterfaceMenu) {
    // A bar may stand over an entity of the interface or of the popup.
    std::set<const TEntity*> menus;
    // Either manager may be null, and its loop then makes no turn.
    for (const TEntityManager* other : {gTInterfaceMenu->interfaceManager, gTInterfaceMenu->popupManager})
      for (auto* n = other ? other->entities.head : nullptr; n; n = n->next) menus.insert(n->value);
    // Wider than the check used for the race's own holders: an entity of the race, the interface
    // or the popup will do.
    const auto expectHeld = [&](const TEntity* entity, const std::string& holder) {
      if (entity && !live.count(entity) && !menus.count(entity))
        ADD_FAILURE() << holder << " holds an entity that is gone";
    };
    for (auto* n = gTInterfaceMenu->progressBars.head; n; n = n->next) expectHeld(n->value.entity, "a progress bar");
    // The opener is tested only when the popup was called from this race's manager; one from
    // another manager would rightly be missing from the set.
    if (gTInterfaceMenu->popupCallerManager == &manager) expectLive(gTInterfaceMenu->popupCaller, "the popup's opener");
  }
  for (const TEvent* event : events) {
    const std::string holder = "the event " + event->name;
    expectLive(event->owner, holder);
    // Gathers what the event holds, by its type, for one check at the end. For an event of a type
    // not named below it stays empty, and only the owner is checked.
    std::vector<const TEntity*> held;
    if (auto* e = dynamic_cast<const TEventAlternateCollision*>(event)) {
      held.insert(held.end(), e->entities.begin(), e->entities.end());
      held.insert(held.end(), e->twins.begin(), e->twins.end());
    } else if (auto* e = dynamic_cast<const TEventForceField*>(event)) {
      held.insert(held.end(), e->entities.begin(), e->entities.end());
    } else if (auto* e = dynamic_cast<const TEventJump*>(event)) {
      held = {e->restartTrigger, e->restartTriggerIA};
      held.insert(held.end(), e->pods.begin(), e->pods.end());
    } else if (auto* e = dynamic_cast<const TEventJumper*>(event)) {
      for (const auto& c : e->carried) held.push_back(c.entity);
    } else if (auto* e = dynamic_cast<const TEventFallingObjects*>(event)) {
      held = {e->objectTemplate, e->markerTemplate};
      // Either half of a record may be null, as when a falling copy has been deleted, and then
      // passes.
      for (const auto& r : e->records) held.insert(held.end(), {r.object, r.marker});
    } else if (auto* e = dynamic_cast<const TEventPichnette*>(event)) {
      for (const auto& r : e->records) held.insert(held.end(), {r.entity, r.reference});
    } else if (auto* e = dynamic_cast<const TEventRotativeObject*>(event)) {
      for (const auto& o : e->objects) held.push_back(o.entity);
    } else if (auto* e = dynamic_cast<const TEventTranslation*>(event)) {
      for (const auto& o : e->objects) held.push_back(o.entity);
    }
    for (const TEntity* entity : held) expectLive(entity, holder);
  }
}

}  // namespace gametest
