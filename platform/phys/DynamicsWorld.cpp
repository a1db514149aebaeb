/*
 * Saves broadphase work for bodies that are not moving. updateAabbs visits the objects that have a
 * leaf and recomputes their boxes, except where a still body's poses equal those its last box was
 * made from; KeepBox then only marks the leaf as updated. SetLeaf adds or removes a leaf, and its
 * caller must clear boxKnown when one is added, or an outdated record could stand in for the new
 * box.
 */
#include "phys/DynamicsWorld.h"

#include "phys/EnvironmentImpl.h"

namespace phys {
namespace {

// Exact on purpose: the slightest change needs a new box, and a NaN never compares equal, so it
// leads to a recomputation.
bool SamePose(const btTransform& a, const btTransform& b) {
  const btMatrix3x3& ra = a.getBasis();
  const btMatrix3x3& rb = b.getBasis();
  for (int i = 0; i < 3; ++i)
    if (ra[i].x() != rb[i].x() || ra[i].y() != rb[i].y() || ra[i].z() != rb[i].z()) return false;
  return a.getOrigin().x() == b.getOrigin().x() && a.getOrigin().y() == b.getOrigin().y() &&
         a.getOrigin().z() == b.getOrigin().z();
}

// The broadphase's lists of leaves by the step in which they were last updated.
void Unlink(btDbvtProxy* item, btDbvtProxy*& list) {
  // Without a predecessor the item is the head, so the list's root moves on. The item's own links
  // stay stale until LinkFirst sets them.
  if (item->links[0]) item->links[0]->links[1] = item->links[1];
  else list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

void LinkFirst(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

}  // namespace

// Does the bookkeeping of a box update without touching the tree. Were the leaf left in its old
// stage, the broadphase would soon move it to its set of fixed leaves. One already there
// (STAGECOUNT) is refused, and the caller updates it in full.
bool DynamicsWorld::KeepBox(btCollisionObject& object) {
  auto* proxy = static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
  if (!proxy || proxy->stage == btDbvtBroadphase::STAGECOUNT) return false;
  // Must come before the stage is overwritten, since the stage tells which list holds the leaf.
  Unlink(proxy, broadphase_.m_stageRoots[proxy->stage]);
  proxy->stage = broadphase_.m_stageCurrent;
  LinkFirst(proxy, broadphase_.m_stageRoots[proxy->stage]);
  return true;
}

void DynamicsWorld::SetLeaf(btCollisionObject& object, bool leaf) {
  btBroadphaseProxy* proxy = object.getBroadphaseHandle();
  if (leaf == (proxy != nullptr)) return;
  if (leaf) {
    // As Bullet's world adds a rigid body.
    const bool dynamic = !object.isStaticOrKinematicObject();
    const int group = dynamic ? int(btBroadphaseProxy::DefaultFilter) : int(btBroadphaseProxy::StaticFilter);
    const int mask = dynamic ? int(btBroadphaseProxy::AllFilter)
                             : int(btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    // This box follows the current pose alone and lacks the margin updateSingleAabb adds, so it
    // serves only until the next update.
    btVector3 low, high;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), low, high);
    object.setBroadphaseHandle(broadphase_.createProxy(low, high, object.getCollisionShape()->getShapeType(), &object,
                                                       group, mask, m_dispatcher1));
    return;
  }
  // Pairs refer to the proxy, so they go before it does.
  broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(proxy, m_dispatcher1);
  broadphase_.destroyProxy(proxy, m_dispatcher1);
  object.setBroadphaseHandle(nullptr);
}

void DynamicsWorld::updateAabbs() {
  // A box follows from the shape and from the pose before and after the step, which only a step,
  // the solver or the game change: the same poses give the same box.
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject& object = *m_collisionObjects[i];
    // Objects without a leaf have no box to update.
    if (!object.getBroadphaseHandle()) continue;
    Body* body = BodyOf(&object);
    if (!body) {
      updateSingleAabb(&object);
      continue;
    }
    Body::Impl& b = body->State();
    const bool still = b.IsStatic() || !b.simulated;
    // KeepBox comes last because it relinks the leaf, which should happen only when the poses
    // match.
    if (still && b.boxKnown && SamePose(b.boxPose, object.getWorldTransform()) &&
        SamePose(b.boxMotion, object.getInterpolationWorldTransform()) && KeepBox(object))
      continue;
    updateSingleAabb(&object);
    // A moving body forgets its box: once it is still, the first pass records the poses and later
    // ones can skip it.
    b.boxKnown = still;
    if (still) {
      b.boxPose = object.getWorldTransform();
      b.boxMotion = object.getInterpolationWorldTransform();
    }
  }
}

}  // namespace phys
