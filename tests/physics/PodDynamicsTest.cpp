// The pod's dynamics step over the track shapes: records, camera events, jumps and crashes,
// respawn poses, tube warnings and righting, scrape damping and shock response.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PodHandlingFixture.h"
#include "render/CosTable.h"
#include "core/FrameTime.h"
#include "core/GameState.h"
#include "render/TRenderEngine.h"
#include "gfx/Engine.h"
#include "gfx/null/NullDevice.h"
#include "phys/Body.h"
#include "physics/TPhyController.h"
#include "physics/TPhyRayController.h"
#include "sfx/TCamera.h"

namespace {

using physics_test::FakeEntity;
using physics_test::FromEntity;
using physics_test::PodHandling;

constexpr int32_t kNoEvent = -99;

// Pods whose seven records tell the shapes apart (record n has VitesseMax 300 + 10 n), driven
// through their dynamics step in frames, with a render engine whose race camera hears the events.
class PodDynamics : public PodHandling {
 protected:
  PodDynamics() {
    InitCosTable();
    gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
    engine_ = std::make_unique<TRenderEngine>();
    engine_->Open(nullptr);
    engine_->Start();
    engine_->raceCamera = new TCamera(nullptr, nullptr, nullptr);  // the engine deletes it
    gTRenderEngine = engine_.get();
    Camera()->eventCode = kNoEvent;
  }
  ~PodDynamics() override {
    gTRenderEngine = nullptr;
    engine_.reset();
    gFrameTime = 0;
    gDisplayInfo = 0;
  }

  static TPhyPodParams ShapeRecord(int n) {
    TPhyPodParams r = HandlingRecord();
    r.JumpTimeMax = 0.7f;
    r.JumpMasse = 2;
    r.jumpGravityOwnDirection = 1;
    r.jump = r.working;
    r.jump.VitesseMax = 900;
    r.jump.AerofreinCoef = 4;
    r.working.VitesseMax = 300.0f + 10.0f * float(n);
    return r;
  }

  TPhyPod* MakePod(const char* name, int32_t flags, phys::Vec3 position, float jumpTime = 0.7f) {
    TPhyPodParams records[kPodShapeRecords];
    for (int i = 0; i < kPodShapeRecords; ++i) {
      records[i] = ShapeRecord(i);
      records[i].JumpTimeMax = jumpTime;
      std::strncpy(records[i].object.name, name, sizeof records[i].object.name - 1);
    }
    TPhyPod* pod = Pod(name, flags, At(position.x, position.y, position.z), records, {-2, -3, -1}, {2, 3, 1});
    pod->EnableCollisions(1);
    pod->EnableSimulation(1);
    return pod;
  }

  // A track of square strips 28 wide along x, strip i centred at x = 30 i, each with its part
  // name and track-shape kind; all of them hover surfaces.
  void Strips(const std::vector<std::pair<std::string, int>>& strips) {
    std::vector<phyfixtures::ColPart> parts;
    for (size_t i = 0; i < strips.size(); ++i) {
      phyfixtures::ColPart part;
      part.name = strips[i].first;
      part.hoverFlag = 1;
      part.kind = strips[i].second;
      part.position = {30.0f * float(i), 0, 0};
      part.surface = phys::SerializeCompactSurface(phyfixtures::FloorSurface(14, 0));
      parts.push_back(part);
    }
    Write("strips.COL", phyfixtures::ColFile(parts));
    TPhyTrackParams p = Params("strips");
    p.FlagDImmobilite = 1;
    track_ = std::make_unique<TPhyTrack>(p, "strips.COL", gTPhyWorld, nullptr);
  }
  static phys::Vec3 OverStrip(int i) { return {30.0f * float(i), 0, 2.5f}; }

  // One frame: the pod's dynamics step, then the simulation of the frame.
  int Frame(TPhyPod* pod, float dt, bool computer = false) {
    gFrameTime = dt;
    const int result = computer ? pod->UpdateDynamicsAI() : pod->UpdateDynamics();
    Run(dt);
    return result;
  }

