#include <algorithm>
#include <cmath>

#include "netgame/TNetworkManager.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyRaceLink.h"

void TPhyPod::SignalCrash(const gfx::Matrix* pose) {
  if (TNetworkManager::isInitialized() && netController) {
    // The station that drives the pod decides on crashes; here it only goes back to where that
    // station last put it. Before its first state there is nowhere to go back to.
    const float* q = &networkState[6];
    if (q[0] == 0 && q[1] == 0 && q[2] == 0 && q[3] == 0) return;
    gfx::Matrix m;
    MatrixFromQuaternion(q[0], q[1], q[2], q[3], {networkState[0], networkState[1], networkState[2]}, &m);
    SetMatrix(m);
    return;
  }
  // The next step switches back to the track values.
  jumpState = 2;
  if (gTPhyRaceLink && entity) gTPhyRaceLink->NotifyCrash(entity, pose);
}

void TPhyPod::MarkScrape() { scrape.pending = 1; }

float TPhyPod::ShockResponse(const float normal[3], float constant, float angleFactor) {
  const gfx::V3d n = gfx::Normalize({normal[0], normal[1], normal[2]});
  gfx::Matrix pose;
  GetMatrix(&pose);
  const gfx::V3d nose = -pose.up;
  const float cosine = std::clamp(gfx::Dot(n, nose), -1.0f, 1.0f);
  const float angle = std::min(std::acos(cosine) * 57.295776f, 90.0f);
  // Head-on shocks slow the pod most; a grazing one by the constant alone.
  const float r = 90 - angle;
  Slow(r * 0.011111111f * angleFactor + constant);
  return r;
}

void TPhyPod::StoreRespawnMatrix(const gfx::Matrix& matrix) {
  respawnOlder = respawnNewest;
  respawnNewest = matrix;
}

void TPhyPod::GetRespawnMatrix(gfx::Matrix* out) const {
  if (!out) return;
  // A pose stored just before the take-off that led to the crash would put the pod back
  // where it failed: the older one is taken then.
  *out = gfx::Length(takeOffPose.pos - respawnNewest.pos) >= 5 ? respawnNewest : respawnOlder;
}
