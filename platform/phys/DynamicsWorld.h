#pragma once
// Bullet's world as the kit steps it; included by the kit's sources only.
#include "phys/BulletConvert.h"

namespace phys {

// Bullet's world, which works out again at every step only the boxes of the bodies that moved.
// A body that stands still (unmovable, or frozen out of the simulation) keeps its box, and its
// leaf in the broadphase's tree while something may meet it. A frozen body that collides with
// nothing (a pooled missile, a rock waiting for its fall) has no leaf: no pairs, no box, nothing
// for a ray's walk to visit; it stays in the world, in its place among the bodies, and gets a leaf
// again at its pose of the moment when it is thawed or its collisions are switched on.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btCollisionDispatcher* dispatcher, btDbvtBroadphase* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* configuration)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), broadphase_(*broadphase) {}

  void updateAabbs() override;
  // Gives the object a leaf in the broadphase at its pose, or takes its leaf and its pairs out;
  // the object stays in the world either way.
  void SetLeaf(btCollisionObject& object, bool leaf);

 private:
  // Does for a body whose box is the one it had what Bullet's own update does: the box and the
  // leaf stay, and the broadphase counts the leaf as updated now, so that it is never moved
  // among the leaves that stand still (which would change the tree). False when that is not
  // the case, and the box must be worked out.
  bool KeepBox(btCollisionObject& object);

  btDbvtBroadphase& broadphase_;
};

}  // namespace phys
