#pragma once
#include <cstdint>

#include "core/TKeyedList.h"
#include "gfx/Vector.h"

class TEntity;
class TSFX;
namespace gfx {
class Frame;
}

// Owner of the live effects, by name; updates and draws them once per render.
class TSFXManager {
 public:
  // Hands the render engine the effects' and cameras' calls (InstallSfxRenderCallbacks).
  TSFXManager();
  ~TSFXManager();
  TSFXManager(const TSFXManager&) = delete;
  TSFXManager& operator=(const TSFXManager&) = delete;

  // Takes the effect under the name and loads it: 1 when it is registered (already, or now and
  // its load kept it enabled, or a script of its load retired it); 0 when it is null or
  // disabled, when another effect has the name, or when its load failed. An effect that is not
  // taken stays the caller's.
  int AddSFX(const char* name, TSFX* effect);
  // The same under the effect's own name.
  int Add(TSFX* effect);
  // Takes the effect under its own name and starts it; one it refuses is deleted. True when taken.
  bool AddAndStart(TSFX* effect);
  // Takes a pod shadow into the shadow table and loads it: 1 when stored (or when the name is
  // one of the named effects'); 0 when the table is full or its load failed (the shadow stays
  // the caller's). Shadows are stepped and drawn with the named effects.
  int AddShadow(const char* name, TSFX* shadow);
  // Releases every live effect, then stops and deletes each.
  void DeleteAll();
  // Before drawing: the billboard matrix from the current camera (the objects camera while a
  // track exists, else the interface camera), each active effect's distance to the camera, each
  // effect's step; effects that report their end are deactivated.
  void Update();
  // Draws every active, visible effect that lies within its clip distance.
  void Render(gfx::Frame* cameraFrame);
  TSFX* FindSFX(const char* name) const;
  // The entity goes (called before its models are destroyed): every effect that follows it or
  // hangs on its models stops, is disabled for good and lets go of it. It is no longer found by
  // its name, which a new effect may take (a pod made again under its name gets its effects
  // again); the manager keeps it, as it keeps every registered effect, until DeleteAll.
  void ForgetEntity(const TEntity& entity);
  // Whether the pointer is one of the live effects; atomics keep their effect as an untyped
  // owner that may have outlived it.
  bool Owns(const void* effect) const;

  static constexpr int kMaxShadows = 8;

  TKeyedList<TSFX*> effects;
  // Grows with every effect loaded at registration (shadows included), back down when the load
  // fails; wraps at 256.
  uint8_t registeredCount = 0;
  // The camera frame's position at the last Render (read by the markers).
  gfx::V3d cameraPosition{};
  // Child effects of scripted effects below this level are not made.
  uint8_t detailLevel = 0;
  // Set by every registration (650 in the menus, 500 in a race) and by the scripts; kept for
  // them, no effect reads it.
  float clipDistance = 550.0f;
  TSFX* shadows[kMaxShadows] = {};  // the pod shadows
  uint32_t shadowCount = 0;

 private:
  // Keeps the effect in the list under a key that no name gives.
  void Retire(TSFX* effect);
  uint32_t retiredCount = 0;
};

extern TSFXManager* gTSFXManager;
// Used by the pod-light effects; the render engine sets it to 1 at start and at every video-mode
// change.
extern int32_t gTSFX_PodLightCount;
