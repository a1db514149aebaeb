/*
 * Gathers what a pod can sense along its plan (pathList) and packs it into one TBrainInputs for
 * its brain. IaPerceive drives it: it counts the stock, looks for mines and neighbouring pods,
 * picks a bonus target per group, measures the turn ahead and then fills the inputs. The helpers
 * also leave results in pod->driving, and IaApplyBrainOutput later reads the bonus targets and the
 * pod ahead from there. Distances are mostly counted in plan entries rather than in world units.
 */
#include <algorithm>
#include <cmath>

#include "ai/AiDriving.h"
#include "ai/PodBrain.h"
#include "ai/TPathNode.h"
#include "ai/TPodAI.h"
#include "render/FrameHelpers.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "physics/TPhyMissile.h"
#include "physics/TPhyPod.h"
#include "race/TEntityBonus.h"
#include "race/TEntityManager.h"
#include "race/TEntityMissile.h"
#include "race/TEntityPod.h"
#include "race/TEntityTrigger.h"
#include "race/TTrack.h"

namespace {

// Steps on the plan become a closeness out of 100 (10 a step, times this, in double precision so
// that 3 steps make 24); from kFar on a pod counts as far.
constexpr double kClosenessFactor = 0.8333333;
// Ahead, entry 9 gives 74 and is still near while entry 10 gives 83 and is far. Behind, at 10 a
// step, step 7 is the last near one.
constexpr int32_t kFar = 80;
constexpr int32_t kBehindSteps = 10;
// Bonuses nearer than this plan entry (from 1) are too close to drive to.
constexpr int32_t kFirstBonusEntry = 4;

// One flag per group of kinds that the brain treats alike. The grouping matches BonusGroup below
// and the kinds in the use rules of IaApplyBrainOutput, so a kind that moves to another group has
// to move in all three places. Life and energy bonuses set no flag.
struct Stock {
  bool noTurn = false, motorUp = false, mines = false, smoke = false, repulsion = false, cancel = false;
};

int32_t BonusType(const TEntity* bonus) { return static_cast<const TEntityBonus*>(bonus)->type; }

Stock CountStock(const TEntityPod* pod) {
  Stock s;
  // bonusStockIndex is the last slot to look at, not a count, so a negative index means an empty
  // stock. Slots within the range may still be null.
  for (int32_t i = 0; i <= pod->bonusStockIndex && i < kBonusStockSize; ++i) {
    if (!pod->bonusStock[i]) continue;
    switch (BonusType(pod->bonusStock[i])) {
      case kBonusNoTurn:
      case kBonusSteal:
      case kBonusTopSpeed:
      case kBonusBlockModule: s.noTurn = true; break;
      case kBonusMotorUp:
      case kBonusInvisibility: s.motorUp = true; break;
      case kBonusMines: s.mines = true; break;
      case kBonusSmoke: s.smoke = true; break;
      case kBonusRepulsion: s.repulsion = true; break;
      case kBonusCancel: s.cancel = true; break;
      default: break;
    }
  }
  return s;
}

int32_t BonusGroup(int32_t type) {
  switch (type) {
    case kBonusLife: return kGroupLife;
    case kBonusEnergy: return kGroupEnergy;
    case kBonusMotorUp:
    case kBonusInvisibility: return kGroupMotorUp;
    case kBonusNoTurn:
    case kBonusSteal:
    case kBonusTopSpeed:
    case kBonusBlockModule: return kGroupNoTurn;
    case kBonusCancel: return kGroupCancel;
    case kBonusMines: return kGroupMines;
    case kBonusRepulsion: return kGroupRepulsion;
    case kBonusSmoke: return kGroupSmoke;
    default: return -1;
  }
}

// The entry (from 1) of the plan holding node, counted from entry first (from 0); 0 when none.
int32_t PlanEntryOf(const TEntityPod* pod, const TPathNode* node, int32_t first) {
  // index counts from the front of the plan, entry only from first on: a node at index 3 is entry
  // 4 when first is 0 and entry 3 when first is 1.
  int32_t index = 0, entry = 0;
  for (auto* n = pod->pathList.head; n; n = n->next, ++index) {
    if (index < first) continue;
    ++entry;
    if (n->value == node) return entry;
  }
  return 0;
}

float Speed(const TEntityPod* pod) {
  const TPhyPod* body = pod->GetPhyPod();
  return body ? body->speed : 0;
}

// Both numbers grow with distance, closenessAhead too in spite of its name: a pod at entry 1 gives
// 8, one at entry 5 gives 41.
struct Neighbours {
  int32_t closenessAhead = 0;  // 0 when no pod is seen ahead
  int32_t distanceBehind = 0;  // 0 when none is seen behind
};

// The pods before and behind this one on its plan, and whether Player1 is next to it.
Neighbours FindNeighbours(TEntityPod* pod) {
  TPodDriving& d = pod->driving;
  TEntityPod* ahead = nullptr;
  TEntityPod* behind = nullptr;
  Neighbours seen;
  TPathNode* current = pod->nearestPathNode;
  for (auto* n = gTEntityManager->pods.head; n; n = n->next) {
    auto* other = static_cast<TEntityPod*>(n->value);
    if (other == pod || !other->visible || other->dead || !other->nearestPathNode) continue;
    const bool sameNode = other->nearestPathNode == current;
    // When both pods share a nearest node, along decides: a pod level with this one or farther
    // along is searched from the front of the plan. Otherwise the search starts at index 1, so
    // that a pod lagging on the plan's first node is not taken for one ahead.
    const int32_t entry = PlanEntryOf(pod, other->nearestPathNode, sameNode && d.along <= other->driving.along ? 0 : 1);
    bool found = false;
    if (entry > 0) {
      ahead = other;
      seen.closenessAhead = std::min(100, static_cast<int32_t>(entry * 10 * kClosenessFactor));
      found = true;
    }
    TPathNode* node = current;
    for (int32_t i = 1; node && i <= kBehindSteps; ++i) {
      // The walk back starts on the current node, so a pod there that is not farther along is
      // behind at distance 10. Beyond that it follows the first predecessor of each node, up to
      // ten nodes in all.
      if (node == other->nearestPathNode && !(node == current && other->driving.along > d.along)) {
        behind = other;
        seen.distanceBehind = i * 10;
        found = true;
        break;
      }
      node = node->predecessors.head ? node->predecessors.head->value : nullptr;
    }
    // Overrides the 1 or -1 that IaPerceive set from the ranks just before, so this search has to
    // run after that.
    if (found && gTEntityManager->player1 == other) d.catchUpMode = 0;
  }
  // The candidate is kept whatever its distance or speed, since the attack module aims at it.
  // podAhead and podBehind are stricter: a pod newly enters them only when the gap is closing, but
  // one already held stays while it is near, so small speed changes do not make it flicker.
  d.aheadCandidate = ahead;
  const bool aheadNear = ahead && seen.closenessAhead < kFar;
  d.podAhead = aheadNear && (ahead == d.podAhead || Speed(ahead) < Speed(pod)) ? ahead : nullptr;
  const bool behindNear = behind && seen.distanceBehind < kFar;
  d.podBehind = behindNear && (behind == d.podBehind || Speed(pod) < Speed(behind)) ? behind : nullptr;
  if (!ahead) seen.closenessAhead = 0;
  if (!behind) seen.distanceBehind = 0;
  return seen;
}

// The bonuses on the plan far enough ahead to drive to: per group the one of smallest score.
void FindBonusTargets(TEntityPod* pod) {
  TPodDriving& d = pod->driving;
  // Cleared before any early return, so an airborne pod or one without a plan ends up with no
  // targets and scores of 0.
  std::fill(std::begin(d.bonusTargets), std::end(d.bonusTargets), nullptr);
  std::fill(std::begin(d.bonusScores), std::end(d.bonusScores), 0);
  const TPhyPod* body = pod->GetPhyPod();
  if (!body || body->airborne || pod->pathList.count == 0) return;
  for (auto* n = gTEntityManager->bonuses.head; n; n = n->next) {
    TEntity* bonus = n->value;
    if (!bonus->visible || !bonus->nearestPathNode) continue;
    // Entry 0 means the bonus is not on the plan, so this one comparison drops those as well as
    // entries 1 to 3.
    if (PlanEntryOf(pod, bonus->nearestPathNode, 0) < kFirstBonusEntry) continue;
    const int32_t group = BonusGroup(BonusType(bonus));
    if (group < 0) continue;
    const int32_t score = IaBonusScore(pod, bonus);
    if (d.bonusScores[group] == 0 || score < d.bonusScores[group]) {
      d.bonusTargets[group] = bonus;
      d.bonusScores[group] = score;
    }
  }
}

bool InsideAny(const TList<TEntity*>& zones, TEntityPod* pod) {
  for (auto* n = zones.head; n; n = n->next)
    if (static_cast<TEntityTrigger*>(n->value)->IsEntityIn(pod, 0)) return true;
  return false;
}

// Truncates, so 50 of 80 gives 62. A maximum of 0 or less gives 0 instead of a division by zero.
int32_t Percent(float value, float maximum) {
  return maximum > 0 ? static_cast<int32_t>(value / maximum * 100) : 0;
}

int32_t RaceProgress(const TEntityPod* pod) {
  const float race = static_cast<float>(gTrack->lapLength) * static_cast<float>(gTrack->lapCount);
  // Without a race length there is nothing to divide by, and the middle value stands in. Otherwise
  // a ranking key of 1500 over 3 laps of 1000 gives 50.
  if (race == 0) return 50;
  return static_cast<int32_t>(std::clamp(static_cast<float>(pod->rankingKey) / race * 100, 0.0f, 100.0f));
}

// Translates the pod's module numbers into the brain's; any module other than speed or defence is
// reported as attack.
int32_t ModuleCode(const TEntityPod* pod) {
  if (pod->activeModule == kModuleSpeed) return kBrainModuleSpeed;
  if (pod->activeModule == kModuleDefence) return kBrainModuleDefence;
  return kBrainModuleAttack;
}

}  // namespace

