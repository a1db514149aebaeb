/*
 * Tests what an entity holds once the manager has created it from files in a temporary game
 * folder: clump and level models, cache entry, world, script object and physical object. The
 * fixture writes model, collision and parameter files, creates the entity through the manager,
 * then reads its fields, the model cache and the log. Globals for track, game mode, game state and
 * physics world steer how an entity is built, so they are set before the Create call that depends
 * on them and cleared afterwards. The last test steps the physics world by hand and follows how a
 * body places its frame.
 */
#include <filesystem>

#include "EntityFixture.h"
#include "render/AtomicRenderModes.h"
#include "core/GameState.h"
#include "core/NameHash.h"
#include "render/RpAtomicExtInfos.h"
#include "render/TRwObject.h"
#include "gfx/Atomic.h"
#include "phyfixtures/PhyFixtures.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyWorld.h"
#include "race/EntityFolders.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "script/TScriptObject.h"
#include "support/VectorExpect.h"

namespace {

class EntityConstruction : public EntityFixture {
 protected:
  // The manager goes first, so entities are destroyed while the physics world their bodies were
  // made in still exists. The base teardown resets the manager again, which does nothing on an
  // empty optional, and deleting a null gTPhyWorld is allowed for tests that never called
  // StartPhysics.
  void TearDown() override {
    manager.reset();
    delete gTPhyWorld;
    gTPhyWorld = nullptr;
    gGameState = 0;
    EntityFixture::TearDown();
  }
  // A model file below the game folder ("OBJETS3D/tree.dff").
  void Model(const std::string& relative, gfx::V3d min = {-1, -1, -1}, gfx::V3d max = {1, 1, 1}) {
    std::filesystem::create_directories((dir.Path() / relative).parent_path());
    WriteModel((dir.Path() / relative).string(), min, max);
  }
  // Null means that no entry has this key. Objects are keyed by the bare model file name, pods by
  // model and entity name joined, as in "vul.dff_Pod1". The cache owns the result, so it must not
  // be read once its last user is destroyed.
  TRwObject* Cached(const char* key) const {
    auto* node = engine->modelCache.Find(NameHash64(key));
    return node ? node->value : nullptr;
  }
  // Reads the first atomic only, so the entity needs a clump with at least one; files written by
  // WriteModel have exactly one.
  static int32_t RenderMode(const TEntity* entity) {
    return RpAtomicExtInfosGetData(entity->clump->Atomics()[0])->renderMode;
  }
  // Call it before creating the entity that needs a body; TearDown deletes the world.
  void StartPhysics() {
    gTPhyWorld = new TPhyWorld;
    gTPhyWorld->CreateEnvironment(0, 0, -10);
  }
  // The demo's crate of 10 kg: a box away from its model's origin.
  TEntity* Crate(const char* name) {
    Model("OBJETS3D/crate.dff");
    // The box spans x from -1 to 3, so its middle lies at 1, and the part is set off by another
    // 10. With a centred box, a frame put at the body's own position would already be right and
    // the centre would go untested.
    phyfixtures::ColPart part = phyfixtures::ColPart::Box("crate", {-1, -2, -1}, {3, 2, 1});
    part.position = {10, 0, 0};
    dir.Write("OBJETS3D/crate.COL", phyfixtures::ColFile({part}));
    dir.Write("OBJETS3D/crate.INI", phyfixtures::IniText({{"Masse", "10"}, {"Friction", "0.5"}}));
    return Create(kEntityObject, name, "crate.dff");
  }
  // Where the entity's frame belongs: the body's place less its box centre.
  static gfx::V3d FramePlace(TEntity* entity) {
    // The centre is in the body's own axes, so it is turned by right, up and at before being
    // subtracted. For an unrotated body at (11, 0, 0) with centre (1, 0, 0) the frame belongs at
    // (10, 0, 0). EXPECT is used since ASSERT cannot stand in a function that returns a value.
    gfx::Matrix body;
    EXPECT_EQ(entity->phyObject->GetMatrix(&body), 1);
    gfx::V3d centre;
    entity->phyObject->GetCenter(&centre);
    return body.pos - (body.right * centre.x + body.up * centre.y + body.at * centre.z);
  }
  // Time is added first, then Simulate works through it; the other way round the new time would
  // wait for the next call.
  static void Step(float seconds) {
    gTPhyWorld->AdvanceTime(seconds);
    gTPhyWorld->Simulate();
  }
};

// Calls EntityFoldersFor directly, with no entity or files. A pod's folder is its model name
// without the extension, so "vul.dff" gives PODS\vul\, while objects, triggers and track objects
// use the track's name. Kind 9 stands for a value outside the known kinds.
TEST(EntityFolders, KindChoosesModelTextureAndScriptFolders) {
  struct Case {
    uint8_t kind;
    const char* model;
    bool track;
    const char* modelFolder;
    const char* textureFolder;
    const char* scriptFolder;
  } const cases[] = {
      {kEntityObject, "tree.dff", false, "OBJETS3D\\", "OBJETS3D\\TEXTURES\\", "SCRIPTS\\"},
      {kEntityObject, "tree.dff", true, "OBJETS3D\\Demo\\", "OBJETS3D\\TEXTURES\\", "SCRIPTS\\Demo\\"},
      {kEntityPod, "vul.dff", true, "PODS\\vul\\", "PODS\\vul\\TEXTURES\\", "PODS\\vul\\"},
      {kEntityTrackObject, "Demobsp.dff", true, "CIRCUITS\\Demo\\", "CIRCUITS\\TEXTURES\\", "CIRCUITS\\Demo\\"},
      {kEntityInterface, "button.dff", true, "INTERFACES\\", "INTERFACES\\TEXTURES\\", "INTERFACES\\"},
      {kEntityTrigger, nullptr, true, "OBJETS3D\\Demo\\", "OBJETS3D\\Demo\\TEXTURES\\", "SCRIPTS\\Demo\\"},
      {kEntityBonus, "orb.dff", true, "BONUS\\", "BONUS\\TEXTURES\\", "BONUS\\"},
      {kEntityMissile, "rocket.dff", true, "MISSILES\\", "MISSILES\\TEXTURES\\", "MISSILES\\"},
      {9, "odd.dff", true, "", "TEXTURES\\", "SCRIPTS\\"},
  };
  TTrack track;
  TGameMode mode(0);
  mode.SetTrackName("Demo");
  gTGameMode = &mode;
  for (const Case& c : cases) {
    // The mode and its name "Demo" stay set for each row, so the first two rows show that the name
    // is used only when there is a track.
    gTrack = c.track ? &track : nullptr;
    const EntityFolders f = EntityFoldersFor(c.kind, c.model);
    EXPECT_EQ(f.model, c.modelFolder) << int(c.kind);
    EXPECT_EQ(f.texture, c.textureFolder) << int(c.kind);
    EXPECT_EQ(f.script, c.scriptFolder) << int(c.kind);
  }
  // Both globals point at locals of this test and must not outlive them.
  gTrack = nullptr;
  gTGameMode = nullptr;
  // The suffix is put after the script name: in state 2 the script test below gets lifeA.lua for
  // "life".
  EXPECT_STREQ(ModeScriptSuffix(2), "A");
  EXPECT_STREQ(ModeScriptSuffix(11), "CD");
  EXPECT_STREQ(ModeScriptSuffix(14), "CR");
  EXPECT_STREQ(ModeScriptSuffix(1), "");
  EXPECT_STREQ(ModeScriptSuffix(15), "");
}

// Levels are loaded by number until one is missing: the base model, LOD1 and LOD2 make a
// levelCount of 3, and the missing LOD3 ends the search before LOD4.
TEST_F(EntityConstruction, AModelWithItsLevelsJoinsItsKindsWorldAtTheOrigin) {
  Model("OBJETS3D/tree.dff");
  Model("OBJETS3D/tree_LOD1.dff");
  Model("OBJETS3D/tree_LOD2.dff");
  Model("OBJETS3D/tree_LOD4.dff");  // after a gap: never reached
  Model("INTERFACES/button.dff");
  Model("CIRCUITS/Demo/Demobsp.dff");
  // The two origins differ so that an entity's position shows which world's origin it took.
  engine->trackOrigin = {5, 0, 0};
  engine->interfaceOrigin = {0, 0, 100};

  TEntity* tree = Create(kEntityObject, "Tree", "tree.dff");
  ASSERT_NE(tree->clump, nullptr);
  EXPECT_EQ(tree->levelCount, 3);
  EXPECT_EQ(tree->levels[0], tree->clump);
  EXPECT_NE(tree->levels[2], nullptr);
  EXPECT_EQ(tree->levels[3], nullptr);
  EXPECT_TRUE(Drawn(tree, engine->trackWorld));
  EXPECT_EQ(RenderMode(tree), 1);
  for (const gfx::V3d& p : tree->position) testsupport::ExpectNear(p, {5, 0, 0});
  EXPECT_EQ(tree->flags, 0) << "no collision file, no physical object";
  EXPECT_EQ(tree->cacheEntry, Cached("tree.dff"));
  EXPECT_EQ(tree->sharedModel, 0);
  EXPECT_EQ(tree->scriptObject, nullptr);

  TEntity* button = Create(kEntityInterface, "Ok", "button.dff");
  EXPECT_TRUE(Drawn(button, engine->interfaceWorld));
  EXPECT_EQ(RenderMode(button), kRenderModeInterface);
  testsupport::ExpectNear(button->position[0], {0, 0, 100});

  TTrack track;
  TGameMode mode(0);
  mode.SetTrackName("Demo");
  gTrack = &track;
  gTGameMode = &mode;
  TEntity* background = Create(kEntityTrackObject, "Background", "Demobsp.dff");
  // Create needed both to find CIRCUITS\Demo\. They are cleared before the ASSERT, which may leave
  // the test early and would otherwise leave them pointing at dead locals.
  gTrack = nullptr;
  gTGameMode = nullptr;
  ASSERT_NE(background->clump, nullptr);
  EXPECT_EQ(background->clump->Atomics()[0]->GetWorld(), nullptr) << "track-level objects are in no world";

  // DeleteEntity is followed by DestroyDeleted before the cache and world are checked. The tree
  // was the only entity in the track world, so that world must now be empty.
  manager->DeleteEntity("Tree");
  manager->DestroyDeleted();  // the frame's end
  EXPECT_EQ(Cached("tree.dff"), nullptr);
  EXPECT_TRUE(engine->trackWorld->Atomics().empty());
}

TEST_F(EntityConstruction, ObjectsOfOneModelShareItPodsNever) {
  Model("OBJETS3D/rock.dff");
  Model("OBJETS3D/rock_LOD1.dff");
  // The first entity loads the file and its level; the second gets a clump of its own through the
  // same cache entry, and both count as users.
  TEntity* first = Create(kEntityObject, "Rock1", "rock.dff");
  TEntity* second = Create(kEntityObject, "Rock2", "rock.dff");
  TRwObject* entry = Cached("rock.dff");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->useCount, 2);
  EXPECT_EQ(first->levelCount, 2);
  EXPECT_EQ(second->levelCount, 1) << "a copy loads no levels";
  EXPECT_EQ(second->sharedModel, 1);
  EXPECT_NE(second->clump, first->clump);
  EXPECT_TRUE(Drawn(second, engine->trackWorld));

