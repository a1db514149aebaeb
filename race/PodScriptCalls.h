#pragma once
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "script/TScriptManager.h"
#include "script/TScriptObject.h"

// CURRENT of the race's manager is the entity while the scope lives, and is put back afterwards.
class TRaceCurrentScope {
 public:
  explicit TRaceCurrentScope(TEntity* entity) {
    if (gTEntityManager) saved_ = gTEntityManager->current, gTEntityManager->current = entity;
  }
  ~TRaceCurrentScope() {
    if (gTEntityManager) gTEntityManager->current = saved_;
  }
  TRaceCurrentScope(const TRaceCurrentScope&) = delete;
  TRaceCurrentScope& operator=(const TRaceCurrentScope&) = delete;

 private:
  TEntity* saved_ = nullptr;
};

// A script object lives only as long as the interpreter that made it.
inline bool IsLiveScript(const TScriptObject* script) {
  return script && gTScriptManager && gTScriptManager->Owns(script);
}

// The entity's script hears the code through its Notify, when it has a live script.
inline void ScriptNotify(const TEntity& entity, int32_t code) {
  if (IsLiveScript(entity.scriptObject)) entity.scriptObject->Notify(code);
}
