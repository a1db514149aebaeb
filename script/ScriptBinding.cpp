/*
 * Holds the table of attached script bodies and the conversions between Lua values and C++ types.
 * Attaching fills a slot of gBodies, and registering walks the table and publishes the filled
 * slots as Lua globals. At call time a wrapper runs CheckArguments first, then the Arg functions,
 * the body and one Push function. The Arg functions rely on that check and do not test types
 * again. Numbers pass through 32-bit floats in both directions.
 */
#include "script/ScriptBinding.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include <tolua.h>

#include "core/SaturatedCast.h"
#include "script/ScriptBodies.h"
#include "script/ScriptLua.h"

namespace {
// One slot per API row, indexed by kScriptApi_ numbers; null means no body is attached.
TScriptWrapper gBodies[kScriptApiCount];

// The families attach their bodies before anything else is attached or registered, so that a
// body attached later (a test's) takes precedence.
void EnsureFamiliesAttached() {
  static bool attached = false;
  if (attached) return;
  // Set before the call, because the families attach through AttachScriptBody, which comes back
  // here; setting it afterwards would recurse without end.
  attached = true;
  AttachScriptBodies();
}

bool Accepts(lua_State* L, int position, TScriptType type) {
  switch (lua_type(L, position)) {
    case LUA_TNONE: return false;
    // Nil passes for strings and userdata, so a body must expect a null pointer there.
    case LUA_TNIL: return type == TScriptType::String || type == TScriptType::Userdata;
    case LUA_TNUMBER: return type == TScriptType::String || type == TScriptType::Int || type == TScriptType::Float;
    case LUA_TSTRING:
      return type == TScriptType::String ||
             ((type == TScriptType::Int || type == TScriptType::Float) && lua_isnumber(L, position));
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA: return type == TScriptType::Userdata;
    default: return false;
  }
}

const char* FoundTypeName(lua_State* L, int position) {
  switch (lua_type(L, position)) {
    case LUA_TNONE: return "[no object]";
    case LUA_TNIL: return "nil";
    case LUA_TNUMBER: return "number";
    case LUA_TSTRING: return "string";
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA: return "userdata";
    case LUA_TTABLE: return "table";
    case LUA_TFUNCTION: return lua_iscfunction(L, position) ? "cfunction" : "function";
    case LUA_TBOOLEAN: return "boolean";
    default: return "thread";
  }
}

const char* ExpectedTypeName(TScriptType type) {
  switch (type) {
    case TScriptType::String: return "string";
    case TScriptType::Userdata: return "userdata";
    default: return "number";
  }
}

[[noreturn]] void RaiseArgumentError(lua_State* L, const char* function, int position, const char* expected) {
  char message[256];
  std::snprintf(message, sizeof message, "error in function '%s'.\n     argument #%d is '%s'; '%s' expected.\n",
                function, position, FoundTypeName(L, position), expected);
  // Lua copies the text, so the local buffer may vanish when lua_error jumps out.
  lua_pushstring(L, message);
  lua_error(L);
  __builtin_unreachable();
}

// Script numbers cross into the engine as 32-bit floats.
float ToFloat(lua_Number n) {
  // Converting a double beyond float range is undefined in C++, so such values become infinities
  // first: 1e39 gives INFINITY. NaN is tested apart because it fails both comparisons.
  if (std::isnan(n)) return NAN;
  if (n > FLT_MAX) return INFINITY;
  if (n < -FLT_MAX) return -INFINITY;
  return static_cast<float>(n);
}

}  // namespace

TScriptWrapper AttachScriptBody(int index, TScriptWrapper wrapper) {
  EnsureFamiliesAttached();
  TScriptWrapper previous = gBodies[index];
  gBodies[index] = wrapper;
  return previous;
}

int RegisterScriptFunctions(lua_State* L) {
  EnsureFamiliesAttached();
  tolua_open(L);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  // Rows without a body are skipped, so their names stay undefined in the interpreter.
  for (int i = 0; i < kScriptApiCount; ++i)
    if (gBodies[i]) tolua_function(L, kScriptApiRows[i].name, gBodies[i]);
  tolua_endmodule(L);
  return 1;
}

// Clears the globals only; gBodies keeps its wrappers, so registering again works.
void UnregisterScriptFunctions(lua_State* L) {
  for (const TScriptApiRow& row : kScriptApiRows) {
    lua_pushnil(L);
    lua_setglobal(L, row.name);
  }
}

namespace script_binding {

void CheckArguments(lua_State* L, const TScriptApiRow& row) {
  for (int i = 1; i <= row.paramCount; ++i)
    if (!Accepts(L, i, row.params[i - 1])) RaiseArgumentError(L, row.name, i, ExpectedTypeName(row.params[i - 1]));
  // Extra arguments are errors too: three values for a two-parameter row report argument #3. An
  // explicit trailing nil counts.
  if (lua_gettop(L) > row.paramCount) RaiseArgumentError(L, row.name, row.paramCount + 1, "[no object]");
}

const char* ArgString(lua_State* L, int position) {
  if (lua_type(L, position) == LUA_TNUMBER) {
    char text[32];
    std::snprintf(text, sizeof text, "%.16g", static_cast<double>(lua_tonumber(L, position)));
    lua_pushstring(L, text);
    // The text replaces the number in its stack slot, which keeps the string alive while the body
    // uses the pointer.
    lua_replace(L, position);
  }
  return lua_tostring(L, position);
}

float ArgFloat(lua_State* L, int position) { return ToFloat(lua_tonumber(L, position)); }

// Going through float rounds large integers: 16777217 arrives as 16777216.
int32_t ArgInt(lua_State* L, int position) { return SaturatedCast<int32_t>(ArgFloat(L, position)); }

void* ArgUserdata(lua_State* L, int position) { return lua_touserdata(L, position); }

// A bool result reaches Lua as the number 1 or 0, and Lua treats 0 as true, so scripts must
// compare it.
int PushByte(lua_State* L, int8_t value) { return PushFloat(L, static_cast<float>(value)); }

int PushInt(lua_State* L, int32_t value) { return PushFloat(L, static_cast<float>(value)); }

int PushFloat(lua_State* L, float value) {
  lua_pushnumber(L, value);
  return 1;
}

int PushString(lua_State* L, const char* value) {
  if (value) {
    lua_pushstring(L, value);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

}  // namespace script_binding
