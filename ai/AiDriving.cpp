#include "ai/AiDriving.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ai/AiRoute.h"
#include "ai/AiServices.h"
#include "ai/PodBrain.h"
#include "ai/TPathNode.h"
#include "ai/TPodAI.h"
#include "core/DebugLog.h"
#include "render/FrameHelpers.h"
#include "core/FrameTime.h"
#include "core/SaturatedCast.h"
#include "render/TRenderEngine.h"
#include "frontend/TInterfaceGame.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Random.h"
#include "input/TInputPC.h"
#include "physics/TPhyPod.h"
#include "race/TEntityPod.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"

TBrainTurn gBrainTurn;

namespace {

using gfx::Matrix;
using gfx::V3d;

// Beyond this the pod is off its path line, and a route's side is measured afresh.
constexpr float kNearPathLine = 6;
// The lateral distances at which a pod makes room: for a mine, for the player behind, for the pod ahead.
constexpr float kMineRoom = 5, kPlayerRoom = 5, kOvertakeRoom = 4;
constexpr float kProbeAngle = 45;
// The first seconds of a race every computer pod aims at this speed.
constexpr int32_t kStartBoostMs = 6000;
constexpr int32_t kStartBoostSpeed = 500;
// A pod crawling below this speed (km/h) for longer than a gate that opens in turn keeps it
// waiting (seconds) is held by what it pushes against; it then lets go of the thrust a while.
// A pod pushing nose-on into a wall still slides along it at some 15 km/h.
constexpr float kCrawlSpeed = 20;
constexpr float kCrawlSeconds = 3;
constexpr float kLetGoSeconds = 1;
// A pod whose second let-go comes within this distance (units) of its first is held for good
// (a pillar it cannot turn away from, a corner off the road): it crashes, and the crash puts it
// back on its path.
constexpr float kHeldRadius = 8;
constexpr int32_t kLetGosBeforeCrash = 2;
// Player 1 takes over a computer-driven pod with any of these controls.
constexpr int32_t kOverrideControls[] = {2, 3, 6, 28};

bool Respawning(const TEntityPod* pod) { return pod->crashStage != kCrashRacing; }

bool Airborne(const TPhyPod* body) { return body && body->airborne; }

// The signed offset of a pod from its path line: negative on side 1.
float SignedOffset(const TEntity* entity) {
  return entity->pathSide == 1 ? -entity->pathDistance : entity->pathDistance;
}

void MoveToward(float& value, float target, float rate) {
  const float step = rate * gFrameTime;
  value = value < target ? std::min(value + step, target) : std::max(value - step, target);
}

// Moves the wanted offset away from another offset, to the negative side when they are equal.
void MoveAwayFrom(TEntityPod* pod, float other, float rate) {
  const float step = rate * gFrameTime;
  pod->pathOffset += pod->pathOffset > other ? step : -step;
}

float SegmentTolerance(const TPathNode* node) {
  return node && node->segment ? static_cast<float>(node->segment->tolerance) : 0;
}

void SetCommands(TPhyPod* body, std::initializer_list<int32_t> codes, int16_t value) {
  for (int32_t code : codes) body->ApplyCommand(code, value, 0);
}

void ReleaseSteering(TPhyPod* body) {
  SetCommands(body, {kCommandStrafeRight, kCommandSideBrakeRight, kCommandStrafeLeft, kCommandSideBrakeLeft}, 0);
}

// A pod the AI does not drive only gets slowed down once it is through or crashed.
void SlowDownPlayer(TEntityPod* pod, TPhyPod* body) {
  if (!pod->finished && !Respawning(pod)) return;
  ReleaseSteering(body);
  if (body->speed > 80) {
    body->ApplyCommand(kCommandAccelerate, 0, 0);
    body->ApplyCommand(kCommandAirBrake, 50, 0);
  } else {
    body->ApplyCommand(kCommandAccelerate, 5, 0);
    body->ApplyCommand(kCommandAirBrake, 0, 0);
  }
  body->UpdateDynamicsAI();
}

// Where across the path the pod wants to be: away from a mine, in the way of the player
// behind, beside the pod ahead, or drifting at random within the lane.
void ChooseLateralOffset(TEntityPod* pod) {
  TPodDriving& d = pod->driving;
  const float own = SignedOffset(pod);
  bool drift = true;
  if (d.mineFlag && d.mineAhead) {
    const float mine = SignedOffset(d.mineAhead);
    if (std::fabs(pod->pathOffset - mine) < kMineRoom) {
      MoveAwayFrom(pod, mine, 15);
      pod->pathSecond = 0;
    }
  } else {
    if (d.podBehind && (d.podBehind->flags & kEntityPlayer1)) {
      const float behind = SignedOffset(d.podBehind);
      if (std::fabs(own - behind) < kPlayerRoom) {
        IaMoveWantedOffset(pod, behind, 4);
        pod->pathSecond = 0;
        drift = false;
      }
    } else if (d.podAhead) {
      const float ahead = SignedOffset(d.podAhead);
      if (std::fabs(pod->pathOffset - ahead) < kOvertakeRoom) {
        MoveAwayFrom(pod, ahead, 4);
        pod->pathSecond = 0;
        drift = false;
      }
    }
    if (drift) {
      if (pod->pathSecond > 3) {
        if (d.pickRandom) {
          d.pickRandom = 0;
          d.randomInterval = 6 + static_cast<float>(gfx::Random() % 6);
          const int32_t tolerance = static_cast<int32_t>(SegmentTolerance(pod->nearestPathNode));
          d.randomOffset = tolerance > 0 ? static_cast<float>(gfx::Random() % tolerance) : 0;
          if (gfx::Random() & 1) d.randomOffset = -d.randomOffset;
          pod->pathSecond = 0;
        } else if (pod->pathSecond > d.randomInterval) {
          d.pickRandom = 1;
        }
      }
      IaMoveWantedOffset(pod, d.randomOffset, 4);
    }
    if (d.target) {
      IaMoveRandomOffset(pod, 0, 10);
      pod->pathSecond = 10;
    }
    const float tolerance = SegmentTolerance(pod->nearestPathNode);
    if (pod->nearestPathNode && pod->nearestPathNode->segment && d.randomOffset != 0 &&
        std::fabs(d.randomOffset) > tolerance) {
      d.randomOffset = std::copysign(tolerance, d.randomOffset);
      pod->pathSecond = 10;
    }
    // Branches ahead: keep to the middle so as not to miss the chosen way.
    for (auto* n = pod->pathList.head; n; n = n->next) {
      if (n->value->successors.count > 1) {
        IaMoveRandomOffset(pod, 0, 10);
        pod->pathSecond = 5;
      }
    }
  }
  if (gTGameMode && gTGameMode->modeCode == 3) {
    d.randomOffset = 0;
    pod->pathOffset = 0;
  }
}

// The two probes ahead: a wall on one side turns the steering away from it. Gives the probe
// code, and the direction to steer along when a single probe set it.
int32_t AvoidObstacles(TEntityPod* pod, TPhyPod* body, V3d* steer) {
  float distance = 0, value = 0;
  int32_t code = body->ProbeObstacles(gDeplacementSettings.distanceDetectCol, kProbeAngle, &distance, &value);
  if (value == 0) code = 0;
  if (code == 3 && body->speed < 50) {
    IaMoveRandomOffset(pod, 0, 15);
    pod->pathSecond = 5;
  } else if (code == 1 || code == 2) {
    Matrix m;
    PodMatrix(pod, &m);
    const float angle = code == 1 ? std::fabs(value) : -std::fabs(value);
    *steer = gfx::TransformVector(gfx::TransformVector({0, -5, 0}, gfx::RotationMatrix({0, 0, 1}, angle)), m);
    IaMoveRandomOffset(pod, 0, 15);
    pod->pathSecond = 5;
  }
  return code;
}

int32_t WantedSpeed(const TEntityPod* pod) {
  const float v = pod->nearestPathNode ? pod->nearestPathNode->value : 0;
  const TPodDriving& d = pod->driving;
  float factor = pod->aiDriving;
  if (d.catchUpMode == 1) factor -= d.catchUpAhead;
  if (d.catchUpMode == -1) factor += d.catchUpBehind;
  // The wanted speed is a 16-bit figure, which a script's extreme driving level saturates.
  int32_t wanted = SaturatedCast<int16_t>(v * (1 + factor / 100));
  if (pod->raceClock.Elapsed() < kStartBoostMs) wanted = kStartBoostSpeed;
  return std::max(wanted, 0);
}

void PrintDebugTexts(const TEntityPod* pod, int32_t wanted, int32_t code) {
  if (!gTRenderEngine || !gTInterfaceGame || gTInterfaceGame->pod != pod) return;
  const TPodDriving& d = pod->driving;
  char text[160];
  const auto print = [&](int32_t y) { gTRenderEngine->PrintText(text, 400, y, 1); };
  std::snprintf(text, sizeof text, "vitesse souhait\xE9    %d", wanted);
  print(200);
  std::snprintf(text, sizeof text, "eloignement_lateral %f", pod->pathOffset);
  print(210);
  std::snprintf(text, sizeof text, "eloignement_random  %f", d.randomOffset);
  print(220);
  std::snprintf(text, sizeof text, "time sans event     %f", pod->pathSecond);
  print(230);
  std::snprintf(text, sizeof text, "obstacle %d", code);
  print(240);
  std::snprintf(text, sizeof text, "mine devant  %d", d.mineFlag && d.mineAhead ? 1 : 0);
  print(300);
  std::snprintf(text, sizeof text, "gener player %d", d.podBehind && (d.podBehind->flags & kEntityPlayer1) ? 1 : 0);
  print(310);
  std::snprintf(text, sizeof text, "doubler pod  %d", d.podAhead ? 1 : 0);
  print(320);
  if (d.targetEntity) {
    std::snprintf(text, sizeof text, "cible %s", d.targetEntity->name.c_str());
  } else {
    std::snprintf(text, sizeof text, "pas de cible ");
  }
  print(330);
}

// Player 1 steering a pod that the AI drives for them: the AI lets go of the pod.
bool PlayerOverrides(TEntityPod* pod, TPhyPod* body) {
  if (!(pod->flags & kEntityPlayer1) || pod->finished || !gTInput) return false;
  if (std::none_of(std::begin(kOverrideControls), std::end(kOverrideControls),
                   [](int32_t c) { return gTInput->GetControl(c) != 0; }))
    return false;
  if (body->motionHull && body->motionHover) {
    body->motionHull->active = 0;
    body->motionHover->active = 0;
  }
  return true;
}

// The point the pod steers at: ahead on its path (or route), shifted by its wanted offset. A
// direction the obstacle probes set is kept. False when the plan is too short to steer by.
bool AimDirection(TEntityPod* pod, bool keep, V3d* direction) {
  const TPodDriving& d = pod->driving;
  TPathNode* second = PlanNode(pod, 1);
  TPathNode* third = PlanNode(pod, 2);
  if (!second) {
    DebugTrace("Pas de nextchemin GetNext() pour %s", pod->name.c_str());
    return false;
  }
  if (!third) {
    DebugTrace("Pas de nextchemin GetNext() GetNext() pour %s", pod->name.c_str());
    return false;
  }
  if (keep) return true;
  Matrix aim;
  if (d.target) {
    const TWaypoint& current = d.waypoints[d.currentWaypoint];
    const TWaypoint& next = d.waypoints[d.currentWaypoint + 1];
    const TWaypoint& after = d.waypoints[d.currentWaypoint + 2];
    aim = PathMatrix(next.position, after.position, next.position + current.up);
  } else {
    aim = PathMatrix(second->Position(), third->Position(), second->Position() + NodeUp(second));
  }
  const V3d point = gfx::TransformPoint({pod->pathOffset, 0, std::max(d.along, 0.5f) + 8}, aim);
  *direction = point - PodPosition(pod);
  return true;
}

// How fast the pod may turn toward its aim, degrees per second.
float TurnRate(const TPhyPod* body, int32_t code) {
  if (Airborne(body)) return 80;
  if (code != 0) return 250;
  if (body->speed < 80) return 380;
  if (body->speed < 200) return 200;
  return 150;
}

void Throttle(TPhyPod* body, int32_t wanted) {
  const float s = body->speed, w = static_cast<float>(wanted);
  if (Airborne(body)) {
    body->ApplyCommand(kCommandAccelerate, 255, 0);
    body->ApplyCommand(kCommandAirBrake, 0, 0);
  } else if (s < w) {
    body->ApplyCommand(kCommandAirBrake, 0, 0);
    body->ApplyCommand(kCommandAccelerate, static_cast<int16_t>(std::min(255.0f, (w - s) * 10)), 0);
  } else {
    body->ApplyCommand(kCommandAccelerate, 0, 0);
    body->ApplyCommand(kCommandAirBrake, static_cast<int16_t>(s - w > 30 ? std::min(60.0f, s - w) : 0), 0);
  }
}

// A pod pushing its nose into a wall or a block cannot turn away from it: its own thrust holds
// the nose there, stronger than the steering's turn, and a block it pins cannot slide off. So
// a pod that has crawled for a while lets go of the thrust until the steering has turned it; one
// that this does not free crashes. This let-go is this program's own addition to the driving rules.
bool LetGoToTurn(TEntityPod* pod, TPhyPod* body, int32_t wanted) {
  TPodDriving& d = pod->driving;
  // Through or crashed it only brakes, and a respawned pod starts from rest anew.
  if (pod->finished || Respawning(pod)) {
    d.crawlTime = d.letGoTime = 0;
    d.letGos = 0;
    return false;
  }
  if (d.letGoTime <= 0) {
    const bool crawling = !Airborne(body) && body->speed < kCrawlSpeed && static_cast<float>(wanted) > kCrawlSpeed;
    d.crawlTime = crawling ? d.crawlTime + gFrameTime : 0;
    if (d.crawlTime < kCrawlSeconds) return false;
    d.crawlTime = 0;
    V3d at;
    body->GetPosition(&at);
    if (d.letGos > 0 && gfx::Length(at - d.letGoAt) < kHeldRadius) {
      ++d.letGos;
    } else {
      d.letGos = 1;
      d.letGoAt = at;
    }
    if (d.letGos >= kLetGosBeforeCrash) {
      d.letGos = 0;
      body->SignalCrash(nullptr);
      return false;
    }
    d.letGoTime = kLetGoSeconds;
  }
  d.letGoTime -= gFrameTime;
  return true;
}

// The brain of the pod whose turn it is thinks: it perceives, runs its networks and acts.
void Think(TEntityPod* pod) {
  if (!pod->brain || !(pod->flags & kEntityComputer) || pod->finished || Respawning(pod)) return;
  IaPerceive(pod);
  pod->brain->Update();
  IaApplyBrainOutput(pod);
}

}  // namespace

