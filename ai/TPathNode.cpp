/*
 * Maintains a directed graph of path nodes in one global list. Each link is stored twice, as a
 * successor on one node and a predecessor on the other, and linking and removal update both sides
 * together. Nodes are created first, then linked, and dead ends can then be pruned.
 */
#include "ai/TPathNode.h"

#include <new>

#include "ai/PathDebugLines.h"
#include "race/TTrack.h"

TList<TPathNode*> gPathNodes;

namespace {

template <class V>
bool Contains(const TList<V>& list, V value) {
  for (auto* n = list.head; n; n = n->next)
    if (n->value == value) return true;
  return false;
}

template <class V>
void AppendOnce(TList<V>& list, V value) {
  if (!Contains(list, value)) list.Append(value);
}

template <class V>
void RemoveValue(TList<V>& list, V value) {
  // Remove returns the entry to go on from, since n is gone after the call.
  for (auto* n = list.head; n;) n = n->value == value ? list.Remove(n) : n->next;
}

}  // namespace

TPathNode* CreatePathNode(int32_t identifier, gfx::V3d position, gfx::V3d offset, int16_t speed,
                          TTrackSegment* segment) {
  if (FindPathNode(identifier)) return nullptr;
  auto* node = new (std::nothrow) TPathNode;
  if (!node) return nullptr;
  node->identifier = identifier;
  node->position[0] = position.x;
  node->position[1] = position.y;
  node->position[2] = position.z;
  node->offset[0] = offset.x;
  node->offset[1] = offset.y;
  node->offset[2] = offset.z;
  node->value = speed;
  node->segment = segment;
  // The list takes the node only if Append succeeds; otherwise it is deleted here.
  if (gPathNodes.Append(node)) return node;
  delete node;
  return nullptr;
}

TPathNode* FindPathNode(int32_t identifier) {
  for (auto* n = gPathNodes.head; n; n = n->next)
    if (n->value->identifier == identifier) return n->value;
  return nullptr;
}

void LinkPathNodes(TPathNode* from, TPathNode* to) {
  if (!from || !to || from == to) return;
  AppendOnce(from->successors, to);
  AppendOnce(to->predecessors, from);
}

void RemovePathNode(TPathNode* node) {
  // Removing N from A -> N -> B leaves A -> B. A neighbour that is both predecessor and successor
  // is not linked to itself.
  for (auto* p = node->predecessors.head; p; p = p->next) {
    TPathNode* before = p->value;
    RemoveValue(before->successors, node);
    for (auto* s = node->successors.head; s; s = s->next)
      if (s->value != before) AppendOnce(before->successors, s->value);
  }
  for (auto* s = node->successors.head; s; s = s->next) {
    TPathNode* after = s->value;
    RemoveValue(after->predecessors, node);
    for (auto* p = node->predecessors.head; p; p = p->next)
      if (p->value != after) AppendOnce(after->predecessors, p->value);
  }
  RemoveValue(gPathNodes, node);
  delete node;
}

void RemoveDeadEndNodes() {
  if (gTrack && gTrack->finishTriggers.head) return;
  for (auto* n = gPathNodes.head; n;) {
    TPathNode* node = n->value;
    if (node->successors.head && node->predecessors.head) {
      n = n->next;
      continue;
    }
    RemovePathNode(node);
    // Removal may turn a node already passed into a dead end, so the scan restarts. In A -> B ->
    // C, A goes first, which strips B of its predecessor, and then C follows.
    n = gPathNodes.head;
  }
}

void ClearPathNetwork() {
  // No unlinking is needed, because the neighbours go too.
  for (auto* n = gPathNodes.head; n; n = n->next) delete n->value;
  gPathNodes.Clear();
  ClearPathDebugLines();
}
