#pragma once
#include "sfx/TSFX_Arrow.h"

// In flag games, the flag holder's marker: over the holder like a pod's arrow, or, when the
// followed pod holds the flag, fixed before the camera's lens, low on the right.
class TSFX_Rat : public TSFX_Arrow {
 public:
  TSFX_Rat();

  void Load() override { LoadMarker(); }
  int Update(int32_t near) override;
};
