#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "PodFixture.h"
#include "render/CosTable.h"
#include "core/FrameTime.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Engine.h"
#include "gfx/Frame.h"
#include "gfx/Raster.h"
#include "gfx/null/NullDevice.h"
#include "phys/Body.h"
#include "physics/TPhyController.h"
#include "physics/TPhyNetController.h"
#include "physics/TPhyRayController.h"
#include "physics/TPhyTrack.h"
#include "support/LogCapture.h"

namespace {

using physics_test::PodTest;

class PodServices : public PodTest {
 protected:
  PodServices() { InitCosTable(); }
};

TEST_F(PodServices, ForcedRecordStaysThroughShapeChangesUntilRecovered) {
  TPhyPod* pod = Pod("Pod");
  Write("PODS/vul/Fast.ini", phyfixtures::IniText({{"VitesseMax", "500"}, {"LifeDamageTurn", "3"}}));
  EXPECT_EQ(pod->LoadDynamicINI("vul\\Fast.ini"), 1);
  TPhyPodParams& forced = pod->records[kPodForcedRecord];
  EXPECT_EQ(pod->current, &forced);
  EXPECT_FLOAT_EQ(forced.working.VitesseMax, 500);
  EXPECT_FLOAT_EQ(forced.LifeDamageTurn, 3);
  EXPECT_STREQ(forced.object.name, "Pod");
  EXPECT_FLOAT_EQ(pod->working.VitesseMax, 300) << "nothing is re-applied";

  testsupport::LogCapture log;
  pod->SelectShapeParams(0);  // into a tube
  EXPECT_EQ(pod->current, &forced);
  EXPECT_TRUE(log.Contains("la dynamique suivant le type de la track car on a forcé le load d'un .INI"));
  pod->RecoverDynamicINI();
  EXPECT_EQ(pod->current, &pod->records[0]);
  pod->SelectShapeParams(0);
  EXPECT_EQ(pod->current, &pod->records[1]);
  EXPECT_FLOAT_EQ(pod->working.VitesseMax, 310);

  // A missing file forces the record all the same, holding what it held.
  EXPECT_EQ(pod->LoadDynamicINI("vul\\Missing.ini"), 0);
  EXPECT_EQ(pod->current, &forced);
  EXPECT_FLOAT_EQ(forced.working.VitesseMax, 500);
}

TEST_F(PodServices, ForcedRecordFileMustLieUnderThePodsFolder) {
  TPhyPod* pod = Pod("Pod");
  Write("Fast.ini", phyfixtures::IniText({{"VitesseMax", "900"}}));
  for (const char* file : {"..\\Fast.ini", "vul\\..\\..\\Fast.ini", "vul/../../Fast.ini", "", "vul\\", "C:Fast.ini"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(pod->LoadDynamicINI(file), 0);
    EXPECT_EQ(pod->current, &pod->records[0]);
  }
  EXPECT_EQ(pod->LoadDynamicINI(nullptr), 0);
  EXPECT_FLOAT_EQ(pod->records[kPodForcedRecord].working.VitesseMax, 300);
}

TEST_F(PodServices, FreezingTakesEveryBodyOutOfTheSimulation) {
  TPhyPod* pod = Pod("Pod", kPhyEntityPlayer1);
  ASSERT_NE(pod->ball, nullptr);
  pod->clock = 4;
  pod->StartFreezing(0.5f);
  EXPECT_EQ(pod->frozen, 1);
  EXPECT_FLOAT_EQ(pod->freezeStart, 4);
  EXPECT_FLOAT_EQ(pod->freezeDuration, 0.5f);
  for (phys::Body* body : pod->parts) EXPECT_FALSE(body->IsSimulated());
  pod->hoverBody->SetLinearVelocity({10, 0, 0});
  Run(0.5f);
  EXPECT_EQ(pod->hoverBody->Pose().position.x, 0.0f);
}

TEST_F(PodServices, AFrozenPodStandsStillForItsTimeThenDrivesOn) {
  TPhyPod* pod = Pod("Pod");
  gFrameTime = 0.1f;
  pod->StartFreezing(0.25f);
  pod->hoverBody->SetLinearVelocity({0, -10, 0});
  for (int frame = 1; frame <= 2; ++frame) {
    EXPECT_EQ(pod->UpdateDynamics(), 0);
    EXPECT_EQ(pod->frozen, 1);
    Run(0.1f);
  }
  EXPECT_EQ(pod->hoverBody->Pose().position.y, 0.0f) << "still while frozen";
  EXPECT_EQ(pod->UpdateDynamics(), 0) << "the step that thaws it";
  EXPECT_EQ(pod->frozen, 0);
  EXPECT_TRUE(pod->hoverBody->IsSimulated());
  Run(0.1f);
  EXPECT_LT(pod->hoverBody->Pose().position.y, -0.3f);
}

TEST_F(PodServices, TheFrameStepEndsTheHitFieldAndTheVibration) {
  TPhyPod* pod = Pod("Pod");
  gFrameTime = 0.05f;
  ASSERT_EQ(pod->CreateHitForceField("Pod_HitForceField1", 50, 0, 0, 1, 0, 0, 200), 1);
  pod->StartVibration(3, 2, 0, 0, 400, kVibrationPitch);
  for (int frame = 0; frame < 12; ++frame) pod->UpdateDynamics();
  EXPECT_EQ(pod->FindForceField("Pod_HitForceField1"), nullptr);
  EXPECT_EQ(pod->hitField.duration, 0);
  EXPECT_EQ(pod->CreateHitForceField("Pod_HitForceField2", 50, 0, 0, 1, 0, 0, 200), 1);
  EXPECT_NE(pod->FindForceField("Pod_HitForceField2"), nullptr);
  EXPECT_EQ(pod->vibration.active, 0);
  EXPECT_EQ(pod->GetValue(kPodUpHead), 0) << "no pitch left behind";
  EXPECT_EQ(pod->GetValue(kPodDownBack), 0);
}

TEST_F(PodServices, BankVibrationSwingsTheBankInputsForItsDuration) {
  TPhyPod* pod = Pod("Pod");
  pod->clock = 10;
  pod->StartVibration(0, 0, 2, 5, 1000, kVibrationBank);
  for (float t : {0.0f, 0.05f, 0.3f, 0.99f}) {
    SCOPED_TRACE(t);
    pod->clock = 10 + t;
    for (TPhyPodValue v : {kPodStrafeLeftDown, kPodStrafeLeftDown2, kPodStrafeRightDown, kPodStrafeRightDown2})
      pod->SetValue(v, 1);  // what the frame's strafe commands wrote
    pod->StepVibration();
    const float g = 2 * SinDeg((pod->clock - 10) * 1000 * 5 * 0.36f);
    EXPECT_FLOAT_EQ(pod->GetValue(kPodStrafeLeftDown), 1 + g);
    EXPECT_FLOAT_EQ(pod->GetValue(kPodStrafeLeftDown2), 1 + g);
    EXPECT_FLOAT_EQ(pod->GetValue(kPodStrafeRightDown), 1 - g);
    EXPECT_FLOAT_EQ(pod->GetValue(kPodStrafeRightDown2), 1 - g);
    EXPECT_EQ(pod->GetValue(kPodUpHead), 0);
  }
  pod->clock = 11.01f;
  pod->SetValue(kPodStrafeLeftDown, 1);
  pod->StepVibration();
  EXPECT_EQ(pod->vibration.active, 0);
  EXPECT_EQ(pod->GetValue(kPodStrafeLeftDown), 1);
}

// The pitch commands leave their inputs alone while the key holds its value: the vibration must
// not pile its swings up in them, nor leave the pod pitched when it ends.
TEST_F(PodServices, PitchVibrationLeavesThePitchInputsAsItFoundThem) {
  TPhyPod* pod = Pod("Pod");
  pod->ApplyCommand(kCommandUp, 51, 1);  // 0.2 × HautCoef 4
  const float up = pod->GetValue(kPodUpHead);
  ASSERT_NEAR(up, 0.8f, 1e-5);
  pod->clock = 0;
  pod->StartVibration(3, 2, 0, 0, 1000, kVibrationPitch);
  float largest = 0;
  for (int frame = 1; frame <= 70; ++frame) {
    pod->clock = float(frame) / 60;
    pod->ApplyCommand(kCommandUp, 51, 1);    // held: skipped
    if (frame == 30) pod->ApplyCommand(kCommandDown, 255, 1);  // pressed: writes fresh values
    if (pod->vibration.active) pod->StepVibration();
    largest = std::max(largest, std::fabs(pod->GetValue(kPodUpHead) - up));
    EXPECT_NEAR(pod->GetValue(kPodUpHead), pod->GetValue(kPodUpBack), 1e-6);
  }
  EXPECT_LE(largest, 3.0f + 1e-4);
  EXPECT_GT(largest, 2.5f);
  EXPECT_EQ(pod->vibration.active, 0);
  EXPECT_NEAR(pod->GetValue(kPodUpHead), up, 1e-5);
  EXPECT_NEAR(pod->GetValue(kPodDownHead), 3.0f, 1e-5);
  EXPECT_NEAR(pod->GetValue(kPodDownBack), 3.0f, 1e-5);
}

TEST_F(PodServices, LifeDamageVibrationAndTurnPulls) {
  TPhyPod* pod = Pod("Pod");
  pod->clock = 2;
  pod->StartLifeDamageVibration();
  EXPECT_EQ(pod->vibration.kind, kVibrationBank);
  EXPECT_FLOAT_EQ(pod->vibration.amplitudeB, 2);
  EXPECT_FLOAT_EQ(pod->vibration.frequencyB, 5);
  EXPECT_FLOAT_EQ(pod->vibration.duration, 1000);
  EXPECT_FLOAT_EQ(pod->vibration.start, 2);

  pod->speed = 150;
  pod->SetLifeDamageTurn(kSideLeft, 0.5f);
  EXPECT_FLOAT_EQ(pod->pullLeft, 0.5f);
  EXPECT_FLOAT_EQ(pod->turnPullLeft, 0.25f);
  pod->SetLifeDamageTurn(kSideRight, 1);
  EXPECT_FLOAT_EQ(pod->pullRight, 1);
  EXPECT_FLOAT_EQ(pod->turnPullRight, 0.5f);
  pod->SetLifeDamageTurn(0, 9);
  pod->SetLifeDamageTurn(3, 9);
  EXPECT_FLOAT_EQ(pod->pullLeft + pod->pullRight, 1.5f);

  // A record without a top speed: no endless turn pull.
  pod->working.VitesseMax = 0;
  pod->SetLifeDamageTurn(kSideLeft, 0.5f);
  EXPECT_EQ(pod->turnPullLeft, 0.0f);
}

TEST_F(PodServices, OneHitForceFieldAtATime) {
  TPhyPod* pod = Pod("Pod");
  pod->clock = 3;
  EXPECT_EQ(pod->CreateHitForceField("Pod_HitForceField1", 50, 0, 0, 1, 0, 0, 500), 1);
  EXPECT_NE(pod->FindForceField("Pod_HitForceField1"), nullptr);
  EXPECT_STREQ(pod->hitField.name, "Pod_HitForceField1");
  EXPECT_FLOAT_EQ(pod->hitField.start, 3);
  EXPECT_FLOAT_EQ(pod->hitField.duration, 500);
  EXPECT_EQ(pod->CreateHitForceField("Pod_HitForceField2", 50, 0, 0, 1, 0, 0, 500), 1) << "refused while one runs";
  EXPECT_EQ(pod->FindForceField("Pod_HitForceField2"), nullptr);

  pod->hitField.duration = 0;  // ended
  EXPECT_EQ(pod->CreateHitForceField("Pod_HitForceField1", 50, 0, 0, 1, 0, 0, 500), 0) << "the name is taken";
  EXPECT_FLOAT_EQ(pod->hitField.duration, 0);
}

TEST_F(PodServices, RepulsionPushesAwayFromTheCentreAlongThePodsPlane) {
  Pod("User");
  TPhyPod* pod = Pod("Pod", 0, At(0, 6, 0));
  // The centre lies along world y from the pod: the push must follow it.
  EXPECT_EQ(pod->Repulse({0, 6, 2}, 8, 300), 1);
  const phys::Vec3 v = pod->hoverBody->LinearVelocity();
  EXPECT_NEAR(v.x, 0, 1e-5);
  EXPECT_NEAR(v.y, 8, 1e-4);
  EXPECT_NEAR(v.z, 0, 1e-5) << "nothing across the track";
  EXPECT_FLOAT_EQ(pod->grip->delay, 300);

  TPhyPod* above = Pod("Above", 0, At(20, 0, 0));
  EXPECT_EQ(above->Repulse({0, 0, 5}, 8, 300), 1);
  EXPECT_NEAR(phys::Length(above->hoverBody->LinearVelocity()), 0, 1e-5);

  // The repulsion bonus reaches the pods within its radius, through the race.
  TPhyPod* user = pods_.front().get();
  pod->hoverBody->SetLinearVelocity({});
  EXPECT_EQ(user->UseRepulsionBonus(10, 5, 100), 1);
  EXPECT_NEAR(pod->hoverBody->LinearVelocity().y, 5, 1e-4);
  EXPECT_NEAR(phys::Length(user->hoverBody->LinearVelocity()), 0, 1e-5);
  EXPECT_NEAR(phys::Length(above->hoverBody->LinearVelocity()), 0, 1e-5) << "out of reach";
}

TEST_F(PodServices, NetworkControlSilencesThePodAndFollowsTheStates) {
  TPhyPod* pod = Pod("Pod", kPhyEntityNetwork);
  for (int v = 0; v < kPodInputValueCount; ++v) pod->SetValue(TPhyPodValue(v), 5);
  const float state[11] = {1, 2, 3, 4, 5, 6, 0, 0, 0, 1, 0};
  EXPECT_EQ(pod->ApplyNetworkState(state), 0) << "not under network control";
  EXPECT_EQ(pod->IsUnderNetworkControl(), 0);

  EXPECT_EQ(pod->StartNetworkControl(123), 1);
  EXPECT_EQ(pod->IsUnderNetworkControl(), 1);
  for (int v = 0; v < kPodInputValueCount; ++v) EXPECT_EQ(pod->GetValue(TPhyPodValue(v)), 0) << v;
  EXPECT_EQ(pod->drag->enabled, 0);
  EXPECT_EQ(pod->grip->enabled, 0);
  EXPECT_EQ(pod->jumpGravity->enabled, 0);
  for (auto& ray : pod->rays) EXPECT_EQ(ray->enabled, 0);
  EXPECT_EQ(static_cast<TPhyPartRecord*>(pod->hoverBody->ClientData())->kind, kNetworkPodPartKind);
  EXPECT_FLOAT_EQ(pod->params.Elasticite, 0.6f);
  EXPECT_FLOAT_EQ(pod->params.Friction, 0);
  EXPECT_FLOAT_EQ(pod->params.AmortissementTranslation, 1);

  // A state made at the physics time 0, moving along x at 4 units a second, then the same
  // motion reported every tenth of a second for two seconds: the pod runs with it.
  const float moving[11] = {0, 0, 0, 4, 0, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(pod->ApplyNetworkState(nullptr), 0);
  EXPECT_EQ(pod->ApplyNetworkState(moving), 1);
  EXPECT_EQ(pod->networkState[3], 4);
  for (int i = 1; i <= 20; ++i) {
    Run(0.1f);
    const float t = 0.1f * static_cast<float>(i);
    const float state[11] = {4 * t, 0, 0, 4, 0, 0, 0, 0, 0, 1, t};
    ASSERT_EQ(pod->ApplyNetworkState(state), 1);
  }
  EXPECT_NEAR(pod->parts.front()->Pose().position.x, 8, 0.3f);
  // The station falls silent (a long frame, lost states): the pod carries on a little way and
  // waits there, where unbounded it would fly on 20 units.
  Run(5);
  const float carriedOn = pod->parts.front()->Pose().position.x - 8;
  EXPECT_GT(carriedOn, 4 * TPhyNetController::kCarryOnSeconds * 0.8f);
  EXPECT_LT(carriedOn, 4 * (TPhyNetController::kCarryOnSeconds + 0.5f));
  EXPECT_NEAR(pod->parts.front()->LinearVelocity().x, 0, 0.1f);

  float bad[11] = {0, 0, 0, 4, 0, 0, 0, 0, 0, 1, 0};
  bad[10] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(pod->ApplyNetworkState(bad), 0);
  EXPECT_FLOAT_EQ(pod->networkState[10], 2) << "the last good state stays";

  EXPECT_EQ(pod->StopNetworkControl(), 1);
  EXPECT_EQ(pod->IsUnderNetworkControl(), 0);
  EXPECT_EQ(pod->drag->enabled, 1);
  EXPECT_EQ(pod->grip->enabled, 1);
  for (auto& ray : pod->rays) EXPECT_EQ(ray->enabled, 1);
  EXPECT_EQ(static_cast<TPhyPartRecord*>(pod->hoverBody->ClientData())->kind, kNetworkPodPartKind)
      << "part kinds stay";
  EXPECT_EQ(pod->ApplyNetworkState(moving), 0);

  // Taking control again reuses the follower and its settings.
  const TPhyNetController* follower = pod->netController.get();
  pod->SetFriction(0.3f);
  EXPECT_EQ(pod->StartNetworkControl(0), 1);
  EXPECT_EQ(pod->netController.get(), follower);
  EXPECT_FLOAT_EQ(pod->params.Friction, 0.3f);
}

// At a racing speed the copy runs where the states say, not behind them: its hull and hover body
// are damped, and a follower that did not make up for it ran 0.04 s behind (about 2 units here).
TEST_F(PodServices, ACopyAtRacingSpeedKeepsUpWithItsStates) {
  TPhyPod* pod = Pod("Pod", kPhyEntityNetwork);
  ASSERT_EQ(pod->StartNetworkControl(0), 1);
  const phys::Vec3 start = pod->parts.front()->Pose().position;
  constexpr float kSpeed = 45;
  const float first[11] = {start.x, start.y, start.z, kSpeed, 0, 0, 0, 0, 0, 1, 0};
  ASSERT_EQ(pod->ApplyNetworkState(first), 1);
  for (int i = 1; i <= 20; ++i) {
    Run(0.1f);
    const float t = 0.1f * static_cast<float>(i);
    const float state[11] = {start.x + kSpeed * t, start.y, start.z, kSpeed, 0, 0, 0, 0, 0, 1, t};
    ASSERT_EQ(pod->ApplyNetworkState(state), 1);
  }
  EXPECT_NEAR(pod->parts.front()->Pose().position.x, start.x + kSpeed * 2, 0.5f);
}

// States that a long line has aged: at the demo pod's top speed (180 km/h) a state 0.3 s old lies
// 15 units behind the pod it tells of. A copy that keeps up with them runs where they say the pod
// is now, and is never put back to where the pod was when the state left.
TEST_F(PodServices, ACopyKeepingUpWithOldStatesIsNotPutBack) {
  TPhyPod* pod = Pod("Pod", kPhyEntityNetwork);
  ASSERT_EQ(pod->StartNetworkControl(0), 1);
  const phys::Vec3 start = pod->parts.front()->Pose().position;
  constexpr float kSpeed = 180 * 0.2777778f, kAge = 0.3f;
  for (int i = 0; i <= 20; ++i) {
    const float sent = 0.1f * static_cast<float>(i) - kAge;
    const float state[11] = {start.x + kSpeed * sent, start.y, start.z, kSpeed, 0, 0, 0, 0, 0, 1, sent};
    const float before = pod->parts.front()->StepPose().position.x;
    ASSERT_EQ(pod->ApplyNetworkState(state), 1);
    ASSERT_EQ(pod->parts.front()->StepPose().position.x, before) << "put back by the state sent at " << sent;
    Run(0.1f);
  }
  EXPECT_NEAR(pod->parts.front()->Pose().position.x, start.x + kSpeed * 2.1f, 1.0f);
}

// A copy that its follower has not kept near the states (held under the road by its hover body and
// ball, pushed through in a long step) is put where the state, carried on by its age, says it is
// now, every body of it; one near the state is left to its follower.
TEST_F(PodServices, ACopyFarFromItsStateIsPutThere) {
  TPhyPod* pod = Pod("Pod", kPhyEntityNetwork);
  ASSERT_EQ(pod->StartNetworkControl(0), 1);
  const phys::Vec3 start = pod->parts.front()->Pose().position;
  const float near[11] = {start.x + 3, start.y, start.z, 0, 0, 0, 0, 0, 0, 1, 0};
  ASSERT_EQ(pod->ApplyNetworkState(near), 1);
  EXPECT_NEAR(pod->parts.front()->Pose().position.x, start.x, 1e-4) << "left to the follower";
  // Sent 0.2 s ago: the pod is 1.4 units further on now, and the copy is put there.
  const float far[11] = {start.x + 50, start.y + 4, start.z, 7, 0, 0, 0, 0, 0, 1, -0.2f};
  ASSERT_EQ(pod->ApplyNetworkState(far), 1);
  for (phys::Body* body : {pod->parts.front(), pod->hoverBody}) {
    EXPECT_NEAR(body->Pose().position.x, start.x + 51.4f, 1e-3);
    EXPECT_NEAR(body->Pose().position.y, start.y + 4, 1e-3);
    EXPECT_NEAR(body->LinearVelocity().x, 7, 1e-4);
  }
}

TEST_F(PodServices, ScriptedMotionHandsThePodToItsFollower) {
  TPhyPod* pod = Pod("Pod");
  pod->SetValue(kPodAccelerate, 50);
  pod->motionHull->active = 1;
  pod->motionHover->active = 1;
  const float settings[7] = {0, 0, 0.9f, 0.7f, 140, 100, 4200};
  pod->StartScriptedMotion(settings, {3, 0, 0});
  EXPECT_EQ(pod->GetValue(kPodAccelerate), 0);
  EXPECT_EQ(pod->motionHull->active + pod->motionHover->active, 0);
  EXPECT_EQ(pod->drag->enabled + pod->grip->enabled, 0);
  for (auto& ray : pod->rays) EXPECT_EQ(ray->enabled, 0);
  EXPECT_EQ(pod->motionController->active, 1);
  EXPECT_EQ(pod->motionController->targetPosition.x, 3);
  pod->SetScriptedMotionTarget({5, 0, 0});
  EXPECT_EQ(pod->motionController->targetPosition.x, 5);
  pod->StopScriptedMotion();
  EXPECT_EQ(pod->motionController->active, 0);
  EXPECT_EQ(pod->drag->enabled + pod->grip->enabled, 2);
  for (auto& ray : pod->rays) EXPECT_EQ(ray->enabled, 1);
}

TEST_F(PodServices, NetFollowerKeepsUpWithTheReportedMotion) {
  TPhyObject* o = Cube("o", {});
  phys::MotionSettings s;
  s.stiffness = 10;
  TPhyNetController follower(*o->parts[0], s);
  follower.SetTarget({0, 0, 0}, {5, 0, 0}, {}, 0.0);
  Run(1.0f);
  EXPECT_EQ(o->parts[0]->Pose().position.x, 0.0f) << "inactive";
  // The motion reported every tenth of a second, as a station sends it.
  follower.active = 1;
  for (int i = 0; i < 50; ++i) {
    const double t = 1.0 + 0.1 * i;
    follower.SetTarget({static_cast<float>(5 * (t - 1)) + 5, 0, 0}, {5, 0, 0}, {}, t);
    Run(0.1f);
  }
  // Caught up: where the reported motion says, at its speed, without a lag behind it.
  EXPECT_NEAR(o->parts[0]->Pose().position.x, 30.0f, 0.1f);
  EXPECT_NEAR(o->parts[0]->LinearVelocity().x, 5.0f, 0.05f);
}

// The collision display, drawn inside a camera update on the recording back end. The graphics
// kit stays initialised afterwards: ending it would forget the plugins other tests of this program
// attached.
class PodCollisionDisplay : public PodTest {
 protected:
  void SetUp() override {
    gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
    static const gfx::MemoryFunctions kMemory{std::malloc, std::free, std::realloc, std::calloc};
    if (gfx::GetEngineState() == gfx::EngineState::kNone) {
      ASSERT_TRUE(gfx::EngineInit(&kMemory));
    }
    ASSERT_TRUE(gfx::EngineOpen(nullptr));
    ASSERT_TRUE(gfx::EngineStart());
    raster = gfx::RasterCreate(64, 48, 32, gfx::RasterType::kCamera);
    camera = gfx::Camera::Create();
    camera->SetFrame(gfx::Frame::Create());
    camera->raster = raster;
  }
  void TearDown() override {
    if (camera) {
      gfx::Frame* f = camera->GetFrame();
      gfx::Camera::Destroy(camera);
      gfx::Frame::Destroy(f);
      gfx::RasterDestroy(raster);
    }
    gfx::EngineStop();
    gfx::EngineClose();
  }
  // The line batches that one display call drew.
  std::vector<gfx::DrawBatch> Draw(TPhyPod* pod, int32_t mode) {
    gfx::null::NullDevice* device = gfx::null::CurrentNullDevice();
    device->calls.clear();
    pod->DrawCollisionMesh({255, 0, 0, 255}, mode);
    std::vector<gfx::DrawBatch> out;
    for (const auto& c : device->calls)
      if (c.kind == gfx::null::Call::Kind::kDraw) out.push_back(c.batch);
    return out;
  }
  gfx::Raster* raster = nullptr;
  gfx::Camera* camera = nullptr;
};

TEST_F(PodCollisionDisplay, DrawsEveryTriangleEdgeOfTheChosenPartsAsOneLineList) {
  TPhyPod* pod = Pod("Pod", kPhyEntityPlayer1);  // hull, hover body and ball
  ASSERT_EQ(pod->parts.size(), 3u);
  EXPECT_TRUE(Draw(pod, 0).empty()) << "outside a camera update nothing is drawn";
  ASSERT_TRUE(gfx::CameraBeginUpdate(camera));
  const int boxEdges = 12 * 3 * 2;  // a box of 12 triangles
  for (int32_t mode : {0, 1}) {
    const auto one = Draw(pod, mode);
    ASSERT_EQ(one.size(), 1u) << mode;
    EXPECT_EQ(one[0].primitive, gfx::Primitive::kLineList);
    EXPECT_EQ(one[0].indexCount, boxEdges);
  }
  const auto all = Draw(pod, 7);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].indexCount, 2 * boxEdges) << "the ball has no triangles";
  EXPECT_EQ(all[0].vertexCount, 2 * Draw(pod, 0)[0].vertexCount);
  gfx::CameraEndUpdate(camera);
}

TEST_F(PodCollisionDisplay, AnObjectDrawsItsEdgesAndTheTrackItsTrianglesNearAnEntityHalfSeeThrough) {
  const auto batches = [&](const std::function<void()>& draw) {
    gfx::null::NullDevice* device = gfx::null::CurrentNullDevice();
    device->calls.clear();
    draw();
    std::vector<gfx::DrawBatch> out;
    for (const auto& c : device->calls)
      if (c.kind == gfx::null::Call::Kind::kDraw) out.push_back(c.batch);
    return out;
  };
  TPhyObject* cube = Cube("cube", {});
  EXPECT_EQ(cube->GetTriangleCount(cube->surfaces.front()), 36) << "three vertices for each of 12 triangles";
  EXPECT_EQ(cube->displayVertices.size(), 36u);

  // Two parts 100 apart; the pod stands by the first.
  Write("track.col", phyfixtures::ColFile({phyfixtures::ColPart::Box("near", {-1, -1, -1}, {1, 1, 1}),
                                          phyfixtures::ColPart::Box("far", {99, -1, -1}, {101, 1, 1})}));
  TPhyTrack track(TPhyTrackParams{}, "track.col", gTPhyWorld, nullptr);
  TPhyPod* pod = Pod("Pod", 0, At(0, 0, 3));
  ASSERT_TRUE(gfx::CameraBeginUpdate(camera));
  const auto edges = batches([&] { cube->BuildCollisionMesh({0, 255, 0, 255}); });
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0].primitive, gfx::Primitive::kLineList);
  EXPECT_EQ(edges[0].indexCount, 12 * 3 * 2);
  const auto near = batches([&] { track.DrawCollisionNear(10, pod->entity); });
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0].primitive, gfx::Primitive::kTriList);
  EXPECT_EQ(near[0].vertexCount, 36) << "the near part's triangles only";
  EXPECT_EQ(track.GetTriangleCount(track.surfaces.front()), 36);
  EXPECT_EQ(track.displayVertices.back().color.alpha, 128) << "the track's display is half see-through";
  EXPECT_TRUE(batches([&] { track.DrawCollisionNear(10, nullptr); }).empty());
  gfx::CameraEndUpdate(camera);
}

}  // namespace
