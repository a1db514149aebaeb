#pragma once
#include <cstdint>
#include <vector>

class TEntity;
class TPhyObject;
namespace gfx {
struct Matrix;
}

// Entity flags the physics reads.
constexpr int32_t kPhyEntityPlayer1 = 0x01;   // the first local player's pod
constexpr int32_t kPhyEntityComputer = 0x02;  // a computer-driven pod
constexpr int32_t kPhyEntityPlayer2 = 0x20;   // the second local player's pod
constexpr int32_t kPhyEntityNetwork = 0x40;   // a pod driven by another station
// Entity kinds the contacts tell apart.
constexpr int32_t kPhyEntityKindPod = 1;
constexpr int32_t kPhyEntityKindMissile = 6;

// What the physics asks of the race world. The race world sits above the physics, so the game
// installs its answers here at start-up (and the race start again); without them, contacts and
// phantoms reach no entity.
class TPhyRaceLink {
 public:
  virtual ~TPhyRaceLink() = default;
  // The race entity manager's lookups.
  virtual TEntity* GetEntity(const char* name) = 0;
  virtual TEntity* GetEntityByKey(uint32_t low, uint32_t high) = 0;
  virtual TPhyObject* GetPhysicalObject(TEntity* entity) = 0;
  // The race's pods, in the entity manager's list order.
  virtual void GetPods(std::vector<TEntity*>* pods) = 0;
  // Sends the entity a message while its other-entity field holds partner, then restores it (to
  // null when the message's script has deleted the entity it held).
  virtual int NotifyWithPartner(TEntity* entity, TEntity* partner, int32_t id, int32_t value, int32_t extra) = 0;
  // The name of the alternate-collision track event the entity is attached to, or null.
  virtual const char* GetAlternateCollisionEventName(TEntity* entity) = 0;
  // Raises a race event for the track's scripts (3: an object event).
  virtual void NotifyRaceEvent(int32_t kind, const char* name) = 0;
  // The entity's 16-bit flags and its name.
  virtual int32_t GetEntityFlags(TEntity* entity) = 0;
  virtual const char* GetEntityName(TEntity* entity) = 0;
  // 1 when the pod entity has been going the wrong way long enough and the in-game display
  // does not allow it: the player's thrust is then cut.
  virtual int IsWrongWayBlocked(TEntity* entity) = 0;
  // The pod entity's side of the last hit, which the contacts of the next simulation set again.
  virtual void ClearHitSide(TEntity* pod) = 0;
  // 0 while the pod races; 1 crashed, 2 respawning, 3 respawned.
  virtual int GetCrashStage(TEntity* pod) = 0;
  // The signed angle (degrees) between the pod and the track direction that the AI keeps; 0 (and
  // angle untouched) when the pod is near no path node.
  virtual int GetPathAngle(TEntity* pod, float* angle) = 0;
  // Message 12 (crash) to the pod, with the pose to respawn at, or none.
  virtual void NotifyCrash(TEntity* pod, const gfx::Matrix* pose) = 0;
  virtual int32_t GetEntityKind(TEntity* entity) = 0;
  // The damage value and multiplier the entity deals in a contact.
  virtual void GetContactDamage(TEntity* entity, int32_t* damage, int32_t* multiplier) = 0;
  // Stops the pod's current module when it is in action.
  virtual void StopModuleInAction(TEntity* pod) = 0;
  // A pod inside a jump trigger whose track event is a jump leaves the jump and enters it again,
  // as it does when it lands on the track in the air: 1. Otherwise 0 and nothing changes.
  virtual int ReenterJump(TEntity* pod) = 0;
  // The entity's falling-objects track event notes that the entity touched something: 1 when it
  // is one of the event's falling objects, 0 for any other entity.
  virtual int TouchFallingObject(TEntity* entity) = 0;
};

extern TPhyRaceLink* gTPhyRaceLink;
