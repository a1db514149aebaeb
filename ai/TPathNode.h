#pragma once
#include <cstdint>

#include "app/TList.h"
#include "gfx/Vector.h"

struct TTrackSegment;

// One node of a track's path network: the line the pods follow, numbered by progress.
struct TPathNode {
  int32_t identifier = 0;
  float position[3] = {};
  float offset[3] = {};  // a respawn puts the pod at position + offset, looking along it
  int16_t value = 0;
  TTrackSegment* segment = nullptr;  // the track segment the node lies in, if any
  int32_t progress = -1;             // numbered by the track once the network is read
  TList<TPathNode*> successors;
  TList<TPathNode*> predecessors;

  gfx::V3d Position() const { return {position[0], position[1], position[2]}; }
};

// The path network of the loaded track, in reading order; empty when the track has none.
extern TList<TPathNode*> gPathNodes;

// The node nearest to the position (squared distance), or null when the network is empty.
TPathNode* FindNearestPathNode(const gfx::V3d& position);
