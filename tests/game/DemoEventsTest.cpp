// The demo track's events in its Arcade race: each made and started by the track's scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "game/DemoRaceFixture.h"
#include "ai/TPathNode.h"
#include "core/GameState.h"
#include "gfx/Spline.h"
#include "gfx/null/NullDevice.h"
#include "phys/Body.h"
#include "physics/TPhyController.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyRaceLink.h"
#include "race/TEntityPod.h"
#include "race/TEvent.h"
#include "race/TEventJumper.h"
#include "render/TRenderEngine.h"
#include "script/TScriptManager.h"
#include "sfx/TCamera.h"
#include "support/LuaResult.h"

namespace {

// Shared helpers on top of the demo race fixture. The tests drive the race through script text and
// then read the engine's objects directly. Frame counts stand for time at 20 ms a frame: 75 frames
// are 1.5 s, 25 are half a second.
class DemoEvents : public gametest::DemoRace {
 protected:
  // A script hands back a value by assigning it to result, which comes back as text, so several
  // flags joined with .. are compared as one string such as "111100". Calls made for their effect
  // drop the returned text.
  static std::string Lua(const std::string& text) { return testsupport::LuaResult(text); }
  static TEntity* Entity(const char* name) { return gTEntityManager->GetEntity(name); }
  // The pod at the trigger's place, still.
  static void PutAt(const char* pod, const char* trigger) {
    // Both calls go in one script, so no frame runs between the move and the braking. A pod that
    // kept its old speed would blur the later checks, which put its motion down to the event at
    // the trigger.
    Lua(std::string("TeleportEntityToTrigger('") + pod + "', '" + trigger + "') DiminishSpeed('" + pod + "', 1)");
  }
};

TEST_F(DemoEvents, TheTrackScriptsMakeAndStartEveryEventAndTheyStopAndStartFromScript) {
  StartDemoRace();
  // The digits stand in the order of the calls: Wind, Mill, Slider and Gate give 1, Rocks and Jump
  // give 0. This is read before Go(), so the starts come from the track's scripts and not from
  // anything a pod did.
  EXPECT_EQ(Lua("result = IsEventActivated('Wind') .. IsEventActivated('Mill') .. IsEventActivated('Slider') .."
                " IsEventActivated('Gate') .. IsEventActivated('Rocks') .. IsEventActivated('Jump')"),
            "111100") << "the rocks wait for a pod, a jumper never runs";
  // Stop and query share one script, so the flag has to change at once and not on the next frame.
  // The start below puts the mill back the same way.
  EXPECT_EQ(Lua("StopEvent('Mill') result = IsEventActivated('Mill')"), "0");
  EXPECT_EQ(Lua("StartEvent('Mill') result = IsEventActivated('Mill')"), "1");
  // The segments are read, and each of the path's nodes lies in one, which the bonuses' and
  // triggers' segment filters read.
  EXPECT_EQ(gTrack->segmentGraph.count, static_cast<uint32_t>(gPathNodes.count));
  // The identifier in the message tells which node lacks a segment. EXPECT, unlike ASSERT, lets
  // the loop go on and report the other nodes too.
  for (auto* n = gPathNodes.head; n; n = n->next) EXPECT_NE(n->value->segment, nullptr) << n->value->identifier;
  EXPECT_NE(gTEntityManager->player1->nearestPathNode->segment, nullptr);
}

TEST_F(DemoEvents, TheMillTurnsTheSliderSlidesAndThePushTakesOnlyPods) {
  StartDemoRace();
  Go();
  // The slider goes back and forth across the road on its key frames, 2 s each way.
  float least = 1e9f, most = -1e9f;
  int atSpeed = 0;
  // 200 frames are 4 s, one full trip out and back at 2 s each way, so both ends of the slide fall
  // inside the window wherever in its cycle the slider begins.
  for (int i = 0; i < 200; ++i) {
    Frames(1);
    least = std::min(least, Position(Entity("slider")).x);
    most = std::max(most, Position(Entity("slider")).x);
    // Speeds from 1.3 to 1.7 count as turning at 1.5. The check below wants more than 150 of the
    // 200 frames, which leaves just under one second in all for the blade to be slowed by pods.
    if (std::fabs(Entity("mill")->phyObject->parts.front()->AngularVelocity().y - 1.5f) < 0.2f) ++atSpeed;
  }
  // The span between the extremes is tested, not the positions themselves, so the check does not
  // depend on where the rail lies. Above 4 shows real travel; below 16 shows the slab was turned
  // back and did not run away.
  EXPECT_GT(most - least, 4) << "pushed across the road and back";
  EXPECT_LT(most - least, 16) << "within the road";
  EXPECT_GT(atSpeed, 150) << "the mill turns at its speed, slowed a moment by the pods it strikes";

  TEntityPod* player = static_cast<TEntityPod*>(gTEntityManager->player1);
  PutAt("Player1", "wind_zone");

  // The rock is the counterpart to the pod: it stands in the same zone for the same frames, so a
  // field found on the pod but not on the rock comes from the kind of entity and not from the
  // place.
  Lua("TeleportEntityToTrigger('rock', 'wind_zone')");
  Frames(2);
  EXPECT_NE(player->phyObject->FindForceField("Wind"), nullptr) << "a pod in the zone takes the push";
  EXPECT_EQ(Entity("rock")->phyObject->FindForceField("Wind"), nullptr) << "an object does not";
  gfx::V3d v;
  Frames(20);
  player->phyObject->GetVelocity(&v);
  // PutAt left the pod still and the test gives no thrust, so a speed above 5 after these 22
  // frames has to come from the wind.
  EXPECT_GT(player->GetPhyPod()->speed, 5) << "pushed up the straight without thrust";
}

TEST_F(DemoEvents, RocksFallOnceAPodComesNearAndTheJumpCarriesAPodAlongItsSpline) {
  StartDemoRace();
  Go();
  PutAt("Player1", "rock_trigger");
  Frames(2);
  // Rocks reads 0 when the race starts, as the first test shows, so the 1 here comes from the pod
  // arriving at the trigger.
  EXPECT_EQ(Lua("result = IsEventActivated('Rocks')"), "1");
  TEntity* rock = Entity("rockFallingObjects_0");
  ASSERT_NE(rock, nullptr);
  // The rock is below height 0 until it is launched, so the loop ends on the first frame that
  // finds it at 0 or higher. The bound of 60 frames, 1.2 s, keeps a rock that never launches from
  // hanging the test; the height check below then fails.
  for (int i = 0; i < 60 && Position(rock).y < 0; ++i) Frames(1);  // the first launch of the window
  // The height is kept so that the fall is measured against this launch and not against a fixed
  // level.
  const float launched = Position(rock).y;
  EXPECT_GT(launched, 10) << "dropped from above the road";
  Frames(25);
  EXPECT_LT(Position(rock).y, launched - 1) << "falling";

  // The cast is unchecked: the event named Jump has to be a TEventJumper. A missing event stays
  // null through the cast and is caught by the ASSERT below.
  auto* jump = static_cast<TEventJumper*>(FindEvent("Jump"));
  ASSERT_NE(jump, nullptr);
  ASSERT_NE(jump->spline, nullptr);
  PutAt("Player2", "jump_zone");
  Frames(2);
  EXPECT_EQ(Lua("result = JumperGetNumAnimatedPod('Jump')"), "1");
  float highest = -1e9f;
  // The flight lasts 1.5 s, 75 frames, and the bound of 80 allows a few more. The loop stops at
  // the release, so the checks after it see the pod where the spline let go of it, before it has
  // had time to fall or drive on.
  for (int i = 0; i < 80 && jump->GetNumAnimatedPod() > 0; ++i) {
    Frames(1);
    highest = std::max(highest, Position(Entity("Player2")).y);
  }
  EXPECT_EQ(jump->GetNumAnimatedPod(), 0) << "released at the end of its 1.5 s";
  EXPECT_GT(highest, 5) << "up over the road";
  EXPECT_LT(Position(Entity("Player2")).z, -20) << "and down the straight toward the spline's end";
  // Another 1.2 s in which the pod is no longer carried and comes down by itself. The last check
  // then shows that it landed without crashing.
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
    // A batch without indices shows here as indexCount equal to vertexCount. The test for
    // vertexCount above 0 keeps out an empty batch, where both counts are 0 and would match.
    for (const auto& c : gfx::null::CurrentNullDevice()->calls)
      if (c.kind == gfx::null::Call::Kind::kDraw && c.batch.primitive == gfx::Primitive::kTriList &&
          c.batch.vertexCount > 0 && c.batch.indexCount == c.batch.vertexCount && !c.batch.screenSpace &&
          !c.batch.texture)
        ++count;
    return count;
  };
  // The null device keeps adding to its list of calls, so the list is emptied before the frame to
  // be counted. The same is done again below, or the second count would include the first frame's
  // draws.
  gfx::null::CurrentNullDevice()->calls.clear();
  Frames(1);
  EXPECT_EQ(seeThroughBatches(), 0) << "DrawCollision is off";
  gTrack->drawCollision = 1;
  gDisplayInfo = 1;
  gfx::null::CurrentNullDevice()->calls.clear();
  Frames(1);
  EXPECT_EQ(seeThroughBatches(), 1);
  // gDisplayInfo is a global that outlives this test, so it is put back to 0 for those that run
  // after it in the same process.
  gDisplayInfo = 0;
}

