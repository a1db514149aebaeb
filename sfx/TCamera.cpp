#include "sfx/TCamera.h"

#include "app/DebugLog.h"
#include "app/FrameHelpers.h"
#include "app/TIniFile.h"
#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/World.h"
#include "race/TEntity.h"

namespace {

// Where the follow puts the camera, in the target's axes: behind it and above it.
constexpr float kFollowBehind = 5.0f;
constexpr float kFollowAbove = 2.0f;

// Event codes with a meaning of their own for the camera.
constexpr int32_t kEventCollision = 1;
constexpr int32_t kEventLock = 7;
constexpr int32_t kEventUnlock = 8;

gfx::Frame* TargetFrame(const TEntity* entity) {
  return entity && entity->clump ? entity->clump->GetFrame() : nullptr;
}

// Puts the frame at a world position, looking at another one with its up axis near `up`.
void PlaceLookingAt(gfx::Frame* frame, gfx::V3d position, gfx::V3d lookAt, gfx::V3d up) {
  gfx::Matrix m;
  m.pos = position;
  m.at = lookAt - position;
  m.up = up;
  gfx::Orthonormalize(m, m);
  FrameSetWorldMatrix(frame, &m);
}

}  // namespace

TCamera::TCamera(gfx::World* world, gfx::Raster* raster, gfx::Raster* zRaster) {
  camera = gfx::Camera::Create();
  frame = gfx::Frame::Create();
  if (!camera || !frame) {
    DebugPrintf("ERROR in TCamera::TCamera(): Cannot create the camera !");
    Destroy();
    return;
  }
  camera->SetFrame(frame);
  camera->raster = raster;
  camera->zRaster = zRaster;
  camera->viewWindow = {0.7f, 0.525f};
  camera->nearPlane = 0.03f;
  camera->farPlane = 250.0f;
  camera->fogPlane = 3.0f;
  if (world) world->AddCamera(camera);
}

void TCamera::Destroy() {
  // The kit camera leaves its world as it goes.
  gfx::Camera::Destroy(camera);
  gfx::Frame::Destroy(frame);
  camera = nullptr;
  frame = nullptr;
}

// The camera effects come with their drawing; until then a race runs without them.
void TCamera::CreateCameraEffects() {}

void TCamera::SetTarget(TEntity* entity) {
  target = entity;
  gfx::Frame* followed = TargetFrame(entity);
  if (!followed || !frame) return;
  const gfx::V3d at = followed->GetLTM().pos;
  PlaceLookingAt(frame, at + gfx::V3d{5, 5, 5}, at, {0, 1, 0});
}

void TCamera::ClearTarget() { target = nullptr; }

void TCamera::Update() {
  gfx::Frame* followed = TargetFrame(target);
  if (!followed || !frame) return;
  // A pod's nose points along its frame's -up and its top along its at axis.
  const gfx::Matrix& m = followed->GetLTM();
  PlaceLookingAt(frame, m.pos + m.up * kFollowBehind + m.at * kFollowAbove, m.pos, m.at);
}

void TCamera::SwitchView() { view = (view + 1) % 3; }

void TCamera::SetEvent(int32_t code, float value) {
  if (!eventsEnabled) return;
  if (locked && code != kEventUnlock) return;
  eventCode = code;
  eventValue = value;
  if (code == kEventCollision) collision = 1;
  if (code == kEventLock) locked = 1;
  if (code == kEventUnlock) locked = 0;
}

gfx::Frame* TCamera::GetFrame() const { return frame; }

void TCamera::SetFocalFromSetup(const char* key) {
  TIniFile setup;
  if (!setup.Load("Setup.ini")) DebugPrintf("Impossible de loader %s", "Setup.ini");
  float focal = 0;
  if (setup.Get(key, &focal, nullptr) && camera) camera->viewWindow = {focal, 0.75f * focal};
}