// The result counts from 1 so that 0 can mean none; UseStocked takes it as the number of bonuses
// to use from the front.
int32_t FindStockedBonus(const TEntityPod* pod, int32_t kind) {
  for (int32_t i = 0; i <= pod->bonusStockIndex && i < kBonusStockSize; ++i)
    if (pod->bonusStock[i] && BonusType(pod->bonusStock[i]) == kind) return i + 1;
  return 0;
}

int32_t IaBonusScore(const TEntityPod* pod, const TEntity* bonus) {
  gfx::Frame* podFrame = pod->clump ? pod->clump->GetFrame() : nullptr;
  gfx::Frame* bonusFrame = bonus->clump ? bonus->clump->GetFrame() : nullptr;
  if (!podFrame || !bonusFrame) return 0;
  const float l = std::fabs(bonus->pathDistance);
  float angle = std::fabs(FrameGetHeadingAngle(podFrame, bonusFrame)) * 0.5555556f;
  if (l < 15) angle *= 0.5f;
  // Up to 20 from the path only the angle costs; beyond that distance weighs in too. At distance
  // 30 with a scaled angle of 20 the cost is 25 + 30 = 55 and the score 45. The cap of 99 keeps
  // the score at 1 or more, which leaves 0 for a missing frame or an empty group.
  const float cost = std::min(l > 20 ? (l - 20) * 2.5f + angle * 1.5f : angle, 99.0f);
  return static_cast<int32_t>(100 - cost);
}

