#pragma once
#include <cstdint>

#include "core/TList.h"
#include "gfx/Vector.h"

struct TTrackSegment;

// One node of a track's path network: the line the pods follow, numbered by progress.
struct TPathNode {
  int32_t identifier = 0;  // unique in the network
  float position[3] = {};
  float offset[3] = {};  // the track's up at the node; a respawn puts the pod at position + offset, looking along it
  int16_t value = 0;     // the speed wanted here, km/h
  TTrackSegment* segment = nullptr;  // the track segment the node lies in, if any
  int32_t progress = -1;             // numbered by the track once the network is read
  TList<TPathNode*> successors;
  TList<TPathNode*> predecessors;

  gfx::V3d Position() const { return {position[0], position[1], position[2]}; }
  gfx::V3d Offset() const { return {offset[0], offset[1], offset[2]}; }
};

// The path network of the loaded track, in creation order. The network owns the nodes it
// creates (CreatePathNode) and frees them with ClearPathNetwork, which the track's teardown calls.
extern TList<TPathNode*> gPathNodes;

// A new unlinked node at the end of the network; null when the id is taken or memory runs out.
TPathNode* CreatePathNode(int32_t identifier, gfx::V3d position, gfx::V3d offset, int16_t speed,
                          TTrackSegment* segment);
// The node with that id, or null.
TPathNode* FindPathNode(int32_t identifier);
// Links from to to (to becomes a successor of from, from a predecessor of to), each side only
// when not there yet; a node never links to itself.
void LinkPathNodes(TPathNode* from, TPathNode* to);
// Unlinks and deletes the node; its predecessors lead on to its successors instead.
void RemovePathNode(TPathNode* node);
// Removes nodes without a successor or without a predecessor until none is left; nothing on a
// point-to-point track (one with end-of-track zones), whose ends are meant to be open.
void RemoveDeadEndNodes();
// Frees every node with its links and empties the network.
void ClearPathNetwork();

// Appends the successors (forward) or predecessors of node, and recursively theirs, down to
// depth levels.
void CollectLinkedPathNodes(const TPathNode* node, bool forward, int32_t depth, TList<TPathNode*>& out);
// The first track segment whose closed mesh contains the point, or null.
TTrackSegment* FindSegmentAt(gfx::V3d point);
// The node nearest to the point (squared distance) among those in the point's segment (all of
// them when the point lies in none); null when the network is empty or every node is too far.
TPathNode* FindNearestPathNode(const gfx::V3d& position);
// The nearest node to the point among those reachable from node within depth links (direction:
// +1 forward, -1 backward, 0 both), node itself excluded; without node or without such a node,
// FindNearestPathNode.
TPathNode* FindNearestLinkedPathNode(const gfx::V3d& position, const TPathNode* node, int32_t depth,
                                     int32_t direction);
// True when the point lies ahead of the node toward one of its successors.
bool IsPastPathNode(const TPathNode* node, const gfx::V3d& point);
