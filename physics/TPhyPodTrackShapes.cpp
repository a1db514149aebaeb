/*
 * Loads a pod's body, springs, rays, drag, grip and handling from the parameter record that its
 * track shape code picks. Jump modes switch between the ground values and the jump values of that
 * same record, so current has to point at a record before a mode is set. Entering a shape and
 * taking off also send an event to the race camera when the pod is the first player's. Redress
 * uses the tolerances loaded with the record to steer a fast pod back in line with the track.
 */
#include <cmath>
#include <cstdio>

#include "render/CosTable.h"
#include "core/DebugLog.h"
#include "render/TRenderEngine.h"
#include "phys/Body.h"
#include "phys/Values.h"
#include "physics/TPhyController.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyPodShapes.h"
#include "physics/TPhyRaceLink.h"
#include "physics/TPhyRayController.h"

namespace {

constexpr int32_t kNoEvent = -1;
constexpr int32_t kCameraTakeOff = 5;

struct ShapeInfo {
  const char* debugName;
  int32_t enterEvent;
  int32_t leaveEvent;
  bool looping;  // the entering event carries the looping's part number
};

// By code + 1.
constexpr ShapeInfo kShapes[] = {
    {"Route Plate ", 10, kNoEvent, false},       {"Tube Interieur ", 4, 4, false},
    {"Tube Exterieur ", 11, kNoEvent, false},     {"Tube Ouvert ", 4, kNoEvent, false},
    {"Looping Interieur ", 3, 3, true},           {"Looping Inverse ", 9, 9, true},
    {"Looping Exterieur ", 3, 3, true},
};

// Code -1 reads entry 0 (the flat road) and code 5 reads entry 6, the last one; a code outside
// that range gives null.
const ShapeInfo* Shape(int32_t code) { return IsTrackShape(code) ? &kShapes[code + 1] : nullptr; }

void SetSprings(TPhyPod& pod, float stiffness, float damping) {
  for (auto& spring : pod.springs) {
    if (!spring) continue;
    spring->stiffness = stiffness;
    spring->damping = damping;
  }
}

void EnableRays(TPhyPod& pod, int32_t enabled) {
  for (auto& ray : pod.rays)
    if (ray) ray->enabled = enabled;
}

void SetDrag(TPhyPod& pod, float coefficient, float alternative) {
  if (!pod.drag) return;
  pod.drag->coefficient = coefficient;
  pod.drag->alternativeCoefficient = alternative;
}

// The factor beyond the slip speed is not touched here: ApplyRecord sets it, so a jump keeps the
// shape's own value.
void SetGrip(TPhyPod& pod, float factorWithin, float maxSpeed) {
  if (!pod.grip) return;
  pod.grip->factorWithin = factorWithin;
  pod.grip->maxSpeed = maxSpeed;
}

// What differs between a pod on the track and in the air.
struct FlightValues {
  const TPhyHandlingParams& handling;
  int32_t* commandMap;
  int32_t raysEnabled;
  float gripWithin, gripMaxSpeed;
  int32_t coefInAir;
  float coefAccel, coefDecel;
  float mass;
  float springStiffness, springDamping;
};

void ApplyFlightValues(TPhyPod& pod, const FlightValues& v) {
  pod.SetWorking(v.handling);
  pod.commandMap = v.commandMap;
  // Disabled rays still cast, so that the step keeps knowing when the pod lands.
  EnableRays(pod, v.raysEnabled);
  SetGrip(pod, v.gripWithin, v.gripMaxSpeed);
  // These two fields tell which record the drag coefficients came from and whether its jump values
  // are the ones in use, so they change together with SetDrag.
  pod.coefRecord = pod.current;
  pod.coefInAir = v.coefInAir;
  SetDrag(pod, v.coefAccel, v.coefDecel);
  pod.SetMass(v.mass);
  SetSprings(pod, v.springStiffness, v.springDamping);
}

// Reverses TakeOff by reloading the ground values of the current record. The accelerate value that
// TakeOff cleared is not restored.
int BackOnTrack(TPhyPod& pod) {
  const TPhyPodParams& r = *pod.current;
  if (pod.jumpGravity) pod.jumpGravity->enabled = 0;
  ApplyFlightValues(pod, {r.working, pod.groundMap, 1, r.CoeffDeGrip, r.VitesseDeDerapage, 0, r.coefAccel,
                          r.coefDecel, r.object.Masse, r.RessortRaideur, r.RessortAmmortissement});
  return 1;
}

int TakeOff(TPhyPod& pod) {
  const TPhyPodParams& r = *pod.current;
  gfx::V3d direction{pod.jumpGravityDirection[0], pod.jumpGravityDirection[1], pod.jumpGravityDirection[2]};
  // Without a direction of its own the jump pulls toward the pod's underside at this moment: an up
  // vector of (1, 0, 0) gives (-1, 0, 0).
  if (!pod.jumpGravityOwn) {
    gfx::V3d up;
    pod.GetUpVector(&up);
    direction = -up;
  }
  // At unit length the direction leaves the strength to the magnitude alone: (0, -2, 0) pulls no
  // harder than (0, -1, 0).
  direction = gfx::Normalize(direction);
  if (pod.jumpGravity) {
    pod.jumpGravity->direction = {direction.x, direction.y, direction.z};
    pod.jumpGravity->magnitude = pod.jumpGravityMagnitude;
    pod.jumpGravity->enabled = 1;
  }
  pod.SetValue(kPodAccelerate, 0);
  ApplyFlightValues(pod, {r.jump, pod.airMap, 0, r.JumpCoeffDeGrip, r.JumpVitesseDeDerapage, 1, r.JumpCoefAccel,
                          r.JumpCoefDecel, r.JumpMasse, r.JumpRessortRaideur, r.JumpRessortAmmortissement});
  TellRaceCamera(pod, kCameraTakeOff, 0);
  return 1;
}

}  // namespace

