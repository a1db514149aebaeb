#pragma once
// Turns engine functions into script functions. A family of script functions defines each
// function with the C++ types of its table row (String: const char*, Int: int32_t,
// Float: float, Userdata: void*; a Byte result: bool, int8_t or uint8_t) and attaches it:
//
//   static int8_t IsEntity(const char* name) { ... }
//   void AttachScriptFncGeneral() { SV_ATTACH_SCRIPT_BODY(IsEntity); ... }
//
// The wrapper checks the Lua arguments against the row (raising the script error of a bad
// call), converts them, calls the function and pushes its result. Only attached functions
// are registered in the interpreter.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "script/ScriptApiTable.h"

struct lua_State;
using TScriptWrapper = int (*)(lua_State*);

// Makes the wrapper the body of row index; returns the previous one (null when none).
TScriptWrapper AttachScriptBody(int index, TScriptWrapper wrapper);

// Registers every attached script function in the interpreter; 1.
int RegisterScriptFunctions(lua_State* L);
// Sets every name of the script API to nil.
void UnregisterScriptFunctions(lua_State* L);

namespace script_binding {

// Raises the script error of a bad call unless the arguments fit the row.
void CheckArguments(lua_State* L, const TScriptApiRow& row);

const char* ArgString(lua_State* L, int position);
int32_t ArgInt(lua_State* L, int position);
float ArgFloat(lua_State* L, int position);
void* ArgUserdata(lua_State* L, int position);
int PushByte(lua_State* L, int8_t value);
int PushInt(lua_State* L, int32_t value);
int PushFloat(lua_State* L, float value);
int PushString(lua_State* L, const char* value);

template <class T>
constexpr TScriptType ParamTypeOf() {
  if constexpr (std::is_same_v<T, const char*>) return TScriptType::String;
  else if constexpr (std::is_same_v<T, int32_t>) return TScriptType::Int;
  else if constexpr (std::is_same_v<T, float>) return TScriptType::Float;
  else if constexpr (std::is_same_v<T, void*>) return TScriptType::Userdata;
  else return TScriptType::Void;  // no parameter type: never matches a row
}

template <class R>
constexpr TScriptType ResultTypeOf() {
  if constexpr (std::is_void_v<R>) return TScriptType::Void;
  else if constexpr (std::is_same_v<R, bool> || std::is_same_v<R, int8_t> || std::is_same_v<R, uint8_t>)
    return TScriptType::Byte;
  else if constexpr (std::is_same_v<R, int32_t>) return TScriptType::Int;
  else if constexpr (std::is_same_v<R, float>) return TScriptType::Float;
  else if constexpr (std::is_same_v<R, const char*>) return TScriptType::String;
  else return TScriptType::Userdata;  // no result type: never matches a row
}

template <int Index, class R, class... A>
constexpr bool Matches(R (*)(A...)) {
  const TScriptApiRow& row = kScriptApiRows[Index];
  if (row.result != ResultTypeOf<R>() || row.paramCount != sizeof...(A)) return false;
  const TScriptType types[] = {ParamTypeOf<A>()..., TScriptType::Void};
  for (int i = 0; i < row.paramCount; ++i)
    if (row.params[i] != types[i]) return false;
  return true;
}

template <class T>
T Arg(lua_State* L, int position) {
  if constexpr (std::is_same_v<T, const char*>) return ArgString(L, position);
  else if constexpr (std::is_same_v<T, int32_t>) return ArgInt(L, position);
  else if constexpr (std::is_same_v<T, float>) return ArgFloat(L, position);
  else return ArgUserdata(L, position);
}

template <class R>
int Push(lua_State* L, R value) {
  if constexpr (std::is_same_v<R, int32_t>) return PushInt(L, value);
  else if constexpr (std::is_same_v<R, float>) return PushFloat(L, value);
  else if constexpr (std::is_same_v<R, const char*>) return PushString(L, value);
  else return PushByte(L, static_cast<int8_t>(value));
}

template <class R, class... A, std::size_t... I>
int Invoke(lua_State* L, R (*fn)(A...), std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    fn(Arg<A>(L, static_cast<int>(I) + 1)...);
    return 0;
  } else {
    return Push<R>(L, fn(Arg<A>(L, static_cast<int>(I) + 1)...));
  }
}

template <class R, class... A>
constexpr std::size_t Arity(R (*)(A...)) { return sizeof...(A); }

template <int Index, auto Fn>
int Wrapper(lua_State* L) {
  static_assert(Matches<Index>(Fn), "the body's C++ signature differs from its script API row");
  CheckArguments(L, kScriptApiRows[Index]);
  return Invoke(L, Fn, std::make_index_sequence<Arity(Fn)>{});
}

}  // namespace script_binding

// The wrapper of a body, checked against its row at compile time.
#define SV_SCRIPT_WRAPPER(name) (&script_binding::Wrapper<kScriptApi_##name, &name>)
#define SV_ATTACH_SCRIPT_BODY(name) AttachScriptBody(kScriptApi_##name, SV_SCRIPT_WRAPPER(name))
