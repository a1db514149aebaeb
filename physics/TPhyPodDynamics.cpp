#include <cmath>
#include <cstdint>
#include <string>

#include "render/CosTable.h"
#include "core/DebugLog.h"
#include "core/FrameTime.h"
#include "phys/Body.h"
#include "phys/Values.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyPodShapes.h"
#include "physics/TPhyRaceLink.h"
#include "physics/TPhyRayController.h"

namespace {

constexpr float kKmhPerUnit = 3.6f;

// Whole milliseconds of a clock difference in seconds.
int64_t Milliseconds(float seconds) { return static_cast<int64_t>(seconds * 1000); }

// Steps 1 and 2 of both dynamics: the pod's clock runs on; a frozen pod does nothing else, and
// goes back into the simulation once its time is up. False while frozen or on the step it thaws.
bool RunClock(TPhyPod& pod, bool trace) {
  pod.clock += gFrameTime;
  if (!pod.frozen) return true;
  if (pod.clock - pod.freezeStart > pod.freezeDuration) {
    pod.EnableSimulation(1);
    pod.frozen = 0;
    if (trace) DebugTrace("Stop Freezing");
  }
  return false;
}

// How many rays touch the track, and how the hover body moves in its own axes.
void Measure(TPhyPod& pod) {
  // A copy's rays push nothing, and what they meet is read once a frame: they are cast here.
  for (const auto& ray : pod.rays)
    if (ray && !ray->castEachStep) ray->hitting = ray->CastRay();
  int hits = 0;
  for (const auto& ray : pod.rays)
    if (ray && ray->IsHitting()) ++hits;
  pod.airborne = hits == 0;
  pod.grounded = hits == kPodRayCount;
  if (pod.hoverBody) {
    const phys::Vec3 v =
        phys::InverseRotate(pod.hoverBody->Pose().orientation, pod.hoverBody->LinearVelocity()) * kKmhPerUnit;
    pod.localVelocity[0] = v.x;
    pod.localVelocity[1] = v.y;
    pod.localVelocity[2] = v.z;
    pod.speed = phys::Length(v);
  }
  if (gTPhyRaceLink && pod.entity) gTPhyRaceLink->ClearHitSide(pod.entity);
}

// A pod that keeps scraping a wall spins freely; one that touches it after a quiet spell gets a
// stronger rotation damping about its vertical axis for a while.
void DampScrapes(TPhyPod& pod) {
  TPhyPod::Scrape& s = pod.scrape;
  const TPhyPodParams& r = *pod.current;
  if (!s.active && s.pending) {
    if (Milliseconds(pod.clock - s.lastScrape) > r.ChocFrottiDuration) {
      s.savedDamping = pod.params.AmortissementRotationZ;
      pod.SetRotationDamping(pod.params.AmortissementRotationX, pod.params.AmortissementRotationY, r.ChocNewDampCoef);
      s.active = 1;
      s.start = pod.clock;
    }
    s.pending = 0;
    s.lastScrape = pod.clock;
  }
  if (s.active && Milliseconds(pod.clock - s.start) > r.ChocDuration) {
    s.active = 0;
    pod.SetRotationDamping(pod.params.AmortissementRotationX, pod.params.AmortissementRotationY, s.savedDamping);
  }
}

// Take-off when no ray touches; landing when `landed`; a crash signal lands at once.
int FollowJumpState(TPhyPod& pod, bool landed) {
  int result = 1;
  if (pod.jumpState == 2) {
    result &= pod.SetJumpMode(2);
  } else if (pod.airborne && pod.jumpState != 1) {
    pod.takeOffTime = pod.clock;
    pod.jumpState = 1;
    result &= pod.SetJumpMode(1);
    pod.GetMatrix(&pod.takeOffPose);
  }
  if (landed && pod.jumpState != 0) {
    pod.jumpState = 0;
    result &= pod.SetJumpMode(0);
    // Landing re-applies the record of the shape in force.
    pod.SelectShapeParams(pod.shape);
  }
  return result;
}

// Every second whole second on the track, the hull's pose becomes a place to respawn at.
void StoreRespawnPose(TPhyPod& pod) {
  const auto parity = static_cast<int16_t>(static_cast<int64_t>(pod.clock) % 2);
  if (pod.jumpState == 0 && pod.lastParity != 0 && parity == 0) {
    pod.TPhyObject::GetMatrix(&pod.respawnScratch);
    pod.StoreRespawnMatrix(pod.respawnScratch);
  }
  pod.lastParity = parity;
}

// A pod rising off the inside of a tube, or sinking off its outside, is about to be thrown out.
void WarnOfEjection(TPhyPod& pod) {
  const float vz = pod.localVelocity[2];
  if (std::fabs(vz) <= pod.current->VitesseMaxVerticale || pod.jumpState != 0) return;
  if ((pod.shape == 0 && vz > 0) || (pod.shape == 1 && vz < 0)) {
    PrintPodDebugText("ALARM !! On va etre ejecte !", 430, 80);
    pod.Slow(pod.current->RalentissementMaxVerticale);
  }
}

void FollowTrackShape(TPhyPod& pod, bool tellLeaving) {
  const int32_t s = pod.GetTrackShape();
  if (s == pod.shape) return;
  if (tellLeaving) RaiseShapeLeavingEvent(pod, pod.shape);
  pod.shape = s;
  pod.SelectShapeParams(s);
}

// In the air the pod coasts under a light air brake; staying there too long is a crash.
int CatchLongJumps(TPhyPod& pod) {
  if (!pod.airborne) return 1;
  if (gTPhyRaceLink && pod.entity && gTPhyRaceLink->GetCrashStage(pod.entity) != 0) return 1;
  gfx::V3d velocity;
  pod.GetVelocity(&velocity);
  const float sf = pod.SpeedFactor(velocity.y);
  int result = pod.ApplyCommand(kCommandAccelerate, 0, sf);
  result &= pod.ApplyCommand(kCommandAirBrake, 50, sf);
  if (pod.IsInScriptedMotion()) {
    // Carried along a track event's path (a jumper) the pod is not lost in the air: its time
    // there counts from its release. A crash would put it back before the jump, again and again.
    pod.takeOffTime = pod.clock;
  } else if (pod.clock - pod.takeOffTime > pod.current->JumpTimeMax) {
    pod.takeOffTime = pod.clock;
    pod.SignalCrash(nullptr);
  }
  return result;
}

void EndHitField(TPhyPod& pod) {
  TPhyPod::HitField& field = pod.hitField;
  if (field.duration == 0 || Milliseconds(pod.clock - field.start) <= field.duration) return;
  field.duration = 0;
  pod.SetForceFieldActive(field.name, 0);
  pod.RemoveForceField(field.name);
}

void PrintShapeLine(const TPhyPod& pod) {
  const char* name = ShapeDebugName(pod.shape);
  if (!name) return;
  std::string line = name;
  if (const phys::Body* part = pod.GetHitPart()) line += part->Name();
  PrintPodDebugText(line.c_str(), 400, 60);
}

}  // namespace

int TPhyPod::UpdateDynamics() {
  if (!RunClock(*this, false)) return 0;
  Measure(*this);
  if (IsUnderNetworkControl()) return 0;
  DampScrapes(*this);
  int result = EntityFlags() & kPhyEntityPlayer1 ? ReadPlayer1Controls() : ReadPlayer2Controls();
  LimitBackwardThrust();
  result &= FollowJumpState(*this, grounded != 0);
  StoreRespawnPose(*this);
  WarnOfEjection(*this);
  FollowTrackShape(*this, true);
  if (shape >= 0 && shape <= 2) Redress();
  result &= CatchLongJumps(*this);
  EndHitField(*this);
  if (vibration.active) StepVibration();
  PrintShapeLine(*this);
  return result;
}

int TPhyPod::UpdateDynamicsAI() {
  if (!RunClock(*this, true)) return 0;
  Measure(*this);
  if (IsUnderNetworkControl()) return 0;
  // The AI issues its own commands.
  LimitBackwardThrust();
  // A computer pod lands as soon as one ray touches.
  int result = FollowJumpState(*this, airborne == 0);
  StoreRespawnPose(*this);
  FollowTrackShape(*this, false);
  result &= CatchLongJumps(*this);
  EndHitField(*this);
  return result;
}