// A track event that lets go of an entity (deleted, detached, removed) while another live event
// holds it the same way strikes out only its own writes: a pod in two jumps, a pod carried by two
// jumpers, a slab that a translation shares with another event shows the newest write left, else
// what it had before any event took it; an entity whose event it was names another live event that
// holds it. Each case runs its script after "go", then as many frames (updating a jumper, if named,
// as the track script does its own) and looks; the cases of a single holder release.
struct Holders {
  const char* test;
  // A std::string and not a char pointer, since many cases join a shared opening such as kJumps to
  // their own calls.
  std::string script;
  // With 0 the checks see what the script itself left, before a frame can write over it. Cases
  // about motion use 25, half a second, so that the simulation has to keep the body moving.
  int frames;
  // Null when no jumper needs driving. A carried pod moves on when its jumper is updated, so a
  // case that looks at a pod part way along a spline names the jumper here.
  const char* updating;
  std::function<void()> expect;
  // GoogleTest finds this by argument lookup and prints the case's name on a failure, where it
  // would otherwise dump the struct's bytes.
  friend void PrintTo(const Holders& holders, std::ostream* out) { *out << holders.test; }
};

// DemoEvents already brings in testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class DemoEventHolders : public DemoEvents, public testing::WithParamInterface<Holders> {};

