#pragma once
#include <cstdint>

#include "phys/Controller.h"

// The game's pushes between two kit steps: each controller acts on one body once per step.

enum TPhyControllerKind : int32_t { kControllerDrag = 0, kControllerPropulsion = 1, kControllerForce = 2,
                                    kControllerForceField = 3 };

// Common base of the drag, propulsion, force and force-field controllers.
class TPhyController : public phys::Controller {
 public:
  explicit TPhyController(phys::Body& body) : Controller(body) {}

  char name[128] = {};  // a force field's name
  int32_t kind = 0;

 protected:
  phys::PointImpulse solver;
};

// Air drag: against the motion, growing with the square of the speed.
class TPhyDragController : public TPhyController {
 public:
  explicit TPhyDragController(phys::Body& body) : TPhyController(body) {}
  void Step(const phys::StepInfo& step) override;
  int Priority() const override { return 430; }

  float coefficient = 0;
  float alternativeCoefficient = 0;
  float currentCoefficient = 0;
  int32_t enabled = 1;
  int32_t useSum = 1;  // 1: coefficient + extras; 0: the alternative coefficient
  float extra1 = 0, extra2 = 0, extra3 = 0;
};

// Scales the velocity along one body axis: one factor within a threshold speed, another beyond.
class TPhyPropulsionController : public TPhyController {
 public:
  explicit TPhyPropulsionController(phys::Body& body) : TPhyController(body) {}
  void Step(const phys::StepInfo& step) override;
  int Priority() const override { return 420; }

  void Latch();
  void Unlatch();
  // Nothing happens for the next ms milliseconds of simulated time.
  void SetDelay(float ms);

  float factorBeyond = 0;
  float factorBeyondLatched = 0;
  float factorWithin = 0;
  float maxSpeed = 0;  // km/h
  int32_t enabled = 1;
  int32_t beyond = 0;
  int32_t latchHeld = 0;
  int32_t latchEngaged = 0;
  float extraSpeed1 = 0, extraSpeed2 = 0, extraSpeed3 = 0;  // km/h
  float delay = 0;      // ms
  float delayMark = 0;  // s
  float simTime = 0;    // s
  phys::Vec3 axis{-1, 0, 0};
};

// A constant push along a world direction, the same impulse every step.
class TPhyForceController : public TPhyController {
 public:
  explicit TPhyForceController(phys::Body& body) : TPhyController(body) {}
  void Step(const phys::StepInfo& step) override;
  int Priority() const override { return 440; }

  float magnitude = 0;
  phys::Vec3 direction;
  int32_t enabled = 1;
};

// A named field pushing along a direction or toward a centre, its strength building up with the
// body's speed along the field when establishSpeed (km/h) is not 0.
class TPhyForceFieldController : public TPhyController {
 public:
  TPhyForceFieldController(phys::Body& body, float force, float establishSpeed, int32_t central, phys::Vec3 vector);
  ~TPhyForceFieldController() override { alive = 0; }
  void Step(const phys::StepInfo& step) override;
  int Priority() const override { return 401; }

  int32_t alive = 1;
  phys::Vec3 lastDirection;
  phys::Vec3 lastPosition;
  int32_t enabled = 1;
  int32_t justStarted = 1;
  float force = 0;
  float establishSpeed = 0;
  int32_t central = 0;
  phys::Vec3 vector;  // the centre when central, else the direction
};
