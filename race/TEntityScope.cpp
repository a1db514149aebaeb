/*
 * Passes a code on to an entity's script only after the running script manager confirms that it
 * owns the script object.
 */
#include "race/TEntityScope.h"

#include "race/TEntity.h"
#include "script/TScriptManager.h"
#include "script/TScriptObject.h"

TScriptObject* LiveScriptObject(const TEntity& entity) {
  return gTScriptManager && gTScriptManager->Owns(entity.scriptObject) ? entity.scriptObject : nullptr;
}

void ScriptNotify(const TEntity& entity, int32_t code) {
  if (TScriptObject* script = LiveScriptObject(entity)) script->Notify(code);
}
