#pragma once
#include <cstdint>

class TEntity;
namespace gfx {
class Camera;
class Clump;
class Frame;
class World;
struct Raster;
}  // namespace gfx

// The game's camera: a kit camera in a world with a frame that the render engine and the
// camera's own step move. The render engine keeps two (race and interface); the track makes a
// new race camera at each load.
class TCamera {
 public:
  // Makes a kit camera drawing into the two rasters, with a frame, and adds it to the world.
  TCamera(gfx::World* world, gfx::Raster* raster, gfx::Raster* zRaster);
  TCamera(const TCamera&) = delete;
  TCamera& operator=(const TCamera&) = delete;

  // Destroys the kit frame and camera (leaving their world); the owner then deletes the object.
  void Destroy();
  // Creates the camera effects of a race; once per race start.
  void CreateCameraEffects();
  // Follows the entity from now on and places itself near it.
  void SetTarget(TEntity* entity);
  void ClearTarget();
  // One step after the target; once per race frame.
  void Update();
  // Cycles to the next view.
  void SwitchView();
  // Switches to the configuration of a camera event. Code 7 locks the camera until code 8.
  void SetEvent(int32_t code, float value);

  gfx::Frame* GetFrame() const;
  // The view window from the focal length that "Setup.ini" gives under the key (as wide as the
  // focal, three quarters of it high); the default window stays when the key is missing.
  void SetFocalFromSetup(const char* key);

  int32_t crash = 0;                  // 1 while the followed pod is crashed
  TEntity* target = nullptr;          // the followed entity
  gfx::Clump* effectClump = nullptr;  // the current camera effect's clump, drawn by the race render
  int32_t jumpSetting = 0;            // written by the jump track event
  gfx::Camera* camera = nullptr;      // the kit camera
  int32_t view = 0;                   // the current view
  int32_t eventCode = 0;              // the last camera event taken
  float eventValue = 0;
  int32_t collision = 0;              // set by a collision event
  int32_t locked = 0;                 // set by event 7, cleared by event 8
  int32_t eventsEnabled = 1;          // events do nothing while 0
  gfx::Frame* frame = nullptr;        // the kit camera's frame
};