float IaTurnAhead(const TEntityPod* pod, int32_t k) {
  TPathNode* current = pod->nearestPathNode;
  // Plan node k + 1 needs k + 2 entries. A shorter plan gives 0, the same answer as a straight
  // path.
  if (!current || pod->pathList.count < k + 2) return 0;
  const gfx::V3d p = current->Position();
  const gfx::Matrix m = PathMatrix(p, PlanNode(pod, 1)->Position(), p + NodeUp(current));
  const gfx::V3d node = PlanNode(pod, k + 1)->Position();
  gfx::V3d local;
  MatrixTransformPoint(&local, &node, nullptr, &m);
  return local.x;
}

// How far a mine lies off the path line at its node, and on which side: a mine's offset taken
// as positive whatever its side would send a pod steering away from it onto it.
void MeasureMineOffset(TEntity* mine) {
  const TPathNode* node = mine->nearestPathNode;
  // These values stand when the node has no successor, as there is then no path direction to
  // measure against. The caller has already checked that the mine has a nearest node.
  mine->pathDistance = 0;
  mine->pathSide = 2;
  if (!node->successors.head) return;
  const gfx::V3d p = node->Position();
  const gfx::Matrix m = PathMatrix(p, node->successors.head->value->Position(), p + NodeUp(node));
  gfx::V3d local;
  MatrixTransformPoint(&local, &mine->position[0], nullptr, &m);
  mine->pathDistance = std::fabs(local.x);
  mine->pathSide = local.x < 0 ? 1 : 2;
}

