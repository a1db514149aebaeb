/*
 * Places the flag holder's marker at each update: over the holder, or before the camera when the
 * display's own pod holds the flag. Without a holder it is hidden but goes on running.
 */
#include "sfx/TSFX_Rat.h"

#include "frontend/TInterfaceGame.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "race/TEntity.h"

TSFX_Rat::TSFX_Rat() : TSFX_Arrow("sfx_of_the_rat", "sfx_rat") {}

int TSFX_Rat::Update(int32_t) {
  if (!enabled) return 0;
  const TInterfaceGame* display = gTInterfaceGame;
  const TEntity* holder = display && display->markerFlag && display->flagHolderSeen ? display->flagHolder : nullptr;
  if (!holder) {
    Show(0);
    return 1;
  }
  Show(1);
  const gfx::Matrix* camera = CameraMatrix();
  if (!camera) return 1;
  const gfx::Matrix& c = *camera;
  if (holder == display->pod) {
    // The three axes come from the camera alone, so the marker looks the same whichever way the
    // pod turns.
    const gfx::V3d back = -c.at;
    const gfx::V3d at = gfx::Normalize(gfx::Cross(c.right, back));
    Place(gfx::Normalize(gfx::Cross(back, at)), back, at, c.pos + c.at * 0.6f - c.up * 0.35f + c.right * 0.4f, 0.1f);
  } else if (holder->clump && holder->clump->GetFrame()) {
    PlaceOver(*holder, c);
  }
  return 1;
}
