#pragma once
#include <cstdint>

#include "core/TKeyedList.h"

class TEntity;

// Entity names as scripts use them: an entity's own name, or "CURRENT" (the entity whose script
// runs), "SELECTED" (the first selected entity), "Player1" and "PlayerLocal2" (the race's player
// pods). While an open popup's scripts run, names are looked up in the popup first; in the menus
// in the menu interface's entities; during a race in the race's entities only. Null when nothing
// has the name (a null name included).
TEntity* GetEntityByName(const char* name);
// The same in one list of the race (null without a race, except GetObjectByName, which falls
// back to the menu interface's entities). "CURRENT" and "SELECTED" are returned whatever
// their kind.
TEntity* GetPodByName(const char* name);
TEntity* GetTriggerByName(const char* name);
TEntity* GetMissileByName(const char* name);
TEntity* GetBonusByName(const char* name);
TEntity* GetObjectByName(const char* name);

namespace gfx {
class Frame;
}

// The frame effects and sounds follow: a trigger's own frame; otherwise the frame of the named
// atomic of the entity's model, or the model's own frame when no atomic is named. Null when
// there is none.
gfx::Frame* GetEntityFrame(TEntity* entity, const char* atomicName);

// The selection, keyed by the name hash of its entities, in insertion order. It never holds a
// deleted entity and survives interpreter restarts.
extern TKeyedList<TEntity*> gSelectedEntities;
// 1 when added, 0 when an entity of that name is already selected.
int32_t AddSelectedEntity(TEntity* entity);
// Takes the entity out of the selection, when it is the one selected under its name.
void RemoveSelectedEntity(TEntity* entity);

// 1 when the entity matches the group word and every "&"-separated token of tokens
// (TEntity::MatchGroup), or the group word alone when tokens is null or empty.
int32_t IsOkToken(TEntity* entity, const char* group, const char* tokens);
