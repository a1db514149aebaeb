#pragma once
#include <cstdint>

#include "gfx/Matrix.h"

class TEntity;
class TEntityPod;
struct TPathNode;

// Which call of the frame's pod pass may think: the calls of a frame are counted 1 to N (N the
// race's pod count) and the thinking position moves on by one each frame. Never reset, not even
// between races.
struct TBrainTurn {
  uint16_t counter = 0;
  uint16_t turn = 1;
};
extern TBrainTurn gBrainTurn;

// Counts one call of the pod pass; true when this call is the one that thinks.
bool NextBrainTurn(int32_t podCount);

// The driving part of a pod's per-frame AI step, after its placement on the path: the brain of
// the pod whose turn it is, the route to its target, its measure against the path and its
// controls.
void UpdatePodDriving(TEntity* entity);

// Measures the pod against its path (or its route): how far along and across it the pod is,
// its heading against it and the side it is on.
void IaFollowPath(TEntityPod* pod);
// Decides where across the path the pod wants to be and how fast, and applies the controls.
void IaDrive(TEntityPod* pod);
// Move the wanted (random) lateral offset toward target by rate x frame time, without passing it.
void IaMoveWantedOffset(TEntityPod* pod, float target, float rate);
void IaMoveRandomOffset(TEntityPod* pod, float target, float rate);

// The pod's world matrix (the model's frame, or its physical pod's without a model), and the
// same turned so that its at axis is the pod's nose and its up axis the pod's top.
bool PodMatrix(const TEntityPod* pod, gfx::Matrix* out);
bool PodForwardMatrix(const TEntityPod* pod, gfx::Matrix* out);
gfx::V3d PodPosition(const TEntityPod* pod);

// The node of the pod's plan entry at index (0 the current node), or null past its end.
TPathNode* PlanNode(const TEntityPod* pod, int32_t index);
// The track's up direction at the node.
gfx::V3d NodeUp(const TPathNode* node);

// A matrix at position looking at aim, its up axis turned toward upPoint.
gfx::Matrix PathMatrix(gfx::V3d position, gfx::V3d aim, gfx::V3d upPoint);
