#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "SfxFixture.h"
#include "core/FrameTime.h"
#include "core/NameHash.h"
#include "demodata/DemoEffects.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "script/TScriptManager.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_Script.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

// Effect scripts run for real: a game folder with the demo's effect meshes and scripts, the
// script host, the race's entity manager, the effect manager, and the objects world of the
// render engine on the null back end. One update is one effect frame at 25 frames a second.
class EffectScriptTest : public SfxFixture {
 protected:
  void SetUp() override {
    SfxFixture::SetUp();
    cd.emplace(dir.Path());
    ASSERT_TRUE(demodata::WriteDemoEffects(dir.Path().string()));
    for (const char* script : {"sfx_spawn", "sfx_spawn2"})
      std::filesystem::copy_file(std::filesystem::path(SV_DEMO_DATA) / "SFX" / (std::string(script) + ".lua"),
                                 dir.Path() / "SFX" / (std::string(script) + ".lua"));
    engine->objectsWorld = world;
    gTSFXManager = &manager;
    gTScriptManager = new TScriptManager;
    gTEntityManager = new TEntityManager;
    gFrameTime = 0.04f;
  }
  void TearDown() override {
    manager.DeleteAll();
    gTSFXManager = nullptr;
    delete gTEntityManager;
    gTEntityManager = nullptr;
    delete gTScriptManager;
    gTScriptManager = nullptr;
    engine->objectsWorld = nullptr;
    cd.reset();
    SfxFixture::TearDown();
  }

  void WriteEffectScript(const std::string& name, const std::string& text) { dir.Write("SFX/" + name + ".lua", text); }

  // A race object with a clump of its own at the position.
  TEntity* Entity(const char* name, gfx::V3d position) {
    auto* entity = new TEntity(kEntityObject, name, nullptr, nullptr, 0);
    entity->clump = ClumpAt(position);
    entity->manager = gTEntityManager;
    gTEntityManager->entities.InsertUnique(NameHash64(name), entity);
    return entity;
  }

  TSFX_Script* Effect(const char* name) const { return dynamic_cast<TSFX_Script*>(manager.FindSFX(name)); }

  // Updates until the effect is switched off, at most limit times; the number of updates.
  int RunUntilOff(const TSFX* effect, int limit = 1000) {
    int updates = 0;
    while (effect->active && updates < limit) {
      manager.Update();
      ++updates;
    }
    return updates;
  }

  testsupport::TempDir dir;
  std::optional<testsupport::ScopedCurrentDir> cd;
  testsupport::LogCapture log;
  TSFXManager manager;
};
