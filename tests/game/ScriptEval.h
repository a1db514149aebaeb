#pragma once
// Lua run in the game's own interpreter, for tests of the script functions in a running game.
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "game/LuaText.h"
#include "script/TScriptManager.h"

namespace gametest {

// Runs the text; a failure is the test's.
inline void RunLua(const std::string& text) {
  lua_State* L = gTScriptManager->State();
  if (luaL_dostring(L, text.c_str()) != LUA_OK) ADD_FAILURE() << text << ": " << lua_tostring(L, -1);
  lua_settop(L, 0);
}

// The value of a Lua expression as a number (0 for nil).
inline float EvalNumber(const std::string& expression) {
  lua_State* L = gTScriptManager->State();
  float value = 0;
  if (luaL_dostring(L, ("return " + expression).c_str()) != LUA_OK) ADD_FAILURE() << expression << ": " << lua_tostring(L, -1);
  else value = static_cast<float>(lua_tonumber(L, -1));
  lua_settop(L, 0);
  return value;
}

// The value of a Lua expression as Lua's tostring gives it ("nil" for nil).
inline std::string EvalText(const std::string& expression) {
  std::string text;
  if (!EvalLuaText(expression, &text)) {
    ADD_FAILURE() << expression << ": " << text;
    return "";
  }
  return text;
}

}  // namespace gametest
