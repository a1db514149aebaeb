#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "frontend/TInterfaceMenu.h"
#include "race/TEntityManager.h"
#include "race/TTrack.h"
#include "script/EntityNames.h"
#include "script/TScriptManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace scripttest {

// A game folder of its own, the debug log captured, and the script host started on demand;
// every global the host touches is cleared afterwards.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { cd.emplace(dir.Path()); }
  void TearDown() override {
    delete gTScriptManager;
    gTScriptManager = nullptr;
    delete gTEntityManager;
    gTEntityManager = nullptr;
    gTrack = nullptr;
    gTInterfaceMenu = nullptr;
    gSelectedEntities.Clear();
    cd.reset();
  }

  void WriteScript(const std::string& relative, const std::string& text) { dir.Write(relative, text); }

  // Starts the host with the given start-up scripts (none when empty).
  void StartHost(const std::string& global = "", const std::string& full = "") {
    if (!global.empty()) WriteScript("SCRIPTS/Global.lua", global);
    if (!full.empty()) WriteScript("SCRIPTS/Full_scripts.lua", full);
    gTScriptManager = new TScriptManager;
  }

  lua_State* L() const { return gTScriptManager->State(); }

  // Runs Lua text directly; the error message, or empty on success.
  std::string Run(const std::string& text) {
    const int top = lua_gettop(L());
    std::string error;
    if (luaL_loadstring(L(), text.c_str()) != LUA_OK || lua_pcall(L(), 0, 0, 0) != LUA_OK)
      error = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "?";
    lua_settop(L(), top);
    return error;
  }

  // The value of a Lua expression, as Lua's tostring gives it ("nil" for nil).
  std::string Eval(const std::string& expression) {
    const std::string error = Run("__result = tostring(" + expression + ")");
    if (!error.empty()) return "error: " + error;
    lua_getglobal(L(), "__result");
    std::string value = lua_tostring(L(), -1);
    lua_pop(L(), 1);
    return value;
  }

  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& line : log.Lines())
      if (line == text) ++n;
    return n;
  }

  testsupport::TempDir dir;
  std::optional<testsupport::ScopedCurrentDir> cd;
  testsupport::LogCapture log;
};

}  // namespace scripttest