TEST_P(DemoEventHolders, AnEventLettingGoUndoesOnlyWhatNoOtherLiveEventHolds) {
  StartDemoRace();
  // A fatal assertion in a helper returns from that helper and not from the test. Without this
  // check the script and the lookups would run on a race that was not set up.
  if (HasFatalFailure()) return;
  Go();
  Lua(GetParam().script);
  for (int i = 0; i < GetParam().frames; ++i) {
    // The update comes before the frame, so the frame that follows already has the jumper's new
    // position for the pod.
    if (GetParam().updating) Lua(std::string("JumperUpdate('") + GetParam().updating + "')");
    Frames(1);
  }
  GetParam().expect();
}

// The cast is unchecked and the callers use the result without a null test, so the name has to be
// that of a pod in the race.
TEntityPod* Pod(const char* name) { return static_cast<TEntityPod*>(gTEntityManager->GetEntity(name)); }

// The pod flies the jump under its gravity (0: the pod's own) and a landing takes it into the
// jump again; or, without a jump, it is out of every jump with its own gravity.
void ExpectJump(const char* podName, const char* jump, float gravity) {
  TEntityPod* pod = Pod(podName);
  TPhyPod* body = pod->GetPhyPod();
  EXPECT_EQ(pod->inJump, jump ? 1 : 0);
  EXPECT_EQ(pod->event, jump ? FindEvent(jump) : nullptr) << "the pod's event";
  // A gravity of 0 is the marker for the pod's own default and is not a value expected in the
  // body.
  EXPECT_FLOAT_EQ(body->jumpGravityMagnitude, gravity != 0 ? gravity : body->current->JumpGraviteDefaut);
  if (jump) {
    // This comes after the other checks, so that they see what the script left and not what going
    // into the jump again writes. The event is then compared once more: re-entry has to lead to
    // the same jump, not to one that was deleted.
    EXPECT_EQ(gTPhyRaceLink->ReenterJump(pod), 1) << "a landing in the jump takes the pod into it again";
    EXPECT_EQ(pod->event, FindEvent(jump));
  }
}

// Reads 0 when the player is in no jump. In a jump it is the last argument of JumpCreateEvent, 2
// or 3 in these scripts.
int CameraJumpSetting() { return gTRenderEngine->raceCamera->jumpSetting; }

