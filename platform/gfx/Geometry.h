#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/Material.h"
#include "gfx/Plugin.h"
#include "gfx/Vector.h"

namespace gfx {

// Format bits of a geometry (and of a world), as the kit's streams store them; bits 16 to 23
// hold the number of texture-coordinate sets.
enum GeometryFlags : uint32_t {
  kGeometryTriStrip = 0x01,
  kGeometryPositions = 0x02,
  kGeometryTextured = 0x04,
  kGeometryPrelit = 0x08,
  kGeometryNormals = 0x10,
  kGeometryLight = 0x20,
  kGeometryModulateMaterialColor = 0x40,
  kGeometryTextured2 = 0x80,
  kGeometryNative = 0x01000000,
};

// What a lock promises to change, so that unlocking redoes only what is needed.
enum GeometryLock : uint32_t {
  kLockPolygons = 0x01,
  kLockVertices = 0x02,
  kLockNormals = 0x04,
  kLockPrelight = 0x08,
  kLockTexCoords = 0x10,
  kLockAll = 0xFF,
};

constexpr int kMaxTexCoordSets = 8;

struct Triangle {
  uint16_t vertex[3] = {0, 0, 0};
  uint16_t material = 0;  // index into the geometry's material list
};

// One key shape of a geometry: positions (and normals) of every vertex, with its bounding sphere.
struct MorphTarget {
  Sphere boundingSphere;
  std::vector<V3d> vertices;
  std::vector<V3d> normals;
};

// What a drawing back end keeps for a geometry (vertex buffers); rebuilt when the revision moves.
class GeometryDeviceData {
 public:
  virtual ~GeometryDeviceData() = default;
};

// Vertices, triangles and materials of a model part, shared by the atomics that use it.
// Reference counted: Destroy drops one reference. Edit between Lock and Unlock.
class Geometry : public Extensible {
 public:
  // Vertex and triangle arrays sized for the counts; one morph target; texture-coordinate sets
  // and pre-lit colours as the flags ask.
  static Geometry* Create(int32_t vertexCount, int32_t triangleCount, uint32_t flags);
  static void Destroy(Geometry* geometry);
  void AddRef() { ++refCount_; }
  int32_t RefCount() const { return refCount_; }

  uint32_t Flags() const { return flags_; }
  // Sets format bits (the texture-coordinate count bits excepted), e.g. to start modulating by
  // the material colours.
  void AddFlags(uint32_t flags) { flags_ |= flags & 0xFF00FFFF; }
  int32_t VertexCount() const { return vertexCount_; }
  int32_t TexCoordSetCount() const { return static_cast<int32_t>(texCoords.size()); }

  Geometry* Lock(uint32_t what);
  // Recomputes the bounding spheres when vertices were locked and marks the data changed.
  Geometry* Unlock();
  uint32_t Revision() const { return revision_; }
  // Moves only when the triangles were locked: what draws the geometry keeps its triangle lists
  // while the vertices, colours or texture coordinates change.
  uint32_t PolygonRevision() const { return polygonRevision_; }

  // Whether the first key shape's triangles close a solid wound counter-clockwise seen from
  // outside: each edge, by its end points' positions, run once each way by two triangles, and the
  // enclosed volume positive. Seen from outside, every back face of such a shape lies behind one
  // of its front faces. Worked out again when the revision moves.
  bool IsClosed() const;
  // Whether every pre-lit colour is fully opaque (true without any). Worked out again when the
  // revision moves.
  bool PrelitIsOpaque() const;

  // Appends morph targets copied from the first; returns the index of the first new one.
  int32_t AddMorphTargets(int32_t count);
  void ComputeBoundingSpheres();

  // Appends a material (one more reference of it); returns its index.
  int32_t AddMaterial(Material* material);
  const std::vector<Material*>& Materials() const { return materials_; }

  std::vector<Triangle> triangles;
  std::vector<Rgba> prelit;
  std::vector<std::vector<V2d>> texCoords;
  std::vector<MorphTarget> morphTargets;
  SurfaceProperties surface;
  std::unique_ptr<GeometryDeviceData> device;

 private:
  Geometry() : Extensible(PluginClass::Geometry) {}
  ~Geometry();

  uint32_t flags_ = 0;
  int32_t vertexCount_ = 0;
  int32_t refCount_ = 1;
  uint32_t locked_ = 0;
  uint32_t revision_ = 0;
  uint32_t polygonRevision_ = 0;
  // A property worked out from the data, kept while the revision stays.
  struct Memo {
    bool known = false, value = false;
    uint32_t revision = 0;
  };
  template <class Compute>
  bool Remembered(Memo& memo, Compute compute) const {
    if (!memo.known || memo.revision != revision_) memo = {true, compute(), revision_};
    return memo.value;
  }
  mutable Memo closed_, prelitOpaque_;
  std::vector<Material*> materials_;
};

// Sphere around points: centre of their box, radius to the farthest point.
Sphere BoundingSphereOf(const std::vector<V3d>& points);

}  // namespace gfx
