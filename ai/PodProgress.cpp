#include "ai/PodProgress.h"

#include "ai/AiDriving.h"
#include "ai/TPathNode.h"
#include "race/TEntity.h"

void FindEntityPathNode(TEntity* entity, const gfx::V3d& position) {
  entity->nearestPathNode = FindNearestPathNode(position);
  if (!entity->nearestPathNode) return;
  entity->pathDistance = gfx::Length(position - entity->nearestPathNode->Position());
}

void UpdatePodIa(TEntity* pod) {
  if (pod) FindEntityPathNode(pod, pod->position[0]);
  UpdatePodDriving(pod);
}
