#include "app/DebugLog.h"
#include "app/FrameHelpers.h"
#include "gfx/Clump.h"
#include "gfx/Matrix.h"
#include "race/TEntity.h"

bool TEntity::GetInvLtm(int32_t, gfx::Matrix* out) {
  if (!clump) {
    DebugPrintf("Error in TEntity::TestIsEntityIn(...): clumpclone is NULL !\n");
    return false;
  }
  gfx::Matrix* ltm = clump->GetFrame() ? FrameGetWorldMatrix(clump->GetFrame()) : nullptr;
  if (!ltm || !gfx::Invert(*out, *ltm)) {
    DebugPrintf("Error in TEntity::TestIsEntityIn(...): Can't get the LTM for %s !\n", name.c_str());
    return false;
  }
  return true;
}
