#pragma once
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "gfx/Plugin.h"
#include "gfx/Vector.h"
#include "gfx/WorldSector.h"

namespace gfx {

class Atomic;
class Camera;
class Clump;
class Light;
class Material;
class WorldCollision;
struct WorldCollisionHit;

// One triangle met by a line query. The vertices point into the sector's (or geometry's)
// vertex array; point is the first of them; index is the triangle's number in its sector.
struct CollisionTriangle {
  V3d normal;
  V3d point;
  int32_t index = 0;
  const V3d* vertices[3] = {nullptr, nullptr, nullptr};
};

// What a world line query reports for each triangle it meets.
struct WorldLineHit {
  CollisionTriangle triangle;
  WorldSector* sector = nullptr;
  float fraction = 0;  // along the line, 0 at its start, 1 at its end
  Material* material = nullptr;
};

using SectorRenderCallback = WorldSector* (*)(WorldSector* sector);
// How the default sector render callback draws: installed by a drawing back end.
using SectorDrawFunction = void (*)(WorldSector* sector);
void SetSectorDrawFunction(SectorDrawFunction draw);

// A scene: the static geometry of its sectors and the atomics, clumps, lights and cameras
// added to it. A world never owns what is added; destroying it leaves them outside any world.
class World : public Extensible {
 public:
  // A world of one empty sector over the box.
  static World* Create(const BBox& box);
  static void Destroy(World* world);

  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const BBox& BoundingBox() const { return box_; }
  void SetBoundingBox(const BBox& box) { box_ = box; }
  // The point that placements in the world are measured from.
  V3d Origin() const { return origin_; }
  void SetOrigin(V3d origin) { origin_ = origin; }
  // Format bits of the static geometry (those of geometries).
  uint32_t flags = 0;

  // The static geometry: sectors in order, the plane tree above them (empty when there is one
  // sector) and the materials its triangles use. Replacing them drops what was there.
  const std::vector<WorldSector*>& Sectors() const { return sectors_; }
  const std::vector<PlaneSector>& Planes() const { return planes_; }
  // Starts a fresh sector tree: count sectors (at least 1) under the given planes, which must
  // form a tree whose leaves are each sector once. False (and the old tree kept) otherwise.
  bool SetSectorTree(int32_t sectorCount, std::vector<PlaneSector> planes);
  // Appends a material (one more reference of it); returns its index.
  int32_t AddMaterial(Material* material);
  const std::vector<Material*>& Materials() const { return materials_; }
  // The sector whose region holds the point (following the planes), or the first one.
  WorldSector* SectorAt(V3d point) const;

  void AddAtomic(Atomic* atomic);
  void RemoveAtomic(Atomic* atomic);
  const std::vector<Atomic*>& Atomics() const { return atomics_; }
  // A clump enters with its atomics and lights.
  void AddClump(Clump* clump);
  void RemoveClump(Clump* clump);
  void AddLight(Light* light);
  void RemoveLight(Light* light);
  void AddCamera(Camera* camera);
  void RemoveCamera(Camera* camera);

  // Walks until the callback returns false; the callback may remove what it is given.
  void ForAllClumps(const std::function<bool(Clump*)>& callback) const;
  void ForAllLights(const std::function<bool(Light*)>& callback) const;
  const std::vector<Camera*>& Cameras() const { return cameras_; }

  // Visibility sets: with data, only the sectors marked in the view sector's set are visible.
  bool HasVisibility() const;
  void SetViewPosition(V3d position);
  // True without visibility data, or when the sector is in the set of the sector that holds
  // the view position.
  bool IsSectorVisible(const WorldSector* sector) const;

  SectorRenderCallback GetSectorRenderCallback() const { return sectorRender_; }
  // Null restores the default, which hands the sector to the drawing back end.
  void SetSectorRenderCallback(SectorRenderCallback callback);
  static WorldSector* DefaultSectorRenderCallback(WorldSector* sector);
  // Every sector through the sector callback, then every atomic with its render flag.
  void Render();

  // Calls back once for each triangle of the static geometry that the line from start to end
  // meets (either face), nearest first, until the callback returns false. Uses a bounding-volume
  // tree built on the first query after the geometry changed.
  void ForAllLineIntersections(V3d start, V3d end, const std::function<bool(const WorldLineHit&)>& callback);
  // The triangle of the static geometry that the line from start to end meets first (either
  // face); false when it meets none. Cheaper than the walk above when only the nearest counts,
  // and cheaper still with a hint: the number of the triangle met by a query before (-1 for none),
  // tried first and given back as the one met now.
  bool NearestLineIntersection(V3d start, V3d end, WorldLineHit& nearest, int32_t* hint = nullptr);
  // The same for lines from one start to each end, in order, with a hint each (given back as the
  // triangle met, -1 for none; the hit of a line that meets none is left as it was); asked to, it
  // stops at the first line that meets none and leaves the later hints as they were. Cheaper than
  // a query a line when most hints are met again, as a shadow's rays meet the triangles of the
  // frame before.
  void NearestLineIntersections(V3d start, std::span<const V3d> ends, std::span<WorldLineHit> nearest,
                                std::span<int32_t> hints, bool untilOneMeetsNone = false);
  // Drops the query tree, for callers that changed sector vertices.
  void GeometryChanged();

 private:
  World();
  ~World();
  void ClearSectors();
  WorldLineHit LineHit(int32_t sector, int32_t triangle, float fraction) const;

  BBox box_;
  V3d origin_;
  std::vector<WorldSector*> sectors_;
  std::vector<PlaneSector> planes_;
  std::vector<Material*> materials_;
  std::vector<Atomic*> atomics_;
  std::vector<Clump*> clumps_;
  std::vector<Light*> lights_;
  std::vector<Camera*> cameras_;
  const WorldSector* viewSector_ = nullptr;
  SectorRenderCallback sectorRender_ = DefaultSectorRenderCallback;
  std::unique_ptr<WorldCollision> collision_;
  std::vector<WorldCollisionHit> queryHits_;  // kept from query to query
  std::vector<WorldCollisionHit> nearestHits_;  // the same for the nearest hits of several lines
};

}  // namespace gfx
