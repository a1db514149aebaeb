/*
 * Moves the game camera after its target, one step per call of Update. A step copies the target's
 * matrix into followFrame, places the camera from the current configuration, pulls it in front of
 * walls, writes the position to the kit frame, turns it, sets the lens effect and steps the turbo
 * zoom. Later stages read what earlier ones left, so their order matters; zoom and damping change
 * last and act on the next step. View and event pick a record, which CopyRecord makes current.
 */
#include "sfx/TCamera.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/DebugLog.h"
#include "render/CameraFocal.h"
#include "render/FrameHelpers.h"
#include "core/FrameTime.h"
#include "core/GameState.h"
#include "render/TextureHelpers.h"
#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Random.h"
#include "gfx/World.h"
#include "physics/TPhyPod.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "script/TScriptObject.h"
#include "sfx/SfxRenderCallbacks.h"
#include "sfx/TSFXObject.h"

float TCamera::previousDistance = 0;
float TCamera::distanceBefore = 0;

namespace {

constexpr int8_t kStateRaceOver = 15;
constexpr float kWallClearance = 0.1f;
constexpr float kBaseZoom = 1.2f;
constexpr float kNoHit = 10000.0f;

// Camera event codes with an effect of their own.
enum : int32_t {
  kEventShake = 1,
  kEventShape = 2,
  kEventTurboReset = 6,
  kEventTurboOn = 7,
  kEventTurboOff = 8,
  kEventIgnored = 9,
  kEventDefault = 10,
};

gfx::V3d Rotate(const gfx::Matrix& m, gfx::V3d v) { return m.right * v.x + m.up * v.y + m.at * v.z; }
gfx::V3d Transform(const gfx::Matrix& m, gfx::V3d v) { return m.pos + Rotate(m, v); }

gfx::Frame* ClumpFrame(const TEntity* entity) {
  return entity && entity->clump ? entity->clump->GetFrame() : nullptr;
}

float TargetPitch(const TEntity* entity) {
  TPhyObject* body = entity ? entity->phyObject : nullptr;
  return body && body->IsPod() ? static_cast<const TPhyPod*>(body)->GetPitchAngle() : 0.0f;
}

}  // namespace

int32_t gPlayerCameraView = 1;

TCamera::TCamera(gfx::World* inWorld, gfx::Raster* raster, gfx::Raster* zRaster) : world(inWorld) {
  view = gPlayerCameraView;
  // The render engine frees the cameras it keeps through the calls that come with them.
  InstallSfxRenderCallbacks();
  camera = gfx::Camera::Create();
  frame = gfx::Frame::Create();
  followFrame = gfx::Frame::Create();
  if (!camera || !frame || !followFrame) {
    DebugPrintf("ERROR in TCamera::TCamera(): Cannot create the camera !");
    Destroy();
    return;
  }
  camera->SetFrame(frame);
  camera->raster = raster;
  camera->zRaster = zRaster;
  camera->viewWindow = {0.7f, 0.525f};
  // The view window is the 4:3 picture's; a wider window shows more to the sides.
  camera->fitsRaster = true;
  camera->farPlane = 250.0f;
  camera->fogPlane = 3.0f;
  camera->nearPlane = 0.03f;
  if (world) world->AddCamera(camera);
}

void TCamera::Destroy() {
  // The kit camera leaves its world as it goes.
  gfx::Camera::Destroy(camera);
  gfx::Frame::Destroy(frame);
  gfx::Frame::Destroy(followFrame);
  // Null frames make Update return at once from now on, also when the constructor failed halfway.
  camera = nullptr;
  frame = nullptr;
  followFrame = nullptr;
}

// Takes a copy, so StepTurboZoom can change current.damping without touching the record, and the
// next copy brings the recorded damping back.
void TCamera::CopyRecord() { current = Config(view, event); }

void TCamera::SetTarget(TEntity* entity) {
  if (entity && entity->scriptObject) entity->scriptObject->Fnc2();
  Follow(entity);
}

