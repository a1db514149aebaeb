#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "core/DebugLog.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetSessionHandler.h"

namespace {

constexpr int kMotionMax = 256;

struct TPending {
  uint8_t player;
  uint64_t missileKey;
  float state[kNetStateValues];
  float delay;
};

using TTarget = std::pair<uint8_t, uint64_t>;  // the player, and the missile's key or 0 for the pod

std::mutex gLock;
TPending gPending[kMotionMax];
int32_t gCount = 0;
bool gBusy = false;
// When the last state of each pod and missile arrived.
std::map<TTarget, uint64_t> gArrivals;
uint64_t gLastHeard[kNetMaxPlayers] = {};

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
  std::lock_guard hold(gLock);
  if (missileKey == 0) gLastHeard[player - 1] = now;
  auto [arrival, first] = gArrivals.try_emplace({player, missileKey}, now);
  const uint64_t since = first ? now : now - arrival->second;
  arrival->second = now;
  if (gBusy || gCount >= kMotionMax) return now;
  TPending& p = gPending[gCount++];
  p.player = player;
  p.missileKey = missileKey;
  NetStateFromWire(wire, p.state);
  p.delay = static_cast<float>(static_cast<double>(since) * 0.001);
  return now;
}

void NetApplyMotion(void (*apply)(uint8_t, uint64_t, const float*, float)) {
  TPending taken[kMotionMax];
  int32_t count;
  {
    std::lock_guard hold(gLock);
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
  for (int32_t k = 0; k < nkept; ++k) {
    const TPending& p = taken[kept[k]];
    apply(p.player, p.missileKey, p.state, p.delay);
  }
}

void NetDiscardMotion() {
  std::lock_guard hold(gLock);
  gCount = 0;
  gBusy = true;
}

void NetClearMotion() {
  std::lock_guard hold(gLock);
  gCount = 0;
  gArrivals.clear();
}

uint64_t NetLastHeard(uint8_t player) {
  std::lock_guard hold(gLock);
  return player >= 1 && player <= kNetMaxPlayers ? gLastHeard[player - 1] : 0;
}
