#pragma once
#include <cstdint>
#include <string>

#include "sfx/TSFX.h"

class TEntity;
namespace gfx {
class Atomic;
class Camera;
class Light;
class World;
}  // namespace gfx

// A pod's shadow: the pod rendered from above into a small texture, on a mesh of 36 vertices
// draped over the track by rays from a point above the pod, drawn multiplying what is below.
class TSFX_Shadow : public TSFX {
 public:
  static constexpr int kVertices = 36;

  TSFX_Shadow(const char* modelFile, gfx::World* sourceWorld, float x, float y, float z, TEntity* pod);
  ~TSFX_Shadow() override;

  gfx::V3d GetPosition() const override;
  void Load() override;
  int Update(int32_t near) override;
  void RenderToTexture() override;
  bool Follows(const TEntity& followed) const override { return &followed == pod; }
  void LetGo(const TEntity& followed) override;

  std::string modelFile;
  gfx::World* sourceWorld;
  TEntity* pod;
  gfx::Frame* reference = nullptr;       // the caster's frame, or the pod's when it has none
  gfx::Clump* projectionClump = nullptr; // the mesh in the pod's space, never drawn
  gfx::Clump* shadowClump = nullptr;     // the mesh in world space, draped over the track
  gfx::Clump* casterClump = nullptr;     // the pod's shadow-casting model (the pod's), drawn into the texture
  gfx::Atomic* shadowAtomic = nullptr;
  gfx::Camera* textureCamera = nullptr;
  gfx::World* ownWorld = nullptr;
  gfx::Light* ambient = nullptr;
  int32_t firstUpdate = 1;
  int32_t fullyProjected = 1;
  // For each vertex, the track triangle it hit last (-1 for none), tried first at the next projection.
  int32_t vertexCache[kVertices];

  // The texture every shadow draws into in turn, with its depth raster.
  static gfx::Texture* SharedTexture();

 private:
  void Project(gfx::Atomic* projection);
  void PlaceTextureCamera();
  void ShowWhenProjected();
  void LeaveOwnWorld();
};
