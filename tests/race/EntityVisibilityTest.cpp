/*
 * Checks that hiding an entity takes its atomic out of the gfx world and showing it puts the
 * atomic back, for a single entity and for a manager's entities at once. Add builds an entity
 * whose clump has one atomic in the world, and Drawn reads the outcome from that atomic's world
 * pointer, so Drawn needs an entity made with a clump.
 */
#include <gtest/gtest.h>

#include "render/NullEngineFixture.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/World.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"

namespace {

// A manager's entities with one-atomic clumps drawn in a world.
class EntityVisibility : public NullEngineFixture {
 protected:
  void SetUp() override {
    NullEngineFixture::SetUp();
    world = gfx::World::Create({{100, 100, 100}, {-100, -100, -100}});
    engine->trackWorld = world;  // the race world of objects
  }
  // The manager is a member and outlives TearDown, so its entities let go of their clumps here,
  // while the world that may still hold the atomics exists.
  void TearDown() override {
    for (auto* n = manager.entities.head; n; n = n->next) {
      gfx::Clump::Destroy(n->value->clump);
      n->value->clump = nullptr;
    }
    engine->trackWorld = nullptr;
    gfx::World::Destroy(world);
    NullEngineFixture::TearDown();
  }

  TEntity* Add(const char* name, bool withClump = true) {
    TEntity* entity = manager.CreateEntity(kEntityObject, name, nullptr, nullptr, 0);
    if (!withClump) return entity;
    gfx::Clump* clump = gfx::Clump::Create();
    clump->SetFrame(gfx::Frame::Create());
    gfx::Atomic* atomic = gfx::Atomic::Create();
    atomic->SetFrame(clump->GetFrame());
    clump->AddAtomic(atomic);
    world->AddAtomic(atomic);
    entity->clump = clump;
    return entity;
  }
  static bool Drawn(const TEntity* entity) { return entity->clump->Atomics()[0]->GetWorld() != nullptr; }

  gfx::World* world = nullptr;
  TEntityManager manager;
};

TEST_F(EntityVisibility, SetVisibleTakesTheClumpOutOfItsWorldAndBack) {
  TEntity* crate = Add("Crate");
  EXPECT_EQ(crate->visible, 1) << "visible from construction";
  crate->SetVisible(0);
  EXPECT_EQ(crate->visible, 0);
  EXPECT_FALSE(Drawn(crate));
  EXPECT_TRUE(world->Atomics().empty());
  // 2 reads back as 1: the flag is kept as 0 or 1, not as the number passed.
  crate->SetVisible(2);
  EXPECT_EQ(crate->visible, 1);
  EXPECT_TRUE(Drawn(crate));
  EXPECT_EQ(world->Atomics().size(), 1u);
  crate->SetVisible(1);
  EXPECT_EQ(world->Atomics().size(), 1u) << "showing a shown entity changes nothing";
}

TEST_F(EntityVisibility, RestoreVisibilityGivesEachEntityItsOwnEarlierState) {
  TEntity* shown = Add("Shown");
  TEntity* hidden = Add("Hidden");
  TEntity* bare = Add("Trigger", false);
  // Hidden before the sweep, so restoring must bring back 0 here and 1 for the others; Trigger has
  // no clump and goes through on its flag alone.
  hidden->SetVisible(0);

  EXPECT_EQ(manager.SetAllVisible(0), 1);
  for (TEntity* e : {shown, hidden, bare}) EXPECT_EQ(e->visible, 0) << e->name;
  EXPECT_TRUE(world->Atomics().empty());

  EXPECT_EQ(manager.RestoreVisibility(), 1);
  EXPECT_EQ(shown->visible, 1);
  EXPECT_TRUE(Drawn(shown));
  EXPECT_EQ(hidden->visible, 0);
  EXPECT_FALSE(Drawn(hidden));
  EXPECT_EQ(bare->visible, 1);
}

}  // namespace