// Gives the entity's first part without a null test, so the name has to exist and have a physics
// object with at least one part.
phys::Body& Body(const char* name) { return *gTEntityManager->GetEntity(name)->phyObject->parts.front(); }

// The fifth argument is the gravity and the last the camera setting. Both are alike in JA and JB,
// so here it is the pod's event that tells which jump it is in. The closing space keeps the text
// apart from the calls that cases append.
const std::string kJumps =
    "JumpCreateEvent('JA', 'jump_zone', 0, 1, 30, 0, 0, -1, 2) JumpCreateEvent('JB', 'jump_zone', 0, 1, 30, 0, 0, -1, 2) ";
// At the jump's start, which the track's own jumper no longer takes.
const std::string kJumpers =
    "DeleteEvent('Jump') TeleportEntityToTrigger('Player3', 'jump_zone') DiminishSpeed('Player3', 1)"
    " CreateEventJumper('J1', 'jump_zone', 'jump.spl', 5000, 0, 1, 1, 300, 200, 300)"
    " CreateEventJumper('J2', 'jump_zone', 'jump.spl', 5000, 0, 1, 1, 300, 200, 300) ";
// T2 is created after the track's Slider has taken the slab, which makes T2 the newest holder. It
// is also started, so it has to move the slab by itself once Slider is gone.
const std::string kSecondSlider =
    "CreateEventTranslation('T2', 'rock_trigger') TranslationAttachEntity('T2', 'slider', 8, 1, 0, 0) StartEvent('T2') ";

// The mill's blade, which the track's rotation Mill turns, taken by a translation too.
const std::string kMillUnderT5 =
    "CreateEventTranslation('T5', 'slider_rail') TranslationAttachEntity('T5', 'mill', 0, 1, 0, 0) ";
// A default jump and one of gravity 30, to which a third jump of gravity 20 comes and goes.
const std::string kDefaultJumps =
    "JumpCreateEvent('JD', 'jump_zone', 1, 1, 50, 0, 0, -1, 2) JumpCreateEvent('JA', 'jump_zone', 0, 1, 30, 0, 0, -1, 2) ";
// JC takes the pod and goes at once, so its gravity of 20 must not stay. If the pod took JA and
// then JD, it names JD again, the newest left, but flies at JA's 30: the default jump's 50 is not
// applied.
const std::string kThirdJump =
    " JumpCreateEvent('JC', 'jump_zone', 0, 1, 20, 0, 0, -1, 2) JumpInsertEntity('JC', 'Player2') DeleteEvent('JC')";

// Player 1's pod in JB (gravity 20, camera setting 3), then in JA (30, 2).
const std::string kPlayerInTwoJumps =
    "JumpCreateEvent('JA', 'jump_zone', 0, 1, 30, 0, 0, -1, 2) JumpCreateEvent('JB', 'jump_zone', 0, 1, 20, 0, 0, -1, 3)"
    " JumpInsertEntity('JB', 'Player1') JumpInsertEntity('JA', 'Player1') ";

// JA took the pod last, so before JA goes the values are 30 and 2. Getting 20 and 3 afterwards
// shows that JB's own writes came back and that JA's did not just linger.
void ExpectPlayerFliesJB() {
  ExpectJump("Player1", "JB", 20);
  EXPECT_EQ(CameraJumpSetting(), 3);
}

void ExpectPlayerOutOfJumps() {
  ExpectJump("Player1", nullptr, 0);
  EXPECT_EQ(CameraJumpSetting(), 0);
}

// The blade turns at its rotation's speed in the simulation, colliding or not, and names the
// newest event that holds it.
void ExpectMillTurns(bool colliding, const char* event = "Mill") {
  EXPECT_EQ(Body("mill").IsCollisionDetectionEnabled(), colliding);
  EXPECT_TRUE(Body("mill").IsSimulated());
  EXPECT_NEAR(Body("mill").AngularVelocity().y, 1.5f, 0.2f);
  EXPECT_EQ(gTEntityManager->GetEntity("mill")->event, FindEvent(event));
}

// The blade that a script killed: out of the simulation, still where it stopped, and passable.
void ExpectMillDead() {
  EXPECT_FALSE(Body("mill").IsCollisionDetectionEnabled());
  EXPECT_FALSE(Body("mill").IsSimulated());
  EXPECT_EQ(gTEntityManager->GetEntity("mill")->dead, 1);
}

