#pragma once
#include <cstdint>
#include <string>

#include "gfx/Vector.h"

namespace gfx {
class Atomic;
class Clump;
}  // namespace gfx

// One key of a scripted effect's channels: the value an atomic's materials or texture
// coordinates take over a number of frames, moving toward the next key's value.
class TSFXKey {
 public:
  explicit TSFXKey(const char* atomicName);
  virtual ~TSFXKey() = default;
  TSFXKey(const TSFXKey&) = delete;
  TSFXKey& operator=(const TSFXKey&) = delete;

  // Remembers the clump and finds the atomic of the key's name in it (the last one wins).
  virtual void Attach(gfx::Clump* clump);
  // Writes the current value into the kit's materials or geometry.
  virtual void Apply() = 0;
  // One frame at frame f of the key, toward the target key (null: none).
  virtual void Step(uint32_t f, const TSFXKey* target) = 0;
  virtual void Reset() {}

  gfx::Rgba keyColor{};      // red, green, blue of colour keys
  gfx::Rgba currentColor{};  // red, green, blue after the last step; alpha after it (0..255)
  float keyAlpha = 0;        // 0..1, transparency keys
  gfx::V3d scrollSpeed{};    // texture-coordinate change per frame; z is carried, never applied
  std::string atomicName;
  gfx::Atomic* namedAtomic = nullptr;
  gfx::Clump* clump = nullptr;
  uint32_t duration = 0;  // frames
  int32_t loopCount = 0;  // 0: outside any loop; above 0: repeats left; below 0: endless
  int32_t loopId = 0;

 protected:
  // Calls the function for the named atomic, else for every atomic of the clump.
  template <class F>
  void ForTargets(F&& f) const;
  // How far frame f is through the key, 0 at its start.
  float Progress(uint32_t f) const { return static_cast<float>(f) / static_cast<float>(duration); }
};

// Ambient colour: the lighting coefficients go to 1 and the material colour takes the key's.
class TSFXKeyAmbiante : public TSFXKey {
 public:
  using TSFXKey::TSFXKey;
  void Apply() override;
  void Step(uint32_t f, const TSFXKey* target) override;
};

// Diffuse colour: the material colour takes the key's.
class TSFXKeyDiffuse : public TSFXKey {
 public:
  using TSFXKey::TSFXKey;
  void Apply() override;
  void Step(uint32_t f, const TSFXKey* target) override;
};

// Transparency: the materials' alpha, the geometry modulating by them.
class TSFXKeyTransparence : public TSFXKey {
 public:
  using TSFXKey::TSFXKey;
  void Apply() override;
  void Step(uint32_t f, const TSFXKey* target) override;
};

// Texture scroll: the first texture-coordinate set moves by the speed at every frame.
class TSFXKeyUVTranslation : public TSFXKey {
 public:
  using TSFXKey::TSFXKey;
  void Apply() override;
  void Step(uint32_t f, const TSFXKey* target) override;
  void Reset() override { offset = {}; }

  gfx::V3d offset{};  // scroll gathered since the last apply
};
