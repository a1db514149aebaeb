#pragma once
#include "gfx/Vector.h"

class TEntity;

// The entity's nearest path node from the given position, and its distance to that node (kept
// as it was when the entity is near no node).
void FindEntityPathNode(TEntity* entity, const gfx::V3d& position);

// One path-tracking step of a pod: its nearest path node and its distance to it.
void UpdatePodIa(TEntity* pod);
