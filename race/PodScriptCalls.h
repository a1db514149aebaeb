#pragma once
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "script/TScriptManager.h"
#include "script/TScriptObject.h"

// CURRENT of the manager (the race's unless another is given) is the entity while the scope
// lives, and is put back afterwards unless a script run meanwhile has deleted the entity it was:
// CURRENT then names nothing, as it does when the current entity itself is deleted.
class TRaceCurrentScope {
 public:
  explicit TRaceCurrentScope(TEntity* entity, TEntityManager* manager = gTEntityManager) : manager_(manager) {
    if (manager_) saved_ = manager_->current, manager_->current = entity;
  }
  ~TRaceCurrentScope() {
    if (manager_) manager_->current = manager_->Holds(saved_) ? saved_ : nullptr;
  }
  TRaceCurrentScope(const TRaceCurrentScope&) = delete;
  TRaceCurrentScope& operator=(const TRaceCurrentScope&) = delete;

 private:
  TEntityManager* manager_;
  TEntity* saved_ = nullptr;
};

// A script object lives only as long as the interpreter that made it.
inline bool IsLiveScript(const TScriptObject* script) {
  return script && gTScriptManager && gTScriptManager->Owns(script);
}

// The entity's script hears the code through its Notify, when it has a live script and is still
// in the game: an earlier script of the same message may have deleted it.
inline void ScriptNotify(const TEntity& entity, int32_t code) {
  if (!entity.deleted && IsLiveScript(entity.scriptObject)) entity.scriptObject->Notify(code);
}
