#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "gfx/Matrix.h"
#include "gfx/Quat.h"
#include "phys/CompactSurface.h"
#include "phys/Controller.h"
#include "phys/Listeners.h"
#include "physics/TPhyParams.h"

namespace phys {
class Body;
class Environment;
class Material;
enum class ShapeKind;
}  // namespace phys
class TEntity;
class TPhyWorld;
class TPhyForceController;
class TPhyForceFieldController;
class TPhyRayController;

// Part kinds beyond the track shapes (-1 to 5).
constexpr int32_t kPodPartKind = 6;
constexpr int32_t kUpPartKind = 7;

// What every body of a physical object carries, so that the kit's callbacks lead back to it.
struct TPhyPartRecord {
  int32_t hoverFlag = 0;  // 1: hover rays react to this part
  int32_t kind = 0;       // the track shape under a hovering pod; 6 pod bodies, 7 "_up" parts
  char name[256] = {};    // the entity's name, or the part's
  uint32_t nameHash[2] = {};
};

// The pose follower of every object: it drives the first part toward a target while active.
class TPhyMotionController : public phys::MotionController {
 public:
  using MotionController::MotionController;
  void Step(const phys::StepInfo& step) override {
    if (active == 1) MotionController::Step(step);
  }
  int32_t active = 0;
};

// Reports pods entering a phantom to its owner's entity, and objects to the track's scripts.
class TPhyPhantomListener : public phys::PhantomListener {
 public:
  TPhyPhantomListener(class TPhyObject* owner, const char* name);
  void OnEnter(phys::Body& phantom, phys::Body& intruder) override;
  void OnPhantomEvent(phys::Body& phantom);

  TPhyObject* owner;
  char name[256] = {};
};

// The edges of the surface's triangles at the pose, as a line list in the colour, appended.
void AddSurfaceEdges(const phys::CompactSurface& surface, const phys::Transform& pose, gfx::Rgba colour,
                     std::vector<gfx::Vertex>* vertices, std::vector<uint32_t>* indices);

// Name of the last phantom that a pod entered.
extern char gPhantomEntered[256];

// The physical side of an entity: rigid bodies (parts) built from its .COL file and its
// parameter record. The first part is the object's main body; operations on "the body" act on it.
class TPhyObject {
 public:
  // A .COL file that cannot be read or makes no body leaves the object without bodies, which is
  // unusable: its creator checks IsBuilt and refuses it (never the program's end for a bad file).
  TPhyObject(TPhyObjectParams params, const char* colPath, TPhyWorld* world, TEntity* entity);
  virtual ~TPhyObject();
  TPhyObject(const TPhyObject&) = delete;
  TPhyObject& operator=(const TPhyObject&) = delete;

  int IsBuilt() const { return parts.empty() ? 0 : 1; }

  virtual void SetMass(float mass);
  virtual void SetFriction(float friction);
  virtual void SetElasticity(float elasticity);
  virtual void SetImmobile(int32_t flag);
  virtual void SetTranslationDamping(float damping);
  virtual void SetRotationDamping(float x, float y, float z);
  virtual void SetParams(TPhyObjectParams params);
  virtual void SetMatrix(const gfx::Matrix& matrix);
  // Speed in km/h.
  virtual float GetSpeed();
  // Velocity in the body's own axes, km/h.
  virtual gfx::V3d* GetVelocity(gfx::V3d* out);
  // Keeps 1 - fraction of the velocity; 0 (and nothing changes) outside [0, 1].
  virtual int Slow(float fraction);
  virtual int IsPod() { return 0; }
  virtual int IsMissile() { return 0; }
  virtual void EnableCollisions(int32_t flag);
  virtual void EnableSimulation(int32_t flag);
  virtual int StartNetworkControl(float time);
  virtual int StopNetworkControl();
  virtual int ApplyNetworkState(const float* state);
  // Collision display: the edges of every part's triangles in world space, as lines of the colour.
  virtual void BuildCollisionMesh(gfx::Rgba colour);
  // Collision display: the surface's triangles, three vertices each coloured by its convex piece,
  // appended to displayVertices; the number of vertices appended.
  virtual int32_t GetTriangleCount(const phys::CompactSurface& surface);
  // The repulsion a pod takes from another's bonus (vector from the user to the pod); other
  // objects take none and give 0.
  virtual int Repulse(const gfx::V3d& vector, float strength, float duration);