  FakeEntity* EntityOf(TPhyPod* pod) { return FromEntity(pod->entity); }
  TCamera* Camera() { return engine_->raceCamera; }
  int RecordIndex(const TPhyPod* pod) const { return int(pod->current - pod->records); }

  static void SetVelocity(TPhyPod* pod, phys::Vec3 v) {
    for (phys::Body* body : pod->parts) body->SetLinearVelocity(v);
  }

  std::unique_ptr<TRenderEngine> engine_;
};

TEST_F(PodDynamics, HoversOverTheRoadAtItsHeightOnTheTrackValues) {
  Road();
  TPhyPod* pod = MakePod("Player1", kPhyEntityPlayer1, {0, 0, 2.5f});
  int result = 0;
  for (int i = 0; i < 300; ++i) result = Frame(pod, 1.0f / 60);
  EXPECT_EQ(result, 1);
  EXPECT_NEAR(pod->hoverBody->StepPose().position.z, 2.5f, 0.15f);
  EXPECT_NEAR(pod->speed, 0, 0.5f);
  EXPECT_EQ(pod->airborne, 0);
  EXPECT_EQ(pod->grounded, 1);
  EXPECT_EQ(pod->jumpState, 0);
  EXPECT_EQ(pod->shape, -1);
  EXPECT_EQ(RecordIndex(pod), 0);
  EXPECT_FLOAT_EQ(pod->working.VitesseMax, 300);
  EXPECT_EQ(pod->commandMap, pod->groundMap);
  EXPECT_TRUE(race.crashes.empty());
  EXPECT_EQ(Camera()->eventCode, kNoEvent) << "the road under a new pod is no change";
}

TEST_F(PodDynamics, ShapeUnderTheFirstRaySelectsItsRecordAndTellsTheCamera) {
  Strips({{"part1_road", -1}, {"part2_tube", 0}, {"part3_tube", 1}, {"part4_open", 2}, {"part5_loop", 3},
          {"part12_ceiling", 4}, {"part7_loop", 5}, {"part8_wall", 6}, {"loopwithoutnumber", 4}});
  struct Case {
    int strip;
    int32_t flags;
    int shape, record, event;
    float value;
  };
  const Case cases[] = {
      {0, kPhyEntityPlayer1, -1, 0, kNoEvent, 0},  // shape -1 from the start: nothing changes
      {1, kPhyEntityPlayer1, 0, 1, 4, 0},          // no leaving event for the start's -1
      {2, kPhyEntityPlayer1, 1, 2, 11, 0},
      {3, kPhyEntityPlayer1, 2, 3, 4, 0},
      {4, kPhyEntityPlayer1, 3, 4, 3, 5},
      {5, kPhyEntityPlayer1, 4, 5, 9, 12},
      {6, kPhyEntityPlayer1, 5, 6, 3, 7},
      {7, kPhyEntityPlayer1, 6, 0, kNoEvent, 0},  // not a shape: the record in force stays
      {8, kPhyEntityPlayer1, 4, 5, 9, 0},          // a looping part without its number
      {5, 0, 4, 5, kNoEvent, 0},                   // another pod's shapes are not the camera's
      {2, kPhyEntityComputer, 1, 2, kNoEvent, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const phys::Vec3 at = OverStrip(c.strip);
    // The last two cases reuse strips, beside the pods already there.
    TPhyPod* pod = MakePod(("pod" + std::to_string(n)).c_str(), c.flags, {at.x, n < 9 ? 0.0f : -8.0f, at.z});
    ++n;
    Camera()->eventCode = kNoEvent;
    const bool computer = c.flags & kPhyEntityComputer;
    Frame(pod, 1.0f / 60, computer);
    EXPECT_EQ(RecordIndex(pod), 0) << "the rays have not looked yet";
    Frame(pod, 1.0f / 60, computer);
    EXPECT_EQ(pod->shape, c.shape);
    EXPECT_EQ(RecordIndex(pod), c.record);
    EXPECT_FLOAT_EQ(pod->working.VitesseMax, 300.0f + 10.0f * float(c.record));
    EXPECT_EQ(Camera()->eventCode, c.event);
    if (c.event != kNoEvent) {
      EXPECT_FLOAT_EQ(Camera()->eventValue, c.value);
    }
  }
}

TEST_F(PodDynamics, LeavingAShapeTellsTheCameraBeforeTheNextShapeDoes) {
  Strips({{"part1_road", -1}, {"part2_tube", 0}, {"part3_wall", 6}, {"part12_ceiling", 4}});
  TPhyPod* pod = MakePod("Player1", kPhyEntityPlayer1, OverStrip(0));
  struct Step {
    int strip;
    int event;
    float value;
    int record;
  };
  const Step steps[] = {
      {1, 4, 0, 1},    // entering the tube
      {2, 4, 0, 1},    // leaving it for a part that is no shape: the tube's record stays
      {3, 9, 12, 5},   // entering the upside-down looping
      {2, 9, 0, 5},    // leaving it
      {0, 10, 0, 0},   // the road
      {1, 4, 0, 1},
      {0, 10, 0, 0},   // leaving the tube (4), then entering the road (10): the road's is last
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.strip);
    pod->SetMatrix(At(OverStrip(s.strip).x, 0, 2.5f));
    Camera()->eventCode = kNoEvent;
    Frame(pod, 1.0f / 60);
    Frame(pod, 1.0f / 60);
    EXPECT_EQ(Camera()->eventCode, s.event);
    EXPECT_FLOAT_EQ(Camera()->eventValue, s.value);
    EXPECT_EQ(RecordIndex(pod), s.record);
  }
}

TEST_F(PodDynamics, TakeOffSwitchesToTheAirValuesAndLandingBack) {
  gTPhyWorld->SetGravity(0, 0, 0);
  TPhyPod* pod = MakePod("Player1", kPhyEntityPlayer1, {});
  // No track: every ray misses from its first cast on.
  Frame(pod, 0.25f);
  EXPECT_EQ(pod->jumpState, 0);
  Frame(pod, 0.25f);
  EXPECT_EQ(pod->jumpState, 1);
  EXPECT_FLOAT_EQ(pod->takeOffTime, 0.5f);
  EXPECT_EQ(Camera()->eventCode, 5);
  EXPECT_EQ(pod->commandMap, pod->airMap);
  EXPECT_FLOAT_EQ(pod->working.VitesseMax, 900);
  EXPECT_EQ(pod->coefInAir, 1);
  EXPECT_FLOAT_EQ(pod->drag->coefficient, pod->current->JumpCoefAccel);
  EXPECT_FLOAT_EQ(pod->parts[0]->Mass(), 2);
  for (auto& ray : pod->rays) EXPECT_EQ(ray->enabled, 0);
  // In the air: no thrust and a light air brake on the air values.
  EXPECT_FLOAT_EQ(pod->GetValue(kPodAccelerate), 0);
  EXPECT_NEAR(pod->GetValue(kPodBrakeLeft), 50.0f / 255 * 4, 1e-4);

  // A crash signal lands the pod on the next step, in whatever state it is.
  pod->SignalCrash(nullptr);
  ASSERT_EQ(race.crashes.size(), 1u);
  EXPECT_FALSE(race.crashes[0].hasPose);
  EXPECT_EQ(pod->jumpState, 2);
  gFrameTime = 0.25f;
  EXPECT_EQ(pod->UpdateDynamics(), 0) << "landing on a crash reports 0";
  EXPECT_EQ(pod->jumpState, 0);
  EXPECT_EQ(pod->commandMap, pod->groundMap);
  EXPECT_FLOAT_EQ(pod->working.VitesseMax, 300);
  EXPECT_FLOAT_EQ(pod->parts[0]->Mass(), 1);
  for (auto& ray : pod->rays) EXPECT_EQ(ray->enabled, 1);
}

TEST_F(PodDynamics, StayingInTheAirSignalsACrashEveryJumpTime) {
  TPhyPod* pod = MakePod("Player1", kPhyEntityPlayer1, {});
  std::vector<float> crashClocks;
  for (int i = 0; i < 12; ++i) {
    const size_t before = race.crashes.size();
    Frame(pod, 0.25f);
    if (race.crashes.size() > before) crashClocks.push_back(pod->clock);
  }
  // Take-off at 0.5, crash at 1.25 (0.75 > 0.7), landing at 1.5, take-off at 1.75, crash at 2.5.
  EXPECT_EQ(crashClocks, (std::vector<float>{1.25f, 2.5f}));

  // A pod that is crashing already signals nothing more and coasts without the air brake.
  EntityOf(pod)->crashStage = 1;
  pod->ApplyCommand(kCommandAirBrake, 0, 1);
  for (int i = 0; i < 12; ++i) Frame(pod, 0.25f);
  EXPECT_EQ(race.crashes.size(), 2u);
  EXPECT_FLOAT_EQ(pod->GetValue(kPodBrakeLeft), 0);
}

// A jumper holds a pod on its path through the air for longer than a jump may last.
TEST_F(PodDynamics, APodCarriedThroughTheAirCountsItsTimeThereFromItsRelease) {
  TPhyPod* pod = MakePod("Player2", kPhyEntityComputer, {});
  const float follow[7] = {1500, 0, 1, 1, 300, 200, 300};
  pod->StartScriptedMotion(follow, {});
  for (int i = 0; i < 8; ++i) Frame(pod, 0.25f, true);
  EXPECT_EQ(pod->airborne, 1);
  EXPECT_TRUE(race.crashes.empty()) << "two seconds carried";
  pod->StopScriptedMotion();
  std::vector<float> crashClocks;
  for (int i = 0; i < 4; ++i) {
    const size_t before = race.crashes.size();
    Frame(pod, 0.25f, true);
    if (race.crashes.size() > before) crashClocks.push_back(pod->clock);
  }
  EXPECT_EQ(crashClocks, (std::vector<float>{2.75f})) << "0.75 s after the release at 2.0";
}

// A copy of another station's pod: its rays push nothing and are read once a frame, when it is
// measured, so they are cast then and not at every physics step; the frame still finds it in the
// air or on the road.
TEST_F(PodDynamics, ACopyCastsItsRaysOnceAFrameWhenItIsMeasured) {
  Road();
  TPhyPod* pod = MakePod("POD_NET2", kPhyEntityNetwork, {0, 0, 2.5f});
  for (int i = 0; i < 60; ++i) Frame(pod, 1.0f / 60);
  ASSERT_EQ(pod->StartNetworkControl(0), 1);
  for (int i = 0; i < 2; ++i) Frame(pod, 1.0f / 60);
  EXPECT_EQ(pod->grounded, 1);
  for (phys::Body* body : pod->parts) {
    phys::Transform pose = body->StepPose();
    pose.position.z += 50;
    body->SetPose(pose);
  }
  Run(0.05f);
  for (auto& ray : pod->rays) EXPECT_EQ(ray->IsHitting(), 1) << "no cast at the steps";
  Frame(pod, 1.0f / 60);
  EXPECT_EQ(pod->airborne, 1);
  for (auto& ray : pod->rays) EXPECT_EQ(ray->IsHitting(), 0);
  // Back under its own control, the rays push it again, cast at every step.
  ASSERT_EQ(pod->StopNetworkControl(), 1);
  for (auto& ray : pod->rays) EXPECT_EQ(ray->castEachStep, 1);
}

TEST_F(PodDynamics, PlayerPodLandsOnAllFourRaysAComputerPodOnOne) {
  gTPhyWorld->SetGravity(0, 0, 0);
  struct Case {
    bool computer;
    int hits;
    int jumpState;
  };
  const Case cases[] = {{false, 3, 1}, {false, 4, 0}, {true, 1, 0}, {true, 0, 1}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    TPhyPod* pod = MakePod(("pod" + std::to_string(n)).c_str(), c.computer ? kPhyEntityComputer : kPhyEntityPlayer1,
                           {20.0f * float(n), 0, 0});
    ++n;
    EntityOf(pod)->crashStage = 1;  // no air brake or crash signal of its own
    gFrameTime = 0.1f;
    for (auto& ray : pod->rays) ray->hitting = 0;
    pod->ApplyCommand(kCommandAccelerate, 255, 1);
    c.computer ? pod->UpdateDynamicsAI() : pod->UpdateDynamics();
    ASSERT_EQ(pod->jumpState, 1);
    EXPECT_FLOAT_EQ(pod->GetValue(kPodAccelerate), 0) << "no thrust carries into the air";
    for (int i = 0; i < kPodRayCount; ++i) pod->rays[i]->hitting = i < c.hits;
    Camera()->eventCode = kNoEvent;
    c.computer ? pod->UpdateDynamicsAI() : pod->UpdateDynamics();
    EXPECT_EQ(pod->jumpState, c.jumpState);
    // A player's landing re-applies the road's record, which the camera hears again.
    EXPECT_EQ(Camera()->eventCode, !c.computer && c.jumpState == 0 ? 10 : kNoEvent);
  }
}

TEST_F(PodDynamics, RespawnPosesAreStoredEverySecondWholeSecondOnTheTrack) {
  Road();
  TPhyPod* pod = MakePod("Player1", kPhyEntityPlayer1, {0, 0, 2.5f});
  const gfx::Matrix start = pod->respawnNewest;
  EXPECT_EQ(start.pos, (gfx::V3d{0, 0, 2.5f})) << "before any pose is stored, a respawn goes back to the start";
  EXPECT_EQ(pod->takeOffPose.pos, start.pos);
  gfx::Matrix hull;
  while (pod->clock < 1.7f) Frame(pod, 0.25f);  // up to 1.75
  EXPECT_EQ(pod->respawnNewest.pos, start.pos) << "nothing before the clock reaches 2 s";
  gFrameTime = 0.25f;
  pod->UpdateDynamics();  // clock 2.0
  pod->TPhyObject::GetMatrix(&hull);
  EXPECT_EQ(pod->respawnNewest.pos, hull.pos);
  EXPECT_EQ(pod->respawnOlder.pos, start.pos);
  Run(0.25f);

  pod->SetMatrix(At(40, 0, 2.5f));
  while (pod->clock < 3.7f) Frame(pod, 0.25f);  // up to 3.75
  pod->UpdateDynamics();  // clock 4.0
  pod->TPhyObject::GetMatrix(&hull);
  EXPECT_EQ(pod->respawnNewest.pos, hull.pos);
  EXPECT_NEAR(pod->respawnOlder.pos.x, 0, 0.1f);

  // The newest pose unless it lies within 5 of where the pod last took off.
  gfx::Matrix out;
  pod->GetRespawnMatrix(&out);
  EXPECT_EQ(out.pos, pod->respawnNewest.pos) << "the pod never took off: its take-off pose is the start";
  pod->takeOffPose.pos = pod->respawnNewest.pos + gfx::V3d{4.9f, 0, 0};
  pod->GetRespawnMatrix(&out);
  EXPECT_EQ(out.pos, pod->respawnOlder.pos);
  pod->takeOffPose.pos = pod->respawnNewest.pos + gfx::V3d{0, 5, 0};
  pod->GetRespawnMatrix(&out);
  EXPECT_EQ(out.pos, pod->respawnNewest.pos);
}

TEST_F(PodDynamics, NoRespawnPoseIsStoredInTheAir) {
  TPhyPod* pod = MakePod("Player1", kPhyEntityPlayer1, {0, 0, 50});
  EntityOf(pod)->crashStage = 1;  // no crash signal lands it
  const gfx::Matrix start = pod->respawnNewest;
  for (int i = 0; i < 20; ++i) Frame(pod, 0.25f);
  EXPECT_EQ(pod->jumpState, 1);
  EXPECT_EQ(pod->respawnNewest.pos, start.pos);
  EXPECT_EQ(pod->respawnOlder.pos, start.pos);
}

TEST_F(PodDynamics, ATubeThrowingThePodOutWarnsAndSlowsIt) {
  Strips({{"part1_tube", 0}, {"part2_tube", 1}});
  gDisplayInfo = 1;
  struct Case {
    int strip;
    float vz;  // km/h, up along the pod's top
    bool slowed;
  };
  const Case cases[] = {{0, 60, true}, {0, -60, false}, {0, 40, false}, {1, -60, true}, {1, 60, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const phys::Vec3 at = OverStrip(c.strip);
    TPhyPod* pod = MakePod(("pod" + std::to_string(n)).c_str(), 0, {at.x, 8.0f * float(n % 3) - 8, at.z});
    ++n;
    for (int i = 0; i < 2; ++i) Frame(pod, 1.0f / 60);
    ASSERT_EQ(pod->shape, c.strip);
    for (TPhyPodParams& r : pod->records) {
      r.VitesseMaxVerticale = 50;
      r.RalentissementMaxVerticale = 0.5f;
    }
    SetVelocity(pod, {0, 0, c.vz / 3.6f});
    engine_->ClearTexts();
    gFrameTime = 1.0f / 60;
    pod->UpdateDynamics();
    EXPECT_NEAR(pod->hoverBody->LinearVelocity().z, c.vz / 3.6f * (c.slowed ? 0.5f : 1.0f), 0.05f);
    bool alarm = false;
    for (auto* node = engine_->textQueue.head; node; node = node->next)
      alarm |= std::strcmp(node->value.text, "ALARM !! On va etre ejecte !") == 0;
    EXPECT_EQ(alarm, c.slowed);
  }
}

TEST_F(PodDynamics, TubeRightingSteersBackTowardTheTrackDirection) {
  struct Case {
    bool nearPath;
    float pathAngle;
    float speed;
    int result;
    const char* strafe;  // "left", "right" or none
  };
  const Case cases[] = {
      {true, 60, 50, 1, "left"},   {true, -120, 50, 1, "left"}, {true, -60, 50, 1, "right"},
      {true, 120, 50, 1, "right"}, {true, 30, 50, 1, ""},       {true, 60, 5, 1, ""},
      {false, 60, 50, 0, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    TPhyPod* pod = MakePod(("pod" + std::to_string(n)).c_str(), 0, {20.0f * float(n), 0, 0});
    ++n;
    EntityOf(pod)->nearPath = c.nearPath;
    EntityOf(pod)->pathAngle = c.pathAngle;
    pod->tubeCos = CosDeg(45);
    pod->tubeSpeed = 10;
    pod->speed = c.speed;
    EXPECT_EQ(pod->Redress(), c.result);
    EXPECT_EQ(pod->GetValue(kPodStrafeLeftTurn) > 0, std::strcmp(c.strafe, "left") == 0);
    EXPECT_EQ(pod->GetValue(kPodStrafeRightTurn) > 0, std::strcmp(c.strafe, "right") == 0);
  }
}

TEST_F(PodDynamics, OnlyAScrapeAfterAQuietSpellDampsTheSpin) {
  TPhyPod* pod = MakePod("Player1", kPhyEntityPlayer1, {});
  for (TPhyPodParams& r : pod->records) {
    r.ChocFrottiDuration = 100;
    r.ChocDuration = 30;
    r.ChocNewDampCoef = 9;
  }
  pod->SetRotationDamping(1, 1, 2);
  struct Step {
    float dt;
    bool scrape;
    float dampingZ;
  };
  const Step steps[] = {
      {1.0f, false, 2},   // clock 1.0
      {0.01f, true, 9},   // a scrape after a quiet second: damping
      {0.04f, false, 2},  // 40 ms > 30: over
      {0.01f, true, 2},   // 50 ms after the first scrape: none
      {0.06f, true, 2},   // 60 ms after the last: none, still too close
      {0.5f, true, 9},    // after a quiet spell again
      {0.01f, true, 9},   // a scrape during the damping waits for its end
      {0.03f, false, 2},  // the damping ends (40 ms)...
      {0.08f, false, 9},  // ...and the mark left waiting, 120 ms after the last scrape taken, starts another
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    if (s.scrape) pod->MarkScrape();
    gFrameTime = s.dt;
    pod->UpdateDynamics();
    EXPECT_FLOAT_EQ(pod->params.AmortissementRotationZ, s.dampingZ);
    EXPECT_FLOAT_EQ(pod->params.AmortissementRotationX, 1);
  }
}

TEST_F(PodDynamics, ShockSlowsByItsConstantAndByHowHeadOnItIs) {
  gTPhyWorld->SetGravity(0, 0, 0);
  struct Case {
    phys::Vec3 normal;
    float constant;
    float r;
    float kept;  // share of the velocity left
  };
  const float c60 = 0.5f, s60 = 0.8660254f;
  const Case cases[] = {
      {{0, -3, 0}, 0.1f, 90, 0.5f},                     // along the nose: constant + angleFactor
      {{s60, -c60, 0}, 0.1f, 30, 1 - (0.1f + 0.4f / 3)},  // 60 degrees off the nose
      {{1, 0, 0}, 0.1f, 0, 0.9f},                       // grazing: the constant alone
      {{0, 1, 0}, 0.1f, 0, 0.9f},                       // from behind
      {{0, -1, 0}, 0.8f, 90, 1},                        // a fraction above 1 slows nothing
      {{0, 0, 0}, 0.1f, 0, 0.9f},                       // no normal: grazing
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    TPhyPod* pod = MakePod(("pod" + std::to_string(n)).c_str(), 0, {20.0f * float(n), 0, 0});
    ++n;
    SetVelocity(pod, {0, -10, 0});
    const float normal[3] = {c.normal.x, c.normal.y, c.normal.z};
    EXPECT_NEAR(pod->ShockResponse(normal, c.constant, 0.4f), c.r, 1e-3);
    EXPECT_NEAR(pod->hoverBody->LinearVelocity().y, -10 * c.kept, 1e-4);
  }
}

TEST_F(PodDynamics, FrozenOrNetworkDrivenPodsDoNothingButCount) {
  gTPhyWorld->SetGravity(0, 0, 0);
  TPhyPod* pod = MakePod("Player1", kPhyEntityPlayer1, {});
  pod->StartFreezing(0.5f);
  struct Step {
    int result;
    bool simulated;
  };
  const Step steps[] = {{0, false}, {0, false}, {0, true}, {1, true}};  // clock 0.25, 0.5, 0.75, 1.0
  for (const Step& s : steps) {
    SCOPED_TRACE(pod->clock);
    EXPECT_EQ(Frame(pod, 0.25f), s.result);
    EXPECT_EQ(pod->hoverBody->IsSimulated(), s.simulated);
  }
  EXPECT_FLOAT_EQ(pod->clock, 1.0f);

  // A timed hit force field ends with its time.
  ASSERT_EQ(pod->CreateHitForceField("hit", 10, 0, 0, 1, 0, 0, 400), 1);
  Frame(pod, 0.25f);
  EXPECT_NE(pod->FindForceField("hit"), nullptr);
  Frame(pod, 0.25f);
  EXPECT_EQ(pod->FindForceField("hit"), nullptr);
  EXPECT_EQ(pod->hitField.duration, 0);

  // Under network control the step stops after measuring: no take-off however long it flies.
  const int32_t jumpState = pod->jumpState;
  pod->StartNetworkControl(0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Frame(pod, 0.25f), 0);
  EXPECT_EQ(pod->jumpState, jumpState);
  EXPECT_TRUE(race.crashes.empty());
}

}  // namespace