bool NextBrainTurn(int32_t podCount) {
  TBrainTurn& t = gBrainTurn;
  if (++t.counter > podCount) {
    t.counter = 1;
    if (++t.turn > podCount) t.turn = 1;
  }
  return t.counter == t.turn;
}

bool PodMatrix(const TEntityPod* pod, Matrix* out) {
  if (pod->clump && pod->clump->GetFrame()) {
    *out = *FrameGetWorldMatrix(pod->clump->GetFrame());
    return true;
  }
  const TPhyPod* body = pod->GetPhyPod();
  return body && body->GetMatrix(out);
}

V3d PodPosition(const TEntityPod* pod) {
  Matrix m;
  return PodMatrix(pod, &m) ? m.pos : pod->position[0];
}

V3d NodeUp(const TPathNode* node) { return {node->offset[0], node->offset[1], node->offset[2]}; }

bool PodForwardMatrix(const TEntityPod* pod, Matrix* out) {
  if (!PodMatrix(pod, out)) return false;
  const V3d at = out->at;
  out->at = -out->up;
  out->up = at;
  return true;
}

Matrix PathMatrix(V3d position, V3d aim, V3d upPoint) {
  Matrix m = gfx::IdentityMatrix();
  m.pos = position;
  MatrixLookAt(&m, aim);
  MatrixPointUpAt(&m, upPoint);
  MatrixLookAt(&m, aim);
  return m;
}

