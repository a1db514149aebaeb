/*
 * Keeps integers that scripts store and read back by name, in one map keyed by the name's 64-bit
 * hash.
 */
#include "core/NameHash.h"
#include "script/ScriptBinding.h"
#include "script/ScriptGlobalVariables.h"

std::map<int64_t, int32_t> gScriptGlobalVariables;

// Gives -1 for a null or unset name, which a script cannot tell from a stored -1.
int32_t GetGlobalVariable(const char* name) {
  if (!name) return -1;
  const auto found = gScriptGlobalVariables.find(static_cast<int64_t>(NameHash64(name)));
  return found == gScriptGlobalVariables.end() ? -1 : found->second;
}

void SetGlobalVariable(const char* name, int32_t value) {
  if (name) gScriptGlobalVariables[static_cast<int64_t>(NameHash64(name))] = value;
}

void AttachScriptFncGlobalVariables() {
  SV_ATTACH_SCRIPT_BODY(GetGlobalVariable);
  SV_ATTACH_SCRIPT_BODY(SetGlobalVariable);
}