// This range has to match the entries of kShapes and the shape records of the pod, since both are
// indexed with code + 1 once it passes.
bool IsTrackShape(int32_t code) { return code >= -1 && code <= 5; }

const char* ShapeDebugName(int32_t code) {
  const ShapeInfo* info = Shape(code);
  return info ? info->debugName : nullptr;
}

void TellRaceCamera(const TPhyPod& pod, int32_t event, float value) {
  if (!(pod.EntityFlags() & kPhyEntityPlayer1)) return;
  SendRaceCameraEvent(event, value);
}

void RaiseShapeEnteringEvent(const TPhyPod& pod, int32_t code) {
  const ShapeInfo* info = Shape(code);
  if (!info) return;
  if (!info->looping) {
    TellRaceCamera(pod, info->enterEvent, 0);
    return;
  }
  // A looping tells the camera which one it is by the number in its part's name.
  const phys::Body* part = pod.GetHitPart();
  // With no hit part there is no looping to name, and the event is dropped rather than sent with
  // 0.
  if (!part) return;
  int number = 0;  // for a part named otherwise
  // A part named "part12_Object" gives 12.
  std::sscanf(part->Name(), "part%d", &number);
  TellRaceCamera(pod, info->enterEvent, float(number));
}

// Leaving sends the value 0, which tells it apart from entering where both use the same event:
// code 3 on "part7" sends event 3 with 7, then event 3 with 0.
void RaiseShapeLeavingEvent(const TPhyPod& pod, int32_t code) {
  const ShapeInfo* info = Shape(code);
  if (info && info->leaveEvent != kNoEvent) TellRaceCamera(pod, info->leaveEvent, 0);
}

void PrintPodDebugText(const char* text, int32_t x, int32_t y) {
  if (gTRenderEngine) gTRenderEngine->PrintText(text, x, y, 0);
}

// Assign the working values through here, so that the factors derived from them are refreshed too.
void TPhyPod::SetWorking(const TPhyHandlingParams& values) {
  working = values;
  UpdateDerivedFactors();
}

