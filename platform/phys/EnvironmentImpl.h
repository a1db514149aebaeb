#pragma once
// The kit's inner state; included by the kit's sources only.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "phys/Body.h"
#include "phys/BulletConvert.h"
#include "phys/Controller.h"
#include "phys/DynamicsWorld.h"
#include "phys/Environment.h"
#include "phys/Joints.h"
#include "phys/Values.h"
#include "phys/Listeners.h"

namespace phys {

struct Body::Impl {
  Environment::Impl* env = nullptr;
  Body* self = nullptr;
  uint32_t id = 0;
  std::string name;
  void* clientData = nullptr;

  std::vector<std::unique_ptr<btCollisionShape>> pieces;
  std::unique_ptr<btTriangleMesh> mesh;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btRigidBody> rigid;
  bool isMesh = false;

  Transform previous;  // pose before the last step
  Transform current;   // pose after the last step
  btVector3 impactVelocity{0, 0, 0};  // velocities going into the last step, before contacts acted
  btVector3 impactAngular{0, 0, 0};
  float mass = 1.0f;
  btVector3 unitInertia{0, 0, 0};
  Material* material = nullptr;
  float linearDamping = 0;
  Vec3 rotationDamping;
  bool unmovable = false;
  bool collisionEnabled = true;
  bool simulated = true;
  char group[9] = {};
  // The poses its broadphase box was last worked out from, kept while it stands still.
  bool boxKnown = false;
  btTransform boxPose;
  btTransform boxMotion;

  std::vector<CollisionListener*> listeners;
  PhantomListener* phantomListener = nullptr;
  bool phantom = false;
  std::vector<Body*> intruders;

  bool IsStatic() const { return unmovable || isMesh; }
  void ApplyMass();
  // Simulated or frozen, and in the broadphase or out of it.
  void ApplyActivation();
  // Takes the body out of the world and puts it back, so that the pair filter is asked again.
  void Readd();
};

struct Environment::Impl {
  static constexpr double kStepsPerSecond = 100.0;  // 1 / kStepSeconds, exact in double

  Environment* self = nullptr;
  std::unique_ptr<PairFilter> filter;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<DynamicsWorld> world;
  std::unique_ptr<btOverlapFilterCallback> overlapFilter;
  std::unique_ptr<Material> defaultMaterial;

  std::vector<std::unique_ptr<Body>> bodies;  // in creation order
  uint32_t nextBodyId = 1;
  std::vector<Controller*> controllers;  // sorted by priority when not dirty
  std::vector<StepListener*> stepListeners;  // a removed one leaves null until the step ends
  bool controllersDirty = false;
  uint64_t nextControllerOrder = 0;
  std::set<std::pair<uint32_t, uint32_t>> touching;  // body id pairs in contact after the last step
  std::vector<std::pair<std::string, std::shared_ptr<ControlValue>>> values;  // in creation order
  std::vector<Joint::Impl*> joints;

  uint64_t stepCount = 0;
  double time = 0;

  double StepTime() const { return double(stepCount) / kStepsPerSecond; }
  void Step();
  void RunControllers(const StepInfo& info);
  void ApplyDamping(float dt);
  void ReportContacts();
  void UpdatePhantoms();
  void AddToWorld(Body::Impl& body);
  Body* Finish(std::unique_ptr<Body::Impl> impl, const BodySettings& settings);
};

struct Joint::Impl {
  Environment::Impl* env = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  Body* a = nullptr;
  Body* b = nullptr;
  bool broken = false;
  // A hinge to the world: the body keeps its pivot and its axis exactly.
  bool onWorldAxis = false;
  // Takes the constraint out of the world for good.
  void Break();
  // Puts the body of a hinge to the world back on its pivot and axis, with only the turn about
  // the axis left of its motion.
  void HoldOnAxis();
};

inline Body* BodyOf(const btCollisionObject* object) { return static_cast<Body*>(object->getUserPointer()); }

}  // namespace phys
