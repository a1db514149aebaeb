// Every registered script function called in a running race with a nil, a wrong-typed or an
// out-of-range argument: each call ends in its error or in nothing, and the race runs on.
#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <string>

extern "C" {
#include <lua.h>
}

#include "game/DemoRaceFixture.h"
#include "script/ScriptApiTable.h"
#include "core/GameState.h"
#include "script/TScriptManager.h"

namespace {

using ScriptApiSweep = gametest::DemoRace;

bool Registered(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  const bool found = lua_isfunction(L, -1);
  lua_pop(L, 1);
  return found;
}

// What one argument position receives in a call.
enum class TArg { Valid, Nil, Table, Low, High };

void PushArg(lua_State* L, TScriptType type, TArg arg) {
  switch (arg) {
    case TArg::Nil: lua_pushnil(L); return;
    case TArg::Table: lua_newtable(L); return;
    default: break;
  }
  if (type == TScriptType::String) {
    lua_pushstring(L, "Player2");
  } else if (type == TScriptType::Userdata) {
    lua_pushnil(L);
  } else if (arg == TArg::Low) {
    lua_pushnumber(L, type == TScriptType::Int ? -2147483648.0 : -1e30);
  } else if (arg == TArg::High) {
    lua_pushnumber(L, type == TScriptType::Int ? 2147483647.0 : 1e30);
  } else {
    lua_pushnumber(L, 1);
  }
}

// Calls the function with the given argument at one position (every position when -1) and
// valid ones elsewhere; the Lua error, if any, is dropped.
void Call(lua_State* L, const TScriptApiRow& row, int position, TArg arg) {
  const int top = lua_gettop(L);
  lua_getglobal(L, row.name);
  for (int i = 0; i < row.paramCount; ++i)
    PushArg(L, row.params[i], position < 0 || position == i ? arg : TArg::Valid);
  try {
    lua_pcall(L, row.paramCount, LUA_MULTRET, 0);
  } catch (const std::exception& e) {
    ADD_FAILURE() << row.name << " argument " << position + 1 << ": " << e.what();
  }
  lua_settop(L, top);
}

int RegisteredCount(lua_State* L) {
  int n = 0;
  for (const TScriptApiRow& row : kScriptApiRows) n += Registered(L, row.name);
  return n;
}

TEST_F(ScriptApiSweep, EveryFunctionOfTheApiIsRegisteredWithABody) {
  StartDemoRace();
  lua_State* L = gTScriptManager->State();
  ASSERT_EQ(kScriptApiCount, 728);
  for (const TScriptApiRow& row : kScriptApiRows) EXPECT_TRUE(Registered(L, row.name)) << row.name << " has no body";
  EXPECT_EQ(RegisteredCount(L), kScriptApiCount);
}

TEST_F(ScriptApiSweep, NilAndWrongTypedArgumentsLeaveTheRaceRunning) {
  StartDemoRace();
  Go();
  lua_State* L = gTScriptManager->State();
  for (const TScriptApiRow& row : kScriptApiRows) {
    if (row.paramCount == 0 || !Registered(L, row.name)) continue;
    SCOPED_TRACE(row.name);
    Call(L, row, -1, TArg::Nil);
    Call(L, row, -1, TArg::Table);
    for (int i = 0; i < row.paramCount; ++i) {
      if (row.params[i] == TScriptType::String || row.params[i] == TScriptType::Userdata) Call(L, row, i, TArg::Nil);
      else Call(L, row, i, TArg::Table);
    }
    Frames(1);
    ASSERT_NE(gTrack, nullptr) << "the race ended";
    ASSERT_GE(gGameState, 2) << "the race ended";
    ASSERT_EQ(gTScriptManager->State(), L);
  }
}

TEST_F(ScriptApiSweep, NumbersAtTheEndsOfTheirRangeLeaveTheRaceRunning) {
  StartDemoRace();
  Go();
  lua_State* L = gTScriptManager->State();
  for (const TScriptApiRow& row : kScriptApiRows) {
    if (row.paramCount == 0 || !Registered(L, row.name)) continue;
    bool numbers = false;
    for (int i = 0; i < row.paramCount; ++i)
      numbers |= row.params[i] == TScriptType::Int || row.params[i] == TScriptType::Float;
    if (!numbers) continue;
    SCOPED_TRACE(row.name);
    Call(L, row, -1, TArg::Low);
    Call(L, row, -1, TArg::High);
    Frames(1);
    ASSERT_NE(gTrack, nullptr) << "the race ended";
    ASSERT_GE(gGameState, 2) << "the race ended";
  }
}

}  // namespace
