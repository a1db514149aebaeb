#pragma once
#include <memory>
#include <vector>

#include "phys/Math.h"

namespace phys {

class CollisionListener;
class Environment;
class Material;
class PhantomListener;

// A rigid body of an environment, made by the environment and destroyed through it.
// The body's origin is its mass centre; its inertia is that of its bounding box.
class Body {
 public:
  ~Body();
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;

  Environment& Env() const;
  const char* Name() const;
  void* ClientData() const;
  void SetClientData(void* data);

  // Pose at the environment's time, interpolated between the last two steps.
  Transform Pose() const;
  // Pose after the last step: what controllers work with.
  const Transform& StepPose() const;
  // Moves the body at once; the interpolation restarts from there.
  void SetPose(const Transform& pose);
  // The last step left the pose as it was (bit for bit): Pose() then reads StepPose() at any time.
  bool StoodStill() const;

  Vec3 LinearVelocity() const;
  void SetLinearVelocity(Vec3 v);
  Vec3 AngularVelocity() const;  // world axes
  void SetAngularVelocity(Vec3 w);
  Vec3 PointVelocity(Vec3 worldPoint) const;
  void ApplyImpulse(Vec3 worldPoint, Vec3 impulse);
  void ApplyAngularImpulse(Vec3 worldImpulse);

  float Mass() const;
  // 0 for a body that cannot move.
  float InverseMass() const;
  // Principal moments of inertia about the body's axes.
  Vec3 Inertia() const;
  // Refuses a mass of 0 or less (returns false; the mass is unchanged). Scales the inertia.
  bool SetMass(float mass);

  Material& GetMaterial() const;
  // A triangle-mesh body is always unmovable.
  void SetUnmovable(bool unmovable);
  bool IsUnmovable() const;
  // Per step, velocities are divided by 1 + damping × dt (rotation per body axis).
  void SetLinearDamping(float damping);
  float LinearDamping() const;
  void SetRotationDamping(Vec3 damping);

  void EnableCollisionDetection(bool enable);
  bool IsCollisionDetectionEnabled() const;
  // Out of the simulation a body stays where it is, still and solid to others.
  void EnableSimulation(bool enable);
  bool IsSimulated() const;
  // At most 8 characters are kept.
  void SetCollisionGroup(const char* name);
  const char* CollisionGroup() const;

  void AddCollisionListener(CollisionListener* listener);
  void RemoveCollisionListener(CollisionListener* listener);

  // The body stops colliding and reports bodies that enter its volume to the listener.
  void ConvertToPhantom(PhantomListener* listener);
  bool IsPhantom() const;
  // Bodies inside the phantom, in the order they entered.
  const std::vector<Body*>& Intruders() const;

  struct Impl;
  Impl& State() const { return *impl_; }

 private:
  friend class Environment;
  explicit Body(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Friction and elasticity shared by the bodies made with it; changes reach them at once.
// It must outlive them.
class Material {
 public:
  Material(float friction, float elasticity) : friction_(friction), elasticity_(elasticity) {}
  float Friction() const { return friction_; }
  float Elasticity() const { return elasticity_; }
  void SetFriction(float friction);
  void SetElasticity(float elasticity);

 private:
  friend class Environment;
  friend class Body;
  void Apply() const;
  float friction_;
  float elasticity_;
  std::vector<Body*> users_;
};

}  // namespace phys
