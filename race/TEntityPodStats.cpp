// A pod's race statistics and its bonus-point feats: kill and overtaking series, loopings and
// airborne spins, counted each frame and completed at the end of the race.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "ai/TPathNode.h"
#include "core/DebugLog.h"
#include "render/FrameHelpers.h"
#include "frontend/TInterfaceGame.h"
#include "gfx/Clump.h"
#include "physics/TPhyPod.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"

namespace {

constexpr int kRankCount = 8;
// A looping counts once the pod has come this far along the path since it entered it.
constexpr int32_t kLoopingMinProgress = 100;

bool IsLoopingShape(int32_t shape) { return shape >= 3 && shape <= 5; }

// The feat counts when the pod lost at most the track's share of the life it had at its start.
bool KeptLife(float life, float lifeAtStart, float ratio) { return 1.0f - life / lifeAtStart <= ratio; }

// Times as whole percentages of the race time, rounded down; what rounding lost goes to the
// entry `remainderTo` chooses from the percentages.
template <size_t N, class Choose>
void ToPercentages(uint32_t* const (&times)[N], uint32_t raceTime, Choose remainderTo) {
  uint32_t sum = 0;
  for (uint32_t* t : times) sum += *t = static_cast<uint32_t>(uint64_t{*t} * 100 / raceTime);
  *times[remainderTo()] += 100 - sum;
}

// The quarter of a turn the at axis lies in, seen from the take-off axes: 1 ahead and to the
// right, then 2, 3 and 4 going round to the right.
int Quarter(float ahead, float right) {
  if (right > 0) return ahead > 0 ? 1 : 2;
  return ahead > 0 ? 4 : 3;
}

float Dot(const float a[3], const gfx::V3d& b) { return a[0] * b.x + a[1] * b.y + a[2] * b.z; }

}  // namespace

void TEntityPod::ResetStats() {
  // The clocks are the chronometers': only the figures and marks start again.
  TPodRaceStats fresh;
  fresh.overtakingWindowClock = stats.overtakingWindowClock;
  fresh.killWindowClock = stats.killWindowClock;
  fresh.moduleTimeClock = stats.moduleTimeClock;
  fresh.rankClock = stats.rankClock;
  fresh.lifeClock = stats.lifeClock;
  stats = fresh;
}

// A series, looping or jump under way counts for nothing after this.
void TEntityPod::ResetStatMarks() {
  stats.killMark = -1;
  stats.overtakingMark = -1;
  stats.lifeAtLoopingEntry = -1.0f;
  const TPhyPod* body = GetPhyPod();
  stats.previousTrackShape = body ? body->GetTrackShape() : TPodRaceStats{}.previousTrackShape;
  stats.loopingEntryProgress = -1;
  stats.wasAirborne = 0;
  stats.lifeAtTakeOff = -1.0f;
  stats.shieldHitCounter = -1;
  std::fill(std::begin(stats.quarters), std::end(stats.quarters), 0);
}

int32_t TEntityPod::UpdateMaxChrono() {
  stats.longestLife = std::max(stats.longestLife, static_cast<uint32_t>(stats.lifeClock.Elapsed()));
  return 1;
}

