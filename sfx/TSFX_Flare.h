#pragma once
#include <cstdint>
#include <string>

#include "gfx/Vector.h"
#include "sfx/TSFXObject.h"

namespace gfx {
class Atomic;
class Texture;
}  // namespace gfx

// A light streak trailing behind an atomic of its parent's mesh over its last five places:
// the strip of "SFX\flare.dff" (ten vertices, two per place) spread across the atomic's x axis,
// wider the faster the atomic moves. Drawn additively in the sorted pass.
class TSFX_Flare : public TSFXObject {
 public:
  static constexpr int kHistory = 5;

  TSFX_Flare(const char* atomicName, const char* textureName, const char* unused);
  ~TSFX_Flare() override;

  gfx::V3d GetPosition() const override;
  void Load() override;
  void Start() override;
  void Release() override;
  int Update(int32_t near) override;
  void Stop() override;
  void SetClump(gfx::Clump* clump) override { parentClump = clump; }
  void LetGo(const TEntity& entity) override {
    followed = nullptr;
    TSFXObject::LetGo(entity);
  }
  int32_t GetClassCode() const override { return 2; }
  bool IsReady() const override { return ShownNow(); }

  std::string atomicName;
  gfx::Atomic* followed = nullptr;
  gfx::Clump* flareClump = nullptr;
  gfx::Atomic* flareAtomic = nullptr;
  gfx::Texture* texture = nullptr;
  gfx::V3d history[kHistory] = {};
  gfx::V3d localHistory[kHistory] = {};
  float width = 0.1f;

 private:
  void ResetHistory();
};
