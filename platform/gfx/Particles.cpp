/*
 * Simulates and draws sprites that belong to an atomic. The atomic's plugin slot points to a state
 * holding settings, material and live particles; it is null on ordinary atomics.
 * ParticleAtomicCreate fills the slot and installs the render callback, after which the caller
 * edits the settings and calls ParticleAtomicAdvance each step. Drawing only reads the state, so
 * particles age and move by the advance calls alone.
 */
#include "gfx/Particles.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "gfx/Atomic.h"
#include "gfx/KitPlugins.h"
#include "gfx/Material.h"
#include "gfx/Plugin.h"
#include "gfx/Render.h"
#include "gfx/Texture.h"

namespace gfx {
namespace {

struct Particle {
  V3d position;
  V3d velocity;
  float age = 0;
};

// Particles keep a random sequence of their own, so that emitting never moves the game's.
struct ParticleState {
  ParticleSettings settings;
  Material* material = nullptr;
  std::vector<Particle> particles;  // the live ones
  int32_t capacity = 0;
  // The fraction of a birth carried to the next step; without it, steps shorter than one birth
  // would never emit.
  float pendingBirths = 0;
  // The same start for each state, so equal settings and equal steps repeat the same pattern.
  uint32_t seed = 0x2545F491u;

  ~ParticleState() {
    // Drops the reference taken in ParticleAtomicCreate.
    if (material) Material::Destroy(material);
  }
  // Uniform in [0, 1).
  float Uniform() {
    // Unsigned arithmetic wraps, which the generator relies on. The top 24 bits are kept because a
    // float holds them exactly: the largest result is 16777215 / 16777216, still below 1.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  }
};

PluginOffset gParticles{PluginClass::Atomic, kParticlesAtomicPluginId};

ParticleState** ParticlesSlot(const Atomic* atomic) { return PluginSlot<ParticleState*>(atomic, gParticles); }

ParticleState* ParticlesOf(const Atomic* atomic) {
  ParticleState** slot = ParticlesSlot(atomic);
  return slot ? *slot : nullptr;
}

Extensible* ConstructParticles(Extensible* object, int32_t offset, int32_t) {
  new (object->PluginData(offset)) ParticleState*(nullptr);
  return object;
}

Extensible* DestructParticles(Extensible* object, int32_t offset, int32_t) {
  // Deleting null does nothing, so ordinary atomics pass through here too.
  delete *static_cast<ParticleState**>(object->PluginData(offset));
  return object;
}

// A copied atomic shares the geometry but not the particles: it is no particle atomic.
Extensible* CopyParticles(Extensible* destination, const Extensible*, int32_t offset, int32_t) {
  *static_cast<ParticleState**>(destination->PluginData(offset)) = nullptr;
  return destination;
}

V3d Rotate(const Matrix& m, V3d v) { return m.right * v.x + m.up * v.y + m.at * v.z; }

void Emit(ParticleState& s, const Matrix& frame) {
  const ParticleSettings& p = s.settings;
  Particle particle;
  // Centred on the frame's origin: with a width of 4, a draw of 0.75 gives x = 1. The braces fix
  // the order of the draws from left to right.
  const V3d local{(s.Uniform() - 0.5f) * p.emitterSize.x, (s.Uniform() - 0.5f) * p.emitterSize.y, 0};
  particle.position = frame.pos + Rotate(frame, local);
  // Tilt leans away from the local z axis and turn spins that lean around it: an angle of 30 with
  // a draw of 0.5 leans 15 degrees.
  const float tilt = s.Uniform() * p.emitterAngle * 0.017453292f;
  const float turn = s.Uniform() * 6.2831855f;
  const V3d direction{std::sin(tilt) * std::cos(turn), std::sin(tilt) * std::sin(turn), std::cos(tilt)};
  // Normalized after the rotation, so a scaled frame changes the direction at most, not the speed.
  particle.velocity = Normalize(Rotate(frame, direction)) * (p.speed + s.Uniform() * p.speedVariation);
  s.particles.push_back(particle);
}

// The 0.5 rounds to nearest before the cast cuts off: 255 to 0 at t = 0.25 gives 191.25, then
// 191.75, stored as 191.
uint8_t Mix(uint8_t a, uint8_t b, float t) { return static_cast<uint8_t>(a + (b - a) * t + 0.5f); }

// Every live particle as one camera-facing square (a point sprite), all in one batch.
Atomic* DrawParticles(Atomic* atomic) {
  ParticleState* s = ParticlesOf(atomic);
  if (!s || s->particles.empty() || !CurrentCamera()) return atomic;
  const ParticleSettings& p = s->settings;
  // Kept between calls so that its storage is reused; each thread has its own.
  static thread_local std::vector<Vertex> vertices;
  vertices.resize(s->particles.size());
  // A flight time of zero or less gives 0 here, which avoids the division and shows the start
  // colour and size.
  const float inverseFlight = p.flightTime > 0 ? 1.0f / p.flightTime : 0.0f;
  for (size_t i = 0; i < s->particles.size(); ++i) {
    const Particle& particle = s->particles[i];
    const float t = std::clamp(particle.age * inverseFlight, 0.0f, 1.0f);
    Vertex& v = vertices[i];
    v.x = particle.position.x;
    v.y = particle.position.y;
    v.z = particle.position.z;
    // The normal's x carries the sprite size: size 2 with growth 3 is 4 halfway through the
    // flight.
    v.nx = p.size * (1 + (p.growth - 1) * t);
    v.color = {Mix(p.startColor.red, p.endColor.red, t), Mix(p.startColor.green, p.endColor.green, t),
               Mix(p.startColor.blue, p.endColor.blue, t), Mix(p.startColor.alpha, p.endColor.alpha, t)};
  }
  DrawBatch batch;
  batch.primitive = Primitive::kPointSprites;
  batch.vertices = vertices.data();
  batch.vertexCount = static_cast<int>(vertices.size());
  // Only the texture is taken from the material; without one the batch gets a null raster.
  const Texture* texture = s->material ? s->material->GetTexture() : nullptr;
  batch.texture = texture ? texture->GetRaster() : nullptr;
  Draw(batch);
  return atomic;
}

}  // namespace

bool ParticleDataPluginAttach() {
  return RegisterPlugin(PluginClass::Atomic, sizeof(ParticleState*), kParticlesAtomicPluginId, ConstructParticles,
                        DestructParticles, CopyParticles) > 0;
}

Atomic* ParticleAtomicCreate(int32_t capacity, Material* material) {
  if (capacity <= 0) return nullptr;
  Atomic* atomic = Atomic::Create();
  ParticleState** slot = ParticlesSlot(atomic);
  if (!slot) {
    Atomic::Destroy(atomic);
    return nullptr;
  }
  auto* state = new ParticleState;
  state->capacity = capacity;
  // ParticleAtomicAdvance never exceeds the capacity, so emitting does not reallocate.
  state->particles.reserve(static_cast<size_t>(capacity));
  if (material) {
    material->AddRef();
    state->material = material;
  }
  *slot = state;
  atomic->SetRenderCallback(DrawParticles);
  return atomic;
}

ParticleSettings* ParticleAtomicGetSettings(Atomic* atomic) {
  ParticleState* s = ParticlesOf(atomic);
  // Points into the live state: edits count from the next advance or draw, and the pointer ends
  // with the atomic.
  return s ? &s->settings : nullptr;
}

Material* ParticleAtomicGetMaterial(Atomic* atomic) {
  ParticleState* s = ParticlesOf(atomic);
  return s ? s->material : nullptr;
}

void ParticleAtomicAdvance(Atomic* atomic, float seconds) {
  ParticleState* s = ParticlesOf(atomic);
  // Written as a negation so that NaN is turned away as well.
  if (!s || !(seconds > 0)) return;
  const ParticleSettings& p = s->settings;
  // Held at zero because a damping of 2 over 1 second would give -1 and throw the particles
  // backwards.
  const float keep = std::max(0.0f, 1.0f - p.damping * seconds);
  for (Particle& particle : s->particles) {
    // Velocity is updated first, and the move then uses the new value.
    particle.velocity = (particle.velocity + p.force * seconds) * keep;
    particle.position = particle.position + particle.velocity * seconds;
    particle.age += seconds;
  }
  // The negated test also removes everything when the flight time is zero or NaN.
  std::erase_if(s->particles, [&](const Particle& particle) { return !(particle.age < p.flightTime); });
  if (!(p.flightTime > 0)) return;
  // Enough births a second to keep the atomic full over one flight; births that find the atomic
  // full are lost. A short flight over a long step asks for millions: only those with room are
  // made, so the work stays within the capacity.
  float& pending = s->pendingBirths;
  pending += static_cast<float>(s->capacity) / p.flightTime * seconds;
  if (!(pending < static_cast<float>(s->capacity))) pending = static_cast<float>(s->capacity);
  // With capacity 100, a flight of 2 seconds and a step of 0.03, 1.5 births are due: one is made
  // now and 0.5 waits.
  const int32_t births = static_cast<int32_t>(pending);
  pending -= static_cast<float>(births);
  const Frame* frame = atomic->GetFrame();
  // Taken once, so the births of a step share one placement; without a frame they start around the
  // world origin.
  const Matrix place = frame ? const_cast<Frame*>(frame)->GetLTM() : Matrix{};
  // Counted after the expired particles are gone, so their places can be refilled in the same
  // step.
  const int32_t room = s->capacity - static_cast<int32_t>(s->particles.size());
  for (int32_t i = 0; i < std::min(births, room); ++i) Emit(*s, place);
}

int32_t ParticleAtomicGetCount(const Atomic* atomic) {
  const ParticleState* s = ParticlesOf(atomic);
  return s ? static_cast<int32_t>(s->particles.size()) : 0;
}

int32_t ParticleAtomicGetCapacity(const Atomic* atomic) {
  const ParticleState* s = ParticlesOf(atomic);
  return s ? s->capacity : 0;
}

}  // namespace gfx
