#include "ai/TPathNode.h"

TList<TPathNode*> gPathNodes;

TPathNode* FindNearestPathNode(const gfx::V3d& position) {
  TPathNode* nearest = nullptr;
  float best = 1e8f;
  for (auto* n = gPathNodes.head; n; n = n->next) {
    const float squared = gfx::LengthSquared(n->value->Position() - position);
    if (squared < best) {
      best = squared;
      nearest = n->value;
    }
  }
  return nearest;
}
