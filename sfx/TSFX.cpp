/*
 * Gives effects a place in the world, switches them on and off, and cuts their ties to an entity
 * that goes.
 */
#include "sfx/TSFX.h"

#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "race/TEntity.h"

gfx::V3d TSFX::GetPosition() const {
  gfx::Clump* at = clump ? clump : parentClump;
  if (at && at->GetFrame()) return at->GetFrame()->GetLTM().pos;
  return {100000, 100000, 100000};
}

void TSFX::SetActive(int32_t on) {
  if (on && !enabled) return;
  active = on;
  if (!on) {
    Stop();
    return;
  }
  if (!visible) SetVisible(1);
  Start();
}

bool TSFX::Follows(const TEntity& entity) const { return entity.HasClump(parentClump) || entity.HasClump(clump); }

void TSFX::LetGo(const TEntity& entity) {
  // Release runs while both clump pointers are still set, so an override can use them.
  Release();
  if (entity.HasClump(parentClump)) parentClump = nullptr;
  if (entity.HasClump(clump)) clump = nullptr;
}