TPathNode* PlanNode(const TEntityPod* pod, int32_t index) {
  auto* n = pod->pathList.head;
  for (int32_t i = 0; n && i < index; ++i) n = n->next;
  return n ? n->value : nullptr;
}

void IaMoveWantedOffset(TEntityPod* pod, float target, float rate) { MoveToward(pod->pathOffset, target, rate); }

void IaMoveRandomOffset(TEntityPod* pod, float target, float rate) {
  MoveToward(pod->driving.randomOffset, target, rate);
}

void IaFollowPath(TEntityPod* pod) {
  TPodDriving& d = pod->driving;
  Matrix path;
  if (d.target) {
    if (d.currentWaypoint < 0 || d.currentWaypoint + 1 >= static_cast<int32_t>(d.waypoints.size())) return;
    const TWaypoint& current = d.waypoints[d.currentWaypoint];
    path = PathMatrix(current.position, d.waypoints[d.currentWaypoint + 1].position, current.position + current.up);
  } else {
    TPathNode* node = pod->nearestPathNode;
    if (!node || pod->pathList.count == 0) {
      DebugPrintf("Pas de nextchemin pour %s", pod->name.c_str());
      return;
    }
    if (pod->pathList.count == 1) {
      DebugPrintf("Pas de nextchemin GetNext() pour %s", pod->name.c_str());
      return;
    }
    // With only two entries the second one is the way on.
    TPathNode* aim = PlanNode(pod, pod->pathList.count == 2 ? 1 : 2);
    path = PathMatrix(node->Position(), aim->Position(), node->Position() + NodeUp(node));
  }
  const V3d position = PodPosition(pod);
  V3d local;
  MatrixTransformPoint(&local, &position, nullptr, &path);
  d.along = local.z;
  pod->pathDistance = std::sqrt(local.x * local.x + local.y * local.y);
  Matrix forward;
  if (PodForwardMatrix(pod, &forward)) pod->pathAngle = MatrixGetHeadingAngle(&path, &forward);
  if (pod->pathDistance < kNearPathLine || pod->pathSide == 0) pod->pathSide = local.x > 0 ? 2 : 1;

  // On a route, the side of the path line is still kept for the way back to it.
  TPathNode* node = pod->nearestPathNode;
  TPathNode* next = PlanNode(pod, 1);
  if (!d.target || !node || !next) return;
  const Matrix line = PathMatrix(node->Position(), next->Position(), node->Position() + NodeUp(node));
  MatrixTransformPoint(&local, &position, nullptr, &line);
  pod->pathDistance = std::sqrt(local.x * local.x + local.y * local.y);
  if (pod->pathDistance < kNearPathLine || pod->pathSide == 0) d.savedPathSide = local.x > 0 ? 2 : 1;
}

