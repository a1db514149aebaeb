#pragma once
#include <cstdint>

#include "core/TKeyedList.h"
#include "core/TList.h"
#include "gfx/Vector.h"

namespace gfx {
class Camera;
struct Charset;
class Light;
struct Raster;
class TexDictionary;
class World;
}  // namespace gfx

class TCamera;
class TRwObject;

// One queued debug text; the text is a copy the queue owns until it is drawn.
struct TDebugText {
  char* text;
  int32_t x;
  int32_t y;
  int32_t charset;  // 0 white, 1 red; others only through the in-game display
};

// Owner of the graphics kit's life cycle and of what several subsystems draw with.
class TRenderEngine {
 public:
  TRenderEngine();
  ~TRenderEngine();
  TRenderEngine(const TRenderEngine&) = delete;
  TRenderEngine& operator=(const TRenderEngine&) = delete;

  // window: the platform window the kit draws on (null: a hidden one of the back end's own).
  int Open(void* window);
  int Start();

  // The menus' world with its camera and lights; 1, or 0 when the world cannot be made.
  int CreateInterfaceWorld();

  // The window's size in pixels as drawn (HiDPI included), else the window's size.
  static void WindowPixelSize(int* width, int* height);
  // Brings the rasters to the window's size in pixels and the render scale, and the cameras onto
  // them: each picture starts with it, so that a window made larger or full screen is drawn at its
  // size from its next picture on. It works only when the key of what the fit reads and leaves
  // differs from the last fit's: whatever changed it (a resize, a full-screen switch, a video
  // mode, the render scale, a new race's cameras), no event has to be told.
  void FitTargets();
  // The race and objects cameras onto the scene's rasters.
  void AimRaceCameras();
  // The scene drawn below full scale, stretched over the window's picture.
  void DrawSceneOnPicture();
  // The kept picture made at the window's size when there is none, and every race camera aimed
  // at it, so that the race and its display are drawn into it; false when it cannot be made.
  bool AimAtKeptPicture();
  // The cameras back on the window's picture.
  void AimAtWindowPicture();
  // The kept picture laid over the window's picture, as it was drawn.
  void DrawKeptPicture();
  // The kept picture goes: the race moves again, or the window changed.
  void DropKeptPicture();
  // A clear depth under the window's picture where the scene or the kept picture was laid over
  // it, which bring none, for a popup that tests its depth.
  void ClearLaidOverDepth();

  // One menu picture and one race picture; both always 1. They draw what the subsystems hold,
  // so they are built with the game's top (game/RenderMenu.cpp, game/RenderRace.cpp).
  int RenderMenu();
  int RenderRace();
  // The race picture's scene and in-game display, up to the popup.
  void DrawRaceAndDisplay();

  int PrintText(const char* text, int32_t x, int32_t y, int32_t charset);
  // Draws the queued texts inside the camera update in progress and empties the queue; 1.
  int DrawTexts();
  // Drops the queued texts without drawing them.
  void ClearTexts();

  TKeyedList<TRwObject*> modelCache;
  TList<TDebugText> textQueue;
  gfx::TexDictionary* texDictionary = nullptr;
  gfx::TexDictionary* texDictionaryCopy = nullptr;
  gfx::V3d trackOrigin;      // new race models are placed here
  gfx::V3d interfaceOrigin;  // new interface models are placed here
  gfx::Raster* cameraRaster = nullptr;  // rasters of the window's size in pixels
  gfx::Raster* depthRaster = nullptr;
  // The race's 3D scene below 100 % render scale, drawn over the window's picture at its size
  // before the display; null at 100 %, when the race draws straight into the window's picture.
  gfx::Raster* sceneRaster = nullptr;
  gfx::Raster* sceneDepthRaster = nullptr;
  // While a popup holds the race still, its last picture with the display and the dimming: drawn
  // once, then laid under the popup at each picture. Null while the race moves.
  gfx::Raster* keptPicture = nullptr;
  bool keptPictureDrawn = false;
  gfx::World* trackWorld = nullptr;      // set by the track's load
  gfx::World* interfaceWorld = nullptr;  // the menus' world
  gfx::World* objectsWorld = nullptr;    // the track's placed objects, set by the track
  TCamera* raceCamera = nullptr;         // set by the track's load
  TCamera* interfaceCamera = nullptr;
  gfx::Camera* objectsCamera = nullptr;  // set by the track
  gfx::Light* directionalLight = nullptr;
  gfx::Light* ambientLight = nullptr;
  float baseClipDistance = 500;
  float clipDistance = 500;
  float fogDistance = 500.0f * 2 / 3;
  uint8_t fogColour[4] = {0, 0, 0, 1};

