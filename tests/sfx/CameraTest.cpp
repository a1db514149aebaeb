/*
 * Drives TCamera by hand against a pod placed at the origin. A test writes offsets, damping and
 * roll into the records kept per view and event, attaches the pod with SetTarget, calls Update and
 * reads the placement back from the camera's frame. The camera works from its current
 * configuration, a copy of one record, so a changed record has no effect until SetTarget, SetEvent
 * or SwitchView copies it again. The distances behind the chase are static and shared between
 * cameras, which is why they are zeroed around tests and cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "SfxFixture.h"
#include "render/FrameHelpers.h"
#include "core/FrameTime.h"
#include "core/GameState.h"
#include "gfx/Camera.h"
#include "race/TEntity.h"
#include "sfx/TCamera.h"
#include "sfx/TSFXObject.h"
#include "support/VectorExpect.h"
#include "tools/modelwriter/ModelWriter.h"

namespace {

using gfx::V3d;
using testsupport::ExpectNear;

// A pod standing at the origin with the identity pose.
class CameraTest : public SfxFixture {
 protected:
  void SetUp() override {
    SfxFixture::SetUp();
    gGameState = 2;
    gFrameTime = 0.02f;
    // These statics outlive a camera, so the distance left by one test would otherwise enter the
    // first chase of the next.
    TCamera::previousDistance = TCamera::distanceBefore = 0;
    gPlayerCameraView = 1;
    pod = std::make_unique<TEntity>(kEntityPod, "Player1", nullptr, nullptr, 0);
    pod->clump = ClumpAt({0, 0, 0});
    camera = std::make_unique<TCamera>(world, raster, zRaster);
    // Every record tells its view and event apart by its damping.
    for (int v = 0; v < TCamera::kViews; ++v)
      for (int e = 0; e < TCamera::kEvents; ++e) camera->Config(v, e).damping = 0.1f * v + 0.01f * e;
  }
  void TearDown() override {
    camera->Destroy();
    // ClumpAt made the clump, so the pod lets go of it before it is destroyed.
    pod->clump = nullptr;
    pod.reset();
    gGameState = 0;
    SfxFixture::TearDown();
  }

  V3d Position() { return camera->GetFrame()->GetLTM().pos; }

  std::unique_ptr<TEntity> pod;
  std::unique_ptr<TCamera> camera;
};

TEST_F(CameraTest, MadeInItsWorldWithTheRastersAndLeavesItOnDestroy) {
  // The fixture's camera leaves the world first, otherwise the count of cameras below would be
  // two.
  camera->Destroy();
  TCamera made(world, raster, zRaster);
  ASSERT_NE(made.camera, nullptr);
  EXPECT_EQ(made.camera->GetFrame(), made.GetFrame());
  EXPECT_EQ(made.camera->raster, raster);
  EXPECT_EQ(made.camera->zRaster, zRaster);
  EXPECT_EQ(made.camera->GetWorld(), world);
  EXPECT_FLOAT_EQ(made.camera->viewWindow.x, 0.7f);
  // The height is three quarters of the width: 0.7 * 0.75 = 0.525.
  EXPECT_FLOAT_EQ(made.camera->viewWindow.y, 0.525f);
  EXPECT_EQ(made.view, 1) << "the chase view first";
  // SetUp seeded only the fixture's camera, so 0.9 is what the constructor itself puts into a
  // record.
  EXPECT_EQ(made.Config(3, 7).damping, 0.9f);
  EXPECT_EQ(made.Config(3, 7).roll, 1);
  ASSERT_EQ(world->Cameras().size(), 1u);

  made.Destroy();
  EXPECT_TRUE(world->Cameras().empty());
  EXPECT_EQ(made.GetFrame(), nullptr);
  made.Destroy();  // a second destroy finds nothing left to free
  camera = std::make_unique<TCamera>(world, raster, zRaster);
}

TEST_F(CameraTest, EventsChooseTheirConfigurationByCodeAndValue) {
  struct Case {
    int32_t code;
    float value;
    int32_t event;  // the configuration in use afterwards, from event 4
  };
  // Code 2 picks event 2 for the value 3.0 alone; 2.9 and 3.1 both give event 0. Codes 9, 11 and
  // -1 leave the camera at event 4, where the loop starts it.
  const Case cases[] = {
      {0, 0, 4},  {1, 120, 0}, {2, 3.0f, 2}, {2, 2.9f, 0}, {2, 3.1f, 0}, {3, 0, 4}, {4, 0, 4}, {5, 0, 4},
      {6, 0, 6},  {8, 0, 0},   {9, 0, 4},    {10, 0, 0},  {11, 0, 4},   {-1, 0, 4},
  };
  camera->SetTarget(pod.get());
  for (const Case& c : cases) {
    camera->event = 4;
    // No seeded record has a negative damping, so -1 surviving the call proves that nothing was
    // copied. For codes 0, 3, 4 and 5 this is the only sign of handling, since the event is 4
    // before and after.
    camera->current.damping = -1;
    camera->SetEvent(c.code, c.value);
    EXPECT_EQ(camera->event, c.event) << "code " << c.code << " value " << c.value;
    const bool handled = !(c.code == 9 || c.code >= 11 || c.code < 0);
    EXPECT_FLOAT_EQ(camera->current.damping, handled ? camera->Config(1, c.event).damping : -1)
        << "code " << c.code << ": the record is copied only when the code is handled";
  }
  // No Update runs in the loop, so the request raised by the second case is still pending here.
  EXPECT_EQ(camera->shakeRequest, 1) << "code 1 asks for a shake";
}

TEST_F(CameraTest, EventsWaitForAChaseViewATargetAndTheEndOfTheTurboLatch) {
  camera->SetEvent(1, 0);
  EXPECT_EQ(camera->shakeRequest, 0) << "no target";
  camera->SetTarget(pod.get());
  camera->view = 0;
  camera->SetEvent(6, 0);
  EXPECT_EQ(camera->event, 0) << "the attached view takes no event";

  camera->view = 1;
  // Event 7 sets the latch and starts the timer at -1; until event 8 clears the latch, other
  // events must change nothing.
  camera->SetEvent(7, 0);
  EXPECT_EQ(camera->turboLatched, 1);
  EXPECT_FLOAT_EQ(camera->turboTimer, -1.0f);
  // The value 3.0 is the one code 2 reacts to, so event 2 would be chosen here if the latch did
  // not hold it back.
  for (int code : {1, 2, 6, 10}) camera->SetEvent(code, 3.0f);
  EXPECT_EQ(camera->shakeRequest, 0) << "a latched camera takes no shake";
  EXPECT_EQ(camera->event, 0);
  EXPECT_FLOAT_EQ(camera->turboTimer, -1.0f);
  camera->SetEvent(8, 0);
  EXPECT_EQ(camera->turboLatched, 0);
  camera->SetEvent(6, 0);
  EXPECT_EQ(camera->event, 6);
}

TEST_F(CameraTest, SwitchViewCyclesThePlayerViewsAndTakesTheirConfiguration) {
  camera->event = 5;
  // From view 1 the cycle runs 2, 0, 1 and skips the scripted view 3. The event stays 5, so the
  // dampings taken are 0.25, 0.05 and 0.15.
  for (int expected : {2, 0, 1}) {
    camera->SwitchView();
    EXPECT_EQ(camera->view, expected);
    EXPECT_FLOAT_EQ(camera->current.damping, camera->Config(expected, 5).damping);
  }
  camera->view = 3;
  camera->SwitchView();
  EXPECT_EQ(camera->view, 1) << "the scripted view goes back to the chase";
}

TEST_F(CameraTest, TheChaseClosesItsShareOfTheWayEachFrameAndSettlesBehindTheTarget) {
  camera->SetPositionInMode({0, 0, -10}, 1);
  camera->SetAmortiInMode(0.5f, 1);
  camera->SetTarget(pod.get());
  // SetTarget leaves the camera at its starting place; only Update moves it toward the offset.
  ExpectNear(Position(), {5, 5, 5});
  // Half the way from (5, 5, 5) to (0, 0, -10), then half of what is left.
  camera->Update();
  ExpectNear(Position(), {2.5f, 2.5f, -2.5f});
  camera->Update();
  ExpectNear(Position(), {1.25f, 1.25f, -6.25f});
  // The camera looks at the pod in the origin, so its direction is its own position negated and
  // normalised.
  ExpectNear(camera->GetFrame()->GetLTM().at, gfx::Normalize(V3d{-1.25f, -1.25f, 6.25f}), 1e-4f);
  // After two updates this still holds the distance of the first one, about 4.33, so it runs one
  // update behind the placement.
  EXPECT_FLOAT_EQ(TCamera::distanceBefore, gfx::Length(V3d{2.5f, 2.5f, -2.5f}));

  for (int i = 0; i < 100; ++i) camera->Update();
  ExpectNear(Position(), {0, 0, -10}, 1e-3f);

  // A target running 0.2 units a frame is chased at a steady lag: half the way each frame leaves
  // the camera one step further back than the offset asks.
  for (int i = 1; i <= 300; ++i) {
    pod->clump->GetFrame()->Translate({0, 0, 0.2f}, gfx::CombineOp::Postcombine);
    camera->Update();
  }
  // The lag repeats itself at -10.2: the pod's step makes it -10.4, and half the way from there to
  // -10 is -10.2 again.
  const V3d lag = Position() - pod->clump->GetFrame()->GetLTM().pos;
  ExpectNear(lag, {0, 0, -10.2f}, 1e-3f);
  const V3d before = lag;
  pod->clump->GetFrame()->Translate({0, 0, 0.2f}, gfx::CombineOp::Postcombine);
  camera->Update();
  ExpectNear(Position() - pod->clump->GetFrame()->GetLTM().pos, before, 1e-3f);
}

// A script's offset or damping beyond every range gives no place: the camera stays put and the
// distances shared by every camera are forgotten, so that sound settings chase normally again,
// in this camera and the next race's.
TEST_F(CameraTest, AChaseWithSettingsBeyondEveryRangeKeepsItsPlaceAndPoisonsNoLaterCamera) {
  camera->SetPositionInMode({0, 0, -10}, 1);
  camera->SetAmortiInMode(0.5f, 1);
  camera->SetTarget(pod.get());
  camera->Update();
  camera->Update();
  // The camera is still on its way here, at z = -6.25 after two halvings, so a chase that went on
  // would show as movement.
  const V3d settled = Position();
  // 3.0e38 is a finite float, but multiplied by the 3.75 units left along z it passes the largest
  // float, about 3.4e38. The values go into the current configuration only, and the record keeps
  // 0.5.
  for (float damping : {3.0e38f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    camera->current.damping = damping;
    camera->Update();
    ExpectNear(Position(), settled);
    EXPECT_EQ(TCamera::previousDistance, 0) << damping;
  }
  camera->current.position = {0, 0, std::numeric_limits<float>::infinity()};
  camera->Update();
  ExpectNear(Position(), settled);

  camera->SetTarget(pod.get());  // the record's sound settings again
  for (int i = 0; i < 100; ++i) camera->Update();
  ExpectNear(Position(), {0, 0, -10}, 1e-3f);
}

TEST_F(CameraTest, TheAttachedViewSitsOnItsOffsetAndLooksTwiceAsFar) {
  camera->view = 0;
  // SetUp gave this view's record a damping of 0, which would hold a chase in place. Reaching the
  // offset in one update shows that the attached view does not use damping.
  camera->SetPositionInMode({0, 1, -2}, 0);
  camera->SetTargetInMode({0, 0, 3}, 0);
  pod->clump->GetFrame()->Translate({10, 0, 0}, gfx::CombineOp::Replace);
  camera->SetTarget(pod.get());
  camera->Update();
  ExpectNear(Position(), {10, 1, -2});
  // The target offset of 3 counts double, so the point looked at is 6 ahead of the pod. From the
  // camera at height 1 and z = -2 that is 1 down and 6 + 2 = 8 forward.
  ExpectNear(camera->GetFrame()->GetLTM().at, gfx::Normalize(V3d{0, -1, 8}), 1e-4f);
}

TEST_F(CameraTest, AWallBetweenTargetAndCameraPullsTheCameraInFrontOfIt) {
  // A wall across z = -4 seen from either face; the camera wants to be at z = -10.
  struct Case {
    const char* what;
    gfx::Rgba colour;
    bool flipped;
    int8_t state;
    float z;
  };
  // A wall that blocks leaves the camera 0.1 on the pod's side of it, at -3.9 rather than -4. An
  // alpha of 128 or game state 15 lets it through to its full offset.
  const Case cases[] = {
      {"opaque", {255, 255, 255, 255}, false, 2, -3.9f},
      {"opaque, facing away", {255, 255, 255, 255}, true, 2, -3.9f},
      {"see-through", {255, 255, 255, 128}, false, 2, -10.0f},
      {"race over", {255, 255, 255, 255}, false, 15, -10.0f},
  };
  for (const Case& c : cases) {
    modelwriter::WorldSpec spec;
    spec.vertices = {{-50, -50, -4}, {50, -50, -4}, {50, 50, -4}, {-50, 50, -4}};
    // Swapping two corners of a triangle reverses its winding, which turns the face away without
    // moving the wall.
    spec.triangles = c.flipped ? std::vector<modelwriter::WorldTriangle>{{{0, 2, 1}, 0}, {{0, 3, 2}, 0}}
                               : std::vector<modelwriter::WorldTriangle>{{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
    spec.materials = {modelwriter::BuildMaterial("wall", c.colour)};
    gfx::World* walled = modelwriter::BuildWorld(spec, 8);
    gfx::Material::Destroy(spec.materials[0]);
    TCamera behind(walled, raster, zRaster);
    behind.SetPositionInMode({0, 0, -10}, 1);
    // With a damping of 1 the whole way is covered in one update, so only the wall can keep the
    // camera from z = -10.
    behind.SetAmortiInMode(1.0f, 1);
    behind.SetTarget(pod.get());
    gGameState = c.state;
    behind.Update();
    SCOPED_TRACE(c.what);
    ExpectNear(behind.GetFrame()->GetLTM().pos, {0, 0, c.z}, 1e-4f);
    // The camera leaves the world before the world is destroyed, since Destroy still has to take
    // it out of there.
    behind.Destroy();
    gfx::World::Destroy(walled);
    // The distance shortened by one wall must not carry over into the next case's camera.
    TCamera::previousDistance = TCamera::distanceBefore = 0;
  }
}

TEST_F(CameraTest, AShakeOffsetsOneChasePlacementOnceAChaseViewTakesIt) {
  camera->SetPositionInMode({0, 0, -10}, 1);
  camera->SetAmortiInMode(1.0f, 1);
  camera->SetPositionInMode({0, 0, -10}, 0);
  camera->SetTarget(pod.get());
  camera->view = 0;
  camera->shakeRequest = 1;
  camera->shakeAmplitude = 2.0f;
  // The attached view uses up the raised amplitude but not the request, so the amplitude has to be
  // set again before the chase takes the shake.
  camera->Update();
  EXPECT_EQ(camera->shakeRequest, 1) << "the attached view keeps the request";
  EXPECT_FLOAT_EQ(camera->shakeAmplitude, 0.1f) << "the amplitude is back after every update";

  camera->view = 1;
  camera->shakeAmplitude = 2.0f;
  camera->Update();
  EXPECT_EQ(camera->shakeRequest, 0);
  // Full damping leaves no remainder of the way, so the position is exactly the offset plus the
  // shake.
  ExpectNear(Position(), V3d{0, 0, -10} + camera->shakeOffset, 1e-4f);
  // A shake jolts either way along each axis, within its amplitude.
  int negative = 0, positive = 0;
  // Twenty shakes on three axes give 60 samples, enough that both signs turn up unless the offset
  // is one-sided. Request and amplitude are set anew each time because an update clears the one
  // and resets the other to 0.1.
  for (int i = 0; i < 20; ++i) {
    camera->shakeRequest = 1;
    camera->shakeAmplitude = 2.0f;
    camera->Update();
    for (float o : {camera->shakeOffset.x, camera->shakeOffset.y, camera->shakeOffset.z}) {
      EXPECT_GE(o, -2.0f);
      EXPECT_LE(o, 2.0f);
      (o < 0 ? negative : positive) += 1;
    }
  }
  EXPECT_GT(negative, 0);
  EXPECT_GT(positive, 0);
}

TEST_F(CameraTest, TheSpeedModuleZoomRisesThenFallsWhileTheDampingClimbs) {
  camera->SetPositionInMode({0, 0, -10}, 1);
  camera->SetTarget(pod.get());
  camera->turboZoomEnabled = 1;
  camera->SetEvent(7, 0);
  // An update uses the timer before adding the frame time. The first sees -1 s and zoom 1.2, the
  // third sees 0 s and the peak of 2.0, and the seventh sees 2 s and is back at 1.2.
  gFrameTime = 0.5f;
  // Timer from -1 s by half seconds: rise over the ramp-in, fall over the ramp-out, then held.
  const float zooms[] = {1.2f, 1.6f, 2.0f, 1.8f, 1.6f, 1.4f, 1.2f, 1.2f};
  // The damping climbs evenly over both ramps, from 0.1 to 0.8 in six steps of 0.7 / 6, about
  // 0.1167, and then stays there.
  const float dampings[] = {0.1f, 0.21666667f, 0.33333334f, 0.45f, 0.56666666f, 0.68333334f, 0.8f, 0.8f};
  for (int i = 0; i < 8; ++i) {
    camera->Update();
    EXPECT_NEAR(camera->zoom, zooms[i], 1e-5f) << "update " << i;
    EXPECT_NEAR(camera->current.damping, dampings[i], 1e-5f) << "update " << i;
  }
  camera->SetEvent(8, 0);
  camera->Update();
  EXPECT_FLOAT_EQ(camera->zoom, 1.2f);
  EXPECT_FLOAT_EQ(camera->current.damping, camera->Config(1, 0).damping) << "event 8 takes the record back";
}

TEST_F(CameraTest, TheChaseDistanceStretchesNoFurtherThanTheZoomAllows) {
  camera->SetPositionInMode({0, 0, -10}, 1);
  camera->SetAmortiInMode(0.0f, 1);  // no pull: the camera stays where it was put
  camera->SetTarget(pod.get());
  // The chase starts from the frame's position, so moving the frame is enough to put the camera 50
  // units away.
  FrameSetPosition(camera->GetFrame(), {0, 0, -50});
  camera->Update();
  // The zoom rests at 1.2 and the offset is 10 long, so the limit is 12. It applies even though
  // the damping of 0 pulls nothing.
  ExpectNear(Position(), {0, 0, -12});  // 1.2 times the offset's length
}

TEST_F(CameraTest, TheVerticalFollowsTheTargetWithRollAndTheWorldWithout) {
  // The target lies on its side: its at axis points along +x.
  gfx::Matrix& pose = pod->clump->GetFrame()->MatrixForEdit();
  pose.right = {0, 1, 0};
  pose.up = {0, 0, 1};
  pose.at = {1, 0, 0};
  // The matrix was written in place, so the frame must be told before its world matrix follows.
  pod->clump->GetFrame()->UpdateObjects();
  // The offset is turned by the pod's pose: -10 along its up axis (0, 0, 1) puts the camera at
  // world z = -10, looking along +z.
  camera->SetPositionInMode({0, -10, 0}, 1);
  camera->SetAmortiInMode(1.0f, 1);
  // Halfway between +x and +y, so a pull toward the pod's axis and one toward the world's vertical
  // both show.
  camera->up = gfx::Normalize(V3d{1, 1, 0});
  camera->SetTarget(pod.get());
  for (int i = 0; i < 50; ++i) camera->Update();
  ExpectNear(camera->up, {1, 0, 0}, 1e-3f);

  camera->SetRollOnEventInMode(0, 0, 1);
  // Three switches go once round the cycle and end in view 1 again; the last one copies the record
  // with the roll now off.
  camera->SwitchView();
  camera->SwitchView();
  camera->SwitchView();
  for (int i = 0; i < 50; ++i) camera->Update();
  EXPECT_GT(camera->up.y, 0.99f) << "pulled toward the world's vertical";
}

TEST_F(CameraTest, TheScriptedViewKeepsItsPlaceAndLooksAtATriggersOwnFrame) {
  TEntity from(kEntityObject, "from", nullptr, nullptr, 0);
  TEntity trigger(kEntityTrigger, "trigger", nullptr, nullptr, 0);
  trigger.triggerFrame = gfx::Frame::Create();
  trigger.triggerFrame->Translate({0, 0, 20}, gfx::CombineOp::Replace);
  camera->SetTarget(pod.get());
  FrameSetPosition(camera->GetFrame(), {0, 3, 0});
  camera->cameraPosition = {0, 3, 0};
  camera->SetCamera(&from, &trigger);
  EXPECT_EQ(camera->view, 3);
  EXPECT_FLOAT_EQ(camera->current.damping, camera->Config(3, 0).damping);
  camera->Update();
  ExpectNear(Position(), {0, 3, 0});
  ExpectNear(camera->GetFrame()->GetLTM().at, gfx::Normalize(V3d{0, -3, 20}), 1e-4f);
  // Above the pod, the point over it lies below the line to the trigger: the picture stays upright.
  ExpectNear(camera->GetFrame()->GetLTM().up, gfx::Normalize(V3d{0, 20, 3}), 1e-4f);
  gfx::Frame::Destroy(trigger.triggerFrame);
}

TEST_F(CameraTest, SettersWriteOnlyRecordsInRangeAndCloneCopiesThePlayerViews) {
  camera->SetPositionOnEventInMode({1, 2, 3}, 7, 3);
  camera->SetTargetOnEventInMode({4, 5, 6}, 0, 2);
  camera->SetRollOnEventInMode(0, 2, 1);
  ExpectNear(camera->Config(3, 7).position, {1, 2, 3});
  ExpectNear(camera->Config(2, 0).target, {4, 5, 6});
  EXPECT_EQ(camera->Config(1, 2).roll, 0);
  EXPECT_EQ(camera->current.roll, 1) << "the current configuration waits for the next copy";
  // The pairs are event first, then view, as in the setters, whereas Config takes the view first.
  // Events 8 and -1 and views 4 and -1 lie just outside the table.
  for (auto [event, view] : {std::pair{8, 0}, {-1, 0}, {0, 4}, {0, -1}}) {
    camera->SetAmortiOnEventInMode(5.0f, event, view);
    camera->SetPositionOnEventInMode({9, 9, 9}, event, view);
  }
  // The largest seeded damping is 0.1 * 3 + 0.01 * 7 = 0.37, so a 5.0 found here could only come
  // from a refused write.
  for (const TCameraConfig& c : camera->configs) EXPECT_NE(c.damping, 5.0f);

  camera->CloneCameraConfig(0, 6);
  for (int v = 0; v < 3; ++v) EXPECT_FLOAT_EQ(camera->Config(v, 6).damping, camera->Config(v, 0).damping);
  // SetUp seeded view 3, event 6 with 0.3 + 0.06, and cloning stops before that view.
  EXPECT_FLOAT_EQ(camera->Config(3, 6).damping, 0.36f) << "the scripted view keeps its own";
  camera->CloneCameraConfig(0, 8);  // out of range: nothing
}

TEST_F(CameraTest, SetAspectShapesTheViewWindow) {
  EXPECT_EQ(camera->SetAspect(1), 1);
  // Only the height follows the aspect: 0.7 / 1.7777778 is about 0.394 for 16:9, and setting 0
  // brings back 0.525 for 4:3.
  EXPECT_FLOAT_EQ(camera->camera->viewWindow.y, 0.7f / 1.7777778f);
  EXPECT_FLOAT_EQ(camera->aspect, 1.7777778f);
  EXPECT_EQ(camera->SetAspect(0), 1);
  EXPECT_FLOAT_EQ(camera->camera->viewWindow.x, 0.7f);
  EXPECT_FLOAT_EQ(camera->camera->viewWindow.y, 0.525f);
}

// A lens effect with a clump of its own, switched on and off by the test.
class LensEffect : public TSFXObject {
 public:
  LensEffect(gfx::Clump* own) : TSFXObject("lens") { SetOwnClump(own); }
  // Starting does nothing, so the active flag changes only where the test writes it.
  void Start() override {}
};

TEST_F(CameraTest, TheFirstActiveLensEffectInItsOrderHangsOneUnitBeforeTheLens) {
  LensEffect acid(ClumpAt({0, 0, 0})), flash(ClumpAt({0, 0, 0}));
  camera->effects[kCamFxAcid] = &acid;
  camera->effects[kCamFxFlash] = &flash;
  camera->SetPositionInMode({0, 0, -10}, 1);
  camera->SetAmortiInMode(1.0f, 1);
  camera->SetTarget(pod.get());
  camera->Update();
  EXPECT_EQ(camera->effectClump, nullptr) << "none active";

  flash.active = acid.active = 1;
  camera->Update();
  ASSERT_EQ(camera->effectClump, acid.GetClump()) << "acid comes before flash";
  // The camera sits at z = -10 and looks along +z, so one unit before the lens is z = -9.
  ExpectNear(acid.GetClump()->GetFrame()->GetLTM().pos, {0, 0, -9});
  ExpectNear(flash.GetClump()->GetFrame()->GetLTM().pos, {0, 0, 0});  // the others stay where they were
  acid.active = 0;
  camera->Update();
  EXPECT_EQ(camera->effectClump, flash.GetClump());
}

TEST_F(CameraTest, NoCameraEffectIsMadeInTheMenus) {
  gGameState = 1;
  camera->CreateCameraEffects();
  for (TSFXObject* effect : camera->effects) EXPECT_EQ(effect, nullptr);
}

}  // namespace
