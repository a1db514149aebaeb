/*
 * Opens the game's Lua state, feeds it script files and host texts, and calls into it for the
 * engine. An engine call packs its data into a struct on the C++ stack and passes the address
 * through ProtectedCall to a plain C function, so a Lua error ends in lua_pcall and does not
 * unwind engine code. Script objects live in Lua as globals named obj<N> and are found by that
 * name. Init comes before the other calls and Close undoes it, while callDepth stops Close during
 * a running script. UpdateClocks and RemoveClocks share walkNext, so a script may remove clocks
 * while they are being fired.
 */
#include "script/TScriptManager.h"

#include <cstdio>
#include <cstring>

#include "core/DebugLog.h"
#include "core/FileInterface.h"
#include "core/Memory.h"
#include "core/PlainName.h"
#include "core/NameHash.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "script/ScriptChunk.h"
#include "script/ScriptLua.h"
#include "script/TScriptObject.h"

TScriptManager* gTScriptManager = nullptr;

namespace {
// Lua functions the engine's callers and the scripts rely on; they replace any function of the
// same name that the start-up scripts define.
const char* const kHostTexts[] = {
    "function CallUpdate (o)\no.Update(o)\nend",
    "function CallInit (o)\no.Init(o)\nend",
    "function CallEnd (o)\no.End(o)\nend",
    "function CallFnc1 (o)\no.Fnc1(o)\nend",
    "function CallFnc2 (o)\no.Fnc2(o)\nend",
    "function CallFnc3 (o)\no.Fnc3(o)\nend",
    "function CallBackTrack (o,event,param)\no.Notify(o,event,param)\nend",
};
// The copy is shallow: a table nested in the class table is shared by its clones, and a metatable
// is not carried over.
const char kCloneText[] =
    "function clone(t)\nlocal new = {}\nlocal i, v = next(t, nil)\nwhile i do\nnew[i] = v\ni, v = next(t, i)\nend\n"
    "return new\nend";

// The globals whose values race events use, in the order of TScriptManager::raceEventRefs.
const char* const kRaceEventGlobals[5] = {"CallBackTrack", "InitPodNewLap", "InitEntityMort", "TS_POD_NEWLAP",
                                          "TS_ENTITY_MORT"};
// Positions in raceEventRefs. TakeRaceEventRefs fills that array by the order of
// kRaceEventGlobals, so both lists must change together.
enum { kCallBackTrack, kInitPodNewLap, kInitEntityMort, kPodNewLapValue, kEntityMortValue };

const TScriptApiRow kGetLuaObjectRow = MakeScriptApiRow("GetLuaObject", TScriptType::Void, {TScriptType::String});

// The script object table of the named entity, or nil.
int GetLuaObject(lua_State* L) {
  script_binding::CheckArguments(L, kGetLuaObjectRow);
  TEntity* entity = GetEntityByName(script_binding::ArgString(L, 1));
  // An unknown name and an entity without a script both give nil, so a script needs one test for
  // the two cases.
  if (entity && entity->scriptObject) {
    lua_getglobal(L, entity->scriptObject->globalName);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

// The interpreter's alert function: its text goes to the debug output.
int Alert(lua_State* L) {
  DebugPrintf("%s", luaL_checkstring(L, 1));
  return 0;
}

// load() of text only: precompiled chunks are not checked by the interpreter and could corrupt
// memory, so scripts can only load source text.
int LoadTextOnly(lua_State* L) {
  // Counted before anything is pushed, because the return value is worked out from it.
  const int given = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  // Missing arguments are padded with nil so that the mode lands in third place: load(s) becomes
  // load(s, nil, "t"). A mode given by the script is dropped.
  for (int i = 1; i <= 2; ++i) {
    if (i <= given) {
      lua_pushvalue(L, i);
    } else {
      lua_pushnil(L);
    }
  }
  lua_pushliteral(L, "t");
  int arguments = 3;
  // The environment is passed on only when the script gave one, since load treats an explicit nil
  // environment differently from an absent one.
  if (given >= 4) {
    lua_pushvalue(L, 4);
    ++arguments;
  }
  lua_call(L, arguments, LUA_MULTRET);
  // lua_call has taken the function and its arguments off, so what lies above the given arguments
  // are the results: one argument given and nil plus a message returned makes 3 - 1 = 2.
  return lua_gettop(L) - given;
}

int OpenInterpreter(lua_State* L) {
  luaL_requiref(L, "_G", luaopen_base, 1);
  luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
  luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
  luaL_requiref(L, LUA_DBLIBNAME, luaopen_debug, 1);
  // No input/output library, and no base functions that read files: scripts reach files
  // only through the engine.
  lua_pushnil(L);
  lua_setglobal(L, "dofile");
  lua_pushnil(L);
  lua_setglobal(L, "loadfile");
  // This has to follow luaopen_base, which defines load. The original becomes the closure's
  // upvalue and is no longer reachable under its global name.
  lua_getglobal(L, "load");
  lua_pushcclosure(L, LoadTextOnly, 1);
  lua_setglobal(L, "load");
  lua_register(L, "_ALERT", Alert);
  RegisterScriptFunctions(L);
  lua_register(L, "GetLuaObject", GetLuaObject);
  return 0;
}

int CloseInterpreter(lua_State* L) {
  UnregisterScriptFunctions(L);
  return 0;
}

int ClearGetLuaObject(lua_State* L) {
  lua_pushnil(L);
  lua_setglobal(L, "GetLuaObject");
  return 0;
}

// The references hold the values of this moment, so a script that reassigns one of these globals
// later does not change what race events use. A global that is nil gets LUA_REFNIL, which reads
// back as nil.
int TakeRaceEventRefs(lua_State* L) {
  int* refs = static_cast<int*>(lua_touserdata(L, 1));
  for (int i = 0; i < 5; ++i) {
    lua_getglobal(L, kRaceEventGlobals[i]);
    refs[i] = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  return 0;
}

struct TCloneRequest {
  const char* className;
  const char* globalName;
};

// obj<N> = clone(<class>), without composing Lua text from the class name.
int CloneClass(lua_State* L) {
  auto* request = static_cast<TCloneRequest*>(lua_touserdata(L, 1));
  lua_getglobal(L, "clone");
  lua_getglobal(L, request->className);
  lua_call(L, 1, 1);
  lua_setglobal(L, request->globalName);
  return 0;
}

// Shared by the two calls of one race event. The pointers are borrowed and need to last only until
// ProtectedCall returns.
struct TRaceEventCall {
  const int* refs;
  const char* objectGlobal;
  int32_t kind;
  const char* name;
  int32_t lapSeconds;
};

// InitPodNewLap(name, lap seconds) or InitEntityMort(name).
int CallRaceEventData(lua_State* L) {
  auto* call = static_cast<TRaceEventCall*>(lua_touserdata(L, 1));
  lua_rawgeti(L, LUA_REGISTRYINDEX, call->refs[call->kind == 0 ? kInitPodNewLap : kInitEntityMort]);
  lua_pushstring(L, call->name);
  if (call->kind == 0) lua_pushnumber(L, static_cast<float>(call->lapSeconds));
  lua_call(L, call->kind == 0 ? 2 : 1, 0);
  return 0;
}

// CallBackTrack(object, kind, parameter).
int CallBackTrack(lua_State* L) {
  auto* call = static_cast<TRaceEventCall*>(lua_touserdata(L, 1));
  lua_rawgeti(L, LUA_REGISTRYINDEX, call->refs[kCallBackTrack]);
  lua_getglobal(L, call->objectGlobal);
  lua_pushnumber(L, static_cast<float>(call->kind));
  if (call->kind <= 1) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, call->refs[call->kind == 0 ? kPodNewLapValue : kEntityMortValue]);
  } else {
    lua_pushnil(L);
  }
  lua_call(L, 3, 0);
  return 0;
}

// Lua calls this for an error outside any protected call and aborts the program once it returns.
// The type is tested first because lua_tostring would convert a number in place.
int Panic(lua_State* L) {
  DebugPrintf("lua panic: %.500s\n", lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "?");
  return 0;
}
}  // namespace

TScriptManager::TScriptManager() { Init(); }

TScriptManager::~TScriptManager() {
  if (state) ProtectedCall(ClearGetLuaObject, nullptr);
  Close();
}

int TScriptManager::ProtectedCall(int (*fn)(lua_State*), void* data) {
  // Room for the function, its argument and an error value is secured first, since pushing beyond
  // the reserved stack is undefined in Lua.
  if (!state || !lua_checkstack(state, 4)) return LUA_ERRRUN;
  const int top = lua_gettop(state);
  // A script can call an engine function that comes back here, so this is a depth and not a flag.
  // lua_pcall returns on errors too, so the decrement below is always reached.
  ++callDepth;
  lua_pushcfunction(state, fn);
  lua_pushlightuserdata(state, data);
  const int status = lua_pcall(state, 1, 0, 0);
  if (status != LUA_OK) {
    // Read without converting: a conversion allocates, and could fail outside protection.
    if (lua_type(state, -1) == LUA_TSTRING) {
      DebugPrintf("lua error: %.500s\n", lua_tostring(state, -1));
    } else if (lua_type(state, -1) == LUA_TNUMBER) {
      DebugPrintf("lua error: %.14g\n", static_cast<double>(lua_tonumber(state, -1)));
    } else {
      DebugPrintf("lua error: (error object is a %s value)\n", luaL_typename(state, -1));
    }
  }
  // Drops the error value, leaving the stack as an outer call in progress had it.
  lua_settop(state, top);
  --callDepth;
  return status;
}

int TScriptManager::Init() {
  if (state) Close();
  // Close refuses while a script runs. The old interpreter then stays in use untouched and the
  // caller gets an error status.
  if (state) return LUA_ERRRUN;
  objectCounter = 1;
  state = luaL_newstate();
  if (!state) {
    DebugPrintf("SCRIPT ERROR in TScriptManager::Init(): cannot open the interpreter !");
    return LUA_ERRMEM;
  }
  lua_atpanic(state, Panic);
  ProtectedCall(OpenInterpreter, nullptr);
  LoadScript("Global", nullptr, 0);
  LoadScript("Full_scripts", nullptr, 0);
  for (const char* text : kHostTexts) RunScriptChunk(*this, text, std::strlen(text), text);
  // Taken after the start-up scripts and the host texts, so the reference to CallBackTrack is to
  // the host's version.
  ProtectedCall(TakeRaceEventRefs, raceEventRefs);
  return RunScriptChunk(*this, kCloneText, sizeof kCloneText - 1, kCloneText);
}

void TScriptManager::Close() {
  if (!state) return;
  if (callDepth > 0) {
    DebugPrintf("SCRIPT ERROR in TScriptManager::Close(): a script is running, the interpreter stays open !");
    return;
  }
  // Clocks hold bare pointers to script objects, so both lists are emptied together and no clock
  // is left to fire on a deleted object.
  for (auto* n = scriptObjects.head; n; n = n->next) delete n->value;
  for (auto* n = clocks.head; n; n = n->next) delete n->value;
  clocks.Clear();
  scriptObjects.Clear();
  loadedScripts.Clear();
  ProtectedCall(CloseInterpreter, nullptr);
  lua_close(state);
  state = nullptr;
}

int TScriptManager::LoadScript(const char* name, const char* folder, int reload) {
  if (!state) return 0;
  if (!IsPlainName(name)) {
    DebugPrintf("SCRIPT ERROR in TScriptManager::LoadScript(%s): not a plain script name !", name ? name : "(null)");
    return 0;
  }
  const uint64_t key = NameHash64(name);
  // The key is the name without its folder, so a script already loaded from one folder counts as
  // loaded for another.
  if (loadedScripts.Find(key) && !reload) return 1;
  char path[256];
  const int length = std::snprintf(path, sizeof path, "%s%s.lua", folder ? folder : "SCRIPTS\\", name);
  // snprintf returns the length it needed, so 256 or more means the path was cut.
  if (length < 0 || length >= static_cast<int>(sizeof path)) {
    DebugPrintf("SCRIPT ERROR in TScriptManager::LoadScript(%s): path too long !", name);
    return 0;
  }
  void* file = gFileInterface->open(path, "rb");
  if (!file) return 0;
  // Listed before it runs, so a script that loads itself, directly or through another, finds
  // itself here and does not recurse. A file that did not open is not listed and can be tried
  // again.
  loadedScripts.InsertUnique(key, 1);
  const uint32_t size = GetFileLength(file);
  char* text = static_cast<char*>(MemAlloc(size + 1));
  if (!text) {
    gFileInterface->close(file);
    DebugPrintf("SCRIPT ERROR in TScriptManager::LoadScript(%s): out of memory !", path);
    return 1;
  }
  const size_t read = gFileInterface->read(text, 1, size, file);
  text[read] = '\0';
  gFileInterface->close(file);
  char chunkName[260];
  // The leading @ tells Lua that the name is a file, so errors read as path and line. A path has
  // at most 255 characters, so 257 bytes are enough with the @ and the terminator.
  std::snprintf(chunkName, sizeof chunkName, "@%s", path);
  RunScriptChunk(*this, text, std::strlen(text), chunkName);
  MemFree(text);
  return 1;
}

// The name serves as both the script file and the global class table. If cloning fails, the error
// is logged and the object is still returned.
TScriptObject* TScriptManager::CreateScriptObject(const char* name, const char* folder) {
  if (!LoadScript(name, folder, 0)) return nullptr;
  auto* object = new TScriptObject(name, objectCounter);
  TCloneRequest request{name, object->globalName};
  ProtectedCall(CloneClass, &request);
  ++objectCounter;
  scriptObjects.Append(object);
  return object;
}

int TScriptManager::InitAllScriptObjects() {
  for (auto* n = scriptObjects.head; n; n = n->next) n->value->Init();
  return 1;
}

// Compares addresses without following the pointer, so it may be asked about an object that has
// been deleted.
bool TScriptManager::Owns(const TScriptObject* object) const {
  for (auto* n = scriptObjects.head; n; n = n->next)
    if (n->value == object) return true;
  return false;
}

void TScriptManager::StartClock(TEntity* entity, TScriptObject* object, float delay, int32_t parameter) {
  auto* clock = new TScriptClock{entity, object, {}, delay, parameter, clockSerial++};
  clock->stopwatch.Start();
  clocks.Append(clock);
}

void TScriptManager::UpdateClocks() {
  // Clocks made by the scripts fired below get this serial or a later one.
  const uint32_t passSerial = clockSerial;
  for (auto* node = clocks.head; node;) {
    TScriptClock* clock = node->value;
    // Clocks are appended in serial order: the first one made during this pass ends it.
    if (static_cast<int32_t>(clock->serial - passSerial) >= 0) break;
    const auto elapsed = static_cast<uint32_t>(clock->stopwatch.Elapsed());
    // Milliseconds against seconds, strictly greater: a delay of 2 is still pending at 2000 ms and
    // due at 2001. Written as a negation so that a NaN delay never fires.
    if (!(static_cast<float>(elapsed) * 0.001f > clock->delay)) {
      node = node->next;
      continue;
    }
    // Unlinked before the script runs, so a RemoveClocks call from that script cannot delete the
    // clock being fired. The next node is kept in a member because that same call may remove it.
    walkNext = clocks.Remove(node);
    if (clock->entity && clock->entity->manager) clock->entity->manager->current = clock->entity;
    clock->scriptObject->Clock(clock->parameter);
    delete clock;
    node = walkNext;
  }
  // Outside a pass no node may match here, or RemoveClocks would compare against a stale pointer.
  walkNext = nullptr;
}

void TScriptManager::HoldClocks() {
  for (auto* node = clocks.head; node; node = node->next) {
    // Clocks already held are skipped, so a second call does not stop them again.
    if (node->value->heldByPause) continue;
    node->value->stopwatch.Stop();
    node->value->heldByPause = true;
  }
}

void TScriptManager::ReleaseClocks() {
  for (auto* node = clocks.head; node; node = node->next) {
    if (!node->value->heldByPause) continue;
    node->value->stopwatch.Resume();
    node->value->heldByPause = false;
  }
}

void TScriptManager::RemoveClocks(TEntity* entity) {
  for (auto* node = clocks.head; node;) {
    if (node->value->entity != entity) {
      node = node->next;
      continue;
    }
    // Tested before the node is removed. If the firing pass was to visit this node, it is moved to
    // the one after, as often as needed when several neighbours go. A null entity selects the
    // track clocks.
    const bool visitedNext = node == walkNext;
    delete node->value;
    node = clocks.Remove(node);
    if (visitedNext) walkNext = node;
  }
}

void TScriptManager::SendRaceEvent(TScriptObject* object, int32_t kind, const char* name, int32_t lapSeconds) {
  if (!state || !object || kind < 0 || kind > 4) return;
  TRaceEventCall call{raceEventRefs, object->globalName, kind, name ? name : "", lapSeconds};
  // Kinds 0 and 1 first hand their data to Lua, then notify the object. The two calls are
  // protected separately, so an error in the first does not stop the second. Kinds 2 to 4 notify
  // with a nil parameter.
  if (kind <= 1) ProtectedCall(CallRaceEventData, &call);
  ProtectedCall(CallBackTrack, &call);
}