  // Everything FitTargets reads (the window's size in pixels, the render scale, the cameras) and
  // leaves (the rasters it made, where each camera aims).
  struct TTargetsKey {
    int width = 0, height = 0;
    int32_t scale = 0;
    const gfx::Raster* picture = nullptr;
    const gfx::Raster* scene = nullptr;
    const gfx::Camera* interface = nullptr;
    const gfx::Camera* race = nullptr;
    const gfx::Camera* objects = nullptr;
    const gfx::Raster* interfaceAim = nullptr;
    const gfx::Raster* raceAim = nullptr;
    const gfx::Raster* objectsAim = nullptr;
    friend bool operator==(const TTargetsKey&, const TTargetsKey&) = default;
  };
  // The key at the window's size in pixels, from the engine as it is.
  TTargetsKey TargetsKey(int width, int height) const;
  // The key of the last fit that made all it asked for; none while a raster could not be made.
  TTargetsKey fittedTargets;
  bool targetsFitted = false;
  uint64_t targetFits = 0;  // how many times FitTargets has fitted

  // Teardown shared by the destructor and the video-mode change.
  // The engine's dictionary; its textures stay with the materials that still use them.
  void ReleaseTexDictionary();
  // Any dictionary in the same way.
  static void ReleaseTexDictionary(gfx::TexDictionary* dictionary);
  // The three worlds, each with its camera taken out and its clumps' atomics and lights removed;
  // then the cameras, the interface lights and the rasters.
  void DestroyWorlds();
  // The character sets, the 2D toolkit and the texture-read hook; then the kit stops (open still).
  void StopKit();
};

// The loading screen at progress 0 to 100 (a percentage), shown at once.
void DrawLoadingScreen(float progress);
// The loading screen again as it was last shown: a window that a wait uncovers shows it.
void ShowLoadingScreenAgain();

// What the engine needs from the layers above it, handed over by them. The game's camera follows
// entities and lives with the effects, which install the camera calls and the effect check; the
// in-game display installs its text drawing. A call left null is a missing service: no camera,
// no ready effect, texts in the engine's own character sets.
struct TRenderCallbacks {
  // A camera drawing into the rasters, added to the world.
  TCamera* (*CreateCamera)(gfx::World* world, gfx::Raster* raster, gfx::Raster* zRaster);
  // Destroys the camera's kit parts, then the camera.
  void (*DeleteCamera)(TCamera* camera);
  gfx::Camera* (*GetKitCamera)(const TCamera* camera);
  // Tells the camera one of its events (a collision, a take-off, a track shape entered or left).
  void (*CameraEvent)(TCamera* camera, int32_t code, float value);
  // Whether an atomic's owner is a live effect that is ready to be drawn.
  bool (*EffectReady)(const void* owner);
  // Draws one debug text in the in-game display's font; false when there is no display.
  bool (*DrawDisplayText)(const char* text, int32_t x, int32_t y);
};
extern TRenderCallbacks gRenderCallbacks;
// Tells the race camera one of its events; nothing without a race camera.
void SendRaceCameraEvent(int32_t code, float value);

extern TRenderEngine* gTRenderEngine;
// Keeps the next race picture from being shown (the first one of a network race).
extern int32_t gSkipNextFlip;
// The profiling display's object counts of the last race render.
extern uint32_t gObjectCountBeforePvs;
extern uint32_t gObjectCountAfterPvs;
extern gfx::Charset* gCharsetWhite;
extern gfx::Charset* gCharsetRed;
