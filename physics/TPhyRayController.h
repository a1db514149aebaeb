#pragma once
#include <cstdint>
#include <vector>

#include "phys/Controller.h"
#include "phys/Environment.h"
#include "physics/TPhyParams.h"

class TPhyObject;

// The ray template that a ray's creator fills before making it.
struct TPhyRayTemplate {
  phys::Vec3 start;             // body frame
  phys::Vec3 direction{0, 1, 0};
  float stiffness = 1.0f;
  float damping = 1.0f;
  float maxRepulsive = 1e20f;
  float maxAdhesive = 1e20f;
  float hitDistance = 0;
};

// One hover ray: cast from a point of the body, it pushes or pulls the body along the ray like a
// damped spring when it meets a surface that allows hovering, and learns the track shape below.
class TPhyRayController : public phys::Controller {
 public:
  // A start given in world coordinates (FlagPosOS 0) is taken into the body frame once, here.
  TPhyRayController(TPhyObject* owner, const TPhyRayTemplate& rayTemplate, const TPhyRayParams& parameters,
                    phys::Body& body);
  void Step(const phys::StepInfo& step) override;
  int Priority() const override { return 470; }

  // Casts the ray and records the hit: 1 when a reacting surface was hit.
  virtual int CastRay();
  int IsHitting() const { return hitting; }
  void SetHitDistance(float distance) { hitDistance = distance; }
  // The ray keeps no hit normal.
  phys::Vec3 GetGroundNormal() const { return {}; }
  // The rest length is fixed; the floating height changes nothing.
  void SetFloatingHeight(float) {}

  int32_t hitting = 1;
  TPhyObject* owner = nullptr;
  float stiffness;
  float damping;
  TPhyRayParams parameters;
  phys::Body* body;
  float maxRepulsive;
  float maxAdhesive;
  phys::Vec3 start;      // body frame
  phys::Vec3 direction;  // world, of the last cast
  float restLength = 1.5f;
  float hitDistance;
  phys::Body* hitPart = nullptr;
  int32_t enabled = 1;
  // 0 for a ray that pushes nothing and whose hit is read once a frame (a copy of another
  // station's pod): its owner casts it then, instead of at every physics step.
  int32_t castEachStep = 1;
  int32_t shapeCode = -1;

 private:
  phys::PointImpulse solver_;
  phys::Vec3 origin_{};  // world, of the last cast: where the ray pushes the body
  std::vector<const phys::Body*> exclude_;  // the bodies the ray never meets: its own
  phys::RayCache near_;  // the track's triangles near the ray, for the next cast
};
