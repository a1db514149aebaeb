#pragma once
#include "gfx/Vector.h"

class TEntity;
class TEntityPod;
namespace gfx {
class Frame;
}

// True when point lies level with or beyond A on the way from A to B.
bool IsPastWaypoint(gfx::V3d point, gfx::V3d a, gfx::V3d b);

// Plans a route for the pod to the entity and remembers the entity; 1 when a route was made.
int IaGoToEntity(TEntityPod* pod, TEntity* entity);
// A route from the pod's plan to the target frame over the track's surface: 0 while a route is
// followed, when the target is less than five plan entries ahead, when the way to it is blocked
// or when no ground is found under the way.
int IaPlanRoute(TEntityPod* pod, gfx::Frame* target);
// The route's step each frame: moves on along the waypoints, and ends the route when the target
// is reached or gone.
void IaUpdateRoute(TEntityPod* pod);
