// Searches of the path network: nearest nodes, linked nodes, the segment a point lies in.
#include "ai/TPathNode.h"
#include "render/ClumpHelpers.h"
#include "race/TTrack.h"

namespace {

// The search radius: nodes farther than this never count as nearer.
constexpr float kFarSquared = 1e8f;

// Only a strictly nearer node replaces the one kept.
void KeepNearer(TPathNode* node, const gfx::V3d& point, TPathNode*& nearest, float& best) {
  const float squared = gfx::LengthSquared(node->Position() - point);
  if (squared < best) {
    best = squared;
    nearest = node;
  }
}

}  // namespace

void CollectLinkedPathNodes(const TPathNode* node, bool forward, int32_t depth, TList<TPathNode*>& out) {
  if (!node || depth <= 0) return;
  const TList<TPathNode*>& links = forward ? node->successors : node->predecessors;
  for (auto* n = links.head; n; n = n->next) {
    out.Append(n->value);
    CollectLinkedPathNodes(n->value, forward, depth - 1, out);
  }
}

TTrackSegment* FindSegmentAt(gfx::V3d point) {
  if (!gTrack) return nullptr;
  for (auto* n = gTrack->segmentGraph.head; n; n = n->next) {
    TTrackSegment* segment = n->value->segment;
    if (segment && segment->atomic && AtomicContainsPoint(segment->atomic, point)) return segment;
  }
  return nullptr;
}

TPathNode* FindNearestPathNode(const gfx::V3d& position) {
  if (!gPathNodes.head) return nullptr;
  const TTrackSegment* segment = FindSegmentAt(position);
  // The first node stands when nothing comes nearer, so that a pod off every segment still has one.
  TPathNode* nearest = gPathNodes.head->value;
  float best = kFarSquared;
  for (auto* n = gPathNodes.head; n; n = n->next) {
    if (!segment || n->value->segment == segment) KeepNearer(n->value, position, nearest, best);
  }
  return nearest;
}

TPathNode* FindNearestLinkedPathNode(const gfx::V3d& position, const TPathNode* node, int32_t depth,
                                     int32_t direction) {
  if (!node) return FindNearestPathNode(position);
  TList<TPathNode*> candidates;
  if (direction <= 0) CollectLinkedPathNodes(node, false, depth, candidates);
  if (direction >= 0) CollectLinkedPathNodes(node, true, depth, candidates);
  TPathNode* nearest = nullptr;
  float best = kFarSquared;
  for (auto* n = candidates.head; n; n = n->next) {
    if (n->value != node) KeepNearer(n->value, position, nearest, best);
  }
  return nearest ? nearest : FindNearestPathNode(position);
}

bool IsPastPathNode(const TPathNode* node, const gfx::V3d& point) {
  const gfx::V3d from = point - node->Position();
  for (auto* n = node->successors.head; n; n = n->next)
    if (gfx::Dot(n->value->Position() - node->Position(), from) > 0) return true;
  return false;
}