// Makes one test from each Holders value, named by its test field. GoogleTest needs those names to
// be unique and made of letters, digits and underscores, so a new case has to keep to that.
INSTANTIATE_TEST_SUITE_P(
    DemoEvents, DemoEventHolders,
    testing::Values(
        Holders{"APodInTwoJumpsFliesTheOtherWhenOneGoes",
                kJumps + "JumpInsertEntity('JA', 'Player2') JumpInsertEntity('JB', 'Player2') DeleteEvent('JA')", 0,
                nullptr, [] { ExpectJump("Player2", "JB", 30); }},
        Holders{"ThePlayersPodTakesTheOtherJumpsGravityAndCameraBack", kPlayerInTwoJumps + "DeleteEvent('JA')", 0,
                nullptr, ExpectPlayerFliesJB},
        Holders{"APodInOneJumpIsOutWhenItGoes", kJumps + "JumpInsertEntity('JA', 'Player1') DeleteEvent('JA')", 0,
                nullptr, ExpectPlayerOutOfJumps},
        Holders{"APodInTwoJumpsDeletedInOneCallIsOut",
                kJumps + "JumpInsertEntity('JA', 'Player2') JumpInsertEntity('JB', 'Player2')"
                         " DeleteEvent('JB') DeleteEvent('JA')",
                1, nullptr, [] { ExpectJump("Player2", nullptr, 0); }},
        Holders{"AJumpMadeAgainKeepsItsPodWhenTheOtherGoes",
                kJumps + "JumpInsertEntity('JA', 'Player2') JumpInsertEntity('JB', 'Player2')"
                         " DeleteEvent('JB') JumpCreateEvent('JB', 'jump_zone', 0, 1, 25, 0, 0, -1, 2)"
                         " JumpInsertEntity('JB', 'Player2') DeleteEvent('JA')",
                1, nullptr, [] { ExpectJump("Player2", "JB", 25); }},
        Holders{"APodOutOfItsJumpNamesTheFieldThatHoldsIt",
                "ForceFieldInsertEntity('Wind', 'Player2') JumpCreateEvent('JA', 'jump_zone', 0, 1, 30, 0, 0, -1, 2)"
                " JumpInsertEntity('JA', 'Player2') DeleteEvent('JA')",
                0, nullptr,
                [] {
                  // The wind took the pod first and the jump second. Deleting the jump ends the
                  // jump's state, but the pod goes back to naming Wind and not to null, since that
                  // field still holds it.
                  TEntityPod* pod = Pod("Player2");
                  EXPECT_EQ(pod->inJump, 0);
                  EXPECT_FLOAT_EQ(pod->GetPhyPod()->jumpGravityMagnitude, pod->GetPhyPod()->current->JumpGraviteDefaut);
                  EXPECT_NE(pod->phyObject->FindForceField("Wind"), nullptr) << "still pushed by the wind";
                  EXPECT_EQ(pod->GetPhyPod()->IsInScriptedMotion(), 0);
                  EXPECT_EQ(pod->event, FindEvent("Wind"));
                }},
        Holders{"ATriggerOfTwoJumpsNamesTheOtherWhenOneGoes", kJumps + "DeleteEvent('JB')", 0, nullptr,
                [] { EXPECT_EQ(gTEntityManager->GetEntity("jump_zone")->event, FindEvent("JA")); }},
        Holders{"APodCarriedByTwoJumpersFollowsTheOtherWhenOneGoes",
                kJumpers + "JumperInsertEntity('J1', 'Player3') JumperInsertEntity('J2', 'Player3') DeleteEvent('J1')",
                125, "J2",
                [] {
                  // 125 frames are 2.5 s, half of the 5000 ms given to J2, so the pod should be
                  // high on the spline. If deleting J1 had freed it, it would have come down long
                  // before.
                  TEntityPod* pod = Pod("Player3");
                  EXPECT_EQ(pod->event, FindEvent("J2"));
                  EXPECT_EQ(pod->GetPhyPod()->IsInScriptedMotion(), 1);
                  gfx::V3d at;
                  pod->phyObject->GetPosition(&at);
                  EXPECT_GT(at.y, 6) << "up the jump's spline, half of its time on";
                  // Calls LuaResult by its full name because this lambda stands outside the
                  // fixture, where the protected Lua helper cannot be reached.
                  EXPECT_EQ(testsupport::LuaResult("result = JumperGetNumAnimatedPod('J2')"), "1");
                }},
        Holders{"APodCarriedByOneJumperGoesFreeWhenItGoes",
                kJumpers + "JumperInsertEntity('J1', 'Player3') DeleteEvent('J1')", 1, nullptr,
                [] {
                  // J2 is live here too but never took the pod, so it does not count as a holder
                  // and the pod's event becomes null.
                  TEntityPod* pod = Pod("Player3");
                  EXPECT_EQ(pod->event, nullptr);
                  EXPECT_EQ(pod->GetPhyPod()->IsInScriptedMotion(), 0);
                }},
        Holders{"ASlabOfTwoTranslationsSlidesWithTheOtherWhenOneGoes", kSecondSlider + "DeleteEvent('Slider')", 25,
                nullptr,
                [] {
                  EXPECT_TRUE(Body("slider").IsCollisionDetectionEnabled());
                  EXPECT_TRUE(Body("slider").IsSimulated());
                  EXPECT_GT(Body("slider").LinearVelocity().x, 1) << "pushed along by T2";
                  EXPECT_EQ(gTEntityManager->GetEntity("slider")->event, FindEvent("T2"));
                }},
        Holders{"ASlabOfOneTranslationStopsWhenItGoes", "DeleteEvent('Slider')", 1, nullptr,
                [] {
                  // With no other holder the slab goes back to what it was before Slider took it,
                  // which is out of the simulation and passable.
                  EXPECT_FALSE(Body("slider").IsCollisionDetectionEnabled());
                  EXPECT_FALSE(Body("slider").IsSimulated());
                  EXPECT_EQ(gTEntityManager->GetEntity("slider")->event, nullptr);
                }},
        Holders{"AGateThatATranslationLetsGoCollidesAsItsAlternatingCollisionHasIt",
                "EnableCollisions('Gate', 1) CreateEventTranslation('T3', 'slider_rail')"
                " TranslationAttachEntity('T3', 'gate', 8, 1, 0, 0) DeleteEvent('T3')",
                0, nullptr,
                [] {
                  // The collision setting was made before T3 took the gate, so it has to be
                  // remembered as Gate's write and shown again when T3 goes. The next case does
                  // the same with 0, which rules out a fixed answer.
                  EXPECT_TRUE(Body("gate").IsCollisionDetectionEnabled());
                  EXPECT_TRUE(Body("gate").IsSimulated()) << "as the gate was when its event took it";
                  EXPECT_EQ(gTEntityManager->GetEntity("gate")->event, FindEvent("Gate"));
                }},
        Holders{"AGateThatATranslationLetsGoIsPassableAsItsAlternatingCollisionHasIt",
                "EnableCollisions('Gate', 0) CreateEventTranslation('T3', 'slider_rail')"
                " TranslationAttachEntity('T3', 'gate', 8, 1, 0, 0) DeleteEvent('T3')",
                0, nullptr,
                [] {
                  EXPECT_FALSE(Body("gate").IsCollisionDetectionEnabled());
                  EXPECT_TRUE(Body("gate").IsSimulated());
                }},
        Holders{"AMillThatATranslationLetsGoTurnsOnWithItsRotation",
                "CreateEventTranslation('T4', 'slider_rail') TranslationAttachEntity('T4', 'mill', 0, 1, 0, 0)"
                " DeleteEvent('T4')",
                25, nullptr,
                [] {
                  // T4 is never started; it just holds the blade for a moment. The 25 frames show
                  // that the rotation still drives the blade after T4 has gone.
                  EXPECT_TRUE(Body("mill").IsCollisionDetectionEnabled()) << "pods strike the blade";
                  EXPECT_TRUE(Body("mill").IsSimulated());
                  EXPECT_NEAR(Body("mill").AngularVelocity().y, 1.5f, 0.2f);
                  EXPECT_EQ(gTEntityManager->GetEntity("mill")->event, FindEvent("Mill"));
                }},
        Holders{"AMillThatATranslationLetsGoAfterItsRotationStoppedStandsStill",
                "CreateEventTranslation('T4', 'slider_rail') TranslationAttachEntity('T4', 'mill', 0, 1, 0, 0)"
                " StopEvent('Mill') DeleteEvent('T4')",
                0, nullptr,
                [] {
                  // Mill is stopped while T4 is the newer holder. Letting go must show Mill's
                  // latest state, stopped but still solid, and not the turning state it had when
                  // T4 took the blade.
                  EXPECT_TRUE(Body("mill").IsCollisionDetectionEnabled());
                  EXPECT_FALSE(Body("mill").IsSimulated()) << "as its stopped rotation last had it";
                }},
        Holders{"AMillMadeAgainUnderATranslationTurnsAndCollidesWhenTheTranslationGoes",
                kMillUnderT5 + "DeleteEvent('Mill') CreateEventRotativeObject('Mill', 'mill_pivot', 0, 1, 0)"
                               " RotativeObjectAttachEntity('Mill', 'mill', 1.5) StartEvent('Mill') DeleteEvent('T5')",
                25, nullptr, [] { ExpectMillTurns(true); }},
        Holders{"AMillOfThreeHoldersTurnsWhenTheTranslationGoes",
                "CreateEventTranslation('T4', 'slider_rail') TranslationAttachEntity('T4', 'mill', 0, 1, 0, 0)"
                " CreateEventAlternateCollision('A', 'mill', 2) AlternateCollisionAttachEntity('A', 'mill')"
                " StartEvent('A') EnableCollisions('A', 1) DeleteEvent('T4')",
                25, nullptr, [] { ExpectMillTurns(true, "A"); }},
        Holders{"AGateMadeAgainUnderATranslationIsSimulatedWhenTheTranslationGoes",
                "CreateEventTranslation('T3', 'slider_rail') TranslationAttachEntity('T3', 'gate', 8, 1, 0, 0)"
                " DeleteEvent('Gate') CreateEventAlternateCollision('Gate', 'gate', 2)"
                " AlternateCollisionAttachEntity('Gate', 'gate') StartEvent('Gate') DeleteEvent('T3')",
                0, nullptr,
                [] {
                  // The new Gate is made while T3 holds the body and is never given
                  // EnableCollisions, so its collision is still 0. Simulated but passable is
                  // therefore the right pair, unlike the first gate case.
                  EXPECT_TRUE(Body("gate").IsSimulated());
                  EXPECT_FALSE(Body("gate").IsCollisionDetectionEnabled()) << "its new alternating collision's 0";
                }},
        Holders{"AScriptsOwnSettingStaysWhenATranslationGoes",
                "EnableCollisionDetection('mill', 0) " + kMillUnderT5 + "DeleteEvent('T5')", 25, nullptr,
                [] { ExpectMillTurns(false); }},
        Holders{"AMillKilledUnderATranslationStaysDeadWhenTheTranslationGoes",
                kMillUnderT5 + "KillEntity('mill') DeleteEvent('T5')", 25, nullptr, ExpectMillDead},
        Holders{"AMillKilledBeforeATranslationTookItStaysDeadWhenTheTranslationGoes",
                "KillEntity('mill') " + kMillUnderT5 + "DeleteEvent('T5')", 25, nullptr, ExpectMillDead},
        Holders{"AMillRevivedUnderATranslationKeepsItsRevivalWhenTheTranslationGoes",
                kMillUnderT5 + "KillEntity('mill') ResurectEntity('mill', 0, 0) DeleteEvent('T5')", 25, nullptr,
                [] { ExpectMillTurns(false); }},
        Holders{"ABladeDetachedFromATranslationTurnsAndCollides", kMillUnderT5 + "TranslationDetachEntity('T5', 'mill')",
                25, nullptr, [] { ExpectMillTurns(true); }},
        Holders{"ABladeDetachedFromAnAlternatingCollisionTurnsAndCollides",
                "CreateEventAlternateCollision('A', 'slider_rail', 2) AlternateCollisionAttachEntity('A', 'mill')"
                " AlternateCollisionDetachEntity('A', 'mill')",
                25, nullptr, [] { ExpectMillTurns(true); }},
        Holders{"ASlabDetachedFromItsOneTranslationStops", "TranslationDetachEntity('Slider', 'slider')", 1, nullptr,
                [] {
                  // Same end as deleting the event, but here Slider itself stays alive: detaching
                  // has to give the slab back even though its event goes on.
                  EXPECT_FALSE(Body("slider").IsCollisionDetectionEnabled());
                  EXPECT_FALSE(Body("slider").IsSimulated());
                }},
        Holders{"APodRemovedFromOneOfTwoJumpsFliesTheOther", kPlayerInTwoJumps + "JumpRemoveEntity('JA', 'Player1')",
                0, nullptr, ExpectPlayerFliesJB},
        Holders{"APodRemovedFromItsOneJumpIsOut",
                kJumps + "JumpInsertEntity('JA', 'Player1') JumpRemoveEntity('JA', 'Player1')", 0, nullptr,
                ExpectPlayerOutOfJumps},
        Holders{"ADefaultJumpTakenLastLeavesTheOtherJumpsGravity",
                kDefaultJumps + "JumpInsertEntity('JA', 'Player2') JumpInsertEntity('JD', 'Player2')" + kThirdJump, 0,
                nullptr, [] { ExpectJump("Player2", "JD", 30); }},
        Holders{"ADefaultJumpTakenFirstLeavesTheOtherJumpsGravity",
                kDefaultJumps + "JumpInsertEntity('JD', 'Player2') JumpInsertEntity('JA', 'Player2')" + kThirdJump, 0,
                nullptr, [] { ExpectJump("Player2", "JA", 30); }}),
    [](const testing::TestParamInfo<Holders>& info) { return info.param.test; });

