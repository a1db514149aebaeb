/*
 * Checks which sectors of a two-sector world SectorRenderCallBack hands on, given the view
 * position and the visibility bits. Record stands in as the saved callback and collects the sector
 * indices in gDrawn.
 */
#include <gtest/gtest.h>

#include <vector>

#include "render/SectorRenderCallBack.h"
#include "gfx/WorldSector.h"

namespace {

std::vector<int32_t> gDrawn;

gfx::WorldSector* Record(gfx::WorldSector* sector) {
  gDrawn.push_back(sector->Index());
  return sector;
}

// Two sectors split at x = 0; sector 0 sees only itself, sector 1 sees both.
TEST(SectorRenderCallBack, PassesOnVisibleSectorsWithTrianglesOnly) {
  gfx::World* world = gfx::World::Create({{100, 100, 100}, {-100, -100, -100}});
  gfx::PlaneSector split;
  split.axis = 0;
  // A leaf is written as the complement of its sector's index: ~0 is sector 0, on the side below x
  // = 0, and ~1 is sector 1.
  split.left = ~0;
  split.right = ~1;
  ASSERT_TRUE(world->SetSectorTree(2, {split}));
  for (gfx::WorldSector* s : world->Sectors()) {
    s->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    s->triangles = {{{0, 1, 2}, 0}};
  }
  // Bit i stands for sector i, so 0x03 shows both.
  world->Sectors()[0]->visibility = {0x01};
  world->Sectors()[1]->visibility = {0x03};
  gSavedSectorRenderCallBack = Record;
  world->SetSectorRenderCallback(SectorRenderCallBack);

  world->SetViewPosition({-5, 0, 0});
  world->Render();
  EXPECT_EQ(gDrawn, std::vector<int32_t>{0});
  gDrawn.clear();
  world->SetViewPosition({5, 0, 0});
  world->Render();
  EXPECT_EQ(gDrawn, (std::vector<int32_t>{0, 1}));

  // Without visibility data every sector is visible, but an empty one is skipped.
  gDrawn.clear();
  world->Sectors()[0]->visibility.clear();
  world->Sectors()[1]->visibility.clear();
  // The view is still at x = 5, inside the sector emptied here, yet sector 0 is drawn.
  world->Sectors()[1]->triangles.clear();
  world->Render();
  EXPECT_EQ(gDrawn, std::vector<int32_t>{0});
  gSavedSectorRenderCallBack = nullptr;
  gfx::World::Destroy(world);
}

}  // namespace
