#pragma once
#include <cstdint>

#include "sfx/TSFX.h"

// An effect that can be the child of a scripted effect: started at a frame of its parent, on
// the clumps its parent gives it.
class TSFXObject : public TSFX {
 public:
  using TSFX::TSFX;

  gfx::Clump* GetClump() const { return clump; }
  gfx::Clump* GetParentClump() const { return parentClump; }
  // The graphics of the effect, without the attachment a derived class makes in SetClump.
  void SetOwnClump(gfx::Clump* own) { clump = own; }

  int32_t startFrame = 0;

 protected:
  gfx::Clump* clump = nullptr;        // the effect's own graphics
  gfx::Clump* parentClump = nullptr;  // the clump the effect is attached to
};
