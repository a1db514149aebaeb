#pragma once
#include <cstdint>

#include "gfx/Vector.h"

namespace gfx {

class Atomic;
class Material;

// How a particle atomic emits and moves its sprites. Particles leave a rectangle of the
// atomic's frame (x across the width, y along the length) along its at axis, spread within the
// emitter angle, and fly in world space for their flight time.
struct ParticleSettings {
  V2d emitterSize{};        // width, length
  float emitterAngle = 0;   // degrees of spread around the at axis
  float size = 1;           // sprite height at birth
  float growth = 1;         // size at the end of the flight over size at birth
  float aspect = 1;         // width over height
  float speed = 0;          // units a second at birth
  float speedVariation = 0; // added at random, from 0 up to this
  float damping = 0;        // share of the speed lost each second
  Rgba startColor{255, 255, 255, 255};
  Rgba endColor{255, 255, 255, 255};
  float flightTime = 1;     // seconds
  V3d force{};              // acceleration in world space
};

// The particle data that atomics carry; attached with the kit's particle plugin.
bool ParticleDataPluginAttach();

// A particle atomic holding up to capacity particles drawn with the material (one reference of
// it is kept); it has no geometry and draws its live particles as camera-facing squares (point
// sprites) in one batch. Null when the capacity is not positive or the plugin is not attached.
Atomic* ParticleAtomicCreate(int32_t capacity, Material* material);
// The settings of a particle atomic; null for any other atomic.
ParticleSettings* ParticleAtomicGetSettings(Atomic* atomic);
Material* ParticleAtomicGetMaterial(Atomic* atomic);
// Emits (capacity / flight time particles a second), moves, ages and ends the particles.
void ParticleAtomicAdvance(Atomic* atomic, float seconds);
int32_t ParticleAtomicGetCount(const Atomic* atomic);
int32_t ParticleAtomicGetCapacity(const Atomic* atomic);

}  // namespace gfx
