#include "ai/AiRoute.h"

#include <cmath>

#include "ai/AiDriving.h"
#include "ai/TPathNode.h"
#include "core/DebugLog.h"
#include "render/FrameHelpers.h"
#include "render/TRenderEngine.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Quat.h"
#include "gfx/World.h"
#include "race/TEntityPod.h"

namespace {

using gfx::Matrix;
using gfx::V3d;

// Route points are looked at from this high above the track.
constexpr float kRaise = 5;
// How far down a route point looks for the ground.
constexpr float kGroundProbe = 50;
// Targets nearer than this many plan entries are driven to along the path itself.
constexpr int32_t kMinRouteEntries = 5;

struct GroundHit {
  bool hit = false;
  float fraction = 10000;
  V3d normal;
};

// Keeps the nearest triangle the line meets.
bool IaRouteHitCallback(GroundHit& nearest, const gfx::WorldLineHit& hit) {
  if (hit.fraction < nearest.fraction) {
    nearest.hit = true;
    nearest.fraction = hit.fraction;
    nearest.normal = hit.triangle.normal;
  }
  return true;
}

gfx::World* TrackWorld() { return gTRenderEngine ? gTRenderEngine->trackWorld : nullptr; }

bool LineBlocked(V3d from, V3d to) {
  gfx::World* world = TrackWorld();
  if (!world) return false;
  bool blocked = false;
  world->ForAllLineIntersections(from, to, [&](const gfx::WorldLineHit&) {
    blocked = true;
    return false;
  });
  return blocked;
}

GroundHit FindGround(V3d from, V3d to) {
  GroundHit nearest;
  if (gfx::World* world = TrackWorld())
    world->ForAllLineIntersections(from, to, [&](const gfx::WorldLineHit& hit) { return IaRouteHitCallback(nearest, hit); });
  return nearest;
}

void ClearRoute(TPodDriving& d) {
  d.waypoints.clear();
  d.currentWaypoint = -1;
}

// Back to the path: on the side the pod left it, at the distance it is now (at most 10).
void EndRoute(TEntityPod* pod) {
  TPodDriving& d = pod->driving;
  pod->pathSide = d.savedPathSide;
  ClearRoute(d);
  d.target = nullptr;
  d.targetEntity = nullptr;
  float offset = std::fmin(pod->pathDistance, 10.0f);
  if (pod->pathSide == 1) offset = -offset;
  d.randomOffset = offset;
  pod->pathOffset = offset;
  pod->pathSecond = 10;
}

}  // namespace

bool IsPastWaypoint(V3d point, V3d a, V3d b) { return gfx::Dot(point - a, b - a) >= 0; }

int IaGoToEntity(TEntityPod* pod, TEntity* entity) {
  // A route in progress keeps its entity: the route ends when that one is gone.
  if (!pod || !entity || pod->driving.target) return 0;
  pod->driving.targetEntity = entity;
  return IaPlanRoute(pod, entity->clump ? entity->clump->GetFrame() : nullptr);
}

int IaPlanRoute(TEntityPod* pod, gfx::Frame* target) {
  TPodDriving& d = pod->driving;
  if (d.target || !target) return 0;
  ClearRoute(d);
  const Matrix& targetMatrix = *FrameGetWorldMatrix(target);
  const V3d goal = targetMatrix.pos;

  // The plan entry nearest to the target.
  int32_t n = 0;
  float nearest = 1e8f;
  std::vector<TPathNode*> plan;
  for (auto* e = pod->pathList.head; e; e = e->next) {
    const float squared = gfx::LengthSquared(e->value->Position() - goal);
    if (squared < nearest) {
      nearest = squared;
      n = static_cast<int32_t>(plan.size());
    }
    plan.push_back(e->value);
  }
  if (n < kMinRouteEntries) return 0;
  const int32_t s = std::max(n - static_cast<int32_t>(std::sqrt(nearest) * 0.25f) - 1, 0);

  // Along the path up to s, then over the ground toward the target.
  const V3d raisedGoal = goal + targetMatrix.at * kRaise;
  Matrix start, end;
  for (int32_t i = 0; i < n; ++i) {
    if (i <= s) {
      TPathNode* node = plan[i];
      d.waypoints.push_back({node->Position(), NodeUp(node)});
      if (i < s) continue;
      const V3d raised = node->Position() + NodeUp(node) * kRaise;
      if (LineBlocked(raised, raisedGoal)) return 0;
      PodMatrix(pod, &start);
      start.pos = raised;
      if (node->successors.head) MatrixLookAt(&start, raised + (node->successors.head->value->Position() - node->Position()));
      end = targetMatrix;
      end.pos = raisedGoal;
      continue;
    }
    const Matrix m = gfx::MatrixSlerp(start, end, static_cast<float>(i - s) / static_cast<float>(n - s));
    const V3d probeEnd = m.pos - gfx::Normalize(m.at) * kGroundProbe;
    const GroundHit ground = FindGround(m.pos, probeEnd);
    if (!ground.hit) {
      ClearRoute(d);
      DebugTrace("%s: pas de chemin possible pour aller à la destination", pod->name.c_str());
      return 0;
    }
    d.waypoints.push_back({m.pos + (probeEnd - m.pos) * ground.fraction, ground.normal});
  }
  const V3d last = d.waypoints.back().position;
  d.waypoints.push_back({goal, targetMatrix.at});
  d.waypoints.push_back({goal + (goal - last), targetMatrix.at});
  d.target = target;
  d.savedPathSide = pod->pathSide;
  d.currentWaypoint = 0;
  return 1;
}

void IaUpdateRoute(TEntityPod* pod) {
  TPodDriving& d = pod->driving;
  if (!d.target) {
    d.targetEntity = nullptr;
    return;
  }
  // A picked-up bonus is hidden: nothing is left to drive to.
  if (d.targetEntity && !d.targetEntity->visible) d.currentWaypoint = -1;
  const V3d position = PodPosition(pod);
  while (d.currentWaypoint >= 0) {
    const size_t next = static_cast<size_t>(d.currentWaypoint) + 1;
    if (next + 1 >= d.waypoints.size()) {
      d.currentWaypoint = -1;
    } else if (IsPastWaypoint(position, d.waypoints[next].position, d.waypoints[next + 1].position)) {
      d.currentWaypoint = static_cast<int32_t>(next);
    } else {
      break;
    }
  }
  if (d.currentWaypoint < 0) EndRoute(pod);
}
