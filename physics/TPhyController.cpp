/*
 * Turns forces, drag and grip into impulses on one body per kit step. Each Step leaves early when
 * its controller is disabled or has no body, then gives the solver a point and a direction and
 * applies a magnitude. Only the drag and the force field scale that magnitude by the step time;
 * the propulsion and the constant force give theirs per step, so their effect depends on the step
 * rate.
 */
#include "physics/TPhyController.h"

#include <cmath>

#include "phys/Body.h"
#include "physics/PhyUnits.h"

void TPhyDragController::Step(const phys::StepInfo& step) {
  phys::Body* body = ControlledBody();
  if (!enabled || !body) return;
  currentCoefficient = useSum ? coefficient + extra1 + extra2 + extra3 : alternativeCoefficient;
  const phys::Vec3 v = body->LinearVelocity();
  const phys::Vec3 origin = body->StepPose().position;
  solver.Prepare(*body, origin, phys::Normalized(-v));
  // 25.92 = 2 × 3.6²: the coefficient is meant for speeds in km/h.
  solver.Apply(phys::Dot(v, v) * step.dt * currentCoefficient * 25.92f);
}

// The latch engages only if the body is beyond the threshold when the hold begins; going beyond it
// later has no effect until Unlatch and a new Latch.
void TPhyPropulsionController::Latch() {
  if (!latchHeld && beyond) latchEngaged = 1;
  latchHeld = 1;
}

void TPhyPropulsionController::Unlatch() { latchHeld = latchEngaged = 0; }

void TPhyPropulsionController::SetDelay(float ms) {
  delay = ms;
  delayMark = simTime;
}

void TPhyPropulsionController::Step(const phys::StepInfo& step) {
  // The clock runs even while the controller is disabled, so a delay set meanwhile still elapses.
  simTime += step.dt;
  phys::Body* body = ControlledBody();
  if (!enabled || !body) return;
  if ((simTime - delayMark) * 1000.0f < delay) return;
  const phys::Transform& pose = body->StepPose();
  const float s = phys::InverseRotate(pose.orientation, body->LinearVelocity()).x;
  const float limit = (maxSpeed + extraSpeed1 + extraSpeed2 + extraSpeed3) * kKmhToUnits;
  float factor;
  if (-limit <= s && s <= limit) {
    factor = factorWithin;
    beyond = 0;
  } else {
    factor = latchEngaged ? factorBeyondLatched : factorBeyond;
    beyond = 1;
  }
  const float inverseMass = body->InverseMass();
  if (inverseMass == 0) return;
  solver.Prepare(*body, pose.position, phys::Normalized(phys::Rotate(pose.orientation, axis)));
  // Speed times mass times factor: at 2 units/s, an inverse mass of 0.001 and a factor of 0.5, the
  // impulse is 1000. A negative speed turns the push round.
  solver.Apply(s / inverseMass * factor);
}

void TPhyForceController::Step(const phys::StepInfo&) {
  phys::Body* body = ControlledBody();
  if (!enabled || !body) return;
  solver.Prepare(*body, body->StepPose().position, phys::Normalized(direction));
  solver.Apply(magnitude);
}

TPhyForceFieldController::TPhyForceFieldController(phys::Body& body, float force, float establishSpeed,
                                                   int32_t central, phys::Vec3 vector)
    : TPhyController(body), force(force), establishSpeed(establishSpeed), central(central), vector(vector) {
  kind = kControllerForceField;
}

void TPhyForceFieldController::Step(const phys::StepInfo& step) {
  phys::Body* body = ControlledBody();
  if (!enabled || !body) return;
  const phys::Vec3 p = body->StepPose().position;
  const phys::Vec3 d = phys::Normalized(central ? vector - p : vector);
  lastPosition = p;
  lastDirection = d;
  float f = force;
  // The strength nears the full force as speed grows: with establishSpeed 100, a body at 100 km/h
  // along the field gets 1 - 1/e, about 63% of it. The first step skips this and pushes in full,
  // since a body at rest would otherwise get 0 and never start moving.
  if (!justStarted && establishSpeed != 0)
    f = force * (1.0f - std::exp(-std::fabs(3.6f * phys::Dot(body->LinearVelocity(), d)) / establishSpeed));
  solver.Prepare(*body, p, d);
  solver.Apply(f * step.dt);
  justStarted = 0;
}
