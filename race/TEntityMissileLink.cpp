// The race world's answers to its missiles: the lists they go through and the missile entity's
// own fields.
#include "core/NameHash.h"
#include "physics/TPhyMissileLink.h"
#include "race/TEntityManager.h"
#include "race/TEntityMissile.h"
#include "race/TEntityPod.h"

namespace {

class TMissileLink : public TPhyMissileLink {
 public:
  TPhyMissileCandidate Describe(TEntity* e) override {
    TPhyMissileCandidate c;
    c.entity = e;
    c.body = e->phyObject;
    c.position = e->position[0];
    c.active = e->visible;
    c.dead = e->dead;
    c.invisible = e->kind == kEntityPod ? static_cast<TEntityPod*>(e)->invisible : 0;
    return c;
  }
  void GetCandidates(TPhyMissileList list, std::vector<TPhyMissileCandidate>* out) override {
    out->clear();
    if (!gTEntityManager) return;
    const TKeyedList<TEntity*>& entities = list == TPhyMissileList::Pods       ? gTEntityManager->pods
                                           : list == TPhyMissileList::Missiles ? gTEntityManager->missiles
                                                                               : gTEntityManager->objects;
    for (auto* n = entities.head; n; n = n->next) out->push_back(Describe(n->value));
  }
  const char* GetScriptName(TEntity* e) override { return e->scriptName.c_str(); }
  int32_t GetDamage(TEntity* e) override { return e->damage; }
  TEntity* GetEntityHit(TEntity* missile) override { return missile->lastEntityHit; }
  void SetEntityHit(TEntity* missile, TEntity* hit) override { missile->lastEntityHit = hit; }
  void SetHitSide(TEntity* pod, int32_t side) override {
    if (pod->kind == kEntityPod) static_cast<TEntityPod*>(pod)->lastHitSide = side;
  }
  // Track events carry no switch asking for a missile's hits, so none is ever set and the hit
  // goes the usual way.
  int ReportsMissileHits(TEntity*) override { return 0; }
  void CallScriptFnc1(TEntity* e) override { e->CallScriptFnc1(); }
  void RemoveLaunchedMissile(TEntity* missile) override {
    gLaunchedMissiles.Remove(NameHash64(missile->name.c_str()));
  }
};

}  // namespace

void InstallMissileLink() {
  static TMissileLink link;
  gTPhyMissileLink = &link;
}
