#pragma once
#include <cstdint>

#include "gfx/Plugin.h"
#include "gfx/Vector.h"

namespace gfx {

class Texture;

// Lighting coefficients of a surface.
struct SurfaceProperties {
  float ambient = 1;
  float specular = 1;
  float diffuse = 1;
};

// Colour, lighting coefficients and texture of a surface. Reference counted: Destroy drops one
// reference; the material holds one reference of its texture.
class Material : public Extensible {
 public:
  static Material* Create();
  static void Destroy(Material* material);
  // A new material with the same colour, coefficients, texture and plugin data.
  Material* Clone() const;
  void AddRef() { ++refCount_; }
  int32_t RefCount() const { return refCount_; }

  Texture* GetTexture() const { return texture_; }
  // Takes a reference of the new texture and drops the old one's. Null clears it.
  void SetTexture(Texture* texture);

  Rgba color{255, 255, 255, 255};
  SurfaceProperties surface;

 private:
  Material() : Extensible(PluginClass::Material) {}
  ~Material();
  Texture* texture_ = nullptr;
  int32_t refCount_ = 1;
};

}  // namespace gfx
