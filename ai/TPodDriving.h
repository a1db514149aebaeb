#pragma once
#include <cstdint>
#include <vector>

#include "gfx/Vector.h"

class TEntity;
class TEntityPod;
struct TPathNode;
namespace gfx {
class Frame;
}

// A point of a planned route to a target entity, with the track's up direction there.
struct TWaypoint {
  gfx::V3d position;
  gfx::V3d up;
};

// The bonus groups a computer pod may drive to, each with its best target on the plan.
enum TBonusGroup : int32_t {
  kGroupLife,
  kGroupEnergy,
  kGroupMotorUp,   // motorup and invisibility
  kGroupNoTurn,    // noturn, steal, topspeed and blockmodule
  kGroupCancel,
  kGroupMines,
  kGroupRepulsion,
  kGroupSmoke,
  kBonusGroupCount
};

// What the AI keeps for each pod between frames to drive it: where across the path it wants to
// be, the pods and mines around it, its catch-up settings and the route it follows to a target.
// The wanted lateral offset, the quiet time and the driving value are the pod's own fields.
struct TPodDriving {
  TPathNode* groundNode = nullptr;  // the current node when the pod last was on the ground
  float along = 0;                  // how far the pod is ahead of its path node along the path
  float randomInterval = 0;         // seconds, 6 to 11
  float randomOffset = 0;           // signed random target offset
  int32_t pickRandom = 0;           // a new random offset is due
  TEntityPod* podBehind = nullptr;  // a faster pod close behind
  TEntityPod* podAhead = nullptr;   // a slower pod close ahead, to overtake
  TEntityPod* aheadCandidate = nullptr;  // the nearest pod seen ahead on the plan, slower or not
  TEntity* mineAhead = nullptr;     // the mine on the pod's plan
  int32_t mineFlag = 0;
  int8_t catchUpMode = 0;           // 1 ahead of Player1, -1 behind, 0 next to it
  float catchUpAhead = 0;           // percentages
  float catchUpBehind = 0;
  float turnAhead = 0;              // how much the path turns a few nodes ahead
  gfx::Frame* target = nullptr;     // the frame of the entity the route leads to
  TEntity* targetEntity = nullptr;
  std::vector<TWaypoint> waypoints;
  int32_t currentWaypoint = -1;     // index into waypoints; -1 none
  uint8_t savedPathSide = 0;        // the side of the path line, kept while a route is followed
  float crawlTime = 0;              // seconds crawling on the ground while wanting speed
  float letGoTime = 0;              // seconds left without thrust, to turn away from what holds it
  int32_t letGos = 0;               // let-goes in a row near letGoAt, where the first of them came
  gfx::V3d letGoAt;
  TEntity* bonusTargets[kBonusGroupCount] = {};
  int32_t bonusScores[kBonusGroupCount] = {};

  // Lets go of an entity that is being deleted, wherever it was seen or aimed at, so that no
  // entity made later where it was is taken for it. A route to it ends at the next route step.
  void ForgetEntity(const TEntity& gone);
};
