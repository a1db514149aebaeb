#pragma once
// A Lua expression evaluated in the game's own interpreter, as text: for tests and for the node
// programs of the LAN tests, which report failures as lines of their own.
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "script/TScriptManager.h"

namespace gametest {

// True with Lua's tostring of the value in *text ("nil" for nil); false with the error in *text.
inline bool EvalLuaText(const std::string& expression, std::string* text) {
  lua_State* L = gTScriptManager->State();
  const bool ok = luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) == LUA_OK;
  const char* value = lua_tostring(L, -1);
  *text = value ? value : "";
  lua_settop(L, 0);
  return ok;
}

}  // namespace gametest
