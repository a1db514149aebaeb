// The per-frame entity pass and the pods' ranks, from keys that grow with their progress along
// the track.
#include "ai/TPathNode.h"
#include "race/EntitySnapshot.h"
#include "race/TEntity.h"
#include "race/TEntityBonus.h"
#include "race/TEntityManager.h"
#include "race/TEntityMissile.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"

// Each step may run a script that deletes entities, the stepped one included: the pass walks
// copies of the lists and asks after every step that can run a script whether the entity is
// still there.
void TEntityManager::StepPlacedEntity(TEntity* entity) {
  if (entity->flags & kEntityPhysicsFrame) entity->SyncFrameFromPhysics();
  if (entity->flags & kEntityAnimated) {
    entity->UpdateAnim();
    if (!Holds(entity)) return;
  }
  if (!entity->isStatic || entity->flags & (kEntityPhysicsFrame | kEntityAnimated)) entity->UpdatePosition();
  entity->CallScriptUpdate();
}

void TEntityManager::StepPod(TEntityPod* pod, TRankingList& ranking) {
  if (!pod->leftRace) AddPodToRanking(pod, ranking);
  if (!pod->finished) pod->UpdateStatPerFrame();
  pod->Update();
  if (!Holds(pod)) return;
  pod->SyncFrameFromPhysics();
  if (pod->flags & kEntityAnimated) {
    pod->UpdateAnim();
    if (!Holds(pod)) return;
  }
  pod->UpdatePosition();
  pod->CallScriptUpdate();
}

int TEntityManager::Update(float) {
  for (TEntity* entity : Snapshot(missiles)) {
    if (!Holds(entity) || !entity->visible) continue;
    auto* missile = static_cast<TEntityMissile*>(entity);
    current = missile;
    missile->SyncFrameFromPhysics();
    missile->UpdatePosition();
    missile->Update();
  }
  TRankingList ranking;
  for (TEntity* entity : Snapshot(pods)) {
    if (!Holds(entity)) continue;
    auto* pod = static_cast<TEntityPod*>(entity);
    current = pod;
    if (pod->dead) {
      // A dead pod keeps its place in the ranking.
      if (!pod->leftRace) ranking.InsertUnique(TNameKey::From(static_cast<uint64_t>(pod->rankingKey)), pod);
      continue;
    }
    StepPod(pod, ranking);
  }
  ComputeRanks(ranking, 1);
  for (TEntity* entity : Snapshot(bonuses)) {
    if (!Holds(entity)) continue;
    auto* bonus = static_cast<TEntityBonus*>(entity);
    current = bonus;
    if (!bonus->isStatic) bonus->UpdatePosition();
    if (bonus->visible) {
      bonus->CheckPodIn();
    } else {
      bonus->CheckRespawn();
    }
  }
  for (TEntity* trigger : Snapshot(triggers)) {
    if (!Holds(trigger)) continue;
    current = trigger;
    StepPlacedEntity(trigger);
  }
  for (TEntity* object : Snapshot(objects)) {
    if (!Holds(object) || object->dead) continue;
    current = object;
    StepPlacedEntity(object);
  }
  current = nullptr;
  return 1;
}

namespace {

TNameKey RankingNode(int64_t key) { return TNameKey::From(static_cast<uint64_t>(key)); }
int64_t KeyOf(const TNameKey& node) { return static_cast<int64_t>(uint64_t{node.high} << 32 | node.low); }

// The path progress at which the laps begin: that of checkpoint 1's nearest path node.
const TPathNode* FirstCheckpointNode(bool& found) {
  const auto* checkpoint = gTrack ? gTrack->checkpoints.Find(1) : nullptr;
  found = checkpoint != nullptr;
  return found ? checkpoint->value->nearestPathNode : nullptr;
}

}  // namespace

void TEntityManager::AddPodToRanking(TEntityPod* pod, TRankingList& ranking) {
  if (!pod->nearestPathNode || pod->crashStage != kCrashRacing) {
    ranking.InsertUnique(RankingNode(pod->rankingKey), pod);
    return;
  }
  const int32_t lapLength = gTrack ? gTrack->lapLength : 0;
  // The lap term is a 32-bit product, as the keys have always been.
  const auto base = static_cast<int32_t>(static_cast<uint32_t>(pod->laps) * static_cast<uint32_t>(lapLength) -
                                         static_cast<uint32_t>(pod->rank));
  int64_t progress = pod->nearestPathNode->progress;
  if (pod->nextCheckpoint == 1) {
    bool found;
    const TPathNode* start = FirstCheckpointNode(found);
    if (!found) return;
    // Past checkpoint 1 on the path but not yet through it: still behind the start line.
    if (start && progress > start->progress) progress -= lapLength;
  }
  const int64_t key = base + progress;
  ranking.InsertUnique(RankingNode(key), pod);
  pod->rankingKey = key;
}

void TEntityManager::ComputeRanks(TRankingList& ranking, int send) {
  uint8_t n = 0;
  while (ranking.head) {
    auto* best = ranking.head;
    for (auto* node = best->next; node; node = node->next)
      if (KeyOf(node->key) > KeyOf(best->key)) best = node;
    ++n;
    TEntityPod* pod = best->value;
    ranking.Remove(best->key);
    // A rank message's script may have deleted a pod still listed.
    if (!Holds(pod)) continue;
    const auto oldRank = static_cast<int8_t>(pod->rank);
    if (!pod->finished) pod->rank = n;
    if (pod->rank == static_cast<uint8_t>(oldRank) || send != 1) continue;
    pod->notify(kMsgRank, oldRank, 0);
    if (Holds(pod)) pod->rankingKey += n - oldRank;
  }
}
