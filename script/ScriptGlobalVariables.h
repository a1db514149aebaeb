#pragma once
#include <cstdint>
#include <map>

// Named integers that live for the whole run and survive interpreter restarts, keyed by the
// name hash (ordered as a signed 64-bit number). Never written to disk.
extern std::map<int64_t, int32_t> gScriptGlobalVariables;

// The value stored under the name (case matters), or -1 when none is.
int32_t GetGlobalVariable(const char* name);
// Stores the value under the name, replacing a previous one.
void SetGlobalVariable(const char* name, int32_t value);
