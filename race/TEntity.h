#pragma once
#include <cstdint>
#include <string>

#include "gfx/Matrix.h"
#include "gfx/Vector.h"
#include "race/TEntityAnim.h"

class TEntityManager;
class TEvent;
class TPhyObject;
class TRwObject;
class TScriptObject;
struct TPathNode;
namespace gfx {
class Camera;
class Clump;
class Frame;
struct Matrix;
class World;
}  // namespace gfx

// Entity kinds; only the low byte counts.
enum : uint8_t {
  kEntityObject = 0,       // placed object of the race world
  kEntityPod = 1,
  kEntityTrackObject = 2,  // the track's background: in no world
  kEntityInterface = 3,    // element of the interface world
  kEntityTrigger = 4,
  kEntityBonus = 5,
  kEntityMissile = 6,
};

// Entity flags (16 bits).
enum : uint16_t {
  kEntityPlayer1 = 0x01,        // the first local player's pod
  kEntityComputer = 0x02,       // a computer-driven pod
  kEntityPlaced = 0x04,         // created from a placement file
  kEntityPhysicsFrame = 0x08,   // the physical object drives the frame every frame
  kEntityAnimated = 0x10,       // the animation block is stepped every frame
  kEntityPlayerLocal2 = 0x20,   // the second local player's pod
  kEntityNetwork = 0x40,        // a pod driven by another station
};

// Levels of detail an entity holds: the model and nine "_LOD" files.
constexpr int kEntityMaxLevels = 10;

// Entity messages the base handles (notify ids).
enum : int32_t {
  kMsgSetMaxLife = 3,
  kMsgLife = 5,
  kMsgDamageFactor = 8,
  kMsgDeath = 11,
  kMsgHit = 24,
  kMsgAnimEnded = 25,
  kMsgContact = 26,
  kMsgSetLife = 35,
  kMsgScript7 = 37,
};

// Every placed object of a race or of the menu interface, owned by its entity manager. It owns
// its names, its graphics (a clump from the render engine's model cache, with up to ten levels of
// detail), its physical object, its life values and a three-deep position history; it is linked
// to its script object, which the manager ends and releases.
class TEntity {
 public:
  // Builds the entity: folders and files chosen by kind, the model read or shared through the
  // cache with its levels of detail, added to its world; the script object from the first of
  // "<script><mode suffix>.lua", "<script>.lua", "<model stem>.lua" that exists; the physical
  // object from the collision file. scriptName null: no script object is looked for.
  TEntity(uint8_t kind, const char* name, const char* modelFile, const char* scriptName, uint16_t flags);
  // Releases the levels, the cache share, the boxes, the physical object and the animations,
  // after LetGoOfFollowers unless its manager, taking it out, had them let go already.
  virtual ~TEntity();
  TEntity(const TEntity&) = delete;
  TEntity& operator=(const TEntity&) = delete;

  // The entity message interface: 1 when the handler acted on the message, else 0. CURRENT of
  // the owner manager is the entity while it runs. A deleted entity hears nothing (0).
  virtual int32_t notify(int32_t id, int32_t value, int32_t extra);
  // Places the clump's frame at the physical object's transform, less its box centre.
  virtual void SyncFrameFromPhysics();
  // Triggers and bonuses recompute the inverse matrices of their place after each move.
  virtual void UpdateInvLtm() {}
  // Lets go of an entity that is being deleted, of its own manager or of another live one,
  // wherever this entity holds it (the base: as last attacker or last entity hit).
  virtual void ForgetEntity(const TEntity& gone);
  // The inverse of the entity's world matrix for the containment test: now (index 0) or one
  // update ago (1). Triggers and bonuses give their stored ones; other entities invert the
  // clump frame's world matrix, which is always the current one. False with a log line.
  virtual bool GetInvLtm(int32_t index, gfx::Matrix* out);

  // What follows the entity lets go of it: its effects, the track events, its pending script
  // clocks, its queued texts and its place in the scripts' selection.
  void LetGoOfFollowers();