  manager->DeleteEntity("Rock1");
  manager->DestroyDeleted();  // the frame's end
  // The entry stays valid here because Rock2 still counts as a user, but its clump went with
  // Rock1, which owned it.
  EXPECT_EQ(entry->useCount, 1);
  EXPECT_EQ(entry->clump, nullptr);
  EXPECT_TRUE(Drawn(second, engine->trackWorld)) << "the copy outlives the model it was made from";

  // The entry the copy keeps takes the model of the next entity of that key.
  TEntity* third = Create(kEntityObject, "Rock3", "rock.dff");
  // With no clump in the entry, Rock3 loads the file afresh like a first entity, levels included,
  // and the count goes from 1 back to 2.
  EXPECT_EQ(third->sharedModel, 0);
  EXPECT_EQ(third->levelCount, 2);
  EXPECT_EQ(entry->clump, third->clump);
  EXPECT_EQ(entry->useCount, 2);
  manager->DeleteEntity("Rock2");
  manager->DeleteEntity("Rock3");
  manager->DestroyDeleted();  // the frame's end
  // Both remaining users are gone, so the entry itself leaves the cache and must not be read any
  // more.
  EXPECT_EQ(engine->modelCache.count, 0);

  Model("PODS/vul/vul.dff");
  TEntity* pod1 = Create(kEntityPod, "Pod1", "vul.dff");
  TEntity* pod2 = Create(kEntityPod, "Pod2", "vul.dff");
  // The entity name is part of a pod's key, so two pods of one model never meet in the cache.
  EXPECT_EQ(pod1->cacheEntry, Cached("vul.dff_Pod1"));
  EXPECT_EQ(pod2->cacheEntry, Cached("vul.dff_Pod2"));
  EXPECT_EQ(pod2->sharedModel, 0);
  EXPECT_EQ(RenderMode(pod1), 2);
  // The pod has this flag with no collision file and no physics world, unlike the tree above,
  // whose flags stay 0.
  EXPECT_EQ(pod1->flags & kEntityPhysicsFrame, kEntityPhysicsFrame);
}

