#pragma once

namespace gfx {

class Atomic;
class WorldSector;

// The kit's default drawing of atomics (the geometry's first morph target) and of world
// sectors: one batch per material, lit by the lights of the world that light atomics. The
// engine installs both on start.
void DrawAtomic(Atomic* atomic);
void DrawSector(WorldSector* sector);

}  // namespace gfx
