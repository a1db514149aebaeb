#pragma once
// A ray cast that keeps the mesh leaves near the ray; included by the kit's sources only.
#include <btBulletDynamicsCommon.h>

#include "phys/Environment.h"

namespace phys {

// The same closest hit as world.rayTest(from, to, result), bit for bit: the same objects met in
// the same order, each by Bullet's own tests. A triangle mesh's tree is walked only when the ray
// leaves the box its cached leaves were gathered in; otherwise the ray meets exactly the cached
// leaves that the walk would reach, in the walk's order.
void CastCachedRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   btCollisionWorld::RayResultCallback& result, RayCache& cache);

}  // namespace phys