TEST_F(EntityConstruction, AModelThatDoesNotLoadLeavesTheEntityBare) {
  std::filesystem::create_directories(dir.Path() / "OBJETS3D");
  dir.Write("OBJETS3D/bad.dff", "not a model at all");
  // Three ways to fail: no such file, a file that is no model, and a name that leads out of the
  // folder. The model name doubles as entity name, which keeps the names distinct and allows the
  // lookup at the end.
  for (const char* model : {"ghost.dff", "bad.dff", "..\\up.dff"}) {
    TEntity* entity = Create(kEntityObject, model, model);
    ASSERT_NE(entity, nullptr) << model;
    EXPECT_EQ(entity->clump, nullptr) << model;
    EXPECT_EQ(entity->levelCount, 0) << model;
    EXPECT_EQ(entity->cacheEntry, nullptr) << model;
    for (const gfx::V3d& p : entity->position) testsupport::ExpectNear(p, {0, 0, 0});
  }
  EXPECT_EQ(engine->modelCache.count, 0);
  EXPECT_TRUE(log.Contains("TRwObject(OBJETS3D\\ghost.dff) : impossible d'ouvrir ce fichier"));
  EXPECT_TRUE(log.Contains("ERROR in TEntity::TEntity(..\\up.dff): the model '..\\up.dff' is not a plain file name"));
  EXPECT_EQ(manager->GetEntity("..\\up.dff")->modelFile, "");
}

