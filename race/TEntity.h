#pragma once
#include <cstdint>
#include <string>

class TEntityManager;
class TScriptObject;
namespace gfx {
class Clump;
class Frame;
class World;
}  // namespace gfx

// Entity kinds (0, 2 and 3 are objects of one sort or another).
enum : uint8_t {
  kEntityObject = 0,
  kEntityPod = 1,
  kEntityTrigger = 4,
  kEntityBonus = 5,
  kEntityMissile = 6,
};

// Entity flag carried by every pod.
constexpr uint32_t kEntityIsPod = 0x08;

// One placed object of a world, owned by its entity manager.
class TEntity {
 public:
  TEntity(uint8_t kind, const char* name, uint32_t flags);
  // Drops the entity's pending script clocks and its place in the selection, so that
  // neither ever refers to a deleted entity.
  virtual ~TEntity();
  TEntity(const TEntity&) = delete;
  TEntity& operator=(const TEntity&) = delete;

  // True when the entity belongs to the list the group word names ("ALL_ENTITIES",
  // "ALL_PODS", "ALL_BONUS", "ALL_TRIGGERS", "ALL_OBJETS") and its name contains namePart
  // (any name when namePart is null).
  static bool MatchGroup(const TEntity* entity, const char* group, const char* namePart);

  // Shows (1) or hides (0) the entity: its clump's atomics join or leave the entity's world.
  void SetVisible(int on);

  std::string name;
  uint8_t kind;
  uint32_t flags;
  TScriptObject* scriptObject = nullptr;
  TEntityManager* manager = nullptr;
  gfx::Clump* clump = nullptr;         // the entity's model, if it has one
  gfx::Frame* triggerFrame = nullptr;  // a trigger's own frame
  gfx::World* world = nullptr;         // the world the clump's atomics are drawn in
  int32_t visible = 1;
  int32_t savedVisible = 1;            // kept by TEntityManager::SetAllVisible for RestoreVisibility
};
