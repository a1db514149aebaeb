/*
 * Screens sectors ahead of the saved callback, whose result is ignored: the sector passed in is
 * returned, drawn or skipped.
 */
#include "render/SectorRenderCallBack.h"

#include "gfx/WorldSector.h"

gfx::SectorRenderCallback gSavedSectorRenderCallBack = nullptr;

gfx::WorldSector* SectorRenderCallBack(gfx::WorldSector* sector) {
  if (!sector || !gSavedSectorRenderCallBack || sector->triangles.empty()) return sector;
  const gfx::World* world = sector->GetWorld();
  if (world && world->IsSectorVisible(sector)) gSavedSectorRenderCallBack(sector);
  return sector;
}
