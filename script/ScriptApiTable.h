#pragma once
#include <cstdint>
#include <initializer_list>

// How a script function's argument reaches the engine, and how its result reaches Lua.
enum class TScriptType : uint8_t { Void, Byte, Int, Float, String, Userdata };

constexpr int kScriptMaxParams = 17;

// One function of the script API: its script name, result and parameters.
struct TScriptApiRow {
  const char* name;
  TScriptType result;
  uint8_t paramCount;
  TScriptType params[kScriptMaxParams];
};

constexpr TScriptApiRow MakeScriptApiRow(const char* name, TScriptType result,
                                         std::initializer_list<TScriptType> params) {
  TScriptApiRow row{name, result, static_cast<uint8_t>(params.size()), {}};
  int i = 0;
  for (TScriptType p : params) row.params[i++] = p;
  return row;
}

// Row numbers, kScriptApi_<script name>, in table order.
enum TScriptApiIndex : int {
#define SV_SCRIPT_API(name, ...) kScriptApi_##name,
#include "script/ScriptApi.inc"
#undef SV_SCRIPT_API
  kScriptApiCount
};

namespace script_api_rows {
using enum TScriptType;
inline constexpr TScriptApiRow kRows[] = {
#define SV_SCRIPT_API(name, result, ...) MakeScriptApiRow(#name, result, {__VA_ARGS__}),
#include "script/ScriptApi.inc"
#undef SV_SCRIPT_API
};
}  // namespace script_api_rows

// The whole script API, in registration order.
inline constexpr const TScriptApiRow (&kScriptApiRows)[kScriptApiCount] = script_api_rows::kRows;
