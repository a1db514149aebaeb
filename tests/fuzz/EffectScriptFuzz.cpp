// An effect script on arbitrary bytes, loaded by loadSFX onto an entity as a race loads its
// effects, started and run for two seconds of effect frames, then deleted: the whole script runs
// in the game's script host with every effect-script function at hand (meshes, keys, loops,
// children), whatever it asks of them.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "FuzzEngine.h"
#include "FuzzTarget.h"
#include "core/FrameTime.h"
#include "core/NameHash.h"
#include "demodata/DemoEffects.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/World.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "render/TRenderEngine.h"
#include "script/ScriptFncSFX.h"
#include "script/TScriptManager.h"
#include "sfx/TSFXManager.h"

namespace {

// A script may loop or allocate for ever; the harness, not the game, cuts it short, so that a
// slow input is a script that ran out of its budget, not a hang.
constexpr int kInstructionBudget = 1000000;
constexpr int64_t kMemoryBudget = 64 << 20;

// What the script host holds, counted from when the budget was put on it.
int64_t gLuaBytes = 0;
lua_Alloc gLuaAlloc = nullptr;
void* gLuaAllocData = nullptr;

void* BudgetAlloc(void* data, void* block, size_t oldSize, size_t newSize) {
  const int64_t growth = int64_t(newSize) - int64_t(block ? oldSize : 0);
  if (growth > 0 && gLuaBytes + growth > kMemoryBudget) return nullptr;
  void* result = gLuaAlloc(data, block, oldSize, newSize);
  if (result || newSize == 0) gLuaBytes += growth;
  return result;
}

void StopLongScripts(lua_State* L, lua_Debug*) { luaL_error(L, "the effect script runs too long"); }

// The game folder with the demo's effect meshes, the script host, the effect manager and the
// race's entity manager holding one entity, "Pod1", with a clump of its own.
void StartEffects() {
  static const bool started = [] {
    fuzz::StartNullEngine();
    if (!demodata::WriteDemoEffects(fuzz::Folder())) std::abort();
    gTRenderEngine->objectsWorld = gfx::World::Create({{1000, 1000, 1000}, {-1000, -1000, -1000}});
    gTSFXManager = new TSFXManager;
    gTScriptManager = new TScriptManager;
    gTEntityManager = new TEntityManager;
    auto* pod = new TEntity(kEntityObject, "Pod1", nullptr, nullptr, 0);
    pod->clump = gfx::Clump::Create();
    pod->clump->SetFrame(gfx::Frame::Create());
    gTEntityManager->entities.InsertUnique(NameHash64("Pod1"), pod);
    gFrameTime = 0.04f;
    lua_State* L = gTScriptManager->State();
    gLuaBytes = int64_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
    gLuaAlloc = lua_getallocf(L, &gLuaAllocData);
    lua_setallocf(L, BudgetAlloc, gLuaAllocData);
    return true;
  }();
  (void)started;
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(SV_SOURCE_DIR "/data/demo/DATA/SFX")) {
    if (entry.path().extension() != ".lua") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartEffects();
  fuzz::WriteInput(data, size, "SFX\\fuzz.lua");
  lua_sethook(gTScriptManager->State(), StopLongScripts, LUA_MASKCOUNT, kInstructionBudget);
  if (const char* name = loadSFX("Pod1", "fuzz", "fuzz")) {
    startSFX(name);
    for (int frame = 0; frame < 50; ++frame) gTSFXManager->Update();
    stopSFX(name);
  }
  gTSFXManager->DeleteAll();
  // What the script left is freed now: memory still held after a run makes libFuzzer look for
  // leaks, a scan that cost ten times the run.
  lua_gc(gTScriptManager->State(), LUA_GCCOLLECT, 0);
  return 0;
}
