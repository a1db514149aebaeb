/*
 * Brackets one world render between hiding and restoring entities; without a world, neither
 * happens.
 */
#include "game/RenderWorldWithout.h"

#include "gfx/World.h"
#include "race/TEntityManager.h"

void RenderWorldWithout(gfx::World* world, TEntityManager* hidden) {
  if (!world) return;
  if (hidden) hidden->SetAllVisible(0);
  world->Render();
  if (hidden) hidden->RestoreVisibility();
}