namespace {

// Shows the bonus point's icon with its new count when the display follows the pod.
void ShowBonusPoint(const TEntityPod* pod, int point, uint32_t count) {
  if (gTInterfaceGame && gTInterfaceGame->pod == pod)
    gTInterfaceGame->AddBonusNegIcon(gTInterfaceGame->bonusPointIcons[point], static_cast<uint8_t>(count));
}

void UpdateSpeed(TPodRaceStats& s, const TEntityPod& pod) {
  const float v = pod.phyObject ? pod.phyObject->GetSpeed() : 0.0f;
  if (v > s.topSpeed) s.topSpeed = v;
  s.speedSum += v;
  s.frameCount += 1;
  s.averageSpeed = s.speedSum / s.frameCount;
}

// Kills series and overtaking series close when their window has passed or the track switched
// the feat off (a count below 1).
void UpdateKillSeries(TPodRaceStats& s, const TEntityPod& pod) {
  if (s.killMark < 0) return;
  const uint32_t count = gTrack ? gTrack->killBonusCount : 0;
  const uint32_t window = gTrack ? static_cast<uint16_t>(gTrack->killBonusWindow) * 1000u : 0;
  if (count < 1 || static_cast<uint32_t>(s.killWindowClock.Elapsed()) > window) {
    s.killMark = -1;
  } else if (s.kills - static_cast<uint32_t>(s.killMark) >= count) {
    ShowBonusPoint(&pod, kBonusPointKill, ++s.killPoints);
    s.killMark = -1;
  }
}

void UpdateOvertakingSeries(TPodRaceStats& s, const TEntityPod& pod) {
  if (s.overtakingMark <= 0) return;
  const uint32_t count = gTrack ? gTrack->overtakeBonusCount : 0;
  const uint32_t window = gTrack ? gTrack->overtakeBonusWindow * 1000u : 0;
  if (count < 1 || static_cast<uint32_t>(s.overtakingWindowClock.Elapsed()) > window) {
    s.overtakingMark = -1;
  } else if (s.overtakingMark - static_cast<int32_t>(pod.rank) >= static_cast<int64_t>(count)) {
    ShowBonusPoint(&pod, kBonusPointOvertaking, ++s.overtakingPoints);
    s.overtakingMark = -1;
  }
}

float DamageRatio() { return gTrack ? gTrack->loopingSpinDamageRatio : 0.0f; }

void UpdateLooping(TPodRaceStats& s, const TEntityPod& pod, int32_t shape) {
  const int32_t previous = s.previousTrackShape;
  const TPathNode* node = pod.nearestPathNode;
  if (shape != previous && IsLoopingShape(shape)) {
    s.lifeAtLoopingEntry = pod.life;
    if (node) s.loopingEntryProgress = node->progress;
  }
  if (IsLoopingShape(previous) && !IsLoopingShape(shape)) {
    if (s.loopingEntryProgress >= 0 && node && node->progress - s.loopingEntryProgress > kLoopingMinProgress &&
        KeptLife(pod.life, s.lifeAtLoopingEntry, DamageRatio()))
      ShowBonusPoint(&pod, kBonusPointLooping, ++s.loopingPoints);
    s.lifeAtLoopingEntry = -1.0f;
    s.loopingEntryProgress = -1;
  }
  s.previousTrackShape = shape;
}

void CountSpin(TPodRaceStats& s, const TEntityPod& pod) {
  if (KeptLife(pod.life, s.lifeAtTakeOff, DamageRatio())) ShowBonusPoint(&pod, kBonusPointSpin, ++s.spinPoints);
}

void ClearQuarters(TPodRaceStats& s, std::initializer_list<int> quarters) {
  for (int q : quarters) s.quarters[q - 1] = 0;
}

// Marks the quarter the at axis lies in; a whole turn in the air is a spin.
void PassQuarter(TPodRaceStats& s, const TEntityPod& pod, int q) {
  const int32_t* in = s.quarters;
  s.quarters[q - 1] = 1;
  bool turn = false;
  switch (q) {
    case 1:
      turn = in[1] && in[2] && in[3];
      if (!turn) ClearQuarters(s, {2, 3, 4});
      break;
    case 4:
      turn = in[0] && in[1] && in[2];
      if (!turn) ClearQuarters(s, {1, 2, 3});
      break;
    case 2:
      if (in[0]) ClearQuarters(s, {3, 4});
      break;
    default:
      if (in[3]) ClearQuarters(s, {1, 2});
      break;
  }
  if (!turn) return;
  // A second turn in the same jump is measured from the same take-off life.
  CountSpin(s, pod);
  ClearQuarters(s, {1, 2, 3, 4});
}

void UpdateSpin(TPodRaceStats& s, const TEntityPod& pod, int32_t airborne) {
  gfx::Frame* frame = pod.clump ? pod.clump->GetFrame() : nullptr;
  const gfx::Matrix* m = frame ? FrameGetWorldMatrix(frame) : nullptr;
  if (!s.wasAirborne && airborne) {
    if (!m) {
      DebugPrintf("Error in TEntityPod::UpdateStatPerFrame(): Cannot get the ltm matrix for the pod '%s' !",
                  pod.name.c_str());
      airborne = 0;
    } else {
      s.takeOffAt[0] = m->at.x, s.takeOffAt[1] = m->at.y, s.takeOffAt[2] = m->at.z;
      s.takeOffRight[0] = m->right.x, s.takeOffRight[1] = m->right.y, s.takeOffRight[2] = m->right.z;
      ClearQuarters(s, {1, 2, 3, 4});
      s.lifeAtTakeOff = pod.life;
    }
  }
  if (airborne && m) PassQuarter(s, pod, Quarter(Dot(s.takeOffAt, m->at), Dot(s.takeOffRight, m->at)));
  if (s.wasAirborne && !airborne) {
    // Landing after more than half a turn, either way round, counts.
    const int32_t* q = s.quarters;
    if ((q[0] && q[1] && q[2]) || (q[3] && q[2] && q[1])) CountSpin(s, pod);
    ClearQuarters(s, {1, 2, 3, 4});
    s.lifeAtTakeOff = -1.0f;
  }
  s.wasAirborne = airborne;
}

}  // namespace

