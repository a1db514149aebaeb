// Script functions of triggers, bonuses and pods that act on the race world's entities: run in
// the game's interpreter on entities placed by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "EffectScriptFixture.h"
#include "game/ScriptEval.h"
#include "core/GameState.h"
#include "gfx/Matrix.h"
#include "race/TEntityPod.h"
#include "race/TEntityTrigger.h"
#include "render/FrameHelpers.h"
#include "render/TRenderEngine.h"
#include "script/EntityNames.h"
#include "sfx/TCamera.h"
#include "support/VectorExpect.h"

namespace {

using gametest::EvalNumber;

// Gives each test the effect script fixture in game state 2, with helpers that place triggers and
// pods by hand. Tests write an entity's move history directly, call a script function by its text,
// then read its number, the selection or the log.
class RaceScriptFunctionsTest : public EffectScriptTest {
 protected:
  void SetUp() override {
    EffectScriptTest::SetUp();
    gGameState = 2;
  }
  void TearDown() override {
    // The selection is global and points at entities, so it is emptied before the base fixture
    // takes them down, and the next test starts with none.
    gSelectedEntities.Clear();
    gGameState = 0;
    EffectScriptTest::TearDown();
  }

  // A box trigger of edges 4 at the position.
  TEntityTrigger* Trigger(const char* name, gfx::V3d at) {
    auto* t = static_cast<TEntityTrigger*>(gTEntityManager->CreateEntity(kEntityTrigger, name, "ignored.dff", "", 4));
    // Only the position of the matrix is set. Edges of 4 reach 2 units to each side of it, so a
    // trigger at the origin spans -2 to 2 on each axis.
    gfx::Matrix m;
    m.pos = at;
    // EXPECT rather than ASSERT, because an ASSERT can only stand in a function returning void.
    EXPECT_EQ(t->InitTrigger(kTriggerBox, {4, 4, 4}, &m), 1);
    return t;
  }
  // A race pod at the position, its history there too.
  TEntityPod* Pod(const char* name, gfx::V3d at) {
    // Built by hand instead of through CreateEntity, so the pod must be given its clump and
    // manager here and be entered in both the entity list and the pod list under the hash of its
    // name.
    auto* pod = new TEntityPod(kEntityPod, name, nullptr, nullptr, 0);
    pod->clump = ClumpAt(at);
    pod->manager = gTEntityManager;
    // With the whole history at one place the pod has made no move, so a trigger test sees no
    // crossing until Moves sets one.
    for (gfx::V3d& p : pod->position) p = at;
    gTEntityManager->entities.InsertUnique(NameHash64(name), pod);
    gTEntityManager->pods.InsertUnique(NameHash64(name), pod);
    return pod;
  }
  // position[0] is the newest place and position[2] the oldest. Only the history changes; the
  // frame of the clump stays where it was.
  static void Moves(TEntity* entity, gfx::V3d twoAgo, gfx::V3d oneAgo, gfx::V3d now) {
    entity->position[2] = twoAgo;
    entity->position[1] = oneAgo;
    entity->position[0] = now;
  }
  // Names in list order, each followed by a semicolon, so a comparison checks the order of the
  // selection as well as its members.
  std::string Selected() const {
    std::string names;
    for (auto* n = gSelectedEntities.head; n; n = n->next) names += n->value->name + ";";
    return names;
  }
};

// For a gate of edges 4 at the origin, x = 10 lies outside and x = 1 inside.
const gfx::V3d kOut{10, 0, 0}, kIn{1, 0, 0};

TEST_F(RaceScriptFunctionsTest, LeavingATriggerIsSeenOnTheLastMoveOnly) {
  Trigger("gate", {0, 0, 0});
  TEntityPod* leaver = Pod("Leaver", kOut);
  TEntityPod* stayer = Pod("Stayer", kIn);
  TEntityPod* comer = Pod("Comer", kIn);
  // Leaver goes out between position[1] and position[0]. Stayer is inside at both, and Comer
  // crosses the other way, so neither of them leaves.
  Moves(leaver, kIn, kIn, kOut);
  Moves(stayer, kIn, kIn, kIn);
  Moves(comer, kOut, kOut, kIn);
  struct Case {
    const char* pod;
    float leaving;
  };
  for (const Case& c : {Case{"Leaver", 1}, Case{"Stayer", 0}, Case{"Comer", 0}})
    EXPECT_EQ(EvalNumber(std::string("IsEntityLeaveTrigger('") + c.pod + "', 'gate')"), c.leaving) << c.pod;
  EXPECT_EQ(EvalNumber("SelectEntityLeaveTrigger('gate', 'ALL_PODS', '')"), 1);
  EXPECT_EQ(Selected(), "Leaver;");
  // A selection that finds nothing still replaces the earlier one: Leaver is gone from it
  // afterwards.
  EXPECT_EQ(EvalNumber("SelectEntityLeaveTrigger('gate', 'ALL_PODS', 'Stay')"), 0) << "the filter leaves none";
  EXPECT_EQ(Selected(), "");

  // Emptied first, so that lines logged by earlier calls cannot satisfy the checks below.
  log.Clear();
  EXPECT_EQ(EvalNumber("IsEntityLeaveTrigger('Leaver', 'Stayer')"), 0) << "a pod is no trigger";
  EXPECT_TRUE(log.Contains("Error in IsEntityLeaveTrigger: the_trigger is NULL !"));
  EXPECT_EQ(EvalNumber("IsEntityLeaveTrigger('Nobody', 'gate')"), 0);
  EXPECT_TRUE(log.Contains("Error in IsEntityLeaveTrigger: the_entity is NULL !"));
}

// The selection narrows to the entities entering; the further text and pointer are taken and unused.
TEST_F(RaceScriptFunctionsTest, SelectSelectedEnterInTriggerTakesThreeArgumentsAndNarrowsTheSelection) {
  TEntityTrigger* gate = Trigger("gate", {0, 0, 0});
  TEntityPod* comer = Pod("Comer", kIn);
  TEntityPod* stayer = Pod("Stayer", kIn);
  Moves(comer, kOut, kOut, kIn);
  // Stayer was inside already and is dropped. The other two keep the order in which they were
  // added.
  AddSelectedEntity(stayer);
  AddSelectedEntity(gate);
  AddSelectedEntity(comer);
  EXPECT_EQ(EvalNumber("SelectSelectedEnterInTrigger('gate', 'x', nil)"), 1);
  EXPECT_EQ(Selected(), "gate;Comer;") << "the trigger stays untested";
  // An unknown trigger returns 0 and, unlike a search that finds nobody, leaves the selection as
  // it was.
  EXPECT_EQ(EvalNumber("SelectSelectedEnterInTrigger('nowhere', '', nil)"), 0);
  EXPECT_EQ(Selected(), "gate;Comer;");
}

TEST_F(RaceScriptFunctionsTest, TheCameraIsInATriggerWhenItsFrameIs) {
  Trigger("tunnel", {0, 0, 0});
  EXPECT_EQ(EvalNumber("IsCameraInTrigger('tunnel')"), 0) << "no race camera";
  auto* camera = new TCamera(world, raster, zRaster);
  engine->raceCamera = camera;
  // The box reaches 2 units from its centre, and its face belongs to it: z = 2 is inside, z = 2.5
  // outside.
  for (const auto& [at, in] : {std::pair{gfx::V3d{1, 1, 1}, 1.0f}, {gfx::V3d{0, 0, 2}, 1.0f}, {gfx::V3d{0, 0, 2.5f}, 0.0f}}) {
    FrameSetPosition(camera->GetFrame(), at);
    EXPECT_EQ(EvalNumber("IsCameraInTrigger('tunnel')"), in) << at.z;
  }
  log.Clear();
  EXPECT_EQ(EvalNumber("IsCameraInTrigger('Nowhere')"), 0);
  EXPECT_TRUE(log.Contains("Error in IsCameraInTrigger: the_trigger is NULL !"));
  // The engine lets go of the camera before it is destroyed, so it is never left with a pointer to
  // a freed one.
  engine->raceCamera = nullptr;
  camera->Destroy();
  delete camera;
}

// A pod within the bonus's sphere, now, a move ago or crossing it on its last move, is selected.
TEST_F(RaceScriptFunctionsTest, SelectPodInBonusSelectsThePodWithinOrPassingThroughTheBonus) {
  TEntity* bonus = gTEntityManager->CreateEntity(kEntityBonus, "Gift", nullptr, nullptr, 0);
  // The sphere's centre is relative to the bonus: with the bonus at z = 20 and a radius of 1 it
  // covers z from 19 to 21 on the axis.
  bonus->boundingSphere = new gfx::Sphere{{0, 0, 0}, 1};
  for (gfx::V3d& p : bonus->position) p = {0, 0, 20};
  TEntityPod* pod = Pod("Racer", {0, 0, 0});
  struct Case {
    const char* what;
    gfx::V3d oneAgo, now;
    float selected;
  };
  // At 20.5 the pod is half a unit from the centre. Going from 10 to 30 neither end is inside but
  // the path runs through the centre. A move ending at 15 stops 4 units before the sphere, and one
  // along x = 5 passes 5 units from its centre.
  const Case cases[] = {
      {"inside", {0, 0, 20.5f}, {0, 0, 20.5f}, 1},
      {"a move ago", {0, 0, 20.5f}, {0, 0, 40}, 1},
      {"through it", {0, 0, 10}, {0, 0, 30}, 1},
      {"short of it", {0, 0, 10}, {0, 0, 15}, 0},
      {"beside it", {5, 0, 10}, {5, 0, 30}, 0},
  };
  for (const Case& c : cases) {
    // The two older places are the same, so only the last move can bring the pod into the sphere.
    Moves(pod, c.oneAgo, c.oneAgo, c.now);
    EXPECT_EQ(EvalNumber("SelectPodInBonus('Gift', '')"), c.selected) << c.what;
    EXPECT_EQ(Selected(), c.selected ? "Racer;" : "") << c.what;
  }
  log.Clear();
  EXPECT_EQ(EvalNumber("SelectPodInBonus('Nothing', '')"), 0);
  EXPECT_TRUE(log.Contains("Error in SelectPodInBonus: can't find the_bonus Nothing!"));
  // A bonus created without a bounding sphere is found by name but cannot be tested, which gets a
  // log line of its own.
  gTEntityManager->CreateEntity(kEntityBonus, "Hollow", nullptr, nullptr, 0);
  EXPECT_EQ(EvalNumber("SelectPodInBonus('Hollow', '')"), 0);
  EXPECT_TRUE(log.Contains("Error in SelectPodInBonus boundingSphere is NULL for Hollow !"));
}

TEST_F(RaceScriptFunctionsTest, SetOptimTestTriggerSetsAnyEntitysSegmentTest) {
  TEntityTrigger* gate = Trigger("gate", {0, 0, 0});
  TEntityPod* pod = Pod("Racer", kOut);
  EXPECT_EQ(gate->segmentFilter, 0);
  EXPECT_EQ(EvalNumber("SetOptimTestTrigger('gate', 1)"), 1);
  EXPECT_EQ(gate->segmentFilter, 1);
  // A pod is accepted as well as a trigger, so the function looks among all entities.
  EXPECT_EQ(EvalNumber("SetOptimTestTrigger('Racer', 0)"), 1);
  EXPECT_EQ(pod->segmentFilter, 0);
  log.Clear();
  EXPECT_EQ(EvalNumber("SetOptimTestTrigger('Nobody', 1)"), 0);
  EXPECT_TRUE(log.Contains("Error in SetOptimTestTrigger(Nobody): the_entity is NULL !"));
}

// The linked entity keeps its place in the world and follows its parent from then on.
TEST_F(RaceScriptFunctionsTest, LinkEntitiesHangsAnEntityUnderItsParentWhereItStands) {
  // The crate stands 3 units above the carrier, so under it the crate keeps a local offset of (0,
  // 3, 0). Moving the carrier by 10 along z then takes the crate to (5, 3, 10).
  TEntityPod* carrier = Pod("Carrier", {5, 0, 0});
  TEntity* crate = Entity("Crate", {5, 3, 0});
  EXPECT_EQ(EvalNumber("LinkEntities('Crate', 'Carrier', '')"), 1);
  EXPECT_EQ(crate->clump->GetFrame()->Parent(), carrier->clump->GetFrame());
  testsupport::ExpectNear(crate->clump->GetFrame()->GetLTM().pos, {5, 3, 0});
  carrier->clump->GetFrame()->Translate({0, 0, 10}, gfx::CombineOp::Postcombine);
  testsupport::ExpectNear(crate->clump->GetFrame()->GetLTM().pos, {5, 3, 10});  // carried along
  // Refused in turn: a part the carrier does not have, an unknown parent, an unknown child, an
  // entity under itself, and nil where a text is expected.
  for (const char* call : {"LinkEntities('Crate', 'Carrier', 'wing')", "LinkEntities('Crate', 'Nobody', '')",
                           "LinkEntities('Nobody', 'Carrier', '')", "LinkEntities('Crate', 'Crate', '')",
                           "LinkEntities('Crate', 'Carrier', nil)"})
    EXPECT_EQ(EvalNumber(call), 0) << call;
  crate->clump->GetFrame()->RemoveFromParent();  // each model goes with its own frames
}

// A parent flattened to a plane cannot be inverted: the link is refused before anything changes.
TEST_F(RaceScriptFunctionsTest, LinkEntitiesUnderAParentThatCannotBeInvertedLeavesTheEntityAsItWas) {
  TEntityPod* carrier = Pod("Carrier", {5, 0, 0});
  // A scale of 0 along y leaves the matrix without an inverse, which is needed to turn the crate's
  // world place into one relative to the parent.
  carrier->clump->GetFrame()->Scale({1, 0, 1}, gfx::CombineOp::Precombine);
  TEntity* crate = Entity("Crate", {5, 3, 0});
  // The crate starts under another frame and marked static, so a link that detached it or cleared
  // the mark before failing would show.
  gfx::Frame* holder = Entity("Holder", {0, 0, 0})->clump->GetFrame();
  ASSERT_TRUE(holder->AddChild(crate->clump->GetFrame()));
  crate->isStatic = 1;
  EXPECT_EQ(EvalNumber("LinkEntities('Crate', 'Carrier', '')"), 0);
  EXPECT_EQ(crate->clump->GetFrame()->Parent(), holder);
  const gfx::Matrix& world = crate->clump->GetFrame()->GetLTM();
  testsupport::ExpectNear(world.right, {1, 0, 0});
  testsupport::ExpectNear(world.up, {0, 1, 0});
  testsupport::ExpectNear(world.at, {0, 0, 1});
  testsupport::ExpectNear(world.pos, {5, 3, 0});
  EXPECT_EQ(crate->isStatic, 1);
  crate->clump->GetFrame()->RemoveFromParent();
}

// Life over the maximum as a percentage, truncated toward zero; a life beyond what an integer
// holds stops at its ends, and NaN reads 0.
TEST_F(RaceScriptFunctionsTest, GetPodPercentLifeTruncatesAndStopsAtTheIntegersEnds) {
  TEntityPod* pod = Pod("Racer", kOut);
  // As a float INT32_MAX rounds up to 2147483648, while INT32_MIN is exact; the expected ends are
  // compared in that precision.
  constexpr auto kMax = static_cast<float>(INT32_MAX), kMin = static_cast<float>(INT32_MIN);
  struct Case {
    float life, maxLife, percent;
  };
  // 50 of 200 is 25 percent. -10.5 gives -10, where rounding down would give -11. A maximum of 0
  // gives 0 instead of a division by zero.
  const Case cases[] = {
      {50, 200, 25},       {33.9f, 100, 33},     {-10.5f, 100, -10},     {50, 0, 0},
      {1e30f, 1, kMax},    {-1e30f, 1, kMin},    {INFINITY, 1, kMax},    {NAN, 1, 0},
  };
  for (const Case& c : cases) {
    pod->life = c.life;
    pod->maxLife = c.maxLife;
    EXPECT_EQ(EvalNumber("GetPodPercentLife('Racer')"), c.percent) << c.life << " of " << c.maxLife;
  }
}

// A name that names no entity of the kind asked for is logged.
TEST_F(RaceScriptFunctionsTest, IsEntityIsPodAndIsTriggerLogTheNamesTheyCannotFind) {
  Trigger("gate", {0, 0, 0});
  Pod("Racer", kOut);
  struct Case {
    const char* call;
    float result;
    const char* line;  // nullptr: no line
  };
  const Case cases[] = {
      {"IsEntity('Racer')", 1, nullptr},
      {"IsEntity('Nobody')", 0, "ATTENTION : Aucune entité ne porte le nom suivant :"},
      {"IsPod('Racer')", 1, nullptr},
      {"IsPod('gate')", 0, "ATTENTION : Aucun pod ne porte le nom suivant :gate"},
      {"IsTrigger('gate')", 1, nullptr},
      {"IsTrigger('Racer')", 0, "ATTENTION : Aucun trigger ne porte le nom suivant :"},
  };
  for (const Case& c : cases) {
    log.Clear();
    EXPECT_EQ(EvalNumber(c.call), c.result) << c.call;
    // Checked both ways: a name that is found must leave no warning at all.
    EXPECT_EQ(log.Contains("ATTENTION"), c.line != nullptr) << c.call;
    if (c.line) {
      EXPECT_TRUE(log.Contains(c.line)) << c.call;
    }
  }
}

// A race pod by its own name only: the special names stand for nothing here.
TEST_F(RaceScriptFunctionsTest, SetInvisibilityHidesARacePodFromTheMissiles) {
  TEntityPod* pod = Pod("Racer", kOut);
  struct Case {
    const char* call;
    int32_t invisible;
  };
  // -3 is stored as 1, so the value is reduced to a flag. The calls with 0 in between clear it, so
  // that each later case starts from 0.
  const Case cases[] = {
      {"SetInvisibility('Racer', 1)", 1}, {"SetInvisibility('Racer', 0)", 0},   {"SetInvisibility('Racer', -3)", 1},
      {"SetInvisibility('Racer', 0)", 0}, {"SetInvisibility('CURRENT', 1)", 0}, {"SetInvisibility('Nobody', 1)", 0},
  };
  // The pod is made the current one so that CURRENT would reach it if the name were resolved; the
  // flag staying 0 shows that it is not.
  gTEntityManager->current = pod;
  for (const Case& c : cases) {
    gametest::RunLua(c.call);
    EXPECT_EQ(pod->invisible, c.invisible) << c.call;
  }
}

}  // namespace
