#pragma once
#include "gfx/World.h"

// The track world's previous sector callback, kept by the track when it installs
// SectorRenderCallBack; it lives as long as the track world.
extern gfx::SectorRenderCallback gSavedSectorRenderCallBack;

// Hands a sector to the saved callback only when it can be seen from the view position and
// holds at least one triangle.
gfx::WorldSector* SectorRenderCallBack(gfx::WorldSector* sector);
