/*
 * Checks the code that runs inside a simulation step: step listeners first, then controllers by
 * priority. Constructing a controller on a body enrols it, and destroying either one ends its
 * calls; the tests log names in a shared vector to show who ran and in what order. The impulse
 * tests work directly on a body without stepping, and the motion controller tests let a controller
 * pull a cube toward a target and check the outcome against simple mechanics.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "phys/Controller.h"

namespace {

using namespace physkit_test;

struct Recorder : phys::Controller {
  // The log is borrowed and must outlive the recorder, so the tests declare it first.
  Recorder(phys::Body& body, int priority, std::string name, std::vector<std::string>* log)
      : Controller(body), priority_(priority), name_(std::move(name)), log_(log) {}
  void Step(const phys::StepInfo& step) override {
    log_->push_back(name_);
    dt = step.dt;
    inverseDt = step.inverseDt;
  }
  int Priority() const override { return priority_; }
  float dt = 0, inverseDt = 0;

 private:
  int priority_;
  std::string name_;
  std::vector<std::string>* log_;
};

TEST(Controllers, RunOncePerStepHighestPriorityFirstThenInOrderMade) {
  phys::Environment env({0, 0, 0});
  phys::Body* a = Cube(env, {});
  phys::Body* b = Cube(env, {5, 0, 0});
  std::vector<std::string> log;
  // Made first but with the lowest priority, so creation order alone would put it in the wrong
  // place; the two at 430 show that creation order settles a tie.
  Recorder low(*a, 401, "a401", &log);
  Recorder high(*b, 470, "b470", &log);
  Recorder mid1(*a, 430, "a430", &log);
  Recorder mid2(*b, 430, "b430", &log);
  // Two steps of 0.01 s, hence the four names twice over.
  env.SimulateUntil(0, 0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"b470", "a430", "b430", "a401", "b470", "a430", "b430", "a401"}));
  EXPECT_FLOAT_EQ(high.dt, 0.01f);
  EXPECT_FLOAT_EQ(high.inverseDt, 100.0f);
}

TEST(Controllers, UnregisterWhenDestroyedOrWhenTheirBodyGoes) {
  phys::Environment env({0, 0, 0});
  phys::Body* a = Cube(env, {});
  phys::Body* b = Cube(env, {5, 0, 0});
  std::vector<std::string> log;
  auto gone = std::make_unique<Recorder>(*a, 1, "gone", &log);
  Recorder orphan(*b, 1, "orphan", &log);
  gone.reset();
  // The orphan outlives its body: its pointer must be cleared, both for the step that follows and
  // for its own destruction at the end of the test.
  env.DestroyBody(b);
  EXPECT_EQ(orphan.ControlledBody(), nullptr);
  env.SimulateUntil(0, 0.01);
  EXPECT_TRUE(log.empty());
}

// A frozen body is not stepped: neither are its controllers (a pooled missile's rays cost nothing).
TEST(Controllers, AFrozenBodysControllersRestUntilItIsSimulatedAgain) {
  phys::Environment env({0, 0, 0});
  phys::Body* frozen = Cube(env, {});
  phys::Body* moving = Cube(env, {5, 0, 0});
  std::vector<std::string> log;
  Recorder resting(*frozen, 1, "frozen", &log);
  Recorder stepping(*moving, 1, "moving", &log);
  frozen->EnableSimulation(false);
  env.SimulateUntil(0, 0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"moving", "moving"}));
  log.clear();
  frozen->EnableSimulation(true);
  env.SimulateUntil(0, 0.03);
  // One more step, from 0.02 to 0.03. The thawed controller runs ahead of the other again, as the
  // first made of two equal priorities.
  EXPECT_EQ(log, (std::vector<std::string>{"frozen", "moving"}));
}

TEST(PointImpulse, EffectiveMassAndPointSpeed) {
  phys::Environment env({0, 0, 0});
  phys::Body* ball = env.CreateBallBody(At({1, 2, 3}, 2.0f), 1.0f);
  phys::PointImpulse solver;
  // Through the centre only the mass answers.
  solver.Prepare(*ball, {1, 2, 3}, {0, 0, 1});
  EXPECT_FLOAT_EQ(solver.InverseMass(), 0.5f);
  EXPECT_FLOAT_EQ(solver.Speed(), 0.0f);
  solver.Apply(1.0f);
  EXPECT_FLOAT_EQ(ball->LinearVelocity().z, 0.5f);
  // Off the centre the rotation answers too: a solid ball has I = 2/5 m r^2 = 0.8 about every axis.
  // (Bullet's sphere inertia is that of the formula.)
  solver.Prepare(*ball, {2, 2, 3}, {0, 0, 1});
  // The point lies 1 along x from the centre and the push is along z, so the lever arm turns the
  // ball about y. With I = 0.8 the sum is 0.5 + 1 / 0.8 = 1.75.
  EXPECT_NEAR(solver.InverseMass(), 0.5f + 1.0f / ball->Inertia().y, 1e-5);
  // The ball does not spin yet, so this point moves at the 0.5 the first impulse gave the centre.
  EXPECT_FLOAT_EQ(solver.Speed(), 0.5f);
  solver.Apply(1.0f);
  EXPECT_GT(std::abs(ball->AngularVelocity().y), 0.0f);
}

TEST(PointImpulse, UnmovableOrFrozenBodiesTakeNothing) {
  phys::Environment env({0, 0, 0});
  phys::Body* cube = Cube(env, {});
  phys::PointImpulse solver;
  cube->SetUnmovable(true);
  solver.Prepare(*cube, {}, {1, 0, 0});
  EXPECT_EQ(solver.InverseMass(), 0.0f);
  solver.Apply(5.0f);
  // Made movable again before freezing, so that the second zero comes from the freeze alone.
  cube->SetUnmovable(false);
  cube->EnableSimulation(false);
  solver.Prepare(*cube, {}, {1, 0, 0});
  EXPECT_EQ(solver.InverseMass(), 0.0f);
  cube->EnableSimulation(true);
  // Read after the thaw, to show that the impulse of 5 was dropped and not kept for later.
  EXPECT_FLOAT_EQ(cube->LinearVelocity().x, 0.0f);
}

TEST(MotionController, DrivesTheBodyToItsTargetPose) {
  phys::Environment env({0, 0, 0});
  phys::Body* cube = Cube(env, {});
  phys::MotionSettings settings;
  settings.stiffness = 140;
  settings.damping = 0.9f;
  settings.rotationFactor = 0.5f;
  phys::MotionController follower(*cube, settings);
  follower.targetPosition = {3, -2, 1};
  // A quarter turn about z: the body's x axis must end up along the world's y.
  follower.targetOrientation = phys::QuatFromAxes({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  env.SimulateUntil(5, 0);
  EXPECT_NEAR(cube->Pose().position.x, 3, 1e-2);
  EXPECT_NEAR(cube->Pose().position.y, -2, 1e-2);
  phys::Vec3 x;
  phys::AxesFromQuat(cube->Pose().orientation, &x, nullptr, nullptr);
  // This is the cosine of the angle still left, so a tolerance of 0.01 allows about 8 degrees.
  EXPECT_NEAR(x.y, 1, 1e-2);
}

TEST(MotionController, ForceLimitBoundsTheAcceleration) {
  phys::Environment env({0, 0, 0});
  phys::Body* cube = Cube(env, {}, 2.0f);
  phys::MotionSettings settings;
  settings.maxForce = {1, 1, 1};
  phys::MotionController follower(*cube, settings);
  // So far off that the limit holds for the whole second, in which the cube moves only about 0.25
  // m.
  follower.targetPosition = {100, 0, 0};
  env.SimulateUntil(1, 0);
  // At most 1 N on 2 kg for one second.
  EXPECT_NEAR(cube->LinearVelocity().x, 0.5f, 1e-3);
}

}  // namespace

namespace {

// Step listeners run before every controller, once per step, until removed; one may remove
// another during a step.
struct StepCounter : phys::StepListener {
  StepCounter(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void OnStep(const phys::StepInfo&) override {
    log_->push_back(name_);
    // Runs on every step while victim is set, so from the second step on it removes a listener
    // that is already gone, which must do no harm. env has to be set along with victim.
    if (victim) env->RemoveStepListener(victim);
  }
  phys::Environment* env = nullptr;
  phys::StepListener* victim = nullptr;

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

TEST(Controllers, StepListenersRunBeforeTheControllersUntilRemoved) {
  phys::Environment env({0, 0, 0});
  phys::Body* a = Cube(env, {});
  std::vector<std::string> log;
  Recorder controller(*a, 500, "controller", &log);
  StepCounter first(&log, "first");
  StepCounter second(&log, "second");
  env.AddStepListener(&first);
  env.AddStepListener(&second);
  env.AddStepListener(&first);  // once only
  env.SimulateUntil(0, 0.01);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "controller"}));
  log.clear();
  first.env = &env;
  first.victim = &second;
  env.SimulateUntil(0, 0.03);
  // Two steps: second is missing from the very step in which first removes it, though its turn was
  // still to come.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "controller", "first", "controller"}));
  env.RemoveStepListener(&first);
  log.clear();
  env.SimulateUntil(0, 0.04);
  EXPECT_EQ(log, (std::vector<std::string>{"controller"}));
}

}  // namespace
