#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "phys/Listeners.h"
#include "phys/Math.h"

namespace phys {

class Body;
class ControlValue;
class Controller;
class HingeJoint;
class Joint;
class Material;
class SliderJoint;
class StepListener;
struct CompactSurface;

enum class ShapeKind {
  ConvexHulls,   // one convex hull per piece, for moving bodies
  TriangleMesh,  // every triangle of every piece, for unmovable bodies such as a track
};

struct BodySettings {
  const char* name = "";
  Transform pose;
  float mass = 1.0f;             // a mass of 0 or less keeps this default of 1
  Material* material = nullptr;  // null: the environment's default material
  bool unmovable = false;
  float linearDamping = 0.0f;
  Vec3 rotationDamping;
};

struct RayHit {
  Body* body = nullptr;
  float distance = 0;
  Vec3 point;
  Vec3 normal;
};

// What a ray keeps, from cast to cast, of the triangle meshes it crosses: for each, the leaves of
// the mesh's tree whose boxes meet a box around the ray and the way it is moving. A ray that stays
// inside that box is tested against those leaves alone, without walking the tree from its root.
struct RayCache {
  struct Mesh {
    uint32_t body = 0;             // the mesh body's number
    const void* tree = nullptr;    // and its tree, only compared
    uint16_t low[3] = {0xffff, 0xffff, 0xffff};  // the box, in the tree's own steps (none yet)
    uint16_t high[3] = {};
    std::vector<int32_t> leaves;   // in the tree's order
    Vec3 lastStart;                // where the ray last started, in the mesh's frame
  };
  std::vector<Mesh> meshes;
};

// The simulated world. It runs fixed steps of kStepSeconds; simulating up to a time runs the
// steps that reach or pass it and shows every body at that time, between its last two steps.
// Repeated runs of the same calls give bit-identical results.
class Environment {
 public:
  static constexpr float kStepSeconds = 0.01f;

  // A null filter means the collision-group filter. The environment owns the filter.
  explicit Environment(Vec3 gravity, std::unique_ptr<PairFilter> filter = nullptr);
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  void SetGravity(Vec3 gravity);
  Vec3 Gravity() const;

  // Simulates up to the absolute time whole + fraction (seconds). A time that the steps have
  // already reached runs no step.
  void SimulateUntil(double whole, double fraction);
  double Time() const;
  double StepTime() const;
  uint64_t StepCount() const;

  // Null when the surface cannot make the shape (no usable piece).
  Body* CreatePolygonBody(const BodySettings& settings, const CompactSurface& surface, ShapeKind kind);
  Body* CreateBallBody(const BodySettings& settings, float radius);
  void DestroyBody(Body* body);

  // Listeners told of every step, in the order they were added; removing one during a step is safe.
  void AddStepListener(StepListener* listener);
  void RemoveStepListener(StepListener* listener);
  // Named values: null when the name is taken (or, for a difference value, when a source has no
  // name here). Removing a value leaves the objects that read it reading its last value.
  ControlValue* CreateControlValue(const char* name, float value = 0);
  ControlValue* CreateDifferenceValue(const char* name, const char* first, const char* second);
  ControlValue* FindControlValue(const char* name) const;
  void RemoveControlValue(const char* name);

  // Joints between two bodies, or, with no second body, between a body and the world. Points
  // and axes are given in world coordinates at the bodies' present poses.
  std::unique_ptr<Joint> CreateBallSocket(Body& a, Body* b, Vec3 point);
  std::unique_ptr<HingeJoint> CreateHinge(Body& a, Body* b, Vec3 point, Vec3 axis);
  std::unique_ptr<SliderJoint> CreateSlider(Body& a, Body* b, Vec3 point, Vec3 axis, float lower, float upper);
  // Holds b where it is now relative to a.
  std::unique_ptr<Joint> CreateFixedJoint(Body& a, Body& b);

  // Closest hit of a ray over every solid body with collision detection on, leaving out the
  // bodies in exclude. False when nothing is hit. With a cache kept by the caller for one ray,
  // the same hit, bit for bit, cheaper while the ray moves little from cast to cast.
  bool CastRay(Vec3 start, Vec3 unitDirection, float length, std::span<const Body* const> exclude,
               RayHit* hit, RayCache* cache = nullptr) const;

  // The points at which the body touches solid bodies after the last step, each with the body
  // as a and the other as b, the normal pointing from the other toward the body.
  std::vector<Contact> ContactsOf(Body& body) const;

  struct Impl;
  Impl& State() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace phys