  void GetPosition(gfx::V3d* out) const;
  void GetPosition4(float out[4]) const;
  void GetOrientation(gfx::Quat* out) const;
  // The first part's pose at the environment's time; 0 when out is null.
  int GetMatrix(gfx::Matrix* out) const;
  int SetName(const char* name);
  // The name of one of the object's named control values: the prefix, the object's name and the
  // object's own number, so that its values never meet another object's of the same name (a pod
  // made again while the one it replaces waits for its destruction, a pod named as a missile).
  std::string ControlValueName(const char* prefix) const;
  void GetCenter(gfx::V3d* out) const { *out = centre; }
  // Whether the last physics step left the body where it was (its matrix then reads the same at
  // any time of the step), and its pose after that step.
  bool StoodStill() const;
  const phys::Transform& StepPose() const;
  int IsCollisionDetectionEnabled() const;
  // 1 when a part takes part in the simulation.
  int IsSimulated() const;

  // Services of the object's bodies.
  TPhyRayController* CreateRayController(float dirX, float dirY, float dirZ, float startX, float startY,
                                         float startZ, int32_t startInBodyFrame, int32_t directionInBodyFrame,
                                         float maxForceRepulsive, float maxForceAdhesive, float hauteurFlottaison,
                                         float longueurRayons, float facteurRaideur, float facteurAmortissement,
                                         float ecartementRayons, float hauteurAuDepart, float vitesseDeHauteurMax,
                                         phys::Body* body);
  // Four hover rays on the body from the bottom corners of the object's box, the corners
  // spread by EcartementRayons; 0 when a ray cannot be made (the rays made so far are kept).
  int CreateCornerRays(const TPhyRayParams& p, phys::Body* body, std::unique_ptr<TPhyRayController> rays[4]);
  TPhyForceFieldController* FindForceField(const char* name) const;
  int CreateForceField(const char* name, float force, float establishSpeed, int32_t central, float x, float y,
                       float z);
  int RemoveForceField(const char* name);
  int SetForceFieldActive(const char* name, int32_t flag);
  int SetForceFieldForce(const char* name, float force);
  int SetForceFieldEstablishSpeed(const char* name, float speed);
  int SetForceFieldCentral(const char* name, int32_t flag);
  int SetForceFieldVector(const char* name, float x, float y, float z);
  void CreateForceController(const float direction[3], float strength);
  int IsForceActive() const;
  void SetForceActive(int32_t flag);
  void AddVelocityChange(const float direction[3], float amount);
  void StartMotionControl(const float settings[7]);
  void StopMotionControl();
  void SetMotionTarget(const gfx::V3d& position);
  // Repulses every other pod strictly closer than radius; 1 when one was.
  int UseRepulsionBonus(float radius, float strength, float duration);
  void ConvertToPhantom();
  // Position (3), world velocity (3) and orientation (4) at the physics clock; 0 when out is null.
  int GetNetworkState(float* out) const;

  TEntity* entity;
  gfx::Matrix matrix;
  int32_t testedByMissiles = 0;
  phys::Environment* environment;
  std::unique_ptr<phys::Material> material;
  std::vector<phys::CompactSurface> surfaces;
  std::vector<phys::Body*> parts;
  std::vector<std::unique_ptr<TPhyPartRecord>> partRecords;
  std::vector<std::unique_ptr<TPhyForceFieldController>> forceFields;
  float box[6] = {};  // xmin, xmax, ymin, ymax, zmin, zmax
  gfx::V3d centre;
  TPhyObjectParams params;
  std::unique_ptr<TPhyForceController> forceController;
  std::unique_ptr<TPhyPhantomListener> phantomListener;
  std::unique_ptr<TPhyMotionController> motionController;
  std::vector<gfx::Vertex> displayVertices;  // collected by GetTriangleCount
  const uint32_t serial;  // this object's own number among the objects of the process

 protected:
  // The track body builds one triangle mesh per part instead of convex hulls.
  TPhyObject(TPhyObjectParams params, const char* colPath, TPhyWorld* world, TEntity* entity, phys::ShapeKind shape);

 private:
  phys::CollisionListener* listener_ = nullptr;
  void Build(const char* colPath, TPhyWorld* world, phys::ShapeKind shape);
  void DestroyParts();
  float MotionInertia() const;
  phys::Body& Body() const { return *parts.front(); }
};
