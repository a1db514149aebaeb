// Every registered script function called in a running race with a nil, a wrong-typed, an
// out-of-range or an infinite argument, or one that is no number: each call ends in its error or
// in nothing, and the race runs on.
#include <gtest/gtest.h>

#include <cmath>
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

bool Registered(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  const bool found = lua_isfunction(L, -1);
  lua_pop(L, 1);
  return found;
}

class ScriptApiSweep : public gametest::DemoRace {
 protected:
  // In a started race, makes the calls of each registered function that takes arguments, then
  // one frame: the race must run on with the same interpreter.
  template <class Calls>
  void SweepRunningRace(Calls calls) {
    StartDemoRace();
    Go();
    lua_State* L = gTScriptManager->State();
    for (const TScriptApiRow& row : kScriptApiRows) {
      if (row.paramCount == 0 || !Registered(L, row.name)) continue;
      SCOPED_TRACE(row.name);
      calls(L, row);
      Frames(1);
      ASSERT_NE(gTrack, nullptr) << "the race ended";
      ASSERT_GE(gGameState, 2) << "the race ended";
      ASSERT_EQ(gTScriptManager->State(), L);
    }
  }
};

// What one argument position receives in a call.
enum class TArg { Valid, Nil, Table, Low, High, NotANumber, PlusInfinity, MinusInfinity };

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
  } else if (arg == TArg::NotANumber) {
    lua_pushnumber(L, NAN);
  } else if (arg == TArg::PlusInfinity) {
    lua_pushnumber(L, INFINITY);
  } else if (arg == TArg::MinusInfinity) {
    lua_pushnumber(L, -INFINITY);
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
  ASSERT_EQ(kScriptApiCount, 738);
  for (const TScriptApiRow& row : kScriptApiRows) EXPECT_TRUE(Registered(L, row.name)) << row.name << " has no body";
  EXPECT_EQ(RegisteredCount(L), kScriptApiCount);
}

TEST_F(ScriptApiSweep, NilAndWrongTypedArgumentsLeaveTheRaceRunning) {
  SweepRunningRace([](lua_State* L, const TScriptApiRow& row) {
    Call(L, row, -1, TArg::Nil);
    Call(L, row, -1, TArg::Table);
    for (int i = 0; i < row.paramCount; ++i) {
      if (row.params[i] == TScriptType::String || row.params[i] == TScriptType::Userdata) Call(L, row, i, TArg::Nil);
      else Call(L, row, i, TArg::Table);
    }
  });
}

bool IsNumber(TScriptType type) { return type == TScriptType::Int || type == TScriptType::Float; }

TEST_F(ScriptApiSweep, NumbersAtTheEndsOfTheirRangeLeaveTheRaceRunning) {
  SweepRunningRace([](lua_State* L, const TScriptApiRow& row) {
    bool numbers = false;
    for (int i = 0; i < row.paramCount; ++i) numbers |= IsNumber(row.params[i]);
    if (!numbers) return;
    Call(L, row, -1, TArg::Low);
    Call(L, row, -1, TArg::High);
  });
}

// What a script computes from 0/0 or 1/0, one argument at a time so that no check of another
// argument stops the call first.
TEST_F(ScriptApiSweep, NumbersThatAreNoNumberOrInfiniteLeaveTheRaceRunning) {
  SweepRunningRace([](lua_State* L, const TScriptApiRow& row) {
    for (int i = 0; i < row.paramCount; ++i) {
      if (!IsNumber(row.params[i])) continue;
      for (TArg arg : {TArg::NotANumber, TArg::PlusInfinity, TArg::MinusInfinity}) Call(L, row, i, arg);
    }
  });
}

}  // namespace