  // Shifts the position history and takes the new position from the frame.
  void UpdatePosition();
  // Adds (1) or removes (0) the clump's atomics from their world.
  void SetVisible(int32_t visible);
  // The clump's atomics leave their world for good (a track-level object's are not the entity's
  // to take): its deletion takes the entity out of the picture at once.
  void LeaveWorld();
  // The script object's Init, when there is one.
  void CallScriptInit();
  // The script object's Update, when there is one.
  void CallScriptUpdate();
  // The script object's Fnc1, when there is one, with the entity as the race's CURRENT (put back
  // afterwards): a missile's flight has ended.
  void CallScriptFnc1();
  // Steps the animation block by the frame time while an animation runs; its end becomes
  // message 25.
  void UpdateAnim();
  // The clump's model-space box into box; null when it cannot be computed.
  gfx::BBox* ComputeBoundingBox(gfx::BBox* box);
  // 1 unless both entities lie in known track segments that are neither the same nor
  // neighbours (or this is a bonus in another segment).
  int32_t IsInNearbySegment(TEntity* other);
  // This entity as a volume: 1 when other is in it, -1 when other passed through it during the
  // move ending at history index (0 last move, 1 the one before), 0 otherwise. precise adds the
  // test against the bounding box after the sphere's.
  int8_t TestIsEntityIn(TEntity* other, int32_t index, int32_t precise);
  // 1 only when TestIsEntityIn gives 1; other must be a pod or have a physical object.
  int32_t IsEntityIn(TEntity* other, int32_t index, int32_t precise);
  // 1 when the entity's kind fits the group word ("ALL_ENTITIES", "ALL_PODS", "ALL_BONUS",
  // "ALL_TRIGGERS", "ALL_OBJETS"; null: any) and its name contains namePart (null: any name).
  int32_t MatchGroup(const char* group, const char* namePart) const;
  // The group word read once, for a caller that matches many entities against it.
  static int32_t GroupKind(const char* group);
  int32_t MatchGroupKind(int32_t groupKind, const char* namePart) const;
  // The clump's box on the camera's raster as four fractions {left, bottom (upwards), width,
  // height} into box; null when it cannot be computed or lies partly left of the raster.
  float* ComputeScreenBox(gfx::Camera* camera, float* box);

  // The world the entity's atomics are drawn in: the interface world for kind 3, else the race
  // world; null for kind 2 and without a render engine.
  gfx::World* GetWorld() const;
  // The model cache key: "<model>_<name>" for pods and interface elements, else the model name.
  std::string ModelKey() const;
  // Whether the clump is the entity's model or one of its levels of detail.
  bool HasClump(const gfx::Clump* model) const;

  int32_t dead = 0;
  // Taken out of its manager's lists (deleted, or the manager going): it hears no message any more
  // and is destroyed once the frame's passes are over. Code that held it across a script sees
  // this and lets it be.
  bool deleted = false;
  int32_t visible = 1;
  int32_t savedVisible = 1;   // kept by TEntityManager::SetAllVisible for RestoreVisibility
  int32_t segmentFilter = 1;  // TestIsEntityIn first asks for neighbouring track segments
  int32_t sharedModel = 0;    // level 0 is a copy of another entity's cached model
  std::string name;
  std::string scriptName;
  std::string modelFile;      // empty: no model
  gfx::Clump* clump = nullptr;
  TScriptObject* scriptObject = nullptr;
  uint8_t kind;
  TRwObject* cacheEntry = nullptr;
  TPhyObject* phyObject = nullptr;  // owned
  // What the last SyncFrameFromPhysics read and left in the frame: a body that has stood still
  // since leaves the frame as it is.
  struct PhysicsFrameSync {
    bool done = false;
    bool stoodStill = false;  // the body then stood still: the frame holds its step pose
    float pose[7] = {};
    gfx::V3d centre;
    gfx::Matrix frame;
  } physicsFrameSync;
  uint16_t flags;
  int32_t isStatic = 0;       // bonuses and triggers: the position is not refreshed every frame
  float pathDistance = 0;
  float pathAngle = 0;
  uint8_t pathSide = 0;
  gfx::BBox* boundingBox = nullptr;     // owned, model space; made on first need
  gfx::Sphere* boundingSphere = nullptr;  // owned; its centre follows the entity
  gfx::V3d position[3];                 // world position now, one update ago, two updates ago
  // The other party of the message being handled (contact partner, entity a missile hit).
  TEntity* lastEntityHit = nullptr;
  TEntityAnim anim;
  int32_t animFinished = 1;   // no animation runs, or the last one has ended
  TEvent* event = nullptr;    // the scripted track event attached to the entity
  int32_t inJump = 0;         // a pod inside a jump track event's trigger
  TPathNode* nearestPathNode = nullptr;
  uint8_t levelCount = 0;
  gfx::Clump* levels[kEntityMaxLevels] = {};
  int32_t damage = 0;
  int32_t damageMult = 1;
  TEntityManager* manager = nullptr;  // the owner
  float maxLife = 0;
  float life = 0;
  float damageFactor = 0;     // multiplies hit strengths (message 24)
  TEntity* lastAttacker = nullptr;
  int32_t remote = 0;         // a pod driven by another station
  gfx::Frame* triggerFrame = nullptr;  // a trigger's own frame

 private:
  void LoadModel(const char* modelFolder, const char* modelPath);
  void LoadLevels(const char* modelFolder);
  void CreateScriptObject(const char* scriptFolder);
  void CreatePhysicalObject(const char* modelPath);
  void ReleaseModel();
  // Life set or changed: at 0 or less the entity dies.
  void CheckDeath();
};
