// A missile fired by another station's pod: it follows the states that station sends, its own
// thrust, grip, flight gravity, drag and rays silenced.
#include <cmath>

#include "core/DebugLog.h"
#include "phys/Body.h"
#include "phys/Values.h"
#include "physics/TPhyController.h"
#include "physics/TPhyMissile.h"
#include "physics/TPhyNetController.h"
#include "physics/TPhyRayController.h"

namespace {
constexpr int kNetworkStateSize = 11;  // position 3, velocity 3, orientation 4, time stamp
}

int TPhyMissile::StartNetworkControl(float time) {
  for (phys::ControlValue* value : {accelerate, strafeLeft, strafeRight})
    if (value) value->Set(0);
  propulsion->enabled = 0;
  force->enabled = 0;
  drag->enabled = 0;
  EnableRays(0);
  phys::Body& body = *parts.front();
  if (!network) {
    SetRotationDamping(1, 1, 1);
    SetElasticity(0.6f);
    SetFriction(0);
    SetTranslationDamping(1);
    network = std::make_unique<TPhyNetController>(body, TPhyNetController::SettingsFor(body));
  }
  const phys::Transform pose = body.StepPose();
  network->SetTarget(pose.position, body.LinearVelocity(), pose.orientation, time);
  network->active = 1;
  return 1;
}

int TPhyMissile::StopNetworkControl() {
  drag->enabled = 1;
  propulsion->enabled = 1;
  EnableRays(1);
  if (network) network->active = 0;
  return 1;
}

int TPhyMissile::ApplyNetworkState(const float* s) {
  if (!network || network->active != 1 || !s) return 0;
  // A state that is not made of numbers would carry the missile off to nowhere.
  for (int i = 0; i < kNetworkStateSize; ++i)
    if (!std::isfinite(s[i])) {
      DebugPrintf("TPhyMissile::ApplyNetworkState: refused a state with a value that is not a number (%s)",
                  params.name);
      return 0;
    }
  network->SetTarget({s[0], s[1], s[2]}, {s[3], s[4], s[5]}, {s[6], s[7], s[8], s[9]}, s[10]);
  return 1;
}
