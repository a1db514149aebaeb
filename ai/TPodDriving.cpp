/*
 * Clears a pod's pointers to one entity by comparing addresses; losing the route target also
 * resets the waypoint index to none.
 */
#include "ai/TPodDriving.h"

#include "race/TEntityPod.h"

void TPodDriving::ForgetEntity(const TEntity& gone) {
  for (TEntityPod** pod : {&podAhead, &podBehind, &aheadCandidate})
    if (*pod == &gone) *pod = nullptr;
  if (mineAhead == &gone) mineAhead = nullptr;
  for (TEntity*& bonus : bonusTargets)
    if (bonus == &gone) bonus = nullptr;
  if (targetEntity == &gone) {
    targetEntity = nullptr;
    currentWaypoint = -1;
  }
}
