// The demo track's events in its Arcade race: each made and started by the track's scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/DemoRaceFixture.h"
#include "ai/TPathNode.h"
#include "core/GameState.h"
#include "gfx/null/NullDevice.h"
#include "phys/Body.h"
#include "physics/TPhyController.h"
#include "physics/TPhyPod.h"
#include "race/TEntityPod.h"
#include "race/TEvent.h"
#include "race/TEventJumper.h"
#include "script/TScriptManager.h"
#include "support/LuaResult.h"

namespace {

class DemoEvents : public gametest::DemoRace {
 protected:
  static std::string Lua(const std::string& text) { return testsupport::LuaResult(text); }
  static TEntity* Entity(const char* name) { return gTEntityManager->GetEntity(name); }
  // The pod at the trigger's place, still.
  static void PutAt(const char* pod, const char* trigger) {
    Lua(std::string("TeleportEntityToTrigger('") + pod + "', '" + trigger + "') DiminishSpeed('" + pod + "', 1)");
  }
};

TEST_F(DemoEvents, TheTrackScriptsMakeAndStartEveryEventAndTheyStopAndStartFromScript) {
  StartDemoRace();
  EXPECT_EQ(Lua("result = IsEventActivated('Wind') .. IsEventActivated('Mill') .. IsEventActivated('Slider') .."
                " IsEventActivated('Gate') .. IsEventActivated('Rocks') .. IsEventActivated('Jump')"),
            "111100") << "the rocks wait for a pod, a jumper never runs";
  EXPECT_EQ(Lua("StopEvent('Mill') result = IsEventActivated('Mill')"), "0");
  EXPECT_EQ(Lua("StartEvent('Mill') result = IsEventActivated('Mill')"), "1");
  // The segments are read, and each of the path's nodes lies in one, which the bonuses' and
  // triggers' segment filters read.
  EXPECT_EQ(gTrack->segmentGraph.count, static_cast<uint32_t>(gPathNodes.count));
  for (auto* n = gPathNodes.head; n; n = n->next) EXPECT_NE(n->value->segment, nullptr) << n->value->identifier;
  EXPECT_NE(gTEntityManager->player1->nearestPathNode->segment, nullptr);
}

TEST_F(DemoEvents, TheMillTurnsTheSliderSlidesAndThePushTakesOnlyPods) {
  StartDemoRace();
  Go();
  // The slider goes back and forth across the road on its key frames, 2 s each way.
  float least = 1e9f, most = -1e9f;
  int atSpeed = 0;
  for (int i = 0; i < 200; ++i) {
    Frames(1);
    least = std::min(least, Position(Entity("slider")).x);
    most = std::max(most, Position(Entity("slider")).x);
    if (std::fabs(Entity("mill")->phyObject->parts.front()->AngularVelocity().y - 1.5f) < 0.2f) ++atSpeed;
  }
  EXPECT_GT(most - least, 4) << "pushed across the road and back";
  EXPECT_LT(most - least, 16) << "within the road";
  EXPECT_GT(atSpeed, 150) << "the mill turns at its speed, slowed a moment by the pods it strikes";

  TEntityPod* player = static_cast<TEntityPod*>(gTEntityManager->player1);
  PutAt("Player1", "wind_zone");

  Lua("TeleportEntityToTrigger('rock', 'wind_zone')");
  Frames(2);
  EXPECT_NE(player->phyObject->FindForceField("Wind"), nullptr) << "a pod in the zone takes the push";
  EXPECT_EQ(Entity("rock")->phyObject->FindForceField("Wind"), nullptr) << "an object does not";
  gfx::V3d v;
  Frames(20);
  player->phyObject->GetVelocity(&v);
  EXPECT_GT(player->GetPhyPod()->speed, 5) << "pushed up the straight without thrust";
}

TEST_F(DemoEvents, RocksFallOnceAPodComesNearAndTheJumpCarriesAPodAlongItsSpline) {
  StartDemoRace();
  Go();
  PutAt("Player1", "rock_trigger");
  Frames(2);
  EXPECT_EQ(Lua("result = IsEventActivated('Rocks')"), "1");
  TEntity* rock = Entity("rockFallingObjects_0");
  ASSERT_NE(rock, nullptr);
  for (int i = 0; i < 60 && Position(rock).y < 0; ++i) Frames(1);  // the first launch of the window
  const float launched = Position(rock).y;
  EXPECT_GT(launched, 10) << "dropped from above the road";
  Frames(25);
  EXPECT_LT(Position(rock).y, launched - 1) << "falling";

  auto* jump = static_cast<TEventJumper*>(FindEvent("Jump"));
  ASSERT_NE(jump, nullptr);
  ASSERT_NE(jump->spline, nullptr);
  PutAt("Player2", "jump_zone");
  Frames(2);
  EXPECT_EQ(Lua("result = JumperGetNumAnimatedPod('Jump')"), "1");
  float highest = -1e9f;
  for (int i = 0; i < 80 && jump->GetNumAnimatedPod() > 0; ++i) {
    Frames(1);
    highest = std::max(highest, Position(Entity("Player2")).y);
  }
  EXPECT_EQ(jump->GetNumAnimatedPod(), 0) << "released at the end of its 1.5 s";
  EXPECT_GT(highest, 5) << "up over the road";
  EXPECT_LT(Position(Entity("Player2")).z, -20) << "and down the straight toward the spline's end";
  Frames(60);
  EXPECT_LT(Position(Entity("Player2")).y, 4) << "landed on the road";
  EXPECT_EQ(static_cast<TEntityPod*>(Entity("Player2"))->crashStage, kCrashRacing);
}

TEST_F(DemoEvents, TheDebugDisplayDrawsTheTracksCollisionNearThePlayerWhenGameIniAsks) {
  StartDemoRace();
  Go();
  // The display is the one batch of filled triangles given in world space without indices.
  const auto seeThroughBatches = [] {
    int count = 0;
    for (const auto& c : gfx::null::CurrentNullDevice()->calls)
      if (c.kind == gfx::null::Call::Kind::kDraw && c.batch.primitive == gfx::Primitive::kTriList &&
          c.batch.vertexCount > 0 && c.batch.indexCount == c.batch.vertexCount && !c.batch.screenSpace &&
          !c.batch.texture)
        ++count;
    return count;
  };
  gfx::null::CurrentNullDevice()->calls.clear();
  Frames(1);
  EXPECT_EQ(seeThroughBatches(), 0) << "DrawCollision is off";
  gTrack->drawCollision = 1;
  gDisplayInfo = 1;
  gfx::null::CurrentNullDevice()->calls.clear();
  Frames(1);
  EXPECT_EQ(seeThroughBatches(), 1);
  gDisplayInfo = 0;
}

}  // namespace