void IaDrive(TEntityPod* pod) {
  TPhyPod* body = pod->GetPhyPod();
  if (!body) return;
  TPodDriving& d = pod->driving;
  if (!Airborne(body) && !Respawning(pod)) d.groundNode = pod->nearestPathNode;
  if (!(pod->flags & kEntityComputer)) {
    SlowDownPlayer(pod, body);
    return;
  }
  pod->pathSecond += gFrameTime;
  ChooseLateralOffset(pod);
  V3d steer;
  const int32_t code = AvoidObstacles(pod, body, &steer);
  const int32_t wanted = WantedSpeed(pod);
  PrintDebugTexts(pod, wanted, code);
  if (PlayerOverrides(pod, body)) return;

  const bool lettingGo = LetGoToTurn(pod, body, wanted);
  V3d direction = steer;
  // A pod held for seconds turns toward its way on: the probes' turn away from the wall has not
  // freed it, and along a wall met nose-on it may point back down the track.
  const bool probeSteers = (code == 1 || code == 2) && !lettingGo;
  if (pod->nearestPathNode && AimDirection(pod, probeSteers, &direction) && body->noTurnCount <= 0) {
    const float dir[3] = {direction.x, direction.y, direction.z};
    TPhyPod::RotateTowards(pod, dir, TurnRate(body, code) * gFrameTime);
  }
  // The steering commands are let go before the throttle: releasing the side brakes writes the
  // brake inputs, which would undo the throttle's air brake.
  ReleaseSteering(body);
  Throttle(body, wanted);
  if (lettingGo) {
    body->ApplyCommand(kCommandAccelerate, 0, 0);
    body->ApplyCommand(kCommandAirBrake, 0, 0);
  }
  if (pod->finished || Respawning(pod)) {
    body->ApplyCommand(kCommandAccelerate, 0, 0);
    body->ApplyCommand(kCommandAirBrake, 150, 0);
  }
  body->UpdateDynamicsAI();
}

void UpdatePodDriving(TEntity* entity) {
  if (!entity || entity->kind != kEntityPod) return;
  auto* pod = static_cast<TEntityPod*>(entity);
  if (NextBrainTurn(gTrack ? gTrack->podCount : 0)) Think(pod);
  // The brain's bonus may have deleted the pod.
  if (pod->deleted) return;
  IaUpdateRoute(pod);
  IaFollowPath(pod);
  IaDrive(pod);
}
