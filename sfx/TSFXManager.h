#pragma once
#include "app/TKeyedList.h"

class TSFX;
namespace gfx {
class Frame;
}

// Owner of the live effects, by name; updates and draws them once per render.
class TSFXManager {
 public:
  TSFXManager() = default;
  ~TSFXManager();
  TSFXManager(const TSFXManager&) = delete;
  TSFXManager& operator=(const TSFXManager&) = delete;

  // Takes the effect under its name; 0 (and the effect is not taken) when the name is in use.
  int Add(TSFX* effect);
  // Releases and deletes every live effect.
  void DeleteAll();
  // Before drawing: the billboard matrix from the current camera (the objects camera while a
  // track exists, else the interface camera), each active effect's distance to the camera, each
  // effect's step; effects that report their end are deactivated.
  void Update();
  // Draws every active, visible effect that lies within its clip distance.
  void Render(gfx::Frame* cameraFrame);
  TSFX* FindSFX(const char* name) const;
  // Whether the pointer is one of the live effects; atomics keep their effect as an untyped
  // owner that may have outlived it.
  bool Owns(const void* effect) const;

  TKeyedList<TSFX*> effects;
};

extern TSFXManager* gTSFXManager;
// Used by the pod-light effects; the render engine sets it to 1 at start and at every video-mode
// change.
extern int32_t gTSFX_PodLightCount;
