#pragma once
#include <cstdint>

#include "gfx/Vector.h"

class TEntity;
class TSFXObject;
namespace gfx {
class Camera;
class Clump;
class Frame;
class World;
struct Raster;
}  // namespace gfx

// What a view wants of the camera under one camera event.
struct TCameraConfig {
  gfx::V3d position{};  // where the camera wants to be, in the target's frame
  gfx::V3d target{};    // the point looked at, relative to the target
  float damping = 0.9f;  // share of the way to the wanted place covered in one frame (chase views)
  int32_t roll = 1;      // non-zero: the camera's vertical follows the target's; 0: the world's
};

// The seven effects seen on the lens, in the order the camera creates them.
enum TCameraEffect { kCamFxBonus, kCamFxFlash, kCamFxBlind, kCamFxAcid, kCamFxRain, kCamFxWater, kCamFxHyper,
                     kCamFxCount };

// The game's camera: a kit camera in a world with a frame. The race camera follows one entity
// in one of four views (0 attached, 1 and 2 chase, 3 scripted), each with eight configurations
// chosen by camera events; it damps its motion, keeps in front of walls by a ray, rolls with
// the target or keeps the world's vertical, shakes on impacts, stretches while the speed module
// runs, and carries the camera effects in front of its lens. The render engine keeps two (race
// and interface); the track makes a new race camera at each load.
// The player's view (0, 1 or 2) chosen last with the view key: each race's new camera starts in
// it, so that the choice holds from race to race for the whole run.
extern int32_t gPlayerCameraView;

class TCamera {
 public:
  static constexpr int kViews = 4;
  static constexpr int kEvents = 8;

  // Makes a kit camera drawing into the two rasters, with a frame, and adds it to the world.
  TCamera(gfx::World* world, gfx::Raster* raster, gfx::Raster* zRaster);
  TCamera(const TCamera&) = delete;
  TCamera& operator=(const TCamera&) = delete;

  // Destroys the kit frames and camera (leaving their world); the owner then deletes the object.
  void Destroy();
  // Creates and registers the seven camera effects; once per race start, never in the menus.
  void CreateCameraEffects();
  // Follows the entity from now on: the current view's configuration, placed near it.
  void SetTarget(TEntity* entity);
  void ClearTarget();
  // An entity that is deleted is looked at no more; a target that is deleted gives way to the
  // player's own pod, as in the in-game display, or to none when that is the one deleted.
  void ForgetEntity(const TEntity& gone);
  // One step after the target; once per race frame.
  void Update();
  // Cycles the three player views 0, 1, 2, takes the new view's configuration and keeps the view
  // for the next race's camera.
  void SwitchView();
  // Switches to the configuration of a camera event. Code 7 latches the speed-module zoom until
  // code 8, which alone is taken meanwhile.
  void SetEvent(int32_t code, float value);

  // Script setters: they write the records only; the current configuration changes at the
  // next record copy. Views 0 to 3 and events 0 to 7; others do nothing.
  void SetCamera(TEntity* from, TEntity* lookedAt);
  void SetPositionOnEventInMode(gfx::V3d position, int32_t event, int32_t view);
  void SetTargetOnEventInMode(gfx::V3d target, int32_t event, int32_t view);
  void SetAmortiOnEventInMode(float damping, int32_t event, int32_t view);
  void SetRollOnEventInMode(int32_t roll, int32_t event, int32_t view);
  void SetPositionInMode(gfx::V3d position, int32_t view) { SetPositionOnEventInMode(position, 0, view); }
  void SetTargetInMode(gfx::V3d target, int32_t view) { SetTargetOnEventInMode(target, 0, view); }
  void SetAmortiInMode(float damping, int32_t view) { SetAmortiOnEventInMode(damping, 0, view); }
  // Copies the source event's record over the destination's in the three player views.
  void CloneCameraConfig(int32_t sourceEvent, int32_t destinationEvent);
  // A 16:9 view window when wide, else 4:3; 1 when the kit took it.
  int SetAspect(int32_t wide);

  gfx::Frame* GetFrame() const;
  TCameraConfig& Config(int32_t view, int32_t event) { return configs[view * kEvents + event]; }
  // The view window from the focal length that "Setup.ini" gives under the key (as wide as the
  // focal, three quarters of it high); the default window stays when the key is missing.
  void SetFocalFromSetup(const char* key);

  int32_t frozen = 0;        // the placement is skipped (the camera still turns); set while the pod is destroyed
  int32_t shakeRequest = 0;  // the next chase placement shakes
  float shakeAmplitude = 0.1f;
  gfx::V3d shakeOffset{};
  int32_t view = 1;
  int32_t event = 0;
  TCameraConfig current;  // the configuration in use
  gfx::V3d cameraPosition{};
  gfx::V3d lookOffset{};
  gfx::V3d up{0, 1, 0};  // the camera's smoothed vertical
  TCameraConfig configs[kViews * kEvents];
  TEntity* scriptedFrom = nullptr;
  TEntity* scriptedLookAt = nullptr;  // looked at in view 3
  gfx::V3d lastFollowPosition{};
  int32_t lockOnPhysics = 1;  // the follow frame takes the target's body matrix
  float turboTimer = 0;       // seconds
  gfx::Camera* camera = nullptr;
  gfx::Frame* frame = nullptr;        // the kit camera's frame
  gfx::Frame* followFrame = nullptr;  // receives the target's matrix every frame
  gfx::World* world = nullptr;        // where the wall ray is cast
  TEntity* target = nullptr;
  gfx::Clump* effectClump = nullptr;  // the camera effect in front of the lens, drawn last by the race render
  TSFXObject* effects[kCamFxCount] = {};
  float zoom = 1.2f;             // allowed stretch of the chase distance
  int32_t turboZoomEnabled = 0;  // set, never cleared, by setCamEffectOnTurbo
  int32_t turboLatched = 0;      // from event 7 to event 8
  float zoomAmount = 0.8f;       // extra stretch at the top of the speed-module zoom
  float rampIn = 1.0f;           // seconds of the zoom's rise
  float rampOut = 2.0f;          // seconds of its fall
  float aspect = 1.3333334f;
  int32_t jumpSetting = 0;  // written by the jump track event
  int32_t eventCode = 0;    // the last event sent, whether taken or not
  float eventValue = 0;

  // The last two smoothed chase distances, shared by every camera of the program.
  static float previousDistance;
  static float distanceBefore;

 private:
  void CopyRecord();
  // SetTarget without the new target's script.
  void Follow(TEntity* entity);
  void FollowTarget();
  void PlaceAttached();
  void PlaceChase();
  void KeepInFrontOfWalls(gfx::V3d follow);
  void Orient();
  void PlaceLensEffect();
  void StepTurboZoom();
  static bool ValidView(int32_t view) { return view >= 0 && view < kViews; }
  static bool ValidEvent(int32_t event) { return event >= 0 && event < kEvents; }
};
