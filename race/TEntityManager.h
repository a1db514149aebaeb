#pragma once
#include <cstdint>
#include <vector>

#include "core/TKeyedList.h"

class TEntity;
class TEntityPod;
class TPodModule;

// The pods of one ranking, keyed by their ranking keys (each key once).
using TRankingList = TKeyedList<TEntityPod*>;

// Owner of the entities of one world (the race, the menu screen, an open popup): every entity in
// one list and in the list of its kind, all keyed by the name hash, in creation order.
class TEntityManager {
 public:
  TEntityManager() = default;
  // Ends every entity's script (End) and deletes the entities.
  ~TEntityManager();
  TEntityManager(const TEntityManager&) = delete;
  TEntityManager& operator=(const TEntityManager&) = delete;

  // A new entity of the class of its kind (only the low byte counts): 0 and 3 objects, 1 pod,
  // 4 trigger (always without a model), 5 bonus, 6 missile, any other a plain entity in no kind
  // list. Null (logged) when the name is taken.
  TEntity* CreateEntity(uint8_t kind, const char* name, const char* model, const char* script, uint32_t flags);
  // Takes the entity out of every list at once, so that its name is free again, everything that
  // holds it lets go of it, and its body leaves the physics. It is destroyed only by
  // DestroyDeleted: the code of the frame that called a script which deleted it may still hold
  // it. 1, or 0 (logged) when no entity has the name.
  int DeleteEntity(const char* name);
  // A pod's module that a new one replaces: out of use at once (retired), destroyed by
  // DestroyDeleted, as the script that replaced it may be one of its own.
  void RetireModule(TPodModule* module);
  // Destroys what was deleted since the last call: the track events of this manager's world
  // that DeleteEvent dropped, the retired modules, then the entities, whatever took one of them
  // since its deletion letting go of it first. The frame step calls it once the frame's passes
  // are over, and the manager's destructor at the end.
  void DestroyDeleted();

  // Reads the placement file CIRCUITS\<name>.MGR (the race's manager) or INTERFACES\<name>.MGR
  // (any other) and creates its triggers, bonuses and objects; start positions go into the
  // loaded track. 1, or 0 when the file cannot be read or is bad (then nothing is created).
  int LoadObj(const char* name);

  // The per-frame entity pass: missiles, pods and their ranks, bonuses, triggers, objects; 1.
  // The entities read gFrameTime themselves: the argument is kept for the callers' sake only.
  int Update(float frameTime);

  // Appends the pod's ranking key (laps, then progress along the path) to the list unless a pod
  // holds that key already, and keeps it in the pod. A crashing pod, or one without a path node,
  // keeps its last key; a pod before checkpoint 1 on a track without one is left out.
  void AddPodToRanking(TEntityPod* pod, TRankingList& ranking);
  // Numbers the listed pods from the greatest key down and empties the list. A finished pod
  // keeps its rank but takes its place in the numbering; with send, each pod whose rank
  // changed gets message 23 with its old rank.
  void ComputeRanks(TRankingList& ranking, int send);

  // Every entity's script Init, with CURRENT on the entity; CURRENT stays on the last one. 1.
  int InitScripts();

  // Every entity keeps its visibility for RestoreVisibility, then takes this one; 1.
  int SetAllVisible(int visible);
  // Every entity gets back the visibility SetAllVisible kept; 1.
  int RestoreVisibility();

  // Finders by name (null gives null) or by the name hash's two halves, low first; each searches
  // the all list or its kind's list.
  TEntity* GetEntity(const char* name) const;
  TEntity* GetPod(const char* name) const;
  TEntity* GetBonus(const char* name) const;
  TEntity* GetMissile(const char* name) const;
  TEntity* GetTrigger(const char* name) const;
  TEntity* GetObject(const char* name) const;
  TEntity* GetEntityByKey(uint32_t low, uint32_t high) const;
  TEntity* GetPodByKey(uint32_t low, uint32_t high) const;
  TEntity* GetTriggerByKey(uint32_t low, uint32_t high) const;
  TEntity* GetMissileByKey(uint32_t low, uint32_t high) const;
  TEntity* GetBonusByKey(uint32_t low, uint32_t high) const;
  TEntity* GetObjectByKey(uint32_t low, uint32_t high) const;

  // True while the entity is one of this manager's: a script may have deleted it since it was
  // seen. Reads no entity, so it also answers for one destroyed since.
  bool Holds(const TEntity* entity) const;

  TEntity* current = nullptr;      // the entity whose script the engine runs ("CURRENT")
  TEntity* player1 = nullptr;      // the first player's pod
  TEntity* playerLocal2 = nullptr; // the second local player's pod
  TEntity* bonusUser = nullptr;    // the pod whose bonus or malus script is running

  TKeyedList<TEntity*> entities;
  // Takes a value no manager had before whenever an entity joins or leaves through the manager,
  // so that what keeps a view of the entities (the display's anchors) knows when to look again.
  uint64_t entitySetVersion = NextEntitySetVersion();
  TKeyedList<TEntity*> pods;
  TKeyedList<TEntity*> objects;
  TKeyedList<TEntity*> triggers;
  TKeyedList<TEntity*> bonuses;
  TKeyedList<TEntity*> missiles;

 private:
  static uint64_t NextEntitySetVersion();
  TKeyedList<TEntity*>* KindList(uint8_t kind);
  // Takes the entity out of the lists and the special entities and marks it deleted; everything
  // else lets go of it.
  void Unlink(TEntity* entity);
  // What holds an entity beside its manager lets go of it: the entities of every live manager
  // (as attacker, entity hit, bonus, a missile's owner or target, a computer pod's pods, mine,
  // bonuses and route seen or aimed at, dead pods' too), the track's markers and pools,
  // the in-game display's respawn countdown and flag holder, the menus' progress bars, the race
  // camera, the sound, and what follows the entity (TEntity::LetGoOfFollowers).
  void ForgetEverywhere(TEntity& gone);
  // Every entity whose frame LinkEntities hung in the model of the entity taken out lets go of
  // it and stays where it stands in the world: the model's frames go with the entity. One hung
  // under another such entity stays with that one.
  void UnhangLinked(TEntity& gone);
  // The steps of a living pod in the per-frame pass.
  void StepPod(TEntityPod* pod, TRankingList& ranking);
  // The steps of a trigger or an object in the per-frame pass.
  void StepPlacedEntity(TEntity* entity);

  std::vector<TEntity*> deleted;  // out of the lists, not yet destroyed
  std::vector<TPodModule*> retiredModules;
};

// 1 when the entity is the race's first or second local player's pod, else 0.
int IsPlayerPod(const TEntity* entity);

// The race's entity manager; null outside races.
extern TEntityManager* gTEntityManager;
