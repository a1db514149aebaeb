#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/Geometry.h"
#include "gfx/Plugin.h"
#include "gfx/Vector.h"

namespace gfx {

class World;

// The static geometry of one sector. Triangle material indices refer to the world's material list.
struct SectorGeometry {
  BBox box;
  std::vector<V3d> vertices;
  std::vector<V3d> normals;
  std::vector<Rgba> prelit;
  std::vector<std::vector<V2d>> texCoords;
  std::vector<Triangle> triangles;
  // Bit i set: sector i can be seen from this sector. Empty: no visibility data.
  std::vector<uint8_t> visibility;
};

// A leaf of a world's sector tree: a box of static geometry.
class WorldSector : public SectorGeometry, public Extensible {
 public:
  WorldSector(const WorldSector&) = delete;
  WorldSector& operator=(const WorldSector&) = delete;

  World* GetWorld() const { return world_; }
  // Position in the world's sector order (the order of its stream), which visibility sets use.
  int32_t Index() const { return index_; }

  std::unique_ptr<GeometryDeviceData> device;

 private:
  friend class World;
  WorldSector(World* world, int32_t index) : Extensible(PluginClass::WorldSector), world_(world), index_(index) {}
  ~WorldSector() = default;
  World* world_;
  int32_t index_;
};

// An inner node of a world's sector tree: a plane across one axis. Children are plane indices
// (0 or more) or sector indices s written as ~s (below 0).
struct PlaneSector {
  int32_t axis = 0;  // 0 x, 1 y, 2 z
  float value = 0;
  float leftValue = 0;   // the left side reaches up to here
  float rightValue = 0;  // the right side starts here
  int32_t left = -1;
  int32_t right = -1;
};

// The point's coordinate along a plane's axis.
inline float AxisValue(V3d v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace gfx
