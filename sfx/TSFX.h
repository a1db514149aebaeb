#pragma once
#include <cstdint>
#include <string>

#include "gfx/Vector.h"

// Base of the effects the effect manager owns and runs by name.
class TSFX {
 public:
  explicit TSFX(const char* name) : name(name ? name : "") {}
  virtual ~TSFX() = default;
  TSFX(const TSFX&) = delete;
  TSFX& operator=(const TSFX&) = delete;

  // One step; 0 when the effect has reached its end (the manager then deactivates it).
  virtual int Update() { return 1; }
  // Draws the effect.
  virtual void Render() {}
  // Whether the effect's atomics may be drawn in the sorted pass now: its drawing resources
  // exist and, with an end time, that time has not passed.
  virtual bool IsReady() const;
  // Where the effect is, for its distance to the camera.
  virtual gfx::V3d Position() const { return position; }

  std::string name;
  int32_t active = 0;
  int32_t visible = 1;
  float clipDistance = 0;    // 0: drawn at any distance
  float cameraDistance = 0;  // measured by the manager's update
  uint32_t endTime = 0;      // program-clock ms; 0: no end time
  gfx::V3d position{};
};