void TEntityPod::UpdateStatPerFrame() {
  UpdateSpeed(stats, *this);
  UpdateKillSeries(stats, *this);
  UpdateOvertakingSeries(stats, *this);
  const TPhyPod* body = GetPhyPod();
  UpdateLooping(stats, *this, body ? body->GetTrackShape() : stats.previousTrackShape);
  UpdateSpin(stats, *this, body ? body->airborne : 0);
}

void TEntityPod::UpdateStatAtEnd() {
  stats.raceTime = static_cast<uint32_t>(raceClock.Elapsed());
  if (stats.raceTime == 0) stats.raceTime = 1;

  if (rank >= 1 && rank <= kRankCount) {
    stats.timeOnRank[rank - 1] += static_cast<uint32_t>(stats.rankClock.Elapsed());
  } else {
    DebugPrintf("ERROR in TEntityPod::UpdateStatAtEnd(): The rank '%d' is out of range [1, 8] !", rank);
  }
  uint32_t* const ranks[kRankCount] = {&stats.timeOnRank[0], &stats.timeOnRank[1], &stats.timeOnRank[2],
                                       &stats.timeOnRank[3], &stats.timeOnRank[4], &stats.timeOnRank[5],
                                       &stats.timeOnRank[6], &stats.timeOnRank[7]};
  ToPercentages(ranks, stats.raceTime, [&] {
    return std::max_element(std::begin(stats.timeOnRank), std::end(stats.timeOnRank)) - std::begin(stats.timeOnRank);
  });

  uint32_t* const byModule[kModuleSlotCount] = {&stats.timeInAttack, &stats.timeInDefence, &stats.timeInSpeed};
  if (activeModule >= 0 && activeModule < kModuleSlotCount)
    *byModule[activeModule] += static_cast<uint32_t>(stats.moduleTimeClock.Elapsed());
  uint32_t* const modulesInOrder[3] = {&stats.timeInAttack, &stats.timeInSpeed, &stats.timeInDefence};
  ToPercentages(modulesInOrder, stats.raceTime, [&] {
    const uint32_t a = stats.timeInAttack, s = stats.timeInSpeed, d = stats.timeInDefence;
    if (a != 0 && a > s && a > d) return 0;
    if (s != 0 && s > d) return 1;
    return 2;
  });

  if (dead) return;
  ComputeRating();
  UpdateMaxChrono();
}

int32_t TEntityPod::ComputeRating() {
  if (!gTInterfaceGame) return 0;
  const uint32_t limit = gTInterfaceGame->totalLimitTime;
  const uint32_t calibrate = gTInterfaceGame->calibrateTime;
  const int64_t left = limit == 0 ? 0 : std::max<int64_t>(0, int64_t{limit} - stats.raceTime);
  // A pod without a maximum life has no share of it to keep.
  const int64_t lifePercent = maxLife > 0 ? static_cast<int64_t>(life * 100 / maxLife) : 0;
  const int64_t timePercent = calibrate <= left ? 100 : left * 100 / calibrate;
  stats.rating = static_cast<int32_t>(std::clamp<int64_t>((lifePercent + timePercent) / 2, 0, 100));
  return 1;
}
