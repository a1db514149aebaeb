#pragma once
#include <vector>

#include "render/NullEngineFixture.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Raster.h"
#include "gfx/World.h"

// The render engine on the null back end with a world and the two rasters cameras draw into.
class SfxFixture : public NullEngineFixture {
 protected:
  void SetUp() override {
    NullEngineFixture::SetUp();
    world = gfx::World::Create({{100, 100, 100}, {-100, -100, -100}});
    raster = gfx::RasterCreate(64, 48, 32, gfx::RasterType::kCamera);
    zRaster = gfx::RasterCreate(64, 48, 0, gfx::RasterType::kZBuffer);
  }
  void TearDown() override {
    for (gfx::Clump* c : clumps) gfx::Clump::Destroy(c);
    gfx::RasterDestroy(zRaster);
    gfx::RasterDestroy(raster);
    gfx::World::Destroy(world);
    NullEngineFixture::TearDown();
  }

  // A clump with a frame at that world position, facing along +z.
  gfx::Clump* ClumpAt(gfx::V3d position) {
    gfx::Clump* clump = gfx::Clump::Create();
    clump->SetFrame(gfx::Frame::Create());
    clump->GetFrame()->Translate(position, gfx::CombineOp::Replace);
    clumps.push_back(clump);
    return clump;
  }

  gfx::World* world = nullptr;
  gfx::Raster* raster = nullptr;
  gfx::Raster* zRaster = nullptr;
  std::vector<gfx::Clump*> clumps;
};
