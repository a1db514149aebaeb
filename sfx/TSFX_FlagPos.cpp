/*
 * Turns an arrow before the camera toward the flag's holder at each update, or hides it when
 * nobody holds the flag or the display's own pod does.
 */
#include "sfx/TSFX_FlagPos.h"

#include "frontend/TInterfaceGame.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "race/TEntity.h"
#include "render/FrameHelpers.h"

TSFX_FlagPos::TSFX_FlagPos() : TSFX_Arrow("sfx_of_flagpos", "sfx_flagpos") {}

int TSFX_FlagPos::Update(int32_t) {
  if (!enabled) return 0;
  const TInterfaceGame* display = gTInterfaceGame;
  const TEntity* holder = display && display->markerFlag ? display->flagHolder : nullptr;
  if (!holder || holder == display->pod) {
    Show(0);
    return 1;
  }
  Show(1);
  const gfx::Matrix* camera = CameraMatrix();
  if (!camera || !holder->clump || !holder->clump->GetFrame()) return 1;
  const gfx::Matrix& c = *camera;
  const gfx::V3d d = gfx::Normalize(FrameGetWorldMatrix(holder->clump->GetFrame())->pos - c.pos);
  const gfx::V3d right = gfx::Normalize(gfx::Cross(d, c.up));
  // The position is built from the camera's axes alone, so the arrow keeps its place on the screen
  // while d turns it.
  Place(right, d, gfx::Normalize(gfx::Cross(right, d)), c.pos + c.at * 0.6f + c.up * 0.05f - c.right * 0.35f, 1.0f);
  return 1;
}
