#pragma once
#include <cstdint>

#include "sfx/TSFX.h"

// An effect that can be the child of a scripted effect: started at a frame of its parent, on
// the clumps its parent gives it.
class TSFXObject : public TSFX {
 public:
  using TSFX::TSFX;

  virtual int32_t GetObjectFlag() const { return 0; }
  virtual void SetObjectValue(int32_t) {}

  int32_t startFrame = 0;
};
