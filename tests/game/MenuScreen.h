#pragma once
// The menu screen that the game shows, as the tests reach it.
#include <string>

#include "frontend/TInterfaceMenu.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "script/TScriptObject.h"

namespace gametest {

// The Lua object of the menu screen's script, as an expression ("nil" when there is none).
inline std::string MenuScreenObject() {
  if (!gTInterfaceMenu || !gTInterfaceMenu->interfaceManager) return "nil";
  for (auto* n = gTInterfaceMenu->interfaceManager->entities.head; n; n = n->next)
    if (n->value->scriptObject) return n->value->scriptObject->globalName;
  return "nil";
}

}  // namespace gametest
