// How a pod is steered: command codes into control values, the command maps, and the players'
// controls read from the control table.
#include <algorithm>
#include <cmath>

#include "input/TInputPC.h"
#include "physics/TPhyController.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyRaceLink.h"

namespace {

// Turns control readings of 0 to 255 into the control values that steer the pod. A player's slots
// pass through commandMap, which decides the command each one issues, and ApplyCommand scales the
// value and hands it to the thrust, strafe, brake or pitch step. Those steps keep press and
// release marks between calls, so a release has to arrive as a command of value 0. The order of
// issue matters as well: thrust uses the drag coefficient that the pitch commands choose, and the
// air brake writes the same two values as the side brakes.
constexpr float kValueScale = 0.003921569f;  // 1 / 255
constexpr float kTurnSpeedScale = 0.0771605f;  // 1 / 12.96

// Control-table numbers of the eight command slots, for each local player.
constexpr int32_t kPlayer1Controls[kCommandCount] = {6, 2, 3, 4, 5, 28, 0, 1};
constexpr int32_t kPlayer2Controls[kCommandCount] = {45, 40, 41, 43, 44, 42, 38, 39};

constexpr int32_t kGroundMap[kCommandCount] = {0, 1, 2, 3, 4, 5, 6, 7};
// In the air the strafe and side-brake slots trade places: slot 1 issues command 3 and slot 3
// issues command 1.
constexpr int32_t kAirMap[kCommandCount] = {0, 3, 4, 1, 2, 5, 6, 7};
constexpr int32_t kGroundMapInverted[kCommandCount] = {0, 2, 1, 4, 3, 5, 6, 7};
// Both exchanges combined: slot 1 issues command 4 and slot 3 issues command 2.
constexpr int32_t kAirMapInverted[kCommandCount] = {0, 4, 3, 2, 1, 5, 6, 7};

// Without an input system each control reads as released.
uint16_t Control(int32_t n) { return gTInput ? gTInput->GetControl(n) : 0; }

// Elapsed pod time in whole milliseconds.
int32_t ElapsedMs(float now, float since) { return static_cast<int32_t>((now - since) * 1000.0f); }

}  // namespace

float TPhyPod::SpeedFactor(float velocityY) const {
  // The factor is 1 at rest and the same forwards as backwards. At 129.6 km/h the scaled speed is
  // 10, so a FacteurDeVitesse of 0.1 gives 1 / (10 * 0.1 + 1) = 0.5.
  return 1.0f / (std::fabs(velocityY * kTurnSpeedScale) * working.FacteurDeVitesse + 1.0f);
}

int TPhyPod::ApplyCommand(int32_t code, int16_t value, float speedFactor) {
  if (code < 0 || code >= kCommandCount) return 0;
  const float v = value * kValueScale;
  if (speedFactor == 0) speedFactor = SpeedFactor(localVelocity[1]);
  switch (code) {
    case kCommandAccelerate:
      ApplyAccelerate(v);
      break;
    case kCommandStrafeLeft:
    case kCommandStrafeRight:
      ApplyStrafe(code, v, speedFactor);
      break;
    case kCommandSideBrakeLeft:
    case kCommandSideBrakeRight:
      ApplySideBrake(code, v);
      break;
    case kCommandAirBrake: {
      const float brake = v * (moduleBrake + bonusBrake + working.AerofreinCoef);
      SetValue(kPodBrakeLeft, brake);
      SetValue(kPodBrakeRight, brake);
      break;
    }
    // The range check above leaves only up and down here, the two codes ApplyPitch can tell apart.
    default:
      ApplyPitch(code, v);
      break;
  }
  return 1;
}

void TPhyPod::ApplyAccelerate(float v) {
  // This also overrides a thrust that ReadPlayerControls has set to 0.
  if (topSpeedCount > 0) v = 1;
  const float maxSpeed = temporarySpeed + bonusSpeed + moduleSpeed + working.VitesseMax;
  // The drag grows with the square of the speed by the same coefficient: full thrust holds maxSpeed.
  const float c = jumpState == 1 ? current->JumpCoefAccel : drag->coefficient;
  SetValue(kPodAccelerate, c * maxSpeed * maxSpeed * v);
  // The cast drops the fraction, so only full thrust sets useSum to 1; a value of 254 already
  // gives 0.
  drag->useSum = static_cast<int32_t>(v);
  if (v != 0) grip->Latch();
  else grip->Unlatch();
}