// The search order is script name with mode suffix, plain script name, then model name. "none" has
// no file, so b3 falls back to orb.lua and b4, without a model, gets nothing. A null script name
// stops the search altogether, even though orb.lua exists.
TEST_F(EntityConstruction, TheScriptComesFromTheModesFileTheScriptsOrTheModels) {
  // The base teardown deletes it after the manager, so script objects go before their script
  // manager.
  gTScriptManager = new TScriptManager;
  dir.Write("BONUS/lifeA.lua", "lifeA = {}");
  dir.Write("BONUS/life.lua", "life = {}");
  dir.Write("BONUS/orb.lua", "orb = {}");
  gGameState = 2;
  EXPECT_STREQ(Create(kEntityBonus, "b1", nullptr, "life")->scriptObject->className, "lifeA");
  gGameState = 3;
  EXPECT_STREQ(Create(kEntityBonus, "b2", nullptr, "life")->scriptObject->className, "life");
  EXPECT_STREQ(Create(kEntityBonus, "b3", "orb.dff", "none")->scriptObject->className, "orb");
  EXPECT_EQ(Create(kEntityBonus, "b4", nullptr, "none")->scriptObject, nullptr);
  EXPECT_EQ(Create(kEntityBonus, "b5", "orb.dff", nullptr)->scriptObject, nullptr) << "no script name, no script";
}

