#pragma once
#include <cstdint>

#include "app/TKeyedList.h"

class TEntity;

// Owner of the entities of one world (the race, the menu screen, an open popup), with its
// per-kind lists keyed by the name hash, in creation order.
class TEntityManager {
 public:
  TEntityManager() = default;
  // Ends every entity's script (End) and deletes the entities.
  ~TEntityManager();
  TEntityManager(const TEntityManager&) = delete;
  TEntityManager& operator=(const TEntityManager&) = delete;

  // A new entity of that kind, or null when the name is taken.
  TEntity* CreateEntity(uint8_t kind, const char* name, const char* model, const char* script, uint32_t flags);
  // Takes the entity out of every list at once, so that its name is free again; the entity itself
  // is deleted when no script is running any more (it may be the one whose script called this).
  void DeleteEntity(const char* name);

  // Every entity keeps its visibility for RestoreVisibility, then takes this one; 1.
  int SetAllVisible(int visible);
  // Every entity gets back the visibility SetAllVisible kept; 1.
  int RestoreVisibility();

  // The per-frame entity pass; 1. The entities read gFrameTime themselves: the argument is kept
  // for the callers' sake only.
  int Update(float frameTime);

  TEntity* GetEntity(const char* name) const;
  TEntity* GetPod(const char* name) const;
  TEntity* GetObject(const char* name) const;
  TEntity* GetEntityByKey(uint32_t low, uint32_t high) const;
  TEntity* GetPodByKey(uint32_t low, uint32_t high) const;
  TEntity* GetTriggerByKey(uint32_t low, uint32_t high) const;
  TEntity* GetMissileByKey(uint32_t low, uint32_t high) const;
  TEntity* GetBonusByKey(uint32_t low, uint32_t high) const;
  TEntity* GetObjectByKey(uint32_t low, uint32_t high) const;

  TEntity* current = nullptr;      // the entity whose script the engine runs ("CURRENT")
  TEntity* player1 = nullptr;      // the first player's pod
  TEntity* playerLocal2 = nullptr; // the second local player's pod
  TEntity* bonusUser = nullptr;    // the pod whose bonus or malus script is running

  TKeyedList<TEntity*> entities;
  TKeyedList<TEntity*> pods;
  TKeyedList<TEntity*> objects;
  TKeyedList<TEntity*> triggers;
  TKeyedList<TEntity*> bonuses;
  TKeyedList<TEntity*> missiles;

 private:
  TKeyedList<TEntity*>* KindList(uint8_t kind);
  bool Holds(const TEntity* entity) const;
  void Unlink(TEntity* entity);
};

// The race's entity manager; null outside races.
extern TEntityManager* gTEntityManager;
