// The entity and pod-state script functions in the demo race: names, ranks, life, damage,
// distances, moving, hiding, death and revival, the selection walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/AiDriving.h"
#include "ai/TPathNode.h"
#include "game/DemoRaceFixture.h"
#include "game/ScriptEval.h"
#include "gfx/Clump.h"
#include "race/TEntityPod.h"
#include "render/FrameHelpers.h"
#include "script/EntityNames.h"
#include "support/LogCapture.h"

namespace {

using PodStateScripts = gametest::DemoRace;
using gametest::EvalNumber;
using gametest::EvalText;
using gametest::RunLua;

// Unknown names are tried beside real ones, since each script function has its own answer for a
// name it can't find: -1, 0 or nil.
TEST_F(PodStateScripts, NamesRanksLifeAndDamage) {
  StartDemoRace();
  Go();
  // Some frames of racing come first, so the ranks and progress are read from a race under way.
  Frames(10);
  EXPECT_EQ(EvalText("GetNamePlayer1()"), "Player1");
  EXPECT_EQ(EvalText("GetNamePlayer2()"), "nil");
  EXPECT_EQ(EvalNumber("IsAPlayer('Player1')"), 1);
  EXPECT_EQ(EvalNumber("IsAPlayer('Player2')"), 0);
  EXPECT_EQ(EvalText("GetEntityName()"), "nil") << "no script runs";
  // Only ranges are checked, as the exact standing depends on how the pods have driven; both rank
  // functions must still agree for each pod.
  for (const char* pod : {"Player1", "Player2", "Player3", "Player4"}) {
    SCOPED_TRACE(pod);
    const float rank = EvalNumber(std::string("GetPodRank('") + pod + "')");
    EXPECT_GE(rank, 1);
    EXPECT_LE(rank, 4);
    EXPECT_EQ(EvalNumber(std::string("GetPodClassement('") + pod + "')"), rank);
    const float life = EvalNumber(std::string("GetPodPercentLife('") + pod + "')");
    EXPECT_GT(life, 0);
    EXPECT_LE(life, 100);
    const float progress = EvalNumber(std::string("GetPodPercentAvancement('") + pod + "')");
    EXPECT_GE(progress, 0);
    EXPECT_LE(progress, 100);
  }
  struct Case {
    const char* expression;
    float value;
  };
  // The order of the cases matters: a setter answers 1 when it finds its entity, and the getter
  // after it reads the value back, as 7 for the damage of Player2. For 'nobody' the rank, lap and
  // damage are -1, but life is 0, and the setter answers 0.
  for (const Case& c : {Case{"GetPodRank('nobody')", -1}, Case{"GetPodCurrentLap('nobody')", -1},
                        Case{"GetEntityDamage('nobody')", -1}, Case{"SetEntityDamage('nobody', 3)", 0},
                        Case{"SetEntityDamage('Player2', 7)", 1}, Case{"GetEntityDamage('Player2')", 7},
                        Case{"SetEntityDamageMult('Player2', 3)", 1}, Case{"GetEntityDamageMult('Player2')", 3},
                        Case{"GetPodPercentLife('nobody')", 0}, Case{"IsEntityIn('Player1', 'nobody')", 0},
                        Case{"DistanceEntityToEntity('Player1', 'Player1')", 0},
                        Case{"SetPodIaRatrappage('Player2', 10, 20)", 1}, Case{"HideEntity('nobody')", 0}}) {
    EXPECT_EQ(EvalNumber(c.expression), c.value) << c.expression;
  }
  // The counterpart of the 0 from Player1 to itself above: two pods apart must give a real
  // distance.
  EXPECT_GT(EvalNumber("DistanceEntityToEntity('Player1', 'Player2')"), 1);
  EXPECT_FALSE(EvalText("GetNameTypeEntitee('Player2')").empty());
  EXPECT_EQ(EvalText("GetNameTypeEntitee('nobody')"), "nil");
}

TEST_F(PodStateScripts, MovingHidingKillingAndReviving) {
  StartDemoRace();
  Go();
  auto* pod = static_cast<TEntityPod*>(gTEntityManager->GetPod("Player3"));
  // With the three numbers at 0 the pod lands on Player1 itself, so the distance read next is
  // almost 0.
  EXPECT_EQ(EvalNumber("MoveEntity('Player3', 'Player1', '', 0, 0, 0)"), 1);
  EXPECT_NEAR(EvalNumber("DistanceEntityToEntity('Player1', 'Player3')"), 0, 0.01f);
  // The same call with nil as its third argument is refused with 0.
  EXPECT_EQ(EvalNumber("MoveEntity('Player3', 'Player1', nil, 0, 0, 0)"), 0);
  EXPECT_EQ(EvalNumber("HideEntity('Player3')"), 1);
  EXPECT_EQ(pod->visible, 0);
  EXPECT_EQ(EvalNumber("ShowEntity('Player3')"), 1);
  EXPECT_EQ(pod->visible, 1);
  // Killing hides the pod as well as marking it dead, and reviving undoes both on the same object,
  // so the pointer taken above serves throughout.
  RunLua("KillEntity('Player3')");
  EXPECT_EQ(pod->dead, 1);
  EXPECT_EQ(pod->visible, 0);
  // The dead pod goes through some frame steps before it is revived.
  Frames(5);
  RunLua("ResurectEntity('Player3', 1, 0)");
  EXPECT_EQ(pod->dead, 0);
  EXPECT_EQ(pod->visible, 1);
  Frames(5);
}

// A computer pod sent to an entity ahead on its way plans a route to it along its path and keeps
// it: a second request is refused while the route runs. An unknown pod or entity plans nothing.
TEST_F(PodStateScripts, EntityGoToEntityPlansARouteToAnEntityAhead) {
  StartDemoRace();
  Frames(150);  // the countdown
  Frames(100);
  auto* pod = static_cast<TEntityPod*>(gTEntityManager->GetPod("Player2"));
  TEntity* player = gTEntityManager->player1;
  // The path must be long enough before node 7 is asked for below.
  ASSERT_GE(pod->pathList.count, 8);
  EXPECT_EQ(EvalNumber("EntityGoToEntity('Nobody', 'Player1')"), 0);
  EXPECT_EQ(EvalNumber("EntityGoToEntity('Player2', 'Nobody')"), 0);
  // Refused requests must leave the driving state untouched, or the valid request below would not
  // start from a pod without a target.
  EXPECT_EQ(pod->driving.target, nullptr);

  const TPathNode* ahead = PlanNode(pod, 7);
  ASSERT_NE(ahead, nullptr);
  const gfx::V3d goal = ahead->Position() + NodeUp(ahead);
  // The player is put right at the goal, one up vector off the path node, so the end of the route
  // can be compared with a known point.
  FrameSetPosition(player->clump->GetFrame(), goal);
  EXPECT_EQ(EvalNumber("EntityGoToEntity('Player2', 'Player1')"), 1);
  EXPECT_EQ(pod->driving.targetEntity, player);
  EXPECT_EQ(pod->driving.target, player->clump->GetFrame());
  // With three waypoints, index 1 is the one at the entity and index 2 the one beyond it; fewer
  // would leave nothing before the goal.
  ASSERT_GE(pod->driving.waypoints.size(), 3u);
  const gfx::V3d last = pod->driving.waypoints[pod->driving.waypoints.size() - 2].position;
  EXPECT_LT(gfx::Distance(last, goal), 0.01f) << "the route ends at the entity, then runs on beyond it";
  // Player3 exists, so this 0 comes from the running route and not from an unknown name.
  EXPECT_EQ(EvalNumber("EntityGoToEntity('Player2', 'Player3')"), 0) << "the route under way is kept";
  EXPECT_EQ(pod->driving.targetEntity, player);
}

TEST_F(PodStateScripts, BonusesGivenToNobodyAreLogged) {
  StartDemoRace();
  testsupport::LogCapture log;
  // The first two calls fail on the bonus name, though Player1 exists; the third fails on the pod.
  RunLua("AddBonus('nothing', 'Player1') AddMalus('nothing', 'Player1') SetBonusDuration('nobody', 100)");
  EXPECT_TRUE(log.Contains("Error in addBonus: the bonus is NULL !"));
  EXPECT_TRUE(log.Contains("Error in addMalus: the malus (nothing) is NULL !"));
  EXPECT_TRUE(log.Contains("Error in setBonusDuration: the pod user is NULL !"));
  RunLua("ChangeTexture('Player2', 'hull', 'no_such_texture')");
  EXPECT_TRUE(log.Contains("Texture no_such_texture not found."));
}

// Only a bonus is stocked or made a malus: a trigger, an object or a pod that "CURRENT" or
// "SELECTED" names is refused as an unknown one, and the computer pods, whose brains read their
// stocks as bonuses, race on.
TEST_F(PodStateScripts, OnlyABonusIsStockedOrMadeAMalus) {
  StartDemoRace();
  Go();
  auto* pod = static_cast<TEntityPod*>(gTEntityManager->GetPod("Player2"));
  // The frames at the end prove something only if a computer brain drives this pod.
  ASSERT_TRUE(pod->flags & kEntityComputer);
  testsupport::LogCapture log;
  for (const char* name : {"check_1", "check_post", "Player3"}) {
    SCOPED_TRACE(name);
    TEntity* entity = gTEntityManager->GetEntity(name);
    ASSERT_NE(entity, nullptr);
    // "CURRENT" is looked up here and "SELECTED" in the selection, so both are pointed at the same
    // entity of the wrong kind.
    gTEntityManager->current = entity;
    // Without this the entity of the previous turn would stay selected too.
    gSelectedEntities.Clear();
    AddSelectedEntity(entity);
    RunLua("AddBonus('CURRENT', 'Player2') AddBonus('SELECTED', 'Player2')"
           " AddMalus('CURRENT', 'Player2') AddMalus('SELECTED', 'Player2')");
    // An index of -1 means an empty stock.
    EXPECT_EQ(pod->bonusStockIndex, -1);
    EXPECT_EQ(pod->bonusStock[0], nullptr);
    EXPECT_EQ(pod->malus.bonus, nullptr);
  }
  // Counts the matching lines, so that a refusal missing for one of the names shows.
  const auto logged = [&log](const std::string& text) {
    const std::vector<std::string> lines = log.Lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&text](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  // Three names with two AddBonus calls each give 6 lines, as this message doesn't say which name
  // was used; the malus message does, so its lines split into 3 and 3.
  EXPECT_EQ(logged("Error in addBonus: the bonus is NULL !"), 6);
  EXPECT_EQ(logged("Error in addMalus: the malus (CURRENT) is NULL !"), 3);
  EXPECT_EQ(logged("Error in addMalus: the malus (SELECTED) is NULL !"), 3);
  // Cleared so that the frames below run without the entities set by hand.
  gTEntityManager->current = nullptr;
  gSelectedEntities.Clear();
  Frames(30);  // each computer pod's brain has its turns
  EXPECT_EQ(pod->bonusStockIndex, -1);
}

TEST_F(PodStateScripts, TheSelectionWalkEndsAtItsLastEntity) {
  StartDemoRace();
  EXPECT_EQ(EvalText("GetFirstSelectedEntity()"), "nil");
  // Player3 is left out, so the walk must follow the selection and not the list of pods.
  AddSelectedEntity(gTEntityManager->GetPod("Player2"));
  AddSelectedEntity(gTEntityManager->GetPod("Player4"));
  EXPECT_EQ(EvalText("GetFirstSelectedEntity()"), "Player2");
  EXPECT_EQ(EvalText("GetNextSelectedEntity()"), "Player4");
  EXPECT_EQ(EvalText("GetNextSelectedEntity()"), "nil");
  // Asking again past the end still gives nil: the walk doesn't wrap round, and only
  // GetFirstSelectedEntity starts it again.
  EXPECT_EQ(EvalText("GetNextSelectedEntity()"), "nil");
  EXPECT_EQ(EvalText("GetFirstSelectedEntity()"), "Player2");
  // The walk stands on Player2 with Player4 still to come when the selection is emptied, so the
  // next step must not go on from the old place.
  gSelectedEntities.Clear();
  EXPECT_EQ(EvalText("GetNextSelectedEntity()"), "nil") << "a walk over a cleared selection ends";
}

}  // namespace