TEST_F(EntityConstruction, ACollisionFileGivesAPhysicalObjectThatPlacesTheFrame) {
  StartPhysics();
  TEntity* crate = Crate("Crate");
  ASSERT_NE(crate->phyObject, nullptr);
  EXPECT_EQ(crate->flags, kEntityPhysicsFrame);
  // The body is named after the entity, "Crate", not after the model file "crate".
  EXPECT_STREQ(crate->phyObject->params.name, "Crate");
  EXPECT_FLOAT_EQ(crate->phyObject->params.Masse, 10);

  crate->SyncFrameFromPhysics();
  testsupport::ExpectNear(crate->clump->GetFrame()->GetLTM().pos, FramePlace(crate));
  phyfixtures::ColPart part = phyfixtures::ColPart::Box("crate", {-1, -2, -1}, {3, 2, 1});
  part.position = {10, 0, 0};

  // Without its parameter file the object is made all the same; a collision file that cannot
  // be read leaves the entity without one, and the program goes on.
  Model("OBJETS3D/plain.dff");
  dir.Write("OBJETS3D/plain.COL", phyfixtures::ColFile({part}));
  EXPECT_NE(Create(kEntityObject, "Plain", "plain.dff")->phyObject, nullptr);
  EXPECT_TRUE(log.Contains("Le fichier OBJETS3D\\plain.INI n'a pas ete trouve. DANGER!!!"));
  Model("OBJETS3D/junk.dff");
  dir.Write("OBJETS3D/junk.COL", "garbage");
  TEntity* junk = Create(kEntityObject, "Junk", "junk.dff");
  EXPECT_EQ(junk->phyObject, nullptr);
  // The physics flag is set only along with a body, so a failed one leaves the flags as they were
  // passed in.
  EXPECT_EQ(junk->flags, 0);
  EXPECT_TRUE(log.Contains("ERROR in TEntity::TEntity(Junk): no physical object without a readable OBJETS3D\\junk.COL"));
}

// A body that stands still leaves its frame alone until the body is moved, the frame is moved by
// something else, or the body comes to rest somewhere its frame was not yet placed.
TEST_F(EntityConstruction, AStillBodysFrameIsPlacedAgainWhenTheBodyOrTheFrameMoved) {
  StartPhysics();
  TEntity* crate = Crate("Crate");
  ASSERT_NE(crate->phyObject, nullptr);
  gfx::Frame* frame = crate->clump->GetFrame();
  // Out of the simulation, the body stands still after a step. The StoodStill asserts matter: for
  // a moving body the sync would place the frame anyway and the checks below would prove nothing.
  crate->phyObject->EnableSimulation(0);
  Step(0.02f);
  ASSERT_TRUE(crate->phyObject->StoodStill());
  crate->SyncFrameFromPhysics();
  testsupport::ExpectNear(frame->GetLTM().pos, FramePlace(crate));

  gfx::Matrix moved;
  ASSERT_EQ(crate->phyObject->GetMatrix(&moved), 1);
  moved.pos += gfx::V3d{0, 4, 0};
  // The body still counts as standing still after SetMatrix, so the sync has to notice the new
  // place by other means.
  crate->phyObject->SetMatrix(moved);
  ASSERT_TRUE(crate->phyObject->StoodStill());
  crate->SyncFrameFromPhysics();
  {
    SCOPED_TRACE("the body set elsewhere");
    testsupport::ExpectNear(frame->GetLTM().pos, FramePlace(crate));
  }

  // Only the frame moves by 7 here; the expected place is still worked out from the body, so the
  // sync must undo the shift.
  frame->Translate({0, 0, 7}, gfx::CombineOp::Postcombine);
  crate->SyncFrameFromPhysics();
  {
    SCOPED_TRACE("the frame moved by another");
    testsupport::ExpectNear(frame->GetLTM().pos, FramePlace(crate));
  }

  // Falling, half a step past its last step: the frame is placed between the two; the step
  // after, out of the simulation, leaves the body at rest where it was last stepped.
  crate->phyObject->EnableSimulation(1);
  Step(0.035f);
  ASSERT_FALSE(crate->phyObject->StoodStill());
  crate->SyncFrameFromPhysics();
  // Copied by value, since the next sync changes the frame.
  const gfx::V3d between = frame->GetLTM().pos;
  crate->phyObject->EnableSimulation(0);
  Step(0.01f);
  ASSERT_TRUE(crate->phyObject->StoodStill());
  crate->SyncFrameFromPhysics();
  {
    SCOPED_TRACE("at rest where it was last stepped");
    testsupport::ExpectNear(frame->GetLTM().pos, FramePlace(crate));
  }
  // Shows that the frame really had to move after the body came to rest; otherwise the check
  // before it would hold without any new placing.
  EXPECT_NE(frame->GetLTM().pos, between);
}

}  // namespace
