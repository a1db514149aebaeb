#pragma once
#include <cstdint>
#include <string>

#include "gfx/Vector.h"

namespace gfx {
class Clump;
}

// Base of the effects the effect manager owns and runs by name.
class TSFX {
 public:
  explicit TSFX(const char* name) : name(name ? name : "") {}
  virtual ~TSFX() = default;
  TSFX(const TSFX&) = delete;
  TSFX& operator=(const TSFX&) = delete;

  // Makes the effect's data ready when the manager registers it; a failure clears enabled.
  virtual void Load() {}
  // Called when the effect is switched on, and again at every later switch-on.
  virtual void Start() {}
  // Called when the effect is switched off.
  virtual void Stop() {}
  // Undoes what ties the effect to others before the manager deletes every effect.
  virtual void Release() {}
  // Attaches the effect to a clump (its parent clump).
  virtual void SetClump(gfx::Clump*) {}
  // One step; 0 when the effect has reached its end (the manager then switches it off).
  virtual int Update() { return 1; }
  // Draws the effect.
  virtual void Render() {}
  // Whether the effect's atomics may be drawn in the sorted pass now: its drawing resources
  // exist and, with an end time, that time has not passed.
  virtual bool IsReady() const;
  // Where the effect is, for its distance to the camera.
  virtual gfx::V3d Position() const { return position; }
  virtual void SetVisible(int32_t on) { visible = on; }

  // Switches the effect on (shown first when hidden, then started) or off (stopped).
  void SetActive(int32_t on);

  std::string name;
  int32_t active = 0;
  int32_t visible = 1;
  int32_t enabled = 1;       // cleared by a Load that fails; the manager refuses disabled effects
  int32_t clipTest = 1;      // 0: drawn at any distance
  float clipDistance = 0;    // 0: drawn at any distance
  float cameraDistance = 0;  // measured by the manager's update
  uint32_t endTime = 0;      // program-clock ms; 0: no end time
  gfx::V3d position{};
  TSFX* cloneSource = nullptr;  // the registered effect this one is a numbered copy of
  int32_t cloneCounter = 1;     // grows with each copy made of this effect; names the copy
};