void TCamera::Follow(TEntity* entity) {
  frozen = 0;
  target = entity;
  CopyRecord();
  gfx::Frame* followed = ClumpFrame(entity);
  if (!followed || !frame) return;
  gfx::Matrix m = *FrameGetWorldMatrix(followed);
  // PlaceChase starts from the frame's present position, so this offset is where the approach to
  // the new target begins.
  m.pos = m.pos + gfx::V3d{5, 5, 5};
  FrameSetWorldMatrix(frame, &m);
}

void TCamera::ClearTarget() { target = nullptr; }

void TCamera::ForgetEntity(const TEntity& gone) {
  // No script runs inside a deletion: the player's pod is followed without its camera script.
  if (target == &gone) {
    TEntity* own = gTEntityManager ? gTEntityManager->player1 : nullptr;
    Follow(own != &gone ? own : nullptr);
  }
  for (TEntity** scripted : {&scriptedFrom, &scriptedLookAt})
    if (*scripted == &gone) *scripted = nullptr;
}

void TCamera::SwitchView() {
  // From the scripted view 3 this gives (3 + 1) % 3 = 1, the first chase view.
  view = (view + 1) % 3;
  gPlayerCameraView = view;
  CopyRecord();
}

void TCamera::SetEvent(int32_t code, float value) {
  eventCode = code;
  eventValue = value;
  if (view == 0 || !target) return;
  if (turboLatched && code != kEventTurboOff) return;
  switch (code) {
    case 0: case 3: case 4: case 5: break;
    case kEventShake:
      shakeRequest = 1;
      event = 0;
      break;
    case kEventShape: event = value == 3.0f ? 2 : 0; break;
    case kEventTurboReset:
      turboTimer = 0;
      event = 6;
      break;
    case kEventTurboOn:
      // The timer runs from -rampIn up to 0 while the zoom rises, then from 0 to rampOut while it
      // falls.
      turboTimer = -rampIn;
      turboLatched = 1;
      event = 0;
      break;
    case kEventTurboOff:
      turboLatched = 0;
      event = 0;
      break;
    case kEventDefault: event = 0; break;
    default: return;  // 9, 11 and above, and negative codes
  }
  CopyRecord();
}

void TCamera::Update() {
  if (!target || !frame || !followFrame) return;
  FollowTarget();
  const gfx::V3d follow = FrameGetWorldMatrix(followFrame)->pos;
  if (!frozen) {
    if (view == 0) PlaceAttached();
    else if (view == 1 || view == 2) PlaceChase();
  }
  if (view != 0 && gGameState != kStateRaceOver) KeepInFrontOfWalls(follow);
  FrameSetPosition(frame, cameraPosition);
  Orient();
  shakeAmplitude = 0.1f;
  PlaceLensEffect();
  StepTurboZoom();
  turboTimer += gFrameTime;
}

// Outside the attached view the body's matrix is preferred, with the clump's as fallback when
// there is no body or GetMatrix fails. With neither, followFrame keeps its last matrix.
void TCamera::FollowTarget() {
  gfx::Matrix m;
  if (view != 0 && lockOnPhysics && target->phyObject && target->phyObject->GetMatrix(&m)) {
    FrameSetWorldMatrix(followFrame, &m);
  } else if (gfx::Frame* followed = ClumpFrame(target)) {
    FrameSetWorldMatrix(followFrame, FrameGetWorldMatrix(followed));
  }
}

void TCamera::PlaceAttached() {
  cameraPosition = Transform(*FrameGetWorldMatrix(followFrame), current.position);
  lookOffset = current.target;
}

