#pragma once
#include <cstdint>

#include "sfx/TSFXObject.h"

class TEntity;
namespace gfx {
class Light;
}

// A directional light of a pod's own, shining down on it and coloured every drawn frame from
// the pre-lit colours of the track under it.
class TSFX_PodLight : public TSFXObject {
 public:
  explicit TSFX_PodLight(TEntity* entity);
  ~TSFX_PodLight() override;

  gfx::V3d GetPosition() const override;
  void Load() override;
  int Update(int32_t near) override;
  void Render(gfx::Frame*) override { updateRequest = 1; }
  void SetClump(gfx::Clump* clump) override { parentClump = clump; }
  bool Follows(const TEntity& followed) const override { return &followed == entity || TSFXObject::Follows(followed); }
  void LetGo(const TEntity& followed) override;

  int32_t updateRequest = 1;
  gfx::Light* light = nullptr;
  TEntity* entity;

 private:
  void ReleaseAtomics();
  // The pre-lit colour of the track under the point (components 0 to 1); false without one.
  bool GroundColour(gfx::V3d from, gfx::V3d to, gfx::RgbaReal* colour) const;
};
