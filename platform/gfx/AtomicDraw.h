#pragma once

namespace gfx {

class Atomic;

// The kit's default atomic drawing: the geometry's first morph target, one batch per material,
// lit by the lights of the atomic's world that light atomics. The engine installs it on start.
void DrawAtomic(Atomic* atomic);

}  // namespace gfx