int TPhyPod::SelectShapeParams(int32_t code) {
  // The forced record is recognised by its address and stays current whatever shape the pod meets;
  // no camera event is raised either.
  if (current == &records[kPodForcedRecord]) {
    DebugTrace("On ne change pas la dynamique suivant le type de la track car on a forcé le load d'un .INI");
    return 1;
  }
  if (!IsTrackShape(code)) return 1;
  current = &records[code + 1];
  SetWorking(current->working);
  // ApplyRecord loads ground coefficients, hence 0 for the air flag. The command map, the enabled
  // state of the rays and the jump gravity stay as SetJumpMode left them.
  coefRecord = current;
  coefInAir = 0;
  ApplyRecord(current);
  RaiseShapeEnteringEvent(*this, code);
  return 1;
}

// Copies the record's values into the pod and its controllers but leaves current alone, which is
// for the caller to set. A null record changes nothing and returns 0.
int TPhyPod::ApplyRecord(const TPhyPodParams* record) {
  if (!record) return 0;
  SetParams(record->object);
  SetDrag(*this, record->coefAccel, record->coefDecel);
  for (auto& ray : rays) {
    if (!ray) continue;
    // The cast reads its length from the ray's parameters, while the push reads the ray's own
    // copies of the limits, damping and stiffness, so those copies are what must be updated.
    ray->parameters.LongueurRayons = record->ray.LongueurRayons;
    ray->maxAdhesive = record->ray.MaxForceAdhesive;
    ray->maxRepulsive = record->ray.MaxForceRepulsive;
    ray->damping = record->ray.FacteurAmortissement;
    ray->stiffness = record->ray.FacteurRaideur;
  }
  SetGrip(*this, record->CoeffDeGrip, record->VitesseDeDerapage);
  if (grip) grip->factorBeyond = record->CoeffDeDerapage;
  SetSprings(*this, record->RessortRaideur, record->RessortAmmortissement);
  SetWorking(record->working);
  // Kept as a cosine so that Redress can compare without an inverse function: a tolerance of 60
  // degrees is stored as 0.5.
  tubeCos = CosDeg(record->AngleDeToleranceSurTube);
  tubeSpeed = record->VitesseDeToleranceSurTube;
  return 1;
}

// Mode 2 also clears jumpState and returns 0 although it restores the ground values, so 0 does not
// mean that nothing was done.
int TPhyPod::SetJumpMode(int32_t mode) {
  switch (mode) {
    case 0:
      return BackOnTrack(*this);
    case 1:
      return TakeOff(*this);
    case 2:
      jumpState = 0;
      BackOnTrack(*this);
      return 0;
    default:
      return 0;
  }
}

// Only stores the values; TakeOff copies them to the controller, so they must be set before mode
// 1.
void TPhyPod::SetJumpGravity(int32_t own, float magnitude, float x, float y, float z) {
  jumpGravityOwn = own;
  jumpGravityMagnitude = magnitude;
  jumpGravityDirection[0] = own ? x : 0;
  jumpGravityDirection[1] = own ? y : 0;
  jumpGravityDirection[2] = own ? z : 0;
}

int TPhyPod::Redress() {
  float angle = 0;
  if (!gTPhyRaceLink || !entity || !gTPhyRaceLink->GetPathAngle(entity, &angle)) return 0;
  const float c = CosDeg(angle);
  const float s = SinDeg(angle);
  // With a stored cosine of 0.5 this acts between 60 and 120 degrees off the track line, on either
  // side, and only above the tolerated speed.
  if (!(std::fabs(c) < tubeCos && speed > tubeSpeed)) return 1;
  // Steer back toward the track direction, whichever way the pod has turned from it.
  if ((c > 0 && s > 0) || (c < 0 && s < 0)) {
    // Equal signs of cosine and sine pick slot 1, opposite signs slot 2: 75 degrees takes slot 1
    // and 105 takes slot 2, so the choice flips at a right angle to the track.
    ApplyCommand(commandMap[1], 255, 0);
    PrintPodDebugText("Redresse : Left", 430, 100);
  } else {
    ApplyCommand(commandMap[2], 255, 0);
    PrintPodDebugText("Redresse : Right", 430, 100);
  }
  return 1;
}