// A jumper's end lets go only of what no other live jumper carries: Player3, carried by J1 (3 s)
// and J2 (0.5 s), goes on along J1's path after J2's end, and Player2, carried by J2 alone, goes
// free at it. Each end sends its pod the end's message, which the pods' script lists.
TEST_F(DemoEvents, AJumpersEndLetsGoOnlyOfWhatNoOtherLiveJumperCarries) {
  // The pods' script is replaced before the race starts. Its Notify adds the pod's name and a
  // space to the global released for code 7, so the string records both who got the message and in
  // what order.
  StartDemoRace({{"PODS\\vul\\vul.lua",
                  "vul = {}\n"
                  "function vul.Notify(self, code)\n"
                  "  if code == 7 then released = (released or '') .. GetEntityName() .. ' ' end\n"
                  "end\n"}});
  if (HasFatalFailure()) return;
  Go();
  // The durations replace the 5000 ms from creation before any pod is put in. Player3 goes into J1
  // and then J2, so J2 is its newest holder and J2's end has to hand it back to J1.
  Lua(kJumpers +
      "JumperSetDuration('J1', 3000) JumperSetDuration('J2', 500) JumperInsertEntity('J1', 'Player3')"
      " JumperInsertEntity('J2', 'Player3') JumperInsertEntity('J2', 'Player2')");
  // Both jumpers are updated before each frame, and J2 goes on being updated after its end, so a
  // finished jumper must not disturb a pod that J1 still carries.
  const auto framesOfBoth = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      Lua("JumperUpdate('J1') JumperUpdate('J2')");
      Frames(1);
    }
  };
  framesOfBoth(75);  // 1.5 s: J2 ended at 0.5 s, J1 half way
  TEntityPod* carried = Pod("Player3");
  EXPECT_EQ(carried->GetPhyPod()->IsInScriptedMotion(), 1);
  EXPECT_EQ(carried->event, FindEvent("J1"));
  gfx::V3d at;
  carried->phyObject->GetPosition(&at);
  EXPECT_GT(at.y, 6) << "up J1's spline, half of its time on";
  // Two counts joined as text, not the number ten: J1 still carries one pod and J2 none.
  EXPECT_EQ(Lua("result = JumperGetNumAnimatedPod('J1') .. JumperGetNumAnimatedPod('J2')"), "10");
  TEntityPod* alone = Pod("Player2");
  EXPECT_EQ(alone->GetPhyPod()->IsInScriptedMotion(), 0) << "J2 alone carried it";
  EXPECT_EQ(alone->event, nullptr);
  // J2's end reports to both of its pods, in the order they were inserted. Player3 gets the
  // message although J1 still carries it, so the message marks a jumper's end and not the pod's
  // freedom.
  EXPECT_EQ(Lua("result = released"), "Player3 Player2 ");

  // 75 and 76 frames make 151, or 3.02 s, just over J1's 3 s.
  framesOfBoth(76);  // past J1's end
  EXPECT_EQ(carried->GetPhyPod()->IsInScriptedMotion(), 0);
  EXPECT_EQ(carried->event, nullptr);
  EXPECT_EQ(Lua("result = JumperGetNumAnimatedPod('J1')"), "0");
  // The second Player3 comes from J1's end: a pod carried by two jumpers is told once by each.
  EXPECT_EQ(Lua("result = released"), "Player3 Player2 Player3 ");
}

}  // namespace
