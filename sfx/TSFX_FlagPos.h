#pragma once
#include "sfx/TSFX_Arrow.h"

// In flag games, a pointer standing before the camera's lens, low on the left, turned toward the
// pod that holds the flag; hidden while nobody holds it or the followed pod does.
class TSFX_FlagPos : public TSFX_Arrow {
 public:
  TSFX_FlagPos();

  void Load() override { LoadMarker(); }
  int Update(int32_t near) override;
};