void TCamera::PlaceChase() {
  const gfx::Matrix& f = *FrameGetWorldMatrix(followFrame);
  const gfx::V3d c = FrameGetWorldMatrix(frame)->pos;
  const gfx::V3d wanted = Transform(f, current.position);
  // r is the offset from the target after covering the damping share of the way. On one line, with
  // the camera 10 behind, the wanted place 5 behind and damping 0.9, it is 10 - 5 * 0.9 = 5.5.
  gfx::V3d r = (c - f.pos) + (wanted - c) * current.damping;
  float d = gfx::Length(r);
  r = gfx::Normalize(r);
  // Caps the distance, not the direction: a wanted offset of length 5 with zoom 1.2 allows 6, and
  // a larger zoom lets the camera fall further behind.
  d = std::min(d, gfx::Length(current.position) * zoom);
  // Smoothed over the last distances, so a sudden stretch or squeeze spreads over frames.
  if (previousDistance != 0 && distanceBefore != 0) d = (d + 0.5f * previousDistance + 0.25f * distanceBefore) * 0.5714286f;
  gfx::V3d n = f.pos + r * d;
  if (shakeRequest) {
    const auto shake = [this] { return (1.0f - static_cast<float>(gfx::Random()) / 2147483648.0f) * shakeAmplitude; };
    shakeOffset = {shake(), shake(), shake()};
    // One request shakes one frame. The next placement starts from the shaken position, and the
    // damping takes the offset out again.
    shakeRequest = 0;
    n = n + shakeOffset;
  }
  // Orient takes f.at as the target's vertical, so a positive pitch lowers the camera: 45 moves it
  // by half of f.at.
  n = n + f.at * (-TargetPitch(target) / 90.0f);
  // Settings beyond every range (a script's numbers) give no place: the camera stays where it is
  // and forgets the distances, which every camera after it would otherwise smooth with for good.
  if (!std::isfinite(d) || !std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) {
    cameraPosition = c;
    lookOffset = current.target;
    previousDistance = distanceBefore = 0;
    return;
  }
  cameraPosition = n;
  lookOffset = current.target;
  lastFollowPosition = f.pos;
  // Keeps the smoothed distance, not the raw one. The weights 1, 0.5 and 0.25 add up to 1.75 and
  // 0.5714286 is 1 / 1.75, so a steady distance stays as it is; 7 after 6 and 4 gives 11 / 1.75,
  // about 6.29.
  distanceBefore = previousDistance;
  previousDistance = d;
}

// The nearest opaque triangle between the target and the camera pulls the camera in front of
// it, on the target's side; see-through walls do not.
void TCamera::KeepInFrontOfWalls(gfx::V3d follow) {
  if (!world) return;
  float nearest = kNoHit;
  gfx::V3d normal{};
  bool hit = false;
  world->ForAllLineIntersections(follow, cameraPosition, [&](const gfx::WorldLineHit& h) {
    if (h.material && MaterialIsTransparent(h.material)) return true;
    if (h.fraction < nearest) {
      nearest = h.fraction;
      normal = h.triangle.normal;
    }
    hit = true;
    return true;
  });
  if (!hit) return;
  const gfx::V3d wall = follow + (cameraPosition - follow) * nearest;
  normal = gfx::Normalize(normal);
  // Triangles may face either way, so the normal is turned toward the target; otherwise the
  // clearance could push the camera behind the wall.
  if (gfx::Dot(normal, follow - wall) < 0) normal = -normal;
  cameraPosition = wall + normal * kWallClearance;
}

void TCamera::Orient() {
  const gfx::Matrix& f = *FrameGetWorldMatrix(followFrame);
  const gfx::V3d a = f.at;
  gfx::V3d look;
  if (view == 0) {
    up = a;
    look = Transform(f, lookOffset);
  } else {
    if (current.roll) {
      // The share is 0.5 for nearly parallel axes and falls to 0 for perpendicular ones, where up
      // stays as it was.
      const float k = 0.5f * std::fabs(gfx::Dot(a, up));
      up = up + (a - up) * k;
    } else {
      // Repeated at each step and normalised below, this draws up toward the world's vertical: (1,
      // 0, 0) becomes about (0.89, 0.45, 0) after one step.
      up = up + gfx::V3d{0, 0.5f, 0};
    }
    up = gfx::Normalize(up);
    look = f.pos;
  }
  look = look + Rotate(f, lookOffset);
  // The scripted view's up axis is aimed above the entity it looks at, not above the pod: seen
  // from above the pod, a point above the pod may lie below the line to that entity, which turned
  // the picture upside down.
  if (view == 3 && scriptedLookAt) {
    gfx::Frame* at = scriptedLookAt->triggerFrame ? scriptedLookAt->triggerFrame : ClumpFrame(scriptedLookAt);
    if (at) look = FrameGetWorldMatrix(at)->pos;
  }
  FramePointUpAt(frame, look + up);
  FrameLookAt(frame, look);
}