void TPhyPod::ApplyStrafe(int32_t code, float v, float speedFactor) {
  const bool left = code == kCommandStrafeLeft;
  int32_t& held = left ? commands.leftHeld : commands.rightHeld;
  float& turnStart = left ? leftTurnStart : rightTurnStart;
  // The damage pulls are added further down, so they still act while turning is barred.
  if (noTurnCount > 0) v = 0;
  // The start time is taken only on the first call of a press; taking it on each call would hold
  // the ramp at its beginning.
  if (!held && v != 0) {
    held = 1;
    turnStart = clock;
  }
  if (v == 0) held = 0;
  // With FacteurMax 0.4, turnSlope 0.003 and TempsMax 200, the ramp is 0.7 after 100 ms. A
  // released key leaves it at 1, so a damage pull alone acts without a ramp.
  const int32_t t = ElapsedMs(clock, turnStart);
  float ramp = 1;
  // The turn starts at FacteurMax of its strength and reaches full strength after TempsMax ms.
  if (held == 1 && t < working.TempsMax) ramp = t * turnSlope + working.FacteurMax;

  const bool onTrack = jumpState != 1;
  // The cap keeps key and pull together within one full key press: 0.8 plus 0.5 counts as 1.
  const float bank = std::min(v + (onTrack ? (left ? pullLeft : pullRight) : 0.0f), 1.0f);
  const float down = bank * working.StrafeBasculeCoef * 0.5f;
  SetValue(left ? kPodStrafeLeftDown : kPodStrafeRightDown, down);
  SetValue(left ? kPodStrafeLeftDown2 : kPodStrafeRightDown2, down);
  const float turn = std::min(v + (onTrack ? (left ? turnPullLeft : turnPullRight) : 0.0f), 1.0f);
  SetValue(left ? kPodStrafeLeftTurn : kPodStrafeRightTurn, turn * working.StrafeTourneCoef * ramp * speedFactor);
}

void TPhyPod::ApplySideBrake(int32_t code, float v) {
  const bool left = code == kCommandSideBrakeLeft;
  float& peak = left ? commands.leftPeak : commands.rightPeak;
  int32_t& released = left ? commands.leftReleased : commands.rightReleased;
  float& releaseTime = left ? commands.leftReleaseTime : commands.rightReleaseTime;
  float e = noTurnCount > 0 ? 0.0f : v;
  // The peak only rises here, and a new press inside the release window keeps the old one: 0.3
  // after 1.0 leaves it at 1.0.
  if (noTurnCount == 0 && e != 0) {
    peak = std::max(peak, e);
    released = 0;
  }
  if (released == 0 && e == 0) {
    released = 1;
    releaseTime = clock;
  }
  // With a peak of 1, AerofreinCoteFacteur 0.5, AerofreinCoteTemps 300 and invSideBrakeTime 1/300,
  // the swing starts at 1, crosses 0 at 200 ms and nears -0.5 at 300 ms.
  const int32_t t = ElapsedMs(clock, releaseTime);
  // After a release the brake swings back from the peak through 0 to -AerofreinCoteFacteur x peak.
  if (speed > current->StopTurnMaxSpeed && released == 1 && t < working.AerofreinCoteTemps)
    e = peak * (1.0f - (working.AerofreinCoteFacteur + 1.0f) * t * invSideBrakeTime);
  if (released == 1 && t > working.AerofreinCoteTemps) peak = 0;
  // Slow pods brake sideways with a part of the strength only.
  if (speed < current->StopTurnMaxSpeed)
    e *= current->StopTurnMaxCoef + speed * (1.0f - current->StopTurnMaxCoef) * invStopTurnSpeed;
  // For a slow pod e is already reduced: StopTurnMaxCoef 0.4, invStopTurnSpeed 1/100 and a speed
  // of 50 give 0.4 + 50 * 0.6 / 100 = 0.7.
  SetValue(left ? kPodBrakeLeft : kPodBrakeRight, e * (bonusSideBrake + moduleSideBrake + working.AerofreinCoteCoef));
}

