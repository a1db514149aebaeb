#include "ai/PodProgress.h"

#include <cmath>

#include "ai/AiDriving.h"
#include "ai/PathRecording.h"
#include "ai/TPathNode.h"
#include "gfx/Random.h"
#include "race/TEntityPod.h"
#include "race/TEntityTrigger.h"
#include "race/TTrack.h"

namespace {

// A pod this far from its path is looked for over the whole network again.
constexpr float kLostDistance = 50;
constexpr int32_t kPlanLength = 12;
// Nodes searched around the current one when the pod is near its path.
constexpr int32_t kLocalSearchDepth = 3;

// The first successor of the node, or null.
const TPathNode* NextNode(const TPathNode* node) {
  return node && node->successors.head ? node->successors.head->value : nullptr;
}

// Laps are counted where the pod passes the start node or one of the two nodes after it.
bool InStartArea(const TPathNode* node, const TPathNode* start) {
  const TPathNode* first = NextNode(start);
  return node == start || (first && (node == first || node == NextNode(first)));
}

bool IsIn(TEntity* trigger, TEntityPod* pod) {
  return trigger && static_cast<TEntityTrigger*>(trigger)->IsEntityIn(pod, 0);
}

TEntity* Checkpoint(int32_t number) {
  const auto* node = gTrack->checkpoints.Find(static_cast<int16_t>(number));
  return node ? node->value : nullptr;
}

// A computer pod that still runs along its path keeps its node; others look for the nearest one.
void FindCurrentNode(TEntityPod* pod, const gfx::V3d& position) {
  const bool onPath = pod->nearestPathNode && pod->pathDistance <= kLostDistance;
  if (onPath && (pod->flags & kEntityComputer) && std::fabs(pod->pathAngle) <= 90) return;
  TPathNode* node = onPath ? FindNearestLinkedPathNode(position, pod->nearestPathNode, kLocalSearchDepth, 0)
                           : FindNearestPathNode(position);
  // The current node is the one the pod has passed last.
  if (node && !IsPastPathNode(node, position) && node->predecessors.head) node = node->predecessors.head->value;
  pod->nearestPathNode = node;
  UpdatePodPlan(pod);
}

// The pod moves on along its plan to the last node it is past.
void FollowPlan(TEntityPod* pod, const gfx::V3d& position) {
  for (auto* n = pod->pathList.head; n; n = n->next) {
    if (IsPastPathNode(n->value, position)) continue;
    if (n->prev) pod->nearestPathNode = n->prev->value;
    break;
  }
  UpdatePodPlan(pod);
}

void UpdateFinishZones(TEntityPod* pod) {
  for (auto* n = gTrack->finishTriggers.head; n; n = n->next) {
    if (!IsIn(n->value, pod)) continue;
    pod->flags |= kEntityComputer;
    pod->finished = 1;
    if (pod->laps == 0) pod->notify(kMsgLap, 0, 0);
    // The lap's race event may have deleted the pod (a script making it again).
    if (pod->deleted) return;
    // Its race time is the time it took, not the time until the race ends for every pod.
    pod->PauseChronos();
    gTrack->NotifyRaceEvent(0, {pod->name.c_str(), pod->raceClock.Elapsed() / 1000});
    return;
  }
}

}  // namespace

void FindEntityPathNode(TEntity* entity, const gfx::V3d& position) {
  entity->nearestPathNode = FindNearestPathNode(position);
  if (!entity->nearestPathNode) return;
  entity->pathDistance = gfx::Length(position - entity->nearestPathNode->Position());
}

void UpdatePodPlan(TEntityPod* pod) {
  TList<TPathNode*>& plan = pod->pathList;
  TPathNode* current = pod->nearestPathNode;
  while (plan.head && plan.head->value != current) plan.Remove(plan.head);
  if (!current) return;
  if (!plan.head) plan.Append(current);
  while (plan.count < kPlanLength) {
    const TList<TPathNode*>& next = plan.tail->value->successors;
    if (!next.head) return;
    auto* chosen = next.head;
    // At a branch a random successor; the low byte of the number chooses, as it always has.
    if (next.count > 1)
      for (uint32_t i = (gfx::Random() % 256) % static_cast<uint32_t>(next.count); i > 0; --i) chosen = chosen->next;
    plan.Append(chosen->value);
  }
}

void UpdatePodPath(TEntityPod* pod) {
  if (!gTrack || !gTrack->startNode || !pod->nearestPathNode) return;
  if (InStartArea(pod->nearestPathNode, gTrack->startNode)) {
    const int32_t count = gTrack->checkpoints.count;
    // A pod that has finished races no more laps: its times and race events stay those of its race.
    if (count > 0 && pod->nextCheckpoint == count + 1 && !pod->finished) {
      pod->notify(kMsgLap, 0, 0);
      if (pod->deleted) return;
      // Finished at this crossing: its clocks stop here, so that its race time is its laps' and
      // not the time until the race ends for every pod.
      if (pod->laps == gTrack->lapCount) {
        pod->finished = 1;
        pod->PauseChronos();
      }
    }
    pod->nextCheckpoint = 1;
  }
  if (IsIn(Checkpoint(pod->nextCheckpoint), pod)) {
    pod->notify(kMsgCheckpoint, pod->nextCheckpoint, 0);
    ++pod->nextCheckpoint;
  }
  // A player driving back through checkpoint 1 starts the round of checkpoints again.
  if ((pod->flags & (kEntityPlayer1 | kEntityPlayerLocal2 | kEntityNetwork)) && pod->nextCheckpoint != 2 &&
      IsIn(Checkpoint(1), pod))
    pod->nextCheckpoint = 1;
  // A recorded track's finish puts the recording player back instead.
  if (!gPathRecording) UpdateFinishZones(pod);
}

void UpdatePodIa(TEntityPod* pod) {
  if (!pod) return;
  const gfx::V3d position = PodPosition(pod);
  FindCurrentNode(pod, position);
  FollowPlan(pod, position);
  UpdatePodPath(pod);
  if (pod->deleted) return;
  UpdatePodDriving(pod);
}
