/*
 * Turns engine calls on a script object into Lua calls on its table. Call packs the global name,
 * the method name and up to two integers into a TMethodCall, and the manager's ProtectedCall runs
 * CallMethod with it. No Lua handle is kept, just the name, so an object has meaning only in the
 * interpreter that cloned it.
 */
#include "script/TScriptObject.h"

#include <cstdio>

#include "core/DebugLog.h"
#include "script/ScriptLua.h"
#include "script/TScriptManager.h"

namespace {
struct TMethodCall {
  const char* globalName;
  const char* method;
  int argumentCount;
  int32_t arguments[2];
};

// object.method(object, arguments...), the object taken afresh from its global.
int CallMethod(lua_State* L) {
  auto* call = static_cast<TMethodCall*>(lua_touserdata(L, 1));
  lua_getglobal(L, call->globalName);
  // A missing table raises an error here and a missing method raises one at lua_call. Both come
  // back as a failed status.
  lua_getfield(L, -1, call->method);
  // The stack holds table and method, so -2 is the table, pushed again as self and counted by the
  // + 1 below.
  lua_pushvalue(L, -2);
  for (int i = 0; i < call->argumentCount; ++i) lua_pushnumber(L, static_cast<float>(call->arguments[i]));
  lua_call(L, call->argumentCount + 1, 0);
  return 0;
}
}  // namespace

TScriptObject::TScriptObject(const char* name, int32_t number) : number(number) {
  std::snprintf(className, sizeof className, "%s", name ? name : "");
  std::snprintf(globalName, sizeof globalName, "obj%d", number);
}

bool TScriptObject::Call(const char* method, int argumentCount, int32_t first, int32_t second) {
  if (!gTScriptManager || !gTScriptManager->State()) return false;
  TMethodCall call{globalName, method, argumentCount, {first, second}};
  return gTScriptManager->ProtectedCall(CallMethod, &call) == 0;
}

void TScriptObject::CallWithoutArguments(const char* method) {
  if (!Call(method, 0)) DebugTrace("LUA ERROR : %s.%s()", className, method);
}

void TScriptObject::Update() { CallWithoutArguments("Update"); }
void TScriptObject::Init() { CallWithoutArguments("Init"); }
void TScriptObject::ReInit() { CallWithoutArguments("ReInit"); }
void TScriptObject::Take() { CallWithoutArguments("Take"); }
void TScriptObject::End() { CallWithoutArguments("End"); }
void TScriptObject::Fnc1() { CallWithoutArguments("Fnc1"); }
void TScriptObject::Fnc2() { CallWithoutArguments("Fnc2"); }
void TScriptObject::Fnc3() { CallWithoutArguments("Fnc3"); }
void TScriptObject::KillSfx() { CallWithoutArguments("KillSfx"); }
void TScriptObject::Clock(int32_t parameter) {
  if (!Call("Clock", 1, parameter)) DebugTrace("LUA ERROR : %s.Clock(%d)", className, parameter);
}
void TScriptObject::Popup(int32_t value, int32_t code, const char* method) {
  // A null method name is logged as a failure without entering Lua.
  if (!method || !Call(method, 2, value, code)) DebugTrace("LUA ERROR : %s.Popup(%d , %d)", className, value, code);
}
void TScriptObject::Notify(int32_t code) {
  if (!Call("Notify", 1, code)) DebugTrace("LUA ERROR : %s.Notify(%d)", className, code);
}