void TCamera::PlaceLensEffect() {
  // Cleared first, so that nothing is left to draw when no effect is active. kOrder is a priority
  // list: the first active effect wins and ends the search even when it has no clump.
  effectClump = nullptr;
  static constexpr TCameraEffect kOrder[] = {kCamFxAcid, kCamFxWater, kCamFxRain, kCamFxHyper,
                                             kCamFxFlash, kCamFxBlind, kCamFxBonus};
  for (TCameraEffect which : kOrder) {
    TSFXObject* effect = effects[which];
    if (!effect || !effect->active) continue;
    effectClump = effect->GetClump();
    break;
  }
  gfx::Frame* lens = effectClump ? effectClump->GetFrame() : nullptr;
  if (!lens) return;
  gfx::Matrix m = *FrameGetWorldMatrix(frame);
  m.pos = m.pos + m.at;
  FrameSetWorldMatrix(lens, &m);
}

// With the default settings the zoom goes from 1.2 at timer -1 to 2.0 at 0 and back to 1.2 at 2.
void TCamera::StepTurboZoom() {
  if (!turboZoomEnabled) return;
  if (!turboLatched) {
    zoom = kBaseZoom;
    return;
  }
  if (turboTimer < 0) {
    zoom = zoomAmount * (turboTimer + rampIn) / rampIn + kBaseZoom;
  } else {
    zoom = zoomAmount * (rampOut - turboTimer) / rampOut + kBaseZoom;
    // Update goes on adding frame time while the latch holds, so the cap keeps the damping below
    // at (1 + 2) / 3 * 0.7 + 0.1 = 0.8 with the default ramps.
    if (turboTimer > rampOut) turboTimer = rampOut;
  }
  zoom = std::clamp(zoom, kBaseZoom, kBaseZoom + zoomAmount);
  current.damping = (rampIn + turboTimer) / (rampIn + rampOut) * 0.7f + 0.1f;
}

// Leaves gPlayerCameraView alone, so the next camera starts in the player's own view. Update has
// no placement for view 3, but it still checks walls and turns the camera.
void TCamera::SetCamera(TEntity* from, TEntity* lookedAt) {
  scriptedFrom = from;
  scriptedLookAt = lookedAt;
  view = 3;
  CopyRecord();
}

void TCamera::SetPositionOnEventInMode(gfx::V3d position, int32_t ev, int32_t v) {
  if (ValidView(v) && ValidEvent(ev)) Config(v, ev).position = position;
}

void TCamera::SetTargetOnEventInMode(gfx::V3d targetOffset, int32_t ev, int32_t v) {
  if (ValidView(v) && ValidEvent(ev)) Config(v, ev).target = targetOffset;
}

void TCamera::SetAmortiOnEventInMode(float damping, int32_t ev, int32_t v) {
  if (ValidView(v) && ValidEvent(ev)) Config(v, ev).damping = damping;
}

void TCamera::SetRollOnEventInMode(int32_t roll, int32_t ev, int32_t v) {
  if (ValidView(v) && ValidEvent(ev)) Config(v, ev).roll = roll;
}

void TCamera::CloneCameraConfig(int32_t source, int32_t destination) {
  if (!ValidEvent(source) || !ValidEvent(destination)) return;
  for (int32_t v = 0; v < 3; ++v) Config(v, destination) = Config(v, source);
}

int TCamera::SetAspect(int32_t wide) {
  const float wanted = wide ? 1.7777778f : 1.3333334f;
  if (!camera) return 0;
  // The width stays 0.7 and only the height changes: 0.525 for 4:3, 0.39375 for 16:9.
  camera->viewWindow = {0.7f, 0.7f / wanted};
  aspect = wanted;
  return 1;
}

gfx::Frame* TCamera::GetFrame() const { return frame; }

void TCamera::SetFocalFromSetup(const char* key) { SetCameraFocalFromSetup(camera, key); }
