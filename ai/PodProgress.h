#pragma once
#include "gfx/Vector.h"

class TEntity;
class TEntityPod;

// The entity's nearest path node from the given position, and its distance to that node (kept
// as it was when the network is empty).
void FindEntityPathNode(TEntity* entity, const gfx::V3d& position);

// One path-tracking step of a pod, every race frame: its current node and plan ahead on the
// path network, its laps, checkpoints and finish, and its place across the path.
void UpdatePodIa(TEntityPod* pod);
// Moves the plan on to the pod's current node and extends it to 12 nodes, choosing at random
// at each branch.
void UpdatePodPlan(TEntityPod* pod);
// Laps at the start area, checkpoints in their order, and the end-of-track zones.
void UpdatePodPath(TEntityPod* pod);
