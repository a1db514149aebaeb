#pragma once
#include <cstdint>

namespace gfx {
class Clump;
}

// Material effects that effects and script functions put on the atomics of a clump. The
// texture is looked up in the render engine's dictionary, else read from "SFX\TEXTURES\"; one
// that cannot be found is logged ("Texture %s not found.") and nothing is applied.

// Bump-maps every material, lit from the race camera's frame, coefficient 5.
void ApplyBumpMap(gfx::Clump* clump, const char* textureName);
// Environment-maps every textured material, reflecting from the directional light's frame,
// coefficient 0.5.
void ApplyEnvMap(gfx::Clump* clump, const char* textureName);
// Over every material: 0 switches the effects off, 1 remembers one material's effect (the last
// visited wins), 2 puts the remembered effect back on every material.
void SaveRestoreMatFX(gfx::Clump* clump, int32_t mode);
