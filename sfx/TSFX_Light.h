#pragma once
#include <cstdint>
#include <string>

#include "gfx/Vector.h"
#include "sfx/TSFXObject.h"

namespace gfx {
class Atomic;
class Light;
}  // namespace gfx

// A point light that follows an atomic of its parent's mesh, its colour and radius moving in
// equal steps from their begin to their end values over a number of frames.
class TSFX_Light : public TSFXObject {
 public:
  TSFX_Light(uint32_t frames, const char* atomicName, float radiusBegin, float radiusEnd, gfx::RgbaReal begin,
             gfx::RgbaReal end);
  ~TSFX_Light() override;

  void Load() override;
  void Start() override;
  int Update(int32_t near) override;
  void Render(gfx::Frame* camera) override;
  void Stop() override;
  void SetClump(gfx::Clump* clump) override { parentClump = clump; }
  void LetGo(const TEntity& entity) override {
    followed = nullptr;
    TSFXObject::LetGo(entity);
  }

  gfx::Light* light = nullptr;
  std::string atomicName;
  gfx::RgbaReal colourBegin, colourEnd, colour, colourStep;
  float radiusBegin, radiusEnd, radius, radiusStep;
  uint32_t wholeFrames = 0;
  float framePosition = 0;
  gfx::Atomic* followed = nullptr;
  uint32_t frames;
};