// The first laid mine of the race whose node is on the pod's plan. A pod that no longer has one
// on its plan stops avoiding the last one it saw.
void FindMineAhead(TEntityPod* pod) {
  TPodDriving& d = pod->driving;
  for (auto* n = gTEntityManager->missiles.head; n; n = n->next) {
    auto* missile = static_cast<TEntityMissile*>(n->value);
    const TPhyMissile* body = missile->GetPhyMissile();
    if (!body || !body->IsMine() || body->state == kMissileIdle || !missile->visible || !missile->nearestPathNode)
      continue;
    if (PlanEntryOf(pod, missile->nearestPathNode, 0) == 0) continue;
    MeasureMineOffset(missile);
    // The flag is raised only when the mine changes; for the same mine it keeps whatever value it
    // has had since.
    if (d.mineAhead != missile) {
      d.mineAhead = missile;
      d.mineFlag = 1;
    }
    return;
  }
  d.mineAhead = nullptr;
  d.mineFlag = 0;
}

void IaPerceive(TEntityPod* pod) {
  if (!pod->brain || !gTEntityManager || !gTrack) return;
  TPodDriving& d = pod->driving;
  const Stock stock = CountStock(pod);
  // Must come before FindNeighbours, which resets the mode to 0 when Player1 is next to the pod. A
  // smaller rank number than Player1's gives 1, an equal or larger one -1.
  if (const TEntity* player = gTEntityManager->player1)
    d.catchUpMode = pod->rank < static_cast<const TEntityPod*>(player)->rank ? 1 : -1;
  Neighbours seen;
  if (pod->pathList.count > 0) {
    FindMineAhead(pod);
    seen = FindNeighbours(pod);
  }
  FindBonusTargets(pod);
  d.turnAhead = IaTurnAhead(pod, 5);

  TBrainInputs in;
  in.life = Percent(pod->life, pod->maxLife);
  in.energy = Percent(pod->energy, pod->maxEnergy);
  in.energyBonusScore = d.bonusScores[kGroupEnergy];
  in.lifeBonusScore = d.bonusScores[kGroupLife];
  in.closenessAhead = seen.closenessAhead;
  in.distanceBehind = seen.distanceBehind;
  in.progress = RaceProgress(pod);
  in.rank = pod->rank;
  in.podCount = gTrack->podCount;
  in.turnAhead = d.turnAhead;
  in.inSmokeZone = InsideAny(gTrack->smokeZones, pod);
  in.inMineZone = InsideAny(gTrack->mineZones, pod);
  in.motorUpScore = d.bonusScores[kGroupMotorUp];
  in.noTurnScore = d.bonusScores[kGroupNoTurn];
  in.holdsMotorUp = stock.motorUp;
  in.holdsNoTurn = stock.noTurn;
  in.minesScore = d.bonusScores[kGroupMines];
  in.repulsionScore = d.bonusScores[kGroupRepulsion];
  in.smokeScore = d.bonusScores[kGroupSmoke];
  in.cancelScore = d.bonusScores[kGroupCancel];
  in.holdsMines = stock.mines;
  in.holdsRepulsion = stock.repulsion;
  in.holdsSmoke = stock.smoke;
  in.holdsCancel = stock.cancel;
  in.currentModule = ModuleCode(pod);
  in.suffersMalus = pod->malus.bonus != nullptr;
  pod->brain->SetInputs(in);
}
