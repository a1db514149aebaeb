#include "ai/PodProgress.h"

#include <cmath>

#include "ai/TPathNode.h"
#include "race/TEntity.h"

void UpdatePodIa(TEntity* pod) {
  if (!pod) return;
  pod->nearestPathNode = FindNearestPathNode(pod->position[0]);
  if (!pod->nearestPathNode) return;
  const gfx::V3d d = pod->position[0] - pod->nearestPathNode->Position();
  pod->pathDistance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
