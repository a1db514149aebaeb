#pragma once
// Bullet's world as the kit steps it; included by the kit's sources only.
#include "phys/BulletConvert.h"

namespace phys {

// Bullet's world, which works out again at every step only the boxes of the bodies that moved.
// A body that stands still (unmovable, or frozen out of the simulation) keeps its box and its
// leaf in the broadphase's tree: the leaves, still ones too, steer how the tree rebuilds itself
// and so the order in which new pairs of bodies are found, which is the order in which the solver
// works through their contacts. Taking still bodies out of the tree would give another race.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btCollisionDispatcher* dispatcher, btDbvtBroadphase* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* configuration)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), broadphase_(*broadphase) {}

  void updateAabbs() override;

 private:
  // Does for a body whose box is the one it had what Bullet's own update does: the box and the
  // leaf stay, and the broadphase counts the leaf as updated now, so that it is never moved
  // among the leaves that stand still (which would change the tree). False when that is not
  // the case, and the box must be worked out.
  bool KeepBox(btCollisionObject& object);

  btDbvtBroadphase& broadphase_;
};

}  // namespace phys
