#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/World.h"
#include "modelwriter/ModelWriter.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "render/NullEngineFixture.h"
#include "script/TScriptManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

// A game folder of its own, a render engine on the null back end with a race world and an
// interface world, an entity manager, and the debug log captured. Entities go before the engine.
class EntityFixture : public NullEngineFixture {
 protected:
  void SetUp() override {
    NullEngineFixture::SetUp();
    cd.emplace(dir.Path());
    engine->trackWorld = gfx::World::Create({{1000, 1000, 1000}, {-1000, -1000, -1000}});
    engine->interfaceWorld = gfx::World::Create({{1000, 1000, 1000}, {-1000, -1000, -1000}});
  }
  void TearDown() override {
    manager.reset();
    delete gTScriptManager;
    gTScriptManager = nullptr;
    cd.reset();
    NullEngineFixture::TearDown();
  }

  // A one-box model (box from min to max, atomic named atomicName) written at the data path.
  static void WriteModel(const std::string& path, gfx::V3d min = {-1, -1, -1}, gfx::V3d max = {1, 1, 1},
                         const char* atomicName = "body") {
    gfx::Clump* clump = gfx::Clump::Create();
    gfx::Frame* root = gfx::Frame::Create();
    clump->SetFrame(root);
    gfx::Material* material = modelwriter::BuildMaterial("box", {255, 255, 255, 255});
    gfx::Geometry* geometry = modelwriter::BuildGeometry(modelwriter::BoxMesh(min, max), {material});
    gfx::Material::Destroy(material);
    modelwriter::AddAtomic(*clump, root, geometry, atomicName);
    gfx::Geometry::Destroy(geometry);
    EXPECT_TRUE(modelwriter::WriteClumpFile(path.c_str(), *clump));
    gfx::Clump::Destroy(clump);
  }

  TEntity* Create(uint8_t kind, const char* name, const char* model, const char* script = nullptr,
                  uint32_t flags = 0) {
    return manager->CreateEntity(kind, name, model, script, flags);
  }
  static bool Drawn(const TEntity* entity, const gfx::World* world) {
    return entity->clump && !entity->clump->Atomics().empty() && entity->clump->Atomics()[0]->GetWorld() == world;
  }

  testsupport::TempDir dir;
  std::optional<testsupport::ScopedCurrentDir> cd;
  testsupport::LogCapture log;
  std::optional<TEntityManager> manager{std::in_place};
};
