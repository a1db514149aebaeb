#pragma once
#include <cstdint>
#include <string>

#include "sfx/ParticleDescription.h"
#include "sfx/TSFXObject.h"

namespace gfx {
class Atomic;
class Material;
}  // namespace gfx

// An emitter of sprite particles hung under a named atomic of a clump, described by a file of
// "SFX\". It drives one particle atomic of the kit with its own clock; the track world draws
// the particles.
class TSFX_ParticleSystem : public TSFXObject {
 public:
  // Reads "SFX\<file>" and the sprite textures; a file that cannot be read or is not a usable
  // description logs why and leaves the effect disabled.
  TSFX_ParticleSystem(gfx::Clump* parent, const char* file, const char* emitterName);
  ~TSFX_ParticleSystem() override;

  gfx::V3d GetPosition() const override;
  void Load() override;
  void Start() override;
  void Release() override;
  void LetGo(const TEntity& entity) override;
  int Update(int32_t near) override;
  void Stop() override;
  bool IsReady() const override { return ShownNow(); }
  void SetClump(gfx::Clump*) override {}
  gfx::Clump* GetClump() const override { return particleClump; }

  // Runs at least count more frames (negative: until stopped; 0: until the duration is over).
  void SetLoop(int32_t count);

  TParticleDescription description;
  uint32_t previousElapsed = 0;
  uint32_t elapsed = 0;  // ms since Start
  uint32_t startTime = 0;
  uint32_t frozenTime = 0;
  int32_t paused = 0;
  int32_t running = 0;
  int32_t loopCounter = 0;
  int32_t shownWhileRunning = 1;
  gfx::Clump* particleClump = nullptr;  // carries the particle atomic
  gfx::Atomic* particleAtomic = nullptr;
  gfx::Atomic* emitterAtomic = nullptr;
  std::string emitterName;

 private:
  void LoadSprites();
  void Configure();
  gfx::Material* material = nullptr;
};
