#pragma once
#include <cstdint>

#include "gfx/Frame.h"
#include "gfx/Plugin.h"
#include "gfx/Vector.h"

namespace gfx {

class Clump;
class World;

enum LightFlags : uint16_t {
  kLightLightAtomics = 0x01,
  kLightLightWorld = 0x02,
};

// A light; directional and spot lights shine along their frame's at axis, point and spot
// lights reach as far as their radius.
class Light : public FrameObject, public Extensible {
 public:
  enum class Type : uint16_t { Directional = 1, Ambient = 2, Point = 0x80, Spot = 0x81, SoftSpot = 0x82 };

  static Light* Create(Type type);
  // Leaves its clump and world first.
  static void Destroy(Light* light);
  // Same type, colour, radius, cone and flags; no frame, clump or world.
  Light* Clone() const;

  Type GetType() const { return type_; }
  Clump* GetClump() const { return clump_; }
  World* GetWorld() const { return world_; }

  RgbaReal color{1, 1, 1, 1};
  float radius = 0;
  float coneAngle = 0;  // radians, spot lights
  uint16_t flags = kLightLightAtomics | kLightLightWorld;

 private:
  friend class Clump;
  friend class World;
  explicit Light(Type type) : Extensible(PluginClass::Light), type_(type) {}
  ~Light() = default;

  Type type_;
  Clump* clump_ = nullptr;
  World* world_ = nullptr;
};

}  // namespace gfx
