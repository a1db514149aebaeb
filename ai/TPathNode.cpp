#include "ai/TPathNode.h"

TList<TPathNode*> gPathNodes;

TPathNode* FindNearestPathNode(const gfx::V3d& position) {
  TPathNode* nearest = nullptr;
  float best = 1e8f;
  for (auto* n = gPathNodes.head; n; n = n->next) {
    const gfx::V3d d = n->value->Position() - position;
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    if (squared < best) {
      best = squared;
      nearest = n->value;
    }
  }
  return nearest;
}
