#pragma once
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
}

#include "script/TScriptManager.h"

namespace testsupport {

// Runs the Lua text in the script host; the value of the global "result" as text afterwards
// ("nil" when it has none).
inline std::string LuaResult(const std::string& text) {
  lua_State* L = gTScriptManager->State();
  EXPECT_EQ(luaL_dostring(L, ("result = nil\n" + text).c_str()), 0) << lua_tostring(L, -1);
  lua_getglobal(L, "result");
  const char* value = lua_tostring(L, -1);
  std::string result = value ? value : "nil";
  lua_pop(L, 1);
  return result;
}

}  // namespace testsupport