void TPhyPod::ApplyPitch(int32_t code, float v) {
  // An unchanged value returns before anything is written, so the pitch inputs keep what other
  // steps, such as the vibration, added to them.
  if (v == lastCommandValues[code]) return;
  const bool up = code == kCommandUp;
  if (v != 0) {
    drag->coefficient = CoefBlock(up ? 2 : 4);
    drag->alternativeCoefficient = CoefBlock(up ? 3 : 5);
  }
  const float pitch = v * (up ? working.HautCoef : working.BasCoef);
  SetValue(up ? kPodUpBack : kPodDownBack, pitch);
  SetValue(up ? kPodUpHead : kPodDownHead, pitch);
  lastCommandValues[code] = v;
}

int TPhyPod::ReadPlayer1Controls() { return ReadPlayerControls(kPlayer1Controls); }

int TPhyPod::ReadPlayer2Controls() { return ReadPlayerControls(kPlayer2Controls); }

int TPhyPod::ReadPlayerControls(const int32_t controls[kCommandCount]) {
  // One factor serves the whole reading, so both strafes are scaled by the same speed.
  const float sf = SpeedFactor(localVelocity[1]);
  int result = 1;
  auto issue = [&](int32_t slot, uint16_t value) {
    result &= ApplyCommand(commandMap[slot], static_cast<int16_t>(value), sf);
  };
  const uint16_t up = Control(controls[kCommandUp]);
  const uint16_t down = Control(controls[kCommandDown]);
  issue(kCommandUp, up);
  issue(kCommandDown, down);
  issue(kCommandSideBrakeLeft, Control(controls[kCommandSideBrakeLeft]));
  issue(kCommandSideBrakeRight, Control(controls[kCommandSideBrakeRight]));
  issue(kCommandStrafeRight, Control(controls[kCommandStrafeRight]));
  issue(kCommandStrafeLeft, Control(controls[kCommandStrafeLeft]));
  // The plain coefficients return when neither pitch key is held.
  if (up == 0 && down == 0) {
    // This has to happen before the thrust is issued, because on the track ApplyAccelerate
    // computes with drag->coefficient.
    drag->coefficient = CoefBlock(0);
    drag->alternativeCoefficient = CoefBlock(1);
  }
  const uint16_t airBrake = Control(controls[kCommandAirBrake]);
  // Issuing a 0 here would wipe the side brakes just set, as both write kPodBrakeLeft and
  // kPodBrakeRight.
  if (airBrake != 0) issue(kCommandAirBrake, airBrake);
  uint16_t thrust = Control(controls[kCommandAccelerate]);
  if ((airBrake != 0 && speed < current->VitesseDeBloquageDAccel) ||
      (entity && gTPhyRaceLink && gTPhyRaceLink->IsWrongWayBlocked(entity)))
    thrust = 0;
  // The thrust is issued even at 0, so that useSum and the grip follow the release.
  issue(kCommandAccelerate, thrust);
  return result;
}

void TPhyPod::SetInvertedCommands(int32_t on) {
  // commandMap points at one of these two arrays, so overwriting them in place takes effect at the
  // next reading.
  std::copy_n(on ? kGroundMapInverted : kGroundMap, kCommandCount, groundMap);
  std::copy_n(on ? kAirMapInverted : kAirMap, kCommandCount, airMap);
}

int TPhyPod::LimitBackwardThrust() {
  const float left = GetValue(kPodReactLeft), right = GetValue(kPodReactRight);
  if (left >= 0 && right >= 0) return 1;
  // Only a pod moving tail first has its backward push held back.
  if (localVelocity[1] <= 0) return 1;
  // With thrust 10, no strafe and both brakes at 30, each side stands at -20; thrust becomes 20
  // and the brakes 0, which turns the push forward. Both differences were read beforehand because
  // they follow these inputs.
  SetValue(kPodAccelerate, -std::min(left, right));
  SetValue(kPodBrakeLeft, 0);
  SetValue(kPodBrakeRight, 0);
  return 1;
}
