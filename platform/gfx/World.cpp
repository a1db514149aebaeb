/*
 * Keeps a scene's lists of objects and its static geometry, and answers drawing, visibility and
 * line queries over them. Membership is recorded twice, in a world's list and in the object's back
 * pointer, and the add and remove methods change both together. The sectors hang under a tree of
 * planes that is checked once when set, so that later walks down it need no checks. Line queries
 * go through a collision tree built on first use and dropped when the sectors are replaced or the
 * geometry is reported changed; its hits are sector and triangle numbers, turned into pointers
 * here.
 */
#include "gfx/World.h"

#include <algorithm>

#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Light.h"
#include "gfx/Material.h"
#include "gfx/WorldCollision.h"

namespace gfx {
namespace {

SectorDrawFunction gSectorDraw = nullptr;

// True when the planes form a tree from plane 0 whose leaves name each sector exactly once.
bool IsTree(const std::vector<PlaneSector>& planes, int32_t sectorCount) {
  if (planes.empty()) return sectorCount == 1;
  std::vector<bool> planeSeen(planes.size()), sectorSeen(static_cast<size_t>(sectorCount));
  std::vector<int32_t> pending{0};
  planeSeen[0] = true;
  while (!pending.empty()) {
    const PlaneSector& p = planes[static_cast<size_t>(pending.back())];
    pending.pop_back();
    if (p.axis < 0 || p.axis > 2) return false;
    for (int32_t child : {p.left, p.right}) {
      if (child >= 0) {
        // A plane reached twice is shared or part of a cycle; refusing it also guarantees that
        // this loop and the descent in SectorAt end.
        if (static_cast<size_t>(child) >= planes.size() || planeSeen[static_cast<size_t>(child)]) return false;
        planeSeen[static_cast<size_t>(child)] = true;
        pending.push_back(child);
      } else {
        // A negative child is a leaf holding the complement of a sector number: -1 is sector 0, -3
        // is sector 2.
        const int32_t s = ~child;
        if (s >= sectorCount || sectorSeen[static_cast<size_t>(s)]) return false;
        sectorSeen[static_cast<size_t>(s)] = true;
      }
    }
  }
  // Planes never reached from plane 0, or sectors that no leaf names, also fail the check.
  return std::all_of(planeSeen.begin(), planeSeen.end(), [](bool b) { return b; }) &&
         std::all_of(sectorSeen.begin(), sectorSeen.end(), [](bool b) { return b; });
}

}  // namespace

void SetSectorDrawFunction(SectorDrawFunction draw) { gSectorDraw = draw; }

WorldSector* World::DefaultSectorRenderCallback(WorldSector* sector) {
  if (gSectorDraw && sector) gSectorDraw(sector);
  return sector;
}

World::World() : Extensible(PluginClass::World) {}

World* World::Create(const BBox& box) {
  auto* w = new World();
  if (!w->ConstructPlugins() || !w->SetSectorTree(1, {})) {
    delete w;
    return nullptr;
  }
  w->box_ = box;
  w->origin_ = box.inf;
  w->sectors_[0]->box = box;
  return w;
}

// Back pointers are cleared directly, since the Remove methods would erase from the lists being
// walked.
World::~World() {
  for (Atomic* a : atomics_) a->world_ = nullptr;
  for (Clump* c : clumps_) c->world_ = nullptr;
  for (Light* l : lights_) l->world_ = nullptr;
  for (Camera* c : cameras_) c->world_ = nullptr;
  ClearSectors();
  // One call for each AddMaterial, so a material added twice is given back twice.
  for (Material* m : materials_) Material::Destroy(m);
}

void World::Destroy(World* world) { delete world; }

// The view sector and the collision tree refer to the old sectors, so they go too. The materials
// stay, and their indices with them.
void World::ClearSectors() {
  for (WorldSector* s : sectors_) delete s;
  sectors_.clear();
  planes_.clear();
  viewSector_ = nullptr;
  collision_.reset();
}

// The new sectors are complete before the old ones are cleared, so a failure leaves the world as
// it was. After success there is no view sector until SetViewPosition is called again.
bool World::SetSectorTree(int32_t sectorCount, std::vector<PlaneSector> planes) {
  if (sectorCount < 1 || !IsTree(planes, sectorCount)) return false;
  std::vector<WorldSector*> sectors;
  for (int32_t i = 0; i < sectorCount; ++i) {
    auto* s = new WorldSector(this, i);
    if (!s->ConstructPlugins()) {
      delete s;
      for (WorldSector* made : sectors) delete made;
      return false;
    }
    sectors.push_back(s);
  }
  ClearSectors();
  sectors_ = std::move(sectors);
  planes_ = std::move(planes);
  return true;
}

int32_t World::AddMaterial(Material* material) {
  if (!material) return -1;
  material->AddRef();
  materials_.push_back(material);
  return static_cast<int32_t>(materials_.size()) - 1;
}

WorldSector* World::SectorAt(V3d point) const {
  if (planes_.empty()) return sectors_.front();
  int32_t node = 0;
  while (node >= 0) {
    const PlaneSector& p = planes_[static_cast<size_t>(node)];
    // A point exactly on the plane goes right: with a value of 5, 4.9 goes left and 5 goes right.
    node = AxisValue(point, p.axis) < p.value ? p.left : p.right;
  }
  return sectors_[static_cast<size_t>(~node)];
}

void World::AddAtomic(Atomic* atomic) {
  if (!atomic || atomic->world_ == this) return;
  // This must come before the new back pointer is set, because RemoveAtomic ignores an atomic
  // whose world is not its own.
  if (atomic->world_) atomic->world_->RemoveAtomic(atomic);
  atomics_.push_back(atomic);
  atomic->world_ = this;
}

void World::RemoveAtomic(Atomic* atomic) {
  if (!atomic || atomic->world_ != this) return;
  std::erase(atomics_, atomic);
  atomic->world_ = nullptr;
}

void World::AddClump(Clump* clump) {
  if (!clump || clump->world_ == this) return;
  if (clump->world_) clump->world_->RemoveClump(clump);
  clumps_.push_back(clump);
  clump->world_ = this;
  for (Atomic* a : clump->Atomics()) AddAtomic(a);
  for (Light* l : clump->Lights()) AddLight(l);
}

// Atomics and lights that have since moved to another world stay there, as the calls below skip
// them.
void World::RemoveClump(Clump* clump) {
  if (!clump || clump->world_ != this) return;
  std::erase(clumps_, clump);
  clump->world_ = nullptr;
  for (Atomic* a : clump->Atomics()) RemoveAtomic(a);
  for (Light* l : clump->Lights()) RemoveLight(l);
}

void World::AddLight(Light* light) {
  if (!light || light->world_ == this) return;
  if (light->world_) light->world_->RemoveLight(light);
  lights_.push_back(light);
  light->world_ = this;
}

void World::RemoveLight(Light* light) {
  if (!light || light->world_ != this) return;
  std::erase(lights_, light);
  light->world_ = nullptr;
}

void World::AddCamera(Camera* camera) {
  if (!camera || camera->world_ == this) return;
  if (camera->world_) camera->world_->RemoveCamera(camera);
  cameras_.push_back(camera);
  camera->world_ = this;
}

void World::RemoveCamera(Camera* camera) {
  if (!camera || camera->world_ != this) return;
  std::erase(cameras_, camera);
  camera->world_ = nullptr;
}

void World::ForAllClumps(const std::function<bool(Clump*)>& callback) const {
  // Walking a copy lets the callback change the list. A clump removed during the walk is still
  // visited, so one not yet reached must not be destroyed.
  const std::vector<Clump*> snapshot = clumps_;
  for (Clump* c : snapshot)
    if (!callback(c)) break;
}

void World::ForAllLights(const std::function<bool(Light*)>& callback) const {
  const std::vector<Light*> snapshot = lights_;
  for (Light* l : snapshot)
    if (!callback(l)) break;
}

bool World::HasVisibility() const {
  return std::any_of(sectors_.begin(), sectors_.end(), [](const WorldSector* s) { return !s->visibility.empty(); });
}

void World::SetViewPosition(V3d position) { viewSector_ = SectorAt(position); }

bool World::IsSectorVisible(const WorldSector* sector) const {
  if (!sector || !viewSector_ || viewSector_->visibility.empty()) return true;
  const auto i = static_cast<size_t>(sector->Index());
  // One bit for each sector, lowest bit first: sector 10 is bit 2 of byte 1. A sector past the end
  // of the set counts as hidden.
  return i / 8 < viewSector_->visibility.size() && (viewSector_->visibility[i / 8] >> (i % 8) & 1);
}

void World::SetSectorRenderCallback(SectorRenderCallback callback) {
  sectorRender_ = callback ? callback : DefaultSectorRenderCallback;
}

// Visibility is not tested here. The lists are walked directly, so nothing called from here may
// add or remove atomics or replace the sectors.
void World::Render() {
  for (WorldSector* s : sectors_) sectorRender_(s);
  for (Atomic* a : atomics_)
    if (a->flags & kAtomicRender) a->Render();
}

// The collision tree holds copies of the vertices and would go on answering for the old positions.
void World::GeometryChanged() { collision_.reset(); }

// The vertex pointers last only as long as the sector's vertex array stays put. The normal follows
// the winding order, whichever face the line meets.
WorldLineHit World::LineHit(int32_t sector, int32_t triangle, float fraction) const {
  WorldSector* s = sectors_[static_cast<size_t>(sector)];
  const Triangle& t = s->triangles[static_cast<size_t>(triangle)];
  WorldLineHit hit;
  hit.sector = s;
  hit.fraction = fraction;
  for (int k = 0; k < 3; ++k) hit.triangle.vertices[k] = &s->vertices[t.vertex[k]];
  hit.triangle.point = *hit.triangle.vertices[0];
  hit.triangle.normal = Normalize(Cross(*hit.triangle.vertices[1] - *hit.triangle.vertices[0],
                                        *hit.triangle.vertices[2] - *hit.triangle.vertices[0]));
  hit.triangle.index = triangle;
  // A material index outside the list gives a null material.
  hit.material = t.material < materials_.size() ? materials_[t.material] : nullptr;
  return hit;
}

void World::ForAllLineIntersections(V3d start, V3d end, const std::function<bool(const WorldLineHit&)>& callback) {
  if (!collision_) collision_ = std::make_unique<WorldCollision>(*this);
  // The list of hits is kept from query to query; a query made from the callback takes a new one.
  std::vector<WorldCollision::Hit> hits = std::move(queryHits_);
  collision_->Query(start, end - start, hits);
  for (const WorldCollision::Hit& h : hits)
    if (!callback(LineHit(h.sector, h.triangle, h.fraction))) break;
  queryHits_ = std::move(hits);
}

// When nothing is met, nearest is left untouched. The hint numbers triangles in the collision
// tree's own order, so it differs from the index in the hit.
bool World::NearestLineIntersection(V3d start, V3d end, WorldLineHit& nearest, int32_t* hint) {
  if (!collision_) collision_ = std::make_unique<WorldCollision>(*this);
  WorldCollision::Hit h;
  if (!collision_->Nearest(start, end - start, h, hint)) return false;
  nearest = LineHit(h.sector, h.triangle, h.fraction);
  return true;
}

void World::NearestLineIntersections(V3d start, std::span<const V3d> ends, std::span<WorldLineHit> nearest,
                                     std::span<int32_t> hints, bool untilOneMeetsNone) {
  if (!collision_) collision_ = std::make_unique<WorldCollision>(*this);
  const size_t count = std::min({ends.size(), nearest.size(), hints.size()});
  nearestHits_.resize(count);
  collision_->NearestFromOnePoint(start, ends.first(count), hints.first(count), nearestHits_, untilOneMeetsNone);
  for (size_t i = 0; i < count; ++i) {
    // The hints tell which lines met something. With hints back as 7, -1, 12 and stopping asked
    // for, only the first hit is written: the 12 is left from an earlier query and its entry in
    // nearestHits_ was not filled by this one.
    if (hints[i] >= 0) nearest[i] = LineHit(nearestHits_[i].sector, nearestHits_[i].triangle, nearestHits_[i].fraction);
    else if (untilOneMeetsNone) break;
  }
}

}  // namespace gfx
