#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "core/DebugLog.h"
#include "core/FrameTime.h"
#include "core/Timer.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetSessionHandler.h"

namespace {

constexpr int kMotionMax = 256;
// A longer wait between two states of one pod is a silence of its station, not the frame it took:
// the state is no older for it than its last frame, which the wait cannot tell.
constexpr int32_t kLongestFrameMs = 100;

struct TPending {
  uint8_t player;
  uint64_t missileKey;
  float state[kNetStateValues];
  float delay;
  int32_t arrivedMs;  // on the game's clock
  int32_t frameMs;    // the sender's frame before it, on the game's clock; -1 unknown
};

// When the last state of a pod or missile arrived: the cluster's time, which the delay between
// states is told in, and the game's clock, which the physics runs on.
struct TArrival {
  uint64_t clusterMs;
  int32_t gameMs;
};

using TTarget = std::pair<uint8_t, uint64_t>;  // the player, and the missile's key or 0 for the pod

std::mutex gMotionLock;
TPending gPending[kMotionMax];
int32_t gCount = 0;
bool gBusy = false;
std::map<TTarget, TArrival> gArrivals;

}  // namespace

uint64_t NetClusterTime() {
  if (gNetSessionHandler) {
    const uint64_t t = gNetSessionHandler->link->ClusterTime();
    if (t) return t;
  }
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) + 1;
}

void NetStateToWire(const float s[kNetStateValues], float w[kNetStateValues]) {
  const float wire[kNetStateValues] = {s[0], s[1], s[2], s[9], s[6], s[7], s[8], s[3], s[4], s[5]};
  for (int i = 0; i < kNetStateValues; ++i) w[i] = wire[i];
}

void NetStateFromWire(const float w[kNetStateValues], float s[kNetStateValues]) {
  const float state[kNetStateValues] = {w[0], w[1], w[2], w[7], w[8], w[9], w[4], w[5], w[6], w[3]};
  for (int i = 0; i < kNetStateValues; ++i) s[i] = state[i];
}

uint64_t NetReceiveMotion(uint8_t player, uint64_t missileKey, const float wire[kNetStateValues]) {
  const uint64_t now = NetClusterTime();
  if (player < 1 || player > kNetMaxPlayers) return now;
  for (int i = 0; i < kNetStateValues; ++i)
    if (!std::isfinite(wire[i])) {
      DebugPrintf("player %d: motion state that is not a number dropped", player);
      return now;
    }
  const int32_t gameNow = GetTimeMs();
  std::lock_guard hold(gMotionLock);
  auto [arrival, first] = gArrivals.try_emplace({player, missileKey}, TArrival{now, gameNow});
  const uint64_t since = first ? now : now - arrival->second.clusterMs;
  const int32_t frame = first ? -1 : TimeDiff(gameNow, arrival->second.gameMs);
  arrival->second = {now, gameNow};
  if (gBusy || gCount >= kMotionMax) return now;
  TPending& p = gPending[gCount++];
  p.player = player;
  p.missileKey = missileKey;
  NetStateFromWire(wire, p.state);
  p.delay = static_cast<float>(static_cast<double>(since) * 0.001);
  p.arrivedMs = gameNow;
  p.frameMs = frame >= 0 && frame <= kLongestFrameMs ? frame : -1;
  return now;
}

void NetApplyMotion(void (*apply)(uint8_t, uint64_t, const float*, float, float)) {
  TPending taken[kMotionMax];
  int32_t count;
  {
    std::lock_guard hold(gMotionLock);
    count = gCount;
    for (int32_t i = 0; i < count; ++i) taken[i] = gPending[i];
    gCount = 0;
    gBusy = false;
  }
  // One state per pod or missile, in the order they first arrived.
  int32_t kept[kMotionMax];
  int32_t nkept = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t k = 0;
    while (k < nkept && (taken[kept[k]].player != taken[i].player || taken[kept[k]].missileKey != taken[i].missileKey))
      ++k;
    if (k == nkept) kept[nkept++] = i;
    else if (taken[i].delay > taken[kept[k]].delay) kept[k] = i;
  }
  if (!apply) return;
  const int32_t gameNow = GetTimeMs();
  for (int32_t k = 0; k < nkept; ++k) {
    const TPending& p = taken[kept[k]];
    // The sender sent the state at the start of a frame, as its physics had it when its last
    // frame began: it is as old as the wait since it arrived, the sender's last frame (the wait
    // since the state before it; this station's frame when unknown) and the way, too short to count.
    const float frame = p.frameMs >= 0 ? static_cast<float>(p.frameMs) * 0.001f : gFrameTime;
    apply(p.player, p.missileKey, p.state, p.delay,
          static_cast<float>(TimeDiff(gameNow, p.arrivedMs)) * 0.001f + frame);
  }
}

void NetDiscardMotion() {
  std::lock_guard hold(gMotionLock);
  gCount = 0;
  gBusy = true;
}

void NetClearMotion() {
  std::lock_guard hold(gMotionLock);
  gCount = 0;
  gArrivals.clear();
}
